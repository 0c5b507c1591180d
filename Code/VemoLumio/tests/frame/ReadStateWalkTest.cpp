// A record's 阅读 as a user reads its PDF in the main window: opened and left on its first page
// it stays unread (未读); read through most of it, to its last page, it is read (已读), in the
// data server and in the folder's list once the reading tab is closed.
#include <gtest/gtest.h>

#include "Code/VemoLumio/tests/frame/SeededFrame.h"

using namespace frame_test;
namespace fs = std::filesystem;

TEST_F(SeededFrame, ARecordReadThroughMostOfItsPdfIsReadAndOneOnlyOpenedIsNot) {
    const auto relate = [&] {
        std::shared_ptr<SLiteratureRelate> r;
        EXPECT_EQ(sb().GetLiteratureAppendix(r, unit, kUser, record, -1), 0);
        return r ? *r : SLiteratureRelate{};
    };
    // Read in its tab (page 1 of 6), the tab closed by its close button.
    const std::string read = "wait 1000\nclick 600 190 double\nwait 2000\n", close = "click 206 94\nwait 1000\n";
    const fs::path dir = vemo::test::Root() / "head";
    fs::create_directories(dir);
    const auto snap = [&](const char* name) { return "snap " + (dir / name).string() + "\n"; };
    WalkHeadless(read + close + snap("opened.png"));
    EXPECT_EQ(relate().nMaxReadProcess, 16);
    EXPECT_EQ(relate().nIsRead, 0);
    // Again, to its last page (End in the page, clicked first).
    EndedOnTheFolder();
    WalkHeadless(read + "click 700 300\nkey End\nwait 800\n" + close + snap("read.png"));
    EXPECT_EQ(relate().nMaxReadProcess, 100);
    EXPECT_EQ(relate().nIsRead, 1);
    // The list's 阅读 cell (x 842 to 942 of its first row) is drawn again with its new state.
    const auto cell = [&](const char* name) { return vemo::test::displayed::Rgb(dir / name, 843, 180, 98, 20); };
    ASSERT_FALSE(cell("read.png").empty());
    EXPECT_NE(cell("read.png"), cell("opened.png"));
}
