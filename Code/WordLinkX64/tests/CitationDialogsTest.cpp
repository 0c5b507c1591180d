// The citation dialogs as host-wordlink-dialog runs them on JSON inputs: the record editor's rows
// for every reference type (one table), its scripted edits with the record handed back, the
// selection dialog's edits and deletions of a citation map, the candidate dialog's row
// heights; each drawn headless (pixels and places) and shown on an X display.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct DialogRun {
    int status = -1;
    std::vector<std::string> out;                         // stdout lines
    std::vector<std::pair<std::string, std::string>> rows;  // --dump: label, value
    Json::Value result;
    fs::path dir;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

Json::Value ParseJson(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string why;
    std::istringstream in(text);
    Json::parseFromStream(b, in, &v, &why);
    return v;
}

// `host-wordlink-dialog ARGS` headless in dir (with a script): its output lines.
std::vector<std::string> RunHost(const fs::path& dir, const std::vector<std::string>& args, const std::string& script,
                                 int* status) {
    fs::create_directories(dir);
    setenv("VEMO_HEADLESS", "1", 1);
    if (!script.empty()) {
        vemo::test::WriteFile(dir / "script.txt", script);
        setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    } else {
        unsetenv("VEMO_UI_SCRIPT");
    }
    const std::string out = vemo::test::ProgramOutput("host-wordlink-dialog", args, status);
    unsetenv("VEMO_UI_SCRIPT");
    return Lines(out);
}

// `host-wordlink-dialog edit-citation` headless in Root()/name over the record (and a script);
// the result file and the grid's rows read back.
DialogRun EditRecord(const std::string& name, const std::string& record, const std::string& script = "",
                     std::vector<std::string> more = {}) {
    DialogRun run;
    run.dir = vemo::test::Root() / name;
    fs::create_directories(run.dir);
    vemo::test::WriteFile(run.dir / "record.json", record);
    std::vector<std::string> args{"edit-citation", "--record", (run.dir / "record.json").string(), "--result",
                                  (run.dir / "result.json").string(), "--dump", (run.dir / "rows.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    run.out = RunHost(run.dir, args, script, &run.status);
    if (fs::exists(run.dir / "rows.txt"))
        for (const std::string& line : Lines(vemo::test::ReadFile(run.dir / "rows.txt"))) {
            const size_t tab = line.find('\t');
            run.rows.emplace_back(line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1));
        }
    if (fs::exists(run.dir / "result.json")) run.result = ParseJson(vemo::test::ReadFile(run.dir / "result.json"));
    return run;
}

int RowOf(const DialogRun& run, const std::string& label) {
    for (size_t i = 0; i < run.rows.size(); ++i)
        if (run.rows[i].first == label) return static_cast<int>(i);
    return -1;
}
std::string ValueOf(const DialogRun& run, const std::string& label) {
    const int i = RowOf(run, label);
    return i < 0 ? "(none)" : run.rows[static_cast<size_t>(i)].second;
}

// The editor's client area (271 x 200 dialog units of "MS Shell Dlg" 9): the places the
// scripts click.
constexpr int kRow0 = 74;                   // the middle of the first grid row (one line)
constexpr int kValueX = 200, kLabelX = 50;  // inside the value and the label column
constexpr int kOkX = 310, kCancelX = 420, kButtonY = 348;
constexpr int kTypeListX = 300, kTypeListY = 18;
std::string Click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
// Scrolls the grid to its end (the wheel goes to the grid once a click gave it the focus); the
// last row (the language) then ends just above the horizontal scroll bar.
const std::string kToEnd = Click(kLabelX, kRow0) + "wheel 200 200 -1200\nwheel 200 200 -1200\nwheel 200 200 -1200\n";
constexpr int kLastRowY = 299;

const char* const kBaseLabels[] = {"标题", "作者", "发表时间", "刊名", "来源数据库", "获取和访问路径", "出版年",
                                   "出版地", "出版者", "卷", "期", "页数", "页码范围", "国家和地区", "ISBN", "版本",
                                   "印次", "标题英译", "作者英译", "出版地英译", "出版者英译", "国家英译", "版本英译",
                                   "引用日期", "语言"};

std::string Record(const std::string& style, const std::string& more = "") {
    return R"({"sTitle": "标题文字", "sAuthors": "张三;李四", "sPubTime": "2010-01-01", "sMedia": "媒体文字",
               "sTeacher": "", "sLCID": "2052", "sStyle": ")" +
           style + "\"" + more + "}";
}

// One table over the types: the rows each layout shows, read from the grid when the dialog
// was cancelled (the record file handed back unchanged).
TEST(CitationEditor, EachTypeShowsItsRows) {
    struct Case {
        std::string style, more;
        size_t rows;
        std::vector<std::pair<std::string, std::string>> shown;  // label, value ("(none)": no such row)
        std::vector<std::string> firstThree;
    };
    const std::vector<Case> cases = {
        {"1", "", 26, {{"图书题名", "媒体文字"}, {"期", "(none)"}, {"译者", "张三;李四"}, {"刊名", "(none)"}}, {}},
        {"1", R"(, "sMedia": "")", 26, {{"图书题名", "标题文字"}}, {}},
        {"2", "", 24, {{"文章标题", "标题文字"}, {"论文集篇名", "媒体文字"}, {"国家英译", "(none)"}, {"篇名英译", ""}}, {}},
        {"3", "", 26, {{"学位授予单位", "媒体文字"}, {"卷", "(none)"}, {"学位", ""}, {"导师", ""}}, {}},
        {"4", "", 26, {{"会议日期", "2010-01-01"}, {"会议地点", ""}, {"会议/论文集", "媒体文字"}, {"印次", "(none)"}},
         {"标题", "作者", "会议日期"}},
        {"5", "", 26, {{"ISSN", ""}, {"ISBN", "(none)"}, {"刊名", "媒体文字"}, {"刊名英译", ""}}, {}},
        {"6", "", 24, {{"媒体类型", "媒体文字"}, {"出版年", "(none)"}, {"ISSN/ISBN", ""}}, {}},
        {"7", "", 25, {{"刊名", "(none)"}, {"第二责任人", ""}, {"ISSN/ISBN", ""}}, {}},
        {"8", "", 24, {{"标准编号", "媒体文字"}, {"卷", "(none)"}, {"作者英译", "(none)"}, {"标准状态", ""}},
         {"标准名称", "制定机构", "发布日期"}},
        {"9", "", 19, {{"报纸名称", "媒体文字"}, {"出版日期", "2010-01-01"}, {"出版者", "(none)"}}, {}},
        {"10", "", 25, {{"报告编号", "媒体文字"}, {"组织/研究所", ""}}, {}},
        {"11", "", 22, {{"专利类型", "媒体文字"}, {"国别", ""}, {"出版者", "(none)"}, {"版本英译", "(none)"}},
         {"所有者", "申请日期", "专利名称"}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE("sStyle " + c.style + c.more);
        const DialogRun run = EditRecord("type" + std::to_string(k), Record(c.style, c.more));
        ASSERT_EQ(run.status, 0);
        ASSERT_EQ(run.out, std::vector<std::string>{"IDCANCEL"});
        EXPECT_EQ(run.rows.size(), c.rows);
        for (const auto& [label, value] : c.shown) EXPECT_EQ(ValueOf(run, label), value) << label;
        for (size_t i = 0; i < c.firstThree.size(); ++i) EXPECT_EQ(run.rows.at(i).first, c.firstThree[i]);
        ASSERT_FALSE(run.rows.empty());
        EXPECT_EQ(run.rows.back(), std::make_pair(std::string("语言"), std::string("中文(中华人民共和国)")));
        // Cancelled: the caller's record is as it was, whatever the layout filled in.
        EXPECT_EQ(run.result["sTeacher"].asString(), "");
        EXPECT_EQ(run.result["sStyle"].asString(), c.style);
    }
    // The patent's first rows show the owner, the application date and the name, as plain text.
    const DialogRun patent = EditRecord("patent", Record("11"));
    ASSERT_GE(patent.rows.size(), 3u);
    EXPECT_EQ(patent.rows[0].second, "张三;李四");
    EXPECT_EQ(patent.rows[1].second, "2010-01-01");
    EXPECT_EQ(patent.rows[2].second, "标题文字");
}

// Types that are no code 1 to 11, and languages that are not in the table: 通用 selected in the
// list, the base rows and the language row only, the language cell empty.
TEST(CitationEditor, UnknownTypesShowTheBaseRowsAndUnknownLanguagesNone) {
    const std::vector<std::string> base(std::begin(kBaseLabels), std::end(kBaseLabels));
    int k = 0;
    for (const std::string style : {"", "0", "12", "abc"}) {
        for (const std::string lcid : {"-1", "text", "99999"}) {
            SCOPED_TRACE(style + "/" + lcid);
            const std::string name = "unknown" + std::to_string(k++);
            const fs::path typeText = vemo::test::Root() / name / "type.txt";
            const DialogRun run = EditRecord(name, R"({"sTitle": "T", "sStyle": ")" + style + R"(", "sLCID": ")" + lcid +
                                                 R"(", "nUnknown": 3, "sOther": "x"})",
                                       "dump 251 " + typeText.string() + "\n" + Click(kCancelX, kButtonY));
            ASSERT_EQ(run.status, 0);
            std::vector<std::string> labels;
            for (const auto& r : run.rows) labels.push_back(r.first);
            EXPECT_EQ(labels, base);
            EXPECT_EQ(run.rows.back().second, "");
            EXPECT_EQ(vemo::test::ReadFile(typeText), "通用");
            EXPECT_EQ(run.result["sStyle"].asString(), style);
        }
    }
}

// Editing: a value typed and committed by a click elsewhere is in the record; journal -> book
// keeps it and shows it under the book's labels; OK with an open editor stores that value.
TEST(CitationEditor, CommittedValuesReachTheRecordAndSurviveATypeChange) {
    const std::string journal = Record("5", R"(, "sPeriod": "5")");
    // The title retyped and committed, then the list moved from 期刊 (position 2) to 图书
    // (position 6), then OK while the 发表时间 box is open with a new date.
    const std::string script = Click(kValueX, kRow0) + "key ctrl+a\ntype 新标题\n" + Click(kLabelX, kRow0 + 60) +
                               Click(kTypeListX, kTypeListY) + "key Down\nkey Down\nkey Down\nkey Down\nkey Return\n" +
                               Click(kValueX, kRow0 + 60) + "key ctrl+a\ntype 2021-02-03\n" + Click(kOkX, kButtonY);
    const DialogRun run = EditRecord("edit", journal, script);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.out, std::vector<std::string>{"IDOK"});
    EXPECT_EQ(run.result["sTitle"].asString(), "新标题");
    EXPECT_EQ(run.result["sStyle"].asString(), "1");
    EXPECT_EQ(run.result["sPubTime"].asString(), "2021-02-03");
    EXPECT_EQ(run.result["sPeriod"].asString(), "5");           // kept though the book has no 期 row
    EXPECT_EQ(run.result["sTeacher"].asString(), "张三;李四");  // the book's translator from the authors
    EXPECT_EQ(ValueOf(run, "标题"), "新标题");
    EXPECT_EQ(ValueOf(run, "图书题名"), "媒体文字");
    EXPECT_EQ(ValueOf(run, "期"), "(none)");
    EXPECT_EQ(ValueOf(run, "发表时间"), "2021-02-03");
}

// Cancel hands the caller's record back untouched, though values were committed, the type
// changed and a language picked in the dialog's copy.
TEST(CitationEditor, CancelLeavesTheCallersRecord) {
    const std::string script = Click(kValueX, kRow0) + "key ctrl+a\ntype 改过\n" + Click(kLabelX, kRow0 + 60) +
                               Click(kTypeListX, kTypeListY) + "key Down\nkey Return\n" + Click(kCancelX, kButtonY);
    const DialogRun run = EditRecord("cancel", Record("5"), script);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.out, std::vector<std::string>{"IDCANCEL"});
    EXPECT_EQ(run.result["sTitle"].asString(), "标题文字");
    EXPECT_EQ(run.result["sStyle"].asString(), "5");
    // The dialog's own copy did change.
    EXPECT_EQ(ValueOf(run, "标题"), "改过");
    EXPECT_EQ(ValueOf(run, "会议/论文集"), "媒体文字");
}

// A language picked in the drop-down is in the record at once: Escape then drops the open
// drop-down, and OK hands back "2052".
TEST(CitationEditor, PickingALanguageStoresItsIdentifierAtOnce) {
    const std::string script = kToEnd + Click(kValueX, kLastRowY) + "key Up\nkey Escape\n" + Click(kOkX, kButtonY);
    const DialogRun run = EditRecord("language", Record("5", R"(, "sLCID": "1033")"), script);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.out, std::vector<std::string>{"IDOK"});
    EXPECT_EQ(run.result["sLCID"].asString(), "2052");
}

// Colours of a picture's pixels.
uint32_t Pixel(const fs::path& png, int x, int y) {
    const auto p = vemo::test::displayed::Rgb(png, x, y, 1, 1);
    return p.empty() ? 0xFFFFFFFFu : p[0];
}
int CountIf(const fs::path& png, int x, int y, int w, int h, bool (*test)(uint32_t)) {
    int n = 0;
    for (uint32_t c : vemo::test::displayed::Rgb(png, x, y, w, h)) n += test(c) ? 1 : 0;
    return n;
}
bool Grey(uint32_t c) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return r == g && g == b && r > 90 && r < 200;
}
constexpr uint32_t kWhite = RGB(255, 255, 255), kFace = RGB(240, 240, 240);

// Drawn headless: the caption, the grid in the placeholder's place (7, 24 in dialog units of
// the 271 x 200 template), its header's divider 100 pixels in, the rows' texts and a hint in
// grey, the type list and the buttons at their template places; the same picture is on the X
// display when the program runs there.
TEST(CitationEditor, DrawnAtItsTemplatePlacesHeadlessAndOnADisplay) {
    const fs::path dir = vemo::test::Root() / "drawn";
    fs::create_directories(dir);
    setenv("VEMO_UI_TRACE", (dir / "trace.txt").c_str(), 1);
    const DialogRun run = EditRecord("drawn", Record("5"), "", {"--snap", (dir / "editor.png").string()});
    unsetenv("VEMO_UI_TRACE");
    ASSERT_EQ(run.status, 0);
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    EXPECT_NE(trace.find("shown\t"), std::string::npos);
    EXPECT_NE(trace.find("#32770\t编辑文中引文\t"), std::string::npos) << trace;
    const fs::path png = dir / "editor.png";
    // The dialog's client area: 271 x 200 dialog units.
    const auto size = vemo::test::displayed::Rgb(png, 473, 374, 1, 1);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_TRUE(vemo::test::displayed::Rgb(png, 474, 0, 1, 1).empty());
    // The grid's header from 12, 45 (7, 24 dialog units), its divider at 12 + 100.
    EXPECT_EQ(Pixel(png, 11, 55), kFace);
    EXPECT_EQ(Pixel(png, 12, 55), kWhite);
    EXPECT_EQ(Pixel(png, 60, 44), kFace);
    EXPECT_EQ(Pixel(png, 60, 45), kWhite);
    EXPECT_NE(Pixel(png, 111, 55), kWhite);
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 14, 46, 100, 63), 10);  // "字段"
    // Row 0: label and value; row 6 (出版年, empty): its hint in grey, no dark ink.
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 14, 66, 100, 83), 10);
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 114, 66, 300, 83), 10);
    EXPECT_GT(CountIf(png, 114, 206, 300, 17, Grey), 20);
    EXPECT_EQ(vemo::test::displayed::DarkPixels(png, 114, 206, 414, 223), 0);
    // The static text at 9, 9 and the type list from 47 dialog units (82 pixels) on.
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 14, 12, 80, 30), 10);
    EXPECT_EQ(Pixel(png, 80, 20), kFace);
    EXPECT_NE(Pixel(png, 90, 20), kFace);
    // OK and Cancel at 155, 179 and 214, 179 (50 x 14): their texts inside.
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 272, 337, 357, 361), 10);
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 376, 337, 461, 361), 10);
    EXPECT_EQ(vemo::test::displayed::DarkPixels(png, 200, 337, 268, 361), 0);

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = dir / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-wordlink-dialog",
                                                  {"edit-citation", "--record", (run.dir / "record.json").string()},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", png, 200).first, -1)
        << vemo::test::ReadFile(shown / "stderr");
}

// ---- The selection dialog ------------------------------------------------------------------

// Its client area (257 x 146 dialog units): rows of the list 20 pixels tall below its header,
// the buttons along the bottom.
int SelRowY(int i) { return 48 + 20 * i; }
constexpr int kModifyX = 46, kDeleteX = 130, kSelOkX = 321, kSelCancelX = 405, kSelButtonY = 248;

struct Selection {
    int status = -1;
    std::vector<std::string> out;
    Json::Value result;
    fs::path dir;
};

std::string Citation(const std::vector<std::string>& ids, const std::vector<std::string>& list) {
    Json::Value root(Json::objectValue);
    for (const std::string& id : ids) {
        Json::Value& e = root["map"][id];
        e["nLocked"] = 0;
        e["nChanged"] = 0;
        e["literature"]["sAuthors"] = "作者" + id;
        e["literature"]["sYear"] = "20" + id;
        e["literature"]["sTitle"] = "标题" + id;
        e["literature"]["sStyle"] = "5";
    }
    root["list"] = Json::Value(Json::arrayValue);
    for (const std::string& id : list) root["list"].append(id);
    Json::StreamWriterBuilder b;
    b["emitUTF8"] = true;
    return Json::writeString(b, root);
}

Selection Select(const std::string& name, const std::string& citation, const std::string& script,
                 std::vector<std::string> more = {}) {
    Selection s;
    s.dir = vemo::test::Root() / name;
    fs::create_directories(s.dir);
    vemo::test::WriteFile(s.dir / "citation.json", citation);
    std::vector<std::string> args{"select-citation", "--citation", (s.dir / "citation.json").string(), "--result",
                                  (s.dir / "result.json").string()};
    args.insert(args.end(), more.begin(), more.end());
    s.out = RunHost(s.dir, args, script, &s.status);
    if (fs::exists(s.dir / "result.json")) s.result = ParseJson(vemo::test::ReadFile(s.dir / "result.json"));
    return s;
}

std::vector<std::string> ListOf(const Json::Value& result) {
    std::vector<std::string> ids;
    for (const Json::Value& id : result["list"]) ids.push_back(id.asString());
    return ids;
}
std::vector<std::string> MapKeys(const Json::Value& result) { return result["map"].getMemberNames(); }

// Deleting: the rows are the identifiers found in the map, in the citation's order; the rows
// selected go from the map and the list when the question is answered OK, nothing goes with
// Cancel, and either way the change count is no longer 0.
TEST(CitationSelection, DeletingSelectedRowsTakesThemFromTheMapAndTheList) {
    const std::vector<std::string> five{"11", "22", "33", "44", "55"};
    struct Case {
        std::string name;
        std::vector<std::string> list;
        int first, more;  // the rows selected: first and the ones after it
        std::string answer;
        std::vector<std::string> keys, listAfter;
        std::string box;
    } cases[] = {
        {"three of five", five, 1, 2, "IDOK", {"11", "55"}, {"11", "55"}, "删除文中引文|您已选择了3条题录信息，确定要删除吗？"},
        {"answered no", five, 1, 2, "IDCANCEL", five, five, "删除文中引文|您已选择了3条题录信息，确定要删除吗？"},
        // Row 1 is the second identifier found ("22"), not the missing "99".
        {"missing identifiers", {"11", "99", "22", "33"}, 1, 0, "IDOK", {"11", "33", "44", "55"}, {"11", "99", "33"},
         "删除文中引文|您已选择了1条题录信息，确定要删除吗？"},
        // A repeated identifier has a row at each place; deleting the second takes the entry and
        // the first place of the identifier in the list.
        {"repeated identifier", {"11", "22", "22"}, 2, 0, "IDOK", {"11", "33", "44", "55"}, {"11", "22"},
         "删除文中引文|您已选择了1条题录信息，确定要删除吗？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = Click(kLabelX, SelRowY(c.first));
        for (int i = 0; i < c.more; ++i) script += "key shift+Down\n";
        script += "answer " + c.answer + "\n" + Click(kDeleteX, kSelButtonY) + Click(kSelOkX, kSelButtonY);
        vemo::test::TakeMessageBoxes();
        const Selection s = Select("delete " + c.name, Citation(five, c.list), script);
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{c.box});
        ASSERT_EQ(s.out.size(), 2u);
        EXPECT_EQ(s.out[0], "IDOK");
        EXPECT_NE(s.out[1], "change 0");
        EXPECT_EQ(MapKeys(s.result), c.keys);
        EXPECT_EQ(ListOf(s.result), c.listAfter);
    }
}

// 修改 with two rows selected only says so; with none 删除 says so; neither changes anything.
TEST(CitationSelection, ModifyNeedsExactlyOneRowAndDeleteOne) {
    vemo::test::TakeMessageBoxes();
    const std::string script = Click(kLabelX, SelRowY(0)) + "key shift+Down\nanswer IDOK\n" + Click(kModifyX, kSelButtonY) +
                               Click(kSelCancelX, kSelButtonY);
    const Selection two = Select("modify two", Citation({"11", "22"}, {"11", "22"}), script);
    ASSERT_EQ(two.status, 0);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"修改文中引文|请选择一条题录信息。"});
    EXPECT_EQ(two.out, (std::vector<std::string>{"IDCANCEL", "change 0"}));
    const Selection none = Select("delete none", Citation({"11", "22"}, {"11", "22"}),
                                  "answer IDOK\n" + Click(kDeleteX, kSelButtonY) + Click(kSelOkX, kSelButtonY));
    ASSERT_EQ(none.status, 0);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"删除文中引文|请选中一条或多条题录信息，再进行删除操作。"});
    EXPECT_EQ(none.out, (std::vector<std::string>{"IDOK", "change 0"}));
    EXPECT_EQ(ListOf(none.result), (std::vector<std::string>{"11", "22"}));
}

// 修改 opens the editor on the row's record: its OK puts the edited copy into the map, locks and
// marks the entry and shows the new title in the row at once; its Cancel leaves the entry (and
// its record) as they were, though a value was committed in the editor.
TEST(CitationSelection, AnEditorsOkUpdatesTheEntryAndItsCancelLeavesIt) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        const std::string name = ok ? "modify-ok" : "modify-cancel";
        const fs::path dir = vemo::test::Root() / name;
        // Both pictures with row 0 selected, so that row 1 is drawn alike unless its texts changed.
        const std::string script = Click(kLabelX, SelRowY(0)) + "snap " + (dir / "before.png").string() + "\n" +
                                   Click(kLabelX, SelRowY(1)) + Click(kModifyX, kSelButtonY) + Click(kValueX, kRow0) +
                                   "key ctrl+a\ntype 新标题\n" + Click(kLabelX, kRow0 + 60) +
                                   Click(ok ? kOkX : kCancelX, kButtonY) + Click(kLabelX, SelRowY(0)) + "snap " +
                                   (dir / "after.png").string() + "\n" + Click(kSelOkX, kSelButtonY);
        const Selection s = Select(name, Citation({"11", "22", "33"}, {"11", "22", "33"}), script);
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(s.out, (std::vector<std::string>{"IDOK", "change 1"}));
        const Json::Value& entry = s.result["map"]["22"];
        EXPECT_EQ(entry["literature"]["sTitle"].asString(), ok ? "新标题" : "标题22");
        EXPECT_EQ(entry["nLocked"].asInt(), ok ? 1 : 0);
        EXPECT_EQ(entry["nChanged"].asInt(), ok ? 1 : 0);
        EXPECT_EQ(s.result["map"]["11"]["nChanged"].asInt(), 0);
        // The title column of row 1 changed on the dialog after the editor's OK, row 0 did not.
        const auto region = [&](const char* png, int row) {
            return vemo::test::displayed::Rgb(dir / png, 250, SelRowY(row) - 8, 150, 16);
        };
        EXPECT_EQ(region("before.png", 0), region("after.png", 0));
        EXPECT_EQ(region("before.png", 1) != region("after.png", 1), ok);
    }
}

// ---- The candidate dialog ------------------------------------------------------------------

struct Candidates {
    int status = -1;
    std::vector<std::string> out;
    int rowHeight = -1;
    std::vector<int> columns;
    std::vector<std::pair<int, int>> rows;  // top, height
    fs::path dir;
};

Candidates Choose(const std::string& name, const std::vector<std::pair<std::string, std::string>>& candidates,
                  const std::string& script = "", bool snap = false) {
    Candidates c;
    c.dir = vemo::test::Root() / name;
    fs::create_directories(c.dir);
    Json::Value list(Json::arrayValue);
    for (const auto& [path, preview] : candidates) {
        Json::Value e;
        e["path"] = path;
        e["preview"] = preview;
        list.append(e);
    }
    Json::StreamWriterBuilder b;
    b["emitUTF8"] = true;
    vemo::test::WriteFile(c.dir / "candidates.json", Json::writeString(b, list));
    std::vector<std::string> args{"select-literature", "--candidates", (c.dir / "candidates.json").string(), "--dump"};
    if (snap) args.insert(args.end(), {"--snap", (c.dir / "list.png").string()});
    c.out = RunHost(c.dir, args, script, &c.status);
    for (const std::string& line : c.out) {
        std::istringstream in(line);
        std::string what;
        in >> what;
        int a = 0, b2 = 0, d = 0;
        if (what == "rowheight") in >> c.rowHeight;
        else if (what == "column" && (in >> a >> b2)) c.columns.push_back(b2);
        else if (what == "row" && (in >> a >> b2 >> d)) c.rows.emplace_back(b2, d);
    }
    return c;
}

// The dialog's client area (297 x 215 dialog units of "MS Shell Dlg" 8): the list from 12, 65,
// its rows below a header; OK and Cancel along the bottom.
constexpr int kListLeft = 12, kListTop = 65;
constexpr int kChooseOkX = 176, kChooseCancelX = 327, kChooseButtonY = 341;
std::string Preview(size_t repeat) {
    std::string s;
    for (size_t i = 0; i < repeat; ++i) s += "张三, 李四. 深度学习综述[J]. 计算机学报, 2020, 43(5): 1-20. ";
    return s;
}

// Every row is as tall as the tallest text needs and at least 50 pixels, all alike: in the
// dump and in the picture's bands of the two alternating greys; a longer list narrows the
// preview column by 18 pixels for the scroll bar.
TEST(CandidateSelection, RowsShareTheTallestTextsHeight) {
    const Candidates tall = Choose("tall", {{"C:\\单元A\\一", Preview(1)}, {"C:\\单元A\\二", Preview(4)}},
                                   "", true);
    ASSERT_EQ(tall.status, 0);
    EXPECT_EQ(tall.out.back(), "IDCANCEL");
    EXPECT_GT(tall.rowHeight, 50 + 20);
    ASSERT_EQ(tall.rows.size(), 2u);
    for (size_t i = 0; i < tall.rows.size(); ++i) {
        EXPECT_EQ(tall.rows[i].second, tall.rowHeight) << i;
        EXPECT_EQ(tall.rows[i].first, tall.rows[0].first + static_cast<int>(i) * tall.rowHeight) << i;
    }
    // Down the path column's left margin: row 0 in RGB(245, 245, 245), row 1 in RGB(235, 235, 235),
    // each a band of the row height.
    const fs::path png = tall.dir / "list.png";
    const int x = kListLeft + 4;
    const int top0 = kListTop + 1 + tall.rows[0].first;
    auto band = [&](int from, uint32_t colour) {
        int n = 0;
        for (uint32_t c : vemo::test::displayed::Rgb(png, x, from, 1, tall.rowHeight + 4)) {
            if (c != colour) break;
            ++n;
        }
        return n;
    };
    const auto rows = vemo::test::displayed::Rgb(png, x, top0 - 6, 1, 12);
    ASSERT_FALSE(rows.empty());
    int start0 = -1;  // the first pixel row of row 0's band near the expected top
    for (int y = top0 - 6; y < top0 + 6; ++y)
        if (vemo::test::displayed::Rgb(png, x, y, 1, 1).at(0) == RGB(245, 245, 245)) {
            start0 = y;
            break;
        }
    ASSERT_NE(start0, -1);
    EXPECT_EQ(band(start0, RGB(245, 245, 245)), tall.rowHeight);
    EXPECT_EQ(band(start0 + tall.rowHeight, RGB(235, 235, 235)), tall.rowHeight);

    // Short texts keep the 50 pixels; eight rows do not fit, so the preview is 18 narrower.
    std::vector<std::pair<std::string, std::string>> eight;
    for (int i = 0; i < 8; ++i) eight.emplace_back("P" + std::to_string(i), "短");
    const Candidates many = Choose("many", eight);
    ASSERT_EQ(many.status, 0);
    EXPECT_EQ(many.rowHeight, 50);
    ASSERT_EQ(many.columns.size(), 2u);
    ASSERT_EQ(tall.columns.size(), 2u);
    EXPECT_EQ(many.columns[0], tall.columns[0]);
    EXPECT_EQ(many.columns[1], tall.columns[1] - 18);
    // W / 3 and W - W / 3 - 4 of the list's 283 dialog units.
    const int w = tall.columns[0] * 3;
    EXPECT_NEAR(tall.columns[1], w - w / 3 - 4, 2);
}

// What the dialog answers: OK without a row -1 (also for an empty list, whose row height is
// 50), the selected row's index, Cancel; a double click on the dialog itself does nothing;
// previews of 100,000 characters are measured and shown.
TEST(CandidateSelection, AnswersTheSelectedIndexOrNone) {
    const std::vector<std::pair<std::string, std::string>> three{{"A", "一"}, {"B", "二"}, {"C", "三"}};
    const int row1 = kListTop + 1 + 22 + 50 + 25;
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> candidates;
        std::string script;
        std::string last;
    } cases[] = {
        {"ok without a row", three, Click(kChooseOkX, kChooseButtonY), "IDOK -1"},
        {"empty list", {}, Click(kChooseOkX, kChooseButtonY), "IDOK -1"},
        {"row 1", three, Click(100, row1) + Click(kChooseOkX, kChooseButtonY), "IDOK 1"},
        {"double click on the dialog", three, "click 20 10 double\n" + Click(kChooseOkX, kChooseButtonY), "IDOK -1"},
        {"cancel", three, Click(100, row1) + Click(kChooseCancelX, kChooseButtonY), "IDCANCEL"},
        {"huge previews", {{std::string(2000, 'p'), std::string(100000, 'x')}, {"B", Preview(2000)}},
         Click(kChooseOkX, kChooseButtonY), "IDOK -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Candidates r = Choose("answer " + c.name, c.candidates, c.script);
        ASSERT_EQ(r.status, 0);
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), c.last);
        EXPECT_GE(r.rowHeight, 50);
        if (c.candidates.empty()) EXPECT_EQ(r.rowHeight, 50);
    }
}

// Both dialogs drawn headless are on the X display when the program runs there.
TEST(CitationSelection, BothDialogsShownOnADisplayAsDrawnHeadless) {
    const fs::path dir = vemo::test::Root() / "shown-both";
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "citation.json", Citation({"11", "22"}, {"11", "22"}));
    vemo::test::WriteFile(dir / "candidates.json", R"([{"path": "C:\\单元", "preview": "预览一"}, {"path": "D:\\单元", "preview": "预览二"}])");
    const std::vector<std::vector<std::string>> runs{
        {"select-citation", "--citation", (dir / "citation.json").string()},
        {"select-literature", "--candidates", (dir / "candidates.json").string()}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        const fs::path png = dir / (args[0] + ".png");
        std::vector<std::string> headless = args;
        headless.insert(headless.end(), {"--snap", png.string()});
        int status = -1;
        RunHost(dir, headless, "", &status);
        ASSERT_EQ(status, 0);
        // The rows' texts are drawn: author 作者11 in the first row, or the first path.
        EXPECT_GT(vemo::test::displayed::DarkPixels(png, 14, args[0] == "select-citation" ? 40 : 90, 120,
                                                    args[0] == "select-citation" ? 56 : 110),
                  10);
        if (!vemo::test::displayed::Available()) continue;
        const fs::path shown = dir / ("shown-" + args[0]);
        fs::create_directories(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-wordlink-dialog", args,
                                                      "wait 300\nsnap done.png\nwait 600000\n"),
                  0);
        EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", png, 200).first, -1)
            << vemo::test::ReadFile(shown / "stderr");
    }
}

}  // namespace
