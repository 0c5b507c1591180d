// The record sheet's rows by literature type, on a sheet that records what it is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/RecordFields.h"
#include "Code/GridView/RecordingSheet.h"
#include "Code/GridView/tests/ListFixture.h"
#include "tests/support/TestSupport.h"
#include "Platform/Text/Unicode.h"

using namespace GridView;
using gridview_test::Fields;
using gridview_test::Lines;

namespace {

// The tests pass this text to ShowRecordFields and expect it back as the hint of the date rows.
constexpr wchar_t kDateHint[] = L"格式：YYYY-MM-DD，例如：2010-01-01";

// A record with enough fields set to tell the sources of the rows apart. Container and source
// differ, so the fallback from one to the other can be seen, and the summary holds a blank line
// that the sheet has to collapse.
std::shared_ptr<SLiteratureInfo> Record() {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"题名";
    r->sAuthors = L"张三;李四";
    r->sSource = L"来源";
    r->sMedia = L"期刊名";
    r->sType = L"cjfd2020";
    r->sPubTime = L"2020-01-02";
    r->sYear = L"2020";
    r->sPeriod = L"3";
    r->sTeacher = L"王五";
    r->sMediaEn = L"Journal";
    r->sISSN = L"1000-0000";
    r->sSummary = L"摘要\r\n\r\n第二段";
    r->sLCID = L"2052";
    return r;
}

// The 27 labels that most types share, in display order. The expected lists below are derived from
// it by removing, renaming and appending, so a change of order here changes the expectation for
// each type built on it.
const std::vector<std::wstring> kCommon = {
    L"文献类型", L"标题",     L"作者",       L"发表时间",   L"出版年",   L"刊名",     L"关键词",
    L"摘要",     L"来源数据库", L"获取和访问路径", L"出版地",   L"出版者",   L"卷",       L"期",
    L"页数",     L"页码范围", L"国家和地区", L"ISBN",       L"版本",     L"印次",     L"标题英译",
    L"作者英译", L"出版地英译", L"出版者英译", L"国家英译", L"版本英译", L"引用日期"};

// Works on a copy and keeps the order of the remaining labels. A name that is not in the list is
// passed over silently, so a misspelt one surfaces only when the lists are compared.
std::vector<std::wstring> Without(std::vector<std::wstring> labels, const std::vector<std::wstring>& gone) {
    for (const auto& g : gone) labels.erase(std::remove(labels.begin(), labels.end(), g), labels.end());
    return labels;
}
// Replaces whole labels in place: renaming "刊名" leaves "刊名英译" alone. As with Without, an absent
// name changes nothing.
std::vector<std::wstring> Renamed(std::vector<std::wstring> labels, const std::wstring& from, const std::wstring& to) {
    std::replace(labels.begin(), labels.end(), from, to);
    return labels;
}
// Appends the rows particular to a type and then the language, which closes the list for every
// type built this way.
std::vector<std::wstring> Plus(std::vector<std::wstring> labels, const std::vector<std::wstring>& more) {
    labels.insert(labels.end(), more.begin(), more.end());
    labels.push_back(L"语言");
    return labels;
}

}  // namespace

// The labels and their order for every type (and a number without one).
TEST(RecordFields, EachTypeShowsItsRowsInOrder) {
    struct Case {
        int type;
        std::vector<std::wstring> labels;
    };
    // Nested calls work from the inside out, so the removals are done before the renames. Types 8,
    // 11 and 15 are written out because they differ too much from the common list. Type 13 has no
    // name of its own and shows the common rows unchanged.
    const Case cases[] = {
        {1, Plus(Renamed(Without(kCommon, {L"期"}), L"刊名", L"图书题名"), {L"译者", L"图书题名英译"})},
        {2, Plus(Renamed(Renamed(Without(kCommon, {L"期", L"国家和地区", L"国家英译"}), L"标题", L"文章标题"), L"刊名",
                         L"论文集篇名"),
                 {L"编者", L"篇名英译"})},
        {3, Plus(Renamed(Without(kCommon, {L"卷", L"期", L"国家和地区", L"印次", L"国家英译"}), L"刊名", L"学位授予单位"),
                 {L"导师", L"论文类型", L"院系", L"大学", L"城市", L"学位"})},
        {4, Plus(Renamed(Renamed(Renamed(Without(kCommon, {L"印次"}), L"期", L"会议地点"), L"刊名", L"会议/论文集"),
                         L"发表时间", L"会议日期"),
                 {L"会议名称英译", L"会议地点英译"})},
        {5, Plus(Renamed(kCommon, L"ISBN", L"ISSN"), {L"刊名英译"})},
        {6, Plus(Renamed(Renamed(Without(kCommon, {L"出版年", L"印次"}), L"ISBN", L"ISSN/ISBN"), L"刊名", L"媒体类型"),
                 {L"更新/修订日期"})},
        {7, Plus(Renamed(Without(kCommon, {L"刊名"}), L"ISBN", L"ISSN/ISBN"), {L"第二责任人"})},
        {9, Plus(Renamed(Renamed(Renamed(Without(kCommon, {L"出版者", L"出版地", L"卷", L"国家和地区", L"出版地英译",
                                                           L"出版者英译", L"国家英译"}),
                                         L"ISBN", L"ISSN"),
                                 L"发表时间", L"出版日期"),
                         L"刊名", L"报纸名称"),
                 {L"报纸名称英译"})},
        {10, Plus(Renamed(Without(kCommon, {L"期"}), L"刊名", L"报告编号"), {L"组织/研究所"})},
        {12, Plus(kCommon, {})},
        {13, Plus(kCommon, {})},
        {8, {L"文献类型", L"标准名称", L"制定机构", L"出版年", L"标准编号", L"关键词", L"摘要", L"来源数据库",
             L"获取和访问路径", L"发布日期", L"出版地", L"出版者", L"页数", L"页码范围", L"国家和地区", L"ISBN", L"版本",
             L"标准名称英译", L"出版地英译", L"出版者英译", L"国家英译", L"版本英译", L"引用日期", L"发布部门",
             L"发行地点", L"标准状态", L"语言"}},
        {11, {L"文献类型", L"专利名称", L"所有者", L"申请日期", L"专利类型", L"关键词", L"摘要", L"来源数据库",
              L"获取和访问路径", L"公告日期", L"页数", L"页码范围", L"国别", L"专利号", L"专利名称英译", L"所有者英译",
              L"国别英译", L"引用日期", L"申请者", L"申请号", L"公开日期", L"国际专利分类号", L"申请者英译", L"语言"}},
        {15, {L"文献类型", L"标题", L"作者", L"时间", L"地点", L"主题", L"图片说明", L"图片路径", L"语言"}},
    };
    for (const Case& c : cases) {
        // A new sheet for each type makes every case a first build and never a refresh of the rows
        // before it.
        CRecordingSheet sheet;
        auto record = Record();
        ShowRecordFields(kDateHint, sheet, record, c.type);
        EXPECT_EQ(sheet.Labels(), c.labels) << c.type;
        // Showing a record also writes the type number into it, whatever style it had before.
        EXPECT_EQ(record->sStyle, std::to_wstring(c.type));
        EXPECT_EQ(sheet.rows[0].kind, kRowChoice);
        EXPECT_EQ(sheet.rows.back().kind, kRowChoice);
        EXPECT_EQ(sheet.rows.back().value, GetLanguageName(L"2052"));
    }
}

TEST(RecordFields, ValuesLimitsHintsAndFlagsOfAJournal) {
    CRecordingSheet sheet;
    auto record = Record();
    ShowRecordFields(kDateHint, sheet, record, 5);
    struct Case {
        std::wstring label, value, hint;
        int limit, flags;
    };
    // Expected value, hint, length limit and flags by label. The choice row has the limit -1. The
    // database name is found although the code "cjfd2020" ends in a year, and the summary has lost
    // its blank line.
    const Case cases[] = {
        {L"文献类型", L"期刊", L"", -1, 0},
        {L"标题", L"题名", L"", 400, 0},
        {L"作者", L"张三;李四", L"", 200, kCellMultiValue},
        {L"发表时间", L"2020-01-02", kDateHint, 50, 0},
        {L"出版年", L"2020", L"只能输入数字", 10, 0},
        {L"刊名", L"期刊名", L"", 200, 0},
        {L"摘要", L"摘要\r\n第二段", L"", 2000, kCellCollapseBlankLines},
        {L"来源数据库", L"中国学术期刊网络出版总库", L"", 200, 0},
        {L"页码范围", L"", L"如：10-20+5", 100, 0},
        {L"ISSN", L"1000-0000", L"", 50, 0},
        {L"引用日期", L"", kDateHint, 200, 0},
        {L"刊名英译", L"Journal", L"", 200, 0},
    };
    for (const Case& c : cases) {
        const CRecordingSheet::SSheetRow& r = sheet.Row(c.label);
        EXPECT_EQ(r.value, c.value) << vemo::text::WideToUtf8(c.label);
        EXPECT_EQ(r.hint, c.hint) << vemo::text::WideToUtf8(c.label);
        EXPECT_EQ(r.limit, c.limit) << vemo::text::WideToUtf8(c.label);
        EXPECT_EQ(r.flags, c.flags) << vemo::text::WideToUtf8(c.label);
    }
    // The container falls back to the source; an unknown database shows its code.
    record->sMedia.clear();
    record->sType = L"ZZ9";
    // The sheet already shows type 5, so the fallbacks are checked on refreshed rows rather than
    // newly inserted ones.
    ShowRecordFields(kDateHint, sheet, record, 5);
    EXPECT_EQ(sheet.Row(L"刊名").value, L"来源");
    EXPECT_EQ(sheet.Row(L"来源数据库").value, L"ZZ9");
}

TEST(RecordFields, TheSameTypeRefreshesAndAnotherRebuilds) {
    CRecordingSheet sheet;
    auto journal = Record();
    ShowRecordFields(kDateHint, sheet, journal, 5);
    const auto labels = sheet.Labels();
    // The sheet counts insertions. An unchanged count after another call means the rows were
    // refreshed in place, a higher one that they were rebuilt.
    const int inserted = sheet.inserts;
    journal->sTitle = L"新题名";
    // Row 4 is the publication year. The spoilt hint must be replaced although no row is inserted.
    sheet.rows[4].hint = L"x";  // hints are written again on a refresh
    ShowRecordFields(kDateHint, sheet, journal, 5);
    EXPECT_EQ(sheet.inserts, inserted);
    EXPECT_EQ(sheet.Labels(), labels);
    EXPECT_EQ(sheet.Row(L"标题").value, L"新题名");
    EXPECT_EQ(sheet.rows[4].hint, L"只能输入数字");
    // A book after the journal: rebuilt.
    auto book = Record();
    ShowRecordFields(kDateHint, sheet, book, 1);
    EXPECT_GT(sheet.inserts, inserted);
    EXPECT_EQ(sheet.FindRow(L"期"), -1);
    EXPECT_EQ(sheet.Row(L"图书题名").value, L"期刊名");
    const auto bookLabels = sheet.Labels();
    ASSERT_GE(bookLabels.size(), 3u);
    EXPECT_EQ(std::vector<std::wstring>(bookLabels.end() - 3, bookLabels.end()),
              (std::vector<std::wstring>{L"译者", L"图书题名英译", L"语言"}));
    EXPECT_EQ(sheet.Row(L"译者").value, L"王五");
    // A refresh of a conference keeps its rows named by position.
    ShowRecordFields(kDateHint, sheet, book, 4);
    book->sPubTime = L"2021-05-06";
    const int before = sheet.inserts;
    ShowRecordFields(kDateHint, sheet, book, 4);
    EXPECT_EQ(sheet.inserts, before);
    EXPECT_EQ(sheet.Row(L"会议日期").value, L"2021-05-06");
    EXPECT_EQ(sheet.Row(L"会议地点").hint, L"");
    // An unknown number reads "期刊" in row 0 and rebuilds every time.
    ShowRecordFields(kDateHint, sheet, book, 13);
    // The displayed name falls back to the journal, while the record keeps the number 13 it was
    // given.
    EXPECT_EQ(sheet.rows[0].value, L"期刊");
    EXPECT_EQ(book->sStyle, L"13");
    const int again = sheet.inserts;
    ShowRecordFields(kDateHint, sheet, book, 13);
    EXPECT_GT(sheet.inserts, again);
    // A newspaper shows its date under "出版日期".
    ShowRecordFields(kDateHint, sheet, book, 9);
    EXPECT_EQ(sheet.Row(L"出版日期").value, L"2021-05-06");
    EXPECT_EQ(sheet.Row(L"出版日期").hint, kDateHint);
}

// The lengths test both sides of the limit: 100 characters are shown as they are, 101 become the
// first 100 plus "...", 103 in all. The sheet gets the uncut text separately in fullSummary, even
// when it is empty.
TEST(RecordFields, TheSummaryIsCutAt100CharactersAndKeptWhole) {
    for (const size_t n : {size_t{0}, size_t{100}, size_t{101}, size_t{100000}}) {
        CRecordingSheet sheet;
        auto record = Record();
        record->sSummary = std::wstring(n, L'字');
        ShowRecordFields(kDateHint, sheet, record, 5);
        const std::wstring shown = sheet.Row(L"摘要").value;
        EXPECT_EQ(shown, n <= 100 ? record->sSummary : std::wstring(100, L'字') + L"...") << n;
        EXPECT_EQ(sheet.fullSummary, record->sSummary) << n;
    }
}

TEST(RecordFields, TypeNamesLanguagesAndBlankLines) {
    struct Case {
        int in, out;
        const wchar_t* name;
    };
    for (const Case& c : {Case{1, 1, L"图书"}, Case{12, 12, L"年鉴"}, Case{15, 15, L"图片"}, Case{13, 5, L"期刊"},
                          Case{14, 5, L"期刊"}, Case{0, 5, L"期刊"}, Case{-3, 5, L"期刊"}}) {
        // The function takes its argument by reference and overwrites an unknown number with 5, so
        // it needs a variable of its own. For 13 the name is "期刊" and n ends as 5.
        int n = c.in;
        EXPECT_EQ(GetLiteratureTypeName(n), c.name) << c.in;
        EXPECT_EQ(n, c.out) << c.in;
    }
    std::wstring text = L"11";
    EXPECT_EQ(GetLiteratureTypeNameFromText(text), L"专利");
    text = L"x";
    EXPECT_EQ(GetLiteratureTypeNameFromText(text), L"期刊");
    EXPECT_EQ(text, L"5");
    EXPECT_EQ(GetLiteratureTypeNumber(L"报纸"), 9);
    // A name that is not a literature type gives 0, as does an empty one. The opposite direction
    // falls back to the journal instead.
    EXPECT_EQ(GetLiteratureTypeNumber(L"引文库"), 0);
    EXPECT_EQ(GetLiteratureTypeNumber(L""), 0);
    const auto& languages = LoadLanguageList();
    // The count has to be checked before the fixed entries at 0 and 1 are read. Those two come
    // first whatever their order, and the sorting applies from index 2 on.
    ASSERT_GE(GetLanguageCount(), 2);
    EXPECT_EQ(languages[0], 2052);
    EXPECT_EQ(languages[1], 1033);
    EXPECT_TRUE(std::is_sorted(languages.begin() + 2, languages.end()));
    EXPECT_FALSE(GetLanguageName(L"1033").empty());
    EXPECT_EQ(GetLanguageName(L"99999"), L"");
    EXPECT_EQ(GetLanguageName(L"abc"), L"");
    // Each run of the same line break shrinks to one of its kind: four "\r\n" to one, three "\n"
    // to one, three "\r" to one. Break styles are not converted into each other.
    EXPECT_EQ(CollapseBlankLines(L"a\r\n\r\n\r\n\r\nb\n\n\nc\r\r\rd"), L"a\r\nb\nc\rd");
    EXPECT_EQ(CollapseBlankLines(L""), L"");
}

// Through host-gridview-fields fields: record files read, shown once or twice.
TEST(RecordFieldsHost, RecordFilesAreShownAndRefreshedOrRebuilt) {
    const auto dir = vemo::test::Root() / "fields";
    std::filesystem::create_directories(dir);
    // In the raw string the backslashes reach the file as they are, so the line breaks of the
    // summary are JSON escapes.
    vemo::test::WriteFile(dir / "journal.json",
                          R"({"sTitle": "题名 <&>", "sMedia": "学报", "sType": "cdfd", "sLCID": "1033", "sSummary": "a\r\n\r\nb"})");
    vemo::test::WriteFile(dir / "bad.json", R"({"sTitle": 5})");
    vemo::test::WriteFile(dir / "broken.json", "{");
    int status = -1;
    const std::string once = vemo::test::ProgramOutput(
        "host-gridview-fields", {"fields", "--record", (dir / "journal.json").string(), "--type", "5"}, &status);
    ASSERT_EQ(status, 0);
    const auto lines = Lines(once);
    // The 27 common rows, the translated journal name and the language make 29.
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[0], "文献类型\t期刊\t-1\t2\t\t0");
    EXPECT_EQ(lines[1], "标题\t题名 <&>\t400\t4\t\t0");
    EXPECT_EQ(lines[2], "作者\t\t200\t4\t\t1");
    // The blank line is collapsed, and the remaining break is printed as the characters \r\n, so
    // each row stays on one output line.
    EXPECT_EQ(lines[7], "摘要\ta\\r\\nb\t2000\t4\t\t8");
    EXPECT_EQ(lines[8], "来源数据库\t中国博士学位论文全文数据库\t200\t4\t\t0");
    EXPECT_EQ(Fields(lines.back())[0], "语言");
    EXPECT_EQ(Fields(lines.back())[3], "2");
    // The same file is shown twice. Type 5 after 5 refreshes and reports 0, type 1 after 5
    // rebuilds and reports 1. The report is the last line of the output.
    for (const auto& [type2, rebuilt] : {std::pair<std::string, std::string>{"5", "rebuilt 0"}, {"1", "rebuilt 1"}}) {
        const std::string twice = vemo::test::ProgramOutput(
            "host-gridview-fields",
            {"fields", "--record", (dir / "journal.json").string(), "--type", "5", "--then", (dir / "journal.json").string(),
             "--type2", type2},
            &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Lines(twice).back(), rebuilt);
    }
    // Three ways for a read to fail with the same status: a number where text is expected, JSON
    // that breaks off, and a file that was never written.
    for (const char* file : {"bad.json", "broken.json", "none.json"}) {
        vemo::test::ProgramOutput("host-gridview-fields", {"fields", "--record", (dir / file).string(), "--type", "5"}, &status);
        EXPECT_EQ(status, 3) << file;
    }
    const std::string name = vemo::test::ProgramOutput("host-gridview-fields", {"type-name", "13"}, &status);
    // The program prints the number after the fallback, so 13 comes back as 5 with the journal's
    // name.
    EXPECT_EQ(name, "5\t期刊\n");
    EXPECT_EQ(vemo::test::ProgramOutput("host-gridview-fields", {"type-number", "专利"}, &status), "11\n");
    const auto languages = Lines(vemo::test::ProgramOutput("host-gridview-fields", {"languages"}, &status));
    ASSERT_GE(languages.size(), 2u);
    EXPECT_EQ(Fields(languages[0])[0], "2052");
    EXPECT_EQ(Fields(languages[1])[0], "1033");
}
