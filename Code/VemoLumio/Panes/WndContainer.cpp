/*
 * Switches one host window between views that are made on first need and kept for reuse. ShowView
 * is the way in: by the item's kind it picks a view from m_views, a search view behind the tab
 * strip (m_searchViews), or a reading view for a literature and unit pair (m_readingViews). Clicks
 * on the strip arrive in OnMessage and end in ShowTabView, as ShowSearchPage does. All these paths
 * share m_current, which decides what is hidden, resized and sent commands. Nothing is shown
 * before Create has made the window.
 */
#include "Code/VemoLumio/Panes/WndContainer.h"

#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"

namespace {

constexpr wchar_t kClassName[] = L"CWndContainer";

// The search tabs in their order: key, caption (also the tooltip).
struct SSearchTab {
    // Compared with SItemData::nCount to find a tab, and also the key of the tab's view in
    // m_searchViews.
    int key;
    const wchar_t* caption;
};
constexpr SSearchTab kSearchTabs[] = {{3, L"Vemo Scholar"}, {4, L"Vemo总库检索"}};

// The retrieval pages made with the window: kind and view type.
constexpr std::pair<int, int> kEarlyViews[] = {{eItemGlobalSearch, View::eViewGlobalSearch},
                                               {eItemMindMap, View::eViewMindMap}};

// Null both for an empty pointer and for a view of another type, so callers need just one test.
View::CViewSplitLiterature* AsSplit(const std::shared_ptr<View::IViewCommon>& view) {
    return dynamic_cast<View::CViewSplitLiterature*>(view.get());
}

// Accepts an empty pointer and a view without a window, so m_current can be passed unchecked.
void Hide(const std::shared_ptr<View::IViewCommon>& view) {
    if (view && view->GetHwnd()) ShowWindow(view->GetHwnd(), SW_HIDE);
}

}  // namespace

CWndContainer::CWndContainer() { IZyMoudle::Instance().AttachNotice(this); }

CWndContainer::~CWndContainer() {
    // Detached first, so no notice reaches an object whose views are going. Destroying the host
    // window also destroys its child windows; the view objects are released only after that, so
    // they still exist while their windows are torn down.
    IZyMoudle::Instance().DetachNotice(this);
    if (m_tabs.IsWindow()) m_tabs.DestroyWindow();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    m_current.reset();
    m_views.clear();
    m_searchViews.clear();
    m_readingViews.clear();
}

HWND CWndContainer::Create(HWND parent, const RECT& rect) {
    static const bool registered = View::RegisterObjectClass<CWndContainer>(
        kClassName, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered) return nullptr;
    // The edges become a position and a size: a rect of 10, 20, 310, 420 gives a window at 10, 20
    // that is 300 wide and 400 high. The handle returned below is the member, which nothing in
    // this method assigns; it has to be set from the this pointer while the window is being
    // created.
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect.left,
                    rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, this);
    return m_hWnd;
}

void CWndContainer::OnCreate() {
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    rc.bottom = rc.top + kTabStripHeight;
    m_tabs.Create(m_hWnd, rc, kTabStripStyle, kTabStripId);
    for (const auto& [kind, type] : kEarlyViews) {
        auto& slot = m_views[kind];
        if (!slot) CreateView(slot, m_hWnd, type);
        // A view that could not be made leaves no empty entry behind; ShowView tries again when
        // the kind is asked for.
        if (!slot) m_views.erase(kind);
    }
}

std::shared_ptr<View::IViewCommon> CWndContainer::ViewOfKind(int kind) const {
    auto it = m_views.find(kind);
    return it == m_views.end() ? nullptr : it->second;
}

std::shared_ptr<View::IViewCommon> CWndContainer::SearchView(int source) const {
    auto it = m_searchViews.find(source);
    return it == m_searchViews.end() ? nullptr : it->second;
}

// Looks up the literature first, then the unit within it, and gives null when either is missing.
// Neither lookup adds an entry.
std::shared_ptr<View::IViewCommon> CWndContainer::ReadingView(const std::wstring& literGuid,
                                                               const std::wstring& vunGuid) const {
    auto it = m_readingViews.find(literGuid);
    if (it == m_readingViews.end()) return nullptr;
    auto unit = it->second.find(vunGuid);
    return unit == it->second.end() ? nullptr : unit->second;
}

// Empty entries are not counted: a slot is added to its map before CreateView fills it, and may
// stay empty.
size_t CWndContainer::KeptViewCount() const {
    size_t n = 0;
    for (const auto& [kind, view] : m_views) n += view ? 1 : 0;
    for (const auto& [key, view] : m_searchViews) n += view ? 1 : 0;
    for (const auto& [liter, units] : m_readingViews)
        for (const auto& [vun, view] : units) n += view ? 1 : 0;
    return n;
}

// m_current is left alone, so ShowView can still tell afterwards which view is being left.
void CWndContainer::HideAllViews() {
    // The search-tab views are hidden when their tab is left or another view takes over.
    for (auto& [kind, view] : m_views) Hide(view);
    for (auto& [liter, units] : m_readingViews)
        for (auto& [vun, view] : units) Hide(view);
    if (m_tabs.IsWindow()) m_tabs.ShowWindow(SW_HIDE);
}

// With both tabs in place, key 4 gives position 1. An unknown or negative key gives -1, on which
// ShowSearchPage falls back to the selected tab.
int CWndContainer::FindTabByKey(int key) {
    if (key < 0) return -1;
    for (int i = 0; i < m_tabs.GetItemCount(); ++i) {
        const auto* tab = m_tabs.GetItem(i);
        if (tab && tab->item && tab->item->nCount == key) return i;
    }
    return -1;
}

void CWndContainer::ShowSearchPage(const SItemData& item, const wchar_t* extra) {
    if (!m_tabs.IsWindow()) return;
    m_tabs.ShowWindow(SW_SHOW);
    if (m_tabs.GetItemCount() == 0) {
        // Inserting and selecting tabs can raise selection notices. The flag makes both handlers
        // ignore them, so no tab is shown before the strip is complete.
        m_buildingTabs = true;
        for (const SSearchTab& t : kSearchTabs) {
            auto& view = m_searchViews[t.key];
            if (!view) CreateView(view, m_hWnd, View::eViewCitationSearch);
            const int pos = m_tabs.InsertItem(m_tabs.GetItemCount(), t.caption, 0, t.caption, false);
            auto* tab = m_tabs.GetItem(pos);
            if (!tab) continue;
            if (!tab->item) tab->item = std::make_shared<SItemData>();
            // Each tab gets its own item with just the kind and its key. The search text is left
            // out here, so building the tabs starts no search with it.
            tab->item->nType = item.nType;
            tab->item->nCount = t.key;
            if (view) {
                Hide(view);
                view->ShowItem(tab->item, static_cast<int>(reinterpret_cast<INT_PTR>(extra)));
            }
        }
        m_tabs.SetCurSel(0, false);
        m_buildingTabs = false;
    }
    // The tab is the one named by the item's key, else the selected one, else the first. If the
    // strip has no tabs at all, position 0 is not below the count and the method ends.
    int pos = FindTabByKey(item.nCount);
    if (pos < 0) pos = m_tabs.GetCurSel();
    if (pos < 0) pos = 0;
    m_tabs.SetCurSel(pos, false);
    if (pos >= m_tabs.GetItemCount()) return;
    auto* tab = m_tabs.GetItem(pos);
    // Only the chosen tab receives the text. An empty one replaces whatever was waiting there, and
    // ShowTabView then just shows the view without searching.
    if (tab && tab->item) tab->item->sSearchText = item.sSearchText;
    ShowTabView(tab);
}

void CWndContainer::ShowTabView(OwerDrawControl::CCtrlViewTabItem* tab) {
    if (!tab || !tab->item) return;
    std::shared_ptr<View::IViewCommon>& view = m_searchViews[tab->item->nCount];
    if (!view) return;
    if (!tab->item->sSearchText.empty()) {
        // One search per text handed over.
        view->ShowItem(tab->item, 0);
        // Without this, coming back to the tab would run the same search again. It is the same
        // object that ShowItem was given, so a view that keeps the pointer sees the text disappear
        // too.
        tab->item->sSearchText.clear();
    }
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    if (view->GetHwnd()) {
        MoveWindow(view->GetHwnd(), 0, rc.top + kTabStripHeight, rc.right, rc.bottom - rc.top - kTabStripHeight, TRUE);
        ShowWindow(view->GetHwnd(), SW_SHOWNA);
    }
    if (!m_tabs.IsWindowVisible()) {
        ::MoveWindow(m_tabs, 0, 0, rc.right, kTabStripHeight, TRUE);
        m_tabs.ShowWindow(SW_SHOWNA);
    }
    // The view being left is hidden only after the new one is up. For a tab shown again, nothing
    // is left to do here.
    if (view != m_current) {
        Hide(m_current);
        m_current = view;
        if (view->GetHwnd()) ShowWindow(view->GetHwnd(), SW_SHOWNA);
    }
}

// Comes before the selection moves, so GetCurSel still names the tab being left and its view is
// the one to hide.
void CWndContainer::OnTabSelChanging() {
    if (m_buildingTabs) return;
    auto* tab = m_tabs.GetItem(m_tabs.GetCurSel());
    if (!tab || !tab->item) return;
    if (auto it = m_searchViews.find(tab->item->nCount); it != m_searchViews.end()) Hide(it->second);
}

void CWndContainer::OnTabSelChange() {
    if (m_buildingTabs) return;
    auto* tab = m_tabs.GetItem(m_tabs.GetCurSel());
    if (tab && tab->item) ShowTabView(tab);
}

// The view must not be null; ShowView has returned before this if it is. It gets the whole client
// area, as the strip is hidden by then. The size is set here because OnSize fits only the current
// view, so one that was in the background may have an outdated size.
void CWndContainer::MakeCurrent(const std::shared_ptr<View::IViewCommon>& view) {
    if (view == m_current) return;
    Hide(m_current);
    m_current = view;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    if (view->GetHwnd()) MoveWindow(view->GetHwnd(), 0, 0, rc.right, rc.bottom, TRUE);
}

void CWndContainer::ShowView(SItemData* item, const wchar_t* extra) {
    // Before the host's window exists nothing can be shown: a view made then would have no
    // window of its own and be kept so (the frame's first tab asks for its view that early).
    if (!item || !m_hWnd) return;
    // Every kind starts from a blank host; for eItemCompareRead that is all that happens.
    HideAllViews();
    if (item->nType == eItemCompareRead) return;
    if (item->nType == eItemScholarSearch) {
        ShowSearchPage(*item, extra);
        return;
    }
    std::shared_ptr<View::IViewCommon> view;
    const bool literature = item->nType == eItemLiterature;
    if (literature) {
        // Keyed by the pair, so one literature opened under two units has two views, each with its
        // own state.
        auto& slot = m_readingViews[item->sObjGuid][item->sVunGuid];
        m_latestLiter = item->sObjGuid;
        m_latestVun = item->sVunGuid;
        if (!slot) CreateView(slot, m_hWnd, View::eViewSplitLiterature);
        // The first literature shown fills the recorded pair, so its view has a pair to store its
        // position under when it is left.
        if (m_recordedLiter.empty() && m_recordedVun.empty()) {
            m_recordedLiter = m_latestLiter;
            m_recordedVun = m_latestVun;
        }
        view = slot;
    } else {
        const int type = View::ViewTypeOfItemKind(item->nType);
        if (type >= 0) {
            auto& slot = m_views[item->nType];
            if (!slot) CreateView(slot, m_hWnd, type);
            // Copied before the erase below, which ends the life of the entry that slot refers to.
            view = slot;
            if (!slot) m_views.erase(item->nType);
        }
    }
    if (!view) {
        // No view for this kind (or not one this program makes): nothing is shown.
        m_current.reset();
        return;
    }
    if (m_current != view) {
        // The reading view that is left keeps its document's position under the pair it
        // showed. A literature shown while nothing was current (after a kind without a view)
        // still becomes the recorded pair, so that its view, when left, stores its own
        // position rather than over the one shown before the gap.
        if (m_current)
            if (auto* split = AsSplit(m_current)) split->RememberReadingPosition(m_recordedLiter, m_recordedVun);
        // Must follow RememberReadingPosition. Going from pair A to pair B, the latest pair is
        // already B while the recorded one is still A, so the view being left stores under A, and
        // only then does B become the recorded pair. Going on to a folder changes neither, so B's
        // position is stored under B.
        if ((m_current || literature) &&
            (literature || m_latestVun != m_recordedVun || m_latestLiter != m_recordedLiter)) {
            m_recordedLiter = m_latestLiter;
            m_recordedVun = m_latestVun;
        }
    }
    // A view may keep the item longer than the caller's raw pointer lives. An item already managed
    // by a shared pointer is shared; any other is copied, and changes to the copy do not reach the
    // caller.
    std::shared_ptr<SItemData> own = item->weak_from_this().lock();
    if (!own) own = std::make_shared<SItemData>(*item);
    // The view takes its item while still hidden and is shown last. The numeric value of extra is
    // passed on; it is not read as text.
    view->ShowItem(own, static_cast<int>(reinterpret_cast<INT_PTR>(extra)));
    MakeCurrent(view);
    // Also needed when the view was current already: MakeCurrent then returns at once, but
    // HideAllViews has hidden the window.
    if (view->GetHwnd()) ShowWindow(view->GetHwnd(), SW_SHOWNA);
}

// An empty argument stands for all: no literature and no unit drops every reading view, a
// literature alone drops it under all units, a unit alone drops it under all literatures. Only the
// map's reference goes, so a view that is also m_current lives until another takes its place.
void CWndContainer::CloseReadingViews(const std::wstring& literGuid, const std::wstring& vunGuid) {
    if (literGuid.empty() && vunGuid.empty()) {
        m_readingViews.clear();
    } else if (vunGuid.empty()) {
        m_readingViews.erase(literGuid);
    } else if (literGuid.empty()) {
        for (auto it = m_readingViews.begin(); it != m_readingViews.end();) {
            it->second.erase(vunGuid);
            // erase returns the next entry, so the iterator is advanced by hand only when the
            // entry stays.
            it = it->second.empty() ? m_readingViews.erase(it) : std::next(it);
        }
    } else if (auto it = m_readingViews.find(literGuid); it != m_readingViews.end()) {
        // May leave the literature with an empty inner map, which ReadingView treats as having no
        // view.
        it->second.erase(vunGuid);
    }
}

void CWndContainer::SaveAllReadingStates() {
    for (auto& [liter, units] : m_readingViews)
        for (auto& [vun, view] : units)
            if (view) view->SaveState();
}

// The keys are left as they were unless the current view is a literature list that has a grid.
void CWndContainer::GetSelectedLiteratureKeys(GridKeyMap& keys) {
    auto* list = dynamic_cast<View::CViewLiteratureList*>(m_current.get());
    if (list && list->GridView()) list->GridView()->GetSelectedKeys(keys);
}

void CWndContainer::SelectLiteratureInList(const std::wstring& literGuid) {
    // Only the folder's view is meant; a list view shown for another kind would pass the cast
    // below. A key not found in the grid leaves the selection as it is.
    if (!m_current || ViewOfKind(eItemFolder) != m_current) return;
    auto* list = dynamic_cast<View::CViewLiteratureList*>(m_current.get());
    if (!list || !list->GridView()) return;
    const int row = list->GridView()->FindRowByKey(literGuid, L"", FALSE);
    if (row >= 0) list->GridView()->SelectRows({row});
}

// A changed option goes to every reading view, hidden ones too, so none comes back with an old
// setting. Search text goes only to the current view, and only if it is a reading view. Data of an
// unexpected type is ignored.
void CWndContainer::ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) {
    if (type == ENotify_SysOptionChanged) {
        const auto* option = dynamic_cast<const SNotifyIntData*>(data.get());
        if (!option) return;
        for (auto& [liter, units] : m_readingViews)
            for (auto& [vun, view] : units)
                if (auto* split = AsSplit(view)) split->ModifySystemSet(option->nData);
    } else if (type == ENotify_SearchText) {
        const auto* text = dynamic_cast<const SNotifyWStringData*>(data.get());
        if (!text) return;
        if (auto* split = AsSplit(m_current)) split->SearchText(text->sData);
    }
}

void CWndContainer::OnSize(int width) {
    // The strip follows the width even while hidden, but takes height from the view only while
    // visible.
    if (m_tabs.IsWindow()) ::MoveWindow(m_tabs, 0, 0, width, kTabStripHeight, TRUE);
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    if (m_tabs.IsWindow() && m_tabs.IsWindowVisible()) rc.top += kTabStripHeight;
    if (m_current && m_current->GetHwnd())
        MoveWindow(m_current->GetHwnd(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

LRESULT CWndContainer::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_SIZE:
            OnSize(LOWORD(lParam));
            return 0;
        case WM_USER_FRAME_TEXT:
            // lParam is used as a pointer to the text, so the sender must keep it alive until the
            // message has been handled.
            if (lParam) CGlobalRes::Instance().SendFrameText(static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
            return 0;
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            // Notices from other children go to the default handling.
            if (!hdr || hdr->idFrom != static_cast<UINT_PTR>(kTabStripId)) break;
            const int code = static_cast<int>(hdr->code);
            if (code == OwerDrawControl::ViewTabNotice::kSelChange) OnTabSelChange();
            else if (code == OwerDrawControl::ViewTabNotice::kSelChanging) OnTabSelChanging();
            // Selection changes are never vetoed, and the search tabs do not close.
            return 0;
        }
        case WM_COMMAND:
            // The host has no commands of its own: the current view gets them, and its answer is
            // returned to the sender.
            if (m_current && m_current->GetHwnd() && IsWindow(m_current->GetHwnd()))
                return SendMessageW(m_current->GetHwnd(), msg, wParam, lParam);
            return 0;
        case WM_NCDESTROY: {
            // m_hWnd is emptied before the default handling, so after the last message nothing
            // takes the dead handle for a window; ShowView then does nothing.
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            break;
    }
    return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}
