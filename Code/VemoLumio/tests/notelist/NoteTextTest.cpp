// The note list's text rules: note HTML as plain text, shortened titles, the title order.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Code/VemoLumio/Views/ViewNoteList.h"

namespace {

// The rule as it is told: erase the first "<" with the first ">" after it and what lies
// between, again and again, then every "&nbsp;" as a blank.
std::wstring ByRepeatedErasing(std::wstring s) {
    for (;;) {
        const size_t open = s.find(L'<');
        if (open == std::wstring::npos) break;
        const size_t close = s.find(L'>', open);
        if (close == std::wstring::npos) break;
        s.erase(open, close - open + 1);
    }
    for (size_t at; (at = s.find(L"&nbsp;")) != std::wstring::npos;) s.replace(at, 6, L" ");
    return s;
}

TEST(NoteHtmlToText, CasesGiveTheTextWithoutTags) {
    struct Case {
        const wchar_t* html;
        const wchar_t* text;
    } cases[] = {
        {L"", L""},
        {L"<p>甲<b>乙</b></p>", L"甲乙"},
        {L"a&nbsp;b&nbsp;&nbsp;c", L"a b  c"},
        {L"&amp;&lt;x&gt;", L"&amp;&lt;x&gt;"},
        {L"x < y", L"x < y"},
        {L"<p>a</p> 1 < 2 <b", L"a 1 < 2 <b"},
        {L"a > b <i>c</i>", L"a > b c"},
        {L"<<b>>x", L">x"},
        {L"<p>&nb<br>sp;</p>", L" "},
        {L"<script>alert(1)</script>", L"alert(1)"},
        {L"<p>unclosed <div <span", L"unclosed <div <span"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(View::NoteHtmlToText(c.html), c.text) << "html: " << testing::PrintToString(std::wstring(c.html));
        EXPECT_EQ(View::NoteHtmlToText(c.html), ByRepeatedErasing(c.html));
    }
}

TEST(NoteHtmlToText, AgreesWithTheRepeatedErasingOnRandomMarkup) {
    std::mt19937 rng(7);
    const std::wstring alphabet = L"<>&nbsp;a 中/";
    for (int round = 0; round < 2000; ++round) {
        std::wstring s;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        ASSERT_EQ(View::NoteHtmlToText(s), ByRepeatedErasing(s)) << testing::PrintToString(s);
    }
}

TEST(NoteHtmlToText, LongAndBrokenMarkupEndsWithAText) {
    // Ten megabytes of unclosed tags: everything from the first "<" without a ">" stays.
    std::wstring unclosed(10 * 1024 * 1024 / 4, L'x');
    for (size_t i = 0; i < unclosed.size(); i += 10) unclosed[i] = L'<';
    EXPECT_EQ(View::NoteHtmlToText(L"<b>t</b>" + unclosed), L"t" + unclosed);
    std::wstring tags;
    for (int i = 0; i < 200000; ++i) tags += L"<i>z</i>";
    EXPECT_EQ(View::NoteHtmlToText(tags), std::wstring(200000, L'z'));
}

TEST(ShortNoteTitle, FifteenUnitsStayWholeSixteenAreCut) {
    struct Case {
        std::wstring title, shown;
    } cases[] = {
        {L"", L""},
        {L"一二三四五六七八九十一二三四五", L"一二三四五六七八九十一二三四五"},
        {L"一二三四五六七八九十一二三四五六", L"一二三四五六七八九十一二三四..."},
        // U+20000 takes two code units: 13 characters + one pair = 15 units stay whole.
        {L"一二三四五六七八九十一二三\U00020000", L"一二三四五六七八九十一二三\U00020000"},
        {L"一二三四五六七八九十一二三\U00020000尾", L"一二三四五六七八九十一二三..."},
    };
    for (const Case& c : cases) EXPECT_EQ(View::ShortNoteTitle(c.title), c.shown);
}

TEST(CollateUtf16, OrdersByUtf16CodeUnits) {
    // A supplementary character (high surrogate 0xD840) sorts before U+F900.
    EXPECT_LT(View::CollateUtf16(L"\U00020000", L"\uF900"), 0);
    EXPECT_GT(View::CollateUtf16(L"\uF900", L"\U00020000"), 0);
    EXPECT_LT(View::CollateUtf16(L"A", L"a"), 0);
    EXPECT_LT(View::CollateUtf16(L"ab", L"abc"), 0);
    EXPECT_EQ(View::CollateUtf16(L"笔记", L"笔记"), 0);
    EXPECT_LT(View::CollateUtf16(L"《甲》", L"非文献来源笔记"), 0);
}

TEST(NoteSortTypeOfKind, KindsAndTheirStoredSettings) {
    const std::pair<int, int> table[] = {{5, 8},  {6, 10}, {7, 6},  {8, 6},  {9, 6},  {10, 5}, {11, 6}, {12, 8},
                                         {13, 1}, {14, 2}, {15, 3}, {17, 4}, {18, 11}, {20, 9}, {28, 8}, {16, 0},
                                         {4, 0},  {19, 0}};
    for (const auto& [kind, type] : table) EXPECT_EQ(View::NoteSortTypeOfKind(kind), type) << "kind " << kind;
}

}  // namespace
