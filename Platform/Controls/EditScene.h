#pragma once
// The edit scene of host-uiprobe (--scene edit): a single-line "Edit" (id 1, focused first),
// a password "Edit" (id 2, "*") and a multi-line "RichEdit20W" (id 3, ENM_CHANGE), for the
// tests that type into them headless and on a display. Not for the programs' code.

#include <string>

#include "Platform/Window/Window.h"

namespace vemo::platform::controls {

// Creates the controls in the parent's client area (control 3 filled with the RTF file's
// bytes when rtfFile is not empty) and focuses control 1. False when one cannot be made.
bool CreateEditScene(HWND parent, const std::wstring& rtfFile);
// Paints what lies around the controls (a grey ground and a frame around each).
void DrawEditSceneGround(HDC dc, const RECT& client);
// The dump, UTF-8: per control "id<TAB>text" (a line break written as the two characters
// "\n", a backslash as "\\", a tab as "\t"); after control 3 one line "runs" followed by its
// colour runs, each a tab-separated field "start,length,#RRGGBB[,b][,u]"; last a line
// "clipboard<TAB>text" with the clipboard's text, escaped alike.
std::string EditSceneDump(HWND parent);

}  // namespace vemo::platform::controls
