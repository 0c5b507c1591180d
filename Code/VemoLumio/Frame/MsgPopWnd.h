#pragma once
// CMsgPopWnd: the main frame's system-message pop-up, a small top-most tool window that slides
// up at the right edge of the work area, shows one text and fades away.
//
// Construction makes no window. ShowMsg drops its text while a pop-up is up (Showing());
// otherwise it creates the window once (title "系统消息", WS_POPUP, tool window, top-most,
// layered for the fade) with the skin window 900149 as a visible child filling its client
// area, puts the text into the skin window's text control 9001491 and shows the window
// (WS_VISIBLE) without activating it: the frame keeps the focus. Showing sets the showing flag, the tick count to 0 and starts a 20 ms
// timer (kTimer). Each tick counts one:
//   ticks 1..51     the window, 130 x 50, is placed at the work area's right edge with its top
//                   `tick` pixels above the work area's bottom (one pixel higher each tick);
//   ticks 52..151   it waits (2 s);
//   ticks 152..251  it fades out: the layered alpha falls from 255 to 0 (2 s); at tick 251
//                   the timer stops, the window is hidden, the count and the flag are reset
//                   (hiding the window by any means clears the flag too).
// A text that comes while it slides, stands or fades is dropped; the first after it is gone
// is shown.
// The next text shows the same window again, opaque. Destruction destroys the window when it
// exists and releases the skin window. Everything runs on the thread that made the window.

#include <memory>
#include <string>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

class CMsgPopWnd {
public:
    enum : int {
        kSkinWindow = 900149,
        kTextCtrl = 9001491,
        kWidth = 130,
        kHeight = 50,
        kTimer = 1,
        kTickMs = 20,
        kSlideTicks = 51,
        kWaitTicks = 100,
        kFadeTicks = 100,
    };

    CMsgPopWnd() = default;
    ~CMsgPopWnd();
    CMsgPopWnd(const CMsgPopWnd&) = delete;
    CMsgPopWnd& operator=(const CMsgPopWnd&) = delete;

    // Shows `text` unless a pop-up is up; false when it was dropped or no window could be made.
    bool ShowMsg(const std::wstring& text);

    HWND Window() const { return m_hWnd; }
    HWND SkinWindow() const { return m_hSkin; }
    bool Showing() const { return m_bShowing != 0; }
    int Ticks() const { return m_nTick; }
    // The layered alpha the window is shown with now.
    BYTE Alpha() const { return m_alpha; }

private:
    friend LRESULT CALLBACK View::ObjectWndProc<CMsgPopWnd>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    bool CreateOnce();
    void OnTick();
    void Place(int rise);
    void SetAlpha(BYTE alpha);

    HWND m_hWnd = nullptr;
    HWND m_hSkin = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_spSkin;
    int m_bShowing = 0;
    int m_nTick = 0;
    BYTE m_alpha = 255;
};
