// The HTML editor window through vemolumio-htmledit: a note loaded and read back as markup
// (with the first-paragraph fix) and text, design mode, the caches after the window is gone,
// links handed to the shell only as web and mail documents, and the page drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Editor(std::vector<std::string> args) {
    int status = -1;
    setenv("VEMO_HEADLESS", "1", 1);
    const std::string out = vemo::test::ProgramOutput("vemolumio-htmledit", args, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

const char kNote[] =
    "<html><head><title>笔记</title><script>window.open('http://x/');alert(1)</script></head>"
    "<body>前言<P>第一段<P>第二段</P><a href=\"http://example.org/\" target=\"_blank\">链接</a></body></html>";

}  // namespace

TEST(HtmlEditWnd, ANoteReadsBackFixedAndKeepsItsBodyAfterTheWindowIsGone) {
    const auto file = vemo::test::Root() / "note.html";
    vemo::test::WriteFile(file, kNote);
    const auto lines = Lines(Editor({file.string(), "--design", "--body-html", "--text", "--state"}));
    ASSERT_EQ(lines.size(), 6u);
    // The second "<P>" comes before the first "</P>": the first one is removed.
    EXPECT_EQ(lines[0], "前言第一段<P>第二段</P><a href=\"http://example.org/\" target=\"_blank\">链接</a>");
    EXPECT_EQ(lines[1], "前言第一段第二段链接");
    EXPECT_EQ(lines[2], "ready=1");
    EXPECT_EQ(lines[3], "design=On");
    // No editing engine here: a command fails as a failed command does.
    EXPECT_EQ(lines[4], "bold=0");
    EXPECT_EQ(lines[5], "after_destroy_html=" + lines[0]);
}

TEST(HtmlEditWnd, AMissingOrEmptyFileIsAnEmptyDocument) {
    const auto empty = vemo::test::Root() / "empty.html";
    vemo::test::WriteFile(empty, "");
    for (const std::string& file : {empty.string(), (vemo::test::Root() / "missing.html").string()}) {
        const auto lines = Lines(Editor({file, "--body-html", "--text", "--state"}));
        ASSERT_EQ(lines.size(), 6u) << file;
        // An empty body reads back as empty (true), not as the caller's old text.
        EXPECT_EQ(lines[0], "") << file;
        EXPECT_EQ(lines[1], "") << file;
        EXPECT_EQ(lines[3], "design=Off") << file;
        // Nothing was there when the window went: the caches answer false.
        EXPECT_EQ(lines[5], "after_destroy_html=(none)") << file;
    }
}

TEST(HtmlEditWnd, OnlyWebAndMailLinksOfAReadOnlyNoteReachTheShell) {
    const auto file = vemo::test::Root() / "links.html";
    vemo::test::WriteFile(file, kNote);
    const std::vector<std::string> links = {"http://example.org/a", "https://example.org/b", "mailto:a@b.c",
                                            "file:///bin/sh", "/usr/bin/xterm", "javascript:alert(1)"};
    std::vector<std::string> args = {file.string()};
    for (const std::string& l : links) args.insert(args.end(), {"--click-link", l});
    std::filesystem::remove(vemo::test::Root() / "shell.log");
    EXPECT_EQ(Lines(Editor(args)), (std::vector<std::string>{"http://example.org/a\t1", "https://example.org/b\t1",
                                                          "mailto:a@b.c\t1", "file:///bin/sh\t0", "/usr/bin/xterm\t0",
                                                          "javascript:alert(1)\t0"}));
    // Each as the file of "open", without parameters.
    const auto shell = Lines(vemo::test::ReadFile(vemo::test::Root() / "shell.log"));
    ASSERT_EQ(shell.size(), 3u);
    EXPECT_NE(shell[0].find("\topen\thttp://example.org/a\t\t\t"), std::string::npos) << shell[0];
    // In design mode a click opens nothing.
    args.insert(args.begin() + 1, "--design");
    std::filesystem::remove(vemo::test::Root() / "shell.log");
    for (const std::string& line : Lines(Editor(args))) EXPECT_EQ(line.back(), '0') << line;
    EXPECT_FALSE(std::filesystem::exists(vemo::test::Root() / "shell.log"));
}

TEST(HtmlEditWnd, TheNoteIsDrawnAndShownOnADisplayAlike) {
    const auto dir = vemo::test::Root() / "draw";
    std::filesystem::create_directories(dir / "shown");
    const auto file = dir / "note.html";
    vemo::test::WriteFile(file, kNote);
    const auto png = dir / "headless.png";
    Editor({file.string(), "--snap", png.string()});
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 600, 400);
    ASSERT_EQ(px.size(), 600u * 400u);
    int ink = 0;
    for (uint32_t c : px) ink += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(px[300 * 600 + 300], RGB(255, 255, 255));
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir / "shown", vemo::test::BinDir() / "vemolumio-htmledit",
                                                  {file.string(), "--snap", (dir / "shown" / "done.png").string()},
                                                  "wait 1\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(png, dir / "shown" / "done.png", 600, 400), 0);
}
