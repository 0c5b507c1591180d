// Bitness answers about another process and the machine, read from the root's system folder,
// asked by the probe through the system module's functions found by name.

#include <gtest/gtest.h>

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

}  // namespace

TEST(Bitness, AnswersForAnotherProcessFollowTheRoot) {
    // The "word processor": a probe that waits as a pipe server.
    ChildProcess target("vemo-pipeprobe", {"serve", "bitness-target"});
    std::string line;
    ASSERT_TRUE(target.ReadLine(&line));
    struct Case {
        const char* wow64;
        const char* arch;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, {"wow64 FALSE", "architecture 9"}},
        {"VEMO-PIPEPROBE.EXE\n", nullptr, {"wow64 TRUE", "architecture 9"}},
        {"winword.exe\r\n  vemo-pipeprobe  \r\n", "x86\n", {"wow64 TRUE", "architecture 0"}},
        {"vemo-pipe\nvemo-pipeprobe-2\n", "amd64", {"wow64 FALSE", "architecture 9"}},
    };
    for (const auto& c : cases) {
        SetSystemFile("wow64", c.wow64);
        SetSystemFile("arch", c.arch);
        ChildProcess probe("vemo-pipeprobe", {"bitness", std::to_string(target.pid())});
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
