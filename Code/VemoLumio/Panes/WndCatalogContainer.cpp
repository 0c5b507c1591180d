/*
 * Keeps a strip of tabs and up to four child panes in step, one pane visible at a time. Creating
 * the window makes the strip and the panes. From then on, the strip's notices reach OnMessage,
 * which leads a selection change to ShowPane and a close to OnTabClosed, and that hides the pane
 * and then tells the owner. m_panes owns the panes by kind and m_spCurrent shares the one shown.
 * The setters and loaders reach only panes that exist, so Create comes before them.
 */
#include "Code/VemoLumio/Panes/WndCatalogContainer.h"

namespace {
constexpr wchar_t kClassName[] = L"CWndCatalogContainer";
}

// The callbacks go first, so a close notice arriving during teardown finds none to run. The user
// data is zeroed before DestroyWindow because that call sends messages synchronously, and a
// pointer read from it would lead into an object half destroyed. IsWindow covers windows that
// already went with their parent.
CWndCatalogContainer::~CWndCatalogContainer() {
    m_fnCatalog = nullptr;
    m_fnCatalogPlace = nullptr;
    m_fnNote = nullptr;
    m_fnSearch = nullptr;
    m_fnNoteSets = nullptr;
    m_spCurrent.reset();
    m_panes.clear();
    if (m_tab.m_hWnd && IsWindow(m_tab.m_hWnd)) ::DestroyWindow(m_tab.m_hWnd);
    if (m_hWnd && IsWindow(m_hWnd)) {
        HWND gone = m_hWnd;
        SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
        m_hWnd = nullptr;
        DestroyWindow(gone);
    }
}

// Null for a kind outside 1 to 4; ShowPane relies on this as its test for a valid kind.
const wchar_t* CWndCatalogContainer::PaneTitle(int kind) {
    switch (kind) {
        case 1: return L"目录";
        case 2: return L"文献笔记";
        case 3: return L"文内搜索结果";
        case 4: return L"标注集";
        default: return nullptr;
    }
}

HWND CWndCatalogContainer::Create(HWND parent) {
    // The class is registered once per process. A failure is kept in the static too, so every
    // later call returns null without trying again.
    static const bool registered =
        View::RegisterObjectClass<CWndCatalogContainer>(kClassName, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered) return nullptr;
    // The result is not assigned here: m_hWnd has to be set from the this pointer passed as
    // creation parameter, and before WM_CREATE is handled, since that handler already uses it as
    // the parent of the strip and the panes.
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 200, 200, parent,
                    nullptr, nullptr, this);
    return m_hWnd;
}

std::shared_ptr<View::IPaneCommon> CWndCatalogContainer::CreatePane(int kind) {
    std::shared_ptr<View::IPaneCommon> pane;
    switch (kind) {
        case 1: pane = std::make_shared<CViewLiteratureCatalog>(); break;
        case 2: pane = std::make_shared<CViewLiteratureNote>(); break;
        case 3: pane = std::make_shared<CWndLiteratureSearch>(); break;
        case 4: pane = std::make_shared<CWndNoteSets>(); break;
        default: return nullptr;
    }
    // The result of the pane's Create is not looked at, so a pane may be kept without a window.
    // That is why the other methods test GetHwnd before they touch it.
    pane->Create(m_hWnd);
    return pane;
}

View::IPaneCommon* CWndCatalogContainer::Pane(int kind) const {
    // find rather than operator[], so that asking adds no empty entry. The raw pointer returned
    // stays owned by m_panes.
    const auto found = m_panes.find(kind);
    return found == m_panes.end() ? nullptr : found->second.get();
}

// The kind is not stored but found by comparing pointers. Empty slots are skipped, so an empty
// m_spCurrent gives 0 instead of matching one of them.
int CWndCatalogContainer::CurrentKind() const {
    for (const auto& [kind, pane] : m_panes)
        if (pane && pane == m_spCurrent) return kind;
    return 0;
}

LRESULT CWndCatalogContainer::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            m_tab.Create(m_hWnd, kTabId);
            m_nTabHeight = OwerDrawControl::CCtrlPaneTab::kCreatedHeight;
            for (int kind = 1; kind <= 4; ++kind)
                if (!m_panes[kind]) m_panes[kind] = CreatePane(kind);
            return 0;
        case WM_SIZE:
            m_nTabHeight = OwerDrawControl::CCtrlPaneTab::kHeight;
            Layout();
            return 0;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr && hdr->idFrom == kTabId) {
                const int code = static_cast<int>(hdr->code);
                if (code == static_cast<int>(CTCN_CLOSE)) {
                    OnTabClosed(reinterpret_cast<NMCTCITEM*>(lParam)->iItem);
                    return 0;
                }
                if (code == static_cast<int>(CTCN_SELCHANGE)) {
                    const int sel = m_tab.GetCurSel();
                    // The strip has already moved its selection, so ShowPane finds the tab present
                    // and its closing SetCurSel is skipped; the notice does not start a second
                    // round.
                    if (sel >= 0) ShowPane(m_tab.KindAt(sel), true);
                    return 0;
                }
                if (code == static_cast<int>(CTCN_SELCHANGING)) return 0;
                return 0;
            }
            // Other children's notices go back to them.
            if (hdr && hdr->hwndFrom && IsWindow(hdr->hwndFrom)) return SendMessageW(hdr->hwndFrom, OCM_NOTIFY, wParam, lParam);
            return 0;
        }
        case WM_NCDESTROY: {
            // WM_NCDESTROY is the last message a window gets. m_hWnd is emptied before the default
            // handling, which needs the handle once more, so the destructor later does not destroy
            // a dead window.
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

// Sizes every pane, hidden ones included, without showing any. With a strip of 22, a client area
// 300 by 600 gives panes at y 22 that are 578 high; a client only 10 high would give -12, which is
// raised to 0.
void CWndCatalogContainer::Layout() {
    if (!m_hWnd) return;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    if (m_tab.m_hWnd) ::MoveWindow(m_tab.m_hWnd, 0, 0, rc.right, m_nTabHeight, TRUE);
    const int top = m_nTabHeight;
    auto place = [&](View::IPaneCommon* pane) {
        if (HWND w = pane ? pane->GetHwnd() : nullptr)
            MoveWindow(w, rc.left, top, rc.right - rc.left, std::max<int>(0, rc.bottom - top), TRUE);
    };
    place(m_spCurrent.get());
    for (const auto& [kind, pane] : m_panes) place(pane.get());
}

void CWndCatalogContainer::ShowPane(int kind, bool show) {
    if (!show) {
        HidePane(kind);
        return;
    }
    for (const auto& [k, pane] : m_panes)
        if (HWND w = pane ? pane->GetHwnd() : nullptr) ShowWindow(w, SW_HIDE);
    const wchar_t* title = PaneTitle(kind);
    if (!title || !m_tab.m_hWnd) return;
    int pos = m_tab.FindKind(kind);
    if (pos < 0) {
        // Selecting the new tab raises a selection change, which shows the pane (this call
        // again, with the tab now there).
        pos = m_tab.AddPane(kind, title, true);
    }
    std::shared_ptr<View::IPaneCommon>& pane = m_panes[kind];
    // Normally the pane dates from WM_CREATE; only an empty slot is filled here.
    if (!pane) pane = CreatePane(kind);
    m_spCurrent = pane;
    if (HWND w = pane ? pane->GetHwnd() : nullptr) {
        Layout();
        ShowWindow(w, SW_SHOWNA);
        // The pane and every window in it paint again over what the pane before it left.
        InvalidateRect(w, nullptr, TRUE);
        EnumChildWindows(
            w,
            [](HWND child, LPARAM) -> BOOL {
                InvalidateRect(child, nullptr, TRUE);
                return TRUE;
            },
            0);
    }
    // Needed when code, not a click, asks for a kind that already has a tab: the strip still marks
    // another one.
    if (pos >= 0 && m_tab.GetCurSel() != pos) m_tab.SetCurSel(pos, false);
}

// Never runs the owner's callback, so the owner can call it without hearing back. The successor is
// not shown here but through the strip's selection change.
void CWndCatalogContainer::HidePane(int kind) {
    if (!m_tab.m_hWnd) return;
    const int pos = m_tab.FindKind(kind);
    if (pos >= 0) m_tab.DeleteItem(pos, true, true);
    // With no tab left there is no successor to take over, so the panes are hidden here and
    // CurrentKind becomes 0. The pane objects and their contents stay.
    if (m_tab.GetItemCount() == 0) {
        for (const auto& [k, pane] : m_panes)
            if (HWND w = pane ? pane->GetHwnd() : nullptr) ShowWindow(w, SW_HIDE);
        m_spCurrent.reset();
    }
}

void CWndCatalogContainer::OnTabClosed(int pos) {
    if (pos < 0) pos = m_tab.GetCurSel();
    // The kind is read before HidePane, because afterwards the same position belongs to another
    // tab or to none. The callback runs last, so the owner already finds IsPaneShown false for
    // this kind.
    const int kind = m_tab.KindAt(pos);
    if (kind == 0) return;
    HidePane(kind);
    switch (kind) {
        case 1:
            if (m_fnCatalog) m_fnCatalog(0, 1);
            break;
        case 2:
            if (m_fnNote) m_fnNote();
            break;
        case 3:
            if (m_fnSearch) m_fnSearch(0, 0);
            break;
        case 4:
            if (m_fnNoteSets) m_fnNoteSets(L"", 0, 1);
            break;
        default:
            break;
    }
}

void CWndCatalogContainer::CloseTab(int kind) {
    if (m_tab.m_hWnd) {
        const int pos = m_tab.FindKind(kind);
        if (pos >= 0) OnTabClosed(pos);
    }
}

void CWndCatalogContainer::ClearPanes() {
    for (const auto& [kind, pane] : m_panes)
        if (pane) pane->Clear();
}

int CWndCatalogContainer::SetCatalog(IUnknown* catalog) {
    auto* pane = PaneAs<CViewLiteratureCatalog>(1);
    return pane ? pane->SetCatalog(catalog) : 0;
}

void CWndCatalogContainer::GetLiteratureNote(std::shared_ptr<ILiteratureNote>& note) {
    // Without the pane the caller's pointer is left as it was, not emptied.
    if (auto* pane = PaneAs<CViewLiteratureNote>(2)) note = pane->GetNote();
}

HWND CWndCatalogContainer::GetNotePaneWnd() {
    auto* pane = PaneAs<CViewLiteratureNote>(2);
    return pane ? pane->GetHwnd() : nullptr;
}

void CWndCatalogContainer::ShowSearchResults(const std::wstring& keyword,
                                             const std::vector<std::shared_ptr<SSearchHit>>& hits) {
    if (auto* pane = PaneAs<CWndLiteratureSearch>(3)) pane->SetResults(keyword, hits);
}

void CWndCatalogContainer::SetSearchCallback(std::function<int(int, int)> callback) {
    m_fnSearch = std::move(callback);
    // The copy is taken from the member because the parameter has been moved from.
    if (auto* pane = PaneAs<CWndLiteratureSearch>(3)) pane->SetNotifyCallback(m_fnSearch);
}

void CWndCatalogContainer::SetCatalogCallback(std::function<int(int, int)> callback) {
    m_fnCatalog = std::move(callback);
    if (auto* pane = PaneAs<CViewLiteratureCatalog>(1)) pane->SetNotifyCallback(m_fnCatalog);
}

void CWndCatalogContainer::SetCatalogPlaceCallback(std::function<int(int, int, int)> callback) {
    m_fnCatalogPlace = std::move(callback);
    if (auto* pane = PaneAs<CViewLiteratureCatalog>(1)) pane->SetPlaceCallback(m_fnCatalogPlace);
}

void CWndCatalogContainer::SetNoteCallback(std::function<int()> callback) {
    m_fnNote = std::move(callback);
    if (auto* pane = PaneAs<CViewLiteratureNote>(2)) pane->SetNotifyCallback(m_fnNote);
}

void CWndCatalogContainer::SetNoteSetsCallback(std::function<int(const std::wstring&, int, int)> callback) {
    m_fnNoteSets = std::move(callback);
    if (auto* pane = PaneAs<CWndNoteSets>(4)) {
        // The lambda holds its own copy, so it does not reach back into this object, and turns the
        // pane's enum into the owner's int. The pane receives a filled function even when the
        // owner passed none, hence the test inside, which answers 0.
        auto forward = m_fnNoteSets;
        pane->SetNotifyCallback([forward](std::wstring id, int comment, ENoteSetsWndNotify event) {
            return forward ? forward(id, comment, static_cast<int>(event)) : 0;
        });
    }
}

void CWndCatalogContainer::LoadNoteSets(IDispatch* reader) {
    if (auto* pane = PaneAs<CWndNoteSets>(4)) pane->LoadAnnotations(reader);
}

void CWndCatalogContainer::OnNoteSetChanged(IDispatch* reader, int action, IUnknown* annotation) {
    if (auto* pane = PaneAs<CWndNoteSets>(4)) pane->OnAnnotationChanged(reader, action, annotation);
}
