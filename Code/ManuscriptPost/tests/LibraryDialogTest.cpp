// The journal library as the service shows it over a catalogue of 250 journals in the real
// journal files: drawn headless and on a display, paged by 100, narrowed by a letter and by
// words typed into its search box, the limit of 100 personal journals, and the checked journals
// added to the personal files (read back with sqlite3) and shown by the personal list.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "Code/ManuscriptPost/tests/DialogHostRun.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

constexpr char kLibrary[] = "Vemo投稿库";
constexpr char kLimit[] = "您的个人投稿库中的出版物条目已经达到了最大限制数。";

// The catalogue's names by key: 1-100 北京学报, 101-200 保定学报 (B), 201-230 重庆学报 and
// 231-240 长江论丛 (C), 241-245 厦门评论 (X), 246-248 a year (0-9), 249-250 "Nature Asia" (N).
std::string NameOf(int key) {
    const std::string k = std::to_string(key);
    if (key <= 100) return "北京学报" + k;
    if (key <= 200) return "保定学报" + k;
    if (key <= 230) return "重庆学报" + k;
    if (key <= 240) return "长江论丛" + k;
    if (key <= 245) return "厦门评论" + k;
    if (key <= 248) return std::to_string(2000 + key) + "年鉴";
    return "Nature Asia " + k;
}

std::vector<std::string> Keys(int from, int to) {
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k) out.push_back(std::to_string(k));
    return out;
}

std::string Sqlite(const fs::path& db, const std::string& sql) { return ProgramOutput("/usr/bin/sqlite3", {db.string(), sql}); }

class Library : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        unsetenv("VEMO_UI_SCRIPT");
        std::vector<std::string> pages;
        for (const auto& page : fs::directory_iterator(fs::path(VEMO_SOURCE_DIR) / "resources" / "manuscriptpost" / "投稿"))
            pages.push_back(page.path().filename().string());
        InstallShippedSubmissionFiles(pages);
        std::string script = "begin\n";
        for (int k = 1; k <= 250; ++k)
            script += "insert p_id=" + std::to_string(k) + ";p_ename=J" + std::to_string(k) + ";p_cname=" + NameOf(k) +
                      ";p_main_org=单位" + std::to_string(k) + ";p_cycle=月刊;p_level=核心\n";
        Edit("DB:detail:CAT", script + "end\n");
    }
    void TearDown() override {
        for (pid_t pid : ProgramsOfRoot("ManuscriptPost"))
            if (!ProcessEndsWithin(pid, 5000)) ADD_FAILURE() << "server " << pid << " left running", kill(pid, SIGKILL);
        for (pid_t pid : ProgramsOfRoot("CloudGate")) kill(pid, SIGTERM);  // started for the usage reports
    }
    static void Edit(const std::string& table, const std::string& script) { EditJournalTable(table, script); }
    // The personal library of the catalogue holding the keys from..to.
    static void Personal(int from, int to) {
        std::string script = "begin\n";
        for (int k = from; k <= to; ++k)
            script += "insert p_id=" + std::to_string(k) + ";p_cname=" + NameOf(k) + ";p_ename=J" + std::to_string(k) + "\n";
        Edit("DB:local:CAT", script + "end\n");
    }
    static std::vector<std::string> Host(std::vector<std::string> args, const std::string& script = "close\n",
                                         const std::string& entry = kLibrary) {
        return RunDialogHost(entry, std::move(args), script);
    }
    static std::vector<std::string> Clicks(const std::vector<std::string>& ids) {
        std::vector<std::string> args = {"--dump"};
        for (const std::string& id : ids) args.insert(args.end(), {"--click", id});
        return args;
    }
    static std::string Center(const DumpedElement& e) {
        return std::to_string((e.box.left + e.box.right) / 2) + " " + std::to_string((e.box.top + e.box.bottom) / 2);
    }
    static std::string Boxes() { return ReadFile(Root() / "messagebox.log"); }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    }
};

TEST_F(Library, APageIsDrawnWithTheLetterBarTheTableAndThePager) {
    const fs::path png = Root() / "library.png";
    const auto out = Host({"--dump", "--snap", png.string(), "--click", "Nav_C"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 2");
    const std::vector<PageDump> dumps = PageDumps(out);
    ASSERT_GE(dumps.size(), 2u);
    const PageDump& first = dumps.front();
    EXPECT_EQ(first.at("classify:detail:CAT").cls, "active");
    EXPECT_EQ(first.at("classify:detail:CAT").text, "全部期刊(250)");
    EXPECT_EQ(first.at("ID_TOTAL_COUNT").text, "出版物总数: 250");
    EXPECT_EQ(first.at("idPageInfo").text, "共 250 条  第 1/3 页");
    EXPECT_EQ(first.at("ID_TABLE_HEADER:CAT").cls, "table");
    const auto page = LastDump(out);
    EXPECT_EQ(page.at("Nav_C").cls, "active");
    EXPECT_EQ(page.at("idPageInfo").text, "共 40 条  第 1/1 页");
    // The letter bar above the pager above the table, each drawn.
    const RECT letter = page.at("Nav_A").box, next = page.at("idPage_Next").box, header = page.at("ID_TABLE_HEADER:CAT").box;
    EXPECT_LT(letter.bottom, next.top);
    EXPECT_LT(next.bottom, header.top);
    EXPECT_GT(InkPixels(png, {letter.left, letter.top, page.at("Nav_09").box.right, letter.bottom}), 100);
    EXPECT_GT(InkPixels(png, next), 30);
    // The chosen letter is filled blue; its neighbour lies on the bar's pale blue.
    const RECT c = page.at("Nav_C").box, d = page.at("Nav_D").box;
    EXPECT_EQ(displayed::Rgb(png, c.left + 1, c.top + 1, 1, 1).at(0), static_cast<uint32_t>(RGB(0x2F, 0x7C, 0xC6)));
    EXPECT_EQ(displayed::Rgb(png, d.right - 2, d.top + 1, 1, 1).at(0), static_cast<uint32_t>(RGB(0xF0, 0xF5, 0xFA)));
    // Every shown row has its framed check box and its name.
    for (const std::string key : {"201", "210", "220"}) {
        const RECT box = page.at("checkID:" + key).box, row = page.at("row:" + key).box;
        EXPECT_EQ(box.right - box.left, 13) << key;
        EXPECT_GT(InkPixels(png, box), 40) << key;
        EXPECT_GT(InkPixels(png, {box.right + 2, row.top, row.right, row.bottom}), 60) << key;
    }
    // The caption is the page's title; the dialog its page's size with its frame, centred.
    const RECT shown = TracedWindowRect("Vemo投稿库");
    EXPECT_GT(shown.right - shown.left, 860) << ReadFile(Root() / "host-trace.txt");
    EXPECT_LT(shown.right - shown.left, 900);
    EXPECT_GT(shown.bottom - shown.top, 600);
    EXPECT_NEAR((shown.left + shown.right) / 2, 1920 / 2, 2);
}

TEST_F(Library, OnADisplayTheLibraryShowsAsDrawnHeadless) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(displayed::RunDisplayed(shown, TestBinDir() / "host-manuscriptpost-dialog", {"show", kLibrary},
                                      "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    const auto at = displayed::FindPicture(shown / "root.png", shown / "done.png", 30);
    EXPECT_NE(at.first, -1) << ReadFile(shown / "stderr");
    EXPECT_NE(ReadFile(shown / "trace.txt").find("\tVemo投稿库\t"), std::string::npos);
    const fs::path headless = Root() / "headless.png";
    Host({"--snap", headless.string()});
    EXPECT_LT(displayed::DifferingPixels(shown / "done.png", headless, 860, 600), 860 * 600 / 50);
}

TEST_F(Library, PagesOfAHundredFollowThePagerAndStartAgainOnEveryFilter) {
    struct {
        std::vector<std::string> clicks;
        int first, last;  // the keys shown, first..last (0: none)
        const char* info;
    } cases[] = {
        {{}, 1, 100, "共 250 条  第 1/3 页"},
        {{"idPage_Next"}, 101, 200, "共 250 条  第 2/3 页"},
        {{"idPage_Next", "idPage_Next"}, 201, 250, "共 250 条  第 3/3 页"},
        {{"idPage_Next", "idPage_Next", "idPage_Next"}, 201, 250, "共 250 条  第 3/3 页"},
        {{"idPage_end"}, 201, 250, "共 250 条  第 3/3 页"},
        {{"idPage_end", "idPage_Pre"}, 101, 200, "共 250 条  第 2/3 页"},
        {{"idPage_end", "idPage_Home"}, 1, 100, "共 250 条  第 1/3 页"},
        {{"idPage_Pre", "idPage_Home"}, 1, 100, "共 250 条  第 1/3 页"},
        // 200 rows: the end is the second page, and Next from there does nothing.
        {{"Nav_B", "idPage_end"}, 101, 200, "共 200 条  第 2/2 页"},
        {{"Nav_B", "idPage_end", "idPage_Next"}, 101, 200, "共 200 条  第 2/2 页"},
        // A letter, a change of table and a sort start at the first page.
        {{"idPage_Next", "Nav_B"}, 1, 100, "共 200 条  第 1/2 页"},
        {{"Nav_B", "idPage_Next", "classify:detail:CAT"}, 1, 100, "共 250 条  第 1/3 页"},
        // No rows: the end keeps the start.
        {{"Nav_Z", "idPage_end"}, 0, 0, "共 0 条  第 1/1 页"},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& id : c.clicks) what += id + " ";
        const auto out = Host(Clicks(c.clicks));
        const std::vector<std::string> want = c.first ? Keys(c.first, c.last) : std::vector<std::string>{};
        EXPECT_EQ(RowOrder(out), want) << what;
        EXPECT_EQ(LastDump(out).at("idPageInfo").text, c.info) << what;
    }
    // A sort by name shows its first page: the years first, then 保定 before 北京.
    const auto sorted = RowOrder(Host(Clicks({"idPage_Next", "ID_SORT:2|0"})));
    ASSERT_EQ(sorted.size(), 100u);
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.begin() + 4), (std::vector<std::string>{"246", "247", "248", "101"}));
}

TEST_F(Library, ALetterKeepsTheNamesOfItsInitial) {
    struct {
        const char* letter;
        std::vector<std::string> keys;
    } cases[] = {
        {"Nav_C", Keys(201, 240)},  // 重庆 is listed under C, 长江 too
        {"Nav_X", Keys(241, 245)},  // 厦门 under X
        {"Nav_09", Keys(246, 248)},
        {"Nav_N", Keys(249, 250)},
        {"Nav_Z", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RowOrder(Host(Clicks({c.letter}))), c.keys) << c.letter;
    // The letter before loses its mark; the table's tab shows all rows again and clears it.
    auto page = LastDump(Host(Clicks({"Nav_B", "Nav_C"})));
    EXPECT_EQ(page.at("Nav_B").cls, "");
    EXPECT_EQ(page.at("Nav_C").cls, "active");
    page = LastDump(Host(Clicks({"Nav_C", "classify:detail:CAT"})));
    EXPECT_EQ(page.at("Nav_C").cls, "");
    EXPECT_EQ(page.at("idPageInfo").text, "共 250 条  第 1/3 页");
}

TEST_F(Library, ReturnInTheSearchBoxSearchesAndElsewhereAddsTheCheckedJournals) {
    const auto layout = LastDump(Host({"--dump"}));
    const std::string box = Center(layout.at("idSearchVal")), next = Center(layout.at("idPage_Next")),
                      end = Center(layout.at("idPage_end")),
                      info = Center(layout.at("idPageInfo")), check = Center(layout.at("checkID:3"));
    // Two words, either kept, in any case of A-Z, across pages: 230 学报 and 2 "Nature".
    const fs::path png = Root() / "search.png";
    auto out = Host({"--dump"}, "click " + box + "\ntype 学报 NATURE\nkey Return\nsnap " + png.string() + "\nclick " +
                                    next + "\nclick " + end + "\nclose\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 2");  // Return searched and left the dialog open
    auto page = LastDump(out);
    EXPECT_EQ(page.at("idPageInfo").text, "共 232 条  第 3/3 页");
    std::vector<std::string> want = Keys(201, 230);
    want.insert(want.end(), {"249", "250"});
    EXPECT_EQ(RowOrder(out), want);
    EXPECT_EQ(page.at("idSearchVal").value, "学报 NATURE");
    // The words are marked in the names of the first page (in the marks' red), the rest not.
    auto red = [&](const char* row) {
        const RECT r = layout.at(row).box;
        int n = 0;
        for (uint32_t px : displayed::Rgb(png, layout.at("col_2").box.left, r.top, 80, r.bottom - r.top))
            n += GetRValue(px) > 140 && GetGValue(px) < 90 && GetBValue(px) < 90;
        return n;
    };
    EXPECT_GT(red("row:1"), 20);
    // An empty box shows every row again; a letter empties the box.
    out = Host({"--dump", "--click", "Nav_C"}, "click " + box + "\nkey Return\nclose\n");
    EXPECT_EQ(LastDump(out).at("idPageInfo").text, "共 250 条  第 1/3 页");
    out = Host({"--dump", "--click", "Nav_C"}, "click " + box + "\ntype 长江\nkey Return\nclose\n");
    EXPECT_EQ(RowOrder(out), Keys(231, 240));
    EXPECT_EQ(LastDump(out).at("Nav_C").cls, "");  // the search clears the letter
    // Return after a click elsewhere adds the checked journal and ends the dialog with OK.
    out = Host({}, "click " + check + "\nclick " + info + "\nkey Return\n");
    EXPECT_EQ(out.back(), "closed 1");
    EXPECT_EQ(Sqlite(ProductDir() / "cataloguelocal.db", "select p_id from local_cat;"), "3\n");
}

TEST_F(Library, CheckedJournalsGoToThePersonalLibraryOnceAndItsListShowsThem) {
    Edit("DB:local:CAT", "insert p_id=7;p_cname=旧名;p_ename=OLD\n");
    const auto out = Host(Clicks({"checkID:5", "checkID:7", "idPage_Next", "checkID:150", "ID_ADD"}));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 1");
    EXPECT_EQ(Sqlite(ProductDir() / "cataloguelocal.db", "select p_id, p_cname, p_ename, p_refDBid from local_cat order by p_id+0;"),
              "5|北京学报5|J5|DB:detail:CAT\n7|旧名|OLD|\n150|保定学报150|J150|DB:detail:CAT\n");
    const auto list = Host({"--dump", "--click", "classify:local:CAT"}, "close\n", "我的投稿库");
    std::vector<std::string> listed = RowOrder(list);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"150", "5", "7"}));
    EXPECT_EQ(LastDump(list).at("classify:local:CAT").text, "期刊库期刊(3)");
    // Nothing checked: the box says so and the dialog stays.
    fs::remove(Root() / "messagebox.log");
    const auto none = Host({"--click", "ID_ADD"}, "answer IDOK\nclose\n");
    EXPECT_EQ(none.back(), "closed 2");
    EXPECT_NE(Boxes().find("提示\t请选择期刊！"), std::string::npos) << Boxes();
    EXPECT_EQ(Sqlite(ProductDir() / "cataloguelocal.db", "select count(*) from local_cat;"), "3\n");
}

TEST_F(Library, ThePersonalLibraryHoldsAtMostAHundredJournals) {
    Personal(1, 99);
    // With 99, one more can be checked; the second is refused and its box stays unchecked.
    auto page = LastDump(Host(Clicks({"idPage_Next", "checkID:150", "checkID:151"}), "answer IDOK\nclose\n"));
    EXPECT_EQ(page.at("checkID:150").checked, "1");
    EXPECT_EQ(page.at("checkID:151").checked, "0");
    EXPECT_EQ(Count(Boxes(), kLimit), 1u) << Boxes();
    // The check-all box of a page stops at the limit too.
    fs::remove(Root() / "messagebox.log");
    page = LastDump(Host(Clicks({"idPage_Next", "idCheckAll"}), "answer IDOK\nclose\n"));
    int checked = 0;
    for (int k = 101; k <= 200; ++k) checked += page.at("checkID:" + std::to_string(k)).checked == "1";
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(page.at("idCheckAll").checked, "0");
    EXPECT_EQ(Count(Boxes(), kLimit), 1u) << Boxes();
    // Already over the limit: nothing can be checked, nothing added, nothing removed.
    Personal(200, 201);
    fs::remove(Root() / "messagebox.log");
    const auto out = Host(Clicks({"idPage_Next", "checkID:150", "ID_ADD"}), "answer IDOK\nanswer IDOK\nclose\n");
    EXPECT_EQ(out.back(), "closed 2");
    EXPECT_EQ(LastDump(out).at("checkID:150").checked, "0");
    EXPECT_NE(Boxes().find(kLimit), std::string::npos) << Boxes();
    EXPECT_NE(Boxes().find("请选择期刊！"), std::string::npos) << Boxes();
    EXPECT_EQ(Sqlite(ProductDir() / "cataloguelocal.db", "select count(*) from local_cat;"), "101\n");
}

// From the personal list's add command: the library's jump opens the new-journal form over it;
// the form's OK ends the library with OK too, and the list then shows the self-defined journals.
TEST_F(Library, TheNewJournalJumpOpensTheFormAndTheListShowsTheNewJournalNext) {
    const auto out = Host({"--click", "classify:local:CAT", "--click", "ID_ADD_ITEM", "--click", "ADD_NEW_JUMP", "--set",
                           "ID_NAME", "自创期刊", "--click", "IDOK", "--dump", "--click", "IDCANCEL"},
                          "", "我的投稿库");
    ASSERT_FALSE(out.empty());
    std::vector<std::string> ends;
    for (const std::string& l : out)
        if (l.rfind("closed ", 0) == 0 || l.rfind("dialog ", 0) == 0) ends.push_back(l.substr(0, l.find(' ')) + (l[0] == 'c' ? l.substr(6) : ""));
    EXPECT_EQ(ends, (std::vector<std::string>{"dialog", "dialog", "dialog", "closed 1", "closed 1", "closed 2"})) << Boxes();
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select p_cname from local_sdj;"), "自创期刊\n");
    const auto list = LastDump(out);
    EXPECT_EQ(list.at("classify:local:SDJ").cls, "active");
    EXPECT_EQ(list.at("classify:local:CAT").cls, "");
    EXPECT_EQ(list.at("ID_TABLE_HEADER:SDJ").cls, "table");
    EXPECT_NE(list.at("ID_TABLE_DATA").text.find("自创期刊"), std::string::npos) << list.at("ID_TABLE_DATA").text;
    // Cancelled, the form leaves the library open and the list where it was.
    const auto kept = Host({"--click", "classify:local:CAT", "--click", "ID_ADD_ITEM", "--click", "ADD_NEW_JUMP", "--click",
                            "IDCANCEL", "--click", "IDCANCEL", "--dump", "--click", "IDCANCEL"},
                           "", "我的投稿库");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(LastDump(kept).at("classify:local:CAT").cls, "active");
    EXPECT_EQ(Sqlite(ProductDir() / "sdjlocal.db", "select count(*) from local_sdj;"), "1\n");
}

// An empty catalogue shows no rows and pages nowhere; one of 100,000 journals pages to its end.
TEST_F(Library, CataloguesOfNoJournalsAndOfAHundredThousand) {
    Sqlite(ProductDir() / "catalogue.db", "delete from detail_cat;");
    fs::remove(Root() / "messagebox.log");
    auto out = Host(Clicks({"idPage_end", "idPage_Next", "Nav_C", "ID_ADD"}), "answer IDOK\nclose\n");
    EXPECT_EQ(out.back(), "closed 2");
    EXPECT_EQ(RowOrder(out), std::vector<std::string>{});
    EXPECT_EQ(LastDump(out).at("idPageInfo").text, "共 0 条  第 1/1 页");
    EXPECT_EQ(LastDump(out).at("classify:detail:CAT").text, "全部期刊(0)");
    EXPECT_NE(Boxes().find("请选择期刊！"), std::string::npos) << Boxes();
    Sqlite(ProductDir() / "catalogue.db",
           "with recursive n(k) as (select 1 union all select k + 1 from n where k < 100000) "
           "insert into detail_cat(p_id, p_ename, p_cname) select k, 'J' || k, "
           "case when k % 2 = 0 then '北京学报' || k else 'Nature ' || k end from n;");
    out = Host(Clicks({"idPage_end"}));
    EXPECT_EQ(RowOrder(out), Keys(99901, 100000));
    EXPECT_EQ(LastDump(out).at("idPageInfo").text, "共 100000 条  第 1000/1000 页");
    out = Host(Clicks({"Nav_N", "idPage_end", "idPage_Pre"}));
    EXPECT_EQ(LastDump(out).at("idPageInfo").text, "共 50000 条  第 499/500 页");
    const auto rows = RowOrder(out);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front(), "99601");
}

// Through the service in its own process: the asking window is host-comcall's, the clicks come
// from the UI script it hands the server.
TEST_F(Library, ShownByTheServiceItTellsTheAskingWindowAndAddsTheJournal) {
    const auto layout = LastDump(Host({"--dump"}));
    ASSERT_EQ(RunProgram("ManuscriptPost", {"-RegServer"}), 0);
    WriteFile(Root() / "script.txt", "click " + Center(layout.at("checkID:2")) + "\nclick " + Center(layout.at("ID_ADD")) + "\n");
    setenv("VEMO_UI_SCRIPT", (Root() / "script.txt").c_str(), 1);
    int status = -1;
    const auto out = Lines(ProgramOutput("host-comcall", {"--context", "local", "--caller-window", "--hold-ms", "300",
                                                          "ManuscriptPost.PaperSubmitObj",
                                                          std::string("ShowWindow(s:") + kLibrary + "@{hwnd}#5,b:1,out:b)"},
                                         &status));
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(status, 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].rfind("message InitPaperSubmitWnd 5 ", 0), 0u) << out[0];
    std::vector<std::string> rest(out.begin() + 1, out.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"ShowWindow hr=0x00000000 ret= out=0", "message ClosePaperSubmitWnd 5 1"}));
    EXPECT_EQ(Sqlite(ProductDir() / "cataloguelocal.db", "select p_id, p_cname from local_cat;"), "2|北京学报2\n");
}

}  // namespace
}  // namespace vemo::test
