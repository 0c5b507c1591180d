// The field grid's text rules and the language table, called directly: the value checks as one
// table, line-break clean-up, list cells rewritten by the name-list splitter, and the language
// table built from locale lists with and without the two leading languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/WordLinkX64/Controls/CellText.h"
#include "Code/WordLinkX64/Controls/LanguageTable.h"
#include "Code/WordLinkX64/Controls/MultiLineListView.h"

namespace {

using namespace wordlink;

// Checks the grid's text helpers and language table by plain calls, mostly as tables of input and
// expected result. The value, line-break and line-splitting tests need no view. The language tests
// first build lists from made-up locales with a stand-alone name callback, then read the
// process-wide table, whose contents depend on the system, so there mainly order and lookups are
// compared. The last test creates a real view and follows text through SetCellText into stored
// text, entries and row height.
TEST(FieldGridText, ValueChecksFollowTheFieldName) {
    struct Case {
        const wchar_t* field;
        const wchar_t* value;
        bool accepted;
    };
    // The year is judged by its number, not its length: sixteen digits that come to 2020 pass,
    // 10000 fails, and twenty nines must fail rather than wrap round into range. Page ranges need
    // digits on both sides of each sign. Empty is accepted for years, ranges and dates but refused
    // for the title and name fields. The last row shows that a field without a rule takes text
    // that the year and range checks would refuse.
    const Case cases[] = {
        {L"出版年", L"2020", true},        {L"出版年", L"", true},
        {L"出版年", L"10000", false},      {L"出版年", L"20a0", false},
        {L"出版年", L"9999", true},        {L"出版年", L"99999999999999999999", false},
        {L"出版年", L"0000000000002020", true},
        {L"页码范围", L"12-15", true},     {L"页码范围", L"3+5-7", true},
        {L"页码范围", L"5", true},         {L"页码范围", L"-5", false},
        {L"页码范围", L"12--15", false},   {L"页码范围", L"12-", false},
        {L"页码范围", L"12-+15", false},   {L"页码范围", L"12 - 15", false},
        {L"页码范围", L"", true},
        {L"页数", L"120", true},           {L"页数", L"12a", false},
        {L"发表时间", L"2020-01-02", true}, {L"发表时间", L"2020年1月2日", true},
        {L"引用日期", L"2020/1/2 10:30", true}, {L"会议日期", L"2020-13-01", false},
        {L"申请日期", L"yesterday", false}, {L"公告日期", L"", true},
        {L"标题", L"", false},             {L"文章标题", L"", false},
        {L"标准名称", L"", false},         {L"专利名称", L"", false},
        {L"标题", L"新题名", true},         {L"出版地", L"", true},
        {L"出版地", L"20a0\r\n--", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptedFieldValue(c.field, c.value), c.accepted) << std::wstring(c.field) << L" [" << c.value << L"]";
}

TEST(FieldGridText, LineBreaksCollapseAndLineEndsTrim) {
    EXPECT_EQ(NormalizeLineBreaks(L"a\r\n\r\n\r\nb"), L"a\r\nb");
    // Runs of a single character collapse too, but a different break after the run is kept.
    EXPECT_EQ(NormalizeLineBreaks(L"a\n\n\n\nb\r\r\rc"), L"a\nb\rc");
    // Here no character repeats next to itself; the repeated unit is the pair, and three pairs
    // leave one.
    EXPECT_EQ(NormalizeLineBreaks(L"\n\r\n\r\n\rx"), L"\n\rx");
    EXPECT_EQ(NormalizeLineBreaks(L"plain"), L"plain");
    EXPECT_EQ(TrimLineEnd(L"Smith \r\n \n"), L"Smith");
    EXPECT_EQ(TrimLineEnd(L"\r\n"), L"");
    // Empty text has no character that is not a digit, so it passes; a trailing space is not
    // overlooked.
    EXPECT_TRUE(IsAllDigits(L""));
    EXPECT_FALSE(IsAllDigits(L"12 "));
}

TEST(FieldGridText, BreakLineCoversTheTextWithinTheWidth) {
    // Mixes spaced words with Chinese text that has no spaces, so the splitter meets both in one
    // string.
    const std::wstring text = L"The quick brown fox jumps over the lazy dog 快速的棕色狐狸";
    size_t at = 0;
    std::wstring joined;
    int pieces = 0;
    while (at < text.size()) {
        size_t next = 0;
        const std::wstring piece = BreakLine(text, at, 60, &next);
        // Each call must move forward, otherwise this loop would never end.
        ASSERT_GT(next, at);
        ASSERT_FALSE(piece.empty());
        joined += piece;
        at = next;
        ++pieces;
    }
    // The pieces joined give back the exact text, so spaces at the breaks stay in a piece and are
    // not dropped.
    EXPECT_EQ(joined, text);
    EXPECT_EQ(CountLines(text, 60), pieces);
    // Guards against a pass without any wrapping, where one piece would satisfy the checks above.
    EXPECT_GT(pieces, 3);
    // A width narrower than any character still takes one character a piece.
    EXPECT_EQ(CountLines(L"abc", 0), 3);
    // Empty text counts as no lines at all; a caller that needs a visible row has to supply the
    // minimum of one.
    EXPECT_EQ(CountLines(L"", 100), 0);
}

TEST(LanguageTable, StartsWithChineseAndEnglishWhateverTheLocales) {
    // Stands in for the system's name lookup; returning false makes the builder leave out that
    // locale, here 3084.
    const auto names = [](int id, std::wstring& name) {
        if (id == 0x0C0C) return false;  // a locale whose name cannot be read
        name = L"L" + std::to_wstring(id);
        return true;
    };
    struct Case {
        std::vector<std::wstring> locales;
        std::vector<int> ids;
    };
    // Locale strings are hexadecimal: 00000804 is 8 * 256 + 4 = 2052 and 00000409 is 1033. The
    // first case lists 1033 ahead of 2052, yet 2052 has to come out first.
    const Case cases[] = {
        {{L"00000409", L"00000804", L"00000401", L"00000404"}, {2052, 1033, 1025, 1028}},
        // Neither of the two in the list: they still come first, without names.
        {{L"00000407", L"0000040C"}, {2052, 1033, 1031, 1036}},
        // Duplicates once; 1024 and below, the neutral sub-language ids and unreadable names skipped.
        {{L"00000407", L"00000407", L"00000400", L"00000800", L"00000C00", L"00001000", L"00001400", L"00000C0C",
          L"00000001"},
         {2052, 1033, 1031}},
        {{}, {2052, 1033}},
    };
    for (const Case& c : cases) {
        const LanguageList list = MakeLanguageList(c.locales, names);
        EXPECT_EQ(list.ids, c.ids);
    }
    const LanguageList without = MakeLanguageList({L"00000407"}, names);
    // The identifier 2052 is in the list, but its name has no entry, so readers of names must cope
    // with a missing key.
    EXPECT_EQ(without.names.count(2052), 0u);
    EXPECT_EQ(without.names.at(1031), L"L1031");

    EXPECT_EQ(ParseLocaleHex(L"00000804"), 2052);
    EXPECT_EQ(ParseLocaleHex(L"0000040C"), 1036);
    EXPECT_EQ(ParseLocaleHex(L"0000040c"), 1036);
    EXPECT_EQ(ParseLocaleHex(L"00000x04"), 4);  // other characters count as 0
    EXPECT_EQ(ParseLocaleHex(L""), 0);
}

TEST(LanguageTable, ProcessTableReadsTheSystemLocales) {
    const int count = GetLanguageCount();
    ASSERT_GT(count, 10);
    EXPECT_EQ(GetLanguageId(0), 2052);
    EXPECT_EQ(GetLanguageId(1), 1033);
    // Starts at 3 because the first two entries are fixed and stand outside the order: 2052 comes
    // before 1033. Ascending order holds from index 2 on.
    for (int i = 3; i < count; ++i) EXPECT_LT(GetLanguageId(i - 1), GetLanguageId(i)) << i;
    EXPECT_EQ(GetLanguageName(0), GetLanguageNameById(L"2052"));
    EXPECT_FALSE(GetLanguageName(0).empty());
    EXPECT_EQ(GetLanguageName(count), L"");
    EXPECT_EQ(GetLanguageId(count), -1);
    EXPECT_EQ(GetLanguageName(-1), L"");
    EXPECT_EQ(GetLanguageId(-1), -1);
    // The whole text must be a known decimal identifier: a trailing letter, a minus sign or a
    // number too large gives an empty name, not a partial match.
    for (const wchar_t* bad : {L"99999", L"abc", L"2052x", L"", L"-2052", L"99999999999999999999"})
        EXPECT_EQ(GetLanguageNameById(bad), L"") << bad;
    // Built once: a second build changes nothing.
    BuildLanguageTable();
    EXPECT_EQ(GetLanguageCount(), count);
}

// List cells hold what the name-list splitter makes of their text, measured one line an entry.
TEST(FieldGridText, ListCellsAreSplitIntoNames) {
    // Set before the first window is created, so that the view is built with it in place.
    setenv("VEMO_HEADLESS", "1", 1);
    CMultiLineListView view;
    RECT r{0, 0, 400, 300};
    ASSERT_TRUE(view.Create(nullptr, r, nullptr, WS_POPUP, 0, 0U));
    // Fixes the line height at 19; otherwise it would come from the system's menu metrics and the
    // row heights below could not be predicted.
    view.SetLineHeight(19);
    view.InsertColumn(0, L"字段", HDF_LEFT, 100);
    view.InsertColumn(1, L"内容", HDF_LEFT, 280);
    struct Case {
        const wchar_t* text;
        const wchar_t* stored;
        std::vector<std::wstring> entries;
    };
    // Semicolons, the full-width comma and line breaks separate names, and empty entries vanish.
    // An ASCII comma stays inside a name: in the third case the first comma splits off the family
    // name and the second becomes a space. John Smith, without a comma, is turned round to Smith,
    // John.
    const Case cases[] = {
        {L"John Smith;;张三，李四", L"Smith, John;张三;李四", {L"Smith, John", L"张三", L"李四"}},
        {L"A;\r\n;B;", L"A;B", {L"A", L"B"}},
        {L"Smith,John,Jr", L"Smith, John Jr", {L"Smith, John Jr"}},
        {L"", L"", {}},
    };
    for (const Case& c : cases) {
        const int row = view.InsertRow(-1, L"作者", -1, 0, MLC_EDIT);
        ASSERT_EQ(view.SetCellText(row, 1, c.text, MLC_LIST), 1);
        EXPECT_EQ(view.GetCellText(row, 1), c.stored) << c.text;
        const SMultiLineCell* cell = view.List().GetCell(row, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->entries, c.entries) << c.text;
        // Three entries give 57 pixels; the empty cell has none but still keeps one line, 19.
        EXPECT_EQ(view.List().GetRowHeight(row), 19 * std::max<int>(1, static_cast<int>(c.entries.size()))) << c.text;
    }
    // Out of range: no change, the controls' documented answers.
    EXPECT_EQ(view.SetCellText(99, 1, L"x", 0), 0);
    EXPECT_EQ(view.SetCellFlags(-1, 1, 0), 0);
    EXPECT_EQ(view.GetCellText(99, 0), L"");
    EXPECT_EQ(view.List().GetCellFlags(99, 0), 0);
    // Every row added above has this text in column 0, so the first match wins; the next check
    // shows that a mere prefix does not match.
    EXPECT_EQ(view.FindRow(0, L"作者"), 0);
    EXPECT_EQ(view.FindRow(0, L"作"), -1);
    const RECT none = view.List().GetRowRect(99);
    // The four values OR to 0 only if each of them is 0, so one check covers the whole rectangle.
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
}

}  // namespace
