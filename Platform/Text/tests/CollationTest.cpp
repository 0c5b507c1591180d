// Simplified-Chinese collation: pinyin order, independent of the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "Platform/Text/Collation.h"

namespace {

TEST(Collation, ChineseTextsFollowPinyinAndLeaveTheLocaleAlone) {
    // A null second argument only queries the locale; the name is copied into a string because a
    // later setlocale call may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    vemo::text::ChineseCollator collator;
    // 阿 (a) < 波 (bo) < 车 (che) < 张 (zhang); code points order them otherwise.
    const wchar_t* ordered[] = {L"阿", L"波", L"车", L"张"};
    // Neighbouring pairs are checked in both directions, so a collator that answers one sign for
    // every unequal pair fails.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(collator.Compare(ordered[i], ordered[i + 1]), 0) << i;
        EXPECT_GT(collator.Compare(ordered[i + 1], ordered[i]), 0) << i;
    }
    // Plain code point order is the reverse here: 阿 is U+963F and 波 is U+6CE2.
    EXPECT_GT(std::wstring(L"阿").compare(L"波"), 0);
    EXPECT_EQ(collator.Compare(L"张三", L"张三"), 0);
    EXPECT_LT(collator.Compare(L"", L"a"), 0);
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
}

TEST(Collation, SortKeysOrderAsTheComparison) {
    vemo::text::ChineseCollator collator;
    const std::wstring texts[] = {L"",         L"a",      L"A",        L"Brown, J.", L"Browning, A.", L"Šimić, C.",
                                  L"Simon, B.", L"O'Brien", L"张三",     L"阿",        L"波",           L"Zürich",
                                  L"zurich",   L"1996",   L"Lefèvre, A"};
    for (const auto& a : texts) {
        for (const auto& b : texts) {
            const int c = collator.Compare(a, b);
            const std::string ka = collator.SortKey(a), kb = collator.SortKey(b);
            // Every ordered pair is tried, each text with itself included. Together the two
            // equivalences also fix c > 0, which leaves ka > kb.
            EXPECT_EQ(c < 0, ka < kb);
            EXPECT_EQ(c == 0, ka == kb);
        }
    }
}

}  // namespace
