#pragma once
// Inside the controls: the display's file chooser (GTK's), shown for the common file and
// folder dialogs while windows are shown on a display. Not a public header. Called on the
// display's thread only.

#include <string>
#include <utility>
#include <vector>

#include "Platform/Window/WindowTypes.h"

namespace vemo::platform::controls::detail {

struct ChooserRequest {
    enum Kind { Open, Save, Folder } kind = Open;
    std::string title;                                         // UTF-8
    std::vector<std::pair<std::string, std::string>> filters;  // label, patterns joined by ";"
    size_t filterIndex = 0;                                    // 0-based
    bool multi = false;
    std::string folder;  // the folder shown first (empty: the chooser's own)
    std::string name;    // the name proposed by a save dialog
    HWND owner = nullptr;  // the window it is owned by, kept under it and centred under it
};

class DisplayFileChooser {
public:
    virtual ~DisplayFileChooser() = default;
    // Shows the chooser until it is answered: with a script's answer (paths joined by "|", or
    // "IDCANCEL") that answer is chosen through it, else its user answers. The chosen paths
    // (UTF-8), none when cancelled.
    virtual std::vector<std::string> Choose(const ChooserRequest& request, const std::wstring* scripted) = 0;
};

// The display's chooser when the calling thread runs a display, else null.
DisplayFileChooser* TheDisplayFileChooser();

// The next answer of the UI script for a common dialog (a text, or "IDCANCEL"), serving the
// thread's messages while the script still runs; false when none is to come (a WM_QUIT met
// meanwhile is posted again).
bool NextScriptAnswer(std::wstring* answer);

// What CommDlgExtendedError answers on this thread after a common dialog.
void SetCommDlgError(DWORD error);

}  // namespace vemo::platform::controls::detail
