// The personal journal list as the service shows it: drawn by the dialog host headless and on a
// display, its notices and file answers to an asking window of another process, the list's
// rows, check boxes, tabs and sorting, and its ".zyp" export and import.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>

#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/tests/DialogHostRun.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Code/ManuscriptPost/tests/StyleEditorPlaces.h"
#include "Code/ManuscriptPost/tests/ZypBytes.h"
#include "tests/webservice/UsageCodes.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

constexpr char kProgId[] = "ManuscriptPost.PaperSubmitObj";
constexpr char kList[] = "我的投稿库";

using Element = DumpedElement;

// The last dump of a run, by id.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        unsetenv("VEMO_UI_SCRIPT");
        InstallShippedSubmissionFiles({"我的投稿库.html"});
        Edit("DB:detail:SDJ",
             "begin\n"
             "insert p_id=1;p_ename=E1;p_cname=重庆大学学报;p_cycle=月刊;p_com_template_c=a.dot;p_stytle=a.els\n"
             "insert p_id=2;p_ename=E2;p_cname=北京学报;p_cycle=周刊;p_com_template_c=t.dot|u.dot;p_stytle=b.els|c.els\n"
             "insert p_id=3;p_ename=E3;p_cname=Alpha 研究;p_cycle=季刊\n"
             "end\n");
        Edit("DB:local:SDJ",
             "begin\ninsert p_id=1;p_cname=重庆大学学报;p_ename=E1\ninsert p_id=2;p_cname=北京学报;p_ename=E2\n"
             "insert p_id=3;p_cname=Alpha 研究;p_ename=E3\nend\n");
        Put(ProductDir(), {{"unzip/E2/C/t.dot", "template"}, {"unzip/E2/C/u.dot", "second"},
                           {"unzip/E2/ST/b.els", "style b"}, {"unzip/E2/ST/c.els", "style c"},
                           {"unzip/E1/C/a.dot", "template a"}, {"unzip/E1/ST/a.els", "style a"}});
    }
    void TearDown() override {
        for (pid_t pid : ProgramsOfRoot("ManuscriptPost"))
            if (!ProcessEndsWithin(pid, 5000)) ADD_FAILURE() << "server " << pid << " left running", kill(pid, SIGKILL);
        // The web-access program a dialog's usage report started.
        for (pid_t pid : ProgramsOfRoot("CloudGate")) {
            kill(pid, SIGTERM);
            if (!ProcessEndsWithin(pid, 10000)) kill(pid, SIGKILL);
        }
    }
    static void Edit(const std::string& table, const std::string& script) { EditJournalTable(table, script); }
    // A run of the dialog host with the UI script (for what happens after the clicks).
    static std::vector<std::string> Host(std::vector<std::string> args, const std::string& script = "close\n",
                                         const std::string& entry = kList) {
        return RunDialogHost(entry, std::move(args), script);
    }
    static std::string Center(const Element& e) {
        return std::to_string((e.box.left + e.box.right) / 2) + " " + std::to_string((e.box.top + e.box.bottom) / 2);
    }
    // The place of an element in the drawn page, as the host lays it out.
    static std::map<std::string, Element> Layout() { return LastDump(Host({"--dump"})); }
    static std::string TemplatePath(const char* journal, const char* code, const char* file) {
        return GetProductDocumentsPathA() + "unzip\\" + journal + "\\" + code + "\\" + file;
    }
    // As host-comcall prints a copy-data text: a backslash doubled.
    static std::string Printed(const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return out;
    }
};

TEST_F(Dialogs, TheListIsDrawnWithItsTabsCountsRowsAndCommands) {
    const fs::path png = Root() / "list.png";
    const auto out = Host({"--dump", "--snap", png.string()});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().rfind("dialog ", 0), 0u) << out.front();
    EXPECT_EQ(out.back(), "closed 2");
    const auto page = LastDump(out);
    EXPECT_EQ(page.at("classify:local:SDJ").cls, "active");
    EXPECT_EQ(page.at("classify:local:SDJ").text, "自定义期刊(3)");
    EXPECT_EQ(page.at("classify:local:CAT").text, "期刊库期刊(0)");
    EXPECT_EQ(page.at("ID_TOTAL_COUNT").text, "出版物总数: 3");
    EXPECT_EQ(page.at("ID_TABLE_HEADER:SDJ").cls, "table");
    EXPECT_EQ(page.at("ID_TABLE_HEADER:CAT").cls, "table table-hide");
    for (const char* key : {"1", "2", "3"}) {
        ASSERT_TRUE(page.count(std::string("row:") + key)) << key;
        ASSERT_TRUE(page.count(std::string("checkID:") + key)) << key;
    }
    EXPECT_NE(page.at("row:2").text.find("北京学报"), std::string::npos);
    EXPECT_EQ(page.at("row:2").text.rfind("2", 0), 0u);  // its number first
    // Nothing selected or checked: the entries that need it are shown disabled.
    EXPECT_EQ(page.at("EDIT_ENABLE").cls, "hideLi");
    EXPECT_EQ(page.at("DELETE_DISABLE").cls, "showLi");
    // The pixels: the active tab filled blue, the others grey; every row's check box framed
    // and white inside; ink in the rows, the count and the command links.
    const RECT tab = page.at("classify:local:SDJ").box, other = page.at("classify:local:CAT").box;
    EXPECT_EQ(displayed::Rgb(png, tab.right - 3, tab.top + 2, 1, 1).at(0), static_cast<uint32_t>(RGB(0x2F, 0x7C, 0xC6)));
    EXPECT_EQ(displayed::Rgb(png, other.right - 3, other.top + 2, 1, 1).at(0), static_cast<uint32_t>(RGB(0xE8, 0xE8, 0xE8)));
    for (const char* key : {"1", "2", "3"}) {
        const RECT box = page.at(std::string("checkID:") + key).box;
        EXPECT_EQ(box.right - box.left, 13) << key;
        EXPECT_GT(InkPixels(png, box), 40) << key;  // the frame
        EXPECT_EQ(displayed::Rgb(png, box.left + 6, box.top + 6, 1, 1).at(0), 0xFFFFFFu) << key;
        const RECT row = page.at(std::string("row:") + key).box;
        EXPECT_GT(InkPixels(png, {box.right + 2, row.top, row.right, row.bottom}), 40) << key;
    }
    const RECT count = page.at("ID_TOTAL_COUNT").box, write = page.at("ID_BEGIN_WRITE").box;
    EXPECT_GT(InkPixels(png, count), 30);
    EXPECT_GT(InkPixels(png, write), 20);
    // The caption is the page's title; the dialog its page's size with its frame, centred.
    const RECT shown = TracedWindowRect("我的投稿库");
    EXPECT_GT(shown.right - shown.left, 760) << ReadFile(Root() / "host-trace.txt");
    EXPECT_LT(shown.right - shown.left, 800);
    EXPECT_GT(shown.bottom - shown.top, 240);
    EXPECT_NEAR((shown.left + shown.right) / 2, 1920 / 2, 2);
}

TEST_F(Dialogs, OnADisplayTheListShowsInTheDialogAsDrawnHeadless) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(displayed::RunDisplayed(shown, TestBinDir() / "host-manuscriptpost-dialog", {"show", kList},
                                      "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    const auto at = displayed::FindPicture(shown / "root.png", shown / "done.png", 30);
    EXPECT_NE(at.first, -1) << ReadFile(shown / "stderr");
    // The page lies inside the dialog's frame: the trace shows one window, the dialog.
    const std::string trace = ReadFile(shown / "trace.txt");
    EXPECT_NE(trace.find("\t我的投稿库\t"), std::string::npos) << trace;
    const fs::path headless = Root() / "headless.png";
    Host({"--snap", headless.string()});
    EXPECT_LT(displayed::DifferingPixels(shown / "done.png", headless, 760, 240), 760 * 240 / 50);
}

// The service across processes: the asking window is host-comcall's, the clicks come from the
// UI script the client hands the server.
class CallerNotices : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        page = Layout();
        ASSERT_TRUE(page.count("row:2") && page.count("IDOK") && page.count("IDCANCEL"));
        ASSERT_EQ(RunProgram("ManuscriptPost", {"-RegServer"}), 0);
    }
    // The middle of the element; of a row, the middle of its second cell (its name).
    std::string At(const std::string& id) {
        Element e = page.at(id);
        if (id.rfind("row:", 0) == 0) {
            const LONG w = e.box.right - e.box.left;
            e.box = {e.box.left + w / 4, e.box.top, e.box.left + w / 2, e.box.bottom};
        }
        return Center(e);
    }
    std::vector<std::string> Show(const std::string& entry, const std::string& script) {
        // A new server for each showing: a server replays the script of the client that
        // started it, once.
        for (pid_t pid : ProgramsOfRoot("ManuscriptPost")) EXPECT_TRUE(ProcessEndsWithin(pid, 10000));
        WriteFile(Root() / "script.txt", script);
        int status = -1;
        const std::string out = ProgramOutput(
            "host-comcall", {"--context", "local", "--caller-window", "--hold-ms", "300", kProgId,
                             "ShowWindow(s:" + entry + ",b:1,out:b)"},
            &status);
        EXPECT_EQ(status, 0);
        return Lines(out);
    }
    std::map<std::string, Element> page;
};

TEST_F(CallerNotices, TheAskingWindowIsToldAndGetsTheChosenJournalsFile) {
    setenv("VEMO_UI_SCRIPT", (Root() / "script.txt").c_str(), 1);
    struct {
        const char* entry;
        std::string script;
        std::vector<std::string> want;  // after InitPaperSubmitWnd
    } cases[] = {
        // File code 0 (C), position 0: the first C-file of the chosen journal.
        {"@{hwnd}#4293918720", "click " + At("row:2") + "\nclick " + At("IDOK") + "\n",
         {"copydata 4293918720 " + Printed(TemplatePath("E2", "C", "t.dot")) + "\\0", "message ClosePaperSubmitWnd 4293918720 1"}},
        // Position 1 of the style files (code 5).
        {"@{hwnd}#4294246401", "click " + At("row:2") + "\nclick " + At("IDOK") + "\n",
         {"copydata 4294246401 " + Printed(TemplatePath("E2", "ST", "c.els")) + "\\0", "message ClosePaperSubmitWnd 4294246401 1"}},
        // Position 2 of two style files: the dialog says so and stays until cancelled.
        {"@{hwnd}#4294246402", "click " + At("row:2") + "\nclick " + At("IDOK") + "\nclick " + At("IDCANCEL") + "\n",
         {"message ClosePaperSubmitWnd 4294246402 2"}},
        // Cancel: the close notice alone.
        {"@{hwnd}#4293918720", "click " + At("row:2") + "\nclick " + At("IDCANCEL") + "\n",
         {"message ClosePaperSubmitWnd 4293918720 2"}},
        // A code below the file range: passed back with OK, no file.
        {"@{hwnd}#7", "click " + At("row:2") + "\nclick " + At("IDOK") + "\n", {"message ClosePaperSubmitWnd 7 1"}},
    };
    for (const auto& c : cases) {
        fs::remove(Root() / "messagebox.log");
        const auto out = Show(std::string(kList) + c.entry, c.script);
        ASSERT_GE(out.size(), 2u) << c.entry;
        const std::string code = std::string(c.entry).substr(std::string(c.entry).find('#') + 1);
        EXPECT_EQ(out[0].rfind("message InitPaperSubmitWnd " + code + " ", 0), 0u) << out[0];
        std::vector<std::string> rest(out.begin() + 1, out.end());
        rest.erase(std::remove(rest.begin(), rest.end(), "ShowWindow hr=0x00000000 ret= out=0"), rest.end());
        EXPECT_EQ(rest, c.want) << c.entry;
        const std::string boxes = ReadFile(Root() / "messagebox.log");
        EXPECT_EQ(boxes.find("选择的期刊没有样式文件") != std::string::npos, code == "4294246402") << boxes;
    }
    unsetenv("VEMO_UI_SCRIPT");
}

TEST_F(CallerNotices, AnIdWithoutALiveAskingWindowSendsNothing) {
    setenv("VEMO_UI_SCRIPT", (Root() / "script.txt").c_str(), 1);
    for (const std::string& entry : {std::string(kList), std::string(kList) + "@99999999#4293918720", std::string(kList) + "@{hwnd}x#7",
                                     std::string(kList) + "@{hwnd}@{hwnd}#7", std::string(kList) + "@{hwnd}#4294967296"}) {
        const auto out = Show(entry, "click " + At("row:2") + "\nclick " + At("IDOK") + "\n");
        EXPECT_EQ(out, std::vector<std::string>{"ShowWindow hr=0x00000000 ret= out=0"}) << entry;
    }
    unsetenv("VEMO_UI_SCRIPT");
}


std::string Sqlite(const fs::path& db, const std::string& sql) {
    return ProgramOutput("/usr/bin/sqlite3", {db.string(), sql});
}

TEST_F(Dialogs, ARowClickSelectsItAndTheChecksFollowTheirSet) {
    struct {
        std::vector<std::string> clicks;
        std::map<std::string, std::string> classes;  // id -> class after the clicks
        std::map<std::string, std::string> checked;  // id -> checked after the clicks
    } cases[] = {
        {{"row:2"}, {{"row:2", "tr-high"}, {"EDIT_ENABLE", "showLi"}, {"DELETE_ENABLE", "hideLi"}}, {}},
        {{"row:2", "row:3"}, {{"row:2", ""}, {"row:3", "tr-high"}}, {}},
        {{"row:2", "ID_CANCEL_SEL"}, {{"row:2", ""}, {"EDIT_ENABLE", "showLi"}}, {}},  // the toolbar stays
        // A box ticked chooses its row as well (the last one ticked is the row chosen).
        {{"checkID:1", "checkID:2"},
         {{"DELETE_ENABLE", "showLi"}, {"EXPORT_DISABLE", "hideLi"}, {"row:1", ""}, {"row:2", "tr-high"}, {"EDIT_ENABLE", "showLi"}},
         {{"checkID:1", "1"}, {"checkID:3", "0"}, {"idCheckAll", "0"}}},
        {{"checkID:2", "checkID:2"}, {{"row:2", "tr-high"}, {"DELETE_ENABLE", "hideLi"}}, {{"checkID:2", "0"}}},
        {{"checkID:1", "checkID:2", "checkID:3"}, {}, {{"idCheckAll", "1"}}},  // all shown rows
        {{"checkID:1", "checkID:2", "checkID:3", "checkID:3"}, {}, {{"idCheckAll", "0"}, {"checkID:3", "0"}}},
        {{"idCheckAll"}, {{"DELETE_ENABLE", "showLi"}}, {{"checkID:1", "1"}, {"checkID:2", "1"}, {"checkID:3", "1"}}},
        {{"idCheckAll", "idCheckAll"}, {{"DELETE_ENABLE", "hideLi"}}, {{"checkID:2", "0"}}},
        // Another table: its tab active, its header shown, no rows, nothing checked.
        {{"checkID:1", "classify:local:CAT"},
         {{"classify:local:CAT", "active"}, {"classify:local:SDJ", ""}, {"ID_TABLE_HEADER:CAT", "table"},
          {"ID_TABLE_HEADER:SDJ", "table table-hide"}, {"DELETE_ENABLE", "hideLi"}},
         {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--dump"};
        for (const std::string& id : c.clicks) args.insert(args.end(), {"--click", id});
        const auto page = LastDump(Host(args));
        std::string what;
        for (const std::string& id : c.clicks) what += id + " ";
        for (const auto& [id, cls] : c.classes) EXPECT_EQ(page.at(id).cls, cls) << what << id;
        for (const auto& [id, on] : c.checked) EXPECT_EQ(page.at(id).checked, on) << what << id;
    }
    const auto other = LastDump(Host({"--dump", "--click", "classify:local:CAT"}));
    EXPECT_EQ(other.count("row:1"), 0u);
    EXPECT_EQ(other.at("ID_TOTAL_COUNT").text, "出版物总数: 3");
}

TEST_F(Dialogs, TheCheckAllBoxIsOnAtAHundredCheckedRowsOfMore) {
    std::string script = "begin\n";
    for (int k = 4; k <= 101; ++k) script += "insert p_id=" + std::to_string(k) + ";p_ename=M" + std::to_string(k) + ";p_cname=刊" + std::to_string(k) + "\n";
    Edit("DB:detail:SDJ", script + "end\n");
    script = "begin\n";
    for (int k = 4; k <= 101; ++k) script += "insert p_id=" + std::to_string(k) + ";p_cname=刊" + std::to_string(k) + "\n";
    Edit("DB:local:SDJ", script + "end\n");
    std::vector<std::string> clicks;
    for (int k = 1; k <= 100; ++k) clicks.insert(clicks.end(), {"--click", "checkID:" + std::to_string(k)});
    std::vector<std::string> args = clicks;
    args.push_back("--dump");
    auto page = LastDump(Host(args));
    EXPECT_EQ(page.at("checkID:101").checked, "0");
    EXPECT_EQ(page.at("idCheckAll").checked, "1");  // 100 of 101 shown
    EXPECT_EQ(page.at("ID_TOTAL_COUNT").text, "出版物总数: 101");
    args.insert(args.end(), {"--click", "checkID:100"});
    page = LastDump(Host(args));
    EXPECT_EQ(page.at("idCheckAll").checked, "0");  // 99 of 101
}

TEST_F(Dialogs, ASortHeaderCyclesItsStatesAndTheRowsFollow) {
    // Pinyin initials of the names: "Alpha YJ" < "BJXB" < "CQDXXB".
    const auto once = Host({"--dump", "--click", "ID_SORT:2|0"});
    EXPECT_EQ(RowOrder(once), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(LastDump(once).at("ID_SORT:2|0").cls, "td-sort td-sort-up");
    const auto twice = Host({"--dump", "--click", "ID_SORT:2|0", "--click", "ID_SORT:2|0"});
    EXPECT_EQ(RowOrder(twice), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(LastDump(twice).at("ID_SORT:2|0").cls, "td-sort td-sort-down");
    // Another header: the first loses its mark; cycles by their order (周刊 < 月刊 < 季刊).
    const auto other = Host({"--dump", "--click", "ID_SORT:2|0", "--click", "ID_SORT:4|3"});
    EXPECT_EQ(LastDump(other).at("ID_SORT:2|0").cls, "td-sort");
    EXPECT_EQ(RowOrder(other), (std::vector<std::string>{"2", "1", "3"}));
}

TEST_F(Dialogs, DeletingCheckedJournalsRemovesThemFromTheFileAndThePage) {
    const auto page = LastDump(Host({"--dump", "--click", "checkID:1", "--click", "checkID:3", "--click", "ID_DEL_CHECK_ITEM"}));
    EXPECT_EQ(page.count("row:1") + page.count("row:3"), 0u);
    EXPECT_EQ(page.count("row:2"), 1u);
    EXPECT_EQ(page.at("ID_TOTAL_COUNT").text, "出版物总数: 1");
    EXPECT_EQ(page.at("classify:local:SDJ").text, "自定义期刊(1)");
    EXPECT_EQ(page.at("DELETE_ENABLE").cls, "hideLi");
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select p_id from local_sdj order by p_id;"), "2\n");
    // The selected one by its command.
    Host({"--click", "row:2", "--click", "ID_DEL_ITEM"});
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select count(*) from local_sdj;"), "0\n");
}

TEST_F(Dialogs, ALinkOfTheTableRunsItsJournalAction) {
    // A journal's style file goes to the style editor, which is not registered for this root:
    // the action says so and the list stays open.
    const auto out = Host({"--click", "download:2|@ST:b.els|@"});
    EXPECT_EQ(out.back(), "closed 2");
    const std::string boxes = ReadFile(Root() / "messagebox.log");
    EXPECT_NE(boxes.find("打开失败\tShapeCraft.dll 没注册！"), std::string::npos) << boxes;
}

// The style editor, registered for the root, asks the open list whether a style saved as a new
// file may take its name: the name of a self-defined journal of the list is refused with the
// box and nothing is saved; another name is saved and becomes a journal of the list.
TEST_F(Dialogs, ANewStyleCannotTakeTheNameOfASelfDefinedJournal) {
    int status = -1;
    ASSERT_EQ(ProgramOutput("vemo-regsvr", {(BinDir() / "libShapeCraft.so").string()}, &status),
              "DllRegisterServer 0x00000000\n");
    fs::copy_file(BinDir().parent_path() / "share" / "DefaultStyle" / "国标7714-2005.els",
                  ProductDir() / "unzip" / "E2" / "ST" / "b.els", fs::copy_options::overwrite_existing);
    const fs::path saved = Root() / "新样式.els";
    fs::remove(Root() / "messagebox.log");
    const auto out = Host({"--click", "download:2|@ST:b.els|@"}, EditorSaveAs("北京学报") + "answer IDOK\n" +
                                                                    EditorSaveAs("新样式") + "answer " + saved.string() +
                                                                    "\nclose\nclose\n");
    EXPECT_EQ(out.back(), "closed 2") << ReadFile(Root() / "host-trace.txt");
    const std::string boxes = ReadFile(Root() / "messagebox.log");
    const std::string refused = "提示\t样式名称重复，请重新输入样式名称！\t0x00000000";
    const size_t first = boxes.find(refused);
    EXPECT_NE(first, std::string::npos) << boxes;
    EXPECT_EQ(boxes.find(refused, first + 1), std::string::npos) << boxes;
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select p_cname from local_sdj where p_id > 3;"), "新样式\n");
}

TEST_F(Dialogs, WriteAndSubmitNeedASelectedRow) {
    for (const char* command : {"ID_BEGIN_WRITE", "ID_BEGIN_SUBMIT"}) {
        fs::remove(Root() / "messagebox.log");
        const auto out = Host({"--click", command}, "answer IDOK\nclose\n");
        EXPECT_EQ(out.back(), "closed 2") << command;
        EXPECT_NE(ReadFile(Root() / "messagebox.log").find("请选择一条记录"), std::string::npos) << command;
    }
}

// The usage record of each command of the list, the journal library and the publication
// dialog, reported by the dialog's process through the web-access program it starts on demand
// and received by the web service: one per command.
TEST_F(Dialogs, EachCommandReportsItsUsageCodeToTheWebService) {
    InstallShippedSubmissionFiles({"Vemo投稿库.html", "新建期刊.html"});
    Edit("DB:detail:CAT", "begin\ninsert p_id=7;p_ename=RJ;p_cname=参考学报\nend\n");
    UsageCodes usage;
    // Each command as it runs without a selected or checked row (unless clicked first), what it
    // shows answered.
    const char* const list = kList;
    const char* const library = "Vemo投稿库";
    const char* const publication = "新建期刊";
    const struct {
        const char* entry;
        std::vector<std::string> clicks;
        const char* code;
        const char* script;
    } commands[] = {
        {list, {"ID_BEGIN_SUBMIT"}, "202", "answer IDOK\n"},     // "请选择一条记录"
        {list, {"ID_DEL_ITEM"}, "203", ""},
        {list, {"ID_DEL_CHECK_ITEM"}, "203", ""},
        {list, {"ID_ADD_ITEM"}, "204", "close\n"},               // the journal library
        {list, {"ID_NEW_ITEM"}, "205", "close\n"},               // the publication dialog over the list
        {list, {"ID_EDIT_ITEM"}, "206", "close\n"},              // no row selected: the same dialog
        {list, {"ID_EXPORT_ITEM"}, "207", "answer IDCANCEL\n"},  // the file dialog
        {list, {"ID_IMPOTR_ITEM"}, "208", "answer IDCANCEL\n"},
        {list, {"ID_BEGIN_WRITE"}, "217", "answer IDOK\n"},
        {list, {"row:1"}, nullptr, ""},                          // reports nothing
        {library, {"ADD_NEW_JUMP"}, "209", "close\n"},           // the publication dialog
        {library, {"idPage_Next"}, "210", ""},
        {library, {"Nav_A"}, "211", ""},
        {library, {"idSearch"}, "212", ""},
        {publication, {"ID_STEP_2"}, "213", "answer IDOK\n"},    // no name yet: refused with a box
        {publication, {"ID_STEP_1"}, "214", ""},
        {publication, {"ID_CHANGE_FILE:2_1"}, "215", "answer IDCANCEL\n"},
        {publication, {"--set", "ID_NAME", "新刊", "row:7", "ID_STEP2_OK"}, "216", ""},  // a reference journal taken
    };
    std::vector<std::string> want;
    for (const auto& c : commands) {
        std::vector<std::string> args;
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            if (c.clicks[i] == "--set") {  // --set ID TEXT
                args.insert(args.end(), {"--set", c.clicks[i + 1], c.clicks[i + 2]});
                i += 2;
            } else {
                args.insert(args.end(), {"--click", c.clicks[i]});
            }
        }
        const std::string what = std::string(c.entry) + " " + c.clicks.back();
        const auto out = Host(args, std::string(c.script) + "close\n", c.entry);
        EXPECT_EQ(out.empty() ? std::string() : out.back(), "closed 2") << what;
        EXPECT_EQ(std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind("missing ", 0) == 0; }),
                  out.end())
            << what;
        if (!c.code) continue;
        want.push_back(c.code);
        EXPECT_TRUE(usage.WaitFor(want.size())) << what;
    }
    EXPECT_EQ(usage.Codes(), want);
}

TEST_F(Dialogs, KeysThatWouldNavigateNeverReachThePageAndClipboardKeysWork) {
    std::string config = ReadFile(ProductDir() / "config.xml");
    config.replace(config.find("</windows>"), 0, "<window id=\"键\" firstFocus=\"none\" filename=\"keys.html\" type=\"0\"/>");
    WriteFile(ProductDir() / "config.xml", config);
    WriteFile(ProductDir() / "投稿" / "keys.html",
              "<html><head><title>键</title></head><body dlg_width=\"400\" dlg_height=\"200\">"
              "<div id=\"ed\" contenteditable=\"true\">abc</div><p id=\"src\">复制这段</p>"
              "<p><input id=\"in\" type=\"text\" value=\"\"/></p></body></html>");
    const auto page = LastDump(Host({"--dump"}, "close\n", "键"));
    ASSERT_TRUE(page.count("ed") && page.count("src") && page.count("in"));
    const std::string script = "click " + Center(page.at("ed")) + "\nkey Back\nkey F5\nkey ctrl+n\nkey alt+Left\n" +
                               "click " + Center(page.at("src")) + " double\nkey ctrl+c\n" +
                               "click " + Center(page.at("in")) + "\nkey ctrl+v\nkey ctrl+v\nkey Back\nkey Escape\n";
    const auto out = Host({"--dump"}, script, "键");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 2");  // Escape cancels the dialog, not the page
    const auto after = LastDump(out);
    EXPECT_EQ(after.at("ed").text, "ab");  // Backspace edits a focused field; F5, Ctrl+N and Alt+Left did nothing
    std::string in;  // the input's value as the dialog ended
    for (const std::string& l : out)
        if (l.rfind("in ", 0) == 0 && l.find(" value=") != std::string::npos) in = l.substr(l.find(" value=") + 7);
    EXPECT_EQ(in, "复制这段复制这");  // copied by Ctrl+C, pasted twice by Ctrl+V into the input, one taken off
}

// ---- the ".zyp" file ----

// An archive of members in order, written with minizip as any zip program would.
void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : members) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

using zyp::Row;
using zyp::Text;
using zyp::U32;

class ZypFiles : public Dialogs {
protected:
    // Runs a command of the page that opens a file dialog answered with `file`; the messages
    // that follow answered with `answers` (IDOK by default); the texts of the boxes shown.
    std::string Command(const std::vector<std::string>& clicks, const fs::path& file,
                        const std::vector<std::string>& answers = {"IDOK"}, const std::string& keys = "") {
        // The dialog is cancelled last: the messages the command posted come first.
        std::vector<std::string> args;
        for (const std::string& id : clicks) args.insert(args.end(), {"--click", id});
        args.insert(args.end(), {"--click", "IDCANCEL"});
        // The boxes' answers are queued first, while the file dialog waits for its path.
        std::string script;
        for (const std::string& a : answers) script += "answer " + a + "\n";
        script += "answer " + file.string() + "\n" + keys;  // keys: the import's questions
        fs::remove(Root() / "messagebox.log");
        Host(args, script);
        return ReadFile(Root() / "messagebox.log");
    }
    static std::vector<std::string> Members(const fs::path& zyp) {
        return Lines(ProgramOutput("/usr/bin/zipinfo", {"-1", zyp.string()}));
    }
    // A fresh personal list of one journal (key 7) and no template files.
    void FreshList() {
        fs::remove(ProductDir() / "sdj.db");
        fs::remove(ProductDir() / "sdjlocal.db");
        fs::remove_all(ProductDir() / "unzip");
        Edit("DB:detail:SDJ", "insert p_id=7;p_ename=E7;p_cname=别的刊\n");
        Edit("DB:local:SDJ", "insert p_id=7;p_cname=别的刊;p_ename=E7\n");
    }
};

TEST_F(ZypFiles, AnExportIsTheDescriptionFollowedByTheTemplateFiles) {
    const fs::path zyp = Root() / "two.zyp";
    const std::string boxes = Command({"checkID:1", "checkID:2", "ID_EXPORT_ITEM"}, zyp);
    EXPECT_NE(boxes.find("成功导出 2 条记录！"), std::string::npos) << boxes;
    EXPECT_EQ(Members(zyp), (std::vector<std::string>{"Temp/_dbinfo.dec", "unzip/E1/C/a.dot", "unzip/E1/ST/a.els",
                                                       "unzip/E2/C/t.dot", "unzip/E2/C/u.dot", "unzip/E2/ST/b.els",
                                                       "unzip/E2/ST/c.els"}));
    EXPECT_FALSE(fs::exists(ProductDir() / "Temp" / "_dbinfo.dec"));
    const std::string description = ProgramOutput("/usr/bin/unzip", {"-p", zyp.string(), "Temp/_dbinfo.dec"});
    const std::string head = U32(1) + U32(2) + Text("1") + Text("2") + Text("DB:detail:SDJ") + Text("DB:local:SDJ");
    ASSERT_GT(description.size(), head.size());
    EXPECT_EQ(description.substr(0, head.size()), head);
    // Then the catalogue row of key 1: its 33 columns, "p_id" first.
    EXPECT_EQ(description.substr(head.size(), 4 + 8 + 4 + 1), U32(33) + Text("p_id") + Text("1"));
    EXPECT_NE(description.find(Text("p_cname") + Text("北京学报")), std::string::npos);

    // Imported on a list that lacks them: new keys after its highest, their files unpacked.
    FreshList();
    EXPECT_NE(Command({"ID_IMPOTR_ITEM"}, zyp).find("成功导入 2 条记录！"), std::string::npos);
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select p_id, p_cname from local_sdj order by p_id;"),
              "7|别的刊\n8|重庆大学学报\n9|北京学报\n");
    EXPECT_EQ(Sqlite(ProductDir() / "sdj.db", "select p_id, p_ename from detail_sdj order by p_id;"), "7|E7\n8|E1\n9|E2\n");
    EXPECT_EQ(ReadFile(ProductDir() / "unzip" / "E2" / "ST" / "c.els"), "style c");
    EXPECT_FALSE(fs::exists(ProductDir() / "Temp" / "_dbinfo.dec"));

    // Again, both names present: "全部保留" (the fourth button) keeps both and unpacks nothing;
    // then "保留" for the first and "替换" for the second.
    WriteFile(ProductDir() / "unzip" / "E2" / "ST" / "c.els", "changed here");
    Edit("DB:detail:SDJ", "update 9 p_cycle=双月\n");
    std::string kept = Command({"ID_IMPOTR_ITEM"}, zyp, {}, "key Tab\nkey Tab\nkey Tab\nkey Return\n");
    EXPECT_NE(kept.find("成功导入 0 条记录！"), std::string::npos) << kept;
    EXPECT_EQ(ReadFile(ProductDir() / "unzip" / "E2" / "ST" / "c.els"), "changed here");
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select count(*) from local_sdj;"), "3\n");
    Command({"ID_IMPOTR_ITEM"}, zyp, {}, "key Tab\nkey Return\nkey Return\n");
    EXPECT_EQ(Sqlite(ProductDir() / "sdj.db", "select p_cycle from detail_sdj where p_id = '9';"), "周刊\n");
    EXPECT_EQ(ReadFile(ProductDir() / "unzip" / "E2" / "ST" / "c.els"), "style c");
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select count(*) from local_sdj;"), "3\n");
}

TEST_F(ZypFiles, ACatalogueListWithAKeyTheCatalogueLacksIsRefused) {
    Edit("DB:detail:CAT", "begin\ninsert p_id=50;p_ename=C50;p_cname=目录刊\ninsert p_id=51;p_ename=C51;p_cname=二刊\nend\n");
    Edit("DB:local:CAT", "begin\ninsert p_id=50;p_cname=目录刊\ninsert p_id=51;p_cname=二刊\nend\n");
    const fs::path zyp = Root() / "cat.zyp";
    Command({"classify:local:CAT", "checkID:50", "checkID:51", "ID_EXPORT_ITEM"}, zyp);
    ASSERT_EQ(Members(zyp).front(), "Temp/_dbinfo.dec");
    // Known keys are updated in place.
    Edit("DB:detail:CAT", "update 50 p_cname=改过\n");
    Command({"ID_IMPOTR_ITEM"}, zyp);
    EXPECT_EQ(Sqlite(ProductDir() / "catalogue.db", "select p_cname from detail_cat order by p_id;"), "目录刊\n二刊\n");
    // A key the catalogue lacks refuses the whole file: the known key keeps its row too.
    Edit("DB:detail:CAT", "update 50 p_cname=改过\ndelete 51\n");
    const std::string boxes = Command({"ID_IMPOTR_ITEM"}, zyp, {"IDOK", "IDOK"});
    EXPECT_NE(boxes.find("数据库不是最新数据，请先更新！"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("导入记录失败!"), std::string::npos) << boxes;
    EXPECT_EQ(Sqlite(ProductDir() / "catalogue.db", "select p_cname from detail_cat order by p_id;"), "改过\n");
}

TEST_F(ZypFiles, DamagedCraftedAndSlippingFilesStoreNothing) {
    const std::string names = Text("DB:detail:SDJ") + Text("DB:local:SDJ");
    const std::string good = U32(1) + U32(1) + Text("1") + names + Row({{"p_id", "1"}, {"p_cname", "新刊"}, {"p_ename", "N1"}}) +
                             Row({{"p_id", "1"}, {"p_cname", "新刊"}, {"p_ename", "N1"}});
    struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> members;  // empty: raw bytes below
        std::string raw;
        const char* message;
    } cases[] = {
        {"not a zip", {}, "plain text, no archive", "文件已经损坏！"},
        {"empty", {}, "", "文件已经损坏！"},
        {"another first member", {{"readme.txt", "x"}, {"Temp/_dbinfo.dec", good}}, "", "文件格式错误，请选择正确的文件！"},
        {"a count of 2^32-1", {{"Temp/_dbinfo.dec", U32(1) + U32(0xFFFFFFFFu) + Text("1")}}, "", "文件已经损坏！"},
        {"a key list past the end", {{"Temp/_dbinfo.dec", U32(1) + U32(2) + Text("1") + U32(4000)}}, "", "文件已经损坏！"},
        {"a row past the end", {{"Temp/_dbinfo.dec", U32(1) + U32(1) + Text("1") + names + U32(3) + Text("p_id")}}, "",
         "文件已经损坏！"},
        {"unknown tables", {{"Temp/_dbinfo.dec", U32(1) + U32(0) + Text("DB:x") + Text("DB:y")}}, "", "文件已经损坏！"},
    };
    const fs::path zyp = Root() / "bad.zyp";
    for (const auto& c : cases) {
        fs::remove(zyp);
        if (c.members.empty()) WriteFile(zyp, c.raw);
        else WriteZip(zyp, c.members);
        const std::string boxes = Command({"ID_IMPOTR_ITEM"}, zyp, {"IDOK", "IDOK"});
        EXPECT_NE(boxes.find(c.message), std::string::npos) << c.name << ": " << boxes;
        EXPECT_NE(boxes.find("导入记录失败!"), std::string::npos) << c.name;
        EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select count(*) from local_sdj;"), "3\n") << c.name;
    }
    // Members that would leave the product folder are not the journal's files: left out. A row
    // with more columns than the table stores the columns the table has.
    const std::string wide = U32(1) + U32(1) + Text("1") + names +
                             Row({{"p_id", "1"}, {"p_cname", "新刊"}, {"p_ename", "N1"}, {"no_such", "x"},
                                  {"p_com_template_c", "ok.dot"}}) +
                             Row({{"p_id", "1"}, {"p_cname", "新刊"}, {"p_ename", "N1"}, {"no_such", "x"}});
    WriteZip(zyp, {{"Temp/_dbinfo.dec", wide}, {"unzip/N1/C/ok.dot", "fine"}, {"../../escaped.txt", "out"},
                   {"unzip\\..\\..\\..\\escaped2.txt", "out"}, {"/tmp/escaped3.txt", "out"}});
    const std::string boxes = Command({"ID_IMPOTR_ITEM"}, zyp);
    EXPECT_NE(boxes.find("成功导入 1 条记录！"), std::string::npos) << boxes;
    EXPECT_EQ(ReadFile(ProductDir() / "unzip" / "N1" / "C" / "ok.dot"), "fine");
    EXPECT_FALSE(fs::exists(ProductDir().parent_path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(ProductDir().parent_path().parent_path().parent_path() / "escaped2.txt"));
    // Its key follows the catalogue's highest, in both tables.
    const std::string key = Sqlite(ProductDir() / "sdjlocal.db", "select p_id from local_sdj where p_cname = '新刊';");
    EXPECT_GT(std::atoll(key.c_str()), 3) << key;
    EXPECT_EQ(Sqlite(ProductDir() / "sdj.db", "select p_cname from detail_sdj where p_id = '" + key.substr(0, key.size() - 1) + "';"),
              "新刊\n");
}

// Archives made to replace product files: every refused one leaves the product folder (tables,
// pages, templates, Temp) byte for byte as it was, and says why.
TEST_F(ZypFiles, AHostileArchiveChangesNothingAndAnAcceptedOneOnlyItsJournalsFiles) {
    const std::string names = Text("DB:detail:SDJ") + Text("DB:local:SDJ");
    auto one = [&](const std::string& ename, const std::string& files) {
        const auto row = Row({{"p_id", "1"}, {"p_cname", "新刊"}, {"p_ename", ename}, {"p_com_template_c", files}});
        return U32(1) + U32(1) + Text("1") + names + row + Row({{"p_id", "1"}, {"p_cname", "新刊"}, {"p_ename", ename}});
    };
    const std::string page = "投稿/我的投稿库.html";
    // A member whose data does not match its checksum (a stored member with one byte changed).
    const fs::path damaged = Root() / "damaged.zyp";
    std::string noise(4000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteZip(damaged, {{"Temp/_dbinfo.dec", one("N1", "a.dot")}, {"unzip/N1/C/a.dot", noise}});
    {
        std::string bytes = ReadFile(damaged);
        const size_t at = bytes.find("unzip/N1/C/a.dot") + 40;  // inside the first member's data
        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
        WriteFile(damaged, bytes);
    }
    struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> members;
        const char* message;
    } cases[] = {
        {"config.xml first", {{"config.xml", "<hostile/>"}, {"Temp/_dbinfo.dec", one("N1", "")}},
         "文件格式错误，请选择正确的文件！"},
        {"the list page first", {{page, "hostile"}}, "文件格式错误，请选择正确的文件！"},
        {"a folder that climbs", {{"Temp/_dbinfo.dec", one("..", "投稿/我的投稿库.html")}, {page, "hostile"}},
         "文件中含有不安全的文件名，未导入任何记录！"},
        {"an entry that climbs", {{"Temp/_dbinfo.dec", one("N1", "../../../config.xml")}, {"config.xml", "x"}},
         "文件中含有不安全的文件名，未导入任何记录！"},
        {"an absolute entry", {{"Temp/_dbinfo.dec", one("N1", "/etc/x")}}, "文件中含有不安全的文件名，未导入任何记录！"},
        {"another journal's folder", {{"Temp/_dbinfo.dec", one("E2", "t.dot")}, {"unzip/E2/C/t.dot", "hostile"}},
         "文件中的期刊文件夹属于别的期刊，未导入任何记录！"},
        {"a damaged member", {}, "文件已经损坏！"},
    };
    // The product folder but its log files and the web-access program's process file.
    auto product = [] {
        auto tree = Tree(ProductDir());
        for (auto it = tree.begin(); it != tree.end();)
            it = it->first.rfind("Log/", 0) == 0 || it->first == "CloudGate.exe.ini" ? tree.erase(it) : std::next(it);
        return tree;
    };
    // The names of the files that differ.
    auto changed = [](const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : a)
            if (!b.count(name) || b.at(name) != bytes) names.push_back(name);
        for (const auto& [name, bytes] : b)
            if (!a.count(name)) names.push_back(name);
        return names;
    };
    const auto before = product();
    const fs::path zyp = Root() / "hostile.zyp";
    for (const auto& c : cases) {
        fs::remove(zyp);
        if (c.members.empty()) fs::copy_file(damaged, zyp);
        else WriteZip(zyp, c.members);
        const std::string boxes = Command({"ID_IMPOTR_ITEM"}, zyp, {"IDOK", "IDOK"});
        EXPECT_NE(boxes.find(c.message), std::string::npos) << c.name << ": " << boxes;
        EXPECT_NE(boxes.find("导入记录失败!"), std::string::npos) << c.name;
        EXPECT_EQ(changed(product(), before), std::vector<std::string>{}) << c.name;
        EXPECT_FALSE(fs::exists(ProductDir() / "Temp")) << c.name;
    }
    // Accepted: only the files its description names, in its own folder; the product files
    // and the other journals' files it carries as well are left alone.
    WriteZip(zyp, {{"Temp/_dbinfo.dec", one("N1", "a.dot|sub/b.dot")}, {"config.xml", "<hostile/>"}, {page, "hostile"},
                   {"unzip/E2/C/t.dot", "hostile"}, {"unzip/N1/C/a.dot", "mine"}, {"unzip/N1/C/sub/b.dot", "mine too"},
                   {"unzip/N1/ST/x.els", "not named"}});
    EXPECT_NE(Command({"ID_IMPOTR_ITEM"}, zyp).find("成功导入 1 条记录！"), std::string::npos);
    auto after = product();
    EXPECT_EQ(after["unzip/N1/C/a.dot"], "mine");
    EXPECT_EQ(after["unzip/N1/C/sub/b.dot"], "mine too");
    for (const char* name : {"unzip/N1/C/a.dot", "unzip/N1/C/sub/b.dot", "sdj.db", "sdjlocal.db"}) after.erase(name);
    auto unchanged = before;
    for (const char* name : {"sdj.db", "sdjlocal.db"}) unchanged.erase(name);
    EXPECT_EQ(changed(after, unchanged), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(ProductDir() / "Temp"));
}

// The catalogue and the personal list in one file: when the personal table refuses a row,
// the catalogue rows already committed are taken back and no file is placed.
TEST_F(ZypFiles, TwoTablesOfOneFileTakeBackTheCatalogueWhenThePersonalListRefuses) {
    std::string config = ReadFile(ProductDir() / "config.xml");
    const std::string local = "filename=\"sdjlocal.db\"";
    ASSERT_NE(config.find(local), std::string::npos);
    config.replace(config.find(local), local.size(), "filename=\"sdj.db\"");
    WriteFile(ProductDir() / "config.xml", config);
    // The personal table made first, with a check its rows must pass.
    Sqlite(ProductDir() / "sdj.db", "create table local_sdj(p_id text, p_cname text check (p_cname <> '坏刊'), p_ename text,"
                                     " p_refDBid text, p_refEname text, p_localTemplatePath text, p_localRemarkPath text,"
                                     " p_localStylePath text, p_submitURL text);"
                                     "insert into local_sdj (p_id, p_cname, p_ename) values ('1', '重庆大学学报', 'E1');");
    const std::string catalogueBefore = Sqlite(ProductDir() / "sdj.db", "select * from detail_sdj order by p_id;");
    auto journal = [](const std::string& key, const std::string& name, const std::string& ename) {
        return std::make_pair(Row({{"p_id", key}, {"p_cname", name}, {"p_ename", ename}, {"p_com_template_c", "t.dot"}}),
                              Row({{"p_id", key}, {"p_cname", name}, {"p_ename", ename}}));
    };
    const auto good = journal("1", "好刊", "G1"), bad = journal("2", "坏刊", "B1");
    const fs::path zyp = Root() / "onefile.zyp";
    WriteZip(zyp, {{"Temp/_dbinfo.dec", U32(1) + U32(2) + Text("1") + Text("2") + Text("DB:detail:SDJ") +
                                            Text("DB:local:SDJ") + good.first + good.second + bad.first + bad.second},
                   {"unzip/G1/C/t.dot", "good"},
                   {"unzip/B1/C/t.dot", "bad"}});
    const std::string boxes = Command({"ID_IMPOTR_ITEM"}, zyp, {"IDOK", "IDOK"});
    EXPECT_NE(boxes.find("导入记录失败!"), std::string::npos) << boxes;
    EXPECT_EQ(Sqlite(ProductDir() / "sdj.db", "select * from detail_sdj order by p_id;"), catalogueBefore);
    EXPECT_EQ(Sqlite(ProductDir() / "sdj.db", "select p_cname from local_sdj;"), "重庆大学学报\n");
    EXPECT_FALSE(fs::exists(ProductDir() / "unzip" / "G1"));
    EXPECT_FALSE(fs::exists(ProductDir() / "unzip" / "B1"));
}

// A thousand journals in one file: all in, in one transaction of each table.
TEST_F(ZypFiles, AThousandJournalsComeInWhole) {
    const int n = 1000;
    std::string keys, rows;
    std::vector<std::pair<std::string, std::string>> members{{"Temp/_dbinfo.dec", ""}};
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i + 1), name = "期刊" + k, ename = "J" + k;
        keys += Text(k);
        rows += Row({{"p_id", k}, {"p_cname", name}, {"p_ename", ename}, {"p_com_template_c", "t.dot"}}) +
                Row({{"p_id", k}, {"p_cname", name}, {"p_ename", ename}});
        members.emplace_back("unzip/" + ename + "/C/t.dot", "template " + k);
    }
    members[0].second = U32(1) + U32(n) + keys + Text("DB:detail:SDJ") + Text("DB:local:SDJ") + rows;
    const fs::path zyp = Root() / "many.zyp";
    WriteZip(zyp, members);
    EXPECT_NE(Command({"ID_IMPOTR_ITEM"}, zyp).find("成功导入 1000 条记录！"), std::string::npos);
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select count(*) from local_sdj;"), "1003\n");
    EXPECT_EQ(Sqlite(ProductDir() / "sdj.db", "select count(*) from detail_sdj;"), "1003\n");
    EXPECT_EQ(ReadFile(ProductDir() / "unzip" / "J1000" / "C" / "t.dot"), "template 1000");
}

// An import of many journals tells in the dialog's caption how far it got (every 50 rows of
// each table) while its messages wait, and the caption is the dialog's own again after it.
TEST_F(ZypFiles, ALongImportShowsHowFarItGotInTheCaption) {
    const int n = 300;
    std::string keys, rows;
    std::vector<std::pair<std::string, std::string>> members{{"Temp/_dbinfo.dec", ""}};
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i + 1), name = "期刊" + k, ename = "J" + k;
        keys += Text(k);
        rows += Row({{"p_id", k}, {"p_cname", name}, {"p_ename", ename}}) + Row({{"p_id", k}, {"p_cname", name}, {"p_ename", ename}});
    }
    members[0].second = U32(1) + U32(n) + keys + Text("DB:detail:SDJ") + Text("DB:local:SDJ") + rows;
    const fs::path zyp = Root() / "long.zyp";
    WriteZip(zyp, members);
    fs::remove(Root() / "dialog-titles.log");
    EXPECT_NE(Command({"ID_IMPOTR_ITEM"}, zyp).find("成功导入 300 条记录！"), std::string::npos);
    const std::vector<std::string> titles = Lines(ReadFile(Root() / "dialog-titles.log"));
    std::vector<std::string> progress;
    for (const std::string& t : titles)
        if (t.find(" — 正在导入 ") != std::string::npos) progress.push_back(t.substr(t.find(" — 正在导入 ")));
    std::vector<std::string> expected;
    for (int done = 0; done < 2 * n; done += 50) expected.push_back(" — 正在导入 " + std::to_string(done) + "/600");
    EXPECT_EQ(progress, expected);
    // The last progress is followed by the caption it was added to.
    ASSERT_GE(titles.size(), 2u);
    const std::string& last = titles[titles.size() - 2];
    EXPECT_EQ(titles.back(), last.substr(0, last.find(" — 正在导入 "))) << last;
}

}  // namespace
}  // namespace vemo::test
