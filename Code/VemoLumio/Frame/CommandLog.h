#pragma once
// The detail-log lines of the frame's command handlers (VEMO_DETAIL_AT under "SimpleFrame" and
// line 0): CLogged writes "Lumio <action>(开始)" now and "Lumio <action>(完毕)" when it goes,
// unless Quiet was called.

#include <string>
#include <utility>

#include "Common/Log/DetailLog.h"

namespace frame_log {

class CLogged {
public:
    CLogged(const wchar_t* function, std::wstring action) : m_function(function), m_action(std::move(action)) {
        VEMO_DETAIL_AT(L"SimpleFrame", m_function, 0, L"Lumio " + m_action + L"(开始)");
    }
    ~CLogged() {
        if (!m_quiet) VEMO_DETAIL_AT(L"SimpleFrame", m_function, 0, L"Lumio " + m_action + L"(完毕)");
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
