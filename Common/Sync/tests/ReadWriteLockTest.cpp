// CReadWriteLock: recursion, upgrade, writer preference.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Common/Sync/ReadWriteLock.h"

namespace {

// A flag with a wait on its change.
struct Flag {
    std::mutex m;
    std::condition_variable cv;
    bool set = false;
    void Set() {
        std::lock_guard<std::mutex> g(m);
        set = true;
        cv.notify_all();
    }
    // Returns false if the flag is still unset after ms. The predicate is tested before sleeping,
    // so a Set that came earlier is not missed. The tests pass 100 to show that a thread is still
    // blocked.
    bool Wait(int ms = 20000) {
        std::unique_lock<std::mutex> g(m);
        return cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return set; });
    }
};

}  // namespace

TEST(ReadWriteLock, HoldsNestAndTheOnlyReaderUpgradesAtOnce) {
    CReadWriteLock lock;
    lock.LockRead();
    lock.LockRead();
    EXPECT_EQ(lock.HoldCount(), 2u);
    lock.LockWrite();  // the only reader: no wait
    EXPECT_EQ(lock.HoldCount(), 0x10002u);
    lock.LockWrite();
    lock.LockRead();
    // 0x10002 plus one exclusive hold (0x10000) and one shared hold (1).
    EXPECT_EQ(lock.HoldCount(), 0x20003u);
    lock.UnlockRead();
    // The two calls take 0x20002 to 0x10002 and then to 2; only the second gives up ownership.
    lock.UnlockWrite();
    lock.UnlockWrite();
    EXPECT_EQ(lock.HoldCount(), 2u);
    // Still a reader: another thread's writer waits until both shared holds are gone.
    Flag written;
    std::thread writer([&] {
        lock.LockWrite();
        written.Set();
        lock.UnlockWrite();
    });
    EXPECT_FALSE(written.Wait(100));
    // The count drops from 2 to 1, so this thread is still one reader and the writer sleeps on.
    lock.UnlockRead();
    EXPECT_FALSE(written.Wait(100));
    lock.UnlockRead();
    EXPECT_TRUE(written.Wait());
    writer.join();
    EXPECT_EQ(lock.HoldCount(), 0u);
}

TEST(ReadWriteLock, AWaitingWriterKeepsNewReadersOutButNotHolders) {
    CReadWriteLock lock;
    lock.LockRead();
    Flag writerIn, readerIn;
    // Each thread takes its number while it holds the lock, so the numbers follow the order in
    // which the lock was granted.
    std::atomic<int> order{0};
    std::atomic<int> writerPlace{0}, readerPlace{0};
    std::thread writer([&] {
        lock.LockWrite();
        writerPlace = ++order;
        writerIn.Set();
        lock.UnlockWrite();
    });
    // The reader may start only once the writer is queued; earlier it could share the lock with
    // this thread. Writers() counts waiting threads too, so it reaches 1 while the shared hold
    // here still blocks the writer.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lock.Writers() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(lock.Writers(), 1);
    std::thread reader([&] {
        lock.LockRead();
        readerPlace = ++order;
        readerIn.Set();
        lock.UnlockRead();
    });
    EXPECT_FALSE(readerIn.Wait(100));
    // The holder takes it again at once although a writer waits.
    lock.LockRead();
    lock.UnlockRead();
    // The last shared hold goes, which wakes the writer; its UnlockWrite finds no other writer and
    // wakes the reader, giving places 1 and 2.
    lock.UnlockRead();
    EXPECT_TRUE(writerIn.Wait());
    EXPECT_TRUE(readerIn.Wait());
    writer.join();
    reader.join();
    EXPECT_LT(writerPlace.load(), readerPlace.load());
}
