// The field grid's host view: the header above, the grid below, kept in step.

#include "Code/WordLinkX64/Controls/MultiLineListView.h"

#ifndef HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#endif

namespace wordlink {

namespace {
constexpr DWORD kHeaderStyle = 0x50000086;  // child, visible, buttons, hot tracking, full drag
// Child and visible (the grid reads no other bits of 0x50001107), with the grid's own traits:
// clipping its siblings and its editors, so that its painting never covers an open editor.
constexpr DWORD kGridStyle = 0x50001107 | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}  // namespace

CMultiLineListView::~CMultiLineListView() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

LRESULT CMultiLineListView::OnCreate(UINT, WPARAM, LPARAM l, BOOL& handled) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
    const int cx = cs ? cs->cx : 0, cy = cs ? cs->cy : 0;
    vemo::platform::controls::RegisterStandardControls();
    m_headerHeight = ::GetSystemMetrics(SM_CYMENU);
    m_header = ::CreateWindowExW(0, WC_HEADERW, nullptr, kHeaderStyle, 0, 0, cx, m_headerHeight, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kHeaderId)), nullptr, nullptr);
    if (m_header) ::SendMessageW(m_header, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    RECT grid{0, m_headerHeight, cx - 1, cy - 1};
    m_list.Create(m_hWnd, grid, nullptr, kGridStyle, 0, static_cast<UINT>(kGridId));
    m_list.SetHeader(&m_header);
    handled = FALSE;
    return 0;
}

void CMultiLineListView::Layout(int cx, int cy) {
    if (!m_list.m_hWnd) return;
    ::SetWindowPos(m_list.m_hWnd, nullptr, 0, m_headerHeight, cx - 1, cy - m_headerHeight - 1, SWP_NOZORDER | SWP_NOACTIVATE);
    m_list.RecalcLayout();
}

void CMultiLineListView::SetLineHeight(int height) {
    if (height <= 0) return;
    m_headerHeight = height;
    m_list.SetLineHeight(height);
    if (m_hWnd) {
        RECT client{};
        GetClientRect(&client);
        Layout(client.right, client.bottom);
    }
}

int CMultiLineListView::InsertColumn(int index, const wchar_t* text, int format, int width) {
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
    item.pszText = const_cast<LPWSTR>(text ? text : L"");
    item.fmt = format | HDF_STRING;
    item.cxy = width;
    const int result = m_header ? static_cast<int>(::SendMessageW(m_header, HDM_INSERTITEMW, static_cast<WPARAM>(index),
                                                                  reinterpret_cast<LPARAM>(&item)))
                                : -1;
    // Columns wider than the grid: the grid scrolls across them.
    const int count = m_header ? static_cast<int>(::SendMessageW(m_header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    if (count > 0 && m_list.m_hWnd) {
        RECT last{};
        ::SendMessageW(m_header, HDM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last));
        RECT client{};
        m_list.GetClientRect(&client);
        if (last.right > client.right) {
            m_list.SetScrollSize(last.right, client.bottom, TRUE, false);
            m_list.Invalidate();
        }
    }
    return result;
}

int CMultiLineListView::GetColumnWidth(int column) const {
    if (!m_header) return 0;
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    if (!::SendMessageW(m_header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item))) return 0;
    return item.cxy;
}

int CMultiLineListView::SetColumnWidth(int column, int width) {
    if (!m_header) return 0;
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    return static_cast<int>(::SendMessageW(m_header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)));
}

LRESULT CMultiLineListView::OnNotify(UINT, WPARAM, LPARAM l, BOOL& handled) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    if (!nm || nm->hwndFrom != m_header || nm->idFrom != static_cast<UINT_PTR>(kHeaderId)) {
        handled = FALSE;
        return 0;
    }
    if (nm->code == HDN_ITEMCHANGEDW) {
        // The change applied: the grid lines up with the header's new widths.
        m_list.RecalcLayout();
        return 0;
    }
    if (nm->code != HDN_ITEMCHANGINGW && nm->code != HDN_ITEMCHANGINGA) {
        handled = FALSE;
        return 0;
    }
    // The header changes an item: the open editor closes unsaved, and the grid follows the
    // widths the header holds now.
    m_list.OnCellEdit(0);
    m_list.RecalcLayout();
    return 0;
}

}  // namespace wordlink
