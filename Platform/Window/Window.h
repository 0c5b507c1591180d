#pragma once
// Windows, window classes and procedures, per-thread message queues, timers, registered
// messages, painting into backing stores, input, placement, screens, top-level windows shared
// between processes, headless message boxes: the umbrella of the facility's headers
// (WindowTypes.h, WindowMessages.h, WindowStyles.h, WindowFunctions.h).
//
// One window model, two display back ends: headless (windows exist, get messages and paint
// into off-screen backing stores) and, when a display is there, GTK 3 showing each top-level
// window. Every thread gets its own message queue on its first call of a function here.
//
// Window handles are 32-bit values (held in a pointer-sized HWND) unique among all processes
// of one VEMO_ROOT, so a handle found in another process can be posted to. Top-level and
// message-only windows are published under VEMO_ROOT/window while they live: FindWindowW,
// GetWindow from the desktop, GetPropW, GetWindowTextW, IsWindow and
// GetWindowThreadProcessId see the windows of other processes; PostMessageW carries integer
// messages to them and SendMessageW (WM_COPYDATA with its bytes, or integer messages) waits
// for their result.

#include "Platform/Window/WindowTypes.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/Layered.h"
#include "Platform/Window/ScrollBars.h"
