#pragma once
// CRefreshWorker: the worker of the navigation pane's refresh pool (one thread). It reads
// units, folders, counts and labels through the data middle layer and hands every change of
// the tree to the pane's window as a message (TreeMessages.h); it never touches the tree.
//
// Lookups and the insertions whose item it needs (units, fixed note nodes, folders) are sent
// and waited for; counts, states, label nodes, conflict nodes, closed units, expansion and
// editing are posted. Sends are timed (kSendTimeoutMs): a worker never waits forever for a
// user-interface thread that does not serve it. Once the context's cancel flag is set, a
// request stops at its next step, sends and posts nothing more and frees what it holds.
//
// Loading all units (request 0) starts one thread per open unit and joins them before the
// request ends; each reads its unit's folders with their counts in one request (level by level
// when the data server lacks it). After each request the worker posts requestDone to the pane.
//
// A failed data request leaves out what depends on it: no units, no sub-folders (logged), no
// count (nothing posted), no node.

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/NaviTree/TreeMessages.h"
#include "Header/Switchboard/ISwitchboard.h"

enum ERefreshRequest : int {
    eRefreshInitTree = 0,
    eRefreshAddVun = 1,
    eRefreshNoteConflict = 2,
    eRefreshAddLiterature = 3,
    eRefreshNoteNodes = 4,
    eRefreshRecycleCounts = 5,
    eRefreshRestoreItems = 6,
    eRefreshAddFolder = 7,
    eRefreshReloadVun = 8,
};

// A queued request (heap; the worker frees it). Fields after the head by kind:
//   0 openLastRead, root, user               1 vunName, vunGuid, user, root, mode, closed, sync
//   2 vunGuid                                3 vunGuid, folderGuid
//   4 vunGuid, user                          5 binKind (20, 21, 22, -1 all), user
//   6 user, vunGuid, folderGuid              7 startEditing, folder
//   8 vunGuid, user
struct SRefreshRequest {
    HWND hWnd = nullptr;
    int nRequest = 0;
    int openLastRead = 0;
    HTREEITEM root = nullptr;
    std::wstring user, vunName, vunGuid, folderGuid;
    int mode = 0, closed = 0, sync = 1, binKind = -1, startEditing = 0;
    std::shared_ptr<SLiteratureFolder> folder;
};

// What the pane shares with its worker (the pool's worker parameter).
struct SRefreshContext {
    ISwitchboard* sb = nullptr;
    std::atomic<bool> cancel{false};
    // The skin texts of the fixed nodes' captions, read on the user-interface thread.
    std::map<int, std::wstring> captions;
};

class CRefreshWorker {
public:
    typedef SRefreshRequest* RequestType;
    static constexpr UINT kSendTimeoutMs = 10000;

    BOOL Initialize(void* param);
    void Execute(SRefreshRequest* request, void* param, OVERLAPPED* overlapped);
    void Terminate(void* param);

    // The node map of a unit being built: key 1 the unit node, the note nodes by kind (the
    // three thesis label nodes under 9, 7 and 8).
    using NodeMap = std::map<int, HTREEITEM>;

private:
    void ExecuteInitTree(HWND wnd, const std::wstring& user, HTREEITEM root, int openLastRead);
    void ExecuteAddVun(const SRefreshRequest& r);
    void ExecuteNoteConflict(HWND wnd, const std::wstring& vun);
    void ExecuteAddLiterature(HWND wnd, const std::wstring& vun, const std::wstring& folder);
    void ExecuteRestoreFolder(const SRefreshRequest& r);
    void ExecuteAddFolder(const SRefreshRequest& r);
    void RemoveVunNode(HWND wnd, const std::wstring& vun);
    void BuildNoteNodes(HWND wnd, const std::wstring& vun, NodeMap& nodes, HTREEITEM unit);
    void LoadVunContent(HWND wnd, const std::wstring& vun, const std::wstring& user, const NodeMap& nodes,
                        bool check);
    void InitLiteratureFolder(HWND wnd, HTREEITEM parent, const std::wstring& folder, const std::wstring& vun,
                              const std::wstring& user, HTREEITEM first);
    // The unit's whole folder tree from one request, inserted in the order and places that
    // InitLiteratureFolder gives it level by level, each folder with its count. False when
    // the data server did not answer the request (nothing was inserted).
    bool LoadFolderTree(HWND wnd, HTREEITEM unit, const std::wstring& vun, const std::wstring& user);
    void BuildLabelNodes(HWND wnd, HTREEITEM labels, const std::wstring& vun, const std::wstring& user);
    void UpdateNoteCounts(const std::wstring& vun, const std::wstring& user, HWND wnd);
    void UpdateLabelCounts(const std::wstring& vun, const std::wstring& user, HWND wnd);
    void UpdateRecycleCounts(HWND wnd, const std::wstring& user, int kind);
    HTREEITEM GetVunInsertPos(HWND wnd, const std::wstring& vun, const std::wstring& user);

    // Message helpers: each takes the record and gives it to the pane, or frees it when the
    // message cannot reach the pane (or the request is cancelled).
    HTREEITEM SendInsert(HWND wnd, STreeInsertData* data, LPARAM lParam = 0);
    void PostInsert(HWND wnd, STreeInsertData* data);
    void PostUpdate(HWND wnd, const std::wstring& vun, const std::wstring& obj, int type, int op, int value);
    HTREEITEM GetTreeItem(HWND wnd, int kind, const std::wstring& vun, const std::wstring& obj);
    void Post(HWND wnd, UINT msg, WPARAM w, LPARAM l);
    bool Cancelled() const { return !m_ctx || m_ctx->cancel.load(std::memory_order_relaxed); }
    std::wstring Caption(int id) const;

    SRefreshContext* m_ctx = nullptr;
};
