#pragma once
// The fixture of the tests that start the data server under the test's own root.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "tests/harness/FastMyIni.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/ReadyDatabase.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "tests/support/TestSupport.h"

namespace recordvault_test {

inline const wchar_t* kReadyMutex = L"Global\\DataSrvDBStart";
inline const wchar_t* kInstanceMutex = L"Global\\RecordVault.exe";

class ServerTest : public ::testing::Test {
protected:
    CloudGateStandIn m_cloudGate;

    std::string Root() const { return vemo::test::Root().string(); }
    int Port() const { return vemo::platform::LoopbackPort(7995); }
    std::string Output() const { return Root() + "/server-output.txt"; }
    std::string ProcessRecordPath() const { return Root() + "/Documents/Ostar/Vemo Lumio/RecordVault.exe.ini"; }

    // Starts `program` (RecordVault unless given) and waits for its readiness mutex.
    ::testing::AssertionResult StartReady(ChildProcess& p, const std::string& program = Program("RecordVault")) {
        if (!p.Start(program, {}, Output())) return ::testing::AssertionFailure() << "cannot start " << program;
        if (!WaitForMutex(kReadyMutex, kStartDeadline, &p))
            return ::testing::AssertionFailure() << program << " did not become ready (exit " << p.Wait(milliseconds(0))
                                                 << ")";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Connect(FrameClient& c) {
        if (c.Connect(Port())) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "cannot connect to port " << Port();
    }

    void TearDown() override {
        if (HasFailure()) std::cerr << "---- output of the data server:\n" << vemo::test::ReadFile(Output()) << "----\n";
    }
};

// The same with the quick option file in place (the fresh-root test goes without it) and the
// database of a first start laid into the root (tests/harness/ReadyDatabase.h), unless the
// fixture checks the start itself.
class QuickServerTest : public ServerTest {
protected:
    void SetUp() override {
        WriteFastMyIni(Root());
        if (!StartsOnEmptyRoot()) PlaceReadyDatabase(Root());
    }
    // True for the fixtures whose tests check what the server's start does to the root (its
    // first start, a damaged or old data folder, failures at the start): their server finds
    // nothing but the option file.
    virtual bool StartsOnEmptyRoot() const { return false; }
};

}  // namespace recordvault_test
