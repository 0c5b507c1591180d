/*
 * Checks the Win32 waiting and locking calls against real threads and, in one test, a second
 * process. Most tests create kernel-style objects, let other threads or a process act on them, and
 * read the outcome from wait results, the last error and a few atomics that the threads share with
 * the test body. Zero timeouts probe a state without blocking. Long ones of twenty seconds only
 * bound a hang and do not measure speed. Since a signal and its effect on another thread are not
 * simultaneous, the tests poll or wait for thread handles before they judge a count.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Polls `done` every 2 ms against a monotonic clock. The condition is tested again after each
// sleep and before the deadline, so one that came true during the last sleep still counts. `done`
// may run many times and must bear repetition.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// One instance on the test's stack serves all the threads of that test, so it has to outlive them.
// The tests ensure this by waiting for every thread handle before they return.
struct Waiter {
    HANDLE event;
    std::atomic<int>* woken;
};

DWORD WINAPI WaitOnEvent(LPVOID p) {
    auto* w = static_cast<Waiter*>(p);
    DWORD r = WaitForSingleObject(w->event, INFINITE);
    // Counted only after the wait has returned, so `woken` never runs ahead of the releases the
    // event has given.
    ++*w->woken;
    return r;
}

}  // namespace

TEST(Sync, AutoResetEventWakesExactlyOneWaiterPerSignal) {
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(ev, nullptr);
    std::atomic<int> woken{0};
    Waiter w{ev, &woken};
    HANDLE threads[4];
    for (auto& t : threads) t = CreateThread(nullptr, 0, WaitOnEvent, &w, 0, nullptr);

    // Each round lets one of the four threads go: after three rounds three have left and one is
    // still blocked, which the wait-all below relies on.
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(SetEvent(ev));
        // SetEvent can return before the woken thread has counted itself, hence the polling. With
        // `>=` a signal that woke two threads ends the poll at once and is then caught by the
        // equality check below.
        ASSERT_TRUE(WaitUntil([&] { return woken.load() >= round; }));
        // The signal was consumed by that one waiter: the event is clear again and one fewer
        // thread is still waiting.
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        EXPECT_EQ(woken.load(), round);
    }
    // Wait-all needs all four thread handles signalled. The fourth thread is still waiting for its
    // event, so this times out until the final SetEvent frees it.
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 50), WAIT_TIMEOUT);
    SetEvent(ev);
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(woken.load(), 4);
    for (auto t : threads) CloseHandle(t);
    CloseHandle(ev);
}

TEST(Sync, ManualResetEventReleasesEveryWaiterUntilReset) {
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    Waiter w{ev, &woken};
    HANDLE threads[3];
    for (auto& t : threads) t = CreateThread(nullptr, 0, WaitOnEvent, &w, 0, nullptr);
    // Some threads may not have reached their wait yet. A manual-reset event stays signalled, so
    // early and late arrivals both pass on this single call.
    SetEvent(ev);
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, 20000), WAIT_OBJECT_0);
    // A successful wait leaves a manual-reset event set; only ResetEvent clears it.
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    ResetEvent(ev);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    for (auto t : threads) CloseHandle(t);
    CloseHandle(ev);
}

TEST(Sync, WaitAnyGivesTheLowestSignalledIndexAndWaitAllTakesAll) {
    HANDLE ev[4];
    for (auto& e : ev) e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Index 3 is signalled before index 1, so getting 1 first proves that position in the array
    // decides and not the order of signalling.
    SetEvent(ev[3]);
    SetEvent(ev[1]);
    EXPECT_EQ(WaitForMultipleObjects(4, ev, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(4, ev, FALSE, 0), WAIT_OBJECT_0 + 3);  // 1 was consumed
    EXPECT_EQ(WaitForMultipleObjects(4, ev, FALSE, 0), WAIT_TIMEOUT);

    // Wait-all consumes nothing until every object is signalled.
    SetEvent(ev[0]);
    SetEvent(ev[2]);
    // Events 1 and 3 are still clear, so the wait fails as a whole. The next wait finds event 0
    // still set, which shows that nothing was taken, but consumes it itself; that is why 0 is set
    // again while 2 is not.
    EXPECT_EQ(WaitForMultipleObjects(4, ev, TRUE, 30), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(ev[0], 0), WAIT_OBJECT_0);
    SetEvent(ev[0]);
    SetEvent(ev[1]);
    SetEvent(ev[3]);
    EXPECT_EQ(WaitForMultipleObjects(4, ev, TRUE, 0), WAIT_OBJECT_0);
    // All four auto-reset events were consumed together by the wait-all, so none is left for a
    // wait-any.
    EXPECT_EQ(WaitForMultipleObjects(4, ev, FALSE, 0), WAIT_TIMEOUT);

    // A signal arriving from another thread ends a waiting wait-any.
    std::thread later([&] {
        std::this_thread::sleep_for(20ms);
        SetEvent(ev[2]);
    });
    EXPECT_EQ(WaitForMultipleObjects(4, ev, FALSE, 20000), WAIT_OBJECT_0 + 2);
    later.join();

    // The same handle given twice is refused as a bad parameter, not treated as an object to be
    // taken twice.
    HANDLE twice[2] = {ev[0], ev[0]};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    for (auto e : ev) CloseHandle(e);
}

TEST(Sync, TimeOutsAndInvalidHandles) {
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 60), WAIT_TIMEOUT);
    // Only the lower bound is checked: a wait must not end early, while how late it ends depends
    // on the load of the machine.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    CloseHandle(ev);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
}

TEST(Sync, MutexIsRecursiveOwnedAndAbandonedWhenItsThreadEnds) {
    // Created with initial ownership, the mutex starts with one hold by this thread. The wait
    // below adds a second, so exactly two releases succeed and the third reports that the caller
    // is not the owner.
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // the owner takes it again

    std::atomic<DWORD> seen{0};
    std::thread other([&] {
        seen = WaitForSingleObject(m, 0);
        SetLastError(0);
        ReleaseMutex(m);
        // Packs both results into one value for the main thread: the wait result in the low 16
        // bits, the error of ReleaseMutex in the high 16. With the Win32 values 0x102 for a
        // time-out and 0x120 for a non-owner this gives 0x01200102. The error is cleared before
        // the release so that an older one cannot be mistaken for it.
        seen = seen.load() | (GetLastError() << 16);
    });
    other.join();
    EXPECT_EQ(seen.load() & 0xFFFF, WAIT_TIMEOUT);
    EXPECT_EQ(seen.load() >> 16, static_cast<DWORD>(ERROR_NOT_OWNER));

    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

    // A thread that ends while owning it leaves it abandoned: the next wait reports that once.
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 0); }, m, 0,
        nullptr);
    // The thread must have ended before the mutex is tried, or the zero wait further down could
    // find it still owned and time out.
    ASSERT_EQ(WaitForSingleObject(t, 20000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    // An abandoned result still grants ownership, so it has to be paired with a release. The wait
    // after that gives the ordinary result again.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));

    // The same with a thread the layer did not start.
    std::thread plain([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); });
    plain.join();
    // A long limit instead of zero, so the test does not demand how soon after the join the end of
    // such a thread is noticed.
    EXPECT_EQ(WaitForSingleObject(m, 20000), WAIT_ABANDONED);
    ReleaseMutex(m);
    CloseHandle(t);
    CloseHandle(m);
}

TEST(Sync, NamedObjectsInOneProcess) {
    HANDLE a = CreateMutexW(nullptr, FALSE, L"Global\\SyncTest Names");
    ASSERT_NE(a, nullptr);
    // The handle alone does not tell a new object from an existing one; the last error does, so
    // success has to be reported explicitly.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateMutexW(nullptr, TRUE, L"Global\\SyncTest Names");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Both handles reach one mutex, and initialOwner was ignored for the existing one.
    std::thread([&] {
        // This runs on another thread because the main thread could enter again even if it were
        // the owner. The second wait, through the other handle, succeeds only as a recursive hold
        // of the same mutex, and so two releases follow.
        EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
        ReleaseMutex(b);
        ReleaseMutex(a);
    }).join();

    HANDLE c = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Global\\SyncTest Names");
    EXPECT_NE(c, nullptr);
    // Local is another namespace; an unprefixed name is Local.
    HANDLE local = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\SyncTest Names");
    EXPECT_EQ(local, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, L"SyncTest Event");
    HANDLE e2 = OpenEventW(EVENT_ALL_ACCESS, FALSE, L"Local\\SyncTest Event");
    ASSERT_NE(e2, nullptr);
    SetEvent(e2);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // Events and mutexes share one set of names. Asking for a mutex under an event's name fails
    // with an invalid handle error, unlike the already-exists case, which still yields a handle.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"SyncTest Event"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    CloseHandle(a);
    CloseHandle(b);
    // The name lives as long as any handle to it: `c` keeps it after `a` and `b` are closed, and
    // once `d` and `c` are gone too it can no longer be opened.
    HANDLE d = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\SyncTest Names");
    EXPECT_NE(d, nullptr) << "c still holds it";
    CloseHandle(d);
    CloseHandle(c);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\SyncTest Names"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    CloseHandle(e);
    CloseHandle(e2);
}

TEST(Sync, NamedMutexExistsWhileAnotherProcessHoldsItAndVanishesWhenItIsKilled) {
    const std::wstring name = L"Global\\CloudGate.exe";
    fs::path ready = vemo::test::Root() / "holder.ready";
    std::wstring line = vemo::platform::BuildCommandLine(
        {(vemo::test::TestBinDir() / "host-mutex-holder").wstring(), name, ready.wstring()});
    PROCESS_INFORMATION pi{};
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &si, &pi));
    // CreateProcessW returns without waiting for the child to get to its work, so the ready file
    // serves as the handshake before the name is looked up.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(ready); })) << "the holder did not start";
    EXPECT_EQ(vemo::test::ReadFile(ready), "0");

    HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);
    // `opened` is already closed, so this process holds no handle of its own and the
    // already-exists result can only come from the other process.
    HANDLE created = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(created);
    // Another root is another machine.
    {
        vemo::test::TempDir otherRoot("vemo-other-root");
        std::string saved = vemo::test::Root().string();
        // The rest of the test needs the original root, so it is put back at the end of the block.
        // The check in between is an EXPECT, which lets a failure go on to the restoring call.
        setenv("VEMO_ROOT", otherRoot.str().c_str(), 1);
        EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
        setenv("VEMO_ROOT", saved.c_str(), 1);
    }

    // SIGKILL cannot be caught, so the holder gets no chance to clean up and the name has to
    // vanish through the end of the process alone.
    ASSERT_EQ(kill(static_cast<pid_t>(pi.dwProcessId), SIGKILL), 0);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitUntil([&] {
        HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
        // Each probe must close what it opened, or this process would itself keep the name alive
        // and the poll could never succeed.
        if (h) CloseHandle(h);
        return h == nullptr;
    }, 1000ms)) << "the name outlived its holder";
    HANDLE mine = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(mine);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    std::atomic<int> other{-1};
    // Tried on another thread, because the owner's own attempt succeeds however often it holds the
    // section. The two Leave calls below match the Enter and the Try above; after just one the
    // section would still be held.
    std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
    EXPECT_EQ(other.load(), FALSE);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        other = TryEnterCriticalSection(&cs);
        LeaveCriticalSection(&cs);
    }).join();
    EXPECT_EQ(other.load(), TRUE);

    // A plain variable on purpose: only the critical section orders the increments. Four threads
    // with 20000 each must give 80000, and a lost update would show as a smaller sum.
    long counter = 0;
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i) {
        ts.emplace_back([&] {
            for (int j = 0; j < 20000; ++j) {
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (auto& t : ts) t.join();
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&cs);
}

TEST(Sync, InterlockedOperations) {
    volatile LONG v = 5;
    // Increment and decrement return the new value, the exchange calls the old one. The value goes
    // 5, 6, 5, 9, 12; comparing with 0 leaves 12 in place, and comparing with 12 stores 1.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12);  // no match: unchanged
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    // The largest 32-bit value wraps to the smallest one instead of stopping or failing.
    volatile LONG wrap = 0x7FFFFFFF;
    EXPECT_EQ(InterlockedIncrement(&wrap), static_cast<LONG>(0x80000000));
    int x = 0, y = 0;
    PVOID volatile p = &x;
    EXPECT_EQ(InterlockedExchangePointer(&p, &y), &x);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &x, &y), &y);
    EXPECT_EQ(p, &x);

    volatile LONG shared = 0;
    std::vector<std::thread> ts;
    for (int i = 0; i < 8; ++i) {
        ts.emplace_back([&] {
            for (int j = 0; j < 10000; ++j) InterlockedIncrement(&shared);
        });
    }
    for (auto& t : ts) t.join();
    EXPECT_EQ(shared, 80000);
}
