#pragma once
// CUIWindow: a tree of windowless controls in a real window of class "CUIWindow". The window
// is itself the root container of its controls; it paints them all into one back buffer at
// WM_PAINT (copied with one BitBlt), routes mouse and key messages to them through its window
// state, runs their timers, and hands their events to the host: the event handler, else the
// callback's OnNotifyEvent, else WM_COMMAND or "WM_DUI_EVENT_NOTIFY" to the notify window,
// else (in ShowPopup) a command ends the popup.
//
// Contract:
// - Modal and popup loops end on "WM_END_POP_WND" (its wParam is the result): a control's
//   "return", Enter on the default button, EndModal, a close the callback agrees to (Esc
//   asks the same). WM_QUIT ends them too and is posted again for the host's own loop.
// - A popup loop also ends with -1 when the foreground is neither the popup nor its owner
//   (none at all included) and at the owner's own "WM_END_POP_WND", which stays queued for
//   the owner's loop.
// - The id map keeps answering FindCtrl after the window is gone (a host reads its controls
//   after DoModal); control timers die with the window. When the object itself goes, its
//   window is destroyed, the window state is emptied and the controls are released.
// - Events reach the host on the window's thread only; the SUIEventNotify of
//   "WM_DUI_EVENT_NOTIFY" is valid only during the send.
// - Tooltips: the control under the cursor's tooltip text (or its cut text with
//   "autotooltip") in a "tooltips_class32" tracking tip owned by the window, at (cursor x kept
//   in the middle half of the control, its bottom + 5), moved left to stay on the screen.
// - A "DrawGif" control animates through control timers of the window (nothing runs after the
//   window is destroyed).

#include <memory>

#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/ResImage.h"
#include "Code/PaneWorks/ResValues.h"
#include "Code/PaneWorks/SkinElements.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Window/WindowImpl.h"

namespace Oru {

class PANEWORKS_API CUIWindow : public CWindowImpl<CUIWindow, CWindow, CWinTraits<0x56000000, 0>>,
                                public CCtrlContainer,
                                public IUIWindow,
                                public ISkinWindow {
public:
    DECLARE_WND_CLASS(L"CUIWindow")

    CUIWindow();
    ~CUIWindow() override;

    // IUIWindow
    int GetID() override { return m_id; }
    HWND Create(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) override;
    int DoModal(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) override;
    int DoModalPopup(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) override;
    int ShowPopup(HWND parent, DWORD style, DWORD exStyle, const RECT* rect, BOOL fitToContent) override;
    HWND GetHWND() override { return m_hWnd; }
    void FindCtrl(std::shared_ptr<ICtrlUnit>& out, int id) override;
    void SetTitle(const wchar_t* title) override;
    void SetNotifyWnd(HWND window) override;
    void SetMouseActivate(BOOL activate) override { m_mouseActivate = activate; }
    BOOL PostRelayout(WPARAM redraw) override;
    BOOL EndModal(UINT msg, WPARAM result, LPARAM lParam, BOOL* handled) override;
    void SetEventHandler(UIEventHandler handler) override { m_handler = std::move(handler); }

    // ISkinWindow
    void InitFromXml(CMarkup& doc, CUIResMgr* mgr) override;
    std::shared_ptr<IUIWindow> CloneWindow() override;
    void SetNotifyCallback(IUINotifyEventCallback* callback) override { m_callback = callback; }
    IUINotifyEventCallback* GetNotifyCallback() override { return m_callback; }
    std::wstring TypeName() const override { return L"Window"; }

    void CloneTo(std::shared_ptr<IUIWindow>& target);
    int Notify(EVENTTYPE event, std::shared_ptr<CCtrlUnit> ctrl, UINT wParam, LPARAM lParam);
    const std::shared_ptr<CUIWndInfo>& WndInfo() const { return m_wndInfo; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId = 0) override;

    // Makes the next ShowPopup a drop-down list opened from the control at `screen` (screen
    // coordinates): a press anywhere outside the list ends it with -1; a press on that control
    // is taken (it only closes the list), any other press is left queued for the window it
    // came to, so a click on another control of the dialog goes on to that control.
    void SetDropDownAnchor(const RECT& screen) {
        m_anchor = screen;
        m_anchored = TRUE;
    }

private:
    void InstallDispatcher();
    RECT InitialRect(const RECT* rect, HWND parent, DWORD style);
    int ModalLoop();
    int PopupLoop();
    void PaintInto(HDC hdc, const RECT& client);
    void OnMouse(UINT msg, WPARAM wParam, LPARAM lParam);
    void HitProcess(UINT msg, WPARAM wParam, LPARAM lParam);
    int Deliver(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled);
    void UpdateTooltip(UINT msg, int x, int y);
    void HideTooltip();
    void Close(int resultIfNotModal, bool fromCloseMessage, LRESULT& result, BOOL& handled);
    void FreeBackBuffer();

    std::shared_ptr<CUIWndInfo> m_wndInfo;
    // Lets the dispatcher copies held by controls find out that the window is gone.
    std::shared_ptr<CUIWindow*> m_self;
    HDC m_backDC = nullptr;
    HBITMAP m_backBitmap = nullptr;
    HGDIOBJ m_backOld = nullptr;
    HGDIOBJ m_backOldFont = nullptr;
    int m_backW = 0;
    int m_backH = 0;
    std::shared_ptr<CResString> m_title;
    std::shared_ptr<CResImage> m_icon;
    std::shared_ptr<CResFont> m_font;
    // The tooltip window (made when a control first has a tip to show) and the window's one
    // tracking tool.
    HWND m_tooltip = nullptr;
    TTTOOLINFOW m_toolInfo{};
    BOOL m_tracking = FALSE;
    BOOL m_dblClick = FALSE;
    int m_depth = 0;
    UIEventHandler m_handler;
    IUINotifyEventCallback* m_callback = nullptr;
    BOOL m_modal = FALSE;
    BOOL m_popupRunning = FALSE;
    int m_minWidth = 0;
    int m_minHeight = 0;
    HWND m_notifyWnd = nullptr;
    BOOL m_mouseActivate = TRUE;
    BOOL m_popupMode = FALSE;
    BOOL m_anchored = FALSE;
    RECT m_anchor{};
};

// A new window object (the loader's maker of "Window" elements).
PANEWORKS_API std::shared_ptr<IUIWindow> NewUIWindow();

}  // namespace Oru
