#pragma once
// CSimpleTabView: the work area below the main tab strip: the navigation tree pane and the view
// host side by side in the inner splitter, and the literature property pane in the outer
// splitter (below them when MainSetting\UIDetailShowSet is "0" or missing, right of them
// otherwise). Which panes show depends on the kind of the item shown (ShowView). It loads the
// user's learning units into the tree (again when the data server announces itself while no
// unit could be read), stores the last shown node as the exit state at close and selects it
// again after the next start's tree load, and handles the texts of the notify port
// (NotifyDispatch.h) and the in-process bus types 0, 2, 3, 4, 6 and 8.
//
// Owned by value by the tab set; everything runs on the user-interface thread. Messages the
// tab set passes on reach ProcessWindowMessage: "IE ContextMenu", "WMU_DATASRV_START", the
// tree-node commands and queries (NodeCommands.cpp), then commands go on to the navigation
// pane's own map (whose clipboard, import and export commands CTreeCommands carries out for
// the pane) and last to the view host's current view.
//
// Tree-node commands act on the selected node (the right-clicked one while its menu's command
// runs) for the current user, with the view's parent as the owner of their dialogs; without a
// node they do nothing. WM_COMMAND 32774 "删除学习单元", 32776 "添加文献", 32781 "导出题录",
// 32784 "导出学习单元", 32789 "属性", 32790 "新建题录", 32860 "生成开题报告", 32890
// "新建笔记素材", 32935 "还原所有笔记", 32936 "清空笔记回收站", 32942 "导出所有笔记", 32953
// "学习单元内查重"; WM_USER+1005 (a BSTR record GUID to select in the shown list), +1006 (the
// selected tree item), +1007 (an item's parent, 0 for 0), +1008 (an item's SItemData, owned by
// the tree; null for 0), +1016 (a BSTR reference file to import into the selected unit or
// folder). A BSTR in wParam is freed here.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/Frame/LiteratureProp.h"
#include "Code/VemoLumio/Frame/MySplitter.h"
#include "Code/VemoLumio/Frame/NotifyDispatch.h"
#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Header/Switchboard/ZyMoudle.h"

// The tree queries of the other windows (see above).
constexpr UINT WM_USER_SELECTED_TREE_ITEM = WM_USER + 1006;
constexpr UINT WM_USER_PARENT_TREE_ITEM = WM_USER + 1007;
constexpr UINT WM_USER_TREE_ITEM_DATA = WM_USER + 1008;

class CTreeCommands;
class IBibliography;
class IDocBridge;
class IProperty;
struct SNoteInfo;

class CSimpleTabView : public IZyMoudleNotify, private INotifyTarget {
public:
    CSimpleTabView();
    ~CSimpleTabView();
    CSimpleTabView(const CSimpleTabView&) = delete;
    CSimpleTabView& operator=(const CSimpleTabView&) = delete;

    int Create(HWND parent, const RECT& rect);
    void Layout(const RECT& rect);
    void Show(bool shown);

    int ShowView(const std::shared_ptr<SItemData>& item, int mode);
    // The node an item shows: the navigation tab's item shows the tree's selected node (null
    // when none is selected), every other item itself.
    std::shared_ptr<SItemData> ShownNode(const std::shared_ptr<SItemData>& item);
    int ShowEmptyView();
    void SaveExitState(const std::shared_ptr<SItemData>& item);
    int LoadVuns(int startMode);
    LRESULT OnDataServerStart();
    int CloseVun(const std::wstring& vunGuid);
    void CloseReadingViews(const std::wstring& literGuid, const std::wstring& vunGuid);
    void OnVunRemoved(const std::wstring& vunGuid);
    int ReloadVun(const std::wstring& vunGuid, const std::wstring& user);
    bool DeleteLiterature(const std::wstring& literGuid, const std::wstring& vunGuid, const std::wstring& folderGuid);
    std::wstring GetCurSelUUid();

    // The exit state's node, once the tree has loaded what it needs (called when the thread is
    // idle); true while it still waits.
    bool RestorePending() const { return m_restore != nullptr; }
    void TryRestoreExitState();

    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override;
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

    // Where files named by the notify port go (the workspace's file opening); unset: logged.
    static void SetFileOpener(std::function<void(const std::wstring&)> opener);
    // Where the notify port's page saves (type 1) and note saves (type 0) go; unset: the web
    // capture's dialogs (ISaveHtml).
    using PageSaver = std::function<void(int type, const std::wstring& vunGuid, const std::wstring& folderGuid,
                                         const std::wstring& title, const std::wstring& url)>;
    static void SetPageSaver(PageSaver saver);

    CWndNaviTreePan& TreePane() { return m_tree; }
    // The navigation pane's commands carried out here (clipboard, imports, exports).
    CTreeCommands* TreeCommands() { return m_treeCommands.get(); }
    CWndContainer& ViewHost() { return m_host; }
    CMySplitterWindow& InnerSplitter() { return m_inner; }
    CMySplitterWindow& OuterSplitter() { return m_outer; }
    CWndLiteratureProp& PropertyPane() { return m_prop; }
    int DetailLayout() const { return m_detailLayout; }
    int PendingStartMode() const { return m_pendingStartMode; }
    bool AutoOpenDetails() const { return m_autoOpenDetails; }

    static UINT DataServerStartMessage();

    // What the tree-node commands call outside the main program's own code. An empty member
    // is the program's own: IBibliography::NewObj, IProperty::NewObj, vemo::lumio::NewDocBridge, the
    // note editor window (CWndNoteEdit) and the unit export command.
    struct SNodeServices {
        std::function<std::shared_ptr<IBibliography>()> bibliography;
        std::function<std::shared_ptr<IProperty>()> property;
        std::function<std::shared_ptr<IDocBridge>()> docBridge;
        // The note editor's modal run (owner, note, mode 1, labels it fills): 1 when saved.
        std::function<int(HWND, const std::shared_ptr<SNoteInfo>&, int, std::set<std::wstring>&)> noteEditor;
        // The whole unit export (save dialog, export, report) of the unit, over the owner.
        std::function<void(HWND, const std::wstring&)> exportVun;
    };
    static void SetNodeServicesForTests(SNodeServices services);
    // The tree-node commands and messages (see above): true when handled, lResult its answer.
    bool ProcessNodeCommand(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

private:
    // Tree-node commands (NodeCommands.cpp).
    void OnRecycleVun();
    LRESULT OnDatumAddLiterature();
    void OnExportLiterature();
    void OnExportVun();
    void OnVunProperty();
    void OnNewLiterature();
    void OnProposalSmith();
    void OnDatumNewNote();
    void OnRevertAllNotes();
    void OnDeleteAllNotes();
    void OnDatumExportAllNote();
    void OnFindVunDuplicates();
    void OnOpenZyn(BSTR path);
    static std::shared_ptr<IBibliography> NodeBibliography();

    // INotifyTarget.
    std::wstring CurrentUser() override;
    std::wstring RememberedLoginName() override;
    int ReadLiterature(const std::wstring& vunGuid, const std::wstring& user, const std::wstring& literGuid,
                       std::shared_ptr<SLiteratureInfo>& record) override;
    void ShowLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) override;
    void OpenFile(const std::wstring& path) override;
    void BringToFront() override;
    void SelectedFolder(std::wstring& vunGuid, std::wstring& folderGuid, bool& haveNode) override;
    void SavePageAsLiterature(const std::wstring& vunGuid, const std::wstring& folderGuid, const std::wstring& title,
                              const std::wstring& url) override;
    void SaveSelectionAsNote(const std::wstring& vunGuid, const std::wstring& title, const std::wstring& url) override;

    void OuterPanes(bool both);
    void InnerPanes(bool both);
    void SyncTree(SItemData* item);
    void SetDetailOrientation(int layout);
    void OpenDetails();

    HWND m_parent = nullptr;
    CWndNaviTreePan m_tree;
    CMySplitterWindow m_inner{true};
    CWndContainer m_host;
    CMySplitterWindow m_outer{true};
    CWndLiteratureProp m_prop;
    int m_detailLayout = 0;
    int m_startMode = 0;
    int m_pendingStartMode = -1;
    bool m_autoOpenDetails = true;
    std::unique_ptr<SExitState> m_restore;
    CNotifyDispatcher m_dispatcher{*this};
    bool m_forwarding = false;
    std::unique_ptr<CTreeCommands> m_treeCommands;
};
