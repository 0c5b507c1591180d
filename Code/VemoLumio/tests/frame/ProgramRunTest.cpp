// The main program itself, started as the remembered local-use account against the real data
// server: the start-up dialog, then the main window with its tabs; a WM_CLOSE ends the program
// in order and leaves the window placement for the next start; the trace has the main window's
// first frame painted.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Windows.h"

using namespace frame_test;
namespace fs = std::filesystem;

TEST_F(FrameVault, TheProgramOpensTheMainWindowForLocalUseAndClosesInOrder) {
    const fs::path root = vemo::test::Root();
    const fs::path bin = OwnProgramFolder({{"VemoLumio", "VemoLumio"},
                                           {"vemo_standin_FetchHub", "FetchHub"},
                                           {"vemo_standin_Bulletin", "Bulletin"},
                                           {"vemo_standin_SafeKeep", "SafeKeep"},
                                           {"QRVUIDes.xml", "QRVUIDes.xml"}});
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元甲");
    const fs::path trace = root / "program-trace.txt";
    int status = -1;
    std::thread program([&] {
        status = vemo::test::RunProgram("/bin/sh", {"-c", "cd '" + root.string() + "' && VEMO_HEADLESS=1 VEMO_UI_TRACE='" +
                                                              trace.string() + "' '" + (bin / "VemoLumio").string() +
                                                              "' >program.out 2>&1"});
    });
    HWND main = nullptr;
    // Closed once its first frame is painted.
    EXPECT_TRUE(rv::WaitUntil(std::chrono::seconds(60), [&] {
        main = FindWindowW(L"CSimpleFrame", L"Vemo Lumio");
        return main != nullptr && vemo::test::ReadFile(trace).find("\npainted\t") != std::string::npos;
    }));
    if (main) PostMessageW(main, WM_CLOSE, 0, 0);
    program.join();
    EXPECT_EQ(status, 0) << vemo::test::ReadFile(root / "program.out");
    const std::string shown = vemo::test::ReadFile(trace);
    EXPECT_NE(shown.find("Vemo Lumio3.3数据初始化"), std::string::npos) << shown;
    EXPECT_NE(shown.find("CSimpleFrame\tVemo Lumio"), std::string::npos) << shown;
    // Its first frame is traced once, after it was shown (start benchmarks time the start by it).
    const size_t painted = shown.find("\npainted\t");
    ASSERT_NE(painted, std::string::npos) << shown;
    EXPECT_EQ(shown.find("\tCSimpleFrame\tVemo Lumio\t", painted), shown.find('\t', painted + 9)) << shown;
    EXPECT_LT(shown.find("\tCSimpleFrame\t"), painted) << shown;
    EXPECT_EQ(shown.find("\npainted\t", painted + 1), std::string::npos) << shown;
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(RegReadAppBinary(L"MainSetting", L"MainWindowRect", &placement, sizeof placement));
    // The first start has no placement: the default size.
    EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 952);
    EXPECT_EQ(placement.rcNormalPosition.bottom - placement.rcNormalPosition.top, 650);
}
