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
// view. The menu bar, the toolbar, the side window and the login-state strip are plain panes
// here, drawn in the band's colours; their own windows replace them when they exist. Command
// handlers of the menus that are not built answer without action.
//
// PreTranslateMessage: for the local-use accounts ("vemolumio", "locallumio") F4 and Enter pass
// untranslated; F1-F24 go through accelerator table 128, then IsDialogMessage; with Ctrl, A, C,
// V, X and Z go to the focused control and every other key through table 128; the rest passes.

#include <memory>
#include <string>

#include "Code/VemoLumio/Entry/StartupSteps.h"
#include "Code/VemoLumio/Frame/FrameLayout.h"
#include "Code/VemoLumio/Frame/NotifySrv.h"
#include "Code/VemoLumio/Frame/SimpleTab.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Window/WindowImpl.h"

// A plain band pane: a fill, a one-pixel edge at its bottom and an optional caption.
class CPlainPane : public CWindowImpl<CPlainPane> {
public:
    DECLARE_WND_CLASS_EX(L"VemoPlainPane", 0, COLOR_BTNFACE)
    BEGIN_MSG_MAP(CPlainPane)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()
    HWND CreateIn(HWND parent, const RECT& rect, COLORREF fill, COLORREF edge, const std::wstring& caption);

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    COLORREF m_fill = 0, m_edge = 0;
    std::wstring m_caption;
};

class CSimpleFrame : public CWindowImpl<CSimpleFrame, CWindow, CFrameWinTraits>,
                     public CMessageFilter,
                     public CIdleHandler,
                     public IZyDataNotice,
                     public IMainFrame {
public:
    DECLARE_WND_CLASS(L"CSimpleFrame")

    // Colours of the band and its panes.
    static constexpr COLORREF kBand = RGB(225, 234, 246);
    static constexpr COLORREF kMenuBar = RGB(210, 224, 242);
    static constexpr COLORREF kToolbar = RGB(196, 214, 238);
    static constexpr COLORREF kSideWindow = RGB(182, 204, 234);
    static constexpr COLORREF kLoginState = RGB(240, 246, 252);
    static constexpr COLORREF kCaptionButton = RGB(168, 190, 222);
    static constexpr COLORREF kLogo = RGB(63, 150, 230);
    static constexpr COLORREF kEdge = RGB(150, 170, 200);

    enum : UINT {
        kCmdClose = 32786,
        kCmdExit = 32914,
        kCmdRestore = 32913,
        kCmdToggleToolbar = 32989,
        kCmdSwitchTitleBar = 32990,
        kTabId = 121,
        kAcceleratorTable = 128,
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

    // IZyDataNotice.
    void OnOffLineNotice(bool offLine) override;
    void OnStorageFullNotice(uint32_t a, uint32_t b) override;
    void OnUploadFailedNotice(int code, const std::wstring& text) override;
    void OnReLoadTree(int accountChanged, const std::wstring& text) override;
    void OnSyncFailedNotice(int code, const std::wstring& text) override;

    CSimpleTab& Tabs() { return m_tab; }
    CNotifySrv& NotifyServer() { return m_notifySrv; }
    int FrameSet() const { return m_nUIFrameSet; }
    int ToolbarSet() const { return m_nUIToolbarSet; }
    int StartMode() const { return m_nStartMode; }
    bool WorkspaceReady() const { return m_bWorkspaceReady != 0; }
    HWND Pane(int region) const;

    static UINT ShowPopupMessage();
    // Whether closing starts HandIn ("closeAll|<window>") and SafeKeep (default true; test hosts
    // whose output is read turn it off, as those programs outlive them).
    static void SetStartClosePrograms(bool on);

    BEGIN_MSG_MAP(CSimpleFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_TIMER, OnAnswerZero)
        MESSAGE_HANDLER(WM_CLOSE, OnCloseMessage)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_USER_UPDATE_UI_STATE, OnAnswerZero)
        MESSAGE_HANDLER(WM_USER_CHECK_MENU, OnAnswerZero)
        MESSAGE_HANDLER(WM_USER_FRAME_COMMAND, OnAnswerZero)
        COMMAND_ID_HANDLER(32783, OnCommandNothing)
        COMMAND_ID_HANDLER(kCmdClose, OnCommandClose)
        COMMAND_ID_HANDLER(kCmdRestore, OnCommandRestore)
        COMMAND_ID_HANDLER(kCmdExit, OnCommandExit)
        COMMAND_ID_HANDLER(32882, OnCommandNothing)
        COMMAND_ID_HANDLER(kCmdToggleToolbar, OnCommandToggleToolbar)
        COMMAND_ID_HANDLER(kCmdSwitchTitleBar, OnCommandSwitchTitleBar)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_USER_SHOW_ITEM, OnShowItem)
        MESSAGE_HANDLER(WM_USER_START_MODE, OnStartModeMessage)
        MESSAGE_HANDLER(WM_USER_REFRESH_NOTICE, OnAnswerZero)
        MESSAGE_HANDLER(WM_USER_OPEN_VUN, OnOpenVun)
        MESSAGE_HANDLER(ShowPopupMessage(), OnShowPopUpWnd)
        CHAIN_MSG_MAP_MEMBER(m_tab)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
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
    LRESULT OnOpenVun(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommandNothing(WORD, WORD, HWND, BOOL&) { return 0; }
    LRESULT OnCommandClose(WORD, WORD, HWND, BOOL&);
    LRESULT OnCommandRestore(WORD, WORD, HWND, BOOL&);
    LRESULT OnCommandExit(WORD, WORD, HWND, BOOL&);
    LRESULT OnCommandToggleToolbar(WORD, WORD, HWND, BOOL&);
    LRESULT OnCommandSwitchTitleBar(WORD, WORD, HWND, BOOL&);

    void OnClose();
    void DoPaint(HDC dc);
    void ReadBandSettings();
    void PostPopupText(const std::wstring& text);
    bool LocalUse() const;

    CSimpleTab m_tab;
    CPlainPane m_menuBar, m_toolbar, m_sideWnd, m_loginState;
    int m_nCaptionBtnState[3] = {256, 256, 256};
    frame_layout::SCaptionButtons m_sizeCaptionBtn;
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
};

// Puts the frame into the program's start (InstalledStartupSteps().makeFrame).
void InstallMainFrame();
