/*
 * Keeps one error code per thread, so threads never overwrite each other's value.
 */
#include "Platform/Text/LastError.h"

namespace vemo::platform {

namespace {
thread_local DWORD t_lastError = 0;
}

void SetLastErrorValue(DWORD e) { t_lastError = e; }
DWORD LastErrorValue() { return t_lastError; }

}  // namespace vemo::platform
