// Fonts and text with the project's pinned families: metrics, extents, DrawTextW's flags,
// checked through measurements and the drawn pixels of a memory context.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "tests/support/TestSupport.h"

namespace {

using vemo::platform::gdi::LastDrawTextWasCut;

const COLORREF kWhite = RGB(255, 255, 255);

HFONT Font(const wchar_t* face, int height, int weight = FW_NORMAL) {
    return CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// A white memory context with a font selected.
class TextCanvas {
public:
    TextCanvas(int w, int h, const wchar_t* face = L"微软雅黑", int height = -12) : m_w(w), m_h(h) {
        m_dc = CreateCompatibleDC(nullptr);
        m_bm = CreateCompatibleBitmap(m_dc, w, h);
        m_oldBm = SelectObject(m_dc, m_bm);
        m_font = Font(face, height);
        m_oldFont = SelectObject(m_dc, m_font);
        Clear();
    }
    ~TextCanvas() {
        SelectObject(m_dc, m_oldFont);
        SelectObject(m_dc, m_oldBm);
        DeleteObject(m_font);
        DeleteObject(m_bm);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    void Clear() {
        RECT all{0, 0, m_w, m_h};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The box of pixels that are not white (empty when none).
    RECT Ink(const RECT& within) const {
        RECT box{0, 0, 0, 0};
        for (int y = within.top; y < within.bottom; ++y) {
            for (int x = within.left; x < within.right; ++x) {
                if (GetPixel(m_dc, x, y) == kWhite) continue;
                const RECT px{x, y, x + 1, y + 1};
                UnionRect(&box, &box, &px);
            }
        }
        return box;
    }
    RECT Ink() const { return Ink(RECT{0, 0, m_w, m_h}); }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) out.push_back(GetPixel(m_dc, x, y));
        return out;
    }
    int Height() const {
        TEXTMETRICW tm;
        GetTextMetricsW(m_dc, &tm);
        return tm.tmHeight;
    }
    int Width(const std::wstring& s) const {
        SIZE size{};
        GetTextExtentPoint32W(m_dc, s.c_str(), static_cast<int>(s.size()), &size);
        return size.cx;
    }

private:
    int m_w, m_h;
    HDC m_dc;
    HBITMAP m_bm;
    HGDIOBJ m_oldBm, m_oldFont;
    HFONT m_font;
};

}  // namespace

TEST(GdiFonts, FacesResolveToThePinnedFamilies) {
    struct Case {
        const wchar_t* face;
        const wchar_t* family;
    };
    for (const Case& c : {Case{L"微软雅黑", L"WenQuanYi Micro Hei"}, {L"宋体", L"WenQuanYi Micro Hei"},
                          {L"新宋体", L"WenQuanYi Micro Hei"}, {L"Arial", L"DejaVu Sans"}, {L"Tahoma", L"DejaVu Sans"}}) {
        EXPECT_EQ(vemo::platform::gdi::ResolvedFamily(c.face), c.family);
    }
    // Chinese text has a glyph for every character, beyond the basic plane too.
    for (const wchar_t* face : {L"宋体", L"微软雅黑", L"Tahoma"}) {
        TextCanvas t(10, 10, face);
        for (const std::wstring text : {L"中文文献", L"《引用》，。", L"\U00020000\U0002A6D6", L"Mixed 混排 text", L"繁體字"}) {
            EXPECT_EQ(vemo::platform::gdi::UnknownGlyphCount(t.dc(), text), 0) << face << " " << text.size();
        }
    }
}

// Once text is measured, the engine's fontconfig configuration (the system's and the
// project's file) is the process's current one, which Pango's own initialisation then takes
// instead of reading the system's configuration again: a match through it has the project's
// faces (the system's configuration alone knows no 微软雅黑).
TEST(GdiFonts, TheEnginesConfigurationIsTheProcesss) {
    TextCanvas t(10, 10);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(t.dc(), L"中", 1, &size));
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("微软雅黑"));
    ASSERT_NE(pattern, nullptr);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "WenQuanYi Micro Hei");
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

TEST(GdiFonts, MetricsFollowTheLogicalHeight) {
    TextCanvas t(10, 10);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(t.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);  // lfHeight -12: the character height
    EXPECT_GT(tm.tmAveCharWidth, 0);
    // A positive height is the cell height.
    HFONT cell = Font(L"微软雅黑", 16);
    HGDIOBJ old = SelectObject(t.dc(), cell);
    ASSERT_TRUE(GetTextMetricsW(t.dc(), &tm));
    EXPECT_NEAR(tm.tmHeight, 16, 1);
    HFONT bold = Font(L"Tahoma", 12, FW_BOLD);
    SelectObject(t.dc(), bold);
    GetTextMetricsW(t.dc(), &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    SIZE boldSize{}, normalSize{};
    GetTextExtentPoint32W(t.dc(), L"Weight", 6, &boldSize);
    SelectObject(t.dc(), cell);
    DeleteObject(bold);
    HFONT normal = Font(L"Tahoma", 12);
    SelectObject(t.dc(), normal);
    GetTextExtentPoint32W(t.dc(), L"Weight", 6, &normalSize);
    EXPECT_GT(boldSize.cx, normalSize.cx);
    SelectObject(t.dc(), old);
    DeleteObject(normal);
    DeleteObject(cell);

    // A face name longer than LOGFONTW holds is cut to 31 characters.
    const std::wstring longName(200, L'x');
    HFONT f = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, longName.c_str());
    LOGFONTW lf{};
    GetObjectW(f, sizeof lf, &lf);
    EXPECT_EQ(std::wstring(lf.lfFaceName).size(), 31u);
    old = SelectObject(t.dc(), f);
    wchar_t face[64];
    EXPECT_EQ(GetTextFaceW(t.dc(), 64, face), 31);
    SIZE s{};
    EXPECT_TRUE(GetTextExtentPoint32W(t.dc(), L"ok", 2, &s));  // an unknown face falls back
    EXPECT_GT(s.cx, 0);
    SelectObject(t.dc(), old);
    DeleteObject(f);
}

TEST(GdiText, ExtentsAndFitCounts) {
    TextCanvas t(10, 10, L"Tahoma");
    const std::wstring text = L"literature";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(t.dc(), text.c_str(), static_cast<int>(text.size()), &size));
    EXPECT_EQ(size.cy, t.Height());
    int fit = -1;
    std::vector<int> dx(text.size());
    SIZE ex{};
    ASSERT_TRUE(GetTextExtentExPointW(t.dc(), text.c_str(), static_cast<int>(text.size()), size.cx / 2, &fit, dx.data(), &ex));
    EXPECT_EQ(ex.cx, size.cx);
    EXPECT_EQ(dx.back(), size.cx);
    for (size_t i = 1; i < dx.size(); ++i) EXPECT_GT(dx[i], dx[i - 1]);
    ASSERT_GT(fit, 0);
    EXPECT_LE(dx[static_cast<size_t>(fit) - 1], size.cx / 2);
    EXPECT_GT(dx[static_cast<size_t>(fit)], size.cx / 2);
    int widths[2];
    ASSERT_TRUE(GetCharWidth32W(t.dc(), L'l', L'm', widths));
    EXPECT_LT(widths[0], widths[1]);
    // Lone surrogates and NULs are measured as replacement characters, not dropped or fatal.
    const wchar_t odd[] = {L'a', static_cast<wchar_t>(0xD800), 0, L'b'};
    EXPECT_TRUE(GetTextExtentPoint32W(t.dc(), odd, 4, &size));
    EXPECT_GT(size.cx, t.Width(L"ab"));
}

TEST(GdiText, PartialExtentsAreWhereEachCharacterEnds) {
    // Chinese, Latin, a character beyond the BMP (two UTF-16 units) and a long line: each
    // partial extent is the width of the text up to that character.
    TextCanvas t(10, 10, L"微软雅黑");
    std::wstring text = L"文献管理 abc \U00020000x";
    for (int i = 0; i < 200; ++i) text += L"文献 Reference ";
    std::vector<int> dx(text.size());
    SIZE ex{};
    int fit = -1;
    ASSERT_TRUE(GetTextExtentExPointW(t.dc(), text.c_str(), static_cast<int>(text.size()), 100, &fit, dx.data(), &ex));
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00) continue;  // inside a pair
        SIZE prefix{};
        ASSERT_TRUE(GetTextExtentPoint32W(t.dc(), text.c_str(), static_cast<int>(i + 1), &prefix));
        EXPECT_NEAR(dx[i], prefix.cx, 1) << i;
        if (i > 40) break;  // comparing the start is enough
    }
    EXPECT_EQ(dx.back(), ex.cx);
    ASSERT_GT(fit, 0);
    EXPECT_LE(dx[static_cast<size_t>(fit) - 1], 100);
    EXPECT_GT(dx[static_cast<size_t>(fit)], 100);
}

TEST(GdiText, DrawTextMeasuresAndBreaksLines) {
    TextCanvas t(200, 100);
    const int line = t.Height();
    // One line: DT_CALCRECT gives the metric height and widens to the text.
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(DrawTextW(t.dc(), L"文献 Reference", -1, &r, DT_CALCRECT | DT_SINGLELINE), line);
    EXPECT_EQ(r.bottom, line);
    EXPECT_EQ(r.right, t.Width(L"文献 Reference"));
    EXPECT_TRUE(t.Ink().right == 0);  // nothing drawn

    // Latin words stay whole: "literature management" in 100 px is two lines.
    TextCanvas latin(200, 100, L"Tahoma");
    const int lline = latin.Height();
    ASSERT_LT(latin.Width(L"management"), 100);
    ASSERT_GT(latin.Width(L"literature management"), 100);
    r = RECT{0, 0, 100, 0};
    EXPECT_EQ(DrawTextW(latin.dc(), L"literature management", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * lline);
    EXPECT_EQ(r.right, 100);  // the width is kept
    EXPECT_EQ(r.bottom, 2 * lline);
    r = RECT{0, 0, 100, 100};
    EXPECT_EQ(DrawTextW(latin.dc(), L"literature management", -1, &r, DT_WORDBREAK | DT_NOPREFIX), 2 * lline);
    const RECT first = latin.Ink(RECT{0, 0, 200, lline});
    EXPECT_LE(first.right, latin.Width(L"literature") + 1);
    EXPECT_GT(first.right, latin.Width(L"literatur") - 1);
    EXPECT_GT(latin.Ink(RECT{0, lline, 200, 2 * lline}).right, 0);
    EXPECT_EQ(latin.Ink(RECT{0, 2 * lline, 200, 100}).right, 0);

    // A Chinese line breaks between characters.
    const std::wstring chinese = L"文献管理软件帮助研究人员整理引用";
    r = RECT{0, 0, 100, 0};
    const int h = DrawTextW(t.dc(), chinese.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
    const int lines = h / line;
    EXPECT_EQ(h % line, 0);
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, (t.Width(chinese) + 99) / 100 + 1);
    r = RECT{0, 0, 100, 100};
    DrawTextW(t.dc(), chinese.c_str(), -1, &r, DT_WORDBREAK);
    const RECT ink = t.Ink();
    EXPECT_LE(ink.right, 100);
    EXPECT_GE(ink.right, 100 - t.Width(L"文") - 1);  // full lines fill the box up to a character
    EXPECT_LE(ink.bottom, h);
}

// A long paragraph breaks as a short one does, all along: one word a line where two do not fit,
// and as many Chinese characters a line as fit.
TEST(GdiText, LongParagraphsBreakAsShortOnes) {
    TextCanvas latin(200, 100, L"Tahoma");
    const int lline = latin.Height();
    ASSERT_GT(latin.Width(L"management literature"), 100);
    std::wstring words;
    for (int i = 0; i < 2000; ++i) words += L"literature management ";
    RECT r{0, 0, 100, 0};
    EXPECT_EQ(DrawTextW(latin.dc(), words.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK), 4000 * lline);

    // How many characters of the unit the first line of 100 px holds.
    auto perLine = [](TextCanvas& c, const std::wstring& unit) {
        const int h = c.Height();
        std::wstring head;
        for (size_t n = 1;; ++n) {
            while (head.size() < n + 1) head += unit;
            const std::wstring start = head.substr(0, n + 1);
            RECT box{0, 0, 100, 0};
            if (DrawTextW(c.dc(), start.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK) > h) return n;
        }
    };
    TextCanvas t(200, 100);
    const int line = t.Height();
    const std::wstring han = L"文献管理软件帮助研究人员整理引用";
    const size_t hanPerLine = perLine(t, han);
    std::wstring chinese;
    while (chinese.size() < 20000) chinese += han;
    r = RECT{0, 0, 100, 0};
    EXPECT_EQ(DrawTextW(t.dc(), chinese.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK),
              static_cast<int>((chinese.size() + hanPerLine - 1) / hanPerLine) * line);
}

TEST(GdiText, EllipsesCutAndSay) {
    TextCanvas t(200, 30);
    const std::wstring title = L"A long title of a scholarly article about literature";
    struct Case {
        UINT flag;
    };
    for (UINT flag : {static_cast<UINT>(DT_END_ELLIPSIS), static_cast<UINT>(DT_WORD_ELLIPSIS), static_cast<UINT>(DT_PATH_ELLIPSIS)}) {
        t.Clear();
        std::vector<wchar_t> buffer(title.begin(), title.end());
        buffer.resize(title.size() + 5, 0);
        RECT r{0, 0, 80, 30};
        EXPECT_GT(DrawTextW(t.dc(), buffer.data(), static_cast<int>(title.size()), &r, DT_SINGLELINE | DT_NOPREFIX | flag | DT_MODIFYSTRING), 0);
        EXPECT_TRUE(LastDrawTextWasCut()) << flag;
        const std::wstring shown(buffer.data());
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), L"...") << flag;
        EXPECT_EQ(title.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << flag;
        const RECT ink = t.Ink();
        EXPECT_GT(ink.right, 40);
        EXPECT_LE(ink.right, 80) << flag;
        EXPECT_LE(t.Width(shown), 80);
    }
    RECT r{0, 0, 80, 30};
    DrawTextW(t.dc(), L"Short", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_FALSE(LastDrawTextWasCut());
    // A path keeps its last part.
    std::vector<wchar_t> path(64, 0);
    const std::wstring p = L"C:\\Library\\Collections\\paper.pdf";
    std::copy(p.begin(), p.end(), path.begin());
    r = RECT{0, 0, t.Width(L"C:\\...\\paper.pdf") + 2, 30};
    DrawTextW(t.dc(), path.data(), -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
    const std::wstring shortened(path.data());
    EXPECT_EQ(shortened.substr(shortened.size() - 10), L"\\paper.pdf");
    EXPECT_NE(shortened.find(L"..."), std::wstring::npos);
}

TEST(GdiText, PrefixesUnderlineOrHide) {
    const int w = 60, h = 24;
    auto draw = [&](const wchar_t* text, UINT flags) {
        TextCanvas t(w, h, L"Tahoma", -16);
        RECT r{2, 2, w, h};
        DrawTextW(t.dc(), text, -1, &r, DT_SINGLELINE | flags);
        return t.Pixels();
    };
    const auto underlined = draw(L"&File", 0);
    const auto plain = draw(L"File", DT_NOPREFIX);
    EXPECT_NE(underlined, plain);
    EXPECT_EQ(draw(L"&File", DT_HIDEPREFIX), plain);
    EXPECT_EQ(draw(L"&File", DT_NOPREFIX), draw(L"&File", DT_NOPREFIX));
    EXPECT_NE(draw(L"&File", DT_NOPREFIX), plain);  // the "&" is drawn
    EXPECT_EQ(draw(L"a&&b", 0), draw(L"a&b", DT_NOPREFIX));
    // The underline is under the "F" only: the rest of the word is as without it.
    TextCanvas t(w, h, L"Tahoma", -16);
    const int fWidth = t.Width(L"F");
    int differing = 0, outside = 0;
    for (int i = 0; i < w * h; ++i) {
        if (underlined[i] == plain[i]) continue;
        ++differing;
        if (i % w > 2 + fWidth + 1) ++outside;
    }
    EXPECT_GT(differing, 3);
    EXPECT_EQ(outside, 0);
    // Prefix only: just the underline.
    const auto only = draw(L"&File", DT_PREFIXONLY);
    int drawn = 0;
    for (COLORREF c : only) drawn += c != kWhite;
    EXPECT_GT(drawn, 3);
    EXPECT_LE(drawn, fWidth * 2);
}

TEST(GdiText, AlignsAndCentres) {
    TextCanvas t(120, 40, L"Arial", -14);
    const std::wstring s = L"Centre 中";
    RECT calc{0, 0, 0, 0};
    DrawTextW(t.dc(), s.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    // In opaque mode the line's box is filled with the background: it shows where the text went.
    SetBkColor(t.dc(), RGB(0, 200, 0));
    SetTextColor(t.dc(), RGB(0, 200, 0));
    RECT box{10, 5, 110, 35};
    const int ret = DrawTextW(t.dc(), s.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const RECT ink = t.Ink();
    EXPECT_EQ(ink.right - ink.left, calc.right);
    EXPECT_EQ(ink.bottom - ink.top, calc.bottom);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 1);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, 1);
    EXPECT_EQ(ret, ink.bottom - 5);  // the bottom of the text from the top of the box
    struct Case {
        UINT flags;
        LONG left, top;
    };
    for (const Case& c : {Case{DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 110 - calc.right, 35 - calc.bottom},
                          {DT_LEFT | DT_TOP, 10, 5}}) {
        t.Clear();
        RECT b = box;
        DrawTextW(t.dc(), s.c_str(), -1, &b, c.flags);
        const RECT i = t.Ink();
        EXPECT_EQ(i.left, c.left) << c.flags;
        EXPECT_EQ(i.top, c.top) << c.flags;
    }
    // Clipped to the box unless DT_NOCLIP.
    t.Clear();
    RECT narrow{10, 5, 30, 35};
    DrawTextW(t.dc(), s.c_str(), -1, &narrow, DT_SINGLELINE);
    EXPECT_EQ(t.Ink().right, 30);
    t.Clear();
    DrawTextW(t.dc(), s.c_str(), -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(t.Ink().right, 10 + calc.right);

    // TextOutW with baseline alignment puts the baseline on y.
    t.Clear();
    TEXTMETRICW tm;
    GetTextMetricsW(t.dc(), &tm);
    SetTextAlign(t.dc(), TA_BASELINE | TA_LEFT);
    TextOutW(t.dc(), 5, 30, L"x", 1);
    EXPECT_EQ(t.Ink().top, 30 - tm.tmAscent);
}

TEST(GdiText, TabsLinesAndHugeInput) {
    TextCanvas t(300, 60, L"Tahoma");
    const int line = t.Height();
    RECT r{0, 0, 300, 60};
    EXPECT_EQ(DrawTextW(t.dc(), L"one\r\ntwo\nthree", -1, &r, DT_CALCRECT), 3 * line);
    r = RECT{0, 0, 0, 0};
    DrawTextW(t.dc(), L"a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    TEXTMETRICW tm;
    GetTextMetricsW(t.dc(), &tm);
    // The next stop of 8 average characters, and the ones after it every 8 more.
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + t.Width(L"b"));
    r = RECT{0, 0, 0, 0};
    DrawTextW(t.dc(), L"a\tb\tc", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(r.right, 16 * tm.tmAveCharWidth + t.Width(L"c"));
    // A million characters draw (cut to the box) without trouble.
    std::wstring huge(1000000, L'文');
    huge[500000] = static_cast<wchar_t>(0xDC00);  // a lone surrogate
    r = RECT{0, 0, 300, 60};
    EXPECT_EQ(DrawTextW(t.dc(), huge.c_str(), static_cast<int>(huge.size()), &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX), line);
    EXPECT_TRUE(LastDrawTextWasCut());
    EXPECT_EQ(DrawTextW(t.dc(), nullptr, 5, &r, 0), 0);
    EXPECT_EQ(DrawTextW(nullptr, L"x", 1, &r, 0), 0);
}

TEST(GdiFonts, AMissingFontconfigFileIsLoggedOnce) {
    // A helper process draws with no project file; it must log one line and still measure.
    const std::string helper = (vemo::test::TestBinDir() / "host-font-probe").string();
    const std::string cmd = "VEMO_FONTS_CONF=/nonexistent/fonts.conf " + helper + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0) << out;
    size_t logged = 0;
    for (size_t at = out.find("fontconfig file"); at != std::string::npos; at = out.find("fontconfig file", at + 1)) ++logged;
    EXPECT_EQ(logged, 1u) << out;
    EXPECT_NE(out.find("measured"), std::string::npos) << out;
}
