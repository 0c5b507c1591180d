// 帮助 → "关于... F1" as a user reaches it: F1 on the main window (the frame host over the real
// data server, driven by a UI script) runs the about window modally over the frame; its picture
// shows the product, the version and the OK button, and OK ends it.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Gdi/AtlImage.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;
namespace fs = std::filesystem;

TEST_F(FrameVault, F1RunsTheAboutWindowOverTheFrameAndOkEndsIt) {
    const fs::path dir = vemo::test::Root() / "about";
    fs::create_directories(dir);
    const fs::path script = dir / "script.txt", trace = dir / "trace.txt", about = dir / "about.png",
                   after = dir / "after.png";
    // The window is 380 x 190 (its skin), OK 88 pixels in from the right and 40 up from the
    // bottom, 64 x 26.
    vemo::test::WriteFile(script, "key F1\nsnap " + about.string() + "\nclick 324 163\nsnap " + after.string() +
                                      "\nclose\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    int status = -1;
    const std::string out = Host({"--size", "1000x700"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    EXPECT_EQ(status, 0) << out;
    const std::string shown = vemo::test::ReadFile(trace);
    EXPECT_NE(shown.find("关于Vemo Lumio"), std::string::npos) << shown;

    // The snap is of the about window (the active one while it runs): its size, its texts in
    // the upper part, the OK button's caption in its place.
    CImage picture;
    ASSERT_TRUE(SUCCEEDED(picture.Load(about.wstring().c_str()))) << shown;
    EXPECT_EQ(picture.GetWidth(), 380);
    EXPECT_EQ(picture.GetHeight(), 190);
    namespace d = vemo::test::displayed;
    EXPECT_GT(d::DarkPixels(about, 24, 20, 200, 48), 60) << "the product's name";
    EXPECT_GT(d::DarkPixels(about, 24, 54, 200, 74), 30) << "the version";
    EXPECT_GT(d::DarkPixels(about, 292, 150, 356, 176), 10) << "确定";
    EXPECT_EQ(d::DarkPixels(about, 24, 124, 280, 148), 0) << "nothing between the text and the button";
    // After OK the frame is the active window again: the picture is the frame's.
    CImage frame;
    ASSERT_TRUE(SUCCEEDED(frame.Load(after.wstring().c_str())));
    EXPECT_EQ(frame.GetWidth(), 1000);

    // On a display the screen shows the same window.
    ASSERT_TRUE(d::Available()) << "xvfb-run or ImageMagick's import is missing";
    const fs::path screen = dir / "screen";
    fs::create_directories(screen);
    ASSERT_EQ(d::RunDisplayed(screen, vemo::test::TestBinDir() / "host-vemolumio-frame", {"--size", "1000x700"},
                              "key F1\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_GE(d::FindPicture(screen / "root.png", about, 60).first, 0) << vemo::test::ReadFile(screen / "stderr");
}
