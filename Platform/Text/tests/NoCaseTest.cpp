#include "Platform/Text/NoCase.h"

#include <gtest/gtest.h>

using vemo::text::EqualsAsciiNoCase;
using vemo::text::EqualsNoCase;
using vemo::text::EqualsNoCaseInLocale;

TEST(NoCase, AsciiLettersFoldInEverySense) {
    for (auto equals : {EqualsNoCase, EqualsAsciiNoCase, EqualsNoCaseInLocale}) {
        EXPECT_TRUE(equals(L"Citation.PDF", L"citation.pdf"));
        EXPECT_TRUE(equals(L"", L""));
        EXPECT_FALSE(equals(L"pdf", L"pdfx"));
        EXPECT_FALSE(equals(L"[", L"{"));  // 0x5B and 0x7B are no letters
        EXPECT_FALSE(equals(L"abc", L"abd"));
    }
}

TEST(NoCase, OnlyTheUnicodeSenseFoldsOtherLettersWhateverTheLocale) {
    EXPECT_TRUE(EqualsNoCase(L"\u00C4RGER \u0410", L"\u00E4rger \u0430"));
    EXPECT_FALSE(EqualsAsciiNoCase(L"\u00C4", L"\u00E4"));
    // A test program keeps the C locale, where towlower folds A-Z alone.
    EXPECT_FALSE(EqualsNoCaseInLocale(L"\u00C4", L"\u00E4"));
}
