// The rich edit: the highlighting document (a table of texts and keywords), and the edits of
// the demo skin's window 10 typed into, highlighted and read back through the platform's text
// services (their RTF reader gives the text back) in paneworks-demo, with its pixels.

#include <gtest/gtest.h>

#include <filesystem>

#include "Code/PaneWorks/CtrlRichEdit.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

using namespace Oru;
using namespace pwtest;

namespace {

size_t Count(const std::string& s, const std::string& part) {
    size_t n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size())) ++n;
    return n;
}

const std::string kHead =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 Arial;}}\n";

}  // namespace

TEST(RichEditHighlight, TheDocumentColoursEachOccurrenceAndKeepsTheText) {
    struct Case {
        const wchar_t* text;
        const wchar_t* keyword;
        BOOL caseInsensitive;
        std::string body;  // what follows "\fs18 "; empty: no document
    };
    const Case cases[] = {
        {L"abab ab", L"ab", FALSE, "\\cf1 ab\\cf0 \\cf1 ab\\cf0  \\cf1 ab\\cf0 \\par\n}"},
        {L"aaa", L"aa", FALSE, "\\cf1 aa\\cf0 a\\par\n}"},
        {L"A Keyword here", L"KEYWORD", TRUE, "A \\cf1 Keyword\\cf0  here\\par\n}"},
        {L"A Keyword here", L"KEYWORD", FALSE, ""},
        {L"none", L"x", TRUE, ""},
        // Specials escaped, line breaks as paragraphs, both bytes of a Chinese character as hex
        // (中 is D6 D0, 乗 81 5C: a trail byte that is a backslash).
        {L"a\\{b}\r\nc 中乗 key\nkey", L"key", TRUE,
         "a\\\\\\{b\\}\\par\nc \\'d6\\'d0\\'81\\'5c \\cf1 key\\cf0 \\par\n\\cf1 key\\cf0 \\par\n}"},
        // The marker strings of older documents are plain text here.
        {L"#$%~x", L"x", TRUE, "#$%~\\cf1 x\\cf0 \\par\n}"},
    };
    for (const Case& c : cases) {
        const std::string doc = BuildHighlightRtf(c.text, c.keyword, RGB(255, 0, 0), c.caseInsensitive, L"Arial", FALSE,
                                                  FALSE, -12);
        if (c.body.empty()) {
            EXPECT_EQ(doc, "") << c.body;
            continue;
        }
        EXPECT_EQ(doc, kHead + "{\\colortbl ;\\red255\\green0\\blue0;}\n\\viewkind4\\uc1\\pard\\tx720\\lang2052\\f0\\fs18 " +
                           c.body)
            << c.body;
    }
    // Bold and underline effects and the size from the font height; the colour in RGB order.
    const std::string doc = BuildHighlightRtf(L"xy", L"y", 0x00FF8000, FALSE, L"微软雅黑", TRUE, TRUE, -15);
    EXPECT_NE(doc.find("\\fcharset134 \\'ce\\'a2\\'c8\\'ed\\'d1\\'c5\\'ba\\'da;}}"), std::string::npos) << doc;
    EXPECT_NE(doc.find("{\\colortbl ;\\red0\\green128\\blue255;}"), std::string::npos) << doc;
    EXPECT_NE(doc.find("\\f0\\b\\ul\\fs21 x\\cf1 y"), std::string::npos) << doc;
    EXPECT_EQ(BuildHighlightRtf(L"xy", L"", 0, FALSE, L"A", FALSE, FALSE, -12), "");
}

// Window 10 of the demo skin: a single-line edit with a placeholder, a password edit and a
// multi-line edit.
TEST(RichEditDemo, TypedTextPlaceholderPasswordAndHighlightingShowAndReadBack) {
    vemo::test::TempDir dir;
    int rc = -1;
    const std::string script =
        "snap empty.png\nclick 100 25\nsnap focused.png\ntype abc\nkey BackSpace\ntype 中文\nsnap typed.png\nclose\n";
    const std::string out = RunDemo(dir.path(),
                                    {"--window", "10", "--call", "7102.SetText=secret", "--call",
                                     "7103.HighlightKeyword=keyword,0x0000FF,1", "--print", "7101.GetText", "--print",
                                     "7102.GetText", "--print", "7103.GetText", "--rtf", "7103", "doc.rtf"},
                                    script, &rc);
    EXPECT_EQ(rc, 0);
    // One change report per typed character and per deletion; SetText and the highlighting
    // raise none.
    const std::string changed = "event UIEVENT_TEXTCHANGED 7101 0 0\n";
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += changed;
    expected += "print 7101.GetText ab中文\nprint 7102.GetText secret\n"
                "print 7103.GetText 第一行 keyword\r\nsecond {line} \\\\ keyword\nresult 0\n";
    EXPECT_EQ(out, expected) << vemo::test::ReadFile(dir.path() / "stderr");

    // The document the text services read back into the same text, line break included.
    const std::string doc = vemo::test::ReadFile(dir.path() / "doc.rtf");
    EXPECT_EQ(Count(doc, "\\cf1 keyword\\cf0 "), 2u) << doc;
    EXPECT_NE(doc.find("{\\colortbl ;\\red255\\green0\\blue0;}"), std::string::npos) << doc;
    EXPECT_NE(doc.find("\\fs18 "), std::string::npos) << doc;
    EXPECT_NE(doc.find("keyword\\cf0 \\par\nsecond \\{line\\} \\\\\\\\ "), std::string::npos) << doc;

    auto ink = [&](const char* png, RECT r, auto pick) {
        const auto rgb = vemo::test::displayed::Rgb(dir.path() / png, 0, 0, 420, 300);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pick(rgb[static_cast<size_t>(y * 420 + x)]) ? 1 : 0;
        return n;
    };
    auto dark = [](uint32_t c) { return GetRValue(c) < 200 && GetGValue(c) < 200 && GetBValue(c) < 200; };
    auto red = [](uint32_t c) { return GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) < 120; };
    const RECT edit{12, 12, 208, 38}, password{12, 52, 208, 78}, multi{222, 12, 408, 138};
    // The placeholder only while empty and unfocused (the focused edit shows at most a caret).
    EXPECT_GT(ink("empty.png", edit, dark), 40);
    EXPECT_LT(ink("focused.png", edit, dark), 40);
    EXPECT_GT(ink("typed.png", edit, dark), 40);
    // The password edit draws its characters, the multi-line edit the keyword in red.
    EXPECT_GT(ink("typed.png", password, dark), 20);
    EXPECT_GT(ink("typed.png", multi, red), 40);
    EXPECT_EQ(ink("typed.png", edit, red), 0);
}

// Ctrl+A and Ctrl+C in one edit and Ctrl+V in another copy the text through the clipboard.
TEST(RichEditDemo, SelectAllCopyAndPasteIntoAnotherEdit) {
    vemo::test::TempDir dir;
    int rc = -1;
    const std::string out =
        RunDemo(dir.path(), {"--window", "10", "--print", "7101.GetText", "--print", "7102.GetText"},
                "click 100 25\ntype 文献abc\nkey ctrl+a\nkey ctrl+c\nclick 100 65\nkey ctrl+v\nclose\n", &rc);
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += "event UIEVENT_TEXTCHANGED 7101 0 0\n";
    EXPECT_EQ(out, expected + "print 7101.GetText 文献abc\nprint 7102.GetText 文献abc\nresult 0\n");
    EXPECT_EQ(rc, 0);
}
