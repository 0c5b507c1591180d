#pragma once
// The usage records a program reports as the web service receives them (for tests that link
// the web-service doubles): their codes, and with them the records' texts.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/webservice/CloudGateWebDouble.h"

namespace vemo::test {

// The usage records a program reports, as the web service behind the web-access program (started
// on demand by the program) receives them, in order of arrival.
class UsageCodes {
public:
    UsageCodes() {
        m_web.Server().Route("/PelagoAction", [this](const HttpRequest& r) {
            const size_t at = r.body.find("opr=");
            const size_t obj = r.body.find("&obj=");
            std::lock_guard<std::mutex> g(m_lock);
            m_codes.push_back(at == std::string::npos ? r.body : r.body.substr(at + 4, r.body.find('&', at) - at - 4));
            // The text is the rest of the body: it is sent as it stands, "&" and all.
            m_texts.push_back(obj == std::string::npos ? std::string() : r.body.substr(obj + 5));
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
    // "CODE TEXT" of each record (UTF-8), in order of arrival.
    std::vector<std::string> Records() {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<std::string> out;
        for (size_t i = 0; i < m_codes.size(); ++i) out.push_back(m_codes[i] + " " + m_texts[i]);
        return out;
    }

private:
    CloudGateWebDouble m_web;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::string> m_codes;
    std::vector<std::string> m_texts;
};

}  // namespace vemo::test
