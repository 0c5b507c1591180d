#pragma once
// CMySplitterWindow: the workspace's two-pane splitter with a coloured bar and a collapse
// arrow.
//
// The standard part: a vertical splitter (panes left and right of the bar) or a horizontal one
// (above and below); the bar's position is the offset of its left (top) edge from the
// splitter's left (top), kept between the minimum pane size and the far end less the bar and
// the minimum; with proportional positioning the position is kept as a share (0 to 10000) of
// the room and follows resizes. The bar is dragged with a ghost bar (drawn in the arrow colour
// while the button is down; the panes move at release), moved by 10 pixels with the arrow keys
// while dragging, Escape cancels the drag, Enter ends it. Single-pane mode shows one pane over
// the whole splitter.
//
// The arrow (kind 0 none; 1 a triangle pointing to pane 1 at the right end of a vertical bar, 2
// pointing to pane 0 at its left end, 3 pointing up at the top of a horizontal bar, 4 pointing
// down at its bottom), drawn in RGB(63, 150, 230), 8 pixels wide and 5 deep. A click within 50
// pixels of the bar's middle (ArrowZone) does what the arrow says: 1 and 4 remember the position
// and close pane 1, 2 and 3 go back to the remembered position (300 pixels before the far end
// when none). A drag that leaves pane 1 4 pixels or less turns 1/4 into 2/3 (the position before
// the drag becomes the remembered one); a drag that opens it turns 2/3 into 1/4. A double click
// on the bar goes to the default position (the middle) with arrow 1 (vertical) or 4. Every arrow
// change a user action causes is announced on the notify bus as type 8 with the splitter's window
// handle (SNotifyIntData).

#include <array>

#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

class CMySplitterWindow : public CWindowImpl<CMySplitterWindow> {
public:
    DECLARE_WND_CLASS_EX(L"VemoSplitter", CS_DBLCLKS, COLOR_BTNFACE)

    enum { kPaneNone = -1, kPane0 = 0, kPane1 = 1 };
    static constexpr int kPropMax = 10000;
    static constexpr COLORREF kArrowColour = RGB(63, 150, 230);

    explicit CMySplitterWindow(bool vertical = true) : m_vertical(vertical) {}

    BEGIN_MSG_MAP(CMySplitterWindow)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDoubleClick)
        MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(WM_COMMAND, OnForward)
        MESSAGE_HANDLER(WM_NOTIFY, OnForward)
    END_MSG_MAP()

    // Creates the window (child, visible, clipping its children).
    HWND CreateIn(HWND parent, const RECT& rect, DWORD extraStyle = 0);

    void SetPanes(HWND pane0, HWND pane1);
    HWND Pane(int i) const { return m_panes[i]; }
    bool IsVertical() const { return m_vertical; }
    // Turns the splitter; the arrow turns with it (1/2 <-> 4/3), the remembered position is
    // forgotten and the bar stays at least its width inside the far end.
    void SetOrientation(bool vertical);

    void SetBarWidth(int width) { m_bar = width; }
    int BarWidth() const { return m_bar; }
    void SetMinPane(int pixels) { m_min = pixels; }
    void SetBarColour(COLORREF colour) { m_colour = colour; m_useColour = true; }
    void SetProportional(bool on) { m_proportional = on; }
    // Share of the room, 0 to kPropMax.
    void SetProportionalPos(int share);
    void SetFullDrag(bool on) { m_fullDrag = on; }

    // Position of the bar (clamped); updates the panes.
    void SetSplitterPos(int pos, bool update = true);
    int SplitterPos() const { return m_pos; }
    // The room along the splitter's axis: its width (vertical) or height, less the bar.
    int Room() const;
    int PaneExtent(int pane) const;

    // kPaneNone shows both.
    void SetSinglePaneMode(int pane);
    int SinglePaneMode() const { return m_single; }

    void SetArrow(int kind, bool announce);
    int Arrow() const { return m_arrow; }
    int RememberedPos() const { return m_remembered; }

    RECT BarRect() const;
    RECT ArrowZone() const;
    // The triangle's three corners.
    std::array<POINT, 3> ArrowTriangle() const;

    void UpdateLayout();

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDoubleClick(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnForward(UINT, WPARAM, LPARAM, BOOL&);

    bool OnArrowClick(POINT pt);
    void EndDrag(bool apply);
    int Clamp(int pos) const;
    int Along(POINT pt) const { return m_vertical ? pt.x : pt.y; }
    void DrawBar(HDC dc, int pos, COLORREF colour);

    bool m_vertical;
    HWND m_panes[2] = {nullptr, nullptr};
    int m_pos = -1;
    int m_bar = 4;
    int m_min = 0;
    COLORREF m_colour = RGB(213, 213, 213);
    bool m_useColour = false;
    bool m_proportional = false;
    int m_propPos = kPropMax / 2;
    bool m_propSet = false;
    bool m_fullDrag = false;
    int m_single = kPaneNone;
    int m_arrow = 0;
    int m_remembered = -1;
    int m_dragStartPos = -1;
    bool m_dragging = false;
    int m_dragPos = -1;
    int m_grab = 0;  // where in the bar the drag took it
};
