#pragma once
// The recycle-bin views of the navigation tree's bin nodes.
//
// View::CViewRecycleRoot (bin root): skin page 900119 (made at 800 x 700, then as large as the
// view) whose buttons 90085, 90086 and 90087 show the unit bin (21), the literature bin (22)
// and the note bin (20) through the main frame.
//
// View::CViewRecycleVun (unit bin) lists the units of the bin (request 10004): position (1),
// name (5), the time the unit went into the bin (19); row key the unit GUID, second key its
// user. View::CViewRecycleLiterature (literature bin) lists the bin items of every unit of the
// user (10002, then 10049 per unit): position within its unit (1), title or folder name (5),
// the place it came from (17), "文献" or "文献夹" (18), deletion time (19); row key the link
// key of a literature or the folder GUID, second key the unit GUID. Rows are inserted at their
// position within their unit, so a later unit's items come before an earlier one's; then
// column 19 is marked as the sort column. Both lists follow the data notices of every client
// (restore, delete for good, new bin items, changed titles), post their two selection command
// states to the main frame at every selection change, and run their batch commands in the
// progress window. Restoring items of a closed unit first asks whether to open the unit and
// opens those the user agreed to through the main frame.
//
// View::CViewRecycleNotes has no window: the note bin is shown by the note list.
//
// Everything runs on the user-interface thread.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/GridView/IGridView.h"
#include "Header/NetCourier/IWebServiceNotify.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Windows.h"

namespace View {

enum : UINT {
    kCmdRestoreLiterature = 32793,
    kCmdDeleteLiterature = 32794,
    kCmdRestoreAllLiterature = 32937,
    kCmdEmptyLiterature = 32938,
    kCmdRestoreAllVun = 32991,
    kCmdEmptyVun = 32992,
    kCmdRestoreVun = 32995,
    kCmdDeleteVun = 32996,
};

// The bins run their batch operations in the progress window CProgressDlg (operation number,
// the selection, its size, the owner: 0, 2, 3, 4 for literature, 10, 11, 12 for units) and ask
// the delete-for-good question with CDelFileTip unless "DelFileTip" is set. Tests may put
// their own runner and question in their place (empty: the progress window and CDelFileTip).
using BinOperationRunner = std::function<int(int operation, const GridKeyMap& selection, int count, HWND owner)>;
void SetBinOperationRunner(BinOperationRunner runner);
using DeleteQuestion = std::function<bool(HWND owner, int count)>;
void SetDeleteQuestion(DeleteQuestion question);

class CViewRecycleRoot : public IViewCommon {
public:
    CViewRecycleRoot() = default;
    ~CViewRecycleRoot() override;
    HWND GetHwnd() override { return m_hWnd; }
    HWND Create(HWND parent) override;
    std::shared_ptr<Oru::IUIWindow> Page() const { return m_spPage; }
    int OnControlEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM lParam);

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewRecycleRoot>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_spPage;
    HWND m_hPage = nullptr;
};

// What the two list views share: the list over the whole client area, the context menu, the
// selection recount and the commands' dispatch.
class CViewRecycleList : public IViewCommon, public IZyDataNotice {
public:
    ~CViewRecycleList() override;
    HWND GetHwnd() override { return m_hWnd; }
    HWND Create(HWND parent) override;

    // The pop-up menu for the current state, null when none is shown (the caller destroys it).
    HMENU BuildContextMenu();
    virtual void OnCommand(UINT id) = 0;
    IGridView* GridView() const { return m_spGridView.get(); }
    bool HasSelection() const { return m_bSelected; }

protected:
    CViewRecycleList(int configString, UINT restoreId, UINT deleteId, UINT restoreAllId, UINT emptyId,
                     const wchar_t* restoreAllText, const wchar_t* emptyText);
    int SelectedCount(GridKeyMap* keys = nullptr);
    // Recounts the selection, stores the flag and posts the two command states.
    void Recount();
    // Asks the question, then runs the operation over the selection.
    void DeleteSelected(int operation);
    int RunOperation(int operation, const GridKeyMap& selection, int count);
    std::wstring User() const;

    HWND m_hWnd = nullptr;
    std::shared_ptr<IGridView> m_spGridView;
    HWND m_hGridWnd = nullptr;
    std::shared_ptr<Oru::IUIFactory> m_spUIFactory;
    std::shared_ptr<SItemData> m_spItem;
    int m_nFlag = 0;
    bool m_bSelected = false;

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewRecycleList>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    int OnCreate();
    void OnSize();
    void OnContextMenu();
    int OnListNotify(std::wstring key, EListCtrlNotify kind, unsigned int a, int b);

    int m_nConfigString;
    UINT m_restoreId, m_deleteId, m_restoreAllId, m_emptyId;
    const wchar_t* m_restoreAllText;
    const wchar_t* m_emptyText;
    bool m_attached = false;
};

class CViewRecycleVun : public CViewRecycleList {
public:
    CViewRecycleVun();
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;
    void OnCommand(UINT id) override;

    void OnRecycleVunNotice(Text vunGuid, Text b) override;
    void OnDeleteVunNotice(Text vunGuid, Text b) override;
    void OnNotice10155(Text vunGuid, Text b) override;

private:
    void InsertVunRow(int position, const SVunInfo& vun);
    void AppendUnit(const std::wstring& vunGuid);
    void RestoreSelected();
};

class CViewRecycleLiterature : public CViewRecycleList, public IWebServiceNotify {
public:
    CViewRecycleLiterature();
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;
    void OnCommand(UINT id) override;

    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;
    void OnNotice10193(Text itemId, Text vunGuid, Text user) override;
    void OnRecycleItemNotice(Text itemId, Text vunGuid, Text user, int kind) override;

    // The closed-unit questions and the restore of the selection (command 32793).
    void RestoreSelected();
    const std::map<std::wstring, std::wstring>& LiteratureMap() const { return m_mapLiterature; }

private:
    // A row for the item; a literature link's record is read unless given (a link whose record
    // cannot be read gets no row).
    void InsertTrashRow(int position, const STrash& item, std::shared_ptr<SLiteratureInfo> record = nullptr);
    // The records of the unit's literature links by literature GUID, read in batches (one by
    // one from a data server without the batch request).
    std::map<std::wstring, std::shared_ptr<SLiteratureInfo>> ReadTrashRecords(
        const std::wstring& vunGuid, const std::vector<std::shared_ptr<STrash>>& items);
    bool IsLoadedUnit(const std::wstring& vunGuid) const;

    std::vector<std::shared_ptr<SVunInfo>> m_vuns;
    std::map<std::wstring, std::wstring> m_mapLiterature;  // row key -> literature GUID
    std::map<std::wstring, int> m_iconOfExtension;          // file icons by extension, per load
};

class CViewRecycleNotes : public IViewCommon {};

}  // namespace View
