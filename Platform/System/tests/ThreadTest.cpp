#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <chrono>
#include <thread>

#include "Platform/System/Error.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Path.h"
#include "Platform/System/Resource.h"
#include "Platform/System/Thread.h"
#include "tests/support/TestSupport.h"

using namespace std::chrono_literals;

namespace {

struct Gate {
    HANDLE go;
    std::atomic<DWORD> tid{0};
    std::atomic<bool> finished{false};
};

DWORD WINAPI WaitForGo(LPVOID p) {
    auto* g = static_cast<Gate*>(p);
    g->tid = GetCurrentThreadId();
    WaitForSingleObject(g->go, INFINITE);
    g->finished = true;
    return 42;
}

}  // namespace

TEST(Thread, HandleIsSignalledAtTheEndWithTheExitCode) {
    Gate g{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    DWORD tid = 0;
    HANDLE t = CreateThread(nullptr, 0, WaitForGo, &g, 0, &tid);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(tid, 0u);
    EXPECT_EQ(GetThreadId(t), tid);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    SetEvent(g.go);
    ASSERT_EQ(WaitForSingleObject(t, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(g.tid.load(), tid);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(syscall(SYS_gettid)));
    CloseHandle(t);
    CloseHandle(g.go);
}

TEST(Thread, SuspendedThreadStartsOnResume) {
    std::atomic<bool> ran{false};
    HANDLE t = CreateThread(
        nullptr, 64 * 1024,
        [](LPVOID p) -> DWORD {
            static_cast<std::atomic<bool>*>(p)->store(true);
            return 7;
        },
        &ran, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(ResumeThread(t), 1u);
    ASSERT_EQ(WaitForSingleObject(t, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(ran.load());
    CloseHandle(t);
}

TEST(Thread, ExitThreadAndBeginThreadEx) {
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            ExitThread(17);
        },
        nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 17u);
    CloseHandle(t);

    unsigned id = 0;
    auto h = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, [](void*) -> unsigned { return 5; }, nullptr, 0, &id));
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    ASSERT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 5u);
    CloseHandle(h);
}

TEST(Thread, TerminateThreadMarksAndSignalsWhileTheThreadRunsOn) {
    Gate g{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE t = CreateThread(nullptr, 0, WaitForGo, &g, 0, nullptr);
    while (g.tid.load() == 0) std::this_thread::yield();
    EXPECT_TRUE(TerminateThread(t, 99));
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 99u);
    // The thread itself ends when it gets to; its own result does not replace the code.
    SetEvent(g.go);
    std::string task = "/proc/self/task/" + std::to_string(g.tid.load());
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (access(task.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(g.finished);
    ASSERT_NE(access(task.c_str(), F_OK), 0) << "the thread did not end";
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 99u);
    CloseHandle(t);
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    GetExitCodeThread(GetCurrentThread(), &code);
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
}

// A module that stops a thread of its own while it is unloaded (a logger's writer ended by the
// module's static destructors, with the dynamic loader's lock held) sees it end: the end of a
// thread that never took a mutex needs nothing of the loader.
TEST(Thread, AThreadJoinedWhileItsModuleUnloadsEnds) {
    const std::wstring module = vemo::platform::WidePath((vemo::test::BinDir() / "libvemo_test_unload.so").string());
    HMODULE lib = LoadLibraryW(module.c_str());
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(GetProcAddress(lib, "VemoUnloadModuleLoaded"), nullptr);
    ASSERT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(vemo::test::ReadFile(vemo::test::Root() / "unload-wait.txt"), "ended");
}
