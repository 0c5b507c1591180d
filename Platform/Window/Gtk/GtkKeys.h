#pragma once
// Inside the GTK display: virtual keys and the X key symbols of their keys, and the cursor
// theme's names of the system cursors. Not a public header.

#include "Platform/Window/WindowTypes.h"

// After our headers: X11's macros (None, Bool, Status...) would change them.
#include <X11/X.h>

namespace vemo::platform::window::detail {

// The virtual key of an X key symbol (0: none), and the symbol of the unshifted key (US layout)
// of a virtual key (NoSymbol: none).
UINT VkOfKeySym(KeySym s);
KeySym KeySymOfVk(UINT vk);
// The cursor theme's name of a system cursor ("default" for any other).
const char* CursorName(HCURSOR c);

}  // namespace vemo::platform::window::detail
