#pragma once
// The data server started under a root with the data middle layer of this process attached
// to it: what scenario tests and benchmarks of the middle layer's callers set up first.
// Header only; its users link Switchboard and VemoProcessHarness.
//
// Start writes the fast database settings (or, with kShippedOptions, none: the data server
// unpacks the option file it ships with), lays the database of a first start into the root with
// the fast settings (tests/harness/ReadyDatabase.h; the other two create theirs), takes CloudGate for running (so the data server
// starts none that would outlive the test), starts RecordVault with its output in
// <root>/vault-output.txt, waits until it is ready and initialises the middle layer. The
// destructor releases the middle layer and ends the server (SIGTERM, then SIGKILL at the
// deadline).

#include <csignal>
#include <memory>
#include <string>

#include "Header/Switchboard/ISwitchboard.h"
#include "tests/harness/FastMyIni.h"
#include "tests/harness/ReadyDatabase.h"
#include "tests/harness/RecordVaultProcess.h"

namespace recordvault_test {

// The database options the server runs with: the fast ones of the test roots, the same with
// the product's buffer pool and redo log (WriteFastMyIni's largeData), or the server's own.
enum class VaultDbOptions { kFast, kLargeData, kShipped };

class VaultWithSwitchboard {
public:
    VaultWithSwitchboard() = default;
    ~VaultWithSwitchboard() { Stop(); }
    VaultWithSwitchboard(const VaultWithSwitchboard&) = delete;
    VaultWithSwitchboard& operator=(const VaultWithSwitchboard&) = delete;

    // False (with the reason) when the server did not start.
    bool Start(const std::string& root, std::string* why = nullptr, VaultDbOptions options = VaultDbOptions::kFast) {
        m_output = root + "/vault-output.txt";
        if (options != VaultDbOptions::kShipped) WriteFastMyIni(root, options == VaultDbOptions::kLargeData);
        if (options == VaultDbOptions::kFast) PlaceReadyDatabase(root);
        m_cloudGate = std::make_unique<CloudGateStandIn>();
        if (!m_server.Start(Program("RecordVault"), {}, m_output) ||
            !WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, &m_server)) {
            if (why) *why = "the data server did not start (see " + m_output + ")";
            return false;
        }
        ISwitchboard::Initialize(-1);
        m_sb = &ISwitchboard::Instance();
        return true;
    }
    void Stop() {
        if (m_sb) ISwitchboard::Uninitialize();
        m_sb = nullptr;
        if (m_server.Pid() > 0) {
            m_server.Signal(SIGTERM);
            if (m_server.Wait(kDeadline) == -1) m_server.Kill();
        }
        m_cloudGate.reset();
    }

    // For a test that runs a real CloudGate beside the server: its mutexes are let go.
    void ReleaseCloudGateStandIn() { m_cloudGate.reset(); }

    ISwitchboard& sb() { return *m_sb; }
    ISwitchboard* get() { return m_sb; }
    ChildProcess& server() { return m_server; }
    const std::string& OutputFile() const { return m_output; }

private:
    std::unique_ptr<CloudGateStandIn> m_cloudGate;
    ChildProcess m_server;
    ISwitchboard* m_sb = nullptr;
    std::string m_output;
};

}  // namespace recordvault_test
