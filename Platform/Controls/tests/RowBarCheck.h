#pragma once
// The vertical scroll bar of a control that scrolls by rows, as the tests of the list and tree
// views look at it: where its thumb must stand, whether it is drawn there, and presses and
// drags on it as the mouse gives them.

#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Window/InputInjection.h"

namespace rowbar {

constexpr COLORREF kTrack = RGB(240, 240, 240), kThumb = RGB(192, 192, 192), kButton = RGB(218, 218, 218);

inline void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

inline RECT WindowRect(HWND ctl) {
    RECT r{};
    GetWindowRect(ctl, &r);
    return r;
}
inline int Size() { return GetSystemMetrics(SM_CXVSCROLL); }
// The middle of the bar, in the control's window coordinates.
inline int Middle(HWND ctl) {
    const RECT r = WindowRect(ctl);
    return r.right - r.left - Size() / 2;
}
inline int Height(HWND ctl) {
    const RECT r = WindowRect(ctl);
    return r.bottom - r.top;
}

// The thumb's rows (top inclusive, bottom exclusive) in the control's window coordinates: its
// length the page's share of the track, its place the position's share of the room left.
struct Thumb {
    int top, bottom;
};
inline int Track(HWND ctl) { return Height(ctl) - 2 * Size(); }
inline int Room(HWND ctl, int count, int perPage) {
    return Track(ctl) - std::max(8, Track(ctl) * perPage / count);
}
inline Thumb ThumbOf(HWND ctl, int count, int perPage, int pos) {
    const int length = std::max(8, Track(ctl) * perPage / count);
    const int at = Room(ctl, count, perPage) * pos / (count - perPage);
    return Thumb{Size() + at, Size() + at + length};
}

// The bar drawn with its thumb where pos puts it: track above and below, thumb at both ends,
// the arrow buttons.
inline void ExpectDrawn(HWND ctl, int count, int perPage, int pos) {
    Pump();
    const Thumb t = ThumbOf(ctl, count, perPage, pos);
    const int x = Middle(ctl), height = Height(ctl);
    HDC dc = GetWindowDC(ctl);
    EXPECT_EQ(GetPixel(dc, x - Size() / 2 + 2, 2), kButton) << "the up arrow";
    EXPECT_EQ(GetPixel(dc, x - Size() / 2 + 2, height - 3), kButton) << "the down arrow";
    if (t.top > Size()) {
        EXPECT_EQ(GetPixel(dc, x, t.top - 1), kTrack) << "above the thumb";
    }
    EXPECT_EQ(GetPixel(dc, x, t.top), kThumb) << "the thumb's top at " << t.top;
    EXPECT_EQ(GetPixel(dc, x, t.bottom - 1), kThumb) << "the thumb's end at " << t.bottom - 1;
    if (t.bottom < height - Size()) {
        EXPECT_EQ(GetPixel(dc, x, t.bottom), kTrack) << "below the thumb";
    }
    ReleaseDC(ctl, dc);
}

// A press and release of the left button at (x, y) of the control's window.
inline void Press(HWND ctl, int x, int y) {
    namespace in = vemo::platform::window;
    const RECT r = WindowRect(ctl);
    const POINT p{r.left + x, r.top + y};
    in::InjectMouseMove(p);
    in::InjectMouseButton(p, in::MouseButton::Left, true);
    in::InjectMouseButton(p, in::MouseButton::Left, false);
    Pump();
}
// The left button pressed at (x, from), moved to (x, to) and let go there.
inline void Drag(HWND ctl, int x, int from, int to) {
    namespace in = vemo::platform::window;
    const RECT r = WindowRect(ctl);
    const POINT a{r.left + x, r.top + from}, b{r.left + x, r.top + to};
    in::InjectMouseMove(a);
    in::InjectMouseButton(a, in::MouseButton::Left, true);
    in::InjectMouseMove(b);
    in::InjectMouseButton(b, in::MouseButton::Left, false);
    Pump();
}

}  // namespace rowbar
