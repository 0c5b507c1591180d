#pragma once
// View::CViewLiteratureList: the content view of an open unit (all its literature), a folder,
// TempRead and BroswerImport. Its client area holds the list control IGridView (columns of
// the list named by skin string 40061) under a header strip of skin string 40007 pixels with
// the search bar (skin window 900106: field chooser 900107, search edit 900108, clear button
// 900109 shown only with text, search mark 900110 shown only without, hint line 900111).
// Typing filters on every change; clearing reloads the whole list.
//
// The list state of every (unit, item) shown is kept in CGlobalRes::m_mapItemSort for the
// life of the process (sort, scroll position, selection, focused row, search field and
// text): ShowItem stores the state of the item left and restores the state of the item shown;
// an item never shown before starts unfiltered and unsorted. The search text is stored on
// every departure and cleared when another item is shown, so a later change of the search
// field never filters by a text the field no longer shows.
//
// The folder argument handed to the list and the data layer is empty for an open unit and
// the item's sObjGuid otherwise (the built-in units' own names for TempRead and BroswerImport).
//
// The context menu, its commands, the clipboard of copied literature and the keyboard filter
// (Ctrl+A, Ctrl+C, Ctrl+V, Del) are in ListCommands.cpp. The per-row queries the menu and the
// frame's command states need (full text missing, web link present) are answered from one
// batch per selection and cached until the selection or the rows change.
//
// Everything runs on the user-interface thread.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/GridView/IGridView.h"
#include "Header/NetCourier/IWebServiceNotify.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

struct SHDRAGIMAGE;

// The stored list state of one (unit, item).
struct SItemSortData {
    int nType = 0;
    std::wstring sObjGuid;
    std::wstring sVunGuid;
    int nSortColumn = -1;
    int nSortOrder = 0;
    int nScrollX = 0;
    int nScrollY = 0;
    std::wstring sFocusGuid;
    std::wstring sSearchText;
    int nSearchField = 0;
    std::set<std::wstring> setSelected;
};

namespace View {

// Ids of the search bar and its controls; the commands of the list's menu.
enum : int {
    kSearchBarWindow = 900106,
    kSearchField = 900107,
    kSearchEdit = 900108,
    kSearchClear = 900109,
    kSearchMark = 900110,
    kSearchHint = 900111,
};
enum : UINT {
    kCmdExportFullText = 32920,
    kCmdAttachFullText = 32921,
    kCmdDownloadFullText = 32870,
    kCmdOpen = 32922,
    kCmdUpdateRecord = 32923,
    kCmdInsertToWord = 32924,
    kCmdOpenLink = 32925,
    kCmdLocateInFolder = 32926,
    kCmdLocateOnDisk = 32927,
    kCmdExportRecords = 32928,
    kCmdExportNotes = 32979,
    kCmdDelete = 32929,
    kCmdCopy = 32930,
    kCmdCut = 32971,
    kCmdPaste = 32931,
    kCmdProperties = 32932,
    kCmdDuplicatesInUnit = 32951,
    kCmdDuplicatesAcrossUnits = 32952,
    kCmdSelectAll = 32933,
    kCmdInvertSelection = 32934,
};

class CViewLiteratureList : public IViewCommon, public CMessageFilter, public IZyDataNotice, public IWebServiceNotify {
public:
    CViewLiteratureList();
    ~CViewLiteratureList() override;

    HWND GetHwnd() override { return m_hWnd; }
    HWND Create(HWND parent) override;
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Rows follow the data notices while the view is shown: literature added to the shown
    // folder (to any folder for a unit, TempRead and BroswerImport) gets its row; literature
    // taken out of the shown folder loses it (in a unit's list only once no folder of the unit
    // holds it, and not when the data server cannot say); a deleted folder reloads a unit's list.
    void OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo> liter, const std::wstring& folderGuid,
                               const std::wstring& vunGuid) override;
    void OnDeleteLiteratureNotice(const std::wstring& literGuid, const std::wstring& vunGuid,
                                  const std::wstring& user, const std::wstring& folderGuid) override;
    void OnDeleteCategoryNotice(const std::wstring& a, const std::wstring& b, const std::wstring& vunGuid,
                                const std::wstring& d) override;
    void SelectLiterature(const wchar_t* literGuid);
    // Puts the text into the search edit and searches as typing it does.
    void SetSearchText(const std::wstring& text);

    // The pop-up menu for the current selection (the caller destroys it).
    HMENU BuildContextMenu();
    // Runs a command of the menu as WM_COMMAND does.
    void OnCommand(UINT id);

    // Queries of the menu and the frame.
    BOOL HasSelectionWithoutFullText();
    BOOL HasSelectionWithLink();
    BOOL CanPaste();
    BOOL UpdateCommandStates();

    // The full-text commands (ListFullText.cpp): the selection's files into a folder (32920),
    // a chosen file attached to the one selected record (32921), missing full texts handed
    // to the download service or the retrieval browser (32870).
    void ExportContent();
    void ImportLitera();
    void DownloadFullText();
    // The export folder the user picks, ending in one backslash; "" when cancelled.
    std::wstring ChooseExportFolder();
    // The folder picker's callback: OK only for a folder on a drive of type 1 to 3.
    static int CALLBACK BrowseFolderCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);
    static bool IsExportDriveType(UINT type);
    // The attach dialog's filter: all five document types, then each on its own (label and
    // pattern texts, each ended by a zero, the list by an empty one).
    static std::wstring AttachFilter();
    // The attach dialog ("选择 “TITLE” 的全文", owned by the active window, the filter above, the
    // file that must exist): the chosen path, "" when cancelled.
    static std::wstring ChooseFullTextFile(const std::wstring& title);
    // The two host names of the maker's literature site (settings "Download",
    // "LiteratureSite1" and "LiteratureSite2").
    static std::vector<std::wstring> LiteratureSiteHosts();
    // A row without a link, or with a link on one of the hosts (followed by "/", any case),
    // goes to the download service; the others to the retrieval browser.
    static bool GoesToDownloadService(const std::wstring& link, const std::vector<std::wstring>& hosts);

    // The records whose metadata update the lock flags and the answers allow, per unit.
    std::map<std::wstring, std::set<std::wstring>> CollectUpdateSets();

    IGridView* GridView() const { return m_spGridView.get(); }
    HWND GridWindow() const { return m_hGridWnd; }
    HWND SearchBar() const { return m_hSearchBar; }
    std::shared_ptr<Oru::IUIWindow> SearchBarWindow() const { return m_spSearchBar; }
    const std::wstring& SearchText() const { return m_strSearch; }
    int ItemType() const { return m_nItemType; }
    // The folder argument of the shown item.
    std::wstring FolderArgument() const;
    // How many row queries of the data server the cached answers saved from being asked
    // again, and how many were asked (for tests and benchmarks).
    int QueriesAsked() const { return m_nQueriesAsked; }

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewLiteratureList>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    int OnCreate();
    void OnSize();
    void OnPaint();
    void OnContextMenu(int x, int y);
    int OnSearchBarEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM lParam);
    // The list control's notifications and the data notices (ListNotifications.cpp).
    int OnListNotify(std::wstring key, EListCtrlNotify kind, unsigned int a, int b);
    // A row edited in place: its changed fields read back from the list and stored.
    int StoreEditedRecord(const std::wstring& key);
    // Whether a data notice of the unit concerns this view now (window shown, same unit).
    bool TakesNoticeOf(const std::wstring& vunGuid) const;
    void SearchList(const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    void FilterList();
    void StoreState();
    void RestoreState();
    void ResetSearchBar();
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id);
    int SelectedCount(GridKeyMap* keys = nullptr);
    void InvalidateRowCache() { m_rowCache.clear(); }

    // Commands (ListCommands.cpp).
    void OpenFullTexts();
    void OpenLiterature(const std::wstring& literGuid);
    void LocateInFolder();
    void LocateOnDisk();
    void OpenSourceLinks();
    void OpenLink(const std::wstring& literGuid);
    void UpdateRecordInfo();
    void InsertToWord();
    void ExportRecords();
    void ExportNotes();
    void CheckDuplicates(bool acrossUnits);
    void ShowProperties();
    void DeleteSelected();
    // The clipboard entries of the selection, as Copy and a drag of rows give them.
    ClipBrdItems SelectedClipItems();
    void CopySelected();
    void CutSelected();
    // Dragging rows (ListDrag.cpp): the list asks the view (its notify window) whether a point
    // takes dragged rows; the first ask of a drag ends the list's own drag and starts the
    // drag of the selection's entries in the literature format, to any window that takes them
    // (the navigation tree of this program or of another). The list's drop is not used.
    static constexpr UINT kRowDragOver = 3000, kRowDrop = 3005;
    LRESULT OnRowDragOver();
    void ListenForRowDrags();
    // The drag-image helper asks with the registered "ShellGetDragImage" (lParam the
    // SHDRAGIMAGE): the list's picture of the selected rows; 0 when nothing is selected.
    static UINT DragImageMessage();
    LRESULT OnGetDragImage(SHDRAGIMAGE* image);
    bool m_bRecordDrag = false;
    void PasteLiterature();

    // Per-row answers of the data server for the current selection, asked once per row.
    struct SRowFacts {
        bool askedFile = false, needFile = false;
        bool askedLink = false, hasLink = false;
    };
    SRowFacts& Facts(const std::wstring& vun, const std::wstring& guid);
    void AskNeedFileBatch(const GridKeyMap& keys);

    HWND m_hWnd = nullptr;
    std::shared_ptr<IGridView> m_spGridView;
    HWND m_hGridWnd = nullptr;
    std::shared_ptr<Oru::IUIFactory> m_spUIFactory;
    int m_nHeaderHeight = 35;
    int m_nLeftMargin = 10;
    std::wstring m_strSearch;
    int m_nSearchMode = 2;
    std::wstring m_sVunGuid;
    std::wstring m_sObjGuid;
    BOOL m_bSkipEditChange = FALSE;
    std::shared_ptr<SItemData> m_spItem;
    int m_nItemType = 0;
    std::shared_ptr<Oru::IUIWindow> m_spSearchBar;
    HWND m_hSearchBar = nullptr;
    bool m_attached = false;
    bool m_courier = false;
    std::map<std::pair<std::wstring, std::wstring>, SRowFacts> m_rowCache;
    int m_nQueriesAsked = 0;
};

}  // namespace View
