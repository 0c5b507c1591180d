// The request port under a stream of mixed requests, compressed in time: every served request
// of the list with arguments made up the way a fuzzer makes them (texts, numbers, lists, cut
// short or too long), pings, and frames of unknown ids. After a warm-up the data server's
// memory stays flat: what grows with the requests is a cache with a bound, not a leak.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Header/RecordVault/VaultRequests.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RequestArgs.h"

namespace recordvault_test {
namespace {

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The requests a stream may carry: those the server serves, but for the ones that reach the
// web service or move files (they would wait for a peer the test has not got).
std::vector<int32_t> StreamRequests() {
    std::vector<int32_t> ids;
    for (const SVaultRequestRow& row : kVaultRequests) {
        const std::string name = row.name;
        bool outside = false;
        for (const char* word : {"Sync", "Upload", "Download", "Push", "Relay", "Web", "Login", "Logout", "File", "Exit"})
            outside = outside || name.find(word) != std::string::npos;
        if (row.IsServed() && !outside) ids.push_back(row.Id());
    }
    return ids;
}

// One request's arguments: a few texts, numbers and lists in any order, now and then cut.
std::string MadeUpArgs(std::mt19937& random) {
    static const std::wstring texts[] = {L"tester", L"", L"{00000000-0000-0000-0000-000000000000}", L"文献",
                                         std::wstring(300, L'x'), L"' or 1=1 --", L"BroswerImport"};
    Args a;
    const int n = static_cast<int>(random() % 6);
    for (int i = 0; i < n; ++i) {
        switch (random() % 3) {
            case 0: a.Ws(texts[random() % (sizeof texts / sizeof texts[0])]); break;
            case 1: a.I32(static_cast<int32_t>(random() % 5) - 1); break;
            default: a.List({texts[random() % 3], texts[random() % 3]}); break;
        }
    }
    std::string bytes = a.Bytes();
    if (!bytes.empty() && random() % 5 == 0) bytes.resize(random() % bytes.size());
    return bytes;
}

// The buffer pool and redo log at the sizes the product runs with.
class Soak : public ServerTest {
protected:
    void SetUp() override { WriteFastMyIni(Root(), true); }
};

// One client's share of the stream: `count` requests; false when the server no longer takes
// connections. Arguments that run out end the connection unanswered: the client connects again.
bool Stream(FrameClient& client, int port, const std::vector<int32_t>& ids, std::mt19937& random, int count,
            int* sequence, int* reconnects) {
    for (int i = 0; i < count; ++i) {
        const int s = ++*sequence;
        const unsigned pick = random() % 20;
        const int32_t id = pick == 0 ? 10001 : pick == 1 ? 99999 : ids[random() % ids.size()];
        bool answered = client.Send(id, s, 1, MadeUpArgs(random));
        SFrame reply;
        // Notices may come between the replies; the reply of this request ends the wait.
        while (answered && (answered = client.Read(reply)) && (reply.sequence != s || reply.id != id)) {
        }
        if (!answered) {
            client.Close();
            if (!client.Connect(port)) return false;
            ++*reconnects;
        }
    }
    return true;
}

TEST_F(Soak, MemoryStaysFlatAfterWarmUpUnderMixedRequests) {
    ChildProcess server;
    ASSERT_TRUE(StartReady(server));
    const std::vector<int32_t> ids = StreamRequests();
    ASSERT_GT(ids.size(), 50u);
    constexpr int kClients = 4;
    std::vector<FrameClient> clients(kClients);
    std::vector<std::mt19937> randoms;
    std::vector<int> sequences(kClients, 0), reconnects(kClients, 0);
    for (int c = 0; c < kClients; ++c) {
        ASSERT_TRUE(Connect(clients[c]));
        randoms.emplace_back(161 + c);
    }
    // All clients at once, `count` requests each.
    auto round = [&](int count) {
        std::vector<std::thread> threads;
        std::vector<char> ok(kClients, 0);
        for (int c = 0; c < kClients; ++c)
            threads.emplace_back([&, c] {
                ok[c] = Stream(clients[c], Port(), ids, randoms[c], count, &sequences[c], &reconnects[c]);
            });
        for (std::thread& t : threads) t.join();
        return std::count(ok.begin(), ok.end(), 1) == kClients;
    };
    const long start = ResidentKb(server.Pid());
    ASSERT_TRUE(round(1500)) << "the server stopped taking connections";
    const long warm = ResidentKb(server.Pid());
    long highest = warm;
    for (int r = 0; r < 4; ++r) {
        ASSERT_TRUE(round(1000)) << "the server stopped taking connections";
        highest = std::max(highest, ResidentKb(server.Pid()));
    }
    RecordProperty("resident_kb_at_start", static_cast<int>(start));
    RecordProperty("resident_kb_after_warm_up", static_cast<int>(warm));
    RecordProperty("resident_kb_highest", static_cast<int>(highest));
    EXPECT_GT(std::accumulate(reconnects.begin(), reconnects.end(), 0), 0);  // the stream held requests cut short
    EXPECT_LT(highest - warm, 16 * 1024) << "resident " << warm << " kB after the warm-up, " << highest
                                         << " kB at most after 16,000 more requests";
}

}  // namespace
}  // namespace recordvault_test
