#pragma once
// A word processor of the test's root: the stand-in installed as "WINWORD" and started by the
// test, serving automation until the test ends it.

#include <chrono>
#include <string>
#include <vector>

#include "Code/ProposalSmith/tests/WorkerSupport.h"
#include "Platform/Com/Activation.h"
#include "Platform/Com/Remoting.h"
#include "tests/harness/RecordVaultProcess.h"

namespace worker_test {

using namespace std::chrono_literals;

// A running word processor of this root (the stand-in as "WINWORD", serving automation).
class RunningWord {
public:
    // With a document, the stand-in opens it at start.
    explicit RunningWord(const fs::path& program, const std::vector<std::string>& args = {})
        : m_process(program.string(), Arguments(args)) {}
    ~RunningWord() { Stop(); }
    bool WaitReady() {
        return recordvault_test::WaitUntil(30s, [] {
            IUnknown* unk = nullptr;
            if (FAILED(GetActiveObject(kWordClsid(), nullptr, &unk)) || !unk) return false;
            unk->Release();
            return true;
        });
    }
    // Alive (not a zombie waiting to be reaped).
    bool Running() {
        const std::string stat = vemo::test::ReadFile("/proc/" + std::to_string(m_process.pid()) + "/stat");
        const std::size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    }
    void Stop() {
        if (!m_stopped) m_process.Kill();
        m_stopped = true;
    }
    static const CLSID& kWordClsid() {
        static CLSID clsid = [] {
            CLSID c{};
            CLSIDFromProgID(L"Word.Application", &c);
            return c;
        }();
        return clsid;
    }

private:
    static std::vector<std::string> Arguments(std::vector<std::string> args) {
        args.push_back("--automation");
        return args;
    }
    vemo::test::ChildProcess m_process;
    bool m_stopped = false;
};

}  // namespace worker_test
