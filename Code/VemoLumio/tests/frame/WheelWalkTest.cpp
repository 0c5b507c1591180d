// The mouse wheel over what the pointer is on, as a user turns it without clicking there first:
// the record's fields (题录信息) below the folder's list scroll, and so does the record's PDF read
// in its tab in the reader's continuous layout; headless and on a display alike.
#include <gtest/gtest.h>

#include "Code/VemoLumio/tests/frame/SeededFrame.h"

using namespace frame_test;
namespace fs = std::filesystem;
namespace displayed = vemo::test::displayed;

namespace {

std::string WheelWalk(const fs::path& dir) {
    const auto snap = [&](const char* name) { return "snap " + (dir / name).string() + "\n"; };
    // The record chosen, its fields page; the wheel over the fields (the list keeps the focus).
    return "wait 1000\nclick 600 190\nwait 500\nclick 120 512\nwait 500\n" + snap("fields0.png") +
           "wheel 600 680 -120\nwait 200\nwheel 600 680 -120\nwait 300\n" + snap("fields1.png") +
           // Read in its tab; the wheel over the page.
           "click 600 190 double\nwait 2000\n" + snap("page0.png") +
           "wheel 700 300 -120\nwait 200\nwheel 700 300 -120\nwait 200\nwheel 700 300 -120\nwait 500\n" + snap("page1.png");
}

// How many pixels of a part differ between two pictures of the window.
int Moved(const fs::path& a, const fs::path& b, const RECT& part) {
    const auto p = displayed::Rgb(a, part.left, part.top, part.right - part.left, part.bottom - part.top);
    const auto q = displayed::Rgb(b, part.left, part.top, part.right - part.left, part.bottom - part.top);
    if (p.empty() || p.size() != q.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < p.size(); ++i) n += p[i] != q[i];
    return n;
}

}  // namespace

TEST_F(SeededFrame, TheWheelScrollsTheFieldsAndTheContinuousPageUnderThePointer) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path head = vemo::test::Root() / "head", shown = vemo::test::Root() / "shown";
    fs::create_directories(head);
    fs::create_directories(shown);
    WalkHeadless(WheelWalk(head));
    EndedOnTheFolder();
    WalkShown(shown, WheelWalk(shown));
    const RECT fields{0, 540, 1260, 790}, page{220, 130, 1000, 420};
    for (const fs::path& dir : {head, shown}) {
        SCOPED_TRACE(dir.filename().string());
        EXPECT_GT(Moved(dir / "fields0.png", dir / "fields1.png", fields), 500) << "the fields did not scroll";
        EXPECT_GT(Moved(dir / "page0.png", dir / "page1.png", page), 500) << "the page did not scroll";
    }
    // The display shows what the headless run drew (the list's progress column apart, which
    // the first run's reading moved on for the second).
    for (const char* name : {"fields0.png", "fields1.png"}) EXPECT_EQ(Moved(head / name, shown / name, fields), 0) << name;
    EXPECT_EQ(Moved(head / "page1.png", shown / "page1.png", page), 0);
}
