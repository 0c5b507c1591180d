#pragma once
// The detail-log lines of the frame's command handlers (written only when the site settings ask
// for the detailed log): CommandLog writes one line, CLogged writes "Lumio <action>(开始)" now
// and "Lumio <action>(完毕)" when it goes, unless Quiet was called.

#include <string>
#include <utility>

#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace frame_log {

inline void CommandLog(const wchar_t* function, const std::wstring& text) {
    if (::vemo::log::DetailWanted())
        ::CxLog::WriteTextNoThrow(L"SimpleFrame", function, 0, CXLOG_LEVEL_MESSAGE, text.c_str());
}

class CLogged {
public:
    CLogged(const wchar_t* function, std::wstring action) : m_function(function), m_action(std::move(action)) {
        CommandLog(m_function, L"Lumio " + m_action + L"(开始)");
    }
    ~CLogged() {
        if (!m_quiet) CommandLog(m_function, L"Lumio " + m_action + L"(完毕)");
    }
    CLogged(const CLogged&) = delete;
    CLogged& operator=(const CLogged&) = delete;
    void Quiet() { m_quiet = true; }

private:
    const wchar_t* m_function;
    std::wstring m_action;
    bool m_quiet = false;
};

}  // namespace frame_log
