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

// The display's widget (its GtkWindow under GTK) of the top-level window of h, on the display's
// thread; null headless, elsewhere, or when that window is not shown: what a window of the
// display's own (a file chooser) is kept above, owned by it.
void* DisplayWidgetOf(HWND h);

// The UI script's next step waits while gate() answers false (on the UI thread, when it has
// gone idle): a drag of ours on the display holds the script's release until the program
// under the pointer has answered, as a user's hand would. The gate wakes the thread itself
// when it changes its answer. One gate per process; null removes it.
void SetScriptStepGate(bool (*gate)());

// The entry `symbol` (an extern "C" function) of the display back end's library when the display
// chosen is the one of that library (GTK), else null: the other facilities' parts that work on
// the display (the clipboard, drag and drop, the choosers, the tray under GTK) are there too.
void* DisplayEntry(const char* symbol);
template <class Function>
Function* DisplayEntryOf(const char* symbol) {
    return reinterpret_cast<Function*>(DisplayEntry(symbol));
}

}  // namespace vemo::platform::window
