#pragma once
// CSimpleFrame: the service's one top-level window (class "CSimpleFrame", title "下载管理",
// a 590 x 485 borderless popup centred on the work area) that other programs find to know the
// service runs. It owns the notify port, the notification-area icon and the task-list child.
//
// Texts from the port arrive as "Regist Client" and are acted on whole, in arrival order:
// "FetchHub Regist" registers again with the data server (client kind 4), "ExitDownload"
// ends the service as ordered, an empty text does nothing, anything else is a task: parsed,
// handed to the task list when it parses, and the frame comes to the front either way. Each
// is traced "received KIND LENGTH" (KIND regist, exit, task, or bad when it does not parse).
//
// A task from the command line waits in the frame until its first idle moment and is then
// handed over once. Exit (tray "退出", "ExitDownload", data notice 10209, or closing when the
// user's "DownCloseSet" is 1) removes the icon, stops the port, destroys the window and posts
// WM_QUIT 0; closing otherwise hides the window. Data notice 10209 counts as ordered.

#include <memory>
#include <set>
#include <string>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/NotifySrv.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Window/WindowImpl.h"

namespace fetchhub {

constexpr UINT kTrayMessage = WM_USER + 1010;  // 2034
constexpr UINT kTrayShow = 32913;
constexpr UINT kTrayExit = 32914;
constexpr int kCaptionHeight = 35;
constexpr int kHeaderBottom = 41;
constexpr int kIconWidth = 32;

// The frame's layout in client coordinates (the client area is the whole window).
struct FrameLayout {
    RECT inner;  // the client rectangle shrunk by 1 on every side
    RECT caption, icon, close, maximize, minimize, header, list;
};
FrameLayout LayoutFrame(const RECT& client, SIZE close, SIZE maximize, SIZE minimize);
// WM_NCHITTEST's answer for a point in client coordinates; HTNOWHERE for "the default".
LRESULT FrameHitTest(const FrameLayout& layout, POINT p, bool maximized);

class CSimpleFrame : public CWindowImpl<CSimpleFrame>,
                     public CMessageFilter,
                     public CIdleHandler,
                     public IZyDataNotice {
public:
    DECLARE_WND_CLASS_EX(L"CSimpleFrame", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    // Sets the registry root, attaches to the data notices, reads the signed-in user.
    CSimpleFrame();
    ~CSimpleFrame();

    BEGIN_MSG_MAP(CSimpleFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_NCCALCSIZE, OnNcCalcSize)
        MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
        MESSAGE_HANDLER(WM_NCLBUTTONDBLCLK, OnNcDoubleClick)
        MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(kTrayMessage, OnTray)
        MESSAGE_HANDLER(RegistClientMessage(), OnRegistClient)
        COMMAND_ID_HANDLER(kTrayShow, OnShowCommand)
        COMMAND_ID_HANDLER(kTrayExit, OnExitCommand)
    END_MSG_MAP()

    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    BOOL OnIdle() override;
    void OnNotice10209() override;

    // Keeps a task for the first idle moment.
    void SetPendingTask(DownloadWnd::SDownloadTask task);
    bool ExitOrdered() const { return m_exitOrdered; }
    DownloadWnd& TaskList() { return m_taskList; }

private:
    enum ButtonState { kNormal = 256, kHot = 8, kPressed = 16 };

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcDoubleClick(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTray(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRegistClient(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowCommand(WORD, WORD, HWND, BOOL&);
    LRESULT OnExitCommand(WORD, WORD, HWND, BOOL&);

    void Exit(const wchar_t* how);
    void ShowToFront();
    void MeasureButtons();
    void Paint(HDC dc);
    FrameLayout Layout() const;
    void ResetButtons();
    void SetButton(int index, int state);
    RECT ButtonRect(const FrameLayout& layout, int index) const;

    DownloadWnd m_taskList;
    int m_buttons[3] = {kNormal, kNormal, kNormal};  // minimise, maximise, close
    bool m_tracking = false;
    SIZE m_close{20, 20}, m_maximize{20, 20}, m_minimize{20, 20};
    std::unique_ptr<CNotifySrv> m_notify;
    bool m_serverStopped = true;
    bool m_trayAdded = false;
    bool m_painted = false;  // the first paint is traced
    std::wstring m_user;
    bool m_exitOrdered = false;
    int m_pendingMark = -1;
    DownloadWnd::SDownloadTask m_pending;
};

// Reads the signed-in user (the main program's remembered login name).
std::wstring ReadSignedInUser();

// Registers with the data server as the download service.
void RegisterWithDataServer();

}  // namespace fetchhub
