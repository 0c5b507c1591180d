#pragma once
// What the layer's other facilities ask of the display back end (the clipboard, drag and
// drop and file dialogs of a display live on its thread).

#include "Platform/Window/WindowTypes.h"

namespace vemo::platform::window {

// True when windows are shown on a display server (not headless) and the calling thread is
// the one that runs it (its event sources are served by this thread's message waits).
bool IsDisplayThread();

// Calls hook on the display's thread with the display's widget of each top-level window (its
// GtkWindow under GTK): soon for those shown already, and for each one the display makes
// later. One hook per process (later calls change nothing); nothing happens headless.
void WatchDisplayWindows(void (*hook)(HWND top, void* widget));

}  // namespace vemo::platform::window
