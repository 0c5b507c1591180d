// The citation dialogs as wordlink-dialog runs them on JSON inputs: the record editor's rows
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

// `wordlink-dialog edit-citation` headless in Root()/name over the record (and a script);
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
    setenv("VEMO_HEADLESS", "1", 1);
    if (!script.empty()) {
        vemo::test::WriteFile(run.dir / "script.txt", script);
        setenv("VEMO_UI_SCRIPT", (run.dir / "script.txt").c_str(), 1);
    } else {
        unsetenv("VEMO_UI_SCRIPT");
    }
    run.out = Lines(vemo::test::ProgramOutput("wordlink-dialog", args, &run.status));
    unsetenv("VEMO_UI_SCRIPT");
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
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::BinDir() / "wordlink-dialog",
                                                  {"edit-citation", "--record", (run.dir / "record.json").string()},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", png, 200).first, -1)
        << vemo::test::ReadFile(shown / "stderr");
}

}  // namespace
