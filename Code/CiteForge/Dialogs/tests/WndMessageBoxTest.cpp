// The skinned message box as host-citeforge-dialog shows it: its layout and pixels headless, the
// id each button ends it with, Esc, and the same box on a real X server.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A control as the host's --dump output lists it. Its rectangle is used unchanged for both the
// script's clicks and the pixels read from the PNG, so all three must share one origin.
struct SCtrl {
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = false;
    std::string text;
};

// What ShowBox could read from one run. A field whose line was not printed keeps its default: a
// run without a "result" line leaves -99, which equals none of the ids 0, 1 and 6 that the tests
// expect.
struct SBox {
    int x = 0, y = 0, w = 0, h = 0;  // the window on the screen
    std::string title;
    std::map<int, SCtrl> controls;
    int result = -99;
};

// Runs the host once and reads its output line by line, choosing by the first word; lines of
// another kind are passed over. script.txt is rewritten on each call, so runs may share a
// directory one after the other. A non-zero exit is recorded as a failure, but the output is still
// parsed.
SBox ShowBox(const std::vector<std::string>& args, const std::string& script, const fs::path& dir) {
    vemo::test::WriteFile(dir / "script.txt", script);
    // The cd lets the relative name script.txt resolve. Paths and arguments stand between single
    // quotes, which keeps blanks and "?" from the shell; none of them may itself hold a single
    // quote.
    std::string cmd = "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt '" +
                      (vemo::test::TestBinDir() / "host-citeforge-dialog").string() + "' msgbox";
    for (const auto& a : args) cmd += " '" + a + "'";
    int rc = -1;
    const std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, &rc);
    EXPECT_EQ(rc, 0) << out;
    SBox box;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        if (kind == "box") {
            w >> box.x >> box.y >> box.w >> box.h;
            // The title may contain blanks, so the rest of the line is taken whole after the
            // separating blank. With nothing left on the line the string stays empty.
            std::getline(w >> std::ws, box.title);
        } else if (kind == "control") {
            int id = 0, visible = 0;
            SCtrl c;
            w >> id >> c.x >> c.y >> c.w >> c.h >> visible;
            c.visible = visible != 0;
            std::getline(w >> std::ws, c.text);
            box.controls[id] = c;
        } else if (kind == "result") {
            w >> box.result;
        }
    }
    return box;
}

// Counts pixels whose channels add up to less than 330, an average below 110: (100,100,100) gives
// 300 and counts, (128,128,128) gives 384 and does not. Being a sum, it does not depend on the
// order of red and blue.
size_t DarkPixels(const fs::path& png, const SCtrl& c) {
    size_t dark = 0;
    for (uint32_t rgb : vemo::test::displayed::Rgb(png, c.x, c.y, c.w, c.h))
        dark += (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) < 3 * 110;
    return dark;
}

// Aims at the middle, rounded down: x 100 and width 75 give 137. The closing line end makes the
// result a complete script line.
std::string Click(const SCtrl& c) {
    return "click " + std::to_string(c.x + c.w / 2) + " " + std::to_string(c.y + c.h / 2) + "\n";
}

TEST(WndMessageBox, DrawsItsCaptionTextAndButtons) {
    vemo::test::TempDir dir;
    const fs::path png = dir.path() / "box.png";
    const SBox box = ShowBox({"导出笔记成功，是否打开文件？", "--caption", "导出笔记", "--buttons", "yesno", "--dump", "--png",
                              png.string()},
                             "", dir.path());
    EXPECT_EQ(box.title, "导出笔记");
    ASSERT_EQ(box.controls.size(), 4u);
    // Controls are found by id: 900700 is the message, 6 and 0 are the two visible buttons. at()
    // throws for an id that was not listed, which fails the test here.
    const SCtrl &text = box.controls.at(900700), &yes = box.controls.at(6), &no = box.controls.at(0);
    EXPECT_EQ(text.text, "导出笔记成功，是否打开文件？");
    EXPECT_TRUE(text.visible && yes.visible && no.visible);
    EXPECT_FALSE(box.controls.at(1).visible);  // no caption: hidden
    EXPECT_EQ(yes.text, "是");
    EXPECT_EQ(no.text, "否");
    // The buttons side by side below the message, the closing one on the right.
    EXPECT_GT(yes.y, text.y + text.h - 1);
    EXPECT_EQ(yes.y, no.y);
    EXPECT_LT(yes.x + yes.w, no.x);
    // The limits only show that something dark was drawn in each rectangle; they do not pin down
    // glyph shapes.
    EXPECT_GT(DarkPixels(png, text), 50u);
    EXPECT_GT(DarkPixels(png, yes), 10u);
    EXPECT_GT(DarkPixels(png, no), 10u);
    // Centred on the work area (1920x1040 above the task bar) when it has no owner.
    EXPECT_NEAR(box.x + box.w / 2, 960, 2);
    EXPECT_NEAR(box.y + box.h / 2, 520, 15);  // its client area exactly, the caption above it
    // An empty caption keeps the skin's title.
    EXPECT_EQ(ShowBox({"x", "--dump"}, "", dir.path()).title, "提示");
}

TEST(WndMessageBox, EachButtonEndsItWithItsId) {
    vemo::test::TempDir dir;
    // These two runs only find out where the buttons lie. The clicks below are computed from them,
    // so a box must be laid out the same way when it is started again with the same text and
    // buttons.
    const SBox yesno = ShowBox({"?", "--buttons", "yesno", "--dump"}, "", dir.path());
    const SBox okcancel = ShowBox({"?", "--buttons", "okcancel", "--dump"}, "", dir.path());
    // In both two-button boxes the closing button has id 0; the other is 6 for yesno and 1 for
    // okcancel. Esc in the box with only an OK button also ends with 0.
    const struct {
        std::vector<std::string> args;
        std::string script;
        int result;
    } cases[] = {
        {{"?", "--buttons", "yesno"}, Click(yesno.controls.at(6)), 6},
        {{"?", "--buttons", "yesno"}, Click(yesno.controls.at(0)), 0},
        {{"?", "--buttons", "okcancel"}, Click(okcancel.controls.at(1)), 1},
        {{"?", "--buttons", "okcancel"}, Click(okcancel.controls.at(0)), 0},
        {{"?", "--buttons", "ok"}, "key Escape\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowBox(c.args, c.script, dir.path()).result, c.result) << c.script;
}

TEST(WndMessageBox, ShownOnTheDisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run";
    vemo::test::TempDir dir;
    const fs::path headless = dir.path() / "headless.png";
    // The headless picture is the reference for the display run below, so both calls need the same
    // text, caption and buttons.
    ShowBox({"导出笔记成功", "--caption", "导出笔记", "--buttons", "yesno", "--dump", "--png", headless.string()}, "", dir.path());
    const fs::path shown = dir.path() / "shown";
    fs::create_directories(shown);
    // The snaps are taken in order, so done.png comes after snap.png; the long wait then keeps the
    // script from ending straight after them.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-citeforge-dialog",
                                                  {"msgbox", "导出笔记成功", "--caption", "导出笔记", "--buttons", "yesno"},
                                                  "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    // A negative position counts as not found on the root window's picture; the host's stderr is
    // then shown with the failure.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "snap.png", 60);
    EXPECT_GE(at.first, 0) << vemo::test::ReadFile(shown / "stderr");
    // No pixel may differ, so text has to be rendered identically headless and on the X server.
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "snap.png", 300, 100), 0);
}

}  // namespace
