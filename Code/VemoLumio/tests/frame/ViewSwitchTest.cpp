// Going from view to view in the main window and from page to page of the record's details:
// after every switch the window shows what the same view drawn afresh shows (nothing left of
// the view before), headless and on a display; and the main window's standard walk shown on a
// display matches its headless pictures step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/System/Path.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 1280, kH = 800;

// The views reached by a click (1280 x 800, the toolbar shown): the navigation tree's nodes,
// each showing its view in the navigation tab, and the tabs of the strip.
struct SView {
    const char* name;
    int x, y;
    bool tab;  // a tab of the strip (else a node of the tree, in the navigation tab)
};
constexpr SView kNodes[] = {
    {"folder", 96, 161, false}, {"notes", 90, 183, false}, {"unit", 77, 139, false},
    {"temp", 64, 205, false},   {"bin", 58, 249, false},
};
constexpr SView kSearchTab{"search", 108, 94, true}, kRecordTab{"record", 167, 94, true}, kNaviTab{"navi", 40, 94, true};
// The record's detail pages below the folder's list, by their tabs.
constexpr SView kPages[] = {
    {"push", 45, 512, true},   {"fields", 120, 512, true}, {"preview", 197, 512, true}, {"abstract", 261, 512, true},
    {"property", 313, 512, true}, {"attach", 365, 512, true}, {"remark", 417, 512, true},
};

// Every ordered pair of n places once, as one walk from place 0 back to it: n prime, the
// steps of each stride k go round all places (0, k, 2k, ... mod n).
std::vector<int> EveryPair(int n) {
    std::vector<int> walk{0};
    for (int k = 1; k < n; ++k)
        for (int i = 1; i <= n; ++i) walk.push_back(i * k % n);
    return walk;
}

// A step of a walk: the click, then the window as it shows after it and as drawn afresh.
struct SStep {
    std::string what;
    int x, y;
};

std::string Script(const std::vector<SStep>& steps, const fs::path& dir, const std::string& start) {
    std::string script = start;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string n = std::to_string(i);
        script += "click " + std::to_string(steps[i].x) + " " + std::to_string(steps[i].y) + "\nwait 100\nsnap " +
                  (dir / ("shown" + n + ".png")).string() + "\nredraw\nsnap " + (dir / ("fresh" + n + ".png")).string() + "\n";
    }
    return script;
}

// The animated picture of the 文献推送 page's waiting window: its own thread draws each frame
// at the picture's own pace, not the window's painting, so it is left out of the comparison.
constexpr RECT kWaitPicture{496, 640, 650, 692};

// The steps whose picture differs from the same view drawn afresh, with how many pixels.
std::vector<std::string> Stale(const std::vector<SStep>& steps, const fs::path& dir) {
    std::vector<std::string> out;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string n = std::to_string(i);
        const auto shown = vemo::test::displayed::Rgb(dir / ("shown" + n + ".png"), 0, 0, kW, kH);
        // A fresh drawing written to the same bytes is the same pixels.
        if (!shown.empty() && vemo::test::displayed::SameBytes(dir / ("shown" + n + ".png"), dir / ("fresh" + n + ".png")))
            continue;
        const auto fresh = vemo::test::displayed::Rgb(dir / ("fresh" + n + ".png"), 0, 0, kW, kH);
        if (shown.empty() || shown.size() != fresh.size()) {
            out.push_back(steps[i].what + " no picture");
            continue;
        }
        int d = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const POINT p{x, y};
                const size_t at = static_cast<size_t>(y) * kW + x;
                d += shown[at] != fresh[at] && !PtInRect(&kWaitPicture, p);
            }
        if (d != 0) out.push_back(steps[i].what + " " + std::to_string(d));
    }
    return out;
}

// From a list with its record chosen and the record read in its tab: every view to every
// other (the tree's nodes among themselves, each node to the search and the record tab and
// back, the two tabs to each other).
std::vector<SStep> ViewSteps() {
    std::vector<SStep> steps;
    const auto to = [&](const SView& from, const SView& v) { steps.push_back({std::string(from.name) + " > " + v.name, v.x, v.y}); };
    std::vector<bool> visited(std::size(kNodes), false);
    const std::vector<int> walk = EveryPair(static_cast<int>(std::size(kNodes)));
    for (size_t i = 0; i < walk.size(); ++i) {
        const SView& node = kNodes[walk[i]];
        if (i > 0) to(kNodes[walk[i - 1]], node);
        if (visited[static_cast<size_t>(walk[i])]) continue;
        visited[static_cast<size_t>(walk[i])] = true;
        // The tabs from this node and back to it.
        to(node, kSearchTab);
        steps.push_back({std::string("search > ") + node.name, kNaviTab.x, kNaviTab.y});
        to(node, kRecordTab);
        steps.push_back({std::string("record > ") + node.name, kNaviTab.x, kNaviTab.y});
        if (i == 0) {
            to(node, kSearchTab);
            to(kSearchTab, kRecordTab);
            to(kRecordTab, kSearchTab);
            steps.push_back({std::string("search > ") + node.name, kNaviTab.x, kNaviTab.y});
        }
    }
    return steps;
}

// The folder's list with its record chosen: every detail page to every other.
std::vector<SStep> PageSteps() {
    std::vector<SStep> steps;
    const std::vector<int> walk = EveryPair(static_cast<int>(std::size(kPages)));
    for (size_t i = 1; i < walk.size(); ++i)
        steps.push_back({std::string(kPages[walk[i - 1]].name) + " > " + kPages[walk[i]].name, kPages[walk[i]].x,
                         kPages[walk[i]].y});
    return steps;
}

// The record chosen in the folder's list (its details open below it, on their first page),
// read in its tab, and the navigation tab again.
const char kOpenRecord[] = "click 600 190\nwait 300\nclick 600 190 double\nwait 1500\nclick 40 94\nwait 300\n"
                           "click 45 512\nwait 100\n";

class ViewSwitch : public FrameVault {
protected:
    // A unit with a folder holding one record with its PDF; the last session ended on the
    // folder, so that its list shows at the start.
    void SetUp() override {
        FrameVault::SetUp();
        unit = rv::SeedUnit(sb(), kUser, L"单元甲");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        const auto pdf = vemo::test::Root() / "essay.pdf";
        ASSERT_TRUE(vemo::platform::reader::testing::WriteTextPdf(pdf.string(), 2, 595, 842, "Germany TUD Contest essay"));
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"第一篇";
        r->sDOI = L"10.1/first";
        r->sPath = vemo::text::Utf8ToWide(pdf.string());
        record = rv::SeedRecord(sb(), kUser, unit, folder, r);
        std::shared_ptr<SLiteratureInfo> stored;
        ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, record, -1, -1), 0);
        const fs::path copy = vemo::platform::NativePath(stored->sPath);
        if (copy != pdf) {
            fs::create_directories(copy.parent_path());
            fs::copy_file(pdf, copy, fs::copy_options::overwrite_existing);
        }
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        SExitState last;
        last.vunGuid = unit;
        last.type = eItemFolder;
        last.objGuid = folder;
        SaveExitStateText(kUser, EncodeExitState(last));
    }
    // Runs the main window headless with the script, its timers on the script's clock (so that
    // an animation stands still between a snap and the next).
    void Walk(const std::string& script) {
        const fs::path file = vemo::test::Root() / "walk.txt";
        vemo::test::WriteFile(file, script);
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        setenv("VEMO_FAKE_CLOCK", "1", 1);
        int status = -1;
        const std::string out = Host({"--frame-set", "1", "--toolbar-set", "1", "--size", "1280x800"}, &status);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_FAKE_CLOCK");
        ASSERT_EQ(status, 0) << out;
    }
    std::wstring unit, folder, record;
};

}  // namespace

TEST_F(ViewSwitch, EveryViewAfterEveryOtherShowsWhatItsOwnDrawingShows) {
    const fs::path dir = vemo::test::Root() / "views";
    fs::create_directories(dir);
    const std::vector<SStep> steps = ViewSteps();
    ASSERT_GE(steps.size(), 7u * 6u);
    Walk(Script(steps, dir, kOpenRecord) + "close\n");
    EXPECT_EQ(Stale(steps, dir), std::vector<std::string>{});
}

TEST_F(ViewSwitch, EveryDetailPageAfterEveryOtherShowsWhatItsOwnDrawingShows) {
    const fs::path dir = vemo::test::Root() / "pages";
    fs::create_directories(dir);
    const std::vector<SStep> steps = PageSteps();
    ASSERT_EQ(steps.size(), 7u * 6u);
    Walk(Script(steps, dir, kOpenRecord) + "close\n");
    EXPECT_EQ(Stale(steps, dir), std::vector<std::string>{});
}

// The same on a display: each switch of view or of detail page shows what the view drawn
// afresh shows.
TEST_F(ViewSwitch, OnADisplayEveryViewAfterEveryOtherShowsWhatItsOwnDrawingShows) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    std::vector<SStep> steps = ViewSteps();
    // Back at the folder, where the walk of views ends: the detail pages.
    const std::vector<SStep> pages = PageSteps();
    steps.insert(steps.end(), pages.begin(), pages.end());
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--frame-set", "1", "--toolbar-set", "1", "--size", "1280x800"},
                                                  Script(steps, dir, kOpenRecord) + "snap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(Stale(steps, dir), std::vector<std::string>{}) << vemo::test::ReadFile(dir / "stderr");
}

// The main window's walk as a user takes it: the folder's list, its record chosen, three of its
// detail pages, the record's PDF read in its tab and a phrase highlighted in it, the unit's
// notes, back to the folder. Shown on a display, each step's picture is the headless one pixel
// for pixel (the same drawing code paints both), but for what runs on a clock of its own: the
// waiting window's animated picture, drawn by its own thread at its own pace, and the note's
// time of making; and the screen at the end shows the window's last picture.
TEST_F(ViewSwitch, TheWalkShownOnADisplayMatchesItsHeadlessPictures) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::vector<SStep> steps = {
        {"the record chosen", 600, 190}, {"引文预览", 197, 512}, {"附件", 365, 512}, {"题录信息", 120, 512},
    };
    const auto walk = [&](const fs::path& dir) {
        auto snap = [&](const std::string& name) { return "snap " + (dir / name).string() + "\n"; };
        std::string script = snap("list.png");
        for (size_t i = 0; i < steps.size(); ++i)
            script += "click " + std::to_string(steps[i].x) + " " + std::to_string(steps[i].y) + "\nwait 300\n" +
                      snap("step" + std::to_string(i) + ".png");
        // Read in its tab; the title line of page 1 selected by a drag and highlighted (高亮); the
        // replay goes on once the note the highlight made is shown and chosen.
        script += "click 600 190 double\nwait 2000\n" + snap("read.png") + "drag 150 442 580 442\nwait 300\n" +
                  "click 398 55\nwait 300\n" + snap("highlight.png") + "click 40 94\nwait 300\nclick 90 183\nwait 800\n" +
                  snap("notes.png") + "click 96 161\nwait 800\n" + snap("folder.png");
        return script;
    };
    // Both runs start from the same data: the walk reads the record and makes a note, so the
    // root's files (the data server's folder, the unit files, the registry, what the program
    // made) are put back between them; the window layer's live state and the pictures stay.
    const fs::path root = vemo::test::Root();
    const std::vector<std::string> kept = {"mutex", "locks", "window", "head", "walk-shown"};
    const auto ours = [&](const fs::path& p) {
        return std::find(kept.begin(), kept.end(), p.filename().string()) == kept.end();
    };
    const auto any = [](const fs::path&) { return true; };
    vemo::test::TempDir saved("walk-state");
    vault.Stop();
    ASSERT_TRUE(CopyWhole(root, saved.path(), ours, [&] { return Entries(saved.path(), any); }))
        << "the root's files could not be copied";
    std::string why;
    ASSERT_TRUE(vault.Start(root.string(), &why)) << why;
    const fs::path head = root / "head";
    fs::create_directories(head);
    Walk(walk(head) + "close\n");
    vault.Stop();
    const std::vector<fs::path> made = Entries(root, ours);
    const bool restored = CopyWhole(saved.path(), root, any, [&] { return made; });
    ASSERT_TRUE(restored) << "the first run's files could not be put back";
    ASSERT_TRUE(vault.Start(root.string(), &why)) << why;
    const fs::path shown = root / "walk-shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--frame-set", "1", "--toolbar-set", "1", "--size", "1280x800"},
                                                  walk(shown) + "snap done.png\nwait 600000\n"),
              0);
    std::vector<std::string> pictures{"list.png"};
    for (size_t i = 0; i < steps.size(); ++i) pictures.push_back("step" + std::to_string(i) + ".png");
    for (const char* n : {"read.png", "highlight.png", "notes.png", "folder.png"}) pictures.push_back(n);
    // Besides the waiting window's picture, the note list's one note shows when it was made,
    // which each run stamps with its own clock: that text is left out of the notes' picture.
    const RECT madeAt{990, 194, 1118, 216};
    for (const std::string& name : pictures) {
        const RECT skip = name == "notes.png" ? madeAt : RECT{0, 0, 0, 0};
        const auto a = vemo::test::displayed::Rgb(head / name, 0, 0, kW, kH);
        ASSERT_EQ(a.size(), size_t(kW) * kH) << name;
        // The same bytes are the same pixels.
        if (vemo::test::displayed::SameBytes(head / name, shown / name)) continue;
        const auto b = vemo::test::displayed::Rgb(shown / name, 0, 0, kW, kH);
        ASSERT_EQ(b.size(), a.size()) << name;
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                differ += a[size_t(y) * kW + x] != b[size_t(y) * kW + x] && !PtInRect(&kWaitPicture, POINT{x, y}) &&
                          !PtInRect(&skip, POINT{x, y});
        std::string kept;
        if (differ != 0) {
            // Both pictures are kept beside the test's build, for a look at what differs.
            const fs::path dir = vemo::test::BinDir().parent_path() / "Testing" / "walk-pictures";
            std::error_code ec;
            fs::create_directories(dir, ec);
            fs::copy_file(head / name, dir / ("headless-" + name), fs::copy_options::overwrite_existing, ec);
            fs::copy_file(shown / name, dir / ("shown-" + name), fs::copy_options::overwrite_existing, ec);
            kept = " (headless- and shown-" + name + " in " + dir.string() + ")";
        }
        EXPECT_EQ(differ, 0) << name << kept;
    }
    // The PDF's phrase is tinted after 高亮, not before.
    const auto tinted = [&](const fs::path& f) {
        int n = 0;
        for (uint32_t p : vemo::test::displayed::Rgb(f, 150, 425, 430, 35))
            n += std::max({GetRValue(p), GetGValue(p), GetBValue(p)}) - std::min({GetRValue(p), GetGValue(p), GetBValue(p)}) > 60;
        return n;
    };
    EXPECT_GT(tinted(head / "highlight.png"), tinted(head / "read.png") + 1000);
    // The tint is the selection's too: the note the highlight made is what shows it was made, a
    // card in the unit's notes.
    EXPECT_GT(vemo::test::displayed::DarkPixels(head / "notes.png", 212, 195, 900, 245), 100) << "the highlight made no note";
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 60).first, -1)
        << "the screen does not show the window's last picture";
}

// Going from view to view as a user does: a folder's list with a record chosen, the record read
// in its tab, back to the navigation tab, the unit's notes, back to the folder. The tree that
// comes back shows what it showed before, nothing of the reading tab that covered it, and the
// folder's list heads its rows again, nothing of the notes' view.
TEST_F(ViewSwitch, ViewsThatComeBackShowNothingOfTheViewsBefore) {
    const auto dir = vemo::test::Root();
    auto snap = [&](const char* name) { return "snap " + (dir / name).string() + "\n"; };
    // The list from x 202, y 107, its first row at y 190; the tab strip at y 82 to 107; the
    // tree's rows from y 107: the units' root, the unit, its folder, its notes.
    Walk("click 600 190\nwait 300\n" + snap("chosen.png") + "click 600 190 double\nwait 1500\n" + snap("read.png") +
         "click 40 94\nwait 500\n" + snap("back.png") + "click 90 183\nwait 800\n" + snap("notes.png") +
         "click 90 161\nwait 800\n" + snap("folder.png") + "close\n");
    auto part = [&](const char* name, int x, int y, int w, int h) { return vemo::test::displayed::Rgb(dir / name, x, y, w, h); };
    const auto tree = part("chosen.png", 0, 107, 200, kH - 107);
    ASSERT_FALSE(tree.empty());
    // The reading tab covered the tree and the list.
    EXPECT_NE(part("read.png", 0, 107, 200, kH - 107), tree) << "the record was not read in its tab";
    EXPECT_EQ(part("back.png", 0, 107, 200, kH - 107), tree) << "the tree shows what the reading tab drew";
    // Under the reading view the details keep their room and show the record read, as they
    // showed it under the list: not an empty band.
    const auto details = part("chosen.png", 0, 500, kW, kH - 500);
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(part("read.png", 0, 500, kW, kH - 500), details) << "the details under the reading view";
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "read.png", 0, 520, kW, kH), 500);
    // The notes' view in the list's place; back at the folder, the list's head is the list's.
    const auto head = part("chosen.png", 202, 107, kW - 202, 40);
    EXPECT_NE(part("notes.png", 202, 107, kW - 202, 40), head) << "the notes were not shown";
    EXPECT_EQ(part("folder.png", 202, 107, kW - 202, 40), head) << "the list's head shows the notes' view";
}

// A PDF read with a phrase selected and the reader's side pane shown (显示目录): the navigation
// tab then, and each view from it and back, shows what the view drawn afresh shows, nothing of
// the reader's panes.
TEST_F(ViewSwitch, AfterReadingWithTheSidePaneTheNavigationTabShowsNothingOfTheReadersPanes) {
    const fs::path dir = vemo::test::Root() / "after-reading";
    fs::create_directories(dir);
    const std::vector<SStep> steps = {
        {"record > navi", kNaviTab.x, kNaviTab.y}, {"navi > notes", 90, 183},
        {"notes > folder", 96, 161},               {"folder > record", kRecordTab.x, kRecordTab.y},
        {"record > navi again", kNaviTab.x, kNaviTab.y},
    };
    const std::string read = "click 600 190\nwait 300\nclick 600 190 double\nwait 2000\ndrag 150 442 580 442\nwait 300\n"
                             "click 131 55\nwait 800\nsnap " + (dir / "pane.png").string() + "\n";
    Walk(Script(steps, dir, read) + "close\n");
    // The side pane was shown left of the document, where the tree shows in the navigation tab.
    const auto tree = vemo::test::displayed::Rgb(dir / "shown0.png", 0, 107, 200, kH - 500);
    ASSERT_FALSE(tree.empty());
    EXPECT_NE(vemo::test::displayed::Rgb(dir / "pane.png", 0, 107, 200, kH - 500), tree) << "no side pane was shown";
    EXPECT_EQ(Stale(steps, dir), std::vector<std::string>{});
}

// The citation preview stands 16 pixels inside the details' page area: after the record's
// fields (题录信息, the first page), its margins show the pane's ground, nothing of the fields
// page they covered (its check box line above, the field names at the left).
TEST_F(ViewSwitch, TheCitationPreviewsMarginsShowNothingOfThePageBefore) {
    const auto dir = vemo::test::Root();
    auto snap = [&](const char* name) { return "snap " + (dir / name).string() + "\n"; };
    Walk("click 600 190\nwait 300\nclick 120 512\nwait 300\n" + snap("fields.png") + "click 197 512\nwait 300\n" +
         snap("preview.png") + "close\n");
    // The page area from (0, 525) to the window's right and bottom edges; the preview from
    // (16, 541).
    const auto dark = [&](const char* name, int left, int top, int right, int bottom) {
        return vemo::test::displayed::DarkPixels(dir / name, left, top, right, bottom);
    };
    const RECT left{0, 541, 15, kH - 17}, top{16, 525, kW - 17, 540};
    ASSERT_GT(dark("fields.png", left.left, left.top, left.right, left.bottom), 50) << "the fields page shows no names";
    ASSERT_GT(dark("fields.png", top.left, top.top, top.right, top.bottom), 50) << "the fields page shows no check box line";
    EXPECT_EQ(dark("preview.png", left.left, left.top, left.right, left.bottom), 0) << "the left margin";
    EXPECT_EQ(dark("preview.png", top.left, top.top, top.right, top.bottom), 0) << "the top margin";
}
