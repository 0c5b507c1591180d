// The request port under a stream of mixed requests, compressed in time: every served request
// of the list with arguments made up the way a fuzzer makes them (texts, numbers, lists, cut
// short or too long, now and then megabytes), pings, frames of unknown ids and frames given up
// halfway. After a warm-up the data server's memory stays flat: what grows with the requests
// is a cache with a bound, not a leak, and the blocks of large frames go back to the system.
#include <algorithm>

#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "tests/harness/MadeUpRequests.h"

namespace recordvault_test {
namespace {

// The buffer pool and redo log at the sizes the product runs with.
class Soak : public ServerTest {
protected:
    void SetUp() override { WriteFastMyIni(Root(), true); }
};

TEST_F(Soak, MemoryStaysFlatAfterWarmUpUnderMixedRequests) {
    ChildProcess server;
    ASSERT_TRUE(StartReady(server));
    MixedClients clients(Port(), 4, 161);
    ASSERT_TRUE(clients.Connected());
    const long start = ResidentKb(server.Pid());
    ASSERT_TRUE(clients.Round(1500)) << "the server stopped taking connections";
    const long warm = ResidentKb(server.Pid());
    long highest = warm;
    for (int r = 0; r < 4; ++r) {
        ASSERT_TRUE(clients.Round(1000)) << "the server stopped taking connections";
        highest = std::max(highest, ResidentKb(server.Pid()));
    }
    RecordProperty("resident_kb_at_start", static_cast<int>(start));
    RecordProperty("resident_kb_after_warm_up", static_cast<int>(warm));
    RecordProperty("resident_kb_highest", static_cast<int>(highest));
    EXPECT_GT(clients.Reconnects(), 0);  // the stream held requests cut short
    EXPECT_LT(highest - warm, 16 * 1024) << "resident " << warm << " kB after the warm-up, " << highest
                                         << " kB at most after 16,000 more requests";
}

}  // namespace
}  // namespace recordvault_test
