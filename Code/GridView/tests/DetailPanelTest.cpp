// The detail panel over the real data server, as host-gridview-panel hosts it beside a folder's
// list: the page of each type alone in the panel, the empty panel, switching, the stacked
// remarks, and edits made in the panel's pages reaching the data server and the list.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/tests/ListFixture.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ZySysUser.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace {

using gridview_test::Fields;
using gridview_test::Lines;
namespace fs = std::filesystem;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// The same name goes to the programs as --user and into the in-process lookups, so Stored() reads
// back what the panel wrote for that user.
constexpr const char* kUser = "paneluser";

// What one run of the host printed, as Panel() sorts it. A member keeps its default when no line
// for it came, so an empty visible or split means the host reported none.
struct SPanelRun {
    int status = -1;
    std::string visible, rect, split;
    std::map<int, RECT> controls;  // top-level client coordinates
    std::map<std::string, std::string> fields;  // label -> value
    std::map<std::string, std::string> list;    // key -> year
    std::vector<std::string> lines;
    // Gives "x y", ready to follow "click " in a script: a control at 10,20,50,40 gives "30 30".
    // An id that was not dumped gives "0 0", a click in the window's corner, so tests check
    // controls.count() first.
    std::string Centre(int id) const {
        auto it = controls.find(id);
        if (it == controls.end()) return "0 0";
        return std::to_string((it->second.left + it->second.right) / 2) + " " +
               std::to_string((it->second.top + it->second.bottom) / 2);
    }
};

// GoogleTest builds a new fixture for each test, so every test starts its own vault, seeds it
// again and gets new keys. A fatal failure in SetUp keeps the test body from running.
class DetailPanel : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        SetSyncroName(W(kUser));
        ZySysUser::Instance().SetUser(W(kUser));
        int status = -1;
        // The vault has to be up before this: the guids printed here are later looked up through
        // vault.sb().
        const std::string out =
            vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", kUser, "--folders", "2", "--records", "2"}, &status);
        ASSERT_EQ(status, 0);
        Json::Value seed;
        std::istringstream in(out);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << out;
        unit = seed["units"][0]["guid"].asString();
        for (const Json::Value& f : seed["units"][0]["folders"]) folders.push_back(f["guid"].asString());
        // Only the first folder's records are kept: every key belongs to folders[0], while
        // folders[1] serves as the import's target.
        for (const Json::Value& r : seed["units"][0]["folders"][0]["records"]) keys.push_back(r["guid"].asString());
        ASSERT_EQ(keys.size(), 2u);
    }

    // Runs host-gridview-panel once and sorts its tab-separated lines by first word and field
    // count. Arguments keep the caller's order behind --user and --unit, which matters where
    // several --type options stand for switches. Without a script the panel runs with neither
    // variable set.
    SPanelRun Panel(std::vector<std::string> args, const std::string& script = "") {
        const auto file = vemo::test::Root() / "panel-script.txt";
        if (!script.empty()) {
            vemo::test::WriteFile(file, script);
            // The child process inherits the environment, so both variables are set before it
            // starts and removed right after. Left in place, they would replay this script in the
            // next run that has none.
            setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
            setenv("VEMO_FAKE_CLOCK", "1", 1);
        }
        std::vector<std::string> all{"--user", kUser, "--unit", unit};
        all.insert(all.end(), args.begin(), args.end());
        SPanelRun run;
        const std::string out = vemo::test::ProgramOutput("host-gridview-panel", all, &run.status);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_FAKE_CLOCK");
        for (const auto& line : Lines(out)) {
            // Each line is also kept raw and in order, for tests that look for a whole line or
            // need the order of rows, which the maps below lose.
            run.lines.push_back(line);
            const auto f = Fields(line);
            if (f[0] == "visible") {
                run.visible = f[1];
                // The rectangle is optional: a "visible" line without one leaves rect empty, as
                // the cases with page "none" expect.
                if (f.size() > 2) run.rect = f[2];
            } else if (f[0] == "split" && f.size() == 3) {
                run.split = f[1];
            } else if (f[0] == "control" && f.size() == 4) {
                RECT r{};
                // The fourth field reads "left,top,right,bottom". The rectangle starts zeroed, so
                // a number that cannot be read stays 0.
                std::sscanf(f[3].c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
                run.controls[std::atoi(f[1].c_str())] = r;
            } else if (f[0] == "field" && f.size() == 4) {
                // Keyed by label, so of two rows with one label the later wins, and iteration
                // follows the labels' sort order rather than the page's.
                run.fields[f[2]] = f[3];
            } else if (f[0] == "list" && f.size() == 3) {
                run.list[f[1]] = f[2];
            }
        }
        return run;
    }
    // Reads the record through the test's own connection, so a match proves that an edit left the
    // host process. On failure the status is reported and an empty record returned, which lets
    // callers dereference the result without a null check.
    std::shared_ptr<SLiteratureInfo> Stored(const std::string& key) {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(vault.sb().GetLiteratureInfo(r, W(unit), W(kUser), W(key), -1, -1), 0);
        return r ? r : std::make_shared<SLiteratureInfo>();
    }
    // The panel's half of a picture (the right half of 900 x 600).
    static std::vector<uint32_t> PanelPixels(const fs::path& png) { return vemo::test::displayed::Rgb(png, 450, 0, 450, 600); }

    recordvault_test::VaultWithSwitchboard vault;
    std::string unit;
    std::vector<std::string> folders, keys;
};

TEST_F(DetailPanel, EachTypeShowsItsPageAloneInThePanel) {
    // The rectangles are relative to the panel, which starts at x 450 of the window: "0,0,450,600"
    // fills it, and type 2 keeps a margin of 16 on each side (450 - 16 = 434, 600 - 16 = 584).
    struct {
        int type;
        const char* page;
        const char* rect;
    } cases[] = {
        {0, "ILiterPushPropWnd", "0,0,450,600"}, {1, "CPreviewDlg", "0,0,450,600"},
        {2, "ICitationPreview", "16,16,434,584"}, {3, "CSummaryEditDlg", "0,0,450,600"},
        {4, "IFilePropertyView", "0,0,450,600"}, {5, "CAdjunctDlg", "0,0,450,600"},
        {6, "CRemarkEditDlg", "0,0,450,600"},   {7, "none", ""},
        {8, "none", ""},  {10, "none", ""},  {11, "ErrorInfoDlg", "0,0,450,600"},
        {-1, "ErrorInfoDlg", "0,0,450,600"},
    };
    std::map<int, std::vector<uint32_t>> pictures;
    for (const auto& c : cases) {
        const fs::path png = vemo::test::Root() / ("type" + std::to_string(c.type) + ".png");
        const auto run = Panel({"--folder", folders[0], "--literature", keys[0], "--type", std::to_string(c.type), "--dump",
                                "--snap", png.string()});
        ASSERT_EQ(run.status, 0) << c.type;
        EXPECT_EQ(run.visible, c.page) << c.type;
        EXPECT_EQ(run.rect, c.rect) << c.type;
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "state\t1"), run.lines.end()) << c.type;
        pictures[c.type] = PanelPixels(png);
        // Needed before the ink count: a picture that could not be read would have no dark pixels
        // and pass as an empty panel.
        ASSERT_EQ(pictures[c.type].size(), 450u * 600u) << c.type;
        int ink = 0;
        // Adds 1 for each pixel with all three channels below 128. Light greys and strong single
        // colours do not count, so backgrounds and coloured decoration are left out.
        for (uint32_t p : pictures[c.type]) ink += GetRValue(p) < 128 && GetGValue(p) < 128 && GetBValue(p) < 128;
        if (c.type >= 7 && c.type <= 10) EXPECT_EQ(ink, 0) << c.type << ": no page draws";
        else EXPECT_GT(ink, 100) << c.type << ": the page's texts";
    }
    // Each page draws a picture of its own; the empty panel is one picture for every type it stands for.
    for (int a = 0; a <= 6; ++a)
        for (int b = a + 1; b <= 7; ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
    // Both types fall back to the same error page, so their pictures must match; the empty panel
    // is likewise compared across two of its types below.
    EXPECT_EQ(pictures[11], pictures[-1]);
    EXPECT_EQ(pictures[7], pictures[10]);
}

TEST_F(DetailPanel, NoSelectionAndSwitchingShowOnePage) {
    const fs::path empty = vemo::test::Root() / "empty.png", eleven = vemo::test::Root() / "eleven.png";
    auto run = Panel({"--dump", "--snap", empty.string()});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.visible, "ErrorInfoDlg");
    run = Panel({"--literature", keys[0], "--type", "11", "--snap", eleven.string()});
    EXPECT_EQ(PanelPixels(empty), PanelPixels(eleven)) << "没有选中文献 in both";
    // Switching hides the page shown before: the picture is that of the last type alone.
    struct {
        // Shown in this order within one run; only the last one may remain visible. The type 12
        // has no page of its own and ends on the error page, and {"2", "7"} checks that an empty
        // panel also clears the page before it.
        std::vector<std::string> types;
        const char* page;
    } cases[] = {
        {{"1", "3"}, "CSummaryEditDlg"}, {{"6", "2", "5"}, "CAdjunctDlg"}, {{"2", "7"}, "none"},
        {{"4", "12"}, "ErrorInfoDlg"},   {{"0", "1"}, "CPreviewDlg"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--literature", keys[0], "--dump"};
        for (const auto& t : c.types) args.insert(args.end(), {"--type", t});
        const fs::path switched = vemo::test::Root() / "switched.png", alone = vemo::test::Root() / "alone.png";
        args.insert(args.end(), {"--snap", switched.string()});
        run = Panel(args);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.visible, c.page) << c.types.back();
        // The reference: a separate run that shows the last type at once, with no page before it.
        Panel({"--literature", keys[0], "--type", c.types.back(), "--snap", alone.string()});
        EXPECT_EQ(PanelPixels(switched), PanelPixels(alone)) << c.types.back();
    }
}

// Switching pages as the tabs do, on a shown panel: after every switch between any two pages
// the panel shows what the page drawn fresh shows, nothing of the page before it.
TEST_F(DetailPanel, EverySwitchBetweenTwoPagesShowsThePageAsDrawnFresh) {
    // Types 0 to 6, the ones with a page of their own, so a type is also its index in fresh.
    constexpr int kPages = 7;
    std::vector<std::vector<uint32_t>> fresh;
    for (int t = 0; t < kPages; ++t) {
        const fs::path png = vemo::test::Root() / ("fresh" + std::to_string(t) + ".png");
        ASSERT_EQ(Panel({"--literature", keys[0], "--type", std::to_string(t), "--snap", png.string()}).status, 0);
        fresh.push_back(PanelPixels(png));
        ASSERT_EQ(fresh.back().size(), 450u * 600u) << t;
    }
    // Walks over the ordered pairs: from the pushed-literature page to each other page (that
    // page asks the web service again each time it shows, so it is left once per run), then
    // between every two of the others, from each to each page after it and back.
    std::vector<std::vector<int>> walks;
    // Six short runs, each leaving page 0 once; no walk returns to it.
    for (int b = 1; b < kPages; ++b) walks.push_back({0, b});
    // For a = 1 this appends 2 1 3 1 ... 6 1, and for a = 2 it goes on with 3 2 4 2 5 2 6 2. Since
    // the second round is entered from page 1, it makes the step 3 to 2 but never 2 to 3; the same
    // gap opens before every later a.
    std::vector<int> walk{1};
    for (int a = 1; a < kPages; ++a)
        for (int b = a + 1; b < kPages; ++b) walk.insert(walk.end(), {b, a});
    // Closes those gaps: the walk stands on page 5 here, and 2 3 4 5 6 adds the steps 2 to 3, 3 to
    // 4, 4 to 5 and 5 to 6. In all there are 36 stops, covering the 30 ordered pairs of pages 1 to
    // 6.
    for (int a = 1; a + 1 < kPages; ++a) walk.push_back(a + 1);  // ... and on to the next
    walks.push_back(walk);
    for (size_t w = 0; w < walks.size(); ++w) {
        const std::string prefix = (vemo::test::Root() / ("walk" + std::to_string(w))).string();
        std::vector<std::string> args{"--literature", keys[0], "--snap-each", prefix};
        for (int t : walks[w]) args.insert(args.end(), {"--type", std::to_string(t)});
        ASSERT_EQ(Panel(args).status, 0);
        // Pictures are numbered by position in the walk, from 0. The first stop is passed over
        // because no page was shown before it.
        for (size_t i = 1; i < walks[w].size(); ++i) {
            const auto shown = PanelPixels(prefix + "-" + std::to_string(i) + ".png");
            const auto& want = fresh[static_cast<size_t>(walks[w][i])];
            // A size mismatch is marked with -1, which also stops the loop from indexing two
            // pictures of unequal length. Otherwise this counts differing pixels, and only 0
            // passes.
            int differ = shown.size() == want.size() ? 0 : -1;
            for (size_t p = 0; differ >= 0 && p < shown.size(); ++p) differ += shown[p] != want[p];
            EXPECT_EQ(differ, 0) << "from page " << walks[w][i - 1] << " to page " << walks[w][i];
        }
    }
}

TEST_F(DetailPanel, StackedSettingStacksTheRemarks) {
    const auto side = Panel({"--literature", keys[0], "--type", "6", "--dump"});
    const auto stacked = Panel({"--literature", keys[0], "--type", "6", "--dump", "--stacked"});
    ASSERT_EQ(side.status, 0);
    ASSERT_EQ(stacked.status, 0);
    EXPECT_EQ(side.split, "side");
    EXPECT_EQ(stacked.split, "stacked");
    // Checked first because at() throws on a missing id, which would hide which control was
    // absent.
    ASSERT_TRUE(side.controls.count(271) && stacked.controls.count(271));
    // Side by side the editor's title box is left of the list; stacked the list lies below it.
    ASSERT_TRUE(side.controls.count(111) && stacked.controls.count(111));
    EXPECT_LE(side.controls.at(271).right, side.controls.at(111).left);
    EXPECT_LE(stacked.controls.at(271).bottom, stacked.controls.at(111).top);
}

// Two runs: the first only dumps the page to find the row, the second clicks there and types. The
// new year is then checked in the page, in the data server and in the list.
TEST_F(DetailPanel, YearEditedInTheFieldsPageReachesServerAndList) {
    const auto layout = Panel({"--folder", folders[0], "--literature", keys[0], "--type", "1", "--dump"});
    ASSERT_EQ(layout.status, 0);
    ASSERT_TRUE(layout.fields.count("出版年"));
    // Rows 20 pixels high below the lock box and the header: row 0 at y 58, 出版年 is row 4.
    int yearRow = -1, i = 0;
    // Counts the "field" lines in printed order, since the fields map is sorted by label and
    // cannot tell a row's position.
    for (const auto& l : layout.lines) {
        const auto f = Fields(l);
        if (f[0] != "field") continue;
        if (f[2] == "出版年") yearRow = i;
        ++i;
    }
    ASSERT_GE(yearRow, 0);
    const std::string y = std::to_string(58 + 20 * yearRow);
    // With 出版年 in row 4 the click lands at y 58 + 20 * 4 = 138, and x 700 lies inside the panel.
    // No Enter is sent: the last click, on row 0, takes the focus from the editor, and that is
    // what must save the year.
    const auto run = Panel({"--folder", folders[0], "--literature", keys[0], "--type", "1", "--dump"},
                           "click 700 " + y + "\nkey ctrl+a\ntype 2019\nclick 700 58\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.fields.at("出版年"), "2019");
    EXPECT_EQ(Stored(keys[0])->sYear, L"2019");
    EXPECT_EQ(run.list.at(keys[0]), "2019") << "the list row after the data server's notice";
}

TEST_F(DetailPanel, RemarkSavedInTheRemarksPageIsStored) {
    const auto layout = Panel({"--literature", keys[0], "--type", "6", "--dump"});
    ASSERT_EQ(layout.status, 0);
    // The title box, the body box and the button that saves, clicked in that order below. Their
    // places come from this first run, because Centre() would turn a missing one into a click at 0
    // 0.
    ASSERT_TRUE(layout.controls.count(271) && layout.controls.count(272) && layout.controls.count(228));
    const auto run = Panel({"--literature", keys[0], "--type", "6", "--dump"},
                           "click " + layout.Centre(271) + "\ntype 甲\nclick " + layout.Centre(272) + "\ntype body\nclick " +
                               layout.Centre(228) + "\n");
    ASSERT_EQ(run.status, 0);
    std::shared_ptr<SLiteratureRelate> r;
    ASSERT_EQ(vault.sb().GetLiteratureAppendix(r, W(unit), W(kUser), W(keys[0]), -1), 0);
    // Line breaks at the end are dropped, as the comparison below is exact and they are no part of
    // the remark's content.
    std::wstring stored = r->sRemark;
    while (!stored.empty() && (stored.back() == L'\n' || stored.back() == L'\r')) stored.pop_back();
    EXPECT_EQ(stored, LR"(<RemarkInfo LastID="1"><RemarkData ID="1" Title="甲" Type="1">body</RemarkData></RemarkInfo>)");
}

// Calls the host directly, as Panel() would add --user and --unit and so repair some of these
// lines. The cases are: nothing at all, an option without its value, a record without its unit, a
// type that is no number, a refused size and an unknown option.
TEST_F(DetailPanel, BadArgumentsExitTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--user"}, {"--user", kUser, "--literature", "K"}, {"--user", kUser, "--type", "x"},
          {"--user", kUser, "--size", "10x10"}, {"--user", kUser, "--bogus"}}) {
        // Set anew for each case, so a 2 from the case before cannot pass for this one.
        int status = -1;
        vemo::test::ProgramOutput("host-gridview-panel", args, &status);
        EXPECT_EQ(status, 2);
    }
}

TEST_F(DetailPanel, ShownOnTheDisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import is missing";
    const auto dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    const fs::path headless = vemo::test::Root() / "headless.png";
    // RunDisplayed gets the complete command line, so user and unit are spelled out here; Panel()
    // adds them to snap itself. Apart from --snap the two runs must ask for the same thing, or the
    // pictures could not match.
    const std::vector<std::string> args{"--user", kUser, "--unit", unit, "--literature", keys[0], "--type", "3"};
    std::vector<std::string> snap = {"--literature", keys[0], "--type", "3", "--snap", headless.string()};
    ASSERT_EQ(Panel(snap).status, 0);
    // The snapshot is taken after a short wait, and the long wait behind it keeps the window open
    // once done.png is written.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-gridview-panel", args,
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    // Compares the whole 900 x 600 window, the list's half included, unlike the tests that use
    // PanelPixels().
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, dir / "done.png", 900, 600), 0);
}

}  // namespace

// Two programs take part: host-gridview-page shows the import dialog only to tell where its
// buttons are, then the panel's host opens the same dialog and is driven by clicks at those
// places.
TEST_F(DetailPanel, ImportDialogOfThePanelAddsItsRecordsToTheFolder) {
    const auto ris = vemo::test::Root() / "two.ris";
    vemo::test::WriteFile(ris,
                          "TY  - JOUR\r\nTI  - First paper\r\nAU  - Smith, John\r\nPY  - 2001\r\nER  - \r\n\r\n"
                          "TY  - BOOK\r\nTI  - Second book\r\nAU  - Doe, Jane\r\nPY  - 2002\r\nER  - \r\n");
    // Where the dialog's buttons are, from the page host's dump of the same dialog.
    unsetenv("VEMO_UI_SCRIPT");
    const auto layoutScript = vemo::test::Root() / "layout.txt";
    vemo::test::WriteFile(layoutScript, "wait 1\n");
    setenv("VEMO_UI_SCRIPT", layoutScript.c_str(), 1);
    int status = -1;
    const std::string layout = vemo::test::ProgramOutput(
        "host-gridview-page", {"import", "--user", kUser, "--unit", unit, "--folder", folders[1], "--dump"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    std::map<int, std::string> centre;
    for (const auto& l : Lines(layout)) {
        const auto f = Fields(l);
        // This host prints the rectangle as four separate fields, 3 to 6, rather than one with
        // commas as the panel's host does. Fields of 100, 40, 180 and 64 give the centre "140 52".
        if (f[0] == "control" && f.size() == 9)
            centre[std::atoi(f[1].c_str())] = std::to_string((std::atoi(f[3].c_str()) + std::atoi(f[5].c_str())) / 2) + " " +
                                              std::to_string((std::atoi(f[4].c_str()) + std::atoi(f[6].c_str())) / 2);
    }
    ASSERT_TRUE(centre.count(202) && centre.count(200)) << layout;
    // Counted before the import, so the check is on the growth by two and does not depend on what
    // the seed put in this folder.
    RecordList<SLiteratureInfo> before;
    ASSERT_EQ(vault.sb().GetLiteratureOfCategory(before, W(unit), W(kUser), W(folders[1]), -1, -1), 0);
    fs::remove(vemo::test::Root() / "messagebox.log");
    // The answer stands ahead of the clicks so that the path is ready when button 202 asks for a
    // file; button 200 then starts the import.
    const auto run = Panel({"--literature", keys[0], "--type", "1", "--import", folders[1], "--dump"},
                           "answer " + ris.string() + "\nclick " + centre[202] + "\nclick " + centre[200] + "\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "import\tdone"), run.lines.end());
    RecordList<SLiteratureInfo> after;
    ASSERT_EQ(vault.sb().GetLiteratureOfCategory(after, W(unit), W(kUser), W(folders[1]), -1, -1), 0);
    EXPECT_EQ(after.size(), before.size() + 2);
    // A set, because the order in which the folder's records come back does not matter. Equal
    // titles would merge here, which is why the count is checked separately above.
    std::set<std::wstring> titles;
    for (const auto& r : after) titles.insert(r->sTitle);
    EXPECT_TRUE(titles.count(L"First paper") && titles.count(L"Second book"));
    EXPECT_EQ(run.visible, "CPreviewDlg") << "the panel's page stays";
}
