#pragma once
// The names behind registered window messages (and so behind registered clipboard formats,
// which share their table).

#include <string>

#include "Platform/Window/WindowTypes.h"

namespace vemo::platform::window {

// The name registered for id (as first registered in the root), empty when none was.
std::wstring RegisteredMessageName(UINT id);

}  // namespace vemo::platform::window
