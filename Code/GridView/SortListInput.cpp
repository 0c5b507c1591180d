// How the sortable list answers the user: clicks (the current key and the events of the
// owner), the read-state toggle and the importance chooser in place, keys, dragging rows,
// scrolling and the window's messages.
#include <algorithm>
#include <cstdlib>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/ListCells.h"
#include "Code/GridView/SortListCtrl.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

namespace GridView {

// ---- Editing in place ----

RECT CSortListCtrl::CellRect(int row, int position) const {
    RECT r{};
    int left = -m_nScrollX;
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        if (p == position) {
            const int top = m_nHeaderHeight + (row - m_nTopRow) * m_nRowHeight;
            r = RECT{left, top, left + c->width, top + m_nRowHeight};
            break;
        }
        left += c->width;
        ++p;
    }
    return r;
}

int CSortListCtrl::HitTestCell(int x, int y, int* position) const {
    *position = -1;
    const int row = HitTestRow(y);
    if (row < 0) return -1;
    int left = -m_nScrollX;
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        const int kind = p < static_cast<int>(m_rows[row].values.size()) ? m_rows[row].values[p] >> 16 : 0;
        const int right = kind == eCellImportance ? left + c->width : kind == eCellReadState ? left + 32 : left;
        if (x >= left && x < right) {
            *position = p;
            break;
        }
        left += c->width;
        ++p;
    }
    return row;
}

void CSortListCtrl::SetCellTextAt(int row, int position, const std::wstring& text) {
    SRow& r = m_rows[row];
    if (position < static_cast<int>(r.texts.size())) r.texts[position] = text;
    // The held record follows, so that a refill (a sort, a notice) shows the edited value.
    if (r.record && position < static_cast<int>(m_shownColumnIds.size())) {
        switch (m_shownColumnIds[position]) {
            case 2: r.record->sImportantDegree = text; break;
            case 11: r.record->nIsRead = text == L"未读" ? 0 : 1; break;
            default: break;
        }
    }
}

void CSortListCtrl::ToggleReadState(int row, int position) {
    SetCellTextAt(row, position, CellText(row, position) == L"未读" ? L"已读" : L"未读");
    Invalidate();
    Notify(m_rows[row].key, eListNotifyEdited);
    ReportUsage(85, row);
}

void CSortListCtrl::OpenImportanceChooser(int row, int position) {
    if (m_hImportance) DestroyWindow(m_hImportance);
    m_hImportance = nullptr;
    m_nEditColumn = position;
    const RECT cell = CellRect(row, position);
    const int top = cell.top + (m_nRowHeight - 20) / 2;
    m_hImportance = m_comboImportance.Create(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL |
                                                 CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE,
                                             RECT{cell.left, top, cell.right, top + 140}, m_hWnd, kChooserId);
    if (!m_hImportance) {
        m_nEditColumn = -1;
        return;
    }
    LoadImportanceImages();
    for (int level = 0; level <= 5; ++level)
        m_comboImportance.InsertImageItem(level, level < static_cast<int>(m_importanceImages.size())
                                                     ? m_importanceImages[level].get()
                                                     : nullptr);
    const long current = Number(CellText(row, position));
    if (current >= 0 && current <= 6) SendMessageW(m_hImportance, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
    SendMessageW(m_hImportance, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    PlaceImportanceChooser();
    ShowWindow(m_hImportance, SW_SHOW);
    SendMessageW(m_hImportance, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 15);
    SetFocus(m_hImportance);
}

void CSortListCtrl::LoadImportanceImages() {
    if (!m_importanceImages.empty()) return;
    if (!m_gdiplusToken) {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    }
    CGridViewModuleState module;
    for (int id = 2000; id <= 2005; ++id) m_importanceImages.push_back(LoadPngResource(id));
}

void CSortListCtrl::PlaceImportanceChooser() {
    if (!m_hImportance || m_nEditRow < 0) return;
    RECT cell = CellRect(m_nEditRow, m_nEditColumn);
    const int top = cell.top + (m_nRowHeight - 20) / 2;
    MoveWindow(m_hImportance, cell.left, top, cell.right - cell.left, 140, TRUE);
}

void CSortListCtrl::EndImportanceEdit(bool commit) {
    if (!m_hImportance) return;
    const int row = m_nEditRow, position = m_nEditColumn;
    bool changed = false;
    if (commit && row >= 0 && row < static_cast<int>(m_rows.size())) {
        const LRESULT chosen = SendMessageW(m_hImportance, CB_GETCURSEL, 0, 0);
        if (chosen >= 0 && chosen != Number(CellText(row, position))) {
            SetCellTextAt(row, position, std::to_wstring(chosen));
            changed = true;
        }
    }
    HWND chooser = m_hImportance;
    m_hImportance = nullptr;
    m_comboImportance.Detach();
    m_nEditColumn = -1;
    const bool hadFocus = GetFocus() == chooser || IsChild(chooser, GetFocus());
    DestroyWindow(chooser);
    if (hadFocus && m_hWnd) SetFocus(m_hWnd);
    Invalidate();
    if (changed) {
        Notify(m_rows[row].key, eListNotifyEdited);
        ReportUsage(79, row);
    }
}

BOOL CSortListCtrl::PreTranslateMessage(MSG* msg) {
    CGridViewModuleState module;
    // The chooser ends with Enter (commit) and Escape (cancel), as the list's editors do.
    if (!msg || !m_hImportance || msg->message != WM_KEYDOWN) return FALSE;
    if (msg->hwnd != m_hImportance && !IsChild(m_hImportance, msg->hwnd)) return FALSE;
    if (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE) return FALSE;
    if (SendMessageW(m_hImportance, CB_GETDROPPEDSTATE, 0, 0)) SendMessageW(m_hImportance, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageW(m_hWnd, kEndEdit, msg->wParam == VK_RETURN ? 1 : 0, 0);
    return TRUE;
}


void CSortListCtrl::BeginRowDrag(int x, int y) {
    m_bPressed = false;
    m_nPressedRow = -1;
    SendMessageW(GetParent(m_hWnd), kRowChanged, static_cast<WPARAM>(m_nFocusRow), 0);
    if (m_pDragImage) ImageList_Destroy(m_pDragImage);
    m_pDragImage = CreateDragImage();
    POINT at{x, y};
    ClientToScreen(m_hWnd, &at);
    if (m_pDragImage && ImageList_BeginDrag(m_pDragImage, 0, 0, 0)) ImageList_DragEnter(nullptr, at.x, at.y);
    m_bDragging = true;
    SetCapture(m_hWnd);
    DragRowsTo(x, y);
}

void CSortListCtrl::DragRowsTo(int x, int y) {
    POINT at{x, y};
    ClientToScreen(m_hWnd, &at);
    ImageList_DragMove(at.x, at.y);
    // The notify window says whether the point takes a drop; without one nothing does.
    const LRESULT takes = m_hNotifyWnd ? SendMessageW(m_hNotifyWnd, kDragOver, static_cast<WPARAM>(at.x), at.y) : 0;
    SetCursor(takes ? LoadCursorW(nullptr, IDC_ARROW) : NoDropCursor());
}

void CSortListCtrl::EndRowDrag(int x, int y, bool drop) {
    m_bDragging = false;
    if (GetCapture() == m_hWnd) ReleaseCapture();
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    if (m_pDragImage) ImageList_Destroy(m_pDragImage);
    m_pDragImage = nullptr;
    if (!drop || !m_hNotifyWnd) return;
    POINT at{x, y};
    ClientToScreen(m_hWnd, &at);
    SendMessageW(m_hNotifyWnd, kDrop, static_cast<WPARAM>(at.x), at.y);
}

HCURSOR CSortListCtrl::NoDropCursor() {
    static const HCURSOR cursor = [] {
        HCURSOR own = LoadCursorW(GridViewModule(), MAKEINTRESOURCEW(0x7906));
        return own ? own : LoadCursorW(nullptr, IDC_NO);
    }();
    return cursor;
}

void CSortListCtrl::UpdateToolTip(int x, int y) {
    if (!m_hToolTip) return;
    const int row = HitTestRow(y), position = row >= 0 ? ColumnPositionAt(x) : -1;
    if (row == m_nTipRow && position == m_nTipPosition) return;
    m_nTipRow = row;
    m_nTipPosition = position;
    // The tool covers the cell under the mouse: leaving it hides the tip, the next cell shows its own.
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = 1;
    ti.rect = row >= 0 && position >= 0 ? CellRect(row, position) : RECT{};
    SendMessageW(m_hToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- Scrolling ----

int CSortListCtrl::PageRows() const {
    RECT rc{};
    if (m_hWnd) GetClientRect(m_hWnd, &rc);
    return std::max(1, static_cast<int>((rc.bottom - rc.top - m_nHeaderHeight) / std::max(1, m_nRowHeight)));
}

int CSortListCtrl::ScrollRows(int dx, int rows) {
    const int maxTop = std::max(0, static_cast<int>(m_rows.size()) - PageRows());
    m_nTopRow = std::clamp(m_nTopRow + rows, 0, maxTop);
    m_nScrollX = std::max(0, m_nScrollX + dx);
    PlaceImportanceChooser();
    Invalidate();
    return TRUE;
}

int CSortListCtrl::SetScrollPos(int bar, int pos) {
    const int previous = GetScrollPos(bar);
    if (bar == 0) {
        int total = 0;
        for (const auto& c : m_listColumns)
            if (c->displayState == 1) total += c->width;
        RECT rc{};
        if (m_hWnd) GetClientRect(m_hWnd, &rc);
        m_nScrollX = std::clamp(pos, 0, std::max(0, total - static_cast<int>(rc.right - rc.left)));
    } else {
        m_nTopRow = std::clamp(pos, 0, std::max(0, static_cast<int>(m_rows.size()) - PageRows()));
    }
    PlaceImportanceChooser();
    Invalidate();
    return previous;
}

void CSortListCtrl::EnsureVisible(int row) {
    const int page = PageRows();
    if (row < m_nTopRow) m_nTopRow = row;
    else if (row >= m_nTopRow + page) m_nTopRow = row - page + 1;
}

// ---- Focus, selection, input ----

void CSortListCtrl::SetFocusedRow(int row) {
    if (row == m_nFocusRow) return;
    m_nFocusRow = row;
    m_strFocusKey = row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].key : std::wstring();
}

void CSortListCtrl::Notify(const std::wstring& key, EListCtrlNotify kind, unsigned a, int b) {
    if (m_notify) m_notify(key, kind, a, b);
}

void CSortListCtrl::ReportFocusAndSelection() {
    // A click on a row: the focus when the key is new, then the click; on the empty area the
    // click alone, the current key kept.
    if (m_nFocusRow < 0 || m_nFocusRow >= static_cast<int>(m_rows.size())) {
        Notify(L"", eListNotifySelect);
        return;
    }
    const std::wstring key = m_rows[m_nFocusRow].key;
    ReportCurrent(key, false);
    Notify(key, eListNotifySelect);
}

void CSortListCtrl::ReportUsage(int code, int row) {
    if (!m_usage || row < 0 || row >= static_cast<int>(m_rows.size())) return;
    std::wstring title;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p)
        if (m_shownColumnIds[p] == 5) title = CellText(row, static_cast<int>(p));
    m_usage(code, title);
}

int CSortListCtrl::HitTestRow(int y) const {
    if (y < m_nHeaderHeight) return -1;
    const int row = m_nTopRow + (y - m_nHeaderHeight) / std::max(1, m_nRowHeight);
    return row < static_cast<int>(m_rows.size()) ? row : -1;
}

void CSortListCtrl::UpdateHot(int x, int y) {
    m_ptMouse = POINT{x, y};
    int position = -1;
    const int row = y >= m_nHeaderHeight ? HitTestCell(x, y, &position) : -1;
    m_bOverClickable = row >= 0 && position > 0;
    const int hot = m_bOverClickable && position < static_cast<int>(m_shownColumnIds.size()) &&
                            m_shownColumnIds[position] == 11
                        ? row
                        : -1;
    if (hot != m_nHotRow) {
        m_nHotRow = hot;
        Invalidate();
    }
}

std::shared_ptr<SListColumn> CSortListCtrl::ShownColumn(int position) const {
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        if (p++ == position) return c;
    }
    return nullptr;
}

int CSortListCtrl::DividerAt(int x) const {
    int right = -m_nScrollX, p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        right += c->width;
        if (x >= right - 3 && x <= right + 3) return p;
        ++p;
    }
    return -1;
}

int CSortListCtrl::ColumnPositionAt(int x) const {
    int left = -m_nScrollX;
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        if (x >= left && x < left + c->width) return p;
        left += c->width;
        ++p;
    }
    return -1;
}

void CSortListCtrl::OnClickRow(int row, bool ctrl, bool shift) {
    if (row < 0) {
        if (!ctrl && !shift) std::fill(m_sel.begin(), m_sel.end(), 0);
        Notify(L"", eListNotifySelect);
        Invalidate();
        return;
    }
    if (shift && m_nAnchorRow >= 0) {
        if (!ctrl) std::fill(m_sel.begin(), m_sel.end(), 0);
        for (int r = std::min(row, m_nAnchorRow); r <= std::max(row, m_nAnchorRow); ++r) m_sel[r] = 1;
    } else if (ctrl) {
        m_sel[row] = m_sel[row] ? 0 : 1;
        m_nAnchorRow = row;
    } else {
        std::fill(m_sel.begin(), m_sel.end(), 0);
        m_sel[row] = 1;
        m_nAnchorRow = row;
    }
    SetFocusedRow(row);
    EnsureVisible(row);
    Invalidate();
    ReportFocusAndSelection();
}

void CSortListCtrl::OnKey(UINT vk) {
    const int n = static_cast<int>(m_rows.size());
    if (n == 0) return;
    int to = m_nFocusRow < 0 ? 0 : m_nFocusRow;
    switch (vk) {
        case VK_UP: to -= 1; break;
        case VK_DOWN: to += 1; break;
        case VK_PRIOR: to -= PageRows(); break;
        case VK_NEXT: to += PageRows(); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        default: return;
    }
    to = std::clamp(to, 0, n - 1);
    EndImportanceEdit(true);
    m_nEditRow = to;
    OnClickRow(to, false, GetKeyState(VK_SHIFT) < 0);
}

void CSortListCtrl::Invalidate() {
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CALLBACK CSortListCtrl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        static_cast<CSortListCtrl*>(cs->lpCreateParams)->m_hWnd = hwnd;
    }
    auto* self = reinterpret_cast<CSortListCtrl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->OnMessage(msg, wParam, lParam);
}

LRESULT CSortListCtrl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (msg) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            // The whole list is drawn again at its new size (rows, header and scroll thumb).
            Invalidate();
            return 0;
        case WM_LBUTTONDOWN: {
            EndImportanceEdit(true);
            SetFocus(m_hWnd);
            if (y < m_nHeaderHeight) {
                // On a divider: the column left of it is sized by the drag; else a sort.
                if (const int divided = DividerAt(x); divided >= 0) {
                    m_nSizingColumn = divided;
                    m_nSizingFrom = x;
                    m_nSizingWidth = ShownColumn(divided)->width;
                    SetCapture(m_hWnd);
                    return 0;
                }
                ClickColumn(ColumnPositionAt(x));
                return 0;
            }
            int position = -1;
            const int row = HitTestCell(x, y, &position);
            m_nEditRow = row;
            if (row >= 0 && position >= 0) {
                const int kind = m_rows[row].values[position] >> 16;
                if (kind == eCellReadState) ToggleReadState(row, position);
                OnClickRow(row, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
                if (kind == eCellImportance) OpenImportanceChooser(row, position);
                return 0;
            }
            // A plain press on a selected row may start a drag of the selection: its click
            // takes effect at the release unless a drag began.
            m_bPressed = row >= 0;
            m_ptPress = POINT{x, y};
            m_nPressedRow = row >= 0 && IsSelected(row) && !(wParam & (MK_CONTROL | MK_SHIFT)) ? row : -1;
            if (m_nPressedRow < 0) OnClickRow(row, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
            return 0;
        }
        case WM_LBUTTONUP:
            if (m_nSizingColumn >= 0) {
                m_nSizingColumn = -1;
                if (GetCapture() == m_hWnd) ReleaseCapture();
                return 0;
            }
            if (m_bDragging) {
                EndRowDrag(x, y, true);
            } else if (m_nPressedRow >= 0 && m_nPressedRow < static_cast<int>(m_rows.size())) {
                OnClickRow(m_nPressedRow, false, false);
            }
            m_bPressed = false;
            m_nPressedRow = -1;
            return 0;
        case WM_SETCURSOR:
            // The sizing cursor over the header's dividers, the hand over the clickable parts
            // of cells (but the first column's).
            if (LOWORD(lParam) == HTCLIENT) {
                const POINT pt = m_ptMouse;
                if (m_nSizingColumn >= 0 || (pt.y >= 0 && pt.y < m_nHeaderHeight && DividerAt(pt.x) >= 0)) {
                    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
                if (m_bOverClickable && !m_bDragging) {
                    SetCursor(LoadCursorW(nullptr, IDC_HAND));
                    return TRUE;
                }
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        case WM_CAPTURECHANGED:
            if (m_nSizingColumn >= 0 && reinterpret_cast<HWND>(lParam) != m_hWnd) m_nSizingColumn = -1;
            if (m_bDragging && reinterpret_cast<HWND>(lParam) != m_hWnd) EndRowDrag(x, y, false);
            return 0;
        case kEndEdit:
            if (!m_hImportance) return 0;
            if (m_nEditRow < 0) EndImportanceEdit(false);
            else EndImportanceEdit(wParam == 1);
            return 0;
        case WM_COMMAND:
            // The column menu's commands (the column's index); the chooser's notices are
            // ignored: its choice takes effect when the edit ends.
            if (lParam == 0 && HIWORD(wParam) == 0) OnColumnCommand(static_cast<int>(LOWORD(wParam)));
            return 1;
        case WM_MEASUREITEM:
            // The chooser's items are its pictures.
            if (auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); mi && mi->CtlType == ODT_COMBOBOX &&
                                                                         mi->CtlID == static_cast<UINT>(kChooserId)) {
                m_comboImportance.MeasureItem(mi);
                return TRUE;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        case WM_DRAWITEM:
            if (auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam); di && di->CtlType == ODT_COMBOBOX &&
                                                                      di->CtlID == static_cast<UINT>(kChooserId)) {
                m_comboImportance.DrawItem(di);
                return TRUE;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        case WM_MOUSEMOVE:
            if (m_nSizingColumn >= 0) {
                if (auto column = ShownColumn(m_nSizingColumn)) {
                    column->width = std::max(kMinColumnWidth, m_nSizingWidth + x - m_nSizingFrom);
                    PlaceImportanceChooser();
                    Invalidate();
                }
                return 0;
            }
            if (m_bDragging) {
                DragRowsTo(x, y);
                return 0;
            }
            if (m_bPressed && (wParam & MK_LBUTTON)) {
                const int row = HitTestRow(m_ptPress.y);
                if (row >= 0 && IsSelected(row) && (std::abs(x - m_ptPress.x) > GetSystemMetrics(SM_CXDRAG) ||
                                                     std::abs(y - m_ptPress.y) > GetSystemMetrics(SM_CYDRAG))) {
                    BeginRowDrag(x, y);
                    return 0;
                }
            } else {
                m_bPressed = false;
            }
            UpdateHot(x, y);
            UpdateToolTip(x, y);
            return 0;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr && m_hToolTip && hdr->hwndFrom == m_hToolTip && hdr->code == TTN_GETDISPINFOW) {
                auto* di = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                POINT pt{};
                GetCursorPos(&pt);
                ScreenToClient(m_hWnd, &pt);
                const int row = HitTestRow(pt.y);
                m_strTip = GetCellTip(row, row >= 0 ? ColumnPositionAt(pt.x) : -1);
                di->lpszText = const_cast<LPWSTR>(m_strTip.c_str());
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            // A double click on the header (on a divider too: the column is not fitted) does
            // nothing more than its first click.
            if (y >= m_nHeaderHeight)
                if (const int row = HitTestRow(y); row >= 0) Notify(m_rows[row].key, eListNotifyOpen);
            return 0;
        case WM_RBUTTONDOWN:
            if (m_bDragging) EndRowDrag(x, y, true);
            EndImportanceEdit(true);
            SetFocus(m_hWnd);
            if (y < m_nHeaderHeight) return 0;
            // A right click reports like a left one; a selected row keeps the selection.
            if (const int row = HitTestRow(y); row >= 0) {
                SendMessageW(GetParent(m_hWnd), kRowChanged, static_cast<WPARAM>(row), 0);
                m_nEditRow = row;
                if (!IsSelected(row)) {
                    OnClickRow(row, false, false);
                } else {
                    SetFocusedRow(row);
                    Invalidate();
                    ReportFocusAndSelection();
                }
            } else {
                Notify(L"", eListNotifySelect);
            }
            return 0;
        case WM_RBUTTONUP: {
            POINT pt{x, y};
            ClientToScreen(m_hWnd, &pt);
            SendMessageW(m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(pt.x, pt.y));
            return 0;
        }
        case WM_CONTEXTMENU: {
            // Over the header: the column menu; a request from the keyboard or over the rows
            // goes to the parent.
            const int sx = static_cast<short>(LOWORD(lParam)), sy = static_cast<short>(HIWORD(lParam));
            POINT pt{sx, sy};
            ScreenToClient(m_hWnd, &pt);
            if (!(sx == -1 && sy == -1) && pt.y >= 0 && pt.y < m_nHeaderHeight) {
                OnContextMenu(sx, sy);
                return 0;
            }
            return SendMessageW(GetParent(m_hWnd), WM_CONTEXTMENU, wParam, lParam);
        }
        case WM_MOUSEWHEEL:
            ScrollRows(0, static_cast<short>(HIWORD(wParam)) > 0 ? -3 : 3);
            return 0;
        case WM_KEYDOWN:
            OnKey(static_cast<UINT>(wParam));
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_DESTROY:
            FreePaintBuffer();
            if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
            m_attached = false;
            SaveColumnWidths();
            if (m_bDragging) EndRowDrag(0, 0, false);
            if (m_hToolTip) DestroyWindow(m_hToolTip);
            m_hToolTip = nullptr;
            m_hImportance = nullptr;  // a child, destroyed with the list
            m_comboImportance.Detach();
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

}  // namespace GridView