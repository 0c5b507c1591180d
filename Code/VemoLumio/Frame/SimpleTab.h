#pragma once
// CSimpleTab: the main window's workspace tabs and what lies below them. Tab 0 "功能导航"
// (kind 29) shows the navigation tree with the view of the selected node, tab 1 "检索" (kind
// 31) the search; further tabs show one literature record each (kind 4), the compare reading
// (27) and the mind map (32). Both fixed tabs carry the no-close mark and stay; there is at
// most one tab per item identity (kind, unit GUID, object GUID, compared exactly); search and
// mind-map tabs are never closed by the close commands.
//
// The frame creates it, places it (Layout), chains its messages into it and hands it every item
// to show (ShowItem); a tab the user selects goes back to the frame through
// CGlobalRes::SendNotifyToFrame, so everything shown passes the frame's one entry. Messages it
// does not handle go on to the workspace view. Data notices close the tabs of deleted units,
// folders and records; bus type 9 closes the compare tab, type 10 (a unit renamed) closes the
// unit's tabs and moves its literature folder to the new name. User-interface thread only.
//
// Compare reading (command 32896 "对比阅读"): the records picked in the literature chooser
// ("选择对比文献", at most two) go to the one compare view the tab set owns, whose window is
// made at the first comparison over the frame's client area below the strip (full width) and
// then kept; the usage record 83 carries their titles, each followed by "|", and an item of
// kind 27 sent to the frame adds the tab "对比阅读", which shows the view. The view is hidden
// whenever another item is shown and placed again when its tab comes back. A cancelled
// chooser (or no record picked) changes nothing.

#include <memory>
#include <string>

#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"
#include "Code/VemoLumio/Frame/SimpleTabView.h"
#include "Code/VemoLumio/Views/ReadCompare.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Header/Switchboard/ZyMoudle.h"

class CSimpleTab : public IZyMoudleNotify, public IZyDataNotice {
public:
    static constexpr UINT kCloseCurrent = 33004, kCloseOthers = 33000, kCloseAll = 33001, kCloseLeft = 33002,
                          kCloseRight = 33003, kCloseVun = 34000, kReadCompare = 32896;
    // Scroll buttons, a close button on every tab but the pinned ones, rounded, dragging and
    // tooltips.
    static constexpr DWORD kStripStyle = 0x4435;

    CSimpleTab();
    ~CSimpleTab();
    CSimpleTab(const CSimpleTab&) = delete;
    CSimpleTab& operator=(const CSimpleTab&) = delete;

    void Create(HWND parent, const RECT& rect, int stripHeight, UINT id);
    int ShowItem(const std::shared_ptr<SItemData>& item, int mode);
    void Layout(int left, int top, int right, int bottom);
    void CloseTabs(const std::wstring& vunGuid, const std::wstring& literGuid);
    void SaveExitState();
    int LoadVuns(int startMode) { return m_view.LoadVuns(startMode); }
    void OnReadCompare();

    // A literature tab's text: the title, or its first 12 characters and " ..." when it is
    // longer than 15 characters.
    static std::wstring LiteratureTabText(const std::wstring& title);

    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override;
    void OnDeleteVunNotice(const std::wstring& vunGuid, const std::wstring& user) override;
    void OnNotice10154(const std::wstring& vunGuid, const std::wstring& user) override;
    void OnVunChangedNotice(const std::wstring& vunGuid, const std::wstring& user) override;
    void OnDeleteCategoryNotice(const std::wstring& vunGuid, const std::wstring& folderGuid, const std::wstring& c,
                                const std::wstring& d) override;
    void OnDeleteLiteratureNotice(const std::wstring& literGuid, const std::wstring& vunGuid,
                                  const std::wstring& folderGuid, const std::wstring& d) override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

    OwerDrawControl::CCtrlViewTab& Strip() { return m_strip; }
    CSimpleTabView& View() { return m_view; }
    ::View::CReadCompareSplit& Compare() { return m_compare; }
    UINT StripId() const { return m_id; }

private:
    int AddOrSelectTab(const std::shared_ptr<SItemData>& item, const std::wstring& text, const std::wstring& tip,
                       bool mayAdd);
    int FindTab(const SItemData& item);
    void CloseTab(int index);
    static bool Kept(const SItemData* item);
    void OnTabCloseCommand(UINT id);
    LRESULT OnNotify(NMHDR* hdr);
    // The compare view's place: the parent's client area from the strip's bottom down.
    RECT CompareArea() const;

    HWND m_parent = nullptr;
    int m_height = 25;
    RECT m_rect{0, 0, 0, 0};
    UINT m_id = 121;
    OwerDrawControl::CCtrlViewTab m_strip;
    CSimpleTabView m_view;
    ::View::CReadCompareSplit m_compare;
};
