#pragma once
// Logging of the web-API operations: level 0 under the source name "Url_WebApi" and the
// operation's full name; detailed lines only when the site settings ask for them.

#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace webapi_log {

template <class... Args>
void Line(const wchar_t* operation, const wchar_t* format, Args... args) {
    ::CxLog::WriteNoThrow(L"Url_WebApi", operation, 0, CXLOG_LEVEL_MESSAGE, format, args...);
}

}  // namespace webapi_log
