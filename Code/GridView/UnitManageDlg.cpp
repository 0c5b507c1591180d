#include "Code/GridView/UnitManageDlg.h"

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/PageText.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Gdi/ImageList.h"

namespace GridView {

namespace {

HICON SkinIcon(int id) {
    std::shared_ptr<Oru::IUIFactory> factory;
    if (!CUIFactoryHolder::GetUIFactory(factory) || !factory) return nullptr;
    return factory->GetImageIcon(id, 0);
}

HFONT DialogFont(HWND dialog) { return reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)); }

HWND MakeChild(HWND parent, LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int w, int h, int id) {
    HWND c = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont(parent)), FALSE);
    return c;
}

// The depth below which folders are not followed (a cycle of parents in damaged data).
constexpr int kMaxDepth = 64;

}  // namespace

// ---- ErrorInfoDlg ----

ErrorInfoDlg::~ErrorInfoDlg() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL ErrorInfoDlg::CreatePanel(HWND parent) {
    CGridViewModuleState module;
    return Create(IDD, CWnd::FromHandle(parent));
}

BOOL ErrorInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    m_hIcon = MakeChild(m_hWnd, L"Static", L"Image", SS_ICON | SS_CENTERIMAGE, c.left + 8, c.top + 8, 16, 16, 0xFFFF);
    if (HICON icon = SkinIcon(20041)) ::SendMessageW(m_hIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    ::MoveWindow(m_hIcon, c.left + 8, c.top + 8, 16, 16, FALSE);
    m_hText = MakeChild(m_hWnd, L"Static", L"error", 0, c.left + 29, c.top + 8, std::max<LONG>(0, c.right - (c.left + 29)), 16,
                        0xFFFF);
    return TRUE;
}

void ErrorInfoDlg::SetText(const std::wstring& text) {
    if (m_hText) ::SetWindowTextW(m_hText, text.c_str());
}

LRESULT ErrorInfoDlg::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
            CDialog::WindowProc(m, w, l);
            ::SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        case WM_SIZE: {
            const LRESULT r = CDialog::WindowProc(m, w, l);
            if (m_hText) ::MoveWindow(m_hText, 29, 8, std::max(0, static_cast<short>(LOWORD(l)) - 29), 16, TRUE);
            return r;
        }
        default:
            break;
    }
    return CDialog::WindowProc(m, w, l);
}

// ---- UnitManageDlg ----

UnitManageDlg::UnitManageDlg(const std::wstring& unitKey, const std::wstring& folderKey, CWnd*)
    : CDialog(IDD), m_sVunGuid(unitKey), m_sFolderGuid(folderKey) {}

UnitManageDlg::~UnitManageDlg() {
    if (m_hImages) ImageList_Destroy(m_hImages);
}

INT_PTR UnitManageDlg::DoModal() {
    CGridViewModuleState module;
    return CDialog::DoModal();
}

BOOL UnitManageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const wchar_t* labelText = L"请选择下载全文保存的位置：";
    SIZE extent{};
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, DialogFont(m_hWnd));
    ::GetTextExtentPoint32W(dc, labelText, static_cast<int>(wcslen(labelText)), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    m_hLabel = MakeChild(m_hWnd, L"Static", labelText, 0, 7, 7, extent.cx, extent.cy, 0xFFFF);
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    MakeChild(m_hWnd, L"Button", L"取消", BS_PUSHBUTTON | WS_TABSTOP, c.right - 57, c.bottom - 32, 50, 25, IDCANCEL);
    MakeChild(m_hWnd, L"Button", L"确认", BS_PUSHBUTTON | WS_TABSTOP, c.right - 57 - 55, c.bottom - 32, 50, 25, IDOK);
    m_hTree = ::CreateWindowExW(0, L"SysTreeView32", L"",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS |
                                    TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                                7, extent.cy + 12, c.right - 14, c.bottom - extent.cy - 25 - 24, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TREE)), nullptr, nullptr);
    ::SendMessageW(m_hTree, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont(m_hWnd)), FALSE);
    FillTree();
    return TRUE;
}

void UnitManageDlg::FillTree() {
    if (m_sVunGuid.empty()) return;
    m_hImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 4);
    if (HICON icon = SkinIcon(20008)) ImageList_AddIcon(m_hImages, icon);
    ::SendMessageW(m_hTree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_hImages));
    std::shared_ptr<SVunInfo> unit;
    if (ISwitchboard::Instance().GetVun(unit, m_sVunGuid, CurrentUser(), -1, 0) != 0 || !unit) return;
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    ins.item.iImage = ins.item.iSelectedImage = -1;
    ins.item.pszText = const_cast<LPWSTR>(unit->sVunName.c_str());
    ins.item.lParam = 0;
    auto root = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    if (!root) return;
    // The data server files a unit's top folders under the unit's own key.
    AddFolders(root, m_sVunGuid, 0);
    ::SendMessageW(m_hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
}

void UnitManageDlg::AddFolders(HTREEITEM parent, const std::wstring& parentKey, int depth) {
    if (depth >= kMaxDepth) return;
    RecordList<SLiteratureFolder> folders;
    if (ISwitchboard::Instance().GetLiteratureFolder(folders, m_sVunGuid, CurrentUser(), parentKey, -1) != 0) return;
    for (const auto& folder : folders) {
        if (!folder || folder->nIsRecycled || folder->nIsRemoved) continue;
        m_items.push_back(FolderItemData{folder->sCategoryGuid, m_sVunGuid});
        TVINSERTSTRUCTW ins{};
        ins.hParent = parent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        ins.item.iImage = ins.item.iSelectedImage = 0;
        ins.item.pszText = const_cast<LPWSTR>(folder->sCategoryName.c_str());
        ins.item.lParam = reinterpret_cast<LPARAM>(&m_items.back());
        auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
        if (!item) continue;
        if (!m_sFolderGuid.empty() && SameKey(folder->sCategoryGuid, m_sFolderGuid)) {
            ::SendMessageW(m_hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
            ::SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        }
        AddFolders(item, folder->sCategoryGuid, depth + 1);
    }
}

void UnitManageDlg::OnOK() {
    auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item) {
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        if (::SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) && tv.lParam) {
            const auto* data = reinterpret_cast<const FolderItemData*>(tv.lParam);
            if (!data->folderKey.empty()) {
                m_sResultFolder = data->folderKey;
                m_sResultVun = data->unitKey;
                EndDialog(IDOK);
                return;
            }
        }
    }
    ::MessageBoxW(m_hWnd, L"请选择一个有效的文献夹", nullptr, MB_ICONWARNING);
}

}  // namespace GridView
