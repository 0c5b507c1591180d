#pragma once
// The task allocator: blocks that interfaces hand out and callers free (item id lists,
// display names).

#include "Platform/Base/WinTypes.h"

LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);
