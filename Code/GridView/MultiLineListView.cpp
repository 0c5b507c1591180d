#include "Code/GridView/MultiLineListView.h"

#include "Code/GridView/FieldTables.h"
#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

namespace GridView {

namespace {
constexpr wchar_t kClassName[] = L"MultiList";
constexpr UINT kHeaderId = 1;
}  // namespace

CMultiLineListView::~CMultiLineListView() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        HWND h = m_hWnd;
        m_list.DestroyListWindow();
        UnsubclassWindow();
        ::DestroyWindow(h);
    }
}

HWND CMultiLineListView::Create(HWND parent, const RECT* rect, int id) {
    CGridViewModuleState module;
    if (!rect || m_hWnd) return nullptr;
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, *rect,
                  CWnd::FromHandle(parent), static_cast<UINT>(id)))
        return nullptr;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_STATICEDGE | WS_EX_NOPARENTNOTIFY);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    const int L = GetSystemMetrics(SM_CYMENU);
    m_hHeader = ::CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HOTTRACK | HDS_FULLDRAG | HDS_FLAT,
                                  0, 0, w, L, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHeaderId)), nullptr,
                                  nullptr);
    m_list.Create(m_hWnd, RECT{0, L, w - 1, h - 1});
    std::shared_ptr<Oru::IUIFactory> factory;
    if (CUIFactoryHolder::GetUIFactory(factory) && factory) m_hHeaderFont = factory->GetFont(30000, 0);
    if (m_hHeader && m_hHeaderFont) ::SendMessageW(m_hHeader, WM_SETFONT, reinterpret_cast<WPARAM>(m_hHeaderFont), TRUE);
    m_list.m_nOptions &= static_cast<unsigned char>(~0x30);
    m_list.SetHeader(m_hHeader);
    return m_hWnd;
}

int CMultiLineListView::InsertColumn(int index, const wchar_t* text, int format, int width) {
    if (!m_hHeader) return -1;
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    item.cxy = width;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    item.fmt = format | HDF_STRING;
    const int at = static_cast<int>(::SendMessageW(m_hHeader, HDM_INSERTITEMW, static_cast<WPARAM>(index),
                                                   reinterpret_cast<LPARAM>(&item)));
    const int n = static_cast<int>(::SendMessageW(m_hHeader, HDM_GETITEMCOUNT, 0, 0));
    RECT last{};
    ::SendMessageW(m_hHeader, HDM_GETITEMRECT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(&last));
    RECT client{};
    ::GetClientRect(m_list.m_hWnd, &client);
    if (last.right > client.right) m_list.SetScrollSizes(last.right, client.bottom, 0, false);
    return at;
}

void CMultiLineListView::FillFields(const std::shared_ptr<SLiteratureInfo>& record, int type) {
    // Rows built for another type are rebuilt, whatever row 0 shows: a type chosen in row 0
    // is written there before the record of the new type arrives.
    if (type != m_nRowsType) m_list.DeleteAllItems();
    ShowRecordFields(kMultiLineDateHint, *this, record, type);
    m_nRowsType = type;
}

void CMultiLineListView::ShowRecord(const std::wstring*, std::shared_ptr<SLiteratureInfo>* record, int type) {
    if (!record || !*record) return;
    FillFields(*record, type);
    m_list.Relayout();
}

void CMultiLineListView::ShowLiterature(const std::wstring& unitKey, const std::wstring& literatureKey) {
    std::shared_ptr<SLiteratureInfo> record;
    if (ISwitchboard::Instance().GetLiteratureInfo(record, unitKey, ZySysUser::Instance().GetUser(), literatureKey, -1,
                                                   -1) != 0 ||
        !record)
        return;
    // The rows are compared with the record's type before anything is written into them, so
    // that a record of another type gets its own rows.
    NormalizeRecordType(record->sStyle);
    FillFields(record, static_cast<int>(std::wcstol(record->sStyle.c_str(), nullptr, 10)));
    m_list.Relayout();
}

void CMultiLineListView::AddLinkToolTip() {
    if (m_list.m_hWnd) m_list.AddLinkToolTip();
}

void CMultiLineListView::SetNotifyCallback(MultiLineNotifyCallback callback) {
    if (m_list.m_hWnd) m_list.m_callback = std::move(callback);
}

void CMultiLineListView::EndEdit(int commit, int column) {
    if (m_list.m_hWnd) ::SendMessageW(m_list.m_hWnd, kEndInPlaceEdit, static_cast<WPARAM>(commit), column);
}

int CMultiLineListView::InsertRow(int index, const std::wstring& label, int limit, int kind) {
    return m_list.InsertItem(index, label.c_str(), limit, 0, kind);
}

void CMultiLineListView::SetCell(int row, int column, const std::wstring& text, int flags) {
    if (row < 0) return;
    // A new label keeps the row's editor.
    if (column == 0) flags = m_list.GetCellFlags(row, 0);
    m_list.SetItemText(row, column, text.c_str(), flags);
}

LRESULT CMultiLineListView::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_SIZE: {
            const LRESULT r = DefWindowProc(m, w, l);
            const int cx = static_cast<short>(LOWORD(l)), cy = static_cast<short>(HIWORD(l));
            const int L = GetSystemMetrics(SM_CYMENU);
            if (m_list.m_hWnd)
                ::SetWindowPos(m_list.m_hWnd, nullptr, 0, L, cx - 1, cy - L - 1, SWP_NOZORDER | SWP_NOACTIVATE);
            m_list.Relayout();
            return r;
        }
        case kEndInPlaceEdit:
            return m_list.m_hWnd ? ::SendMessageW(m_list.m_hWnd, m, w, l) : 0;
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(l);
            if (hdr && hdr->hwndFrom == m_hHeader) {
                if (hdr->code == HDN_ITEMCHANGINGW) {
                    // The edit's cell is about to change size: the edit is dropped.
                    m_list.EndEdit(0);
                    m_list.Relayout();
                } else if (hdr->code == HDN_ITEMCHANGEDW) {
                    m_list.Relayout();
                }
            }
            break;
        }
        default:
            break;
    }
    return CWnd::WindowProc(m, w, l);
}

}  // namespace GridView

IMultiLineListViewer::~IMultiLineListViewer() = default;

std::shared_ptr<IMultiLineListViewer> IMultiLineListViewer::NewObj() {
    return std::make_shared<GridView::CMultiLineListView>();
}

std::vector<SMultiLineRowDump> MultiLineViewRows(IMultiLineListViewer* view) {
    std::vector<SMultiLineRowDump> out;
    auto* v = dynamic_cast<GridView::CMultiLineListView*>(view);
    if (!v) return out;
    auto& list = v->List();
    for (int r = 0; r < list.GetItemCount(); ++r) {
        RECT cell{};
        list.GetCellRect(r, 1, &cell);
        out.push_back({list.GetItemText(r, 0), list.GetItemText(r, 1), list.GetCellFlags(r, 0), cell});
    }
    return out;
}

HWND MultiLineViewListWindow(IMultiLineListViewer* view) {
    auto* v = dynamic_cast<GridView::CMultiLineListView*>(view);
    return v ? v->List().m_hWnd : nullptr;
}
