// The HTML editor window through host-vemolumio-htmledit: a note loaded and read back as markup
// (with the first-paragraph fix) and text, design mode, the caches after the window is gone,
// links handed to the shell only as web and mail documents, and the page drawn; on a display,
// the web view's editing, selection and link clicks.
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
    const std::string out = vemo::test::ProgramOutput("host-vemolumio-htmledit", args, &status);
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
    const auto lines = Lines(Editor({file.string(), "--design", "--body-html", "--text", "--selected", "--state"}));
    ASSERT_EQ(lines.size(), 10u);
    // The second "<P>" comes before the first "</P>": the first one is removed.
    EXPECT_EQ(lines[0], "前言第一段<P>第二段</P><a href=\"http://example.org/\" target=\"_blank\">链接</a>");
    EXPECT_EQ(lines[1], "前言第一段第二段链接");
    // Nothing is selected: the caret is after the body.
    EXPECT_EQ(lines[2], "selected=");
    EXPECT_EQ(lines[3], "href=");
    EXPECT_EQ(lines[4], "engine=stand-in");
    EXPECT_EQ(lines[5], "ready=1");
    EXPECT_EQ(lines[6], "design=On");
    // Long words of the note wrap.
    EXPECT_EQ(lines[7], "wrap=break-word");
    // Bold at the caret (after the body) runs and changes nothing.
    EXPECT_EQ(lines[8], "bold=1");
    EXPECT_EQ(lines[9], "after_destroy_html=" + lines[0]);
    // Loaded for printing: the stand-in has no print preview, and the document stays unready.
    EXPECT_EQ(Lines(Editor({file.string(), "--print", "--state"}))[1], "ready=0");
}

// Headless, the layer's editing puts markup, pictures and rules at the caret, which is after
// the body until something is selected; a note being read takes nothing.
TEST(HtmlEditWnd, TheStandInInsertsAtTheEndOfAnEditedBody) {
    const auto file = vemo::test::Root() / "edit.html";
    vemo::test::WriteFile(file, "<html><body><p>原文</p></body></html>");
    const std::vector<std::string> actions = {"--insert", "<b>粘贴</b>", "--exec", "InsertImage=./Note/a%20b.jpg", "--exec",
                                              "InsertHorizontalRule", "--exec", "Bold", "--body-html"};
    std::vector<std::string> edited{file.string(), "--design"}, read{file.string()};
    edited.insert(edited.end(), actions.begin(), actions.end());
    read.insert(read.end(), actions.begin(), actions.end());
    EXPECT_EQ(Lines(Editor(edited)), (std::vector<std::string>{"exec InsertImage\t1", "exec InsertHorizontalRule\t1",
                                                               "exec Bold\t1",
                                                               "<p>原文</p><b>粘贴</b><img src=\"./Note/a%20b.jpg\"><hr>"}));
    EXPECT_EQ(Lines(Editor(read)), (std::vector<std::string>{"exec InsertImage\t0", "exec InsertHorizontalRule\t0",
                                                             "exec Bold\t0", "<p>原文</p>"}));
}

TEST(HtmlEditWnd, AMissingOrEmptyFileIsAnEmptyDocument) {
    const auto empty = vemo::test::Root() / "empty.html";
    vemo::test::WriteFile(empty, "");
    for (const std::string& file : {empty.string(), (vemo::test::Root() / "missing.html").string()}) {
        const auto lines = Lines(Editor({file, "--body-html", "--text", "--state"}));
        ASSERT_EQ(lines.size(), 8u) << file;
        // An empty body reads back as empty (true), not as the caller's old text.
        EXPECT_EQ(lines[0], "") << file;
        EXPECT_EQ(lines[1], "") << file;
        EXPECT_EQ(lines[4], "design=Off") << file;
        // Nothing was there when the window went: the caches answer false.
        EXPECT_EQ(lines[7], "after_destroy_html=(none)") << file;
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

TEST(HtmlEditWnd, TheStandInDrawsTheNote) {
    const auto file = vemo::test::Root() / "note.html";
    vemo::test::WriteFile(file, kNote);
    const auto png = vemo::test::Root() / "headless.png";
    Editor({file.string(), "--snap", png.string()});
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 600, 400);
    ASSERT_EQ(px.size(), 600u * 400u);
    int ink = 0;
    for (uint32_t c : px) ink += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(px[300 * 600 + 300], RGB(255, 255, 255));
}

namespace {

// A run of the editor on the display (its window at 40,40, 600x400): its printed lines, the
// screen in dir/root.png. Empty when the web view did not start (the run says so).
std::vector<std::string> DisplayedEditor(const std::filesystem::path& dir, std::vector<std::string> args,
                                         const std::string& script, const std::string& whileShown = "") {
    std::filesystem::create_directories(dir);
    args.insert(args.end(), {"--out", (dir / "out.txt").string(), "--state", "--stay"});
    setenv("VEMO_SHELL_RECORD", "1", 1);
    EXPECT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-vemolumio-htmledit", args, script,
                                                  whileShown),
              0);
    auto lines = Lines(vemo::test::ReadFile(dir / "out.txt"));
    for (const std::string& l : lines)
        if (l == "engine=web view") return lines;
    return {};
}

int InkIn(const std::vector<uint32_t>& px) {
    int ink = 0;
    for (uint32_t c : px) ink += GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
    return ink;
}

}  // namespace

TEST(HtmlEditWnd, OnADisplayTheWebViewEditsTheNote) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto dir = vemo::test::Root() / "edit";
    std::filesystem::create_directories(dir);
    const auto file = dir / "note.html";
    vemo::test::WriteFile(file, "<html><body><A HREF=\"http://Example.org/Q\">链接</A><script>document.write('RAN')"
                                "</script></body></html>");
    // Until the web view has drawn the last content (some ink inside the window).
    const std::string drawn =
        "n=0; while [ $n -lt 50 ] && [ \"$(convert root.png -crop 600x400+40+40 +repage -colorspace Gray -format "
        "'%[fx:minima<0.5]' info:)\" != 1 ]; do sleep 0.1; import -window root root.png; n=$((n+1)); done";
    const auto lines = DisplayedEditor(dir,
                                       {file.string(), "--design", "--body-html", "--exec", "SelectAll", "--selected",
                                        "--exec", "Bold", "--query", "Bold", "--body-html", "--insert",
                                        "<img src=\"pic.png\">", "--body-html", "--exec", "SelectAll", "--insert",
                                        "<i>新的</i>", "--body-html", "--text", "--value", "FontName",
                                        "--exec", "SelectAll", "--exec", "FontName=Arial", "--value", "FontName"},
                                       "snap done.png\nwait 60000\n", drawn);
    if (!vemo::test::Needs(!lines.empty(), "the web view did not start: " + vemo::test::ReadFile(dir / "stderr")))
        GTEST_SKIP() << "the web view did not start: " << vemo::test::ReadFile(dir / "stderr");
    ASSERT_GE(lines.size(), 19u);
    // The page's script never ran (its element is gone with it); the markup is the view's own.
    EXPECT_EQ(lines[0], "<a href=\"http://Example.org/Q\">链接</a>");
    EXPECT_EQ(lines[1], "exec SelectAll\t1");
    // A selection inside one link: its address with its case kept.
    EXPECT_EQ(lines[2], "selected=链接");
    EXPECT_EQ(lines[3], "href=http://Example.org/Q");
    EXPECT_EQ(lines[4], "exec Bold\t1");
    EXPECT_EQ(lines[5], "query Bold\t1\t1");
    EXPECT_NE(lines[6].find("<b>链接</b>"), std::string::npos) << lines[6];
    // The selection is replaced by the picture, then the selected picture by the fragment.
    EXPECT_NE(lines[7].find("<img src=\"pic.png\">"), std::string::npos) << lines[7];
    EXPECT_EQ(lines[7].find("链接"), std::string::npos) << lines[7];
    EXPECT_EQ(lines[8], "exec SelectAll\t1");
    EXPECT_EQ(lines[9], "<i>新的</i>");
    EXPECT_EQ(lines[10], "新的");
    // The font name is the face the text is written in, none where it has none (as headless).
    EXPECT_EQ(lines[11], "value FontName\t(none)");
    EXPECT_EQ(lines[14], "value FontName\tArial");
    EXPECT_EQ(lines[15], "engine=web view");
    EXPECT_EQ(lines[18], "wrap=break-word");
    // The note is on the screen at the window's place.
    EXPECT_GT(InkIn(vemo::test::displayed::Rgb(dir / "root.png", 40, 40, 600, 100)), 20);
}

TEST(HtmlEditWnd, OnADisplayOnlyWebAndMailLinksClickedInAReadOnlyNoteReachTheShell) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto dir = vemo::test::Root() / "links";
    const auto file = vemo::test::Root() / "links.html";
    // Four bands of 40 pixels, one link each; the third link's address is a script.
    vemo::test::WriteFile(file,
                          "<html><body style=\"margin:0\">"
                          "<a href=\"http://example.org/a\" style=\"display:block;height:40px\">web</a>"
                          "<a href=\"file:///bin/sh\" target=\"_blank\" style=\"display:block;height:40px\">file</a>"
                          "<a href=\"javascript:document.body.innerHTML='RAN'\" style=\"display:block;height:40px\">js</a>"
                          "<a href=\"mailto:a@b.c\" style=\"display:block;height:40px\"><b>mail</b></a>"
                          "<script>window.open('http://example.org/popup')</script></body></html>");
    std::filesystem::remove(vemo::test::Root() / "shell.log");
    const auto lines = DisplayedEditor(dir, {file.string()}, "click 10 20\nclick 10 60\nclick 10 100\nclick 10 140\nclose\n");
    if (!vemo::test::Needs(!lines.empty(), "the web view did not start: " + vemo::test::ReadFile(dir / "stderr")))
        GTEST_SKIP() << "the web view did not start: " << vemo::test::ReadFile(dir / "stderr");
    const auto shell = Lines(vemo::test::ReadFile(vemo::test::Root() / "shell.log"));
    ASSERT_EQ(shell.size(), 2u) << vemo::test::ReadFile(vemo::test::Root() / "shell.log");
    EXPECT_NE(shell[0].find("\topen\thttp://example.org/a\t\t\t"), std::string::npos) << shell[0];
    EXPECT_NE(shell[1].find("\topen\tmailto:a@b.c\t\t\t"), std::string::npos) << shell[1];
    // The page stayed as it was, less its script and its script address; it opened no window.
    std::string closed;
    for (const std::string& l : lines)
        if (l.rfind("closed_html=", 0) == 0) closed = l;
    EXPECT_NE(closed.find("mail"), std::string::npos) << closed;
    EXPECT_EQ(closed.find("javascript:"), std::string::npos) << closed;
    EXPECT_EQ(closed.find("RAN"), std::string::npos) << closed;
    EXPECT_EQ(closed.find("<script"), std::string::npos) << closed;
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    EXPECT_EQ(trace.find("shown\t#", trace.find("shown\t#") + 1), std::string::npos) << trace;
}

TEST(HtmlEditWnd, OnADisplayTypingInTheNoteGoesToTheWebView) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto dir = vemo::test::Root() / "typing";
    const auto file = vemo::test::Root() / "typing.html";
    vemo::test::WriteFile(file, "<html><body><p>ab</p></body></html>");
    // A click below the text puts the caret at its end.
    const auto lines = DisplayedEditor(dir, {file.string(), "--design"}, "click 300 300\ntype x\nclose\n");
    if (!vemo::test::Needs(!lines.empty(), "the web view did not start: " + vemo::test::ReadFile(dir / "stderr")))
        GTEST_SKIP() << "the web view did not start: " << vemo::test::ReadFile(dir / "stderr");
    EXPECT_EQ(lines.back(), "after_destroy_html=<p>abx</p>");
}
