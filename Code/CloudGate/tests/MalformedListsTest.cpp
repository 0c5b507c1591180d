// Record lists whose count the frame does not back, sent to the real CloudGate over its
// command port: the program answers them as failed, keeps answering, and its peak resident
// size does not grow with the declared count.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/CloudGateProcess.h"
#include "tests/support/PeakResident.h"
#include "tests/webservice/CloudGateWebDouble.h"

using namespace cloudgate::test;

namespace {

// Commands 89 (literature) and 104 (notes) take a list of records first. `count` is declared,
// the words after it are all `fill` (a record whose version is 0 stops after that word).
CMsgBuffer ListArguments(int32_t count, size_t words, int32_t fill) {
    CMsgBuffer args(static_cast<DWORD>(words * 4 + 64), true);
    args.WriteInt32(count);
    for (size_t i = 0; i < words; ++i) args.WriteInt32(fill);
    args.WriteString(L"user").WriteInt32(1).WriteString(L"2024-01-01 00:00:00");
    return args;
}

TEST(CloudGateMalformedLists, CountsTheFrameDoesNotBackAllocateNothingLarge) {
    UseLogFolder();
    vemo::test::CloudGateWebDouble web;
    web.Install();
    CloudGateProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitReady());
    CommandClient c;
    ASSERT_TRUE(c.Connect(CommandPort()));
    ASSERT_TRUE(c.SendRequest(1, 0));
    ASSERT_TRUE(c.ReadFrame());
    const long before = vemo::test::PeakResidentKiB(static_cast<int>(program.Pid()));
    ASSERT_GT(before, 0);

    constexpr size_t kWords = 256 * 1024;  // a frame of 1 MiB
    struct Case {
        const char* what;
        int32_t command;
        int32_t count;
        int32_t fill;
    };
    const Case cases[] = {
        {"literature: a count that fits, records of version 0", 89, static_cast<int32_t>(kWords), 0},
        {"notes: a count that fits, records of version 0", 104, static_cast<int32_t>(kWords), 0},
        {"literature: a count beyond the frame", 89, 0x7FFFFFFF, 1},
        {"notes: a count beyond the frame", 104, 0x7FFFFFFF, 1},
    };
    int32_t sequence = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CMsgBuffer args = ListArguments(k.count, kWords, k.fill);
        ASSERT_TRUE(c.SendRequest(++sequence, k.command, &args));
        auto reply = c.ReadFrame(std::chrono::seconds(60));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->sequence, sequence);
        EXPECT_EQ(reply->status, 0);
        // Still answering on the same connection.
        ASSERT_TRUE(c.SendRequest(++sequence, 0));
        auto ping = c.ReadFrame();
        ASSERT_TRUE(ping);
        EXPECT_EQ(ping->sequence, sequence);
    }
    // The frames themselves take a few MiB; records built ahead of the data would take
    // hundreds.
    const long after = vemo::test::PeakResidentKiB(static_cast<int>(program.Pid()));
    EXPECT_LT(after - before, 48 * 1024) << "peak resident size " << before << " KiB before, " << after << " after";
}

}  // namespace
