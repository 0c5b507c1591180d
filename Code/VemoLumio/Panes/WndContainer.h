#pragma once
// CWndContainer: the content area of the main window. It turns a selected navigation item
// into its content view (CreateView by the item kind's view type), keeps each view once made,
// shows exactly one at a time sized to its client rectangle and hides the others.
//
// Contract:
// - Views by kind: the key is the item kind, so kinds of one view class (1 and 3) get views of
//   their own. The two retrieval pages (kinds 31 and 32) are made with the window; every other
//   view when first needed. Kind 27 hides everything and keeps the current view; a kind
//   without a view (7, 8, 9, 26, 29, any other) hides everything and empties it.
// - Reading views: one split reading view per (literature, unit) of kind-4 items; the same
//   pair shown again reuses its view.
// - Search page (kind 25): the tab strip (control 112, 25 pixels across the top) over two
//   citation search views, tab 0 "Vemo Scholar" (source 3), tab 1 "Vemo总库检索" (source 4),
//   both made on the first kind-25 item and never removed. The item's nCount names the tab to
//   select (-1 or unknown: the tab selected before); its search text is handed to that tab's
//   view once (a tab switch does not search again). The tabs cannot be closed.
// - Remembered position: when another view replaces a split reading view through the common
//   path (not the search page), the split view stores its document's position under the
//   recorded pair: the literature and unit of the reading view shown last.
// - CloseReadingViews (literature, unit): both empty drops every reading view; unit empty the
//   literature's views; literature empty that unit's view under every literature (and the
//   literature entries left empty); neither empty that one view (its literature entry stays).
//   The current view is not touched: a dropped current view stays shown until replaced.
// - Notify bus (attached for the host's lifetime): type 4 (SNotifyIntData) re-applies the
//   reading settings of every kept reading view; type 5 (SNotifyWStringData) searches the text
//   in the current view when it is a split reading view; anything else is ignored.
// - WM_COMMAND sent to the host (the frame's unhandled commands) goes on to the current view's
//   window; message 1124 with a text goes to the frame (SendFrameText).
// Everything runs on the window's thread.

#include <map>
#include <memory>
#include <string>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"
#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/GridView/IGridView.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Windows.h"

class CWndContainer : public IZyMoudleNotify {
public:
    static constexpr int kTabStripId = 112, kTabStripHeight = 25;
    static constexpr DWORD kTabStripStyle = WS_CHILD | 0x4450;

    CWndContainer();
    ~CWndContainer();
    CWndContainer(const CWndContainer&) = delete;
    CWndContainer& operator=(const CWndContainer&) = delete;

    HWND Create(HWND parent, const RECT& rect);
    HWND GetHWND() const { return m_hWnd; }

    void ShowView(SItemData* item, const wchar_t* extra);
    void CloseReadingViews(const std::wstring& literGuid, const std::wstring& vunGuid);
    void SaveAllReadingStates();
    // The current literature list's selection (unchanged when another view is current).
    void GetSelectedLiteratureKeys(GridKeyMap& keys);
    // Selects the row of the literature in the folder list when that is the current view.
    void SelectLiteratureInList(const std::wstring& literGuid);

    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override;

    std::shared_ptr<View::IViewCommon> CurrentView() const { return m_current; }
    std::shared_ptr<View::IViewCommon> ViewOfKind(int kind) const;
    // The citation search view of a source (3 or 4), null before kind 25 was first shown.
    std::shared_ptr<View::IViewCommon> SearchView(int source) const;
    // The kept reading view of the pair (null when none).
    std::shared_ptr<View::IViewCommon> ReadingView(const std::wstring& literGuid, const std::wstring& vunGuid) const;
    const std::map<std::wstring, std::map<std::wstring, std::shared_ptr<View::IViewCommon>>>& ReadingViews() const {
        return m_readingViews;
    }
    size_t ViewCount() const { return m_views.size(); }
    // Every view object the host keeps (by kind, reading, search tabs).
    size_t KeptViewCount() const;
    OwerDrawControl::CCtrlViewTab& TabStrip() { return m_tabs; }
    // The recorded pair (the reading view shown last).
    const std::wstring& RecordedLiterature() const { return m_recordedLiter; }
    const std::wstring& RecordedUnit() const { return m_recordedVun; }

private:
    friend LRESULT CALLBACK View::ObjectWndProc<CWndContainer>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void HideAllViews();
    void OnSize(int width);
    void ShowSearchPage(const SItemData& item, const wchar_t* extra);
    int FindTabByKey(int key);
    void ShowTabView(OwerDrawControl::CCtrlViewTabItem* tab);
    void OnTabSelChanging();
    void OnTabSelChange();
    void MakeCurrent(const std::shared_ptr<View::IViewCommon>& view);

    HWND m_hWnd = nullptr;
    OwerDrawControl::CCtrlViewTab m_tabs;
    bool m_buildingTabs = false;  // selection notices of the first inserts are not acted on
    std::map<int, std::shared_ptr<View::IViewCommon>> m_views;
    std::map<std::wstring, std::map<std::wstring, std::shared_ptr<View::IViewCommon>>> m_readingViews;
    std::map<int, std::shared_ptr<View::IViewCommon>> m_searchViews;  // by search-tab key
    std::shared_ptr<View::IViewCommon> m_current;
    std::wstring m_recordedLiter, m_recordedVun, m_latestLiter, m_latestVun;
};
