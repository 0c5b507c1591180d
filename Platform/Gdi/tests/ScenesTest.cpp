// The probe's scenes: what host-uiprobe shows in its window (written headless to PNG) is what
// the same scene draws into a memory context, pixel for pixel, and what the screen shows when
// the probe runs on an X server.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/Scenes.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs host-uiprobe as a separate program for a named scene and counts the pixels in which its
// picture differs from a reference; a single one fails the test. ExpectSameAsProbe compares the
// probe's PNG with the scene function called in this process. The last test compares two runs of
// the probe, one headless and one on a display. Both check the picture sizes before they compare
// pixels.
void ExpectSameAsProbe(const std::string& scene, void (*draw)(HDC, const RECT&)) {
    const auto dir = vemo::test::Root() / scene;
    std::filesystem::create_directories(dir);
    const auto script = dir / "script.txt";
    const auto png = dir / "probe.png";
    vemo::test::WriteFile(script, "close\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    const int rc = vemo::test::RunProgram("host-uiprobe", {"--scene", scene, "--png", png.string()});
    // Cleared before rc is checked, because a failed ASSERT returns at once and would leave the
    // variable set for later tests.
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(rc, 0);
    cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
    // Cairo returns a surface even when the file cannot be read, so the status is checked before
    // the size is used.
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    const int w = cairo_image_surface_get_width(shot), h = cairo_image_surface_get_height(shot);
    ASSERT_EQ(w, 400);
    ASSERT_EQ(h, 300);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(dc, bm);
    draw(dc, RECT{0, 0, w, h});
    int differing = 0, coloured = 0;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot);
        for (int x = 0; x < w; ++x) {
            uint32_t px;
            std::memcpy(&px, row + 4 * x, 4);
            // Cairo holds red in bits 16 to 23, whereas COLORREF has it lowest: 0x00FF0000 becomes
            // RGB(255, 0, 0), which is 0x000000FF.
            const COLORREF shown = RGB((px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff);
            differing += shown != GetPixel(dc, x, y);
            coloured += shown != RGB(255, 255, 255);
        }
    }
    EXPECT_EQ(differing, 0) << scene;
    // Two blank pictures would match as well, so more than 2000 of the 120000 pixels must not be
    // white.
    EXPECT_GT(coloured, 2000) << scene;  // the scene drew something
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    cairo_surface_destroy(shot);
}

}  // namespace

// The name picks the scene in the probe and the function draws it here, so the two must belong
// together.
TEST(GdiScenes, ShapesInTheProbeWindowAreTheHeadlessPixels) {
    ExpectSameAsProbe("shapes", vemo::platform::gdi::DrawShapesScene);
}

TEST(GdiScenes, TextInTheProbeWindowIsTheHeadlessPixels) {
    ExpectSameAsProbe("text", vemo::platform::gdi::DrawTextScene);
}

TEST(GdiScenes, ImagesInTheProbeWindowAreTheHeadlessPixels) {
    ExpectSameAsProbe("images", vemo::platform::gdi::DrawImagesScene);
}

TEST(GdiScenes, TheScreenShowsTheHeadlessPixelsOfEachScene) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    for (const std::string scene : {"shapes", "text", "images"}) {
        SCOPED_TRACE(scene);
        const auto dir = vemo::test::Root() / ("shown-" + scene);
        std::filesystem::create_directories(dir);
        vemo::test::WriteFile(dir / "headless.txt", "close\n");
        setenv("VEMO_UI_SCRIPT", (dir / "headless.txt").c_str(), 1);
        setenv("VEMO_HEADLESS", "1", 1);
        ASSERT_EQ(vemo::test::RunProgram("host-uiprobe", {"--scene", scene, "--png", (dir / "headless.png").string()}),
                  0);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_HEADLESS");
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", scene},
                                                      "snap done.png\nwait 600000\n"),
                  0);
        // Makes sure the second run used a GTK display, without which the comparison would say
        // nothing about the screen.
        ASSERT_NE(vemo::test::ReadFile(dir / "stderr").find("display gtk"), std::string::npos)
            << vemo::test::ReadFile(dir / "stderr");
        // The probe's client area is at 100,100 on the screen.
        const auto shown = vemo::test::displayed::Rgb(dir / "root.png", 100, 100, 400, 300);
        const auto drawn = vemo::test::displayed::Rgb(dir / "headless.png", 0, 0, 400, 300);
        ASSERT_EQ(drawn.size(), 400u * 300u);
        // The loop indexes both arrays by the size of drawn, so a shorter capture has to stop the
        // test here.
        ASSERT_EQ(shown.size(), drawn.size());
        size_t differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i) differing += shown[i] != drawn[i];
        EXPECT_EQ(differing, 0u);
    }
}
