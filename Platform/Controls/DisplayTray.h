#pragma once
// Inside the controls: the display's notification area, where the tray icons of this process
// are shown while a display runs (the published entries stay the record). Not a public
// header. Called on the display's thread only.

#include <string>

#include "Platform/Window/Window.h"

namespace vemo::platform::controls::detail {

class DisplayTray {
public:
    virtual ~DisplayTray() = default;
    // Shows the icon (window, id) with its picture (none: a generic one) and tip, or changes it.
    virtual void Show(HWND hwnd, UINT id, HICON icon, const std::wstring& tip) = 0;
    virtual void Remove(HWND hwnd, UINT id) = 0;
};

// The display's notification area when the calling thread runs a display, else null.
DisplayTray* TheDisplayTray();

}  // namespace vemo::platform::controls::detail
