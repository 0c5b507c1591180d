#pragma once
// The usage codes of the submission dialogs as the web service receives them (for tests that
// link the web-service doubles).
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/webservice/CloudGateWebDouble.h"

namespace vemo::test {

// The usage codes the dialogs report, as the web service behind the web-access program (started
// on demand by the dialog's process) receives them, in order of arrival.
class UsageCodes {
public:
    UsageCodes() {
        m_web.Server().Route("/PelagoAction", [this](const HttpRequest& r) {
            const size_t at = r.body.find("opr=");
            std::lock_guard<std::mutex> g(m_lock);
            m_codes.push_back(at == std::string::npos ? r.body : r.body.substr(at + 4, r.body.find('&', at) - at - 4));
            m_arrived.notify_all();
            return HttpResponse::Answer(200, "ok", "text/plain");
        });
        m_web.Install();
    }
    // Whether `count` codes have arrived within 30 s.
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_arrived.wait_for(g, std::chrono::seconds(30), [&] { return m_codes.size() >= count; });
    }
    std::vector<std::string> Codes() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_codes;
    }

private:
    CloudGateWebDouble m_web;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::string> m_codes;
};

}  // namespace vemo::test
