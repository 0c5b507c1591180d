// The hidden compare dialog: its 50 ms timer, driven by the window clock of this test, signals
// readiness on the second tick after the command server started and listens; destroying it
// stops the command server's observing.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/UpdateCitationDlg.h"
#include "tests/harness/CloudGateProcess.h"
#include "Platform/Window/Window.h"
#include "tests/webservice/CloudGateWebDouble.h"

using namespace cloudgate::test;

namespace {

class CompareDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        web.Install();
        vemo::platform::window::SetClockForTests([this] { return now.load(); });
    }
    void TearDown() override { vemo::platform::window::SetClockForTests({}); }

    // Moves the window clock on by one timer period and serves this thread's messages.
    void Tick() {
        now += 50;
        vemo::platform::window::ClockAdvanced();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }

    vemo::test::CloudGateWebDouble web;
    std::atomic<ULONGLONG> now{1000};
};

TEST_F(CompareDialogTest, SecondQualifyingTickCreatesTheReadinessMutex) {
    CWebServiceMgrSrv server;
    auto dialog = std::make_unique<CUpdateCitationDlg>(server);
    ASSERT_TRUE(dialog->Create(nullptr));
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));

    // Ticks before the server started do not count.
    Tick();
    Tick();
    EXPECT_EQ(dialog->ReadyTicks(), 0);
    EXPECT_FALSE(MutexExists(L"WebServerStart"));

    ASSERT_TRUE(server.Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(Eventually([] { return CWebServiceMgrSrv::IsListening(); }));
    Tick();
    EXPECT_EQ(dialog->ReadyTicks(), 1);
    EXPECT_FALSE(MutexExists(L"WebServerStart"));
    Tick();
    EXPECT_EQ(dialog->ReadyTicks(), 2);
    EXPECT_TRUE(MutexExists(L"WebServerStart"));
    // The timer is gone.
    Tick();
    EXPECT_EQ(dialog->ReadyTicks(), 2);

    // Destroyed, the dialog stops the server's own observing: a finished task reaches nobody.
    CommandClient client;
    ASSERT_TRUE(client.Connect(server.ListeningPort()));
    ASSERT_TRUE(client.SendRequest(1, 0));
    ASSERT_TRUE(client.ReadFrame());
    dialog.reset();
    auto task = std::make_shared<LiteratureSearchTask>();
    task->mapSearchClients[0] = L"";
    server.NotifyTaskFinished(task);
    EXPECT_EQ(task->mapSearchClients.size(), 1u);
}

}  // namespace
