// The download-task sender in a process of its own (host-fetchhub-sender, started from the
// test's program folder beside the service) against the real FetchHub: texts of at most 30
// GUIDs to a running service, one command line for a service it starts (a bounded part of a
// large request, the rest on the port), and a service still starting that is waited for.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Platform/System/EndPrograms.h"
#include "tests/support/DownloadServiceStandIn.h"

namespace fetchhub_test {

namespace {

constexpr char kUnit[] = "{6F3C0A52-1111-4222-8333-944455556666}";

std::string Guid(int n) {
    char b[64];
    std::snprintf(b, sizeof(b), "{00000000-0000-0000-0000-%012d}", n);
    return b;
}

std::vector<std::string> GuidsOf(const std::string& list) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
        out.push_back(list.substr(at, comma - at));
    if (at < list.size()) out.push_back(list.substr(at));
    return out;
}

}  // namespace

class SenderProcess : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        setenv("VEMO_FETCHHUB_WORKER", "0", 1);
        const fs::path bin = ServiceFolder();
        if (!fs::exists(bin / "host-fetchhub-sender"))
            fs::copy_file(vemo::test::TestBinDir() / "host-fetchhub-sender", bin / "host-fetchhub-sender");
    }
    void TearDown() override {
        // A service the sender started is this test's too.
        vemo::platform::EndProgramOfThisAccount((ServiceFolder() / "FetchHub").wstring(), 5000);
        unsetenv("VEMO_FETCHHUB_WORKER");
        ServiceTest::TearDown();
    }
    // Runs the sender to its end.
    int Send(int count, const std::vector<std::string>& extra = {}) {
        ChildProcess sender;
        std::vector<std::string> args{kUnit, "reader", std::to_string(count)};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!sender.Start((ServiceFolder() / "host-fetchhub-sender").string(), args,
                          (vemo::test::Root() / "sender-output.txt").string()))
            return -1;
        return sender.Wait(kDeadline);
    }
    // The GUID lists of the "task" lines, in order.
    std::vector<std::vector<std::string>> Tasks() {
        std::vector<std::vector<std::string>> out;
        const std::string prefix = std::string("task\treader\t") + kUnit + "\t";
        for (const auto& l : TraceLines())
            if (l.rfind(prefix, 0) == 0) out.push_back(GuidsOf(l.substr(prefix.size())));
        return out;
    }
};

TEST_F(SenderProcess, ARunningServiceGetsTextsOfAtMostThirtyGuidsInSetOrder) {
    ChildProcess& service = Start({});
    ASSERT_TRUE(WaitLine("loaded\t0"));
    ASSERT_EQ(Send(30), 0);
    ASSERT_TRUE(WaitCount("task\t", 1));
    // 31 GUIDs and two entries that are no GUIDs: 30 and 1, in set order.
    ASSERT_EQ(Send(31, {"not a guid", "../../x"}), 0);
    ASSERT_TRUE(WaitCount("task\t", 3));
    const auto tasks = Tasks();
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0].size(), 30u);
    ASSERT_EQ(tasks[1].size(), 30u);
    ASSERT_EQ(tasks[2].size(), 1u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(tasks[1][static_cast<size_t>(i)], Guid(i + 1));
    EXPECT_EQ(tasks[2][0], Guid(31));
    // One connection per text.
    EXPECT_EQ(Count("received\ttask\t"), 3);
    ASSERT_TRUE(OrderExit());
    EXPECT_EQ(service.Wait(kDeadline), 0);
}

TEST_F(SenderProcess, AServiceThatDoesNotRunIsStartedWithTheRequestAndLargeRequestsFollowOnItsPort) {
    const struct {
        int count;
        size_t onCommandLine;
    } cases[] = {{100, 100}, {2000, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::error_code ec;
        fs::remove(m_trace, ec);
        ASSERT_EQ(Send(c.count), 0);
        const size_t texts = 1 + (static_cast<size_t>(c.count) - c.onCommandLine + 29) / 30;
        ASSERT_TRUE(WaitCount("task\t", static_cast<int>(texts))) << vemo::test::ReadFile(m_trace);
        const auto tasks = Tasks();
        ASSERT_EQ(tasks.size(), texts);
        // The command line's task (handed over at the first idle moment) holds the first GUIDs.
        std::set<std::string> all;
        size_t largest = 0;
        for (const auto& t : tasks) {
            largest = std::max(largest, t.size());
            all.insert(t.begin(), t.end());
        }
        EXPECT_EQ(largest, c.onCommandLine);
        EXPECT_EQ(all.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(*all.begin(), Guid(1));
        ASSERT_TRUE(OrderExit());
        ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [] { return !FindWindowW(L"CSimpleFrame", L"下载管理"); }));
        vemo::platform::EndProgramOfThisAccount((ServiceFolder() / "FetchHub").wstring(), 5000);
    }
}

TEST_F(SenderProcess, AServiceStillStartingIsGivenTimeToShowItsWindow) {
    // The service's mutex is there, its window not yet.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\FetchHub.exe");
    ASSERT_TRUE(mutex);
    ChildProcess sender;
    ASSERT_TRUE(sender.Start((ServiceFolder() / "host-fetchhub-sender").string(), {kUnit, "reader", "3"},
                             (vemo::test::Root() / "sender-output.txt").string()));
    // The window comes a moment later (the service's start-up takes that long here).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CDownloadServiceStandIn service;
    ASSERT_TRUE(service.ok());
    const auto texts = service.WaitTexts(1);
    EXPECT_EQ(sender.Wait(kDeadline), 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("<LiterGuid>" + Guid(3) + "</LiterGuid>"), std::string::npos) << texts[0];
    // No service was started in its place (one would have traced its start).
    EXPECT_EQ(Count("start\t"), 0);
    EXPECT_EQ(Count("already-running\t"), 0);
    CloseHandle(mutex);
}

// The reference exchange's import with its downloads: the imported records reach the running
// service as texts of at most 30 GUIDs from a program in the service's folder, and the
// service lists each of them.
class ExchangeSender : public TaskListTest {};

TEST_F(ExchangeSender, ImportedRecordsReachTheRunningServiceAndAreListed) {
    setenv("VEMO_FETCHHUB_WORKER", "0", 1);
    std::wstring folder;
    const std::wstring unit = AddUnit(L"导入", &folder);
    const fs::path bin = ServiceFolder();
    if (!fs::exists(bin / "citeforge-exchange"))
        fs::copy_file(vemo::test::BinDir() / "citeforge-exchange", bin / "citeforge-exchange");
    std::string ris;
    for (int i = 1; i <= 35; ++i)
        ris += "TY  - JOUR\r\nTI  - Record " + std::to_string(i) + "\r\nAU  - Author, A\r\nPY  - 2020\r\nER  - \r\n";
    const fs::path file = vemo::test::Root() / "records.ris";
    std::ofstream(file, std::ios::binary) << ris;
    ChildProcess& service = Start({});
    ASSERT_TRUE(WaitLine("loaded\t0"));
    ChildProcess import;
    ASSERT_TRUE(import.Start((bin / "citeforge-exchange").string(),
                             {"import", file.string(), "--user", "reader", "--unit", vemo::text::WideToUtf8(unit),
                              "--folder", vemo::text::WideToUtf8(folder), "--download", "--pace-ms", "0"},
                             (vemo::test::Root() / "import-output.txt").string()));
    EXPECT_EQ(import.Wait(kDeadline), 0) << vemo::test::ReadFile(vemo::test::Root() / "import-output.txt");
    ASSERT_TRUE(WaitCount("task-state\t", 35)) << vemo::test::ReadFile(m_trace);
    EXPECT_EQ(Count("received\ttask\t"), 2);
    std::set<std::string> listed;
    for (const auto& l : TraceLines()) {
        const auto f = TabFields(l);
        if (f[0] == "task") EXPECT_LE(GuidsOf(f[3]).size(), 30u);
        if (f[0] == "task-state") listed.insert(f[3]);
    }
    EXPECT_EQ(listed.size(), 35u);
    ASSERT_TRUE(OrderExit());
    EXPECT_EQ(service.Wait(kDeadline), 0);
    unsetenv("VEMO_FETCHHUB_WORKER");
}

}  // namespace fetchhub_test
