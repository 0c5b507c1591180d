// Backing stores of top-level windows, the client area inside the frame, child contexts at
// their origin and clip, BeginPaint with the class brush.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

std::vector<UINT> g_messages;

LRESULT CALLBACK PaintProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT || m == WM_ERASEBKGND || m == WM_NCCALCSIZE || m == WM_SIZE || m == WM_MOVE)
        g_messages.push_back(m);
    return DefWindowProcW(h, m, w, l);
}

void Register(LPCWSTR name, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PaintProc;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

class PaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Register(L"PaintPlain", nullptr);
        Register(L"PaintBlue", CreateSolidBrush(kBlue));
        Register(L"PaintRed", CreateSolidBrush(kRed));
    }
};

// A pixel of the window's store, children included.
COLORREF At(HWND h, int x, int y) {
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    SetWindowLongPtrW(h, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
    HDC dc = GetWindowDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    SetWindowLongPtrW(h, GWL_STYLE, style);
    return c;
}

}  // namespace

TEST_F(PaintTest, FrameClientAreaAndCreationMessages) {
    g_messages.clear();
    HWND top = CreateWindowExW(0, L"PaintPlain", L"", WS_OVERLAPPEDWINDOW, 100, 50, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(g_messages, (std::vector<UINT>{WM_NCCALCSIZE, WM_SIZE, WM_MOVE}));
    RECT w{}, c{};
    ASSERT_TRUE(GetWindowRect(top, &w));
    ASSERT_TRUE(GetClientRect(top, &c));
    EXPECT_EQ(w.left, 100);
    EXPECT_EQ(w.right, 500);
    RECT adjusted = c;
    ASSERT_TRUE(AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0));
    EXPECT_EQ(adjusted.right - adjusted.left, 400);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 300);
    POINT p{0, 0};
    ASSERT_TRUE(ClientToScreen(top, &p));
    EXPECT_EQ(p.x, 100 - adjusted.left);
    EXPECT_EQ(p.y, 50 - adjusted.top);

    // A child at (10, 20) of the client area, in screen coordinates and as a point.
    HWND child = CreateWindowExW(0, L"PaintPlain", L"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(GetWindowRect(child, &w));
    EXPECT_EQ(w.left, p.x + 10);
    EXPECT_EQ(w.top, p.y + 20);
    POINT q{5, 5};
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q.x, 15);
    EXPECT_EQ(q.y, 25);

    // Frameless styles keep the window rectangle as the client area.
    RECT r{0, 0, 50, 60};
    ASSERT_TRUE(AdjustWindowRectEx(&r, WS_POPUP, FALSE, WS_EX_TOOLWINDOW));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 60);
    DestroyWindow(top);
}

TEST_F(PaintTest, ChildrenDrawIntoTheirTopLevelWindowsStoreInsideTheirClip) {
    HWND top = CreateWindowExW(0, L"PaintPlain", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 100, 80, nullptr, nullptr,
                               nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"PaintPlain", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 40, 30,
                                 top, nullptr, nullptr, nullptr);
    // Created first, so above the second child: WS_CLIPSIBLINGS keeps the second out of it.
    HWND below = CreateWindowExW(0, L"PaintPlain", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 30, 20, 40, 30, top,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && child && below);

    HDC dc = GetDC(child);
    RECT all{-100, -100, 200, 200};
    HBRUSH red = CreateSolidBrush(kRed);
    ASSERT_TRUE(FillRect(dc, &all, red));
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 40, 0), CLR_INVALID);  // outside its client area
    ReleaseDC(child, dc);

    HDC bd = GetDC(below);
    HBRUSH blue = CreateSolidBrush(kBlue);
    ASSERT_TRUE(FillRect(bd, &all, blue));
    ReleaseDC(below, bd);

    // The one store: the parent sees both children, the one above intact, and (clipping its
    // children) cannot paint over them.
    EXPECT_EQ(At(top, 10, 10), kRed);
    EXPECT_EQ(At(top, 49, 39), kRed);   // the child above keeps its pixels
    EXPECT_EQ(At(top, 50, 39), kBlue);  // the one below shows beside it
    EXPECT_EQ(At(top, 69, 49), kBlue);
    EXPECT_EQ(At(top, 9, 9), kWhite);
    HDC td = GetDC(top);
    ASSERT_TRUE(FillRect(td, &all, CreateSolidBrush(RGB(0, 255, 0))));
    ReleaseDC(top, td);
    EXPECT_EQ(At(top, 10, 10), kRed);
    EXPECT_EQ(At(top, 9, 9), RGB(0, 255, 0));

    DeleteObject(red);
    DeleteObject(blue);
    DestroyWindow(top);
    EXPECT_EQ(GetDC(child), nullptr);
}

TEST_F(PaintTest, PaintingErasesWithTheClassBrush) {
    HWND top = CreateWindowExW(0, L"PaintBlue", L"", WS_POPUP, 0, 0, 20, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(At(top, 5, 5), kWhite);  // a new store is white
    g_messages.clear();
    ShowWindow(top, SW_SHOW);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(g_messages, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(At(top, 5, 5), kBlue);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));

    // A rectangle invalidated without erasing is painted without WM_ERASEBKGND.
    g_messages.clear();
    RECT part{0, 0, 5, 5};
    InvalidateRect(top, &part, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(top, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ps.rcPaint.right, 5);
    EXPECT_FALSE(ps.fErase);
    RECT all{0, 0, 20, 10};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    EXPECT_TRUE(EndPaint(top, &ps));
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(At(top, 4, 4), kWhite);  // inside the painted rectangle
    EXPECT_EQ(At(top, 5, 5), kBlue);   // outside it

    // A region invalidates its bounding box; an empty one nothing.
    HRGN none = CreateRectRgn(3, 3, 3, 9);
    EXPECT_TRUE(InvalidateRgn(top, none, FALSE));
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
    HRGN two = CreateRectRgn(1, 1, 3, 3), other = CreateRectRgn(10, 6, 12, 8);
    CombineRgn(two, two, other, RGN_OR);
    EXPECT_TRUE(InvalidateRgn(top, two, FALSE));
    ASSERT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_EQ(update.left, 1);
    EXPECT_EQ(update.bottom, 8);
    EXPECT_EQ(update.right, 12);
    ValidateRect(top, nullptr);
    DeleteObject(other);
    EXPECT_FALSE(InvalidateRgn(top, other, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(InvalidateRgn(reinterpret_cast<HWND>(0x7777), two, FALSE));
    DeleteObject(two);
    DeleteObject(none);
    DestroyWindow(top);
}

// A child moved or made smaller is drawn at its new place, and its parent draws the part of
// the old place the child left; a move without redrawing leaves the store as it was.
TEST_F(PaintTest, AMovedChildIsDrawnAtItsNewPlaceAndItsParentWhereItWas) {
    HWND top = CreateWindowExW(0, L"PaintBlue", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 120, 60, nullptr, nullptr,
                               nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"PaintRed", L"", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, top, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(top && child);
    ShowWindow(top, SW_SHOW);
    const auto pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    };
    pump();
    ASSERT_EQ(At(top, 15, 15), kRed);
    ASSERT_EQ(At(top, 75, 15), kBlue);

    SetWindowPos(child, nullptr, 70, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    pump();
    EXPECT_EQ(At(top, 15, 15), kBlue);  // the old place
    EXPECT_EQ(At(top, 75, 15), kRed);   // the new one

    // Overlapping its old place and smaller: only what it left is the parent's.
    SetWindowPos(child, nullptr, 80, 10, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    EXPECT_EQ(At(top, 75, 15), kBlue);
    EXPECT_EQ(At(top, 85, 25), kBlue);
    EXPECT_EQ(At(top, 85, 15), kRed);

    SetWindowPos(child, nullptr, 10, 40, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    pump();
    EXPECT_EQ(At(top, 85, 15), kRed);  // not drawn again
    DestroyWindow(top);
}

TEST_F(PaintTest, StoresOfImpossibleSizesAreRefused) {
    HWND none = CreateWindowExW(0, L"PaintPlain", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(none);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    ReleaseDC(none, dc);
    HWND huge = CreateWindowExW(0, L"PaintPlain", L"", WS_POPUP, 0, 0, 40000, 40000, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(huge, nullptr);
    SetLastError(0);
    EXPECT_EQ(GetDC(huge), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    DestroyWindow(none);
    DestroyWindow(huge);
}

// WM_SETREDRAW FALSE drops invalidations until TRUE allows them again.
TEST(PaintRedraw, SetRedrawOffDropsInvalidations) {
    Register(L"PaintRedraw", nullptr);
    HWND h = CreateWindowExW(0, L"PaintRedraw", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(h, nullptr);
    ValidateRect(h, nullptr);
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(h, nullptr, FALSE);
    RECT r{};
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));  // turning it on repaints nothing by itself
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));
    EXPECT_EQ(r.right, 50);
    DestroyWindow(h);
}

// RedrawWindow with RDW_UPDATENOW paints the window before it returns, and with RDW_ALLCHILDREN
// its children and theirs as well; without it the children paint later, from the queue.
TEST_F(PaintTest, RedrawWindowPaintsTheChildrenNowOnlyWhenAskedTo) {
    HWND top = CreateWindowExW(0, L"PaintPlain", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr,
                               nullptr);
    HWND child = CreateWindowExW(0, L"PaintRed", L"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top, nullptr, nullptr,
                                 nullptr);
    HWND grandchild = CreateWindowExW(0, L"PaintBlue", L"", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, child, nullptr,
                                      nullptr, nullptr);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    const struct {
        UINT flags;
        bool children;
    } cases[] = {{RDW_INVALIDATE | RDW_UPDATENOW, false}, {RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children ? "all children" : "the window alone");
        RECT update{};
        RedrawWindow(top, nullptr, nullptr, c.flags);
        EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
        EXPECT_EQ(GetUpdateRect(child, &update, FALSE) == FALSE, c.children);
        EXPECT_EQ(GetUpdateRect(grandchild, &update, FALSE) == FALSE, c.children);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(top);
}

// RDW_ALLCHILDREN takes in the children of a window that clips its children as well; without
// it they are left out (each draws its own part, the parent's drawing cannot reach them).
TEST_F(PaintTest, RedrawWindowWithAllChildrenTakesInTheChildrenOfAWindowThatClipsThem) {
    HWND top = CreateWindowExW(0, L"PaintPlain", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 60, nullptr,
                               nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"PaintRed", L"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(top && child);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all children" : "the window alone");
        RECT update{};
        ASSERT_FALSE(GetUpdateRect(child, &update, FALSE));
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (all ? RDW_ALLCHILDREN : 0));
        EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
        EXPECT_EQ(GetUpdateRect(child, &update, FALSE) != FALSE, all);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(top);
}

namespace {

std::vector<HWND> g_painted;

LRESULT CALLBACK NotePaintProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) g_painted.push_back(h);
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

// A window whose paint was asked for while it showed gets no WM_PAINT once a window it lies in
// is hidden (by ShowWindow or by its style), so that it does not draw over the window shown in
// its place; shown again, it is painted.
TEST_F(PaintTest, AWindowInsideAHiddenOneIsNotPaintedTillItShowsAgain) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = NotePaintProc;
    wc.hbrBackground = CreateSolidBrush(kRed);
    wc.lpszClassName = L"PaintNoted";
    RegisterClassExW(&wc);
    const auto pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    };
    for (const bool byStyle : {false, true}) {
        SCOPED_TRACE(byStyle ? "hidden by its style" : "hidden by ShowWindow");
        HWND top = CreateWindowExW(0, L"PaintBlue", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr,
                                   nullptr, nullptr);
        // A page with a line in it, and the page shown in its place when it is hidden.
        HWND page = CreateWindowExW(0, L"PaintPlain", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, top, nullptr, nullptr,
                                    nullptr);
        HWND line = CreateWindowExW(0, L"PaintNoted", L"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, page, nullptr,
                                    nullptr, nullptr);
        HWND other = CreateWindowExW(0, L"PaintBlue", L"", WS_CHILD, 0, 0, 100, 60, top, nullptr, nullptr, nullptr);
        ASSERT_TRUE(top && page && line && other);
        pump();
        ASSERT_EQ(At(top, 15, 15), kRed);
        // The other page shows, the line's paint is asked for after it, then the line's page
        // goes before either has painted.
        g_painted.clear();
        ShowWindow(other, SW_SHOW);
        InvalidateRect(line, nullptr, TRUE);
        if (byStyle)
            SetWindowLongPtrW(page, GWL_STYLE, GetWindowLongPtrW(page, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VISIBLE));
        else
            ShowWindow(page, SW_HIDE);
        RedrawWindow(other, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        pump();
        EXPECT_EQ(g_painted, std::vector<HWND>{});
        EXPECT_EQ(At(top, 15, 15), kBlue) << "the hidden page's line shows over the other page";
        // The page back in place of the other: its line is drawn again.
        ShowWindow(other, SW_HIDE);
        ShowWindow(page, SW_SHOW);
        pump();
        EXPECT_EQ(g_painted, std::vector<HWND>{line});
        EXPECT_EQ(At(top, 15, 15), kRed);
        DestroyWindow(top);
    }
}

// The first frame asked for of a window: one "painted" line once the window and every shown
// window inside it have painted after it was shown, neither before nor twice; asked of a
// window already painted, at once; a window that goes first leaves none.
TEST_F(PaintTest, TheFirstFrameIsTracedOnceTheWholeWindowHasPainted) {
    vemo::test::TempDir dir;
    const std::string trace = (dir.path() / "trace.txt").string();
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    const auto painted = [&] {
        std::vector<std::string> lines;
        std::istringstream in(vemo::test::ReadFile(trace));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("painted\t", 0) == 0) lines.push_back(line);
        return lines;
    };
    const auto pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    };
    HWND top = CreateWindowExW(0, L"PaintPlain", L"首帧", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"PaintRed", L"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top, nullptr, nullptr,
                                 nullptr);
    // Never shown, it never paints and holds nothing back.
    HWND hidden = CreateWindowExW(0, L"PaintBlue", L"", WS_CHILD, 50, 10, 40, 30, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && child && hidden);
    vemo::platform::window::TraceFirstFrame(top);
    pump();
    EXPECT_EQ(painted(), std::vector<std::string>{}) << "not shown yet";
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    EXPECT_EQ(painted(), std::vector<std::string>{}) << "the child has not painted yet";
    UpdateWindow(child);
    char hwnd[32];
    std::snprintf(hwnd, sizeof hwnd, "#%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(top)));
    const std::string line = std::string("painted\t") + hwnd + "\tPaintPlain\t首帧\t0,0,100,60";
    EXPECT_EQ(painted(), std::vector<std::string>{line});
    const std::string all = vemo::test::ReadFile(trace);
    EXPECT_LT(all.find("shown\t"), all.find("painted\t"));
    // Painted again: no second line; asked again: one at once.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    pump();
    EXPECT_EQ(painted().size(), 1u);
    vemo::platform::window::TraceFirstFrame(top);
    EXPECT_EQ(painted(), (std::vector<std::string>{line, line}));

    HWND gone = CreateWindowExW(0, L"PaintPlain", L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(gone, nullptr);
    vemo::platform::window::TraceFirstFrame(gone);
    DestroyWindow(gone);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump();
    EXPECT_EQ(painted().size(), 2u);
    DestroyWindow(top);
    unsetenv("VEMO_UI_TRACE");
}
