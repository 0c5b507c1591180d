// The edit controls as a program shows them: host-uiprobe's edit scene driven by UI scripts,
// headless and under Xvfb, with its dump of the controls' texts and its EN_CHANGE lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

namespace {

std::vector<std::string> Lines(const std::string& text, const std::string& prefix = "") {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// Runs the probe's edit scene headless with the script; the dump, events and stderr land in dir.
int RunScene(const fs::path& dir, const std::string& script, std::vector<std::string> extra = {}) {
    fs::create_directories(dir);
    WriteFile(dir / "script.txt", script);
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    std::vector<std::string> args = {"--scene", "edit", "--dump", (dir / "dump.txt").string(), "--events",
                                     (dir / "events.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const int rc = vemo::test::RunProgram("host-uiprobe", args);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_HEADLESS");
    return rc;
}

// Typing, cutting, pasting and undoing in control 1 (the caret starts there).
const char kTyping[] =
    "type abc\n"
    "key Back\n"
    "type 文献\n"
    "key shift+Left\n"
    "key shift+Left\n"
    "key ctrl+x\n"
    "key ctrl+v\n"
    "key ctrl+z\n";

const char kTypedDump[] = "1\tab\n2\t\n3\t\nruns\nclipboard\t文献\n";

}  // namespace

TEST(EditScene, TypedTextChangeNoticesAndTheClipboard) {
    const fs::path dir = vemo::test::Root() / "typing";
    ASSERT_EQ(RunScene(dir / "short", "type abc\nkey Back\nclose\n"), 0) << ReadFile(dir / "short" / "stderr");
    EXPECT_EQ(Lines(ReadFile(dir / "short" / "dump.txt"))[0], "1\tab");
    EXPECT_EQ(Lines(ReadFile(dir / "short" / "events.txt"), "EN_CHANGE"),
              std::vector<std::string>(4, "EN_CHANGE 1"));

    ASSERT_EQ(RunScene(dir / "long", std::string(kTyping) + "close\n"), 0);
    EXPECT_EQ(ReadFile(dir / "long" / "dump.txt"), kTypedDump);
    // abc, Back, two input-method characters, the cut, the paste and the undo.
    EXPECT_EQ(Lines(ReadFile(dir / "long" / "events.txt"), "EN_CHANGE").size(), 9u);
}

// The context menu of an "Edit": cut, paste twice and undo by its mnemonics; the password
// box offers neither cut nor copy (its grey items do nothing).
TEST(EditScene, ContextMenuCutsPastesAndUndoes) {
    const fs::path dir = vemo::test::Root() / "menu";
    ASSERT_EQ(RunScene(dir / "plain",
                       "type abc\nkey ctrl+a\nclick 100 33 right\nkey t\nclick 100 33 right\nkey p\n"
                       "click 100 33 right\nkey p\nclick 100 33 right\nkey u\nclose\n"),
              0)
        << ReadFile(dir / "plain" / "stderr");
    EXPECT_EQ(ReadFile(dir / "plain" / "dump.txt"), "1\tabc\n2\t\n3\t\nruns\nclipboard\tabc\n");
    ASSERT_EQ(RunScene(dir / "password", "click 100 69\ntype pw\nkey ctrl+a\nclick 100 69 right\nkey t\n"
                                         "click 100 69 right\nkey c\nkey Escape\nclose\n"),
              0)
        << ReadFile(dir / "password" / "stderr");
    EXPECT_EQ(ReadFile(dir / "password" / "dump.txt"), "1\t\n2\tpw\n3\t\nruns\nclipboard\t\n");
}

TEST(EditScene, PasswordBoxKeepsItsTextAndDrawsStars) {
    const fs::path dir = vemo::test::Root() / "password";
    // Control 2 lies at 20,56..220,82; click it, type, and snap the window.
    ASSERT_EQ(RunScene(dir, "click 100 69\ntype pw 1\nkey ctrl+a\nkey ctrl+c\nsnap " + (dir / "snap.png").string() +
                                "\nclose\n"),
              0);
    const auto dump = Lines(ReadFile(dir / "dump.txt"));
    ASSERT_GE(dump.size(), 5u);
    EXPECT_EQ(dump[1], "2\tpw 1");
    EXPECT_EQ(dump[4], "clipboard\t") << "a password is not copied";
    EXPECT_EQ(Lines(ReadFile(dir / "events.txt"), "EN_CHANGE"), std::vector<std::string>(4, "EN_CHANGE 2"));
    // The box shows dark glyphs, and no more of them than four stars take.
    const auto box = vemo::test::displayed::Rgb(dir / "snap.png", 20, 56, 200, 26);
    ASSERT_EQ(box.size(), 200u * 26u);
    size_t dark = 0, darkRight = 0;
    for (size_t i = 0; i < box.size(); ++i) {
        if ((box[i] & 0xFF) < 128) {
            ++dark;
            darkRight += (i % 200) > 60;
        }
    }
    EXPECT_GT(dark, 8u);
    EXPECT_EQ(darkRight, 0u);
}

// A drag over control 1's text selects it (the window keeps the capture while the button is
// down); a copy puts the selection on the clipboard.
TEST(EditScene, DraggingSelectsText) {
    const fs::path dir = vemo::test::Root() / "drag";
    ASSERT_EQ(RunScene(dir, "type drag me\ndrag 21 33 250 33\nkey ctrl+c\nclose\n"), 0);
    const auto dump = Lines(ReadFile(dir / "dump.txt"));
    ASSERT_GE(dump.size(), 5u);
    EXPECT_EQ(dump[0], "1\tdrag me");
    EXPECT_EQ(dump[4], "clipboard\tdrag me");
}

TEST(EditScene, HighlightedRtfFillsTheRichEdit) {
    const fs::path dir = vemo::test::Root() / "rtf";
    fs::create_directories(dir);
    WriteFile(dir / "doc.rtf",
              "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
              "\\'ce\\'a2\\'c8\\'ed\\'d1\\'c5\\'ba\\'da;}}\n{\\colortbl ;\\red255\\green0\\blue0;}\n"
              "\\viewkind4\\uc1\\pard\\tx720\\lang2052\\f0\\fs18 a \\\\ b \\cf1 \\'ce\\'c4\\'cf\\'d7\\cf0 \\{x\\}\\par "
              "\\cf1 \\'ce\\'c4\\'cf\\'d7\\cf0 \\par\n}");
    ASSERT_EQ(RunScene(dir, "close\n", {"--rtf", (dir / "doc.rtf").string()}), 0) << ReadFile(dir / "stderr");
    const auto dump = Lines(ReadFile(dir / "dump.txt"));
    ASSERT_GE(dump.size(), 4u);
    EXPECT_EQ(dump[2], "3\ta \\\\ b 文献{x}\\n文献");
    EXPECT_EQ(dump[3], "runs\t0,6,#000000\t6,2,#FF0000\t8,4,#000000\t12,2,#FF0000");
    EXPECT_TRUE(Lines(ReadFile(dir / "events.txt"), "EN_CHANGE").empty());
}

// On an X display the same script gives the same dump and notices, and the screen shows what
// the headless run drew (up to the caret, which the display draws over the window).
TEST(EditScene, DisplayedAndHeadlessRunsAgree) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "displayed";
    const fs::path shown = dir / "shown", headless = dir / "headless";
    fs::create_directories(shown);
    ASSERT_EQ(RunScene(headless, std::string(kTyping) + "snap " + (headless / "snap.png").string() + "\nclose\n"), 0);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, vemo::test::TestBinDir() / "host-uiprobe",
                  {"--scene", "edit", "--dump", (shown / "dump.txt").string(), "--events", (shown / "events.txt").string()},
                  std::string(kTyping) + "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    ASSERT_NE(ReadFile(shown / "stderr").find("display gtk"), std::string::npos) << ReadFile(shown / "stderr");
    EXPECT_EQ(ReadFile(shown / "dump.txt"), kTypedDump);
    EXPECT_EQ(Lines(ReadFile(shown / "events.txt"), "EN_CHANGE"), Lines(ReadFile(headless / "events.txt"), "EN_CHANGE"));
    const auto drawn = vemo::test::displayed::Rgb(headless / "snap.png", 0, 0, 400, 300);
    ASSERT_EQ(drawn.size(), 400u * 300u);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 400, 300), drawn);
    const auto screen = vemo::test::displayed::Rgb(shown / "root.png", 100, 100, 400, 300);
    ASSERT_EQ(screen.size(), drawn.size());
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differing += screen[i] != drawn[i];
    EXPECT_LE(differing, 40u);  // at most the caret's pixels
}
