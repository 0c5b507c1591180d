#include "Code/ProposalSmith/WorkerLog.h"

#include <cstdarg>

#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace proposalsmith {

namespace {

void Write(const wchar_t* function, int line, const wchar_t* format, va_list args) {
    CxLog::Instance().WriteFormatV(L"ProposalSmith", function, line, CXLOG_LEVEL_MESSAGE, format, args);
}

}  // namespace

void Detail(const wchar_t* function, int line, const wchar_t* format, ...) {
    if (!::vemo::log::DetailWanted()) return;
    va_list args;
    va_start(args, format);
    Write(function, line, format, args);
    va_end(args);
}

void Always(const wchar_t* function, int line, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Write(function, line, format, args);
    va_end(args);
}

std::wstring LogCut(const std::wstring& text) { return text.size() > 1024 ? text.substr(0, 1024) : text; }

void FlushLog() { CxLog::Instance().Flush(); }

}  // namespace proposalsmith
