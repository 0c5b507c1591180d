#pragma once
// What the layer's other facilities ask of the display back end (the clipboard, drag and
// drop and file dialogs of a display live on its thread).

namespace vemo::platform::window {

// True when windows are shown on a display server (not headless) and the calling thread is
// the one that runs it (its event sources are served by this thread's message waits).
bool IsDisplayThread();

}  // namespace vemo::platform::window
