#pragma once
// CWndNaviTreePan: the navigation pane, a child window holding the navigation tree of the
// signed-in user. It creates the owner-drawn tree (CCtrlNaviTree), builds the fixed top nodes
// ("学习单元", TempRead, BroswerImport, the recycle bin with its three bins), queues the
// loading of the units to its refresh pool (one CRefreshWorker thread) and applies what the
// worker sends back as the registered messages of TreeMessages.h. A node the user chooses is
// handed to the main frame (CGlobalRes::SendNotifyToFrame, message WM_USER+1002).
//
// Everything but the worker runs on the thread that created the window. Unit GUIDs (and the
// GUIDs of folders and records) are upper-cased where they enter the pane (its operations,
// the messages' records), so GUIDs in another case, as web sync may give them, name the same
// nodes; "TempRead", "BroswerImport" and label captions are kept as they are.
//
// Shutdown (also on WM_DESTROY and in the destructor) sets the worker's cancel flag and waits
// for the pool while it keeps serving the messages the worker sends, so a worker waiting for
// an answer never blocks it; no thread is terminated. Messages handled after the cancel free
// their records and change nothing.
//
// The pane observes data notices (IZyDataNotice, attached while it lives); what it does with
// them belongs to the tree's update handling, not here yet (every operation keeps its empty
// default).

#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/NaviTree/TreeMessages.h"
#include "Code/VemoLumio/NaviTree/UIRefreshHelper.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/System/ThreadPool.h"

class CWndNaviTreePan : public IZyDataNotice, public OwerDrawControl::INaviTreeEvent {
public:
    // The data middle layer the pane and its worker read through (null: no data, the tree
    // keeps its fixed nodes); the skin from CGlobalRes.
    explicit CWndNaviTreePan(ISwitchboard* sb);
    ~CWndNaviTreePan();
    CWndNaviTreePan(const CWndNaviTreePan&) = delete;
    CWndNaviTreePan& operator=(const CWndNaviTreePan&) = delete;

    HWND Create(HWND parent, const RECT& rect, UINT id = 0);
    HWND GetHWND() const { return m_hWnd; }
    OwerDrawControl::CCtrlNaviTree& Tree() { return m_tree; }

    // The user whose units are loaded (default: ZySysUser's).
    void SetUser(const std::wstring& user) { m_user = user; }
    std::wstring User() const;

    void SetVunList(const std::vector<std::wstring>& guids);
    // Builds the fixed nodes and queues the loading of the units; nothing before the tree
    // window exists.
    void InitTree(bool openLastRead);
    void DeleteAllItems();
    // item 0: the current item (written back).
    SItemData* GetItemData(HTREEITEM& item);
    HTREEITEM GetCurrentItem();
    HTREEITEM GetParentItem(HTREEITEM item);
    HTREEITEM FindItem(const std::wstring& vunGuid, int kind, const std::wstring& objGuid);
    void SelectItemOf(SItemData* record);
    // Modes 0, 1, 3, 4 queue the unit's node (`value` becomes the request's mode), mode 2
    // moves the unit in the stored order; every mode remembers its GUID.
    void AddVunNode(const std::shared_ptr<SVunInfo>& unit, int value, int mode);
    void RemoveVun(const std::wstring& vunGuid, bool reload);
    void RefreshNoteNodes(const std::wstring& vunGuid, const std::wstring& user);
    void RefreshRecycleBin(const std::wstring& user, int binKind);
    bool IsKnownVun(const std::wstring& guid) const;
    bool IsVunClosed(const std::wstring& vunGuid);
    // The unit whose node is selected as soon as it is inserted.
    void SetSelectVunGuid(const std::wstring& guid);
    const std::wstring& SelectVunGuid() const { return m_sSelectVunGuid; }

    // Requests queued and not yet ended (0 once everything the worker posted was handled).
    int PendingRequests() const { return m_pending; }
    void Shutdown();

    // INaviTreeEvent.
    void OnSelChanged(HTREEITEM item) override;

    // A GUID as the pane keeps it (upper case; the built-in units' names unchanged).
    static std::wstring NormGuid(const std::wstring& guid);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnTreeItemInsert(STreeInsertData* data, LPARAM lParam);
    void OnTreeItemUpdate(STreeUpdateData* data);
    HTREEITEM OnGetTreeItem(int kind, STreeItemKey* key);
    void OnEditLabel(HTREEITEM item);
    void OnDeleteVun(std::wstring* guid);
    bool Queue(SRefreshRequest* request);
    HTREEITEM RootOfKind(int kind);
    HTREEITEM ChildOfKind(HTREEITEM parent, int kind, const std::wstring* vun);
    std::wstring Caption(int id) const;

    HWND m_hWnd = nullptr;
    ISwitchboard* m_sb;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    OwerDrawControl::CCtrlNaviTree m_tree;
    int m_bNewFolderPending = 0;
    std::wstring m_sSelectVunGuid;
    std::vector<std::wstring> m_vecVunGuid;
    int m_bMenuCommand = 0;
    std::wstring m_user;

    SRefreshContext m_ctx;
    ATL::CThreadPool<CRefreshWorker> m_pool;
    bool m_poolRunning = false;
    int m_pending = 0;
};
