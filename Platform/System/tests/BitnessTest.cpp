// Bitness answers about another process and the machine: a real 32-bit process, the kernel's
// architecture, and the tests' override in the root's system folder, asked by the probe
// through the system module's functions found by name.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>

#include <string>
#include <vector>

#include "Platform/System/Bitness.h"
#include "Platform/System/Error.h"
#include "Platform/System/Process.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

using vemo::test::ChildProcess;

namespace {

void SetSystemFile(const char* name, const char* text) {
    std::filesystem::path p = vemo::test::Root() / "system" / name;
    std::filesystem::create_directories(p.parent_path());
    if (text) vemo::test::WriteFile(p, text);
    else std::filesystem::remove(p);
}

// A 32-bit x86 program of nine instructions' bytes that waits for a signal (pause, in a loop).
std::filesystem::path Write32BitProgram() {
    const uint32_t base = 0x08048000, headers = 52 + 32;
    const unsigned char code[] = {0xb8, 0x1d, 0, 0, 0, 0xcd, 0x80, 0xeb, 0xf7};  // mov eax,29; int 0x80; jmp
    std::string file;
    auto put = [&file](const void* p, size_t n) { file.append(static_cast<const char*>(p), n); };
    auto u16 = [&put](uint16_t v) { put(&v, 2); };
    auto u32 = [&put](uint32_t v) { put(&v, 4); };
    const unsigned char ident[16] = {0x7f, 'E', 'L', 'F', 1 /* 32-bit */, 1, 1};
    put(ident, sizeof ident);
    u16(2), u16(3), u32(1), u32(base + headers), u32(52), u32(0), u32(0);  // executable for i386
    u16(52), u16(32), u16(1), u16(0), u16(0), u16(0);
    const uint32_t size = headers + sizeof code;
    u32(1), u32(0), u32(base), u32(base), u32(size), u32(size), u32(5), u32(0x1000);  // one loaded segment
    put(code, sizeof code);
    const std::filesystem::path path = vemo::test::Root() / "pause32";
    vemo::test::WriteFile(path, file);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

}  // namespace

// A 32-bit program's process is one on a 64-bit machine, this 64-bit test is not, and the
// machine is the kernel's; nothing of this comes from the root.
TEST(Bitness, ThirtyTwoBitProcessesAreToldByTheirProgramFile) {
    const std::string program = Write32BitProgram().string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0) << std::strerror(errno);
    // Its program file is read once the kernel has replaced the spawned copy of this process.
    for (int i = 0; i < 500; ++i) {
        std::ifstream exe("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
        char ident[5] = {};
        if (exe.read(ident, 5) && ident[4] == 1) break;
        usleep(2000);
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    ASSERT_NE(process, nullptr);
    BOOL wow64 = FALSE;
    EXPECT_TRUE(IsWow64Process(process, &wow64));
    EXPECT_TRUE(wow64);
    CloseHandle(process);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    wow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    SYSTEM_INFO si{};
    GetNativeSystemInfo(&si);
    EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);  // the build machines are x86_64
}

TEST(Bitness, AnswersForAnotherProcessFollowTheTestsOverride) {
    // The "word processor": a probe that waits as a pipe server.
    ChildProcess target("host-pipeprobe", {"serve", "bitness-target"});
    std::string line;
    ASSERT_TRUE(target.ReadLine(&line));
    struct Case {
        const char* wow64;
        const char* arch;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, {"wow64 FALSE", "architecture 9"}},
        {"HOST-PIPEPROBE.EXE\n", nullptr, {"wow64 TRUE", "architecture 9"}},
        {"winword.exe\r\n  host-pipeprobe  \r\n", "x86\n", {"wow64 TRUE", "architecture 0"}},
        {"host-pipe\nhost-pipeprobe-2\n", "amd64", {"wow64 FALSE", "architecture 9"}},
    };
    for (const auto& c : cases) {
        SetSystemFile("wow64-for-tests", c.wow64);
        SetSystemFile("arch-for-tests", c.arch);
        ChildProcess probe("host-pipeprobe", {"bitness", std::to_string(target.pid())});
        EXPECT_EQ(probe.RemainingLines(), c.expected) << (c.wow64 ? c.wow64 : "no list");
        EXPECT_EQ(probe.Wait(), 0);
    }
}

TEST(Bitness, TheSystemModuleFindsItsFunctionsByName) {
    HMODULE kernel = GetModuleHandleW(L"KERNEL32.DLL");
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(GetModuleHandleW(L"kernel32"), kernel);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")), reinterpret_cast<void*>(&IsWow64Process));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "GetSystemInfo")), reinterpret_cast<void*>(&GetSystemInfo));
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    BOOL wow64 = TRUE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    EXPECT_FALSE(IsWow64Process(nullptr, &wow64));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SYSTEM_INFO si{};
    GetNativeSystemInfo(&si);
    EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
    EXPECT_GT(si.dwPageSize, 0u);
}
