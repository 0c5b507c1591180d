// What the main window shows after the steps that left stale or partial pictures behind, as a
// user takes them, headless and on a display: the record read in its tab and the tab closed
// (the toolbar is the folder's again), the bin's root page (it fills the whole view).
#include <gtest/gtest.h>

#include "Code/VemoLumio/tests/frame/SeededFrame.h"

using namespace frame_test;
namespace fs = std::filesystem;
namespace displayed = vemo::test::displayed;

namespace {

std::string PaintingWalk(const fs::path& dir) {
    const auto snap = [&](const char* name) { return "snap " + (dir / name).string() + "\n"; };
    return "wait 1000\nclick 600 190\nwait 300\n" + snap("folder.png") +
           // The record read in its tab, the tab closed by its close button.
           "click 600 190 double\nwait 2000\nclick 206 94\nwait 1000\n" + snap("closed.png") +
           // The bin's root page.
           "click 58 249\nwait 800\n" + snap("bin.png");
}


// The toolbar's band of a picture of the window.
std::vector<uint32_t> Toolbar(const fs::path& png) { return displayed::Rgb(png, 0, 30, 1000, 52); }

}  // namespace

TEST_F(SeededFrame, StepsThatLeftStalePicturesShowWhatTheirViewsDraw) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path head = vemo::test::Root() / "head", shown = vemo::test::Root() / "shown";
    fs::create_directories(head);
    fs::create_directories(shown);
    WalkHeadless(PaintingWalk(head) + "snap " + (head / "done.png").string() + "\n");
    EndedOnTheFolder();
    WalkShown(shown, PaintingWalk(shown));
    for (const fs::path& dir : {head, shown}) {
        SCOPED_TRACE(dir.filename().string());
        // The folder's toolbar with its record chosen (新建文献夹, 导入题录, 更新题录信息, ...)
        // again once the reading tab is closed.
        const auto before = Toolbar(dir / "folder.png");
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(Toolbar(dir / "closed.png"), before);
        // The bin's root page reaches the view's right edge: its ground there is the page's.
        const auto page = displayed::Rgb(dir / "bin.png", 900, 400, 1, 1), edge = displayed::Rgb(dir / "bin.png", 1270, 400, 1, 1),
                   white = displayed::Rgb(dir / "bin.png", 1270, 780, 1, 1);
        ASSERT_EQ(page.size(), 1u);
        EXPECT_EQ(edge, page);
        EXPECT_EQ(white, page);
    }
    // The display shows what the headless run drew (the list's progress column apart, which
    // the first run's reading moved on for the second).
    EXPECT_EQ(displayed::DifferingPixels(head / "bin.png", shown / "bin.png", 1280, 800), 0);
    EXPECT_EQ(Toolbar(shown / "closed.png"), Toolbar(head / "closed.png"));
    EXPECT_NE(displayed::FindPicture(shown / "root.png", shown / "done.png", 800).first, -1)
        << "the screen does not show the window's last picture";
}
