// The tree host against the real data server: units, folders and records written through the
// data middle layer come back as the tree's nodes in the server's order with their counts,
// drawn into a PNG; a selection reaches the frame log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/support/DisplayedRun.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;

namespace {

// Both sides of each test depend on this name: data is seeded under it, and `Host` passes the same
// text as `--user`. If the two differed, the program would be asked for another user's tree.
const std::wstring kUser = L"navi";

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// What the host hands the frame first once the tree has loaded: the node shown last, the units
// root when none is stored.
const std::string kReopenedRoot = "2026\t0\t\t\n";

// The dump's lines (depth, tab, ...) among what the program printed.
std::vector<std::string> TreeLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && tab > 0 && line.find_first_not_of("0123456789") == tab) lines.push_back(line);
    }
    return lines;
}

// GoogleTest builds a new fixture for each test, so each one starts its own vault. Tests write
// through `vault.sb()` first and run `Host` afterwards, then compare what that program printed or
// wrote to files.
class NaviTreeVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to use a
        // vault that did not start.
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    std::string Host(const std::vector<std::string>& args, int* status) {
        std::vector<std::string> all{"--user", "navi"};
        all.insert(all.end(), args.begin(), args.end());
        return vemo::test::ProgramOutput("host-vemolumio-navitree", all, status);
    }
    rv::VaultWithSwitchboard vault;
};

}  // namespace

TEST_F(NaviTreeVault, DumpShowsTheFixedNodesUnitsFoldersLevelByLevelAndCounts) {
    ISwitchboard& sb = vault.sb();
    const std::wstring a = rv::SeedUnit(sb, kUser, L"单元甲");
    rv::SeedUnit(sb, kUser, L"单元乙");
    // A top-level folder is seeded with the unit's own GUID as its parent. `fa` then serves as
    // parent of the nested folder and holder of both records, which is where its count of 2 comes
    // from.
    const std::wstring fa = rv::SeedFolder(sb, kUser, a, a, L"文献夹一");
    rv::SeedFolder(sb, kUser, a, a, L"文献夹二");
    rv::SeedFolder(sb, kUser, a, fa, L"子夹");
    for (const wchar_t* title : {L"甲", L"乙"}) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        rv::SeedRecord(sb, kUser, a, fa, r);
    }

    // What the tree must show, in the data server's order of units and folders.
    const std::vector<std::string> notes = {
        "2\t5\t0\t笔记",         "3\t6\t0\t开题报告",   "4\t11\t0\t背景及意义", "4\t11\t0\t国内发展现状",
        "4\t11\t0\t国外发展现状", "3\t10\t0\t标签",      "3\t12\t0\t按时间",     "4\t13\t0\t今天",
        "4\t14\t0\t最近一周",     "4\t15\t0\t最近一月",  "4\t17\t-1\t按日期",    "3\t18\t0\t重要笔记",
    };
    std::vector<std::string> expected = {"0\t0\t-1\t学习单元"};
    RecordList<SVunInfo> units;
    // Units and folders are read back instead of being listed in seeding order, so the expectation
    // follows whatever order the data server stores.
    ASSERT_EQ(sb.GetAllVun(units, kUser, -1), 0);
    ASSERT_EQ(units.size(), 2u);
    for (const auto& u : units) {
        expected.push_back("1\t1\t-1\t" + U(u->sVunName));
        RecordList<SLiteratureFolder> top;
        ASSERT_EQ(sb.GetLiteratureFolder(top, u->sVunGuid, kUser, u->sVunGuid, -1), 0);
        for (const auto& f : top) {
            expected.push_back("2\t3\t" + std::string(f->sCategoryGuid == fa ? "2" : "0") + "\t" + U(f->sCategoryName));
            // The walk is depth first: the nested folder comes directly after its parent and
            // before the next top-level folder. The note nodes follow once all folders of the unit
            // are listed.
            if (f->sCategoryGuid == fa) expected.push_back("3\t3\t0\t子夹");
        }
        expected.insert(expected.end(), notes.begin(), notes.end());
    }
    // These nodes appear once, after the last unit. The three lines at depth 1 are children of
    // 回收站, so they must stay behind it.
    for (const char* fixed : {"0\t23\t-1\t临时阅读", "0\t30\t-1\t浏览器导入", "0\t19\t-1\t回收站",
                              "1\t21\t0\t学习单元", "1\t22\t0\t文献", "1\t20\t0\t笔记"})
        expected.push_back(fixed);

    int status = -1;
    const std::vector<std::string> dump = TreeLines(Host({"--dump"}, &status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(dump, expected);
}

TEST_F(NaviTreeVault, SnapDrawsTheTreeAndASelectionIsHandedToTheFrame) {
    ISwitchboard& sb = vault.sb();
    const std::wstring a = rv::SeedUnit(sb, kUser, L"单元甲");
    const std::wstring f = rv::SeedFolder(sb, kUser, a, a, L"文献夹一");
    const auto png = vemo::test::Root() / "navitree.png";
    const auto log = vemo::test::Root() / "frame.log";
    int status = -1;
    // The selection is written as kind, colon, GUID: "3:" names a folder.
    Host({"--snap", png.string(), "--select", "3:" + U(f), "--frame-log", log.string()},
         &status);
    ASSERT_EQ(status, 0);
    const std::string bytes = vemo::test::ReadFile(png);
    // Checked before `substr`, which throws if its start lies past the end. A PNG file has the
    // letters "PNG" at bytes 1 to 3, after one non-ASCII byte.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(vemo::test::ReadFile(log), kReopenedRoot + "2026\t3\t" + U(a) + "\t" +
                                             U(f) + "\n");
}

// Rows are 22 pixels high; with everything expanded: the units root, the unit, its folder, ...
TEST_F(NaviTreeVault, ClicksReportTheChosenNodeARightClickLeavesTheCurrentRow) {
    ISwitchboard& sb = vault.sb();
    const std::wstring a = rv::SeedUnit(sb, kUser, L"单元甲");
    const std::wstring f = rv::SeedFolder(sb, kUser, a, a, L"文献夹一");
    const auto dir = vemo::test::Root();
    // The y values choose rows: 50 / 22 = 2 is the folder, 30 / 22 = 1 is the unit, counting from
    // 0. The log must then read folder, unit, folder, folder: the right click adds nothing and the
    // double click reports its row twice.
    vemo::test::WriteFile(dir / "clicks.txt", "click 100 50\nclick 100 30 right\nsnap " + (dir / "right.png").string() +
                                                  "\nkey Escape\nclick 100 30\nclick 100 50 double\nclose\n");
    const auto log = dir / "frame.log";
    setenv("VEMO_UI_SCRIPT", (dir / "clicks.txt").c_str(), 1);
    int status = -1;
    Host({"--expand-all", "--frame-log", log.string()}, &status);
    // Cleared before the status check, because a failing ASSERT returns at once and the variable
    // would stay set for programs started later from this process.
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    // A unit's line repeats its GUID in the last field, where a folder's line has the folder's own
    // GUID.
    const std::string folder = "2026\t3\t" + U(a) + "\t" + U(f) + "\n", unit = "2026\t1\t" + U(a) + "\t" + U(a) + "\n";
    EXPECT_EQ(vemo::test::ReadFile(log), kReopenedRoot + folder + unit + folder + folder);
    // After the right click the unit row is drawn as selected, the folder row keeps the current
    // row's background.
    const auto right = vemo::test::displayed::Rgb(dir / "right.png", 0, 0, 260, 100);
    ASSERT_EQ(right.size(), 260u * 100u);
    // Pixels are stored row by row, so the index is y * 260 + x. Column 250 is near the right
    // edge; y 30 lies in the unit's row and y 50 in the folder's.
    EXPECT_EQ(right[30 * 260 + 250], RGB(222, 232, 246));
    EXPECT_EQ(right[50 * 260 + 250], RGB(186, 212, 248));
}

TEST_F(NaviTreeVault, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    ISwitchboard& sb = vault.sb();
    const std::wstring a = rv::SeedUnit(sb, kUser, L"单元甲");
    rv::SeedFolder(sb, kUser, a, a, L"文献夹一");
    vemo::test::TempDir dir("navitree-xvfb");
    const auto headless = dir.path() / "headless.png";
    int status = -1;
    Host({"--snap", headless.string()}, &status);
    ASSERT_EQ(status, 0);
    const auto shown = dir.path() / "shown";
    std::filesystem::create_directories(shown);
    const auto host = vemo::test::TestBinDir() / "host-vemolumio-navitree";
    // The long final wait keeps the window open after done.png is drawn.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, host, {"--user", "navi"}, "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 260, 700), 0);
    // The screen shows the window: the tree's ground and the unit's icon colour.
    const auto screen = vemo::test::displayed::Rgb(shown / "root.png", 0, 0, 1920, 1080);
    ASSERT_EQ(screen.size(), 1920u * 1080u);
    int ground = 0, unitIcon = 0;
    for (uint32_t c : screen) {
        ground += c == RGB(250, 250, 250);
        unitIcon += c == RGB(40, 150, 70);
    }
    // The compared area has 260 * 700 = 182000 pixels, so more than half of that number must be in
    // the ground colour.
    EXPECT_GT(ground, 100000);
    EXPECT_GT(unitIcon, 50);
}

TEST_F(NaviTreeVault, NotesGiveTheGroupingsTheirCountsLabelsTheirNodesAClosedUnitComesLast) {
    ISwitchboard& sb = vault.sb();
    auto closed = std::make_shared<SVunInfo>();
    closed->sVunName = L"待关闭";
    ASSERT_EQ(sb.AddVun(closed, kUser, 0, 1), 0);
    closed->sVunName = L"已关闭";  // an update keeping the name is refused as a duplicate name
    closed->nIsClosed = 1;
    ASSERT_EQ(sb.UpdateVun(closed, kUser), 0);
    const std::wstring a = rv::SeedUnit(sb, kUser, L"单元甲");
    const std::wstring f = rv::SeedFolder(sb, kUser, a, a, L"文献夹");
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"记录";
    const std::wstring r = rv::SeedRecord(sb, kUser, a, f, record);
    // Both notes carry 方法, and only the important one also carries the thesis label. That gives a
    // count of 2 for 方法 and for the groupings checked below.
    for (int important : {1, 0}) {
        auto note = std::make_shared<SNoteInfo>();
        note->sLiterGuid = r;
        note->sVunGuid = a;
        note->sTitle = L"笔记";
        note->nImportance = important;
        ASSERT_EQ(sb.AddNote(note, important ? std::vector<std::wstring>{L"方法", kThesisBackgroundLabel}
                                             : std::vector<std::wstring>{L"方法"},
                             a, kUser, 0),
                  0);
    }

    int status = -1;
    const std::vector<std::string> dump = TreeLines(Host({"--dump"}, &status));
    ASSERT_EQ(status, 0);
    auto line = [&](const std::string& text) { return std::find(dump.begin(), dump.end(), text) != dump.end(); };
    EXPECT_TRUE(line("2\t5\t2\t笔记")) << ::testing::PrintToString(dump);
    EXPECT_TRUE(line("3\t12\t2\t按时间"));
    // One node per user label, with its notes; the thesis labels have their own nodes.
    EXPECT_TRUE(line("4\t11\t2\t方法"));
    // Matches on the caption alone, so a second node with this caption would be found whatever its
    // depth or count.
    EXPECT_EQ(std::count_if(dump.begin(), dump.end(),
                            [](const std::string& l) { return l.find("\t背景及意义") != std::string::npos; }),
              1);
    // The closed unit follows the open one, without children.
    const auto at = std::find(dump.begin(), dump.end(), "1\t2\t-1\t已关闭");
    ASSERT_NE(at, dump.end()) << ::testing::PrintToString(dump);
    // A child of the closed unit would come next at depth 2; a line at depth 0 shows that there is
    // none.
    EXPECT_EQ(*(at + 1), "0\t23\t-1\t临时阅读");
    // Compares positions in the dump. If the open unit were missing, `find` would return the end,
    // which is not before `at`, and the check would fail.
    EXPECT_LT(std::find(dump.begin(), dump.end(), "1\t1\t-1\t单元甲"), at);
}
