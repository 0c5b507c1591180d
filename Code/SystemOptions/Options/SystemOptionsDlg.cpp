// The options host.
#include "Code/SystemOptions/Options/SystemOptionsDlg.h"

#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/KnowledgeList.h"
#include "Platform/Text/Format.h"

namespace {

constexpr int kTree = 1000, kGroup = 1004, kApply = 1003;
constexpr int kFullPages[] = {40201, 40202, 40203, 40204, 40205, 40208, 40209, 40210, 40211, 40212, 40213};

bool IsLocalAccount(const std::wstring& user) { return user == L"vemolumio" || user == L"locallumio"; }

std::wstring ItemText(HWND tree, HTREEITEM item) {
    std::wstring text(256, L'\0');
    for (;;) {
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = text.data();
        tv.cchTextMax = static_cast<int>(text.size());
        if (!::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return {};
        const size_t length = std::wcslen(text.c_str());
        if (length + 1 < text.size()) return text.substr(0, length);
        text.resize(text.size() * 2);
    }
}

}  // namespace

std::shared_ptr<ISysOption> ISysOption::NewObj() { return std::make_shared<CSystemOptionsDlg>(); }

CSystemOptionsDlg::CSystemOptionsDlg() {
    CUIFactoryHolder::Instance().GetUIFactory(m_spUIFactory);
    m_startPage = PageName(40201);
    m_icon = ::LoadIconW(inspector::ResourceModule(), MAKEINTRESOURCEW(102));
    m_user = GetSyncroName();
}

CSystemOptionsDlg::~CSystemOptionsDlg() {
    if (m_icon) ::DestroyIcon(m_icon);
}

std::wstring CSystemOptionsDlg::PageName(int pageId) const {
    const wchar_t* text = m_spUIFactory ? m_spUIFactory->GetStringText(pageId, 0) : nullptr;
    if (text && *text) return text;
    return vemo::text::FormatW(L"%d", pageId);
}

void CSystemOptionsDlg::SetNotifyCallback(SysOptionNotifyCallback callback) { m_notify = std::move(callback); }

int CSystemOptionsDlg::ShowOptionDialog(const std::wstring& pageName) {
    m_startPage = pageName.empty() ? PageName(40201) : pageName;
    return static_cast<int>(DoModal(::GetActiveWindow()));
}

int CSystemOptionsDlg::ShowDownloadSetting() {
    m_downloadMode = 1;
    m_startPage = PageName(40203);
    return static_cast<int>(DoModal(::GetActiveWindow()));
}

int CSystemOptionsDlg::ShowProxySetting() {
    m_proxyMode = 1;
    m_startPage = PageName(40213);
    return static_cast<int>(DoModal(::GetActiveWindow()));
}

void CSystemOptionsDlg::GetDownloadAccount(std::wstring& userName, std::wstring& password) {
    userName = GetDownUserName(m_user);
    password = GetDownPassword(m_user);
}

int CSystemOptionsDlg::GetUseIPAccount() { return ::GetUseIPAccount(m_user); }
int CSystemOptionsDlg::GetDownState() { return ::GetDownState(m_user); }
int CSystemOptionsDlg::GetAutoDownload() { return ::GetAutoDownload(m_user); }

void CSystemOptionsDlg::GetKnowledgeSettings(std::vector<std::shared_ptr<SKnowledgeInfo>>& list) {
    list = ReadKnowledgeList();
}

// ---- the dialog ----------------------------------------------------------------------------

void CSystemOptionsDlg::AddPage(int pageId, const std::wstring& name) {
    std::shared_ptr<ICommonSetPage> page = CreateSetPage(m_hWnd, pageId);
    if (!page) return;
    page->SetCallbacks([this] { OnPageModified(); }, m_notify ? m_notify : SysOptionNotifyCallback());
    m_pages[name] = page;
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(name.c_str());
    m_items[name] = reinterpret_cast<HTREEITEM>(::SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void CSystemOptionsDlg::CreatePages() {
    const bool local = IsLocalAccount(m_user);
    for (int id : kFullPages) {
        if (id == 40202 && local) continue;
        AddPage(id, id == 40209 && local ? std::wstring(L"数据库路径设置") : PageName(id));
    }
}

LRESULT CSystemOptionsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_icon) {
        SetIcon(m_icon, TRUE);
        SetIcon(m_icon, FALSE);
    }
    // Centred over the owner (the screen without one).
    RECT own{}, over{};
    ::GetWindowRect(m_hWnd, &own);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (!owner || !::GetWindowRect(owner, &over)) ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    const int w = own.right - own.left, h = own.bottom - own.top;
    ::SetWindowPos(m_hWnd, nullptr, over.left + (over.right - over.left - w) / 2, over.top + (over.bottom - over.top - h) / 2,
                   0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const wchar_t* caption = m_spUIFactory ? m_spUIFactory->GetStringText(40200, 0) : nullptr;
    SetWindowText(caption ? caption : L"");
    m_tree = GetDlgItem(m_hWnd, kTree);
    m_pages.clear();
    m_items.clear();
    m_current.reset();
    if (m_downloadMode || m_proxyMode) {
        AddPage(40203, PageName(40203));
        AddPage(40213, PageName(40213));
    } else {
        CreatePages();
    }
    const auto item = m_items.find(m_startPage);
    if (item != m_items.end()) ::SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item->second));
    SelectPage(m_startPage);
    ::SetFocus(m_tree);
    ::EnableWindow(GetDlgItem(m_hWnd, kApply), FALSE);
    LayoutPages();
    return 0;
}

void CSystemOptionsDlg::SelectPage(const std::wstring& name) {
    const auto found = m_pages.find(name);
    if (found == m_pages.end() || found->second == m_current) return;
    if (m_current && m_current->GetHwnd()) ::ShowWindow(m_current->GetHwnd(), SW_HIDE);
    m_current = found->second;
    ::SetDlgItemTextW(m_hWnd, kGroup, name.c_str());
    if (HWND page = m_current->GetHwnd()) ::ShowWindow(page, SW_SHOW);
}

void CSystemOptionsDlg::LayoutPages() {
    RECT r{};
    ::GetWindowRect(GetDlgItem(m_hWnd, kGroup), &r);
    r.left += 2;
    r.top += 14;
    r.right -= 2;
    r.bottom -= 2;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    m_pageRect = r;
    for (const auto& [name, page] : m_pages) {
        HWND h = page->GetHwnd();
        if (!h) continue;
        ::MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        if (name == m_startPage) {
            ::ShowWindow(h, SW_SHOW);
            m_current = page;
        } else {
            ::ShowWindow(h, SW_HIDE);
        }
    }
}

LRESULT CSystemOptionsDlg::OnTreeSelChanged(int id, NMHDR* header, BOOL& handled) {
    if (id != kTree) {
        handled = FALSE;
        return 0;
    }
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    if (change->itemNew.hItem) SelectPage(ItemText(m_tree, change->itemNew.hItem));
    return 0;
}

int CSystemOptionsDlg::ApplyAll() {
    for (const auto& [name, page] : m_pages) {
        if (!page->GetHwnd()) continue;  // a page without a window has nothing to store
        if (!page->Apply()) {
            SelectPage(name);
            return 0;
        }
    }
    return 1;
}

void CSystemOptionsDlg::OnPageModified() {
    HWND apply = GetDlgItem(m_hWnd, kApply);
    if (apply && !::IsWindowEnabled(apply)) ::EnableWindow(apply, TRUE);
}

void CSystemOptionsDlg::End(int code) {
    // A pop-up that holds the mouse (the colour picker) lets go first.
    if (HWND capture = ::GetCapture()) ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
    EndDialog(code);
}

LRESULT CSystemOptionsDlg::OnOK(WORD, WORD, HWND, BOOL&) {
    // A page that refuses keeps the dialog open on it, as Apply does.
    if (ApplyAll()) End(IDOK);
    return 0;
}

LRESULT CSystemOptionsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
    End(IDCANCEL);
    return 0;
}

LRESULT CSystemOptionsDlg::OnApply(WORD, WORD, HWND, BOOL&) {
    if (ApplyAll()) ::EnableWindow(GetDlgItem(m_hWnd, kApply), FALSE);
    return 0;
}
