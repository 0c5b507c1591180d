#pragma once
// CloudGate beside a benchmark's data server (BenchOverVault.h): the web double of its start
// (CloudGateWebDouble, with `configuration` added to HostBook's), the data server's stand-in of
// CloudGate let go, the real program started under the root and waited for; ended (SIGTERM,
// then a kill at the deadline) with the object. Its users link VemoProcessHarness and
// VemoWebDoubles.

#include <signal.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/webservice/CloudGateWebDouble.h"

class CloudGateBeside {
public:
    // False (said on standard error) when the program did not start.
    bool Start(recordvault_test::VaultWithSwitchboard& vault, const std::string& root,
               const std::map<std::string, std::string>& configuration = {}) {
        vault.ReleaseCloudGateStandIn();
        m_web = std::make_unique<vemo::test::CloudGateWebDouble>();
        m_web->Install(configuration);
        if (!m_process.Start(recordvault_test::Program("CloudGate"), {}, root + "/cloudgate-output.txt") ||
            !recordvault_test::WaitForMutex(L"Global\\WebServerStart", recordvault_test::kStartDeadline, &m_process)) {
            std::fprintf(stderr, "CloudGate did not start (see %s/cloudgate-output.txt)\n", root.c_str());
            return false;
        }
        return true;
    }
    void Stop() {
        if (m_process.Pid() > 0 && !m_stopped) {
            m_stopped = true;
            m_process.Signal(SIGTERM);
            if (m_process.Wait(recordvault_test::kDeadline) == -1) m_process.Kill();
        }
        m_web.reset();
    }
    ~CloudGateBeside() { Stop(); }

private:
    std::unique_ptr<vemo::test::CloudGateWebDouble> m_web;
    recordvault_test::ChildProcess m_process;
    bool m_stopped = false;
};
