#include "Code/PaneWorks/CtrlScrollbar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Code/PaneWorks/EngineLog.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"

namespace Oru {

namespace {

constexpr int T = SCROLLBAR_THICKNESS;

int ToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

int ToInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int X(LPARAM l) { return static_cast<short>(LOWORD(l)); }
int Y(LPARAM l) { return static_cast<short>(HIWORD(l)); }

bool Inside(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

}  // namespace

CCtrlScrollbar::CCtrlScrollbar() = default;

CCtrlScrollbar::CCtrlScrollbar(int orientation) : m_orientation(orientation) {
    wchar_t text[64];
    if (orientation == 1)
        std::swprintf(text, 64, L"W:%d,H:%%100,T:0,L:%%100-%d", T, T);
    else
        std::swprintf(text, 64, L"W:%%100,H:%d,T:%%100-%d,L:0", T, T);
    ParsePosition(text);
}

CCtrlScrollbar::~CCtrlScrollbar() = default;

void CCtrlScrollbar::PoolReset() {
    CCtrlContainer::PoolReset();
    m_grabX = m_grabY = 0;
    m_pressX = m_pressY = 0;
    m_pageTimer = 0;
    m_pageDirection = 0;
    m_dragging = FALSE;
}

void CCtrlScrollbar::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    if (!target) target = CUIObjPool<CCtrlScrollbar>::Create();
    if (auto bar = std::dynamic_pointer_cast<CCtrlScrollbar>(target)) {
        bar->m_orientation = m_orientation;
        bar->m_range = m_range;
        bar->m_page = m_page;
        bar->m_line = m_line;
        bar->m_pos = m_pos;
    }
    CCtrlContainer::Clone(target, window);
}

std::shared_ptr<CCtrlUnit> CCtrlScrollbar::Part(int id) const { return GetChildById(id); }

// ---- geometry -------------------------------------------------------------------------------

void CCtrlScrollbar::CalcThumbRect() {
    const bool across = m_orientation == 2;
    const long long length = across ? static_cast<long long>(m_rect.right) - m_rect.left
                                     : static_cast<long long>(m_rect.bottom) - m_rect.top;
    const long long start = across ? m_rect.left : m_rect.top;
    // A page at least as large as the range fills the track.
    const double share = m_range > 0 ? std::min(1.0, std::max(0.0, static_cast<double>(m_page) / m_range)) : 1.0;
    const long long thumb = std::max<long long>(T, ToInt(static_cast<double>(length - 2 * T) * share));
    m_trackStart = ToInt(start + T);
    m_trackEnd = std::max(m_trackStart, ToInt(start + length - T - thumb));
    const long long top = static_cast<long long>(m_range) - m_page;
    int at = m_trackStart;
    if (top > 0 && m_trackEnd > m_trackStart)
        at = ToInt(static_cast<double>(m_pos) / static_cast<double>(top) * (m_trackEnd - m_trackStart) + m_trackStart);
    at = std::clamp(at, m_trackStart, m_trackEnd);
    if (auto part = Part(3)) {
        RECT r = m_rect;
        if (across) {
            r.left = at;
            r.right = ToInt(at + thumb);
        } else {
            r.top = at;
            r.bottom = ToInt(at + thumb);
        }
        part->SetRect(r.left, r.top, r.right, r.bottom);
    }
}

int CCtrlScrollbar::SetPos(int pos) {
    const long long top = std::max(0LL, static_cast<long long>(m_range) - m_page);
    const int p = ToInt(std::clamp<long long>(pos, 0, top));
    int t = m_trackStart;
    if (top > 0 && m_trackEnd > m_trackStart)
        t = ToInt(static_cast<double>(m_trackEnd - m_trackStart) * p / static_cast<double>(top) + m_trackStart);
    MoveThumb(std::clamp(t, m_trackStart, m_trackEnd));
    m_pos = p;
    NotifyScroll();
    return m_pos;
}

void CCtrlScrollbar::SetRange(int range) {
    m_range = range;
    SetPos(m_pos);
    CalcThumbRect();
}

void CCtrlScrollbar::SetPage(int page) {
    m_page = page;
    SetPos(m_pos);
    CalcThumbRect();
}

int CCtrlScrollbar::PosFromThumb() {
    auto thumb = Part(3);
    if (!thumb) return m_pos;
    RECT r{};
    thumb->GetRect(&r, 0);
    const long long start = m_orientation == 2 ? r.left : r.top;
    const long long free = static_cast<long long>(m_trackEnd) - m_trackStart;
    const long long top = std::max(0LL, static_cast<long long>(m_range) - m_page);
    m_pos = free > 0 ? ToInt(std::clamp(top * (start - m_trackStart) / free, 0LL, top)) : 0;
    Invalidate(FALSE);
    return m_pos;
}

void CCtrlScrollbar::MoveThumb(int start) {
    auto thumb = Part(3);
    if (!thumb) return;
    RECT r{};
    thumb->GetRect(&r, 0);
    if (m_orientation == 2)
        thumb->SetRect(start, r.top, ToInt(static_cast<long long>(start) + r.right - r.left), r.bottom);
    else
        thumb->SetRect(r.left, start, r.right, ToInt(static_cast<long long>(start) + r.bottom - r.top));
}

void CCtrlScrollbar::NotifyScroll() {
    if (m_event)
        m_event(m_orientation == 2 ? UIEVENT_HSCROLL : UIEVENT_VSCROLL, shared_from_this(), static_cast<UINT>(m_pos), 0);
}

void CCtrlScrollbar::Step(long long delta) {
    SetPos(ToInt(static_cast<long long>(m_pos) + delta));
    NotifyScroll();
    Invalidate(FALSE);
}

void CCtrlScrollbar::LineUp() { Step(-static_cast<long long>(m_line)); }
void CCtrlScrollbar::LineDown() { Step(m_line); }
void CCtrlScrollbar::PageUp() { Step(-static_cast<long long>(m_page)); }
void CCtrlScrollbar::PageDown() { Step(m_page); }

// ---- parts ----------------------------------------------------------------------------------

void CCtrlScrollbar::MakeParts() {
    if (m_children.size() >= 2) return;
    auto set = NewDrawSet();
    auto piece = std::make_shared<CUIDrawScrollbar>();
    piece->SetType(m_orientation);
    set->Add(piece);
    for (int i = 0; i < 4; ++i) {
        auto part = CUIObjPool<CCtrlUnit>::Create();
        part->SetID(i);
        part->SetDrawParam(i);
        part->SetDrawSet(set);
        part->SetStateMask(DRAWSTATE_HOT);
        AddCtrl(part);
    }
    LayoutParts();
    CalcThumbRect();
}

void CCtrlScrollbar::LayoutParts() {
    const RECT r = m_rect;
    RECT first, second;
    if (m_orientation == 2) {
        const int h = r.bottom - r.top;
        first = {r.left, r.top, r.left + h, r.bottom};
        second = {r.right - h, r.top, r.right, r.bottom};
    } else {
        const int w = r.right - r.left;
        first = {r.left, r.top, r.right, r.top + w};
        second = {r.left, r.bottom - w, r.right, r.bottom};
    }
    if (auto p = Part(0)) p->SetRect(r.left, r.top, r.right, r.bottom);
    if (auto p = Part(1)) p->SetRect(first.left, first.top, first.right, first.bottom);
    if (auto p = Part(2)) p->SetRect(second.left, second.top, second.right, second.bottom);
}

void CCtrlScrollbar::SetRect(int left, int top, int right, int bottom) {
    CCtrlUnit::SetRect(left, top, right, bottom);
    LayoutParts();
    CalcThumbRect();
}

RECT CCtrlScrollbar::Layout(RECT parent, RECT previous, RECT bounds) {
    CCtrlUnit::Layout(parent, previous, bounds);
    LayoutParts();
    CalcThumbRect();
    return m_rect;
}

void CCtrlScrollbar::AttachWindow(const std::shared_ptr<CUIWndInfo>& window) {
    MakeParts();
    CCtrlContainer::AttachWindow(window);
}

void CCtrlScrollbar::DrawContent(HDC hdc, RECT rect, int drawState) {
    bool hot = false;
    for (int i = 0; i < 4 && !hot; ++i)
        if (auto p = Part(i)) hot = p->GetState() == 2 || p->GetState() == 3;
    CCtrlContainer::DrawContent(hdc, rect, hot ? DRAWSTATE_HOT : drawState);
}

BOOL CCtrlScrollbar::SetState(int) {
    for (int i = 0; i < 4; ++i)
        if (auto p = Part(i)) p->SetState(1);
    Invalidate(FALSE);
    return CCtrlUnit::SetState(1);
}

// ---- the mouse and the track timer -----------------------------------------------------------

POINT CCtrlScrollbar::PointOf(LPARAM lParam) const { return POINT{X(lParam) + m_scrollX, Y(lParam) + m_scrollY}; }

bool CCtrlScrollbar::InPart(int id, POINT pt) const {
    auto p = Part(id);
    if (!p) return false;
    RECT r{};
    p->GetRect(&r, 2);
    return Inside(r, pt);
}

bool CCtrlScrollbar::StepByArrow(POINT pt) {
    if (InPart(2, pt))
        LineDown();
    else if (InPart(1, pt))
        LineUp();
    else
        return false;
    return true;
}

void CCtrlScrollbar::DragTo(POINT pt) {
    auto thumb = Part(3);
    if (!thumb) return;
    const int at = m_orientation == 2 ? pt.x - m_grabX : pt.y - m_grabY;
    MoveThumb(std::clamp(at, m_trackStart, m_trackEnd));
    PosFromThumb();
    NotifyScroll();
}

int CCtrlScrollbar::ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    const POINT pt = PointOf(lParam);
    const bool across = m_orientation == 2;
    switch (msg) {
        case WM_LBUTTONDOWN: {
            if (m_wnd && m_wnd->hwnd) ::SetCapture(m_wnd->hwnd);
            auto thumb = Part(3);
            if (thumb && thumb->GetState() == 3 && m_wnd) {
                if (m_wnd->captured) {
                    EngineLog(L"DUICtrlScrollbar", L"Oru::CCtrlScrollbar::ProcessUIMessage", 68, 3,
                              L"需要锁定前已经锁定!");
                    return 0;
                }
                m_wnd->captured = TRUE;
                m_dragging = TRUE;
                RECT r{};
                thumb->GetRect(&r, 0);
                m_grabX = across ? pt.x - r.left : 0;
                m_grabY = across ? 0 : pt.y - r.top;
            }
            if (StepByArrow(pt)) return 1;
            if (!InPart(3, pt)) {
                m_pressX = pt.x;
                m_pressY = pt.y;
                RECT r{};
                if (thumb) thumb->GetRect(&r, 0);
                m_pageDirection = (across ? pt.x <= r.left : pt.y <= r.top) ? 2 : 1;
                m_pageTimer = SetTimer(SCROLLBAR_PAGE_TIMER, kScrollbarPageMs);
            }
            return CCtrlContainer::ProcessUIMessage(msg, wParam, lParam, handled);
        }
        case WM_LBUTTONDBLCLK:
            if (StepByArrow(pt)) return 1;
            return CCtrlContainer::ProcessUIMessage(msg, wParam, lParam, handled);
        case WM_MOUSEMOVE:
            if (!m_dragging) return CCtrlContainer::ProcessUIMessage(msg, wParam, lParam, handled);
            DragTo(pt);
            return 1;
        case WM_LBUTTONUP:
            ::ReleaseCapture();
            if (m_dragging) {
                if (m_wnd) m_wnd->captured = FALSE;
                DragTo(pt);
                m_dragging = FALSE;
                m_grabX = m_grabY = 0;
                Invalidate(FALSE);
                return 1;
            }
            if (m_pageTimer != 0) {
                KillTimer(SCROLLBAR_PAGE_TIMER);
                m_pageTimer = 0;
            }
            return CCtrlContainer::ProcessUIMessage(msg, wParam, lParam, handled);
        default: return CCtrlContainer::ProcessUIMessage(msg, wParam, lParam, handled);
    }
}

void CCtrlScrollbar::OnTimer(UINT controlTimerId) {
    if (static_cast<int>(controlTimerId) != SCROLLBAR_PAGE_TIMER) {
        CCtrlContainer::OnTimer(controlTimerId);
        return;
    }
    const bool across = m_orientation == 2;
    // The thumb as it now stands: the press point is compared with where the page moved it.
    RECT r{};
    if (auto thumb = Part(3)) thumb->GetRect(&r, 0);
    bool go;
    if (m_pageDirection == 1) {
        PageDown();
        if (auto thumb = Part(3)) thumb->GetRect(&r, 0);
        go = across ? m_pressX >= r.right : m_pressY >= r.bottom;
    } else {
        PageUp();
        if (auto thumb = Part(3)) thumb->GetRect(&r, 0);
        go = across ? m_pressX <= r.left : m_pressY <= r.top;
    }
    if (!go) {
        m_pageDirection = 0;
        KillTimer(SCROLLBAR_PAGE_TIMER);
    }
    if (m_wnd && m_wnd->hwnd) ::InvalidateRect(m_wnd->hwnd, nullptr, FALSE);
}

}  // namespace Oru
