#include "Code/PaneWorks/EngineLog.h"

#include <atomic>
#include <string>

#include "Common/Log/CxLog.h"
#include "Platform/Text/Format.h"

namespace Oru {

namespace {
std::atomic<EngineLogObserver> g_observer{nullptr};
}

void EngineLog(const wchar_t* source, const wchar_t* function, int line, int level, const wchar_t* format,
               const wchar_t* arg) {
    if (EngineLogObserver observer = g_observer.load()) {
        std::wstring text = arg ? vemo::text::FormatW(format, arg) : vemo::text::FormatW(format);
        observer(level, source, text.c_str());
    }
    if (arg)
        CxLog::WriteNoThrow(source, function, line, level, format, arg);
    else
        CxLog::WriteNoThrow(source, function, line, level, format);
}

void SetEngineLogObserver(EngineLogObserver observer) { g_observer.store(observer); }

void FlushEngineLog() {
    try {
        CxLog::Instance().Flush();
    } catch (...) {
        // As above: a logger that is gone has nothing to flush.
    }
}

}  // namespace Oru
