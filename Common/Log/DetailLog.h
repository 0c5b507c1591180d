#pragma once
// Detail lines of the log: written only while the site settings ask for them
// (ISiteSettings::NeedWriteDetailLog, "SiteSettings.ini"), which is asked here and nowhere else.
//
// VEMO_DETAIL(source, method, format, ...) writes one at message level, with the caller's line.
// source and method are wide names (L"SimpleFrame", L"CSimpleFrame::OnClose"), as VEMO_LOG_AS
// takes them, or narrow ones (__FILE__ or a source name of the caller's choosing, and
// __PRETTY_FUNCTION__), as VEMO_LOG and VEMO_LOG_FROM write them. The format follows the
// platform's wide printf rules; the arguments are evaluated only when the line is written. Under
// wide names a std::wstring in place of the format is written as it stands ('%' in it is text).
//
// VEMO_DETAIL_AT(source, method, line, format, ...) is the same under a line number of the
// caller's choosing: 0 for the modules whose lines have always named none.
//
// vemo::log::DetailWanted() is the switch itself, for a caller that prepares a costly line or
// decides more than one line's writing on it.

#include <string>

#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"

namespace vemo::log {

inline bool DetailWanted() {
    ISiteSettings* settings = ISiteSettings::Instance();
    return settings && settings->NeedWriteDetailLog();
}

template <class... Args>
void WriteDetail(const wchar_t* source, const wchar_t* method, int line, const wchar_t* format, Args... args) {
    ::CxLog::WriteNoThrow(source, method, line, CXLOG_LEVEL_MESSAGE, format, args...);
}
inline void WriteDetail(const wchar_t* source, const wchar_t* method, int line, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(source, method, line, CXLOG_LEVEL_MESSAGE, text.c_str());
}
template <class... Args>
void WriteDetail(const char* source, const char* prettyFunction, int line, const wchar_t* format, Args... args) {
    ::CxLog::WritePrettyNoThrow(source, prettyFunction, line, CXLOG_LEVEL_MESSAGE, format, args...);
}

}  // namespace vemo::log

#define VEMO_DETAIL_AT(source, method, line, ...)                                                           \
    do {                                                                                                    \
        if (::vemo::log::DetailWanted()) ::vemo::log::WriteDetail((source), (method), (line), __VA_ARGS__); \
    } while (0)
#define VEMO_DETAIL(source, method, ...) VEMO_DETAIL_AT(source, method, __LINE__, __VA_ARGS__)
