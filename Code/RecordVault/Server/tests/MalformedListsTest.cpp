// Record lists whose count the frame does not back, sent to the real data server over port
// 7995: the request gets no reply and its connection closes, the server keeps answering, and
// its peak resident size does not grow with the declared count. (A request list is read while
// its data lasts, so memory follows the records really present; a record that stops at a
// version other than 1 ends the list.)

#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "tests/support/PeakResident.h"

using namespace recordvault_test;

namespace {

class MalformedLists : public QuickServerTest {};

// Request 10042 (literature added to a folder in one batch): the list first, then unit, user,
// folder and a value. `count` is declared, the words after it are all `fill`.
std::string BatchArguments(int32_t count, size_t words, int32_t fill) {
    std::string args = Int32Bytes(count);
    const std::string word = Int32Bytes(fill);
    args.reserve(words * 4 + 64);
    for (size_t i = 0; i < words; ++i) args += word;
    return args;
}

TEST_F(MalformedLists, CountsTheFrameDoesNotBackAllocateNothingLarge) {
    ChildProcess server;
    ASSERT_TRUE(StartReady(server));
    FrameClient first;
    ASSERT_TRUE(Connect(first));
    ASSERT_TRUE(first.Ping(1));
    const long before = vemo::test::PeakResidentKiB(server.Pid());
    ASSERT_GT(before, 0);

    constexpr size_t kWords = 256 * 1024;  // a frame of 1 MiB
    struct Case {
        const char* what;
        int32_t count;
        int32_t fill;
    };
    const Case cases[] = {
        {"a count that fits, records of version 0", static_cast<int32_t>(kWords), 0},
        {"a negative count, records of version 0", -1, 0},
        {"a count beyond the frame, records of version 0", 0x7FFFFFFF, 0},
    };
    int32_t sequence = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FrameClient c;
        ASSERT_TRUE(Connect(c));
        ASSERT_TRUE(c.Send(10042, ++sequence, 1, BatchArguments(k.count, kWords, k.fill)));
        EXPECT_TRUE(c.ClosedWithoutData(std::chrono::seconds(60)));
        // The other connection is served as before.
        EXPECT_TRUE(first.Ping(++sequence));
    }
    // The frames themselves take a few MiB; records built ahead of the data would take
    // hundreds.
    const long after = vemo::test::PeakResidentKiB(server.Pid());
    EXPECT_LT(after - before, 48 * 1024) << "peak resident size " << before << " KiB before, " << after << " after";
}

}  // namespace
