// The main window over the real data server: its regions and panes for every title-bar and
// toolbar setting, drawn headless and on a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"
#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/Frame/LiteratureProp.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Frame/FrameLayout.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;

namespace {

constexpr int kW = 1280, kH = 800;

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

TEST_F(FrameVault, RegionsAndPanesFollowTheSettingsAndAreDrawn) {
    rv::SeedUnit(sb(), kUser, L"单元甲");
    const auto dir = vemo::test::Root();
    // The caption buttons as the skin's images measure them.
    frame_layout::SCaptionButtons buttons;
    for (SIZE& size : buttons.size) size = SIZE{28, 22};
    for (int F : {0, 1})
        for (int T : {0, 1}) {
            SCOPED_TRACE("F " + std::to_string(F) + " T " + std::to_string(T));
            const auto png = dir / ("frame" + std::to_string(F) + std::to_string(T) + ".png");
            int status = -1;
            const std::string out = Host({"--frame-set", std::to_string(F), "--toolbar-set", std::to_string(T),
                                          "--snap", png.string(), "--dump-layout"},
                                         &status);
            ASSERT_EQ(status, 0) << out;
            auto region = [&](int code) { return frame_layout::GetLayoutRect(code, kW, kH, F, T, buttons); };
            // The panes sit where the layout table puts them; hidden ones are empty.
            const auto panes = Dumped(out, "pane");
            EXPECT_EQ(panes.at("menubar"), RectText(region(frame_layout::kMenuBar)));
            EXPECT_EQ(panes.at("toolbar"), RectText(region(frame_layout::kToolbar)));
            EXPECT_EQ(panes.at("side"), RectText(region(frame_layout::kSideWindow)));
            EXPECT_EQ(panes.at("loginstate"), RectText(region(frame_layout::kLoginState)));
            EXPECT_EQ(panes.at("strip"), RectText(region(frame_layout::kTabHeader)));
            const int top = region(frame_layout::kTabHeader).bottom;
            EXPECT_EQ(panes.at("outer"), RectText(RECT{0, top, kW, kH}));
            // The tree starts 200 pixels wide; with no node chosen yet the property pane is hidden.
            EXPECT_EQ(panes.at("tree"), RectText(RECT{0, top, 200, kH}));
            EXPECT_EQ(panes.at("host"), RectText(RECT{202, top, kW, kH}));
            EXPECT_EQ(panes.at("prop"), "0,0,0,0");
            if (F == 0) EXPECT_EQ(std::stoul(Dumped(out, "style").begin()->first, nullptr, 16) & WS_CAPTION, 0u);

            const auto px = vemo::test::displayed::Rgb(png, 0, 0, kW, kH);
            ASSERT_EQ(px.size(), size_t(kW) * kH);
            auto at = [&](int x, int y) { return px[size_t(y) * kW + x]; };
            const int toolbarTop = F == 1 ? 29 : 38;
            EXPECT_EQ(at(700, 4), CSimpleFrame::kBand);
            // The menu bar's ground after its last button is the band's.
            EXPECT_EQ(at(region(frame_layout::kMenuBar).right - 8, F == 1 ? 12 : 18), CSimpleFrame::kBand);
            // Without the toolbar the tab strip takes its place.
            const COLORREF strip0 = OwerDrawControl::ViewTabLayout::kBackground;
            EXPECT_EQ(at(500, toolbarTop + 20), T == 1 ? CSimpleFrame::kToolbar : strip0);
            EXPECT_EQ(at(1002, toolbarTop + 20), T == 1 ? CSimpleFrame::kSideWindow : strip0);
            // The strip of local use: its link "点击登录" 90 pixels in, the band's ground after it.
            const RECT login = region(frame_layout::kLoginState);
            EXPECT_EQ(at(login.left + 92, login.top + 10), RGB(63, 150, 230));
            EXPECT_EQ(at(login.right - 10, login.top + 10), CSimpleFrame::kBand);
            // The close button's cross and the logo only with the drawn caption.
            EXPECT_EQ(at(1262, 12), F == 0 ? RGB(60, 70, 90) : CSimpleFrame::kBand);
            EXPECT_EQ(at(10, F == 0 ? 30 : 26), F == 0 ? RGB(63, 150, 230) : CSimpleFrame::kBand);
            // The strip: tab 0 ("功能导航") selected, its base line, the ground after the tabs.
            const RECT header = region(frame_layout::kTabHeader);
            const int strip = header.top;
            EXPECT_EQ(at(12, strip + 15), OwerDrawControl::ViewTabLayout::kSelectedTab);
            EXPECT_EQ(at(600, header.bottom - 1), OwerDrawControl::ViewTabLayout::kButtonFace);
            EXPECT_EQ(at(600, strip + 12), OwerDrawControl::ViewTabLayout::kBackground);
            // The tree's splitter bar.
            EXPECT_EQ(at(200, 400), RGB(213, 213, 213));
            EXPECT_EQ(at(201, 400), RGB(213, 213, 213));
            // The tree draws its nodes (dark caption text in its first row).
            int dark = 0;
            for (int y = top; y < top + 24; ++y)
                for (int x = 0; x < 200; ++x) {
                    const uint32_t c = at(x, y);
                    dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
                }
            EXPECT_GT(dark, 10);
        }
}

TEST_F(FrameVault, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    rv::SeedUnit(sb(), kUser, L"单元甲");
    vemo::test::TempDir dir("frame-xvfb");
    const auto headless = dir.path() / "headless.png";
    int status = -1;
    Host({"--frame-set", "1", "--toolbar-set", "1", "--snap", headless.string()}, &status);
    ASSERT_EQ(status, 0);
    const auto shown = dir.path() / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--size", "1280x800"}, "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", kW, kH), 0);
    const auto screen = vemo::test::displayed::Rgb(shown / "root.png", 0, 0, 1920, 1080);
    ASSERT_EQ(screen.size(), 1920u * 1080u);
    int toolbar = 0;
    for (uint32_t c : screen) toolbar += c == CSimpleFrame::kToolbar;
    EXPECT_GT(toolbar, 900 * 50);
}

TEST_F(FrameVault, AScriptedDragMovesTheTreesBarAndTheWindowClosesOnItsCommand) {
    rv::SeedUnit(sb(), kUser, L"单元甲");
    const auto dir = vemo::test::Root();
    // Toolbar and title bar: the tree starts below the strip at y 107; its bar lies at x 200-201.
    vemo::test::WriteFile(dir / "drag.txt", "drag 201 400 451 400\nsnap " + (dir / "dragged.png").string() +
                                                "\ndrag 451 400 20 400\nsnap " + (dir / "min.png").string() +
                                                "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "drag.txt").c_str(), 1);
    int status = -1;
    Host({"--frame-set", "1", "--toolbar-set", "1", "--size", "1280x800"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    const auto px = vemo::test::displayed::Rgb(dir / "dragged.png", 0, 0, kW, kH);
    ASSERT_EQ(px.size(), size_t(kW) * kH);
    EXPECT_EQ(px[400 * kW + 450], RGB(213, 213, 213));
    EXPECT_NE(px[400 * kW + 200], RGB(213, 213, 213));
    // Dragged far left, the tree keeps its 200 pixels.
    const auto min = vemo::test::displayed::Rgb(dir / "min.png", 0, 0, kW, kH);
    ASSERT_EQ(min.size(), size_t(kW) * kH);
    EXPECT_EQ(min[400 * kW + 200], RGB(213, 213, 213));
    EXPECT_NE(min[400 * kW + 450], RGB(213, 213, 213));
}

TEST_F(FrameVault, TheFirstRecordChosenInTheListOpensTheDetailsBelowIt) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元甲");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"第一篇";
    r->sDOI = L"10.1/first";
    rv::SeedRecord(sb(), kUser, unit, folder, r);
    // The last session ended on the folder: its list shows at the start.
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    SExitState last;
    last.vunGuid = unit;
    last.type = eItemFolder;
    last.objGuid = folder;
    SaveExitStateText(kUser, EncodeExitState(last));
    const auto dir = vemo::test::Root();
    // The list starts at x 202, y 107: its search bar, its header, then the first row.
    vemo::test::WriteFile(dir / "choose.txt", "snap " + (dir / "before.png").string() + "\nclick 600 190\nsnap " +
                                                  (dir / "chosen.png").string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "choose.txt").c_str(), 1);
    int status = -1;
    Host({"--frame-set", "1", "--toolbar-set", "1", "--size", "1280x800"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    const auto before = vemo::test::displayed::Rgb(dir / "before.png", 0, 0, kW, kH);
    const auto chosen = vemo::test::displayed::Rgb(dir / "chosen.png", 0, 0, kW, kH);
    ASSERT_EQ(before.size(), size_t(kW) * kH);
    ASSERT_EQ(chosen.size(), size_t(kW) * kH);
    auto at = [&](const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * kW + x]; };
    // Before: the closed details' bar at the bottom with its "open" arrow.
    EXPECT_EQ(at(before, 300, kH - 3), RGB(213, 213, 213));
    // After: the bar 300 pixels above the bottom, the details' ground below it.
    EXPECT_EQ(at(chosen, 300, kH - 303), RGB(213, 213, 213));
    EXPECT_NE(at(chosen, 600, kH - 100), at(before, 600, kH - 100));
    int arrow = 0;
    for (int y = kH - 306; y < kH - 300; ++y)
        for (int x = kW / 2 - 6; x < kW / 2 + 6; ++x) arrow += at(chosen, x, y) == RGB(63, 150, 230);
    EXPECT_GT(arrow, 8);
}
