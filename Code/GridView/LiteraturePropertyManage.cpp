/*
 * Keeps a set of property pages under one parent window and shows at most one of them for the
 * current literature. Create builds the pages, SetLiterature hides them all, then fills and shows
 * the one its type selects, or the error page when there is no literature. Layout is lazy: Move
 * stores the rectangle and places only what is shown, and Place catches up on the others when they
 * are selected. The remembered keys let RefreshType switch the page without the caller naming the
 * literature again.
 */
#include "Code/GridView/LiteraturePropertyManage.h"

#include <algorithm>
#include <vector>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/ImportDlg.h"

ILiteraturePropertyManage::ILiteraturePropertyManage() = default;
ILiteraturePropertyManage::ILiteraturePropertyManage(const ILiteraturePropertyManage&) = default;
ILiteraturePropertyManage& ILiteraturePropertyManage::operator=(const ILiteraturePropertyManage&) = default;
ILiteraturePropertyManage::~ILiteraturePropertyManage() = default;

// The object has no windows yet; Create has to follow before any page can appear.
std::shared_ptr<ILiteraturePropertyManage> ILiteraturePropertyManage::NewObj() {
    GridView::CGridViewModuleState module;
    return std::make_shared<GridView::LiteraturePropertyManageImpl>();
}

namespace GridView {
namespace {

// The handles are gathered into a snapshot, so it can be compared with a later one after windows
// were added.
std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> out;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

void ShowPage(CWnd& page, BOOL show) {
    if (page.m_hWnd && ::IsWindow(page.m_hWnd)) ::ShowWindow(page.m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void ShowHandle(HWND h, BOOL show) {
    if (h && ::IsWindow(h)) ::ShowWindow(h, show ? SW_SHOW : SW_HIDE);
}

void MovePage(HWND h, const RECT& r) {
    if (h && ::IsWindow(h)) ::MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// Reads the window's own style bit. IsWindowVisible would also ask the ancestors and report no
// page while the parent is hidden.
bool Visible(HWND h) { return h && ::IsWindow(h) && (::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE); }

}  // namespace

LiteraturePropertyManageImpl::LiteraturePropertyManageImpl() = default;

LiteraturePropertyManageImpl::~LiteraturePropertyManageImpl() = default;

int LiteraturePropertyManageImpl::Create(HWND parent) {
    CGridViewModuleState module;
    m_hParent = parent;
    m_errorInfoDlg.CreatePanel(parent);
    m_errorInfoDlg.SetText(L"没有选中文献");
    m_previewDlg.CreatePage(parent);
    // A factory that gives null leaves its view out; later uses test the pointer or the handle,
    // and Create still returns 1.
    if ((m_replyView = IReplyView::NewObj())) m_hReplyView = m_replyView->Create(parent);
    if ((m_assemblyWnd = IAssemblyWnd::NewObj())) m_hAssemblyWnd = m_assemblyWnd->Create(parent);
    if ((m_citationPreview = ICitationPreview::NewObj())) {
        // The handle of this view is found by comparing the parent's children before and after its
        // Create. If several windows were added, the last one in sibling order is kept.
        const std::vector<HWND> before = Children(parent);
        m_citationPreview->Create(parent);
        for (HWND c : Children(parent))
            if (std::find(before.begin(), before.end(), c) == before.end()) m_hCitationPreview = c;
    }
    if ((m_filePropertyView = IFilePropertyView::NewObj())) m_hFilePropertyView = m_filePropertyView->Create(parent);
    m_remarkEditDlg.CreatePage(parent);
    m_summaryEditDlg.CreatePage(parent);
    m_adjunctDlg.CreatePage(parent);
    if ((m_literPushPropWnd = ILiterPushPropWnd::NewObj())) m_hLiterPushPropWnd = m_literPushPropWnd->Create(parent);
    // The empty literature key hides every page and brings up the error page, so the panel starts
    // in a defined state. Nothing is moved yet, as no rectangle is known before the first Move.
    SetLiterature(L"", 1, L"", {});
    return 1;
}

int LiteraturePropertyManageImpl::Destroy() { return 1; }

void LiteraturePropertyManageImpl::RefreshType(int type) {
    ILiteraturePropertyManage& self = *this;
    // Passes this object's own members by reference, which SetLiterature allows for.
    self.SetLiterature(m_sVunGuid, type, m_sLiterGuid, m_literatureKeys);
}

void LiteraturePropertyManageImpl::HideAll() {
    ShowPage(m_errorInfoDlg, FALSE);
    ShowPage(m_previewDlg, FALSE);
    if (m_citationPreview) m_citationPreview->Show(FALSE);
    // These two flags record what was asked of views that are shown through their interface;
    // VisiblePage relies on them, so they must change together with Show.
    m_bCitationShown = false;
    ShowHandle(m_hReplyView, FALSE);
    ShowHandle(m_hFilePropertyView, FALSE);
    ShowPage(m_remarkEditDlg, FALSE);
    ShowPage(m_summaryEditDlg, FALSE);
    ShowPage(m_adjunctDlg, FALSE);
    if (m_assemblyWnd) m_assemblyWnd->Show(FALSE);
    if (m_literPushPropWnd) m_literPushPropWnd->Show(FALSE);
    m_bPushShown = false;
}

void LiteraturePropertyManageImpl::SetLiterature(const std::wstring& unitKey, int type, const std::wstring& literatureKey,
                                                 const std::set<std::wstring>& keys) {
    // The arguments may be this object's own members (RefreshType): copy them first.
    const std::wstring unit = unitKey, literature = literatureKey;
    // An empty unit key leaves the last one remembered for RefreshType, while the pages below
    // receive the argument as given.
    if (!unit.empty()) m_sVunGuid = unit;
    m_sLiterGuid = literature;
    // The test skips assigning the set to itself when RefreshType passes it in.
    if (&keys != &m_literatureKeys) m_literatureKeys = keys;
    m_nType = type;
    HideAll();
    // Stays -1 for the error page and for types without a page, which tells PlaceShown that no
    // numbered page needs placing.
    m_nShown = -1;
    if (m_sLiterGuid.empty()) {
        Place(kEmptyPage);
        ShowPage(m_errorInfoDlg, TRUE);
        return;
    }
    // Types 0 to 6 have a page. It is placed before it is filled and shown, so it does not appear
    // at an old position first.
    if (type >= 0 && type <= 6) {
        m_nShown = type;
        Place(type);
    }
    switch (type) {
        case 0:
            if (!m_literPushPropWnd) break;
            m_literPushPropWnd->SetLiterature(unit, literature);
            m_literPushPropWnd->Show(TRUE);
            m_bPushShown = true;
            break;
        case 1:
            m_previewDlg.SetLiterature(unit, literature, 1);
            ShowPage(m_previewDlg, TRUE);
            break;
        case 2:
            if (!m_citationPreview) break;
            // The citation view works on a set of keys; without a selection the current literature
            // becomes its only member. The key stays in the set, so a later RefreshType passes it
            // on.
            if (m_literatureKeys.empty()) m_literatureKeys.insert(m_sLiterGuid);
            m_citationPreview->ShowCitation(unit, m_literatureKeys);
            m_citationPreview->Show(TRUE);
            m_bCitationShown = true;
            break;
        case 3:
            m_summaryEditDlg.SetLiterature(unit, literature);
            ShowPage(m_summaryEditDlg, TRUE);
            break;
        case 4:
            if (!m_filePropertyView) break;
            m_filePropertyView->SetFile(unit, literature);
            ShowHandle(m_hFilePropertyView, TRUE);
            break;
        case 5:
            // The keys go in the opposite order here from the other pages; both are strings, so
            // the compiler would not notice a swap.
            m_adjunctDlg.SetLiterature(literature, unit);
            ShowPage(m_adjunctDlg, TRUE);
            break;
        case 6:
            m_remarkEditDlg.SetLiterature(unit, literature);
            ShowPage(m_remarkEditDlg, TRUE);
            break;
        // These types are known but have no page: everything stays hidden, and the error page is
        // not shown either. Any other number, such as 11 or -1, does show it.
        case 7:
        case 8:
        case 9:
        case 10:
            break;
        default:
            Place(kEmptyPage);
            ShowPage(m_errorInfoDlg, TRUE);
            break;
    }
}

void LiteraturePropertyManageImpl::Move(const RECT* rect) {
    if (!rect) return;
    // Only the page shown is laid out now; the others take the rectangle when they are shown.
    m_rcPage = *rect;
    m_bPlaced = true;
    // Forgetting the placed pages makes each one take the new rectangle the next time it is
    // selected.
    m_placed.clear();
    PlaceShown();
}

void LiteraturePropertyManageImpl::Place(int page) {
    // Each page is moved at most once per rectangle. After a Move with page 1 shown, switching to
    // 3 moves page 3, and going back to 1 moves nothing. Before the first Move nothing is
    // recorded, so no page misses its first placement.
    if (!m_bPlaced || m_placed.count(page)) return;
    m_placed.insert(page);
    const RECT r = m_rcPage;
    switch (page) {
        case kEmptyPage: MovePage(m_errorInfoDlg.m_hWnd, r); break;
        case 0:
            if (m_literPushPropWnd) {
                const RECT copy = r;
                m_literPushPropWnd->Move(&copy);
            }
            break;
        case 1: MovePage(m_previewDlg.m_hWnd, r); break;
        case 2:
            if (m_citationPreview) m_citationPreview->Move(&r);
            break;
        case 3: MovePage(m_summaryEditDlg.m_hWnd, r); break;
        case 4: MovePage(m_hFilePropertyView, r); break;
        case 5: MovePage(m_adjunctDlg.m_hWnd, r); break;
        case 6: MovePage(m_remarkEditDlg.m_hWnd, r); break;
        default: break;
    }
}

void LiteraturePropertyManageImpl::PlaceShown() {
    // The error page has no number in m_nShown, so its visibility is asked of the window itself.
    if (Visible(m_errorInfoDlg.m_hWnd)) Place(kEmptyPage);
    if (m_nShown >= 0) Place(m_nShown);
}

void LiteraturePropertyManageImpl::ShowImportDialog(const std::wstring& unitKey, const std::wstring& folderKey) {
    CGridViewModuleState module;
    CImportDlg dialog(unitKey, folderKey, CWnd::FromHandle(m_hParent));
    // DoModal returns only when the dialog is closed; its result is not used.
    dialog.DoModal();
}

int LiteraturePropertyManageImpl::QueryState(int32_t, int32_t) { return 1; }

BOOL LiteraturePropertyManageImpl::PreTranslateMessage(MSG* msg) {
    CGridViewModuleState module;
    // Only the adjunct page gets to see messages first, whether or not it is the page shown. FALSE
    // lets the caller go on with normal handling.
    if (!m_adjunctDlg.m_hWnd || !::IsWindow(m_adjunctDlg.m_hWnd)) return FALSE;
    return static_cast<CWnd&>(m_adjunctDlg).PreTranslateMessage(msg);
}

void LiteraturePropertyManageImpl::RefreshLayout() {
    CGridViewModuleState module;
    if (m_remarkEditDlg.m_hWnd && ::IsWindow(m_remarkEditDlg.m_hWnd)) m_remarkEditDlg.ReloadLayoutSetting();
}

// The pane's own window: the one the handle names, or its parent below the panel when the
// handle is a window inside the pane.
HWND LiteraturePropertyManageImpl::PaneWindow(HWND handle) const {
    // Climbs until the parent is the panel: for a control inside a pane inside the panel the pane
    // is returned, and a pane is returned as it is. Null stays null; a window outside the panel
    // ends at its topmost parent.
    HWND h = handle;
    while (h && ::GetParent(h) && ::GetParent(h) != m_hParent) h = ::GetParent(h);
    return h;
}

HWND LiteraturePropertyManageImpl::VisiblePage(std::wstring* name) const {
    // The first visible entry in this order is the answer. The push and citation views also need
    // their flag, since a null window never counts as visible.
    const struct {
        HWND window;
        const wchar_t* name;
    } pages[] = {
        {m_errorInfoDlg.m_hWnd, L"ErrorInfoDlg"},
        {m_previewDlg.m_hWnd, L"CPreviewDlg"},
        {m_summaryEditDlg.m_hWnd, L"CSummaryEditDlg"},
        {m_adjunctDlg.m_hWnd, L"CAdjunctDlg"},
        {m_remarkEditDlg.m_hWnd, L"CRemarkEditDlg"},
        {m_bPushShown ? PaneWindow(m_hLiterPushPropWnd) : nullptr, L"ILiterPushPropWnd"},
        {m_bCitationShown ? m_hCitationPreview : nullptr, L"ICitationPreview"},
        {m_hFilePropertyView, L"IFilePropertyView"},
        {m_hReplyView, L"IReplyView"},
        {m_hAssemblyWnd, L"IAssemblyWnd"},
    };
    for (const auto& p : pages)
        if (Visible(p.window)) {
            if (name) *name = p.name;
            return p.window;
        }
    // The name is set in this case too, so a caller that passed a string does not read an old one.
    if (name) *name = L"none";
    return nullptr;
}

}  // namespace GridView
