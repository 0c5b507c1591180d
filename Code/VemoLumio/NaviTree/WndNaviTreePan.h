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
// Lifetime: the constructor attaches the pane's two notice sinks (the data layer's
// IZyDataNotice and, when the process runs one, the web-service client's IWebServiceNotify),
// sets the tree's event sink and
// starts the pool; the destructor detaches both sinks first, then shuts the pool down (waiting
// up to the pool's 36,000 ms for the worker) and destroys the window. Requests may be queued
// before the window exists; their results reach it only as messages to the handle they carry.
//
// The pane observes data notices (IZyDataNotice, attached while it lives) and keeps the tree in
// step with them (TreeNotices.cpp): captions and counts directly, lists re-read by the worker.
// A changed count repaints only its node's row, and nothing while the node is not shown; unit
// and folder nodes are found through indexes checked on use.
// Notices about units not in the pane's unit list, or of another user, change nothing.
//
// Menus and commands (TreeMenus.cpp): a right click shows the node kind's menu; the chosen
// command goes to the parent window (the workspace) as WM_COMMAND with m_bMenuCommand set,
// so that the pane's own handlers (ProcessCommand) act on the right-clicked node. Commands
// carried out by other parts of the program go through the command handler (SetCommandHandler).
// Edits (TreeEdits.cpp): the name rules, in-place renaming, new and deleted folders, opening
// and closing units, the web-sync flag. The exit state (ExitState.h) is reopened on
// WM_TREEOPENLASTREAD when the pane is asked to (SetReopensExitState); the main window's tab
// view reopens it by itself.

#include <functional>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/NetCourier/IWebServiceNotify.h"
#include "Code/VemoLumio/NaviTree/TreeMessages.h"
#include "Code/VemoLumio/NaviTree/UIRefreshHelper.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/System/ThreadPool.h"

class CWndNaviTreePan : public IZyDataNotice, public OwerDrawControl::INaviTreeEvent, public IWebServiceNotify {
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
    // The units shown in the tree, in the list's order.
    const std::vector<std::wstring>& VunList() const { return m_vecVunGuid; }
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
    void OnContextMenu(HTREEITEM item, int x, int y) override;
    void OnEndLabelEdit(HTREEITEM item, const std::wstring& caption) override;

    // ---- Menus and commands (TreeMenus.cpp) ----
    // The context menu of the node (null when its kind has none, it has no record, or its bin
    // is empty); the caller destroys it.
    HMENU BuildContextMenu(HTREEITEM item);
    // The clipboard holds literature entries that may be pasted on the node.
    bool CanPaste(HTREEITEM item);
    // Sends the command to the parent window as a menu choice does (m_bMenuCommand set meanwhile).
    void DispatchMenuCommand(UINT id);
    // The pane's command map: true when the id is one of the pane's (result: its handler's).
    bool ProcessCommand(UINT id, LRESULT& result);
    // Commands of the pane's map carried out by other parts of the program (adding files,
    // the folder import, the clipboard, reference import and the exports), with the node
    // they act on; answers the handler's result.
    using CommandHandler = std::function<LRESULT(UINT id, const SItemData& node)>;
    void SetCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }
    // Whether a command may run now (unset: every one); the menus grey the others.
    using CommandEnabled = std::function<bool(UINT id)>;
    void SetCommandEnabled(CommandEnabled enabled) { m_commandEnabled = std::move(enabled); }
    void OnRename();
    void OnOpenVun();

    // ---- Edits (TreeEdits.cpp) ----
    // The name rules of units and folders; a refused name is told in a message box.
    static bool CheckVunName(const std::wstring& name);
    static bool CheckFolderName(const std::wstring& name);
    void OnNewFolder();
    void OnDelete();
    void OpenVun(const std::wstring& vunGuid, int value);
    int CloseVun();
    int SetVunSynced(int flag);
    // The folder of the sync tree's "Literature" whose name ends with the unit GUID ("" none).
    std::wstring FindVunLiteratureFolder(const std::wstring& vunGuid, const std::wstring& user);

    // ---- Data notices (TreeNotices.cpp) ----
    void OnAddVunNotice(std::shared_ptr<SVunInfo> vun, int value) override;
    void OnNotice10148(std::shared_ptr<SVunInfo> vun, int value) override;
    void OnUpdateVunNotice(std::shared_ptr<SVunInfo> vun, Text user) override;
    void OnUpdateVunPosNotice(Text vunGuid, Text afterGuid, int select, int value) override;
    void OnRecycleVunNotice(Text vunGuid, Text user) override;
    void OnNotice10155(Text vunGuid, Text user) override;
    void OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) override;
    void OnUpdateCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) override;
    void OnDeleteCategoryNotice(Text folderGuid, Text parentGuid, Text vunGuid, Text user) override;
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo>) override {}
    void OnDownloadLiteratureNotice(std::shared_ptr<SLiteratureInfo>, Text) override {}
    void OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo> liter, Text folderGuid, Text vunGuid) override;
    void OnAddCategoryLiteraNotice(std::shared_ptr<SLiteratureInfo> liter, Text folderGuid, Text vunGuid) override;
    void OnDeleteLiteratureNotice(Text literGuid, Text vunGuid, Text user, Text folderGuid) override;
    void OnNotice10170(Text literGuid, Text vunGuid, Text user, Text folderGuid) override;
    void OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts labels, Text vunGuid, Text user) override;
    void OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) override;
    void OnDownloadNoteNotice(Text vunGuid, Text user) override;
    void OnNotice10178(Text vunGuid) override;
    void OnDeleteNoteNotice(Text noteGuid, Text vunGuid, Text user, int n) override;
    void OnAddLabelNotice(Text label, Text noteGuid, Text vunGuid, Text user) override;
    void OnLabelChangedNotice(Text label, Text noteGuid, Text vunGuid, Text user) override;
    void OnDeleteLabelNotice(Text label, Text noteGuid, Text vunGuid, Text user) override;
    void OnDownloadDeleteLabelNotice(Text label, Text noteGuid, Text vunGuid, Text user) override;
    void OnRestoreRecycleNoteNotice(Text noteGuid, Text vunGuid) override;
    void OnDeleteRecycleNoteNotice(Text noteGuid, Text vunGuid, Text user) override;
    void OnNotice10193(Text itemId, Text vunGuid, Text user) override;
    void OnRecycleItemNotice(Text itemId, Text vunGuid, Text user, int n) override;
    void OnRestoreRecycleItemNotice(Text itemId, Text vunGuid, Text user) override;
    void OnReLoadTree(int flag, Text text) override;
    void OnNotice10197(std::shared_ptr<SNoteInfo> note) override;
    void OnSolveConflictNotice(Text text, Text vunGuid) override;

    // ---- Exit state ----
    // The record stored for the user (kind 0 with empty GUIDs when there is none or it does
    // not decode); reopened on WM_TREEOPENLASTREAD by handing it to the frame when
    // SetReopensExitState(true) was called.
    SItemData ReadExitState(const std::wstring& user);
    void OnOpenLastRead();
    HTREEITEM FindFolderNode(const std::wstring& vunGuid, const std::wstring& folderGuid);
    // The unit's node, open or closed, among the units (null when it has none).
    HTREEITEM FindUnitNode(const std::wstring& vunGuid);
    void SetReopensExitState(bool reopen) { m_reopenExitState = reopen; }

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
    // Edits and notices.
    void RenameFolder(HTREEITEM item, SItemData& data, const std::wstring& caption);
    void RenameVun(HTREEITEM item, SItemData& data, const std::wstring& caption);
    void DeleteNodeSelectingNext(HTREEITEM item);
    bool IsThesisCaption(const std::wstring& caption) const;
    // Label counts: each label's node gets the data server's count; `dropEmpty` deletes a user
    // label's node whose count is 0; `insertMissing` adds a node for a label that has none.
    void RecountLabels(const std::wstring& vunGuid, const std::wstring& user, const std::vector<std::wstring>& labels,
                       bool dropEmpty, bool insertMissing);
    bool IsOtherUser(const std::wstring& user) const;
    LRESULT RunCommand(UINT id);

    HWND m_hWnd = nullptr;
    ISwitchboard* m_sb;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    OwerDrawControl::CCtrlNaviTree m_tree;
    int m_bNewFolderPending = 0;
    std::wstring m_sSelectVunGuid;
    std::vector<std::wstring> m_vecVunGuid;
    int m_bMenuCommand = 0;
    bool m_reopenExitState = false;
    // The folder nodes of each unit by folder GUID, for the notices (checked on use, rebuilt
    // for a unit when a folder is not found).
    std::unordered_map<std::wstring, std::unordered_map<std::wstring, HTREEITEM>> m_folderIndex;
    // The unit nodes found so far by unit GUID (checked on use, looked up again when stale).
    std::unordered_map<std::wstring, HTREEITEM> m_unitIndex;
    std::wstring m_user;
    CommandHandler m_commandHandler;
    CommandEnabled m_commandEnabled;

    SRefreshContext m_ctx;
    ATL::CThreadPool<CRefreshWorker> m_pool;
    INetCourier* m_courier = nullptr;  // the client the pane's web notices are attached to
    bool m_poolRunning = false;
    int m_pending = 0;
};
