#pragma once
// How a thread waits for its reader's worker (PageJob::Wait). A thread with windows serves its
// window messages meanwhile, but for its keyboard and mouse input, which waits until the answer
// has come (a click cannot start another command meanwhile), and a UI script's replay holds as
// for a page being drawn, so that its windows paint and answer while a document hangs the
// library in the worker; a thread without windows just waits.

#include "Platform/Base/WinTypes.h"

namespace docreader {

void WaitServingWindows(HANDLE answered);

}  // namespace docreader
