// The progress window drawn: headless, its client area as host-docbridge-run snaps it (the skin's
// bar 10 pixels in, filled to the shown value); on an X display (Xvfb), the same window on the
// screen.
#include <gtest/gtest.h>

#include "Code/DocBridge/tests/BridgeSupport.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"

using namespace bridge_test;
namespace displayed = vemo::test::displayed;

namespace {

constexpr uint32_t kBar = RGB(63, 150, 230);    // the skin's colour 143
constexpr uint32_t kTrack = RGB(245, 245, 245);  // the skin's colour 145

class BridgeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(m_vault.Start(vemo::test::Root().string(), &why)) << why;
        RunFolder();
    }
    recordvault_test::VaultWithSwitchboard m_vault;
};

// The size of a PNG.
std::pair<int, int> SizeOf(const fs::path& png) {
    CImage image;
    if (FAILED(image.Load(png.wstring().c_str()))) return {0, 0};
    return {image.GetWidth(), image.GetHeight()};
}

TEST_F(BridgeWindow, TheBarShowsTheValue) {
    for (int value : {35, 80, 100}) {
        const fs::path snap = vemo::test::Root() / ("bar" + std::to_string(value) + ".png");
        const fs::path hold = vemo::test::Root() / "release";
        EXPECT_EQ(RunBridge({"--op", "9", "--caption", "进入Word撰写...", "--snap", snap.string()},
                      {{"VEMO_HEADLESS", "1"}, {"VEMO_TEST_PROGRESS", std::to_string(value)}}),
                  "1\n");
        ASSERT_TRUE(fs::exists(snap));
        const auto [width, height] = SizeOf(snap);
        // 200 x 20 dialog units of an 8-point "MS Shell Dlg" dialog.
        EXPECT_GT(width, 280);
        EXPECT_GT(height, 25);
        const int barLeft = 10, barWidth = width - 20, middle = height / 2;
        const auto row = displayed::Rgb(snap, 0, middle, width, 1);
        ASSERT_EQ(row.size(), static_cast<size_t>(width));
        int filled = 0, track = 0;
        for (int x = barLeft; x < barLeft + barWidth; ++x) {
            filled += row[static_cast<size_t>(x)] == kBar;
            track += row[static_cast<size_t>(x)] == kTrack;
        }
        EXPECT_EQ(filled, barWidth * value / 100) << value;
        EXPECT_EQ(track, barWidth - barWidth * value / 100) << value;
        // The filled part starts at the bar's left edge; outside the bar lies the dialog's face.
        EXPECT_EQ(row[static_cast<size_t>(barLeft)], kBar);
        EXPECT_NE(row[static_cast<size_t>(barLeft - 1)], kBar);
        EXPECT_NE(row[static_cast<size_t>(barLeft - 1)], kTrack);
        const auto top = displayed::Rgb(snap, barLeft, 9, 1, 2);
        EXPECT_NE(top[0], kBar);
        EXPECT_EQ(top[1], kBar);
    }
}

TEST_F(BridgeWindow, ShownOnAnXDisplay) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or import missing";
    const fs::path dir = vemo::test::Root() / "display";
    fs::create_directories(dir);
    const fs::path never = dir / "never";
    const std::string script = "wait 1500\nsnap done.png\nwait 60000\n";
    // The worker double waits after its progress, so the window stays up while the screen is taken.
    setenv("VEMO_TEST_PROGRESS", "35", 1);
    setenv("VEMO_TEST_WAIT_AFTER_FILE", never.string().c_str(), 1);
    displayed::RunDisplayed(dir, RunFolder() / "host-docbridge-run", {"--op", "9", "--caption", "进入Word撰写..."}, script);
    unsetenv("VEMO_TEST_PROGRESS");
    unsetenv("VEMO_TEST_WAIT_AFTER_FILE");
    ASSERT_TRUE(fs::exists(dir / "done.png")) << vemo::test::ReadFile(dir / "stderr");
    ASSERT_TRUE(fs::exists(dir / "root.png"));
    // The window's client area (bar at 35) is on the screen, and its caption bar above it.
    const auto [x, y] = displayed::FindPicture(dir / "root.png", dir / "done.png", SizeOf(dir / "done.png").second);
    ASSERT_GE(x, 0) << "the progress window is not on the screen";
    const auto row = displayed::Rgb(dir / "done.png", 0, SizeOf(dir / "done.png").second / 2,
                                    SizeOf(dir / "done.png").first, 1);
    int filled = 0;
    for (uint32_t c : row) filled += c == kBar;
    EXPECT_EQ(filled, (SizeOf(dir / "done.png").first - 20) * 35 / 100);
    // The caption is the one given (Xvfb runs no window manager to draw it).
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    EXPECT_NE(trace.find("进入Word撰写..."), std::string::npos) << trace;
    // The double still waits: it goes with the test's root.
    vemo::test::EndProcessesOfRoot(vemo::test::Root());
}

}  // namespace
