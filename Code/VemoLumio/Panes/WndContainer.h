#pragma once
// CWndContainer: the content area of the main window. It turns a selected navigation item
// into its content view (CreateView by the item kind's view type), keeps each view once made
// (one per item kind; one reading view per literature and unit), shows exactly one at a time
// over its whole client rectangle and hides the others.
//
// ShowView: a null item does nothing; kind 27 leaves the current view as it is; a kind
// without a view, or whose view this program does not make yet, shows nothing and empties the
// current view. A view already shown gets ShowItem again (it re-reads the item). Commands the
// frame does not handle (WM_COMMAND sent to the host) go on to the current view's window.
// Everything runs on the window's thread.
//
// Kind 25 (the scholar search page) has two citation search views, one per search source (3
// and 4), each with an item of its own; the shown item's nCount picks the view, and its search
// text goes to that view once.
//
// Not here yet: the tab strip over the two search views; the retrieval pages (kinds 31 and 32)
// are made when first shown, not with the window.

#include <map>
#include <memory>
#include <string>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/GridView/IGridView.h"
#include "Platform/Windows.h"

class CWndContainer {
public:
    CWndContainer() = default;
    ~CWndContainer();
    CWndContainer(const CWndContainer&) = delete;
    CWndContainer& operator=(const CWndContainer&) = delete;

    HWND Create(HWND parent, const RECT& rect);
    HWND GetHWND() const { return m_hWnd; }

    void ShowView(SItemData* item, const wchar_t* extra);
    // Drops kept reading views: both empty every one; unit empty the literature's; literature
    // empty the unit's under every literature (and literature entries left empty).
    void CloseReadingViews(const std::wstring& literGuid, const std::wstring& vunGuid);
    void SaveAllReadingStates();
    // The current literature list's selection (unchanged when another view is current).
    void GetSelectedLiteratureKeys(GridKeyMap& keys);
    // Selects the row of the literature in the folder list when that is the current view.
    void SelectLiteratureInList(const std::wstring& literGuid);

    std::shared_ptr<View::IViewCommon> CurrentView() const { return m_current; }
    std::shared_ptr<View::IViewCommon> ViewOfKind(int kind) const;
    // The citation search view of a source (3 or 4), null before kind 25 was first shown.
    std::shared_ptr<View::IViewCommon> SearchView(int source) const;
    size_t ViewCount() const { return m_views.size(); }

private:
    friend LRESULT CALLBACK View::ObjectWndProc<CWndContainer>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void HideAllViews();
    void OnSize();
    std::shared_ptr<View::IViewCommon> ShowSearchPage(const SItemData& item);

    HWND m_hWnd = nullptr;
    std::map<int, std::shared_ptr<View::IViewCommon>> m_views;
    std::map<std::wstring, std::map<std::wstring, std::shared_ptr<View::IViewCommon>>> m_readingViews;
    std::shared_ptr<View::IViewCommon> m_current;
    struct SSearchTab {
        std::shared_ptr<SItemData> item;
        std::shared_ptr<View::IViewCommon> view;
    };
    std::map<int, SSearchTab> m_searchTabs;  // by search source
    std::wstring m_recordedLiter, m_recordedVun, m_latestLiter, m_latestVun;
};
