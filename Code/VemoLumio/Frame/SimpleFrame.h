#pragma once
// CSimpleFrame: the main window (class "CSimpleFrame", property "Vemo Lumio"). It lays out the
// band at the top (menu bar, toolbar, side window, login-state strip; its own caption, logo and
// caption buttons when MainSetting\UIFrameSet is "0") and below it the workspace tabs with the
// navigation tree, the views and the property pane (FrameLayout.h has every rectangle). It runs
// the pending start mode at its first idle pass, serves the notify port while it lives, turns
// the data server's notices into pop-up texts and reloads, and closes in order: placement and
// exit state stored, the notify port shut, the submission windows told, DestroyWindow and
// WM_QUIT.
//
// Messages it does not handle itself go to the tab set, which passes them on to the workspace
// view. The menu bar (CWndMenuBar, menu 128 or 207 by the account) and the login-state strip
// (CLoginstate) are the skin's; so are the toolbar (CWndToolbar, its layout following the node
// shown and its states m_toolbarButtons) and the side window. The side window is the skin's
// window 900144 with the search box (32959), the in-document search (32960), two retrieval
// searches and the link searches' drop-down (32961, 32962); its buttons send their ids to the
// frame as WM_COMMAND. The menus' commands that have no action (32783, 32882) are answered
// without one.
//
// The writing and document commands (WritingCommands.cpp) and the search commands
// (SearchCommands.cpp) lead out of the program: the word processor's bridge, the report list,
// the converter and submission programs, the environment check, the retrieval page, the link
// searches in the browser and the search inside the open document.
//
// Painting (DoPaint): the client area in RGB(251, 251, 251), its border with a 2-pixel pen of
// RGB(77, 96, 130) over a white inside; before the workspace is ready the inside less 2 pixels
// is RGB(105, 105, 105); the band "@50000"; with the drawn caption (UIFrameSet "0") the caption
// buttons "@50005", "@50006"/"@50007" (maximised) and "@50004" in their states, and the logo
// "@50008". The caption buttons' sizes are measured from the skin at creation (0 without it).
//
// Command states (WM_USER+1001 for a node kind, +1003, +1004, the history after every item
// shown) go to the command-state table, which the menu bar's popups read as they open, and to
// the toolbar's button states (CommandState.h). The caption buttons, the hit test, the band's
// menu and the task-bar rules are CaptionButtons.h.
//
// PreTranslateMessage: for the local-use accounts ("vemolumio", "locallumio") F4 and Enter pass
// untranslated; F1-F24 go through accelerator table 128, then IsDialogMessage; with Ctrl, A, C,
// V, X and Z go to the focused control and every other key through table 128; the rest passes.

#include <functional>
#include <memory>
#include <string>

#include "Code/VemoLumio/Entry/StartupSteps.h"
#include "Code/VemoLumio/Frame/AccountCommands.h"
#include "Code/VemoLumio/Frame/CaptionButtons.h"
#include "Code/VemoLumio/Frame/CommandState.h"
#include "Code/VemoLumio/Frame/FrameLayout.h"
#include "Code/VemoLumio/Frame/MsgPopWnd.h"
#include "Code/VemoLumio/Frame/WndFade.h"
#include "Code/VemoLumio/Frame/NotifySrv.h"
#include "Code/VemoLumio/Frame/SimpleTab.h"
#include "Code/VemoLumio/Frame/WndMenuBar.h"
#include "Code/VemoLumio/Frame/WndToolbar.h"
#include "Code/VemoLumio/Login/Loginstate.h"
#include "Code/VemoLumio/Panes/DragDropHelper.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Window/WindowImpl.h"

class CSimpleFrame : public CWindowImpl<CSimpleFrame, CWindow, CFrameWinTraits>,
                     public CMessageFilter,
                     public CIdleHandler,
                     public IZyDataNotice,
                     public DragDropHelper::CIDropTarget,
                     public IMainFrame {
public:
    DECLARE_WND_CLASS(L"CSimpleFrame")

    // Colours of the frame: the band (the skin's "@50000"), the plain panes, the client
    // area, its border and the not-yet-ready ground.
    static constexpr COLORREF kBand = RGB(225, 234, 246);
    static constexpr COLORREF kToolbar = RGB(196, 214, 238);
    static constexpr COLORREF kSideWindow = RGB(182, 204, 234);
    static constexpr COLORREF kEdge = RGB(150, 170, 200);
    static constexpr COLORREF kClient = RGB(251, 251, 251);
    static constexpr COLORREF kBorder = RGB(77, 96, 130);
    static constexpr COLORREF kNotReady = RGB(105, 105, 105);

    enum : UINT {
        kCmdClose = 32786,
        kCmdExit = 32914,
        kCmdRestore = 32913,
        kCmdToggleToolbar = 32989,
        kCmdSwitchTitleBar = 32990,
        kTabId = 121,
        kAcceleratorTable = 128,
        kCmdNewProject = 32782,
        kCmdImportVun = 32895,
        kCmdOpenLiterature = 32775,
        kCmdRevertAllLiterature = 32939,
        kCmdDeleteAllLiterature = 32940,
        kCmdRevertAllVun = 32993,
        kCmdDeleteAllVun = 32994,
        kCmdFindDuplicates = 32954,
        kCmdUpgrade = 32884,
        kCmdFileTransfer = 32898,
    };

    CSimpleFrame();
    ~CSimpleFrame();

    // IMainFrame.
    void SetLoginFlags(bool signedIn, bool loginChecked) override;
    HWND Create(const RECT& rect, const wchar_t* title, DWORD style, DWORD exStyle) override;
    void SetStartMode(int mode, const std::wstring& file, const std::wstring& vunGuid, const std::wstring& literGuid,
                      const std::wstring& userName) override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnIdle() override;

    // The layout of this frame's client area.
    RECT GetLayoutRect(int code) const;
    void LayoutFrame();
    void OnSwitchTitleBar();
    void MeasureCaptionButtons();

    // Command states (see CommandState.h).
    void OnUserUpdateUIState(int nodeKind, int specialUnit);
    void UpdateReadMenuState(bool reading);
    void UpdateHistoryButtons();
    const frame_commands::CCommandStateTable& CommandStates() const { return m_commandState; }
    const frame_commands::SToolbarButtons& ToolbarButtons() const { return m_toolbarButtons; }
    CWndToolbar& Toolbar() { return m_toolbar; }
    bool SideSearchEnabled() const { return m_sideSearch; }
    UINT MenuResource() const { return m_menuId; }
    CWndMenuBar& MenuBar() { return m_menuBar; }
    CLoginstate& LoginState() { return m_loginState; }
    CMsgPopWnd& MsgPop() { return m_msgPop; }
    // The shadow around the frame: never created by the frame itself; once made it follows it.
    CWndFade& Shadow() { return m_shadow; }
    const frame_caption::CCaptionButtons& CaptionButtons() const { return m_caption; }
    int IsOnline() const { return m_bOnline; }

    // Workspace commands.
    int OnNewProject();
    void OnOpenVun(const std::wstring& path);
    // Drop target: files dropped on the frame open by their kind (CGlobalRes::OpenFile).
    bool OnDrop(POINTL screenPoint, FORMATETC* format, STGMEDIUM& medium, DWORD* effect) override;
    // The files of a dropped CF_HDROP block, in drop order, each handed to CGlobalRes::OpenFile.
    static void OpenDroppedFiles(HGLOBAL drop);

    // IZyDataNotice.
    void OnOffLineNotice(bool offLine) override;
    void OnStorageFullNotice(uint32_t a, uint32_t b) override;
    void OnUploadFailedNotice(int code, const std::wstring& text) override;
    void OnReLoadTree(int accountChanged, const std::wstring& text) override;
    void OnSyncFailedNotice(int code, const std::wstring& text) override;
    void OnSyncTaskRunNotice() override;
    void OnSyncTaskStopNotice() override;

    // The account, sync and settings commands (AccountCommands.cpp).
    LRESULT OnUserCmd(UINT id);
    void SwitchAccount(int logOut);
    void ReConnect();
    void RestartProgram();
    int OnSysOptionNotify(int changeType);
    bool RegisterThesis(const std::wstring& text);
    // While the data server's sync runs (notices 10199 to 10200) the sync button animates.
    bool SyncAnimating() const { return m_syncing; }
    int IsSignedIn() const { return m_bSignedIn; }
    // Tests: the login window of an account switch (owner, prompt) -> 1 signed in, and the
    // login of a reconnection (record) -> result bits; empty: the login window and the
    // progress window's login.
    std::function<int(HWND, const std::wstring&)> loginWindow;
    std::function<int(account_commands::SLoginRecord&)> loginOperation;

    CSimpleTab& Tabs() { return m_tab; }
    CNotifySrv& NotifyServer() { return m_notifySrv; }
    int FrameSet() const { return m_nUIFrameSet; }
    int ToolbarSet() const { return m_nUIToolbarSet; }
    int StartMode() const { return m_nStartMode; }
    bool WorkspaceReady() const { return m_bWorkspaceReady != 0; }
    HWND Pane(int region) const;

    static UINT ShowPopupMessage();
    // Writing, document and search commands (WritingCommands.cpp, SearchCommands.cpp).
    enum : UINT {
        kCmdGoToWord = 0x80B1,
        kCmdAddThesis = 0x80AD,
        kCmdReportTemplate = 0x805D,
        kCmdFileConvert = 0x80E6,
        kCmdSubmitFirst = 0x80BB,
        kCmdSubmitLast = 0x80BE,
        kCmdSystemEnvironment = 0x8081,
        kCmdDocumentSearch = 0x80C0,
        kCmdCheckSearch = 0x80C1,
        kCmdCheckSearchArrow = 0x80C2,
        kSearchBoxId = 32959,
        kSideWindowId = 900144,
    };
    // The full path of the submission program: the folder of the module holding the frame's
    // code (the process's own file when that cannot be had) and "HandIn.exe".
    static std::wstring GetHandIn();
    // The page text of a submission command ("" outside 32955-32958).
    static const wchar_t* SubmitPageText(UINT id);
    // The search box's text ("" without the box); SetSearchText fills it (tests and hosts).
    std::wstring GetSearchText();
    void SetSearchText(const std::wstring& text);
    const std::wstring& CurrentSearchText() const { return m_strSearchText; }
    int OnSearchCmd(UINT id);
    Oru::IUIWindow* SideWindow() const { return m_pSideWnd.get(); }

    // Whether closing starts HandIn ("closeAll|<window>") and SafeKeep (default true; test hosts
    // whose output is read turn it off, as those programs outlive them).
    static void SetStartClosePrograms(bool on);

    BEGIN_MSG_MAP(CSimpleFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_MOVE, OnMoveShadow)
        MESSAGE_HANDLER(WM_TIMER, OnAnswerZero)
        MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
        MESSAGE_HANDLER(WM_NCRBUTTONUP, OnBandMenu)
        MESSAGE_HANDLER(WM_CLOSE, OnCloseMessage)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnCaptionMouse)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnCaptionMouse)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnCaptionMouse)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnCaptionMouse)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnBandMenu)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_USER_UPDATE_UI_STATE, OnUserUpdateUIStateMessage)
        MESSAGE_HANDLER(WM_USER_CHECK_MENU, OnUserCheckMenu)
        MESSAGE_HANDLER(WM_USER_FRAME_COMMAND, OnEnableCommand)
        COMMAND_ID_HANDLER(kCmdNewProject, OnCommandNewProject)
        COMMAND_ID_HANDLER(32783, OnCommandNothing)
        COMMAND_ID_HANDLER(kCmdImportVun, OnImportVun)
        COMMAND_ID_HANDLER(kCmdClose, OnCommandClose)
        COMMAND_ID_HANDLER(kCmdOpenLiterature, OnDatumOpenLeterature)
        COMMAND_ID_HANDLER(kCmdRestore, OnCommandRestore)
        COMMAND_ID_HANDLER(frame_commands::kCmdBack, OnBack)
        COMMAND_ID_HANDLER(frame_commands::kCmdForward, OnForward)
        COMMAND_ID_HANDLER(kCmdExit, OnCommandExit)
        COMMAND_ID_HANDLER(kCmdUpgrade, OnUpgrade)
        COMMAND_ID_HANDLER(kCmdFileTransfer, OnFileTransferInfo)
        MESSAGE_HANDLER(WM_USER_USER_INFORMATION, OnUserInfomation)
        MESSAGE_HANDLER(WM_USER_ACCOUNT_CHECK, OnLoginLink)
        MESSAGE_HANDLER(WM_USER_USER_PROGRESS, OnUserProgress)
        MESSAGE_HANDLER(WM_USER + 1029, OnOfflineNoticeMessage)
        COMMAND_ID_HANDLER(0x80CE, OnUserCmdMessage)
        COMMAND_ID_HANDLER(0x80D6, OnUserCmdMessage)
        COMMAND_ID_HANDLER(0x80E5, OnUserCmdMessage)
        COMMAND_ID_HANDLER(0x807E, OnBtnSyncro)
        COMMAND_ID_HANDLER(0x8070, OnSystemSetting)
        COMMAND_ID_HANDLER(0x8068, OnDownloadSetting)
        COMMAND_ID_HANDLER(0x8045, OnBackGroudSetting)
        COMMAND_ID_HANDLER(0x8067, OnDownloadManage)
        COMMAND_ID_HANDLER(0x8071, OnFeedback)
        COMMAND_ID_HANDLER(0x8075, OnHelpAbout)
        COMMAND_ID_HANDLER(0x8073, OnHelpCenter)
        COMMAND_ID_HANDLER(0x80EE, OnExportLogs)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_INITMENUPOPUP, OnInitMenuPopup)
        MESSAGE_HANDLER(WM_USER_SHOW_ITEM, OnShowItem)
        MESSAGE_HANDLER(WM_USER_START_MODE, OnStartModeMessage)
        COMMAND_ID_HANDLER(kCmdRevertAllLiterature, OnRecycleBinCommand)
        COMMAND_ID_HANDLER(kCmdDeleteAllLiterature, OnRecycleBinCommand)
        COMMAND_ID_HANDLER(kCmdRevertAllVun, OnRecycleBinCommand)
        COMMAND_ID_HANDLER(kCmdDeleteAllVun, OnRecycleBinCommand)
        COMMAND_ID_HANDLER(32882, OnCommandNothing)
        COMMAND_ID_HANDLER(kCmdFindDuplicates, OnFindDuplicates)
        COMMAND_ID_HANDLER(kCmdToggleToolbar, OnCommandToggleToolbar)
        COMMAND_ID_HANDLER(kCmdSwitchTitleBar, OnCommandSwitchTitleBar)
        MESSAGE_HANDLER(WM_USER_OPEN_VUN, OnOpenVunMessage)
        MESSAGE_HANDLER(WM_USER_NEW_PROJECT, OnNewProjectMessage)
        MESSAGE_HANDLER(WM_USER_LOAD_VUN_TEXT, OnLoadVunText)
        MESSAGE_HANDLER(WM_USER_REFRESH_NOTICE, OnAnswerZero)
        MESSAGE_HANDLER(ShowPopupMessage(), OnShowPopUpWnd)
        COMMAND_ID_HANDLER(kCmdGoToWord, OnDatumGoToWord)
        MESSAGE_HANDLER(WM_USER_INSERT_REFS_TO_WORD, OnInsertRefsToWord)
        COMMAND_ID_HANDLER(kCmdAddThesis, OnAddThesis)
        COMMAND_ID_HANDLER(kCmdReportTemplate, OnReportTemplate)
        COMMAND_ID_HANDLER(kCmdFileConvert, OnFileConvert)
        COMMAND_RANGE_HANDLER(kCmdSubmitFirst, kCmdSubmitLast, OnSubmitCmd)
        COMMAND_ID_HANDLER(kCmdSystemEnvironment, OnSystemEnvironment)
        COMMAND_RANGE_HANDLER(0x8020, 0x802A, OnSearchCommand)
        COMMAND_RANGE_HANDLER(0x80C3, 0x80C4, OnSearchCommand)
        COMMAND_RANGE_HANDLER(kCmdCheckSearch, kCmdCheckSearchArrow, OnCheckSearch)
        COMMAND_ID_HANDLER(kCmdDocumentSearch, OnDocumentSearch)
        CHAIN_MSG_MAP_ALT_MEMBER(m_menuBar, 1)
        CHAIN_MSG_MAP_MEMBER(m_tab)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMoveShadow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnAnswerZero(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCloseMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowItem(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnStartModeMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowPopUpWnd(UINT, WPARAM, LPARAM, BOOL&);
    // WM_USER+1013: a BSTR unit-file path (freed here) goes to the unit importer, unless a
    // unit of the user already has the file's name (exactly, case and all).
    LRESULT OnCommandNothing(WORD, WORD, HWND, BOOL&) { return 0; }
    LRESULT OnCommandClose(WORD, WORD, HWND, BOOL&);
    LRESULT OnCommandRestore(WORD, WORD, HWND, BOOL&);
    LRESULT OnCommandExit(WORD, WORD, HWND, BOOL&);
    LRESULT OnCommandToggleToolbar(WORD, WORD, HWND, BOOL&);
    LRESULT OnCommandSwitchTitleBar(WORD, WORD, HWND, BOOL&);
    // The caption, the band and the command states (FrameChrome.cpp).
    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBandMenu(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCaptionMouse(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnUserUpdateUIStateMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnUserCheckMenu(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEnableCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnInitMenuPopup(UINT, WPARAM, LPARAM, BOOL&);
    void RepaintCaptionButtons(int changed);
    void FollowTaskbar();
    void ApplyToolbarButtons();
    void CreateLoginStrip();
    // The workspace commands (FrameCommands.cpp).
    LRESULT OnCommandNewProject(WORD, WORD, HWND, BOOL&);
    LRESULT OnNewProjectMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOpenVunMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnImportVun(WORD, WORD, HWND, BOOL&);
    LRESULT OnRecycleBinCommand(WORD, WORD, HWND, BOOL&);
    LRESULT OnFindDuplicates(WORD, WORD, HWND, BOOL&);
    LRESULT OnDatumOpenLeterature(WORD, WORD, HWND, BOOL&);
    LRESULT OnBack(WORD, WORD, HWND, BOOL&);
    LRESULT OnForward(WORD, WORD, HWND, BOOL&);
    LRESULT OnLoadVunText(UINT, WPARAM, LPARAM, BOOL&);
    // The account, sync, settings and help commands (AccountCommands.cpp).
    LRESULT OnUpgrade(WORD, WORD, HWND, BOOL&);
    LRESULT OnFileTransferInfo(WORD, WORD, HWND, BOOL&);
    LRESULT OnUserInfomation(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnUserCmdMessage(WORD, WORD, HWND, BOOL&);
    LRESULT OnLoginLink(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBtnSyncro(WORD, WORD, HWND, BOOL&);
    LRESULT OnOfflineNoticeMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSystemSetting(WORD, WORD, HWND, BOOL&);
    LRESULT OnUserProgress(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDownloadSetting(WORD, WORD, HWND, BOOL&);
    LRESULT OnBackGroudSetting(WORD, WORD, HWND, BOOL&);
    LRESULT OnDownloadManage(WORD, WORD, HWND, BOOL&);
    LRESULT OnFeedback(WORD, WORD, HWND, BOOL&);
    LRESULT OnHelpAbout(WORD, WORD, HWND, BOOL&);
    LRESULT OnHelpCenter(WORD, WORD, HWND, BOOL&);
    LRESULT OnExportLogs(WORD, WORD, HWND, BOOL&);
    void ShowOptions(const wchar_t* function, const wchar_t* action, int pageString);
    void SetSyncing(bool on);
    static bool WebLoginHolds(const std::wstring& name, const std::wstring& loginTime);

    // The writing and document commands (WritingCommands.cpp).
    LRESULT OnDatumGoToWord(WORD, WORD, HWND, BOOL&);
    LRESULT OnInsertRefsToWord(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnAddThesis(WORD, WORD, HWND, BOOL&);
    LRESULT OnReportTemplate(WORD, WORD, HWND, BOOL&);
    LRESULT OnFileConvert(WORD, WORD, HWND, BOOL&);
    LRESULT OnSubmitCmd(WORD, WORD, HWND, BOOL&);
    LRESULT OnSystemEnvironment(WORD, WORD, HWND, BOOL&);
    // The search commands (SearchCommands.cpp).
    LRESULT OnSearchCommand(WORD, WORD id, HWND, BOOL&) { return OnSearchCmd(id); }
    LRESULT OnCheckSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnDocumentSearch(WORD, WORD, HWND, BOOL&);
    void CreateSideWindow();
    void ShowSideSearchState();

    void OnClose();
    void DoPaint(HDC dc);
    void ReadBandSettings();
    void PostPopupText(const std::wstring& text);
    bool LocalUse() const;

    CSimpleTab m_tab;
    CWndMenuBar m_menuBar;
    CWndToolbar m_toolbar;
    std::shared_ptr<Oru::IUIWindow> m_pSideWnd;
    HWND m_hSideWnd = nullptr;
    std::wstring m_strSearchText;
    CLoginstate m_loginState;
    CMsgPopWnd m_msgPop;
    CWndFade m_shadow;
    frame_caption::CCaptionButtons m_caption;
    frame_layout::SCaptionButtons m_sizeCaptionBtn;
    frame_commands::CCommandStateTable m_commandState;
    frame_commands::SToolbarButtons m_toolbarButtons;
    bool m_sideSearch = false;
    UINT m_menuId = 0;
    HMENU m_menu = nullptr;
    int m_nStartMode = -1;
    int m_bWorkspaceReady = 0;
    std::wstring m_strOpenFile;
    CNotifySrv m_notifySrv;
    int m_bNotifySrvStopped = 0;
    std::wstring m_strOpenVunGuid, m_strOpenLiterGuid, m_strOpenUserName;
    int m_nUIFrameSet = 1;
    int m_nUIToolbarSet = 1;
    int m_bOnline = 1;
    int m_bSignedIn = 0;
    int m_bLoginChecked = 1;
    HACCEL m_accel = nullptr;
    bool m_holdingScript = false;
    bool m_closed = false;
    bool m_syncing = false;
};

// Puts the frame into the program's start (InstalledStartupSteps().makeFrame).
void InstallMainFrame();
