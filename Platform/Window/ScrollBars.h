#pragma once
// The standard scroll bars of a window (SB_VERT, SB_HORZ): a window whose style has
// WS_VSCROLL or WS_HSCROLL shows that bar in its frame, SM_CXVSCROLL wide (SM_CYHSCROLL
// high), right of (below) its client area; it starts with the range 0 to 100, page 0,
// position 0.
//
// SetScrollInfo stores what its mask names, keeps the position within min to max - page + 1
// (max with page 0) and answers it; unless SIF_DISABLENOSCROLL is given it shows the bar while
// the range is more than the page (max > min with page 0) and hides it otherwise, as
// ShowScrollBar does: the style bit changes, the client area is taken again and the window
// gets WM_SIZE. With redraw the bar is drawn at once, else at the window's next paint.
//
// The bar is drawn in the window's frame whenever the window paints: two arrow buttons, the
// track and, while there is something to scroll, the thumb (at least 8 pixels long; its length
// the page's share of the range). A press on an arrow sends the window WM_VSCROLL (WM_HSCROLL)
// with SB_LINEUP (SB_LINELEFT) or SB_LINEDOWN, on the track above or below the thumb
// SB_PAGEUP or SB_PAGEDOWN, each followed by SB_ENDSCROLL; a press on the thumb follows the
// pointer until the button is let go (SB_THUMBTRACK with the track position, which
// GetScrollInfo gives with SIF_TRACKPOS, then SB_THUMBPOSITION and SB_ENDSCROLL). The window
// moves the position itself (SetScrollInfo, SetScrollPos), as on Windows. SB_CTL (scroll-bar
// controls) is not supported: those calls fail.

#include "Platform/Window/WindowTypes.h"

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);

// Scrolling a window's contents by (dx, dy). Every window here paints its client area whole,
// so no pixels are moved: with SW_INVALIDATE the client area (or prcScroll, clipped to
// prcClip) is invalidated, with SW_ERASE also erased at the next paint, and with
// SW_SCROLLCHILDREN every child window is moved by (dx, dy) without resizing, activation or
// z-order change. prcUpdate, when given, receives the invalidated rectangle; hrgnUpdate is not
// filled. Answers SIMPLEREGION, NULLREGION when nothing was invalidated, ERROR for a window
// that does not exist.
struct HRGN__;
typedef HRGN__* HRGN;
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
#define SW_SMOOTHSCROLL 0x0010
int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags);
