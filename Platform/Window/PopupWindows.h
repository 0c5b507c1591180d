#pragma once
// Owned pop-ups and bringing a window forward: the GetWindow relation GW_ENABLEDPOPUP and
// SwitchToThisWindow.

#include "Platform/Window/WindowTypes.h"

// GetWindow(hWnd, GW_ENABLEDPOPUP): the first visible, enabled top-level window of this
// process that hWnd owns, else hWnd itself.
#define GW_ENABLEDPOPUP 6

// Restores a minimized window, brings it to the top and makes it the foreground window
// (fAltTab is not looked at).
void SwitchToThisWindow(HWND hWnd, BOOL fAltTab);
