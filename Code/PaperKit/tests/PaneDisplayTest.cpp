// The panes on a display (Xvfb, GTK): each shown by the test host as it is drawn headless, and
// found on the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/PaperKit/tests/PaneFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace paperkit_test;

namespace {

class PaneDisplay : public PaneVault {
protected:
    void SetUp() override {
        if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
        Seed(1, 2, 2);
        if (HasFatalFailure()) return;
        dir = vemo::test::Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
    }
    // The host headless with --snap, then on the display; the shown window equals the headless
    // picture (its first `rows` rows when only those must agree) and is found on the screen.
    void ShowBoth(const std::vector<std::string>& args, int width, int height) {
        int status = -1;
        std::vector<std::string> headless = args;
        headless.push_back("--snap");
        headless.push_back((dir / "headless.png").string());
        RunHost(headless, &status);
        ASSERT_EQ(status, 0);
        const auto shown = dir / "shown";
        std::filesystem::create_directories(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-paperkit-pane", args,
                                                      "wait 300\nsnap done.png\nwait 600000\n"),
                  0);
        EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", shown / "done.png", width, height), 0);
        EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", dir / "headless.png", 60).first, -1);
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(PaneDisplay, TheCitationPreview) {
    ShowBoth({"preview", "--user", kUser, "--unit", Unit(), "--literature", Record(0, 0, 0) + "," + Record(0, 1, 1)}, 600, 400);
}

TEST_F(PaneDisplay, TheFilePane) {
    ShowBoth({"fileprop", "--user", kUser, "--unit", Unit(), "--literature", Record(0, 0, 1)}, 600, 400);
}

TEST_F(PaneDisplay, TheSelectionList) {
    vemo::test::WriteFile(dir / "c.jsonl", "{\"sTitle\":\"候选一\",\"sStyle\":\"3\"}\n{\"sTitle\":\"候选二\",\"sStyle\":\"11\"}\n");
    ShowBoth({"select", "--user", kUser, "--unit", Unit(), "--literature", Record(0, 0, 0), "--candidates",
              (dir / "c.jsonl").string()},
             600, 400);
}

TEST_F(PaneDisplay, TheWaitWindowsTextAndPicture) {
    // The picture moves with its frames: the screen shows the text beside a drawn picture.
    const auto shown = dir / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-paperkit-pane", {"wait"},
                                                  "wait 500\nsnap done.png\nwait 600000\n"),
              0);
    const auto px = vemo::test::displayed::Rgb(shown / "done.png", 0, 0, 600, 400);
    ASSERT_EQ(px.size(), 600u * 400u);
    int inked = 0, pictured = 0;
    for (int y = 185; y < 215; ++y)
        for (int x = 200; x < 440; ++x) inked += GetRValue(px[static_cast<size_t>(y) * 600 + x]) < 128;
    for (int y = 184; y < 216; ++y)
        for (int x = 163; x < 195; ++x) pictured += px[static_cast<size_t>(y) * 600 + x] != RGB(255, 255, 255);
    EXPECT_GT(inked, 50);
    EXPECT_GT(pictured, 10);
}

TEST_F(PaneDisplay, TheLocationChooser) {
    // The dialog as the script's snap writes it, headless and shown.
    int status = -1;
    const std::vector<std::string> args{"chooser", "--user", kUser, "--unit", Unit(), "--folder", Folder(0, 1)};
    RunHost(args, &status, "wait 100\nsnap " + (dir / "headless.png").string() + "\nclose\n");
    ASSERT_EQ(status, 0);
    const auto shown = dir / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-paperkit-pane", args,
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", shown / "done.png", 509, 399), 0);
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", dir / "headless.png", 60).first, -1);
}
