// A stored note edited from the main window on a display, as a user edits it: the unit's notes,
// the first note's card opened by a double click, another program's text pasted into the body by
// Ctrl+V and by the command bar's 贴, a word typed and taken back by Ctrl+Z, a word chosen by a
// double click and made bold by 加粗, saved by Ctrl+S, the window closed. The body is the web
// view's here; the text comes from xclip, which offers it as UTF8_STRING only (another program's
// text target, not text/plain).
#include <gtest/gtest.h>

#include "Code/VemoLumio/tests/frame/SeededFrame.h"

using namespace frame_test;
namespace fs = std::filesystem;

TEST_F(SeededFrame, OnADisplayANoteTakesAnotherProgramsTextAndTheEditorsKeys) {
    if (!vemo::test::displayed::Available() || !vemo::test::displayed::OnPath("xclip"))
        GTEST_SKIP() << "xvfb-run, imagemagick or xclip is not installed";
    const fs::path dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "clip.txt", "粘贴文字");
    // The notes, the first card opened; in the editor the body's text starts at (16, 93), "beta"
    // at about x 75, the command bar's 贴 at (124, 20) and 加粗 at (381, 20).
    const std::string script = "wait 1000\nclick 90 183\nwait 1000\nclick 600 240 double\nwait 2000\n"
                               "click 400 93\nkey ctrl+v\nwait 300\nclick 124 20\nwait 300\n"
                               "type xyz\nwait 300\nkey ctrl+z\nwait 300\n"
                               "click 75 93 double\nwait 300\nclick 381 20\nwait 300\nkey ctrl+s\nwait 300\nclose\nwait 1000\n";
    WalkShown(dir, script, "xclip -selection clipboard -t UTF8_STRING -i '" + (dir / "clip.txt").string() + "'");
    const std::string stderrText = vemo::test::ReadFile(dir / "stderr");
    if (!vemo::test::Needs(stderrText.find("drawn by the stand-in") == std::string::npos, "the web view did not start"))
        GTEST_SKIP() << "the web view did not start";
    auto note = StoredNote(0);
    ASSERT_TRUE(note);
    EXPECT_EQ(U(note->sHtmlContent), "<p>alpha <b>beta</b> gamma 0粘贴文字粘贴文字</p>") << stderrText;
    EXPECT_EQ(U(note->sTxtContent), "alpha beta gamma 0粘贴文字粘贴文字");
}
