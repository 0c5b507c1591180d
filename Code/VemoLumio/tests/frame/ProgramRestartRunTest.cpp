// The main program restarting itself from the login-state strip's link (no remembered account
// left): the running instance ends, and the instance it starts gets past the single-instance
// check to its own start-up dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Windows.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

// The running instances of exactly this program file.
std::vector<DWORD> InstancesOf(const fs::path& program) {
    std::vector<DWORD> out;
    for (DWORD pid : vemo::platform::FindProcessesByName(L"VemoLumio")) {
        HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!p) continue;
        wchar_t path[4096] = {};
        DWORD size = 4096;
        if (QueryFullProcessImageNameW(p, 0, path, &size) && fs::path(path) == program) out.push_back(pid);
        CloseHandle(p);
    }
    return out;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(FrameVault, TheLoginLinkWithoutAnAccountRestartsTheProgramAndTheNewInstanceStarts) {
    const fs::path root = vemo::test::Root();
    const fs::path bin = OwnProgramFolder({{"VemoLumio", "VemoLumio"},
                                           {"vemo_standin_FetchHub", "FetchHub"},
                                           {"vemo_standin_Bulletin", "Bulletin"},
                                           {"vemo_standin_SafeKeep", "SafeKeep"},
                                           {"QRVUIDes.xml", "QRVUIDes.xml"}});
    const fs::path program = bin / "VemoLumio";
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
    const fs::path trace = root / "program-trace.txt";
    int status = -1;
    std::thread first([&] {
        status = vemo::test::RunProgram("/bin/sh", {"-c", "cd '" + root.string() + "' && VEMO_HEADLESS=1 VEMO_UI_TRACE='" +
                                                              trace.string() + "' '" + program.string() +
                                                              "' >program.out 2>&1"});
    });
    HWND main = nullptr;
    EXPECT_TRUE(recordvault_test::WaitUntil(std::chrono::seconds(60), [&] {
        main = FindWindowW(L"CSimpleFrame", L"Vemo Lumio");
        return main != nullptr;
    }));
    DWORD firstPid = 0;
    if (main) GetWindowThreadProcessId(main, &firstPid);
    // No remembered account any more: the strip's link restarts the program.
    RegWriteAppString(L"SyncroSet", L"SyncroName", L"");
    if (main) PostMessageW(main, WM_USER_ACCOUNT_CHECK, 0, 0);
    first.join();
    EXPECT_EQ(status, 0) << vemo::test::ReadFile(root / "program.out");

    // The new instance is another process of the same file that shows its own start-up dialog.
    std::vector<DWORD> now;
    EXPECT_TRUE(recordvault_test::WaitUntil(std::chrono::seconds(60), [&] {
        now = InstancesOf(program);
        return !now.empty() && Count(vemo::test::ReadFile(trace), "Vemo Lumio3.3数据初始化") >= 2;
    })) << vemo::test::ReadFile(trace);
    for (DWORD pid : now) {
        EXPECT_NE(pid, firstPid);
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
            TerminateProcess(p, 0);
            CloseHandle(p);
        }
    }
}
