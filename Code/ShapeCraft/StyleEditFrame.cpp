// The editor frame: its page table, the tree of each reference system, the checked page switch
// and the four buttons.

#include "Code/ShapeCraft/StyleEditFrame.h"

namespace shapecraft {
namespace {

// Runs the editor window: a tree selection becomes a label and a branch, and SelectPage uses them
// to save and hide the old page and show the new one. Labels tie everything together, being the
// tree text as well as the keys of m_pages and m_items. m_selecting is true only while tree
// notifications should be obeyed; code that changes the tree itself turns it off first and on
// again at the end. m_label and m_position hold the last completed selection, which is where a
// refused switch returns to.
enum : int { kTree = 201, kPlace = 202, kSaveAs = 217, kApply = 238, kConfirm = 218, kClose = IDOK };

constexpr wchar_t kGeneral[] = L"常规";
constexpr wchar_t kInText[] = L"文中引文";
constexpr wchar_t kReferences[] = L"文后参考文献";

// The label is a key, so it must match the tree text exactly. The two pinyin entries differ only
// by a trailing blank, which gives the in-text and the reference branch separate entries in
// m_pages for the same class.
struct PageEntry {
    const wchar_t* label;
    const char* className;
};
// The pages in the order they are made.
const PageEntry kPageTable[] = {
    {L"常规", "CDlgGeneral"},
    {L"缺失项设置", "CDlgLostItem"},
    {L"共有设置", "CDlgQuotationCommon"},
    {L"模板", "CTemplateDlg"},
    {L"作者格式设置", "CDlgQuotationAuthorFormat"},
    {L"作者姓名汉语拼音格式", "CDlgQuotationAuthorPinYinFormat"},
    {L"作者姓名汉语拼音格式 ", "CDlgQuotationAuthorPinYinFormat"},
    {L"预览", "CReviewDlg"},
    {L"参考文献格式设置", "CDlgReferencesFormat"},
    {L"作者显示设置", "CDlgReferencesAuthorFormat"},
    {L"日期格式", "CDlgReferenceDateFormat"},
    {L"页码格式", "CDlgReferencesPageFormat"},
    {L"排序方式", "CDlgReferenceSortFormat"},
    {L"参考文献编号设置", "CDlgReferenceNumberFormat"},
    {L"版本设置", "CDlgReferenceVersionFormat"},
    {L"英文期刊格式设置", "CDlgReferencesEnJournalFormat"},
    {L"文中引文设置", "CDlgQuotation"},
};

// The children of "文后参考文献"; "排序方式" only in the author-year system.
const wchar_t* const kReferencePages[] = {
    L"参考文献格式设置", L"作者显示设置", L"作者姓名汉语拼音格式 ", L"英文期刊格式设置", L"日期格式",
    L"页码格式", L"排序方式", L"参考文献编号设置", L"版本设置", L"模板", L"预览",
};
const wchar_t* const kInTextPages[] = {L"共有设置", L"作者格式设置", L"作者姓名汉语拼音格式"};

std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[260] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 260;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CStytleEditFrame, CDialog)
ON_MESSAGE(WMU_BUILD_TREE, &CStytleEditFrame::OnBuildTree)
ON_MESSAGE(WMU_SET_FOCUS, &CStytleEditFrame::OnSetFocusTo)
ON_NOTIFY(TVN_SELCHANGEDW, kTree, &CStytleEditFrame::OnTreeSelChanged)
ON_BN_CLICKED(kConfirm, &CStytleEditFrame::OnConfirm)
ON_BN_CLICKED(kSaveAs, &CStytleEditFrame::OnSaveAs)
ON_BN_CLICKED(kApply, &CStytleEditFrame::OnApply)
END_MESSAGE_MAP()

BOOL CStytleEditFrame::OnInitDialog() {
    CDialog::OnInitDialog();
    // Only the objects are made here; windows follow in SelectPage. CreatePropPage gives null for
    // an unknown name, hence the null checks wherever m_pages is read.
    for (const auto& entry : kPageTable) m_pages[entry.label] = CreatePropPage(entry.className, m_style);
    ::ShowWindow(::GetDlgItem(m_hWnd, kApply), SW_HIDE);
    SelectPage(kGeneral, kTopLevel);
    return TRUE;
}

// "取消" carries the OK command: it ends the editor as Escape and the close box do, checking
// and saving nothing.
void CStytleEditFrame::OnOK() { EndDialog(IDOK); }
void CStytleEditFrame::OnCancel() { EndDialog(IDCANCEL); }

HTREEITEM CStytleEditFrame::Insert(const std::wstring& label, HTREEITEM parent) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(label.c_str());
    auto item = reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    // One handle is kept per label, so a label may occur only once in the whole tree.
    m_items[label] = item;
    return item;
}

void CStytleEditFrame::BuildTree(int system) {
    HWND tree = ::GetDlgItem(m_hWnd, kTree);
    ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    // Deleting items and focusing the tree can both change its selection; with the flag off,
    // OnTreeSelChanged ignores that.
    m_selecting = false;
    ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // The old handles died with their items and must not be used for a selection.
    m_items.clear();
    // System 0 gets the in-text branch with three pages and all eleven reference pages; system 1
    // gets one in-text page and ten reference pages. Any other value leaves the tree empty.
    if (system == 0 || system == 1) {
        Insert(kGeneral, TVI_ROOT);
        Insert(L"缺失项设置", TVI_ROOT);
        if (system == 0) {
            HTREEITEM inText = Insert(kInText, TVI_ROOT);
            for (const wchar_t* label : kInTextPages) Insert(label, inText);
            ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(inText));
        } else {
            Insert(L"文中引文设置", TVI_ROOT);
        }
        HTREEITEM references = Insert(kReferences, TVI_ROOT);
        for (const wchar_t* label : kReferencePages)
            if (system == 0 || std::wstring(label) != L"排序方式") Insert(label, references);
        ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(references));
    }
    ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(tree, nullptr, TRUE);
    ::SetFocus(tree);
    m_selecting = true;
}

int CStytleEditFrame::GetTreeBranch(HTREEITEM item) {
    HWND tree = ::GetDlgItem(m_hWnd, kTree);
    auto parent = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
    if (!parent) return kTopLevel;
    // Only two items have children, so a parent other than "文中引文" means the reference branch:
    // "共有设置" gives 0, "日期格式" gives 1, and "常规", having no parent, gives -1.
    return ItemText(tree, parent) == kInText ? kInTextBranch : kReferenceBranch;
}

void CStytleEditFrame::SelectPage(const std::wstring& label, int position) {
    m_selecting = false;
    for (auto& [key, page] : m_pages) {
        // The requested page itself is passed over, so selecting the page already on view neither
        // saves nor hides it.
        if (key == label || !page || !page->GetPageHwnd() || !page->IsPageVisible()) continue;
        // The focus is read now, when the page may have put it on the faulty edit, but restored by
        // a posted message, after the tree has finished handling the click that took it away.
        if (!page->SaveToStyle()) {
            ::PostMessageW(m_hWnd, WMU_SET_FOCUS, reinterpret_cast<WPARAM>(::GetFocus()), 0);
            // Going back calls this method with the refusing page as its target, so that page
            // isn't asked to save again and the call only moves the tree selection back.
            if (m_label != label || m_position != position) SelectPage(m_label, m_position);
            else m_selecting = true;
            return;
        }
        page->ShowPage(SW_HIDE);
    }
    if (label != m_label || position != m_position) {
        // The branch headings have no entry here: choosing "文中引文" hides the old page and leaves
        // the place empty.
        auto found = m_pages.find(label);
        if (found != m_pages.end() && found->second) {
            IPropInterface* page = found->second.get();
            if (!page->GetPageHwnd()) {
                page->CreatePage(m_hWnd);
                RECT place{};
                ::GetWindowRect(::GetDlgItem(m_hWnd, kPlace), &place);
                ScreenToClient(&place);
                page->MovePage(place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
                // Runs once per page, right after its window is made; on later visits only
                // Activate can bring the controls up to date.
                page->LoadFromStyle();
            }
            page->Activate(position);
            page->ShowPage(SW_SHOW);
        }
    }
    auto item = m_items.find(label);
    if (item == m_items.end()) {
        // The tree may lack the label, for instance after a rebuild for another system; the
        // general page is then the fallback. If even that has no item, the method stops here,
        // which prevents endless recursion, and m_label stays unchanged.
        if (label != kGeneral) SelectPage(kGeneral, kTopLevel);
        else m_selecting = true;
        return;
    }
    // Turned off again because a tree rebuild during Activate would have left it on, and
    // TVM_SELECTITEM notifies before it returns.
    m_selecting = false;
    SendDlgItemMessage(kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item->second));
    m_label = label;
    m_position = position;
    m_selecting = true;
}

LRESULT CStytleEditFrame::OnBuildTree(WPARAM system, LPARAM) {
    BuildTree(static_cast<int>(system));
    return 0;
}

LRESULT CStytleEditFrame::OnSetFocusTo(WPARAM window, LPARAM) {
    // GetFocus can give null when the message is posted, and SetFocus with null would take the
    // keyboard focus away from every window.
    if (window) ::SetFocus(reinterpret_cast<HWND>(window));
    return 0;
}

void CStytleEditFrame::OnTreeSelChanged(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    if (!m_selecting || !change->itemNew.hItem) return;
    SelectPage(ItemText(::GetDlgItem(m_hWnd, kTree), change->itemNew.hItem), GetTreeBranch(change->itemNew.hItem));
}

bool CStytleEditFrame::CheckCurrentPage() {
    // No label yet, or a branch heading without a page, means there is nothing to check, so saving
    // may go on.
    if (m_label.empty()) return true;
    auto found = m_pages.find(m_label);
    if (found == m_pages.end() || !found->second) return true;
    return found->second->SaveToStyle() != FALSE;
}

void CStytleEditFrame::OnConfirm() {
    if (!CheckCurrentPage()) return;
    // Without a save operation the editor simply closes; the changes are then only in the style
    // object.
    if (m_save) {
        std::wstring why;
        if (!m_save(*m_style, m_path, 1, &why)) {
            AfxMessageBox((L"样式文件未能保存：" + why).c_str(), MB_OK | MB_ICONERROR);
            return;
        }
    }
    EndDialog(IDOK);
}

void CStytleEditFrame::OnSaveAs() {
    if (!CheckCurrentPage() || !m_save) return;
    std::wstring why;
    const bool saved = m_save(*m_style, m_path, 0, &why);
    // With a nonzero show parameter the editor stays open on the same page whether or not the file
    // was saved.
    if (m_showParam != 0) return;
    if (saved) {
        // kClose equals IDOK, so this posted command arrives in OnOK and ends the dialog after
        // this handler has returned.
        PostMessage(WM_COMMAND, MAKEWPARAM(kClose, BN_CLICKED), 0);
        return;
    }
    // The new file takes its name from the style, so after a refusal or a cancel the user is
    // brought to the general page, whose name box gets the focus.
    SelectPage(kGeneral, kTopLevel);
    if (HWND general = m_pages[kGeneral] ? m_pages[kGeneral]->GetPageHwnd() : nullptr)
        ::PostMessageW(general, WMU_SET_FOCUS, 0, 0);
}

void CStytleEditFrame::OnApply() {
    auto found = m_pages.find(m_label);
    // Stores the page's input in the style only; no file is written.
    if (found != m_pages.end() && found->second) found->second->SaveToStyle();
}

}  // namespace shapecraft
