#pragma once
// The request server inside the test process, on the embedded database of the storage tests:
// for the parts of the data server that are driven by calls rather than requests (the
// web-service client's transfer notifications, the web sync objects). A client of kind 1 (the
// main program) and one of kind 2 (the Word add-in) are connected; `user` is the sync user.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "tests/harness/FrameClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/WinSock2.h"
#include "tests/support/TestSupport.h"

namespace recordvault_test {

inline CMsgBuffer BodyStream(const SFrame& f) {
    CMsgBuffer b;
    b.WriteBytes(f.body.data(), static_cast<DWORD>(f.body.size()));
    b.SetCursor(0);
    return b;
}

// The next frame is the reply to a connection test: no notice was waiting for the client.
inline ::testing::AssertionResult NothingWaiting(FrameClient& c, int32_t kind) {
    static int32_t seq = 90000;
    ++seq;
    if (!c.Send(10001, seq, kind)) return ::testing::AssertionFailure() << "send failed";
    SFrame f;
    if (!c.Read(f)) return ::testing::AssertionFailure() << "no frame";
    if (f.id != 10001 || f.sequence != seq)
        return ::testing::AssertionFailure() << "notice " << f.id << " came first";
    return ::testing::AssertionSuccess();
}

// The next frame is notice `id` (result 0, no originating request).
inline ::testing::AssertionResult NextNotice(FrameClient& c, int32_t id, SFrame* out = nullptr) {
    SFrame f;
    if (!c.Read(f)) return ::testing::AssertionFailure() << "no frame instead of notice " << id;
    if (f.id != id || f.result != 0 || f.sequence != 0)
        return ::testing::AssertionFailure() << "frame " << f.id << " (result " << f.result << ", sequence "
                                             << f.sequence << ") instead of notice " << id;
    if (out) *out = f;
    return ::testing::AssertionSuccess();
}

class InProcessServerTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        if (HasFatalFailure()) return;
        // Detail lines on: every line the tested code can write is written.
        vemo::test::WriteFile(vemo::test::Root() / "SiteSettings.ini", "[SiteSettings]\r\nNeedWriteDetailLog=1\r\n");
        user = storage_test::TestUser();
        server = std::make_unique<CMysqlLocalSrv>();
        const std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(7995));
        ASSERT_EQ(server->Start(L"localhost", port.c_str(), AF_INET, SOCK_STREAM, SOCKWRAP_REUSEADDR), 0);
        ASSERT_TRUE(mainProgram.Connect(vemo::platform::LoopbackPort(7995)));
        ASSERT_TRUE(mainProgram.Ping(1, 1));
        ASSERT_TRUE(wordAddIn.Connect(vemo::platform::LoopbackPort(7995)));
        ASSERT_TRUE(wordAddIn.Ping(1, 2));
        // Signs the sync in for the user (the main program hears 10200), then holds it still.
        storage_test::OnWorker([&] { server->SyncHelper().SetUserInfo(user, L"2026-1-1 8:0:0"); });
        ASSERT_TRUE(NextNotice(mainProgram, 10200));
        server->SyncHelper().SuspendWork(1);
    }
    void TearDown() override {
        mainProgram.Close();
        wordAddIn.Close();
        server.reset();
    }

    std::unique_ptr<CMysqlLocalSrv> server;
    FrameClient mainProgram, wordAddIn;
    std::wstring user;
};

}  // namespace recordvault_test
