#pragma once
// What a display shows of a top-level window (for the display back ends and tests): its
// backing store with the caret drawn over it, inverted while it blinks on. The store itself
// never holds the caret.

#include <cstdint>
#include <vector>

#include "Platform/Window/Window.h"

namespace vemo::platform::window {

// The pixels (0xAARRGGBB rows) of the part (window coordinates, clipped to the store) of the
// top-level window. False when it is not a top-level window or has no store yet.
bool ReadDisplayedPixels(HWND top, const RECT& part, std::vector<uint32_t>* pixels);

}  // namespace vemo::platform::window
