/*
 * Runs an in-place replacement over a table of texts and compares each result with the expected
 * string.
 */
#include "Platform/Text/Replace.h"

#include <gtest/gtest.h>

#include <string>

TEST(Replace, EveryOccurrenceLeftToRightWithoutOverlapsAndNeverInWhatWasPutIn) {
    // In "aaa" the match at 0 consumes two letters, leaving "ba". An empty search text changes
    // nothing.
    struct Case {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* expected;
    } cases[] = {
        {L"a&b&c", L"&", L"&amp;", L"a&amp;b&amp;c"},
        {L"aaa", L"aa", L"b", L"ba"},
        {L"aXa", L"a", L"aa", L"aaXaa"},
        {L"\r\n\r\n", L"\r\n", L"<br>", L"<br><br>"},
        {L"abc", L"x", L"y", L"abc"},
        {L"abc", L"abc", L"", L""},
        {L"abc", L"", L"y", L"abc"},
        {L"", L"a", L"b", L""},
        {L"年年有余", L"年", L"岁", L"岁岁有余"},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        vemo::text::ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}
