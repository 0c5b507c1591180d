// Items of concurrent requests joined into one batch, against the real database: a thread whose
// item waits for another thread's batch holds no turn at the database meanwhile, and the items
// that queued while a batch ran form the next batch together, each stored once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Code/RecordVault/Storage/DatabaseTurn.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"

namespace {

// Waits until `done` holds, at most 30 s (the sign of a fault, never a measure).
template <typename F>
bool Eventually(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST_F(StorageTest, ItemsWaitingForAnotherThreadsBatchHoldNoTurnAndFormTheNextBatch) {
    const int idle = DatabaseTurn::Held();
    std::mutex lock;
    std::condition_variable changed;
    bool running = false, release = false;
    JoinedBatches::Result first;
    // A request's thread whose item, the first batch's only one, holds the batch until released.
    std::thread runner([&] {
        MysqlThreadInit();
        {
            DatabaseTurn turn;
            first = JoinedBatches::Run(
                [&] {
                    std::unique_lock<std::mutex> g(lock);
                    running = true;
                    changed.notify_all();
                    changed.wait(g, [&] { return release; });
                    return 0;
                },
                storage_test::TestUser(L"runner"), L"");
        }
        MysqlThreadEnd();
    });
    {
        std::unique_lock<std::mutex> g(lock);
        ASSERT_TRUE(changed.wait_for(g, std::chrono::seconds(30), [&] { return running; }));
    }
    const int runnerHolds = DatabaseTurn::Held();
    EXPECT_GT(runnerHolds, idle);

    // Eight more requests, each in its turn, join while that batch runs.
    constexpr int kWaiting = 8;
    std::vector<JoinedBatches::Result> results(kWaiting);
    std::atomic<int> ran{0}, arrived{0};
    std::vector<std::thread> waiting;
    for (int i = 0; i < kWaiting; ++i)
        waiting.emplace_back([&, i] {
            MysqlThreadInit();
            {
                DatabaseTurn turn;
                ++arrived;
                results[i] = JoinedBatches::Run(
                    [&] {
                        ++ran;
                        return 0;
                    },
                    storage_test::TestUser(L"waiting"), L"");
            }
            MysqlThreadEnd();
        });
    // Once they wait, only the runner's turns are held: a read of another connection goes in.
    EXPECT_TRUE(Eventually([&] { return arrived == kWaiting && DatabaseTurn::Held() == runnerHolds; }))
        << DatabaseTurn::Held();
    EXPECT_EQ(ran.load(), 0);
    {
        std::lock_guard<std::mutex> g(lock);
        release = true;
    }
    changed.notify_all();
    runner.join();
    for (auto& t : waiting) t.join();

    EXPECT_TRUE(first.stored);
    EXPECT_EQ(first.together, 1u);
    EXPECT_EQ(ran.load(), kWaiting);  // each stored once, none run again alone
    for (const JoinedBatches::Result& r : results) {
        EXPECT_TRUE(r.stored);
        EXPECT_EQ(r.result, 0);
        EXPECT_NE(r.batch, first.batch);
        EXPECT_EQ(r.batch, results.front().batch);
        EXPECT_EQ(r.together, static_cast<size_t>(kWaiting));
    }
    EXPECT_EQ(DatabaseTurn::Held(), idle);
}
