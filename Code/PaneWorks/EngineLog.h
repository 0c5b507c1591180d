#pragma once
// The engine's log lines: one entry through the module's logger with the engine's source
// name, the qualified function name, the line and a level (0 message, 1 warning, 2 exception,
// 3 error). A write never throws: once the logger is gone (the module is unloading) the
// entry is dropped.

#include "Header/PaneWorks/PaneWorksExport.h"

namespace Oru {

// `format` takes at most one wide-string argument (null: none).
void EngineLog(const wchar_t* source, const wchar_t* function, int line, int level, const wchar_t* format,
               const wchar_t* arg = nullptr);

// For hosts' diagnostics and the test host: each entry the engine writes is also handed to
// the observer (null: none), on the writing thread.
typedef void (*EngineLogObserver)(int level, const wchar_t* source, const wchar_t* text);
PANEWORKS_API void SetEngineLogObserver(EngineLogObserver observer);
// Waits until the engine's entries so far are in its log file.
PANEWORKS_API void FlushEngineLog();

}  // namespace Oru
