// The rich edit wrapper's selection text, form views, command updates and the MFC tool bar.
#include <algorithm>

#include "Platform/Controls/AfxViews.h"
#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Window/ScrollBars.h"

CString CRichEditCtrl::GetSelText() const {
    CHARRANGE r{};
    GetSel(r);
    const long n = std::max<long>(0, r.cpMax - r.cpMin);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::wcslen(text.c_str()));
    return CString(text);
}

// ---- Form views --------------------------------------------------------------------------------

BOOL CFormView::Create(LPCWSTR, LPCWSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
    if (!CDialog::Create(m_nIDHelp, parent)) return FALSE;
    const DWORD kept = GetStyle() & 0xFFFF;  // the template's dialog styles
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(kept | style | WS_CHILD));
    ::SetWindowLongPtrW(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(id));
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (style & WS_VISIBLE) ::ShowWindow(m_hWnd, SW_SHOWNA);
    return TRUE;
}

void CFormView::SetScrollSizes(int, SIZE total) {
    m_total = CSize(total);
    UpdateBars();
}

void CFormView::UpdateBars() {
    if (!m_hWnd) return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0L, static_cast<long>(m_total.cy) - 1);
    si.nPage = static_cast<UINT>(std::max<long>(0, client.bottom - client.top));
    si.nPos = m_scrollY;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    const int limit = std::max(0, static_cast<int>(m_total.cy) - static_cast<int>(si.nPage));
    if (m_scrollY > limit) ScrollTo(limit);
}

void CFormView::ScrollTo(int y) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int limit = std::max(0, static_cast<int>(m_total.cy) - static_cast<int>(client.bottom - client.top));
    y = std::clamp(y, 0, limit);
    if (y == m_scrollY) return;
    const int dy = m_scrollY - y;
    m_scrollY = y;
    ::ScrollWindowEx(m_hWnd, 0, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
}

LRESULT CFormView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITIALUPDATE:
            OnInitialUpdate();
            return 0;
        case WM_VSCROLL:
            if (lParam == 0) {
                RECT client{};
                ::GetClientRect(m_hWnd, &client);
                const int page = static_cast<int>(client.bottom - client.top);
                int y = m_scrollY;
                switch (LOWORD(wParam)) {
                    case SB_LINEUP: y -= 20; break;
                    case SB_LINEDOWN: y += 20; break;
                    case SB_PAGEUP: y -= page; break;
                    case SB_PAGEDOWN: y += page; break;
                    case SB_THUMBTRACK:
                    case SB_THUMBPOSITION: y = static_cast<short>(HIWORD(wParam)); break;
                    case SB_TOP: y = 0; break;
                    case SB_BOTTOM: y = static_cast<int>(m_total.cy); break;
                    default: break;
                }
                ScrollTo(y);
                return 0;
            }
            break;
        case WM_SIZE: {
            const LRESULT r = CDialog::WindowProc(message, wParam, lParam);
            UpdateBars();
            return r;
        }
        default:
            break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- Command updates -----------------------------------------------------------------------------

BOOL CCmdUI::DoUpdate(CWnd* target, BOOL disableIfNoHandler) {
    LRESULT result = 0;
    m_bEnableChanged = FALSE;
    const BOOL handled = target && target->m_hWnd &&
                         target->OnWndMsg(VEMO_WM_UPDATE_COMMAND_UI, m_nID, reinterpret_cast<LPARAM>(this), &result);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) Enable(FALSE);
    return handled;
}

namespace {

// An item of a tool bar: Enable and SetCheck act on its button.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        ::SendMessageW(m_pOther->m_hWnd, TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? TRUE : FALSE, 0));
    }
    void SetCheck(int check) override {
        ::SendMessageW(m_pOther->m_hWnd, TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? TRUE : FALSE, 0));
    }
};

}  // namespace

// ---- Tool bars -----------------------------------------------------------------------------------

BOOL CMFCToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, TBSTYLE_FLAT, style, CRect(1, 1, 1, 1), id); }

BOOL CMFCToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id) {
    m_paneStyle = style & 0xFFFF0000u & ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE);
    m_paneStyle |= style & 0x0000FFFFu;
    const DWORD windowStyle = WS_CHILD | (style & WS_VISIBLE) | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN |
                              TBSTYLE_TOOLTIPS | (ctrlStyle & 0xFFFF);
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEW, nullptr, windowStyle, CRect(0, 0, 100, 24), parent, id)) return FALSE;
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    m_owner = parent;
    return TRUE;
}

BOOL CMFCToolBar::LoadToolBar(UINT id, UINT, UINT, BOOL, UINT, UINT, UINT) {
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(241));
    return vemo::platform::controls::LoadToolbarResource(m_hWnd, module, id);
}

UINT CMFCToolBar::GetItemID(int index) const {
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return 0;
    return (b.fsStyle & BTNS_SEP) ? 0 : static_cast<UINT>(b.idCommand);
}

CSize CMFCToolBar::CalcFixedLayout(BOOL, BOOL) {
    const int count = GetCount();
    long width = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        RECT r{};
        GetItemRect(i, &r);
        width = std::max(width, static_cast<long>(r.right));
        height = std::max(height, static_cast<long>(r.bottom));
    }
    if (count == 0) {
        const LRESULT size = SendMessage(TB_GETBUTTONSIZE);
        height = HIWORD(size);
    }
    return CSize(width, height);
}

void CMFCToolBar::SetOwner(CWnd* owner) {
    m_owner = owner;
    SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(owner ? owner->m_hWnd : nullptr));
}

void CMFCToolBar::OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler) {
    CToolCmdUI ui;
    ui.m_pOther = this;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = GetItemID(i);
        if (!id) continue;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

LRESULT CMFCToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IDLEUPDATECMDUI) {
        if (IsWindowVisible() && m_owner) OnUpdateCmdUI(m_owner, static_cast<BOOL>(wParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
