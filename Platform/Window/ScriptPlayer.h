#pragma once
// Inside the window facility: the script player of VEMO_UI_SCRIPT (UiScript.h).

#include "Platform/Window/Window.h"

namespace vemo::platform::window::detail {

// A top-level window was shown (on its thread): the first one starts the replay.
void ScriptWindowShown(HWND hwnd);
// The button queued by the script's "answer" for the next message box (false when none).
bool TakeScriptButton(int* answer);

}  // namespace vemo::platform::window::detail
