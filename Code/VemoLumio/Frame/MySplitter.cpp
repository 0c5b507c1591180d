#include "Code/VemoLumio/Frame/MySplitter.h"

#include <algorithm>
#include <memory>

#include "Header/Switchboard/ZyMoudle.h"

namespace {

constexpr int kArrowHalfWidth = 4, kArrowDepth = 5, kZoneHalf = 50, kReopenRoom = 300, kClosedExtent = 4;

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

HWND CMySplitterWindow::CreateIn(HWND parent, const RECT& rect, DWORD extraStyle) {
    RECT r = rect;
    return Create(parent, r, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | extraStyle, 0);
}

void CMySplitterWindow::SetPanes(HWND pane0, HWND pane1) {
    m_panes[0] = pane0;
    m_panes[1] = pane1;
    UpdateLayout();
}

int CMySplitterWindow::Room() const {
    RECT rc{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    return std::max(0, (m_vertical ? rc.right : rc.bottom) - m_bar);
}

int CMySplitterWindow::Clamp(int pos) const {
    const int room = Room();
    const int hi = room - m_min;
    if (hi < m_min) return std::max(0, room / 2);
    return std::clamp(pos, m_min, hi);
}

int CMySplitterWindow::PaneExtent(int pane) const {
    if (m_single != kPaneNone) return m_single == pane ? Room() + m_bar : 0;
    return pane == 0 ? m_pos : Room() - m_pos;
}

void CMySplitterWindow::SetProportionalPos(int share) {
    m_propPos = std::clamp(share, 0, kPropMax);
    m_propSet = true;
    if (m_hWnd) {
        m_pos = Clamp(static_cast<int>(static_cast<long long>(m_propPos) * Room() / kPropMax));
        UpdateLayout();
    }
}

void CMySplitterWindow::SetSplitterPos(int pos, bool update) {
    m_pos = Clamp(pos);
    const int room = Room();
    if (m_proportional) {
        m_propPos = room > 0 ? static_cast<int>(static_cast<long long>(m_pos) * kPropMax / room) : 0;
        m_propSet = true;
    }
    if (update) UpdateLayout();
}

void CMySplitterWindow::SetSinglePaneMode(int pane) {
    m_single = pane;
    UpdateLayout();
}

void CMySplitterWindow::SetOrientation(bool vertical) {
    if (vertical == m_vertical) return;
    const int oldRoom = Room();
    m_vertical = vertical;
    static const int turned[5] = {0, 4, 3, 2, 1};
    if (m_arrow >= 1 && m_arrow <= 4) m_arrow = turned[m_arrow];
    m_remembered = -1;
    const int room = Room();
    int pos = m_proportional && m_propSet ? static_cast<int>(static_cast<long long>(m_propPos) * room / kPropMax)
                                         : (oldRoom > 0 ? static_cast<int>(static_cast<long long>(m_pos) * room / oldRoom) : 0);
    pos = std::min(pos, std::max(0, room - m_bar));
    m_pos = Clamp(pos);
    UpdateLayout();
}

void CMySplitterWindow::SetArrow(int kind, bool announce) {
    m_arrow = kind;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (!announce) return;
    auto data = std::make_shared<SNotifyIntData>();
    data->nData = static_cast<int>(reinterpret_cast<intptr_t>(m_hWnd));
    IZyMoudle::Instance().Notify(ENotify_LayoutChanged, data);
}

RECT CMySplitterWindow::BarRect() const {
    RECT rc{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    if (m_single != kPaneNone) return RECT{0, 0, 0, 0};
    return m_vertical ? RECT{m_pos, 0, m_pos + m_bar, rc.bottom} : RECT{0, m_pos, rc.right, m_pos + m_bar};
}

RECT CMySplitterWindow::ArrowZone() const {
    RECT bar = BarRect();
    if (m_vertical) {
        const int mid = (bar.top + bar.bottom) / 2;
        bar.top = std::max(bar.top, mid - kZoneHalf);
        bar.bottom = std::min(bar.bottom, mid + kZoneHalf);
    } else {
        const int mid = (bar.left + bar.right) / 2;
        bar.left = std::max(bar.left, mid - kZoneHalf);
        bar.right = std::min(bar.right, mid + kZoneHalf);
    }
    return bar;
}

std::array<POINT, 3> CMySplitterWindow::ArrowTriangle() const {
    const RECT bar = BarRect();
    const int mid = m_vertical ? (bar.top + bar.bottom) / 2 : (bar.left + bar.right) / 2;
    switch (m_arrow) {
        case 1: {  // right
            const int base = bar.right - 6;
            return {POINT{base, mid - kArrowHalfWidth}, POINT{base, mid + kArrowHalfWidth}, POINT{base + kArrowDepth, mid}};
        }
        case 2: {  // left
            const int base = bar.left + 5;
            return {POINT{base, mid - kArrowHalfWidth}, POINT{base, mid + kArrowHalfWidth}, POINT{base - kArrowDepth, mid}};
        }
        case 3: {  // up
            const int base = bar.top + 6;
            return {POINT{mid - kArrowHalfWidth, base}, POINT{mid + kArrowHalfWidth, base}, POINT{mid, base - kArrowDepth}};
        }
        case 4: {  // down
            const int base = bar.bottom - 6;
            return {POINT{mid - kArrowHalfWidth, base}, POINT{mid + kArrowHalfWidth, base}, POINT{mid, base + kArrowDepth}};
        }
        default:
            return {POINT{0, 0}, POINT{0, 0}, POINT{0, 0}};
    }
}

void CMySplitterWindow::UpdateLayout() {
    if (!m_hWnd) return;
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    if (m_pos < 0) m_pos = Clamp(m_proportional && m_propSet ? static_cast<int>(static_cast<long long>(m_propPos) * Room() / kPropMax)
                                                             : Room() / 2);
    RECT r0, r1;
    if (m_vertical) {
        r0 = {0, 0, m_pos, rc.bottom};
        r1 = {m_pos + m_bar, 0, rc.right, rc.bottom};
    } else {
        r0 = {0, 0, rc.right, m_pos};
        r1 = {0, m_pos + m_bar, rc.right, rc.bottom};
    }
    if (m_single == kPane0) r0 = rc;
    if (m_single == kPane1) r1 = rc;
    for (int i = 0; i < 2; ++i) {
        HWND pane = m_panes[i];
        if (!pane) continue;
        const bool shown = m_single == kPaneNone || m_single == i;
        const RECT& r = i == 0 ? r0 : r1;
        if (shown) {
            ::MoveWindow(pane, r.left, r.top, std::max(0L, static_cast<long>(r.right - r.left)),
                         std::max(0L, static_cast<long>(r.bottom - r.top)), TRUE);
            if (!::IsWindowVisible(pane)) ::ShowWindow(pane, SW_SHOWNA);
        } else if (::IsWindowVisible(pane)) {
            ::ShowWindow(pane, SW_HIDE);
        }
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CMySplitterWindow::DrawBar(HDC dc, int pos, COLORREF colour) {
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    RECT bar = m_vertical ? RECT{pos, 0, pos + m_bar, rc.bottom} : RECT{0, pos, rc.right, pos + m_bar};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &bar, brush);
    ::DeleteObject(brush);
}

LRESULT CMySplitterWindow::OnPaint(UINT msg, WPARAM wParam, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    HDC dc = msg == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(m_hWnd, &ps);
    if (m_single == kPaneNone) {
        DrawBar(dc, m_pos, m_useColour ? m_colour : ::GetSysColor(COLOR_BTNFACE));
        if (m_arrow) {
            const auto tri = ArrowTriangle();
            HPEN pen = ::CreatePen(PS_SOLID, 1, kArrowColour);
            HBRUSH brush = ::CreateSolidBrush(kArrowColour);
            HGDIOBJ oldPen = ::SelectObject(dc, pen), oldBrush = ::SelectObject(dc, brush);
            ::Polygon(dc, tri.data(), 3);
            ::SelectObject(dc, oldPen);
            ::SelectObject(dc, oldBrush);
            ::DeleteObject(pen);
            ::DeleteObject(brush);
        }
        if (m_dragging && !m_fullDrag && m_dragPos != m_pos) DrawBar(dc, m_dragPos, kArrowColour);
    }
    if (msg != WM_PRINTCLIENT) ::EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT CMySplitterWindow::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_proportional && m_propSet)
        m_pos = Clamp(static_cast<int>(static_cast<long long>(m_propPos) * Room() / kPropMax));
    else if (m_pos >= 0)
        m_pos = Clamp(m_pos);
    UpdateLayout();
    return 0;
}

LRESULT CMySplitterWindow::OnSetCursor(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (reinterpret_cast<HWND>(wParam) != m_hWnd) {
        handled = FALSE;
        return 0;
    }
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    if (m_arrow && Inside(ArrowZone(), pt))
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    else if (Inside(BarRect(), pt))
        ::SetCursor(::LoadCursorW(nullptr, m_vertical ? IDC_SIZEWE : IDC_SIZENS));
    else
        handled = FALSE;
    return handled ? TRUE : 0;
}

bool CMySplitterWindow::OnArrowClick(POINT pt) {
    if (!m_arrow || !Inside(ArrowZone(), pt)) return false;
    switch (m_arrow) {
        case 1:
        case 4:
            m_remembered = m_pos;
            SetSplitterPos(Room());
            SetArrow(m_arrow == 1 ? 2 : 3, true);
            break;
        case 2:
        case 3:
            SetSplitterPos(m_remembered >= 0 ? m_remembered : Room() - kReopenRoom);
            SetArrow(m_arrow == 2 ? 1 : 4, true);
            break;
        default:
            return false;
    }
    return true;
}

LRESULT CMySplitterWindow::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (OnArrowClick(pt)) return 0;
    if (!Inside(BarRect(), pt)) return 0;
    m_dragging = true;
    m_dragStartPos = m_pos;
    m_dragPos = m_pos;
    m_grab = Along(pt) - m_pos;
    ::SetCapture(m_hWnd);
    ::SetFocus(m_hWnd);
    return 0;
}

LRESULT CMySplitterWindow::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (!m_dragging) return 0;
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    m_dragPos = Clamp(Along(pt) - m_grab);
    if (m_fullDrag) SetSplitterPos(m_dragPos);
    else ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

void CMySplitterWindow::EndDrag(bool apply) {
    if (!m_dragging) return;
    m_dragging = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (!apply) {
        SetSplitterPos(m_dragStartPos);
        return;
    }
    SetSplitterPos(m_dragPos);
    const bool closed = PaneExtent(1) <= kClosedExtent;
    if (closed && (m_arrow == 1 || m_arrow == 4)) {
        m_remembered = m_dragStartPos;
        SetArrow(m_arrow == 1 ? 2 : 3, true);
    } else if (!closed && (m_arrow == 2 || m_arrow == 3)) {
        SetArrow(m_arrow == 2 ? 1 : 4, true);
    }
}

LRESULT CMySplitterWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
    EndDrag(true);
    return 0;
}

LRESULT CMySplitterWindow::OnCaptureChanged(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (m_dragging && reinterpret_cast<HWND>(wParam) != m_hWnd) EndDrag(true);
    return 0;
}

LRESULT CMySplitterWindow::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (!m_dragging) {
        handled = FALSE;
        return 0;
    }
    switch (wParam) {
        case VK_ESCAPE:
            EndDrag(false);
            break;
        case VK_RETURN:
            EndDrag(true);
            break;
        case VK_LEFT:
        case VK_UP:
            m_dragPos = Clamp(m_dragPos - 10);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            m_dragPos = Clamp(m_dragPos + 10);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            break;
        default:
            handled = FALSE;
    }
    return 0;
}

LRESULT CMySplitterWindow::OnLButtonDoubleClick(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!Inside(BarRect(), pt)) return 0;
    SetSplitterPos(Room() / 2);
    if (m_arrow) SetArrow(m_vertical ? 1 : 4, true);
    return 0;
}

LRESULT CMySplitterWindow::OnForward(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    return ::SendMessageW(::GetParent(m_hWnd), msg, wParam, lParam);
}
