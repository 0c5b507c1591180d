#include "Code/VemoLumio/Panes/WndContainer.h"

#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"

namespace {
constexpr wchar_t kClassName[] = L"CWndContainer";
}

CWndContainer::~CWndContainer() {
    m_current.reset();
    m_views.clear();
    m_searchTabs.clear();
    m_readingViews.clear();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CWndContainer::Create(HWND parent, const RECT& rect) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &View::ObjectWndProc<CWndContainer>;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect.left,
                    rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, this);
    return m_hWnd;
}

std::shared_ptr<View::IViewCommon> CWndContainer::ViewOfKind(int kind) const {
    auto it = m_views.find(kind);
    return it == m_views.end() ? nullptr : it->second;
}

std::shared_ptr<View::IViewCommon> CWndContainer::SearchView(int source) const {
    auto it = m_searchTabs.find(source);
    return it == m_searchTabs.end() ? nullptr : it->second.view;
}

std::shared_ptr<View::IViewCommon> CWndContainer::ShowSearchPage(const SItemData& item) {
    for (int source : {3, 4}) {
        SSearchTab& tab = m_searchTabs[source];
        if (!tab.item) {
            tab.item = std::make_shared<SItemData>();
            tab.item->nType = eItemScholarSearch;
            tab.item->nCount = source;
        }
        if (!tab.view) CreateView(tab.view, m_hWnd, View::eViewCitationSearch);
        if (tab.view) tab.view->ShowItem(tab.item, 0);
    }
    SSearchTab& chosen = m_searchTabs[item.nCount == 4 ? 4 : 3];
    if (chosen.view && !item.sSearchText.empty()) {
        chosen.item->sSearchText = item.sSearchText;
        chosen.view->ShowItem(chosen.item, 0);
        chosen.item->sSearchText.clear();
    }
    return chosen.view;
}

void CWndContainer::HideAllViews() {
    for (auto& [kind, view] : m_views)
        if (view && view->GetHwnd()) ShowWindow(view->GetHwnd(), SW_HIDE);
    for (auto& [source, tab] : m_searchTabs)
        if (tab.view && tab.view->GetHwnd()) ShowWindow(tab.view->GetHwnd(), SW_HIDE);
    for (auto& [liter, units] : m_readingViews)
        for (auto& [vun, view] : units)
            if (view && view->GetHwnd()) ShowWindow(view->GetHwnd(), SW_HIDE);
}

void CWndContainer::ShowView(SItemData* item, const wchar_t* extra) {
    if (!item) return;
    HideAllViews();
    if (item->nType == eItemCompareRead) return;
    std::shared_ptr<View::IViewCommon> view;
    if (item->nType == eItemLiterature) {
        auto& slot = m_readingViews[item->sObjGuid][item->sVunGuid];
        m_latestLiter = item->sObjGuid;
        m_latestVun = item->sVunGuid;
        if (!slot) CreateView(slot, m_hWnd, View::eViewSplitLiterature);
        if (m_recordedLiter.empty() && m_recordedVun.empty()) {
            m_recordedLiter = m_latestLiter;
            m_recordedVun = m_latestVun;
        }
        view = slot;
    } else if (item->nType == eItemScholarSearch) {
        view = ShowSearchPage(*item);
    } else {
        const int type = View::ViewTypeOfItemKind(item->nType);
        if (type >= 0) {
            auto& slot = m_views[item->nType];
            if (!slot) CreateView(slot, m_hWnd, type);
            view = slot;
            if (!slot) m_views.erase(item->nType);
        }
    }
    if (!view) {
        // No view for this kind (or not one this program makes yet): nothing is shown.
        m_current.reset();
        return;
    }
    if (m_current && m_current != view &&
        (item->nType == eItemLiterature || m_latestVun != m_recordedVun || m_latestLiter != m_recordedLiter)) {
        m_recordedLiter = m_latestLiter;
        m_recordedVun = m_latestVun;
    }
    // Leaving a reading view keeps its document's reading state and closes the document.
    if (m_current && m_current != view)
        if (auto* split = dynamic_cast<View::CViewSplitLiterature*>(m_current.get()))
            split->SaveReadState(split->Reading().LiteratureGuid(), split->Reading().VunGuid());
    if (item->nType != eItemScholarSearch) {
        std::shared_ptr<SItemData> own = item->weak_from_this().lock();
        if (!own) own = std::make_shared<SItemData>(*item);
        view->ShowItem(own, static_cast<int>(reinterpret_cast<INT_PTR>(extra)));
    }
    if (view != m_current) {
        if (m_current && m_current->GetHwnd()) ShowWindow(m_current->GetHwnd(), SW_HIDE);
        m_current = view;
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        if (view->GetHwnd()) MoveWindow(view->GetHwnd(), 0, 0, rc.right, rc.bottom, TRUE);
    }
    if (view->GetHwnd()) ShowWindow(view->GetHwnd(), SW_SHOWNA);
}

void CWndContainer::CloseReadingViews(const std::wstring& literGuid, const std::wstring& vunGuid) {
    if (literGuid.empty() && vunGuid.empty()) {
        m_readingViews.clear();
    } else if (vunGuid.empty()) {
        m_readingViews.erase(literGuid);
    } else if (literGuid.empty()) {
        for (auto it = m_readingViews.begin(); it != m_readingViews.end();) {
            it->second.erase(vunGuid);
            it = it->second.empty() ? m_readingViews.erase(it) : std::next(it);
        }
    } else if (auto it = m_readingViews.find(literGuid); it != m_readingViews.end()) {
        it->second.erase(vunGuid);
    }
}

void CWndContainer::SaveAllReadingStates() {
    for (auto& [liter, units] : m_readingViews)
        for (auto& [vun, view] : units)
            if (view) view->SaveState();
}

void CWndContainer::GetSelectedLiteratureKeys(GridKeyMap& keys) {
    auto* list = dynamic_cast<View::CViewLiteratureList*>(m_current.get());
    if (list && list->GridView()) list->GridView()->GetSelectedKeys(keys);
}

void CWndContainer::SelectLiteratureInList(const std::wstring& literGuid) {
    if (!m_current || ViewOfKind(eItemFolder) != m_current) return;
    auto* list = dynamic_cast<View::CViewLiteratureList*>(m_current.get());
    if (!list || !list->GridView()) return;
    const int row = list->GridView()->FindRowByKey(literGuid, L"", FALSE);
    if (row >= 0) list->GridView()->SelectRows({row});
}

void CWndContainer::OnSize() {
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    if (m_current && m_current->GetHwnd()) MoveWindow(m_current->GetHwnd(), 0, 0, rc.right, rc.bottom, TRUE);
}

LRESULT CWndContainer::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            OnSize();
            return 0;
        case WM_USER_FRAME_TEXT:
            if (lParam) CGlobalRes::Instance().SendFrameText(static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
            return 0;
        case WM_COMMAND:
            if (m_current && m_current->GetHwnd() && IsWindow(m_current->GetHwnd()))
                return SendMessageW(m_current->GetHwnd(), msg, wParam, lParam);
            return 0;
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}
