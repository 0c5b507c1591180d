#pragma once
// CCtrlScrollbar ("CtrlScrollbar"): a windowless scroll bar, a container whose four children
// are its parts (id 0 track, 1 first arrow, 2 second arrow, 3 thumb). It keeps a position in
// 0 .. range - page, shows it as the thumb's place and length, steps it by a line with the
// arrows, pages with a held press on the track (timer SCROLLBAR_PAGE_TIMER, 150 ms) and
// follows a thumb drag under the mouse capture. Every change is raised as UIEVENT_VSCROLL or
// UIEVENT_HSCROLL (wParam the position) to the bar's own event function.
//
// Contract:
// - Orientation 1 is vertical, 2 horizontal; the pool's bars are vertical.
// - The arrows are squares of the bar's thickness; the thumb runs between track start (start
//   edge + 16) and track end (far edge - 16 - thumb length) and is never shorter than 16.
// - No arithmetic divides by zero or overflows: with range <= page, or a track without free
//   length, the thumb stays at the track start and the position at 0.
// - A bar with fewer than two children makes its own parts when it joins a window; a skin
//   element with two or more children supplies them.
// - A press on the pushed thumb while the window's captured flag is set is refused (logged,
//   result 0); otherwise the drag runs until the next left-button release.

#include <memory>

#include "Code/PaneWorks/CtrlContainer.h"

namespace Oru {

constexpr int SCROLLBAR_PAGE_TIMER = 14290;
constexpr UINT kScrollbarPageMs = 150;

class PANEWORKS_API CCtrlScrollbar : public CCtrlContainer, public CUIObjPoolSupport<CCtrlScrollbar> {
public:
    CCtrlScrollbar();
    explicit CCtrlScrollbar(int orientation);
    ~CCtrlScrollbar() override;

    std::wstring TypeName() const override { return L"CtrlScrollbar"; }

    using CCtrlUnit::SetPos;
    int GetPos() const { return m_pos; }
    // Clamps into 0 .. range - page, moves the thumb, raises the scroll event; the position.
    int SetPos(int pos);
    void SetRange(int range);
    void SetPage(int page);
    void SetLineStep(int step) { m_line = step; }
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void CalcThumbRect();
    int PosFromThumb();
    void NotifyScroll();

    int GetRange() const { return m_range; }
    int GetPage() const { return m_page; }
    int GetLineStep() const { return m_line; }
    int GetOrientation() const { return m_orientation; }
    int TrackStart() const { return m_trackStart; }
    int TrackEnd() const { return m_trackEnd; }
    int PageTimer() const { return m_pageTimer; }
    int PageDirection() const { return m_pageDirection; }
    BOOL IsDragging() const { return m_dragging; }
    std::shared_ptr<CCtrlUnit> Part(int id) const;

    // CCtrlUnit
    BOOL SetState(int state) override;
    // The whole bar takes the hot look while any part is hot or pushed: a part's change
    // repaints all of it.
    void ChildStateChanged(CCtrlUnit*) override { Invalidate(FALSE); }
    void SetRect(int left, int top, int right, int bottom) override;
    RECT Layout(RECT parent, RECT previous, RECT bounds) override;
    void DrawContent(HDC hdc, RECT rect, int drawState) override;
    void AttachWindow(const std::shared_ptr<CUIWndInfo>& window) override;
    int ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    void OnTimer(UINT controlTimerId) override;
    // A clone is a scroll bar with the same orientation, range, page, line step and position.
    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override;
    void PoolReset() override;

private:
    // SetPos by a signed amount, then the second scroll event and a repaint.
    void Step(long long delta);
    void MakeParts();
    void LayoutParts();
    // Moves the thumb, keeping its length, so that its start edge is `start`.
    void MoveThumb(int start);
    // The point of lParam in the bar's painting coordinates.
    POINT PointOf(LPARAM lParam) const;
    bool InPart(int id, POINT pt) const;
    void DragTo(POINT pt);
    // A line down on the second arrow, up on the first; false elsewhere.
    bool StepByArrow(POINT pt);

    int m_grabX = 0;
    int m_grabY = 0;
    int m_trackStart = 0;
    int m_trackEnd = 0;
    int m_range = 1000;
    int m_page = 100;
    int m_line = 20;
    int m_pos = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_orientation = 1;
    int m_pageTimer = 0;
    int m_pageDirection = 0;
    BOOL m_dragging = FALSE;
};

}  // namespace Oru
