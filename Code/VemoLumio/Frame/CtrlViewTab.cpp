/*
 * Draws a strip of tabs, tracks the current one and turns mouse input into WM_NOTIFY messages for
 * the parent. Tab widths are measured once in UpdateLayout and cached in m_widths, which painting,
 * hit testing and scrolling all read, so a change to a tab's text shows in its width only after
 * UpdateLayout runs again. ItemRect is the one place that maps an index to the screen by applying
 * m_scroll; CloseRect, HitTest and OnPaint build on it, so clicks land where tabs are drawn.
 * Notices are sent synchronously, which lets the parent's answer veto a selection.
 */
#include "Code/VemoLumio/Frame/CtrlViewTab.h"

#include <algorithm>

namespace OwerDrawControl {

namespace {

// Right and bottom edges are outside, so a point belongs to at most one tab and an empty rectangle
// contains no point; callers rely on that for tabs without a close box.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

HFONT CCtrlViewTab::Font() {
    // One font is created on the first call and shared by every strip, so callers select it out
    // again but must not delete it. The negative height asks for a character height of 12 units
    // rather than a cell height.
    static HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    return font;
}

HWND CCtrlViewTab::CreateIn(HWND parent, const RECT& rect, UINT id, DWORD style) {
    RECT r = rect;
    return Create(parent, r, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, id);
}

// The pointer goes straight into the vector: inserting or deleting a tab can invalidate it.
CCtrlViewTabItem* CCtrlViewTab::GetItem(int index) {
    return index >= 0 && index < GetItemCount() ? &m_items[index] : nullptr;
}

int CCtrlViewTab::TextWidth(const std::wstring& text) const {
    HDC dc = GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, Font());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
    return size.cx;
}

int CCtrlViewTab::InsertItem(int index, CCtrlViewTabItem item) {
    // An index out of range appends, so -1 is a handy way to add at the end. The index really used
    // is returned.
    if (index < 0 || index > GetItemCount()) index = GetItemCount();
    m_items.insert(m_items.begin() + index, std::move(item));
    // Keeps the same tab current when one is inserted at or before it: with tab 2 current, an
    // insert at 1 makes it 3. With no current tab (-1) nothing shifts, and the new tab is not
    // selected.
    if (m_cur >= index) ++m_cur;
    UpdateLayout();
    return index;
}

bool CCtrlViewTab::DeleteItem(int index, bool notify) {
    if (index < 0 || index >= GetItemCount()) return false;
    const bool wasCurrent = index == m_cur;
    m_items.erase(m_items.begin() + index);
    if (m_cur > index) --m_cur;
    if (wasCurrent) {
        m_cur = -1;
        // After the erase the right neighbour already sits at the same index. Deleting current tab
        // 2 of 5 leaves 2 current; deleting tab 4, the last, falls back to 3. When no tab is left,
        // next is -1 and m_cur stays -1.
        const int next = index < GetItemCount() ? index : GetItemCount() - 1;
        if (next >= 0) {
            if (notify) {
                // m_cur is set before the notice, so a parent that asks for the current tab in its
                // handler gets the new one. CTCN_SELCHANGING is not sent here, so this change
                // cannot be vetoed.
                m_cur = next;
                Notify(CTCN_SELCHANGE, next, POINT{0, 0});
            } else {
                m_cur = next;
            }
        }
    }
    UpdateLayout();
    return true;
}

int CCtrlViewTab::SetCurSel(int index, bool notify) {
    if (index < 0 || index >= GetItemCount()) return -1;
    const int previous = m_cur;
    // Selecting the tab that is already current sends no notices and does not scroll.
    if (index == m_cur) return previous;
    // The veto is asked for while m_cur still holds the old tab, and the notice carries that old
    // index. CTCN_SELCHANGE below carries the new one.
    if (notify && Notify(CTCN_SELCHANGING, m_cur, POINT{0, 0}) != 0) return -1;
    m_cur = index;
    EnsureVisible(index);
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
    if (notify) Notify(CTCN_SELCHANGE, index, POINT{0, 0});
    return previous;
}

void CCtrlViewTab::UpdateLayout() {
    m_widths.clear();
    for (const auto& it : m_items) {
        // Text of 50 pixels with a close box gives 50 + 24 + 16 = 90. The clamp raises short tabs
        // to 60 and cuts long ones to 220, where the text is drawn with an ellipsis. Before the
        // window exists text counts as 0, so every tab gets the minimum.
        int w = (m_hWnd ? TextWidth(it.text) : 0) + 2 * kTextPad + (it.noClose ? 0 : kCloseBox);
        m_widths.push_back(std::clamp(w, kMinTab, kMaxTab));
    }
    if (m_cur >= 0) EnsureVisible(m_cur);
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCtrlViewTab::EnsureVisible(int index) {
    if (!m_hWnd || index < 0 || index >= static_cast<int>(m_widths.size())) return;
    RECT rc{};
    GetClientRect(&rc);
    // Positions here are unscrolled strip coordinates, with a gap before each tab, as in ItemRect;
    // the two sums must stay alike.
    int left = kTabGap;
    for (int i = 0; i < index; ++i) left += m_widths[i] + kTabGap;
    const int right = left + m_widths[index];
    if (left - m_scroll < 0) m_scroll = left - kTabGap;
    // With tabs 100 wide and a strip of 250, tab 2 spans 206 to 306, so the scroll becomes 306 -
    // 250 + 2 = 58. This test runs second, so for a tab wider than the strip the right edge, with
    // its close box, wins.
    if (right - m_scroll > rc.right) m_scroll = right - rc.right + kTabGap;
    m_scroll = std::max(0, m_scroll);
}

RECT CCtrlViewTab::ItemRect(int index) const {
    if (index < 0 || index >= static_cast<int>(m_widths.size())) return RECT{0, 0, 0, 0};
    RECT rc{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    int left = kTabGap - m_scroll;
    for (int i = 0; i < index; ++i) left += m_widths[i] + kTabGap;
    return RECT{left, 3, left + m_widths[index], rc.bottom};
}

RECT CCtrlViewTab::CloseRect(int index) const {
    if (index < 0 || index >= GetItemCount() || m_items[index].noClose) return RECT{0, 0, 0, 0};
    const RECT r = ItemRect(index);
    const int mid = (r.top + r.bottom) / 2;
    // A 16 by 16 box, 4 pixels in from the tab's right edge and centred vertically: a tab ending
    // at 100 has its box from 80 to 96.
    return RECT{r.right - kCloseBox - 4, mid - kCloseBox / 2, r.right - 4, mid + kCloseBox / 2};
}

int CCtrlViewTab::HitTest(POINT pt) const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (Inside(ItemRect(i), pt)) return i;
    return -1;
}

LRESULT CCtrlViewTab::Notify(UINT code, int index, POINT pt) {
    // The structure lives on the stack, so the parent may use it only while it handles the
    // message. The answer goes back to the caller, which SetCurSel needs for the veto.
    NMCTCITEM nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.iItem = index;
    nm.pt = pt;
    return ::SendMessageW(GetParent(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

LRESULT CCtrlViewTab::OnPaint(UINT msg, WPARAM wParam, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    // WM_PRINTCLIENT brings its own device context in wParam; BeginPaint and EndPaint belong to
    // WM_PAINT only, hence the matching test at the end.
    HDC dc = msg == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : BeginPaint(m_hWnd, &ps);
    RECT rc{};
    GetClientRect(&rc);
    Fill(dc, rc, kGround);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kText);
    for (int i = 0; i < GetItemCount(); ++i) {
        const RECT r = ItemRect(i);
        // Skips tabs scrolled wholly out of view on either side.
        if (r.right <= 0 || r.left >= rc.right) continue;
        const bool current = i == m_cur;
        Fill(dc, r, current ? kCurrent : kTab);
        if (current) Fill(dc, RECT{r.left, r.top, r.right, r.top + 2}, kAccent);
        RECT text = r;
        text.left += kTextPad;
        text.right -= m_items[i].noClose ? kTextPad : kTextPad + kCloseBox;
        DrawTextW(dc, m_items[i].text.c_str(), static_cast<int>(m_items[i].text.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (!m_items[i].noClose) {
            const RECT c = CloseRect(i);
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(110, 110, 110));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            // LineTo leaves out its end point, so the two strokes use different offsets to come
            // out symmetric: both cover columns 4 to 11 of the 16-pixel box.
            MoveToEx(dc, c.left + 4, c.top + 4, nullptr);
            LineTo(dc, c.right - 4, c.bottom - 4);
            MoveToEx(dc, c.right - 5, c.top + 4, nullptr);
            LineTo(dc, c.left + 3, c.bottom - 4);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
    }
    SelectObject(dc, oldFont);
    if (msg != WM_PRINTCLIENT) EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT CCtrlViewTab::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    // A narrower strip could hide the current tab, so the scroll is worked out again for the new
    // width.
    if (m_cur >= 0) EnsureVisible(m_cur);
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CCtrlViewTab::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int hit = HitTest(pt);
    m_pressedClose = -1;
    if (hit < 0) return 0;
    // A press on the close box does not select the tab. The capture brings the release here even
    // when the mouse has left the strip, so the pending press is cleared.
    if (Inside(CloseRect(hit), pt)) {
        m_pressedClose = hit;
        SetCapture(m_hWnd);
        return 0;
    }
    SetCurSel(hit, true);
    return 0;
}

LRESULT CCtrlViewTab::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (GetCapture() == m_hWnd) ReleaseCapture();
    const int pressed = m_pressedClose;
    // Cleared before the notice, because the parent may delete the tab while handling it. A
    // release away from the box cancels the close.
    m_pressedClose = -1;
    if (pressed >= 0 && Inside(CloseRect(pressed), pt)) Notify(CTCN_CLOSE, pressed, pt);
    return 0;
}

LRESULT CCtrlViewTab::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int hit = HitTest(pt);
    // The second press of a double click arrives here instead of in OnLButtonDown, so it arms no
    // close and a double click on the box yields one CTCN_CLOSE.
    if (hit >= 0 && !Inside(CloseRect(hit), pt)) Notify(NM_DBLCLK, hit, pt);
    return 0;
}

LRESULT CCtrlViewTab::OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int hit = HitTest(pt);
    if (hit < 0) return 0;
    SetCurSel(hit, true);
    // Sent for the tab under the mouse even when the parent vetoed its selection, so handlers
    // should use the notice's index.
    Notify(NM_RCLICK, hit, pt);
    return 0;
}

}  // namespace OwerDrawControl
