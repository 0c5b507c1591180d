// The rich text control: its mark-up read into runs (a table of cases), the layout of runs
// into pieces on lines (word and per-character wrapping, a shared baseline, one-pixel line
// gaps, the centred block), the painted pixels, and link hover and clicks ("cmd:N" events,
// web and mail links to the shell recorder, everything else only marked visited).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <map>

#include "Code/PaneWorks/CtrlRichText.h"
#include "Code/PaneWorks/tests/ShrinkingLines.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

using namespace Oru;
using namespace pwtest;

namespace {

std::shared_ptr<CCtrlRichText> Make(const wchar_t* markup) {
    auto c = CUIObjPool<CCtrlRichText>::Create();
    c->SetText(markup);
    return c;
}

// text|biu|height|RRGGBB|align|link
std::string Describe(CCtrlRichText::SRichAtom& a) {
    std::string text = vemo::text::WideToUtf8(a.text);
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.replace(p, 2, "\\n");
    LOGFONTW& lf = a.fontState.font.GetLogFont();
    const COLORREF c = a.fontState.color.GetColorRef();
    char color[8];
    std::snprintf(color, sizeof color, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    std::string style = std::string(lf.lfWeight == 700 ? "b" : "") + (lf.lfItalic ? "i" : "") + (lf.lfUnderline ? "u" : "");
    return text + "|" + style + "|" + std::to_string(lf.lfHeight) + "|" + color + "|" + std::to_string(a.align) + "|" +
           vemo::text::WideToUtf8(a.link);
}

std::vector<std::string> Runs(const wchar_t* markup) {
    CCtrlRichText::AtomList runs;
    Make(markup)->ParseMarkup(runs);
    std::vector<std::string> out;
    for (auto& r : runs) out.push_back(Describe(*r));
    return out;
}

// 'b' blue, 'p' purple, 'r' red, '-' anything else.
char Hue(COLORREF c) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (b - r > 60 && b - g > 60) return 'b';
    if (r - g > 40 && b - g > 40 && std::abs(r - b) < 40) return 'p';
    if (r - g > 60 && r - b > 60) return 'r';
    return '-';
}

std::wstring Joined(const CCtrlRichText::AtomList& pieces, int line) {
    std::wstring s;
    for (auto& p : pieces)
        if (p->line == line) s += p->text;
    return s;
}

}  // namespace

TEST(RichTextMarkup, TagsEntitiesAndBadInputGiveTheirRuns) {
    struct Case {
        const wchar_t* markup;
        std::vector<std::string> runs;
    };
    // A new control's text starts in a 12-pixel font, black, left-aligned.
    const Case cases[] = {
        {L"plain", {"plain||12|000000|0|"}},
        {L"[b]x[/b]y[strong]z[/STRONG]", {"x|b|12|000000|0|", "y||12|000000|0|", "z|b|12|000000|0|"}},
        // "/b" sets 400 whatever was before; italic and underline switch in place.
        {L"[i]a[u]b[/i]c[/u][em]d[/em]", {"a|i|12|000000|0|", "b|iu|12|000000|0|", "c|u|12|000000|0|", "d|i|12|000000|0|"}},
        {L"a[br]b", {"a||12|000000|0|", "\\n||12|000000|0|", "b||12|000000|0|"}},
        {L"[br][br]", {"\\n||12|000000|0|", "\\n||12|000000|0|"}},
        // Paragraph tags break only after something was written on the line.
        {L"[p]x[/p][p]y", {"x||12|000000|0|", "\\n||12|000000|0|", "y||12|000000|0|"}},
        {L"x[p align=center]y[p align=RIGHT]z[p align=middle]w",
         {"x||12|000000|0|", "\\n||12|000000|1|", "y||12|000000|1|", "\\n||12|000000|2|", "z||12|000000|2|",
          "\\n||12|000000|2|", "w||12|000000|2|"}},
        {L"[center]x[/center]y", {"x||12|000000|1|", "\\n||12|000000|0|", "y||12|000000|0|"}},
        // Links: blue and underlined, the state before them back after "/a".
        {L"[a href=cmd:7]go[/a]!", {"go|u|12|0000FF|0|cmd:7", "!||12|000000|0|"}},
        {L"[a href=\"http://x.org/a b\" title=t]l[/a]", {"l|u|12|0000FF|0|http://x.org/a b"}},
        {L"[a]x[/a]", {"x||12|000000|0|"}},
        // "font" nests; mis-nested closings pop whatever lies on the one stack.
        {L"[font height=20 color=255,255,0,0]big[font height= 9]s[/font]b[/font]c",
         {"big||-20|FF0000|0|", "s||-9|FF0000|0|", "b||-20|FF0000|0|", "c||12|000000|0|"}},
        {L"[font height=30][a href=h]x[/font]y[/a]z", {"x|u|-30|0000FF|0|h", "y||-30|000000|0|h", "z||12|000000|0|"}},
        {L"[font height=x7 color=]q", {"q||0|000000|0|"}},
        // Entities, once per pass from the start; unknown ones vanish.
        {L"&lt;&GT;&lsb;&rsb;&quot;&nbsp;&amp;.", {"<>[]'&.||12|000000|0|"}},
        {L"a&amp;b;c", {"ac||12|000000|0|"}},
        {L"&lsb;b&rsb;", {"[b]||12|000000|0|"}},
        {L"x & y", {"x & y||12|000000|0|"}},
        // Unclosed brackets stay text; stray "]" is text; unknown and stray closing tags drop.
        {L"x[y", {"x[y||12|000000|0|"}},
        {L"[unknown]z][/font][/a]q", {"z]||12|000000|0|", "q||12|000000|0|"}},
        {L"[b[i]x", {"x||12|000000|0|"}},
        {L"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Runs(c.markup), c.runs) << vemo::text::WideToUtf8(c.markup);
}

TEST(RichTextMarkup, AttributesSplitAndLongFaceNamesAreCut) {
    std::vector<std::wstring> names, values;
    ParseTagAttributes(L" href = \"a b\" x=1  y=\"open z=2", names, values);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"href", L"x", L"y", L"\"open z"}));
    EXPECT_EQ(values, (std::vector<std::wstring>{L"a b", L"1", L"", L"2"}));

    CCtrlRichText::AtomList runs;
    Make(L"[font face=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789]x")->ParseMarkup(runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(std::wstring(runs[0]->fontState.font.GetLogFont().lfFaceName), L"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST(RichTextLayout, WordsStayWholeChineseBreaksPerCharacterAndLinesShareABaseline) {
    Canvas canvas(200, 200);
    HDC dc = canvas.dc();

    auto latin = Make(L"alpha beta gamma delta epsilon zeta");
    latin->EnsureLayout(dc, 0, 0, 100, 400);
    const auto& lp = latin->Pieces();
    ASSERT_GE(lp.back()->line, 1);
    std::wstring all;
    for (int line = 0; line <= lp.back()->line; ++line) {
        const std::wstring text = Joined(lp, line);
        all += text;
        EXPECT_NE(text.front(), L' ') << line;
        // Every line but the last keeps its trailing space: the next word moved whole.
        if (line < lp.back()->line) {
            EXPECT_EQ(text.back(), L' ') << line;
        }
    }
    EXPECT_EQ(all, L"alpha beta gamma delta epsilon zeta");
    for (auto& p : lp) EXPECT_LT(p->rect.right, 100);

    auto chinese = Make(L"中文字符按字断行中文字符按字断行中文字符");
    chinese->EnsureLayout(dc, 0, 0, 100, 400);
    const auto& cp = chinese->Pieces();
    ASSERT_GE(cp.back()->line, 1);
    SIZE one{};
    HGDIOBJ old = SelectObject(dc, cp[0]->fontState.font.GetHFont());
    GetTextExtentPoint32W(dc, L"中", 1, &one);
    SelectObject(dc, old);
    // The first line holds as many characters as fit before the edge.
    EXPECT_LT(cp[0]->rect.right, 100);
    EXPECT_GE(cp[0]->rect.right + one.cx, 100);
    EXPECT_EQ(cp[1]->rect.top, cp[0]->rect.bottom + 1);

    // A word wider than the box still takes characters, at least one a line.
    auto wide = Make(L"Supercalifragilistic");
    wide->EnsureLayout(dc, 0, 0, 30, 400);
    std::wstring back;
    for (auto& p : wide->Pieces()) {
        EXPECT_FALSE(p->text.empty());
        back += p->text;
    }
    EXPECT_GE(wide->Pieces().size(), 2u);
    EXPECT_EQ(back, L"Supercalifragilistic");

    // Two fonts on one line share the baseline; the next line starts a pixel below them.
    auto mixed = Make(L"[font height=30]Big[/font]small[br]next");
    mixed->EnsureLayout(dc, 0, 0, 200, 400);
    const auto& mp = mixed->Pieces();
    ASSERT_EQ(mp.size(), 3u);
    EXPECT_EQ(mp[0]->rect.top + mp[0]->ascent, mp[1]->rect.top + mp[1]->ascent);
    EXPECT_GT(mp[1]->rect.top, mp[0]->rect.top);
    EXPECT_EQ(mp[2]->rect.top, std::max(mp[0]->rect.bottom, mp[1]->rect.bottom) + 1);

    // Two breaks in a row make an empty line of one space.
    auto gap = Make(L"a[br][br]b");
    gap->EnsureLayout(dc, 0, 0, 200, 400);
    ASSERT_EQ(gap->Pieces().size(), 3u);
    EXPECT_EQ(gap->Pieces()[1]->text, L" ");
    EXPECT_EQ(gap->Pieces()[2]->rect.top, gap->Pieces()[1]->rect.bottom + 1);
}

// The layout searches the cut points instead of shrinking the rest one cut at a time; both
// give the same lines for long runs of words, Chinese, digits and punctuation in any box.
TEST(RichTextLayout, TheCutSearchGivesTheLinesOfTheShrinkingLoop) {
    std::wstring text;
    const wchar_t* parts[] = {L"alpha ", L"be ", L"中文字符", L"Supercalifragilistic ", L"2026-12-17, ", L"x", L"、。",
                              L"  ", L"quotation \"marks\" ", L"文献管理软件 ", L"a1b2c3 ", L"HTTP://EXAMPLE.ORG/path "};
    unsigned seed = 7;
    while (text.size() < 400) {
        seed = seed * 1103515245u + 12345u;
        text += parts[(seed >> 16) % (sizeof parts / sizeof parts[0])];
    }
    Canvas canvas(10, 10);
    HDC dc = canvas.dc();
    for (int right : {30, 61, 173, 400}) {
        auto c = Make(text.c_str());
        c->EnsureLayout(dc, 0, 0, right, 100000);
        const auto& pieces = c->Pieces();
        ASSERT_FALSE(pieces.empty());
        std::vector<std::wstring> lines(static_cast<size_t>(pieces.back()->line) + 1);
        for (auto& p : pieces) lines[static_cast<size_t>(p->line)] += p->text;
        HGDIOBJ old = SelectObject(dc, pieces[0]->fontState.font.GetHFont());
        const std::vector<std::wstring> expected = ShrinkingLines(dc, text, right);
        SelectObject(dc, old);
        EXPECT_EQ(lines, expected) << right;
    }
}

TEST(RichTextLayout, MeasuresTheBlockWithItsMarginAndPaintsItCentred) {
    auto empty = Make(L"");
    // margin is read from the skin; an empty text measures as the margin alone.
    EXPECT_TRUE(IsRectEmpty(&empty->Block()));

    Canvas canvas(300, 100);
    auto c = Make(L"[font height=16]Centre[/font]");
    const RECT size = c->GetContentSize();
    EXPECT_GT(size.right - size.left, 20);
    EXPECT_GT(size.bottom - size.top, 10);
    const RECT rect{0, 0, 300, 100};
    c->DrawContent(canvas.dc(), rect, 0);
    const RECT b = c->Block();
    EXPECT_LE(std::abs((b.left + b.right) - 300), 1);
    EXPECT_LE(std::abs((b.top + b.bottom) - 100), 1);
    // Text pixels only inside the block.
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            if (canvas.At(x, y) != RGB(255, 255, 255)) {
                const POINT p{x, y};
                (PtInRect(&b, p) ? inside : outside)++;
            }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    // Painting again moves nothing.
    c->DrawContent(canvas.dc(), rect, 0);
    EXPECT_TRUE(EqualRect(&b, &c->Block()));
    // A new text is laid out at the next painting.
    c->SetText(L"x");
    EXPECT_TRUE(c->Pieces().empty());
}

TEST(RichTextLinks, HandCursorCommandEventsShellOpensAndVisitedPieces) {
    Canvas canvas(400, 60);
    auto c = Make(L"[a href=cmd:7]seven[/a] [a href=http://example.org/x]web[/a] [a href=https://example.org]tls[/a] "
                  L"[a href=mailto]bad[/a] [a href=\"mailto:a@b.org\"]mail[/a]");
    std::vector<std::string> events;
    int answer = 1;
    c->SetEventFunction(
        [&](EVENTTYPE e, std::shared_ptr<CCtrlUnit>, UINT w, LPARAM l) {
            events.push_back(std::to_string(static_cast<int>(e)) + " " + std::to_string(w) + " " + std::to_string(l));
            return answer;
        },
        0);
    c->DrawContent(canvas.dc(), RECT{0, 0, 400, 60}, 0);
    const auto& links = c->Links();
    ASSERT_EQ(links.size(), 5u);
    auto centre = [](const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    // Pixels of that hue in the link piece, painted afresh (small text has no solid pixels).
    auto pixels = [&](size_t i, char hue) {
        Canvas again(400, 60);
        c->DrawContent(again.dc(), RECT{0, 0, 400, 60}, 0);
        int n = 0;
        const RECT& r = links[i]->rect;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += Hue(again.At(x, y)) == hue;
        return n;
    };
    EXPECT_GT(pixels(0, 'b'), 5);
    EXPECT_EQ(pixels(0, 'p'), 0);

    BOOL handled = FALSE;
    c->ProcessUIMessage(WM_MOUSEMOVE, 0, centre(links[0]->rect), &handled);
    EXPECT_EQ(c->ProcessUIMessage(WM_SETCURSOR, 0, 0, &handled), 1);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    c->ProcessUIMessage(WM_MOUSEMOVE, 0, MAKELPARAM(399, 59), &handled);
    EXPECT_EQ(c->ProcessUIMessage(WM_SETCURSOR, 0, 0, &handled), 0);

    // "cmd:7" with a handler that answers non-zero: the event, consumed, still blue.
    EXPECT_EQ(c->ProcessUIMessage(WM_LBUTTONUP, 0, centre(links[0]->rect), &handled), TRUE);
    EXPECT_EQ(events, std::vector<std::string>{std::to_string(static_cast<int>(UIEVENT_COMMAND)) + " 7 0"});
    EXPECT_EQ(links[0]->state, 0);
    answer = 0;
    c->ProcessUIMessage(WM_LBUTTONUP, 0, centre(links[0]->rect), &handled);
    EXPECT_EQ(links[0]->state, 2);
    EXPECT_GT(pixels(0, 'p'), 5);
    EXPECT_EQ(pixels(0, 'b'), 0);
    EXPECT_GT(pixels(1, 'b'), 5);

    const auto log = vemo::test::Root() / "shell.log";
    std::filesystem::remove(log);
    for (size_t i = 1; i < links.size(); ++i) c->ProcessUIMessage(WM_LBUTTONUP, 0, centre(links[i]->rect), &handled);
    for (auto& l : links) EXPECT_EQ(l->state, 2);
    // Web (http and https) and well-formed mail links open as the one URL; "mailto" alone does not.
    const std::string shell = vemo::test::ReadFile(log);
    EXPECT_NE(shell.find("\topen\thttp://example.org/x\t\t\t5"), std::string::npos) << shell;
    EXPECT_NE(shell.find("\topen\thttps://example.org\t\t\t5"), std::string::npos) << shell;
    EXPECT_NE(shell.find("\topen\tmailto:a@b.org\t\t\t5"), std::string::npos) << shell;
    EXPECT_EQ(std::count(shell.begin(), shell.end(), '\n'), 3) << shell;

    EXPECT_EQ(CCtrlRichText::OpenableLink(L"mailto:x@y.org\\..\\run.bat"), L"");
    EXPECT_EQ(CCtrlRichText::OpenableLink(L"http://a b"), L"");
    EXPECT_EQ(CCtrlRichText::OpenableLink(L"http://"), L"");
    EXPECT_EQ(CCtrlRichText::OpenableLink(L"file:///bin/sh"), L"");
}

namespace {

// Pixels of that hue in a rectangle of a picture.
int HuePixels(const std::vector<uint32_t>& rgb, int width, RECT r, char hue) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += Hue(rgb[static_cast<size_t>(y * width + x)]) == hue;
    return n;
}

}  // namespace

// Window 10 of the demo skin: its rich text laid out, clicked and snapped headless, and
// shown the same under Xvfb.
TEST(RichTextDemo, LinksRaiseTheCommandOpenWebAndMailAndTurnPurple) {
    vemo::test::TempDir dir;
    int rc = -1;
    const std::string layout = RunDemo(dir.path(), {"--window", "10", "--layout-text", "7001"}, "key Escape\n", &rc);
    EXPECT_EQ(rc, 0);
    // The two lines of 16 and 12 pixels share their baselines; "command 7" sits on the second.
    EXPECT_NE(layout.find("\"PaneWorks\" font=微软雅黑/-16/700 link=0"), std::string::npos) << layout;
    EXPECT_NE(layout.find("\"command 7\" font=微软雅黑/-12/400 link=1"), std::string::npos) << layout;
    EXPECT_NE(layout.find("\" & \" font="), std::string::npos) << layout;

    // Typed text in the first edit and the highlighted keyword in the multi-line one, too.
    const std::string clicks = "click 100 25\ntype abc\nmove 190 212\nclick 190 212\nclick 268 212\nclick 162 228\n";
    const std::string input = clicks + "snap snap.png\n";
    const std::string highlight = "7103.HighlightKeyword=keyword,0x0000FF,1";
    const std::string printed = RunDemo(dir.path(), {"--window", "10", "--call", highlight}, input + "close\n", &rc);
    const std::string typed = "event UIEVENT_TEXTCHANGED 7101 0 0\n";
    EXPECT_EQ(printed, typed + typed + typed + "event UIEVENT_COMMAND 7001 7 0\nshell open \"http://example.org/\"\n"
                       "shell open \"mailto:desk@example.org\"\nresult 0\n");
    const auto drawn = vemo::test::displayed::Rgb(dir.path() / "snap.png", 0, 0, 420, 300);
    ASSERT_EQ(drawn.size(), 420u * 300u);
    // Clicked links purple, none blue left; the bold title black.
    EXPECT_GT(HuePixels(drawn, 420, RECT{158, 205, 287, 220}, 'p'), 20);
    EXPECT_EQ(HuePixels(drawn, 420, RECT{10, 150, 410, 270}, 'b'), 0);
    EXPECT_EQ(drawn[(150 + 1) * 420 + 12], RGB(255, 255, 255));

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shown = dir.path() / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, "/bin/sh",
                  {"-c", "VEMO_SHELL_RECORD=1 exec " + (vemo::test::TestBinDir() / "host-paneworks-demo").string() +
                             " --window 10 --call " + highlight + " >out.txt"},
                  clicks + "snap snap.png\nsnap done.png\nwait 600000\n", "true"),
              0);
    // Recorded, not started, on the display too; the run ends by being stopped, so only the
    // event was printed.
    EXPECT_EQ(vemo::test::ReadFile(shown / "out.txt"), typed + typed + typed + "event UIEVENT_COMMAND 7001 7 0\n");
    // The same pixels, but for the focused edit's caret, which blinks by the clock.
    auto snapped = vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 420, 300);
    ASSERT_EQ(snapped.size(), drawn.size());
    auto masked = drawn;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 210; ++x) masked[static_cast<size_t>(y * 420 + x)] = snapped[static_cast<size_t>(y * 420 + x)];
    int differ = 0;
    RECT where{420, 300, 0, 0};
    for (int i = 0; i < 420 * 300; ++i)
        if (snapped[static_cast<size_t>(i)] != masked[static_cast<size_t>(i)]) {
            ++differ;
            where = {std::min<LONG>(where.left, i % 420), std::min<LONG>(where.top, i / 420), std::max<LONG>(where.right, i % 420), std::max<LONG>(where.bottom, i / 420)};
        }
    EXPECT_EQ(differ, 0) << where.left << "," << where.top << "," << where.right << "," << where.bottom;
    EXPECT_GT(HuePixels(snapped, 420, RECT{222, 12, 408, 138}, 'r'), 40);
    int ink = 0;
    for (int y = 12; y < 38; ++y)
        for (int x = 12; x < 208; ++x) ink += GetRValue(snapped[static_cast<size_t>(y * 420 + x)]) < 160;
    EXPECT_GT(ink, 20);
}
