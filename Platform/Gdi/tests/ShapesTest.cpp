// Objects, shapes, coordinates, regions and clipping, checked pixel by pixel in memory contexts.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Error.h"

namespace {

// Draws with the Gdi calls into memory contexts and compares pixels, return values and last errors
// with exact expected results. Drawing tests mostly go through Canvas, which owns a context with
// its bitmap and turns the pixels back into strings or counts that can be compared with a literal
// picture. A test selects its own pens and brushes into the canvas, draws, reads back, then puts
// other objects in before deleting its own, since a selected object refuses deletion. Pixel reads
// use logical coordinates and the clip region, so a test that moves the viewport resets it before
// counting.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A memory context on a white bitmap of the size.
class Canvas {
public:
    // The bitmap has to be selected before Clear, which paints through the context. It is made
    // from the memory context itself and still has 32 bits per pixel, as
    // HandlesAreTypedAndNeverComeBack checks, so red and blue stay distinct.
    Canvas(int w, int h) : m_w(w), m_h(h) {
        m_dc = CreateCompatibleDC(nullptr);
        m_bm = CreateCompatibleBitmap(m_dc, w, h);
        m_old = SelectObject(m_dc, m_bm);
        Clear(kWhite);
    }
    // The first bitmap goes back in before the delete, because a bitmap held by a context cannot
    // be deleted.
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bm);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    void Clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT all{0, 0, m_w, m_h};
        // Through device coordinates whatever the viewport.
        POINT vp;
        // The old origin is kept in vp so that the caller's shift survives the fill. The clip
        // region is not lifted: with one set, only the pixels inside it are cleared.
        SetViewportOrgEx(m_dc, 0, 0, &vp);
        FillRect(m_dc, &all, b);
        SetViewportOrgEx(m_dc, vp.x, vp.y, nullptr);
        DeleteObject(b);
    }
    // The pixels of a row as characters: '.' for white, '#' for c, '?' otherwise.
    std::string Row(int y, COLORREF c, int x0 = 0, int x1 = -1) const {
        std::string s;
        // Runs from x0 up to but not including x1; a negative x1 means the full width. A pixel
        // outside the clip reads as CLR_INVALID and so shows as '?'.
        for (int x = x0; x < (x1 < 0 ? m_w : x1); ++x) {
            const COLORREF p = GetPixel(m_dc, x, y);
            // White is tested first, so passing white as c gives dots, not '#'.
            s += p == kWhite ? '.' : p == c ? '#' : '?';
        }
        return s;
    }
    std::string Column(int x, COLORREF c) const {
        std::string s;
        for (int y = 0; y < m_h; ++y) {
            const COLORREF p = GetPixel(m_dc, x, y);
            s += p == kWhite ? '.' : p == c ? '#' : '?';
        }
        return s;
    }
    // Adds one for each match over the whole canvas. The coordinates are logical, so the viewport
    // origin must be (0, 0) for the loop to cover the bitmap.
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) n += GetPixel(m_dc, x, y) == c;
        return n;
    }

private:
    int m_w, m_h;
    HDC m_dc;
    HBITMAP m_bm;
    // The bitmap the context had at creation, kept for the destructor.
    HGDIOBJ m_old;
};

}  // namespace

TEST(GdiObjects, HandlesAreTypedAndNeverComeBack) {
    std::set<HGDIOBJ> seen;
    // RGB keeps the low byte of i, so from 256 on the colours repeat while the handles must still
    // be new.
    for (int i = 0; i < 600; ++i) {
        HBRUSH b = CreateSolidBrush(RGB(i, 0, 0));
        ASSERT_NE(b, nullptr);
        // The set keeps the values of deleted handles too, so insert reports a value that was ever
        // given out before.
        EXPECT_TRUE(seen.insert(b).second) << "handle reused at " << i;
        EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
        ASSERT_TRUE(DeleteObject(b));
        EXPECT_EQ(GetObjectType(b), 0u);
        // The last error must be read right after the failed query, before another call can change
        // it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(DeleteObject(b));
    }
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HFONT font = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    HRGN rgn = CreateRectRgn(0, 0, 1, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 2, 2);
    struct Case {
        HGDIOBJ h;
        DWORD type;
    };
    // Naming Case in the first element lets the compiler deduce the list's type for the braces
    // after it.
    for (const Case& c : {Case{pen, OBJ_PEN}, {font, OBJ_FONT}, {rgn, OBJ_REGION}, {dc, OBJ_MEMDC}, {bm, OBJ_BITMAP},
                          {GetStockObject(WHITE_BRUSH), OBJ_BRUSH}, {GetStockObject(NULL_PEN), OBJ_PEN},
                          {GetStockObject(DEFAULT_GUI_FONT), OBJ_FONT}, {GetSysColorBrush(COLOR_BTNFACE), OBJ_BRUSH}}) {
        EXPECT_EQ(GetObjectType(c.h), c.type);
    }
    // Stock objects and contexts are not deleted by DeleteObject.
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
    EXPECT_FALSE(DeleteObject(dc));
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));

    // SelectObject: the previous object back, HGDI_ERROR for what cannot be selected, NULL for a
    // dead handle.
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    // Returns the pen selected one line earlier, which also frees it from the context.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), pen);
    EXPECT_EQ(SelectObject(dc, dc), HGDI_ERROR);
    HBRUSH dead = CreateSolidBrush(0);
    DeleteObject(dead);
    EXPECT_EQ(SelectObject(dc, dead), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Selecting a region sets the clip and returns its kind, not a previous object. The context
    // does not hold the handle: rgn is deleted at the end while dc is still alive.
    EXPECT_EQ(SelectObject(dc, rgn), reinterpret_cast<HGDIOBJ>(SIMPLEREGION));

    // An object selected into a context (or a saved state of one) stays alive.
    SelectObject(dc, pen);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    const int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // The current pen is now the stock one, so only the state pushed by SaveDC can be what blocks
    // the delete.
    EXPECT_FALSE(DeleteObject(pen));  // still in the saved state
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    // RestoreDC made pen current again and dropped the saved state, so this one change is enough
    // to let it be deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));

    // Descriptions.
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Arial");
    BITMAP b{};
    EXPECT_EQ(GetObjectW(bm, sizeof b, &b), static_cast<int>(sizeof b));
    EXPECT_EQ(b.bmWidth, 2);
    EXPECT_EQ(b.bmBitsPixel, 32);
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectW(GetStockObject(GRAY_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
    EXPECT_EQ(GetObjectW(dead, sizeof lb, &lb), 0);
    // With no buffer the call returns the size it would need.
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));

    for (HGDIOBJ h : {static_cast<HGDIOBJ>(font), static_cast<HGDIOBJ>(rgn), static_cast<HGDIOBJ>(bm)}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, SaveAndRestoreTheState) {
    Canvas c(4, 4);
    HDC dc = c.dc();
    SetTextColor(dc, kRed);
    SetViewportOrgEx(dc, 1, 1, nullptr);
    // SaveDC returns the new depth of the stack. Level 1 holds red text and origin 1, level 2 adds
    // blue and TRANSPARENT, and level 3 adds origin 3.
    EXPECT_EQ(SaveDC(dc), 1);
    SetTextColor(dc, kBlue);
    SetBkMode(dc, TRANSPARENT);
    EXPECT_EQ(SaveDC(dc), 2);
    SetViewportOrgEx(dc, 3, 3, nullptr);
    EXPECT_EQ(SaveDC(dc), 3);
    // Only three states are saved, so 4 and -4 both miss. The failed calls must leave the stack as
    // it is, because the next restore counts on it.
    EXPECT_FALSE(RestoreDC(dc, 4));
    EXPECT_FALSE(RestoreDC(dc, -4));
    // A negative number counts back from the top: with three states, -1 is level 3 and -2 is level
    // 2. Levels 2 and 3 are both used up, which leaves level 1.
    EXPECT_TRUE(RestoreDC(dc, -2));  // back to level 2
    EXPECT_EQ(GetTextColor(dc), kBlue);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    POINT vp;
    GetViewportOrgEx(dc, &vp);
    // Origin 3 was set after the second save, so level 2 still has 1.
    EXPECT_EQ(vp.x, 1);
    // A positive number names the level itself.
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetTextColor(dc), kRed);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_FALSE(RestoreDC(dc, 1));  // used up
}

TEST(GdiShapes, RectangleKeepsWindowsEdges) {
    struct Case {
        int style, width;
        const char* row5;  // the middle row of Rectangle(0, 0, 10, 10)
        const char* row0;
    };
    // '#' pen (red), '?' brush (blue), '.' untouched.
    const Case cases[] = {
        {PS_SOLID, 1, "#????????#..", "##########.."},
        {PS_SOLID, 0, "#????????#..", "##########.."},
        {PS_INSIDEFRAME, 3, "###????###..", "##########.."},
        {PS_NULL, 1, "?????????...", "?????????..."},
    };
    // The right and bottom edges are left out, so a 10-wide rectangle covers columns 0 to 9. Width
    // 0 draws as one pixel. The PS_INSIDEFRAME pen puts its three pixels at 0-2 and 7-9, within
    // the bounds. With PS_NULL the fill is one pixel shorter still and ends at column 8.
    for (const Case& k : cases) {
        Canvas c(12, 12);
        HPEN pen = CreatePen(k.style, k.width, kRed);
        HBRUSH brush = CreateSolidBrush(kBlue);
        HGDIOBJ op = SelectObject(c.dc(), pen);
        HGDIOBJ ob = SelectObject(c.dc(), brush);
        ASSERT_TRUE(Rectangle(c.dc(), 0, 0, 10, 10));
        EXPECT_EQ(c.Row(5, kRed), k.row5) << k.style << "/" << k.width;
        EXPECT_EQ(c.Row(0, kRed), k.row0) << k.style << "/" << k.width;
        // Row 10 is the excluded bottom coordinate, so no style may touch it.
        EXPECT_EQ(c.Row(10, kRed), "............") << k.style;
        SelectObject(c.dc(), op);
        SelectObject(c.dc(), ob);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

TEST(GdiShapes, LineToLeavesOutItsEndPoint) {
    struct Case {
        int dx, dy;
    };
    for (const Case& k : {Case{6, 0}, {-6, 0}, {0, 6}, {0, -6}, {6, 6}, {-6, -6}, {6, -6}, {-6, 6}, {6, 3}, {-3, 6}}) {
        // From the centre at 7, an offset of 6 ends at 1 or 13, so both the line and its end point
        // are on the canvas.
        Canvas c(15, 15);
        HPEN pen = CreatePen(PS_SOLID, 1, kRed);
        HGDIOBJ old = SelectObject(c.dc(), pen);
        MoveToEx(c.dc(), 7, 7, nullptr);
        ASSERT_TRUE(LineTo(c.dc(), 7 + k.dx, 7 + k.dy));
        EXPECT_EQ(GetPixel(c.dc(), 7, 7), kRed) << k.dx << "," << k.dy;
        EXPECT_EQ(GetPixel(c.dc(), 7 + k.dx, 7 + k.dy), kWhite) << k.dx << "," << k.dy;
        // One pixel is drawn for each step along the longer axis: (6, 3) and (-3, 6) both give 6.
        // The start is included and the end is not.
        EXPECT_EQ(c.Count(kRed), std::max(std::abs(k.dx), std::abs(k.dy))) << k.dx << "," << k.dy;
        if (std::abs(k.dx) == std::abs(k.dy) || k.dx == 0 || k.dy == 0) {
            // Horizontal, vertical and 45-degree lines: exactly the pixels on the way.
            const int n = std::max(std::abs(k.dx), std::abs(k.dy));
            // The comparisons give the sign of each step. For dx = -6 and i = 2, x is 7 + 0 - 2 =
            // 5.
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(GetPixel(c.dc(), 7 + i * (k.dx > 0) - i * (k.dx < 0), 7 + i * (k.dy > 0) - i * (k.dy < 0)), kRed);
        }
        POINT p;
        GetCurrentPositionEx(c.dc(), &p);
        // The current position moves to the end point although that pixel is not drawn, so a
        // following LineTo would start there.
        EXPECT_EQ(p.x, 7 + k.dx);
        SelectObject(c.dc(), old);
        DeleteObject(pen);
    }
}

TEST(GdiShapes, PenStylesAndMixes) {
    struct Case {
        int style;
        int bkMode;
        const char* row;
    };
    const Case cases[] = {
        {PS_DOT, TRANSPARENT, "###...###...###...###...###..."},
        {PS_DOT, OPAQUE, "###???###???###???###???###???"},
        {PS_DASH, TRANSPARENT, "##################......######"},
        {PS_DASHDOT, TRANSPARENT, "#########......###......######"},
        {PS_DASHDOTDOT, TRANSPARENT, "#########...###...###...######"},
    };
    // The patterns start afresh at the line's first pixel. Dots run 3 on and 3 off; the dash is 18
    // on and 6 off; the two mixed styles also repeat after 24 pixels, which is why their rows end
    // in six '#'.
    for (const Case& k : cases) {
        Canvas c(30, 3);
        HPEN pen = CreatePen(k.style, 1, kRed);
        HGDIOBJ old = SelectObject(c.dc(), pen);
        SetBkMode(c.dc(), k.bkMode);
        SetBkColor(c.dc(), kBlue);
        MoveToEx(c.dc(), 0, 1, nullptr);
        // The end point 30 is just off the canvas, so the row is covered up to its last pixel, 29.
        // In OPAQUE mode the gaps take the background colour, blue, shown as '?'.
        LineTo(c.dc(), 30, 1);
        EXPECT_EQ(c.Row(1, kRed), k.row) << k.style;
        SelectObject(c.dc(), old);
        DeleteObject(pen);
    }
    // A wide pen is solid and centred on the line.
    Canvas w(10, 10);
    HPEN wide = CreatePen(PS_DOT, 3, kRed);
    HGDIOBJ old = SelectObject(w.dc(), wide);
    MoveToEx(w.dc(), 2, 5, nullptr);
    LineTo(w.dc(), 7, 5);
    // Width 3 around y = 5 covers rows 4 to 6. Column 4 is well inside the line, away from its
    // ends.
    EXPECT_EQ(w.Column(4, kRed), "....###...");
    SelectObject(w.dc(), old);
    DeleteObject(wide);

    // R2_XORPEN twice leaves the pixels as they were; R2_NOT inverts.
    Canvas x(8, 3);
    x.Clear(RGB(10, 20, 30));
    HPEN xp = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(x.dc(), xp);
    // SetROP2 returns the mode it replaces, here the default.
    EXPECT_EQ(SetROP2(x.dc(), R2_XORPEN), R2_COPYPEN);
    MoveToEx(x.dc(), 0, 1, nullptr);
    LineTo(x.dc(), 8, 1);
    // XOR with 255 gives 255 minus the value: 10, 20, 30 become 245, 235, 225.
    EXPECT_EQ(GetPixel(x.dc(), 3, 1), RGB(245, 235, 225));
    MoveToEx(x.dc(), 0, 1, nullptr);
    LineTo(x.dc(), 8, 1);
    EXPECT_EQ(GetPixel(x.dc(), 3, 1), RGB(10, 20, 30));
    // The starting pixels are back at 10, 20, 30, so R2_NOT gives the same numbers as the first
    // XOR pass.
    SetROP2(x.dc(), R2_NOT);
    MoveToEx(x.dc(), 0, 1, nullptr);
    LineTo(x.dc(), 8, 1);
    EXPECT_EQ(GetPixel(x.dc(), 3, 1), RGB(245, 235, 225));
    // An unknown mode is refused with 0.
    EXPECT_EQ(SetROP2(x.dc(), 99), 0);
    SelectObject(x.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(xp);
}

TEST(GdiShapes, FillsFramesPolygonsAndEdges) {
    Canvas c(12, 12);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{2, 2, 6, 5};
    EXPECT_EQ(FillRect(c.dc(), &r, red), 1);
    // The rectangle is 4 wide and 3 high, with right and bottom excluded: 12 pixels.
    EXPECT_EQ(c.Count(kRed), 12);
    RECT backwards{6, 2, 2, 5};  // right < left: nothing
    // An empty rectangle is still a success, so only the unchanged count shows that nothing was
    // painted.
    EXPECT_EQ(FillRect(c.dc(), &backwards, red), 1);
    EXPECT_EQ(c.Count(kRed), 12);
    c.Clear(kWhite);
    EXPECT_EQ(FrameRect(c.dc(), &r, red), 1);
    // The frame is one pixel wide: on row 3 just columns 2 and 5 are red.
    EXPECT_EQ(c.Row(3, kRed), "..#..#......");
    EXPECT_TRUE(InvertRect(c.dc(), &r));
    EXPECT_EQ(GetPixel(c.dc(), 3, 3), RGB(0, 0, 0));
    // Inverting the red frame gives cyan, and the white inside becomes black.
    EXPECT_EQ(GetPixel(c.dc(), 2, 3), RGB(0, 255, 255));
    // FillRect takes a system colour index + 1 as a brush.
    EXPECT_EQ(FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)), 1);
    EXPECT_EQ(GetPixel(c.dc(), 3, 3), GetSysColor(COLOR_HIGHLIGHT));

    // Two overlapping squares in one polygon: the overlap is a hole with ALTERNATE only.
    const POINT twice[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}, {4, 4}, {11, 4}, {11, 11}, {4, 11}, {4, 4}};
    // The point (6, 6) lies in both squares. ALTERNATE counts two crossings, an even number, so it
    // stays white; both squares turn the same way, so WINDING adds up to 2, not zero, and fills
    // it. The link between (0, 0) and (4, 4) is walked in both directions and cancels out.
    for (int mode : {ALTERNATE, WINDING}) {
        c.Clear(kWhite);
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        HGDIOBJ ob = SelectObject(c.dc(), red);
        SetPolyFillMode(c.dc(), mode);
        ASSERT_TRUE(Polygon(c.dc(), twice, 10));
        EXPECT_EQ(GetPixel(c.dc(), 2, 2), kRed);
        EXPECT_EQ(GetPixel(c.dc(), 9, 9), kRed);
        EXPECT_EQ(GetPixel(c.dc(), 6, 6), mode == WINDING ? kRed : kWhite) << mode;
        // Taking red out in each round keeps it free for the delete at the end of the test.
        SelectObject(c.dc(), ob);
    }
    // A 10,000-point polygon draws.
    std::vector<POINT> many;
    // The remainders keep every point on the canvas, from 0 to 11. The largest product, 9999 *
    // 104729, is about 1.05 billion and fits in an int.
    for (int i = 0; i < 10000; ++i) many.push_back(POINT{(i * 7919) % 12, (i * 104729) % 12});
    EXPECT_TRUE(Polygon(c.dc(), many.data(), static_cast<int>(many.size())));

    // A raised edge: light on the top and left, dark at the bottom and right, two pixels each.
    c.Clear(kWhite);
    RECT e{0, 0, 10, 10};
    ASSERT_TRUE(DrawEdge(c.dc(), &e, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE));
    // BF_ADJUST shrinks the rectangle by the two-pixel edge on each side, from 0-10 to 2-8.
    EXPECT_EQ(e.left, 2);
    EXPECT_EQ(e.right, 8);
    EXPECT_EQ(GetPixel(c.dc(), 5, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GetPixel(c.dc(), 5, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    // Column 9 is the outer ring and column 8 the inner one; column 10 is the excluded right edge.
    EXPECT_EQ(GetPixel(c.dc(), 9, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(c.dc(), 8, 5), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(c.dc(), 5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(c.dc(), 10, 5), kWhite);

    // A path filled with a null pen: the triangle's inside only.
    c.Clear(kWhite);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    HGDIOBJ ob = SelectObject(c.dc(), red);
    ASSERT_TRUE(BeginPath(c.dc()));
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 10, 0);
    // The figure is left open; FillPath closes it from (0, 10) to (0, 0). Inside means x + y below
    // 10, so (1, 1) is filled and (8, 8) is not.
    LineTo(c.dc(), 0, 10);
    EXPECT_EQ(c.Count(kRed), 0);  // recorded, not drawn
    ASSERT_TRUE(EndPath(c.dc()));
    ASSERT_TRUE(FillPath(c.dc()));
    EXPECT_EQ(GetPixel(c.dc(), 1, 1), kRed);
    EXPECT_EQ(GetPixel(c.dc(), 8, 8), kWhite);
    EXPECT_FALSE(FillPath(c.dc()));  // the path went with the fill
    SelectObject(c.dc(), ob);
    DeleteObject(red);
}

TEST(GdiShapes, EllipsesAndRoundRectanglesStayInside) {
    Canvas c(14, 14);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    SelectObject(c.dc(), pen);
    SelectObject(c.dc(), brush);
    // Round 0 draws the ellipse, round 1 the rounded rectangle.
    for (int round : {0, 1}) {
        c.Clear(kWhite);
        ASSERT_TRUE(round ? RoundRect(c.dc(), 1, 1, 13, 13, 6, 6) : Ellipse(c.dc(), 1, 1, 13, 13));
        EXPECT_EQ(c.Row(0, kRed), "..............") << round;
        EXPECT_EQ(c.Row(13, kRed), "..............") << round;
        // The box ends at 13, which is excluded, so the shapes reach from 1 to 12 and leave a
        // white border on all sides.
        EXPECT_EQ(c.Column(13, kRed), "..............") << round;
        EXPECT_EQ(GetPixel(c.dc(), 7, 7), kBlue);
        EXPECT_EQ(GetPixel(c.dc(), 1, 1), kWhite) << round;  // the corner is cut
        EXPECT_EQ(GetPixel(c.dc(), 1, 7), kRed) << round;
        EXPECT_EQ(GetPixel(c.dc(), 12, 7), kRed) << round;
    }
    // The stock objects take the place of pen and brush so that both can be deleted while the
    // canvas still exists.
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiClipping, ClipsUnderAShiftedViewport) {
    Canvas c(40, 40);
    HDC dc = c.dc();
    HBRUSH red = CreateSolidBrush(kRed);
    POINT old;
    // Device is logical plus origin: (40, 50) becomes (10, 10). The call hands back the origin
    // from before the shift.
    ASSERT_TRUE(OffsetViewportOrgEx(dc, -30, -40, &old));
    EXPECT_EQ(old.x, 0);
    // Logical (40, 50)-(60, 70) is device (10, 10)-(30, 30).
    EXPECT_EQ(IntersectClipRect(dc, 40, 50, 60, 70), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 40);
    EXPECT_EQ(box.top, 50);
    EXPECT_EQ(box.right, 60);
    EXPECT_EQ(box.bottom, 70);
    // In device terms this runs from (-30, -40) to (70, 60) and covers the whole bitmap, so the
    // clip alone limits the fill to 20 x 20 = 400 pixels.
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, red);
    // Count and GetPixel below work with device numbers, which needs origin (0, 0). The clip does
    // not move with the origin.
    SetViewportOrgEx(dc, 0, 0, nullptr);
    EXPECT_EQ(c.Count(kRed), 400);
    EXPECT_EQ(GetPixel(dc, 10, 10), kRed);
    EXPECT_EQ(GetPixel(dc, 29, 29), kRed);
    EXPECT_EQ(GetPixel(dc, 30, 29), CLR_INVALID);  // outside the clip
    POINT pts[] = {{40, 50}};
    OffsetViewportOrgEx(dc, -30, -40, nullptr);
    LPtoDP(dc, pts, 1);
    EXPECT_EQ(pts[0].x, 10);
    EXPECT_EQ(pts[0].y, 10);
    // (45, 55) is device (15, 15), inside the clip; (35, 55) is (5, 15), left of it.
    EXPECT_TRUE(PtVisible(dc, 45, 55));
    EXPECT_FALSE(PtVisible(dc, 35, 55));
    // A partial overlap counts as visible: in starts at device (25, 25) and runs past the clip.
    // The other ends at (9, 9), before the clip begins.
    RECT in{55, 65, 80, 80}, out{0, 0, 39, 49};
    EXPECT_TRUE(RectVisible(dc, &in));
    EXPECT_FALSE(RectVisible(dc, &out));

    // The clip region is in device coordinates; excluding a part makes it complex.
    HRGN rgn = CreateRectRgn(0, 0, 1, 1);
    // Fills an existing region and returns 1 when a clip is set. With none it returns 0, as
    // checked after the clip is removed.
    EXPECT_EQ(GetClipRgn(dc, rgn), 1);
    RECT rb;
    GetRgnBox(rgn, &rb);
    EXPECT_EQ(rb.left, 10);
    EXPECT_EQ(rb.right, 30);
    // The cut is device (15, 15)-(20, 20), a hole in the middle, so one rectangle no longer
    // describes the clip.
    EXPECT_EQ(ExcludeClipRect(dc, 45, 55, 50, 60), COMPLEXREGION);
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc, rgn), 0);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // Device 0 to 40 less the origin of -30 gives 30 to 70.
    EXPECT_EQ(box.left, 30);  // the whole bitmap, logically
    EXPECT_EQ(box.right, 70);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    c.Clear(kWhite);
    SetRectRgn(rgn, 0, 0, 5, 5);
    EXPECT_EQ(SelectClipRgn(dc, rgn), SIMPLEREGION);
    FillRect(dc, &all, red);
    // The clip is dropped before counting so that Count can read the whole bitmap.
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(c.Count(kRed), 25);
    // Left equals right, so the region has height but no area.
    HRGN empty = CreateRectRgn(3, 3, 3, 9);
    EXPECT_EQ(SelectClipRgn(dc, empty), NULLREGION);
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    DeleteObject(empty);
    DeleteObject(rgn);
    DeleteObject(red);
}

TEST(GdiRegions, CombineTestAndCompare) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode, kind;
        RECT box;
        // The three points tell the sets apart: (7, 7) is in both a and b, (2, 2) in a only, (12,
        // 12) in b only.
        bool in77, in22, in1212;
    };
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, true, false, false},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, true, true, true},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, false, true, false},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, false, true, true},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, true, true, false},
    };
    // d is the destination each time and its old contents are replaced. RGN_DIFF is a without b,
    // and RGN_COPY takes a and ignores b.
    for (const Case& k : cases) {
        EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.kind) << k.mode;
        RECT box;
        EXPECT_EQ(GetRgnBox(d, &box), k.kind);
        EXPECT_TRUE(EqualRect(&box, &k.box)) << k.mode;
        EXPECT_EQ(PtInRegion(d, 7, 7) != 0, k.in77) << k.mode;
        EXPECT_EQ(PtInRegion(d, 2, 2) != 0, k.in22) << k.mode;
        EXPECT_EQ(PtInRegion(d, 12, 12) != 0, k.in1212) << k.mode;
    }
    EXPECT_EQ(CombineRgn(d, a, b, 9), ERROR);
    // The same set built two ways is equal.
    HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10), joined = CreateRectRgn(0, 0, 0, 0);
    // The halves meet at x = 5 and must merge into one rectangle, whatever their order, for the
    // comparison with a to hold.
    CombineRgn(joined, right, left, RGN_OR);
    EXPECT_TRUE(EqualRgn(joined, a));
    EXPECT_EQ(OffsetRgn(joined, 3, 4), SIMPLEREGION);
    EXPECT_FALSE(EqualRgn(joined, a));
    // After the shift the region is (3, 4)-(13, 14), so the probe shares just the pixel (12, 13)
    // with it. The next one starts at 13, the excluded right edge, and misses.
    RECT probe{12, 13, 20, 20};
    EXPECT_TRUE(RectInRegion(joined, &probe));
    RECT miss{13, 14, 20, 20};
    EXPECT_FALSE(RectInRegion(joined, &miss));
    // A region of no area, and rounded corners.
    HRGN none = CreateRectRgn(4, 4, 4, 8);
    RECT nb;
    EXPECT_EQ(GetRgnBox(none, &nb), NULLREGION);
    HRGN round = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
    EXPECT_FALSE(PtInRegion(round, 0, 0));
    EXPECT_TRUE(PtInRegion(round, 10, 0));
    EXPECT_TRUE(PtInRegion(round, 10, 10));
    // The right edge at 20 is excluded, while the top row at 0 is included.
    EXPECT_FALSE(PtInRegion(round, 20, 10));
    // Bad handles.
    DeleteObject(none);
    EXPECT_EQ(CombineRgn(d, none, a, RGN_OR), ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(PtInRegion(none, 0, 0));
    // The region none was deleted above and is left out here.
    for (HRGN h : {a, b, d, left, right, joined, round}) EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiObjects, BadHandlesFailAsOnWindows) {
    HDC dc = CreateCompatibleDC(nullptr);
    DeleteDC(dc);  // a dead context
    RECT r{0, 0, 2, 2};
    HBRUSH brush = CreateSolidBrush(0);
    struct Call {
        const char* name;
        bool failed;
    };
    // The calls run in order as the array is built, before the loop looks at a result. Each
    // reports failure by its own value: 0, CLR_INVALID, ERROR or a null handle.
    const Call calls[] = {
        {"FillRect", FillRect(dc, &r, brush) == 0},
        {"Rectangle", !Rectangle(dc, 0, 0, 2, 2)},
        {"LineTo", !LineTo(dc, 1, 1)},
        {"SetBkColor", SetBkColor(dc, 0) == CLR_INVALID},
        {"SaveDC", SaveDC(dc) == 0},
        {"GetPixel", GetPixel(dc, 0, 0) == CLR_INVALID},
        {"SelectObject", SelectObject(dc, brush) == nullptr},
        {"GetClipBox", GetClipBox(dc, &r) == ERROR},
        {"IntersectClipRect", IntersectClipRect(dc, 0, 0, 1, 1) == ERROR},
        {"DeleteDC", !DeleteDC(dc)},
        {"GetDeviceCaps", GetDeviceCaps(dc, LOGPIXELSX) == 0},
    };
    for (const Call& c : calls) {
        EXPECT_TRUE(c.failed) << c.name;
    }
    // Cleared first, so the code read below must come from GetBkColor and not from the calls
    // above.
    SetLastError(0);
    EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(FillRect(nullptr, &r, brush), 0);
    // A value that is no context at all must fail like a null one, without being followed as a
    // pointer.
    EXPECT_EQ(FillRect(reinterpret_cast<HDC>(0x12345), &r, brush), 0);
    DeleteObject(brush);
}
