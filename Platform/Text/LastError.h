#pragma once
// The thread's last-error value behind GetLastError/SetLastError. It is kept in the lowest
// library that reports errors (Text's conversions set it too); Platform/System/Error.h offers
// the usual functions on top.

#include "Platform/Base/WinTypes.h"

namespace vemo::platform {

void SetLastErrorValue(DWORD e);
DWORD LastErrorValue();

}  // namespace vemo::platform
