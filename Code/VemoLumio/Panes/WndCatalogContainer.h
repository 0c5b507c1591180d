#pragma once
// CWndCatalogContainer: the side-pane container left of a reading view. It owns the four
// panes from its creation to its end: 1 the catalogue ("目录"), 2 the literature notes
// ("文献笔记"), 3 the in-text search results ("文内搜索结果"), 4 the annotation set ("标注集"),
// and shows one of them under a pane tab strip (CCtrlPaneTab, id 111) with one tab per opened
// pane, in the order they were opened.
//
// Contract:
//   - ShowPane(kind, true) hides every pane, adds the kind's tab when it has none (selected),
//     and shows the kind's pane; a shown kind is only selected again. ShowPane(kind, false)
//     and HidePane remove the kind's tab; when it was the selected one its successor (the
//     next tab, or the previous for the last) is selected and its pane shown. The pane of a
//     removed tab stays (its window hidden when another pane shows). Kinds outside 1 to 4
//     only hide every pane.
//   - Only the close button of a tab tells the owner: the kind's callback with its closing
//     arguments (1: 0, 1; 2: none; 3: 0, 0; 4: "", 0, 1), after the tab is gone.
//   - ClearPanes empties every pane, in kind order, and keeps the tabs.
//   - The strip is 25 pixels high when made and 22 after every size change; the panes take
//     the rest of the client area under it.
//   - A callback setter keeps the callback and hands a copy to its pane; the kind-specific
//     calls do nothing when the pane is missing.
// Everything runs on the window's thread.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/OwerDrawControl/CtrlPaneTab.h"
#include "Code/VemoLumio/Panes/PaneHosts.h"
#include "Code/VemoLumio/Panes/WndLiteratureSearch.h"
#include "Code/VemoLumio/Panes/WndNoteSets.h"
#include "Platform/Windows.h"

class CWndCatalogContainer {
public:
    static constexpr UINT kTabId = 111;

    CWndCatalogContainer() = default;
    virtual ~CWndCatalogContainer();
    CWndCatalogContainer(const CWndCatalogContainer&) = delete;
    CWndCatalogContainer& operator=(const CWndCatalogContainer&) = delete;

    virtual HWND Create(HWND parent);
    HWND GetHwnd() const { return m_hWnd; }
    // The reader's catalogue for the catalogue pane: its answer, 0 without the pane.
    virtual int SetCatalog(IUnknown* catalog);
    virtual void GetLiteratureNote(std::shared_ptr<ILiteratureNote>& note);
    virtual void ShowSearchResults(const std::wstring& keyword, const std::vector<std::shared_ptr<SSearchHit>>& hits);
    virtual void HidePane(int kind);
    virtual void SetSearchCallback(std::function<int(int event, int value)> callback);
    virtual void SetCatalogCallback(std::function<int(int value, int event)> callback);
    // Where on its page a catalogue entry the user chose leads (page, left, top in 1/7200 inch,
    // -1 for one not given), after the catalogue callback's (page, 2).
    void SetCatalogPlaceCallback(std::function<int(int page, int left, int top)> callback);
    virtual void SetNoteCallback(std::function<int()> callback);
    virtual void SetNoteSetsCallback(std::function<int(const std::wstring& id, int comment, int event)> callback);
    virtual void LoadNoteSets(IDispatch* reader);
    virtual void OnNoteSetChanged(IDispatch* reader, int action, IUnknown* annotation);
    virtual void ClearPanes();
    void ShowPane(int kind, bool show);
    HWND GetNotePaneWnd();

    // The kind has a tab.
    bool IsPaneShown(int kind) { return m_tab.m_hWnd && m_tab.FindKind(kind) >= 0; }
    bool AnyPaneShown() { return m_tab.m_hWnd && m_tab.GetItemCount() > 0; }
    // The annotation-set pane lists the reader's annotations again.
    void RefreshNoteSets(IDispatch* reader) { LoadNoteSets(reader); }
    // Runs the catalogue owner's callback as the pane does (value, event): its answer, 0
    // without one.
    int NotifyCatalog(int value, int event) { return m_fnCatalog ? m_fnCatalog(value, event) : 0; }
    // The close button of the kind's tab pressed (what the strip's notice does).
    void CloseTab(int kind);

    static const wchar_t* PaneTitle(int kind);
    View::IPaneCommon* Pane(int kind) const;
    template <class T>
    T* PaneAs(int kind) const {
        return dynamic_cast<T*>(Pane(kind));
    }
    OwerDrawControl::CCtrlPaneTab& Tabs() { return m_tab; }
    // The kind of the pane shown now (0 none).
    int CurrentKind() const;

private:
    friend LRESULT CALLBACK View::ObjectWndProc<CWndCatalogContainer>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    std::shared_ptr<View::IPaneCommon> CreatePane(int kind);
    void Layout();
    void OnTabClosed(int pos);

    HWND m_hWnd = nullptr;
    OwerDrawControl::CCtrlPaneTab m_tab;
    std::map<int, std::shared_ptr<View::IPaneCommon>> m_panes;
    std::shared_ptr<View::IPaneCommon> m_spCurrent;
    int m_nTabHeight = OwerDrawControl::CCtrlPaneTab::kCreatedHeight;
    std::function<int(int, int)> m_fnCatalog;
    std::function<int(int, int, int)> m_fnCatalogPlace;
    std::function<int()> m_fnNote;
    std::function<int(int, int)> m_fnSearch;
    std::function<int(const std::wstring&, int, int)> m_fnNoteSets;
};
