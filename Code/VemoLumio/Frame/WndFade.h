#pragma once
// CWndFade: the shadow around the main frame, a borderless layered window that lets every
// click through (WS_EX_TRANSPARENT) and shows skin item "@50011" with its own per-pixel alpha.
//
// Create(owner) keeps the owner and makes the window hidden ("FadeWindow", WS_POPUP,
// WS_EX_LAYERED | WS_EX_TRANSPARENT, owned by the owner) over the owner's window rectangle
// widened by kSide pixels to the left, top and right and kBottom pixels downwards; WM_CREATE
// paints it. Reposition acts only on a window that exists and is hidden: it moves it over the
// owner's widened rectangle, shows it without activating it (SW_SHOWNA) and paints it again.
// Paint draws "@50011" over the whole client area into a 32-bit memory bitmap (nothing when
// there is no skin factory) and hands it to UpdateLayeredWindow (ULW_ALPHA, constant alpha
// 255, per-pixel alpha), so the image's alpha is the shadow's.
// Follow is what the frame calls when it moves or is resized: a hidden shadow comes up by
// Reposition, a shown one is moved and sized over the owner's widened rectangle again and
// repainted, so it keeps surrounding the frame. The frame owns one and does not create it.
// Everything runs on the user-interface thread.

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Platform/Windows.h"

class CWndFade {
public:
    enum : int { kSide = 4, kBottom = 6 };

    CWndFade() = default;
    ~CWndFade();
    CWndFade(const CWndFade&) = delete;
    CWndFade& operator=(const CWndFade&) = delete;

    HWND Create(HWND owner);
    void Reposition();
    void Follow();
    void Paint();

    HWND Window() const { return m_hWnd; }
    HWND Owner() const { return m_hOwner; }
    // The owner's window rectangle widened as the shadow surrounds it.
    static RECT AroundOwner(HWND owner);

private:
    friend LRESULT CALLBACK View::ObjectWndProc<CWndFade>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    HWND m_hOwner = nullptr;
};
