// Quitting the main window on a display as a user quits it: with the list's row chosen (the list
// has the focus) Ctrl+Q, the key the menu's "关闭 Ctrl+Q" names, closes the window; the backup
// the frame starts as it closes is made while the data server stays up for the next start (the
// option "仅退出Lumio程序", the default) and ends by itself.
#include <gtest/gtest.h>

#include <chrono>

#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Code/VemoLumio/tests/frame/SeededFrame.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChildProcess.h"

using namespace frame_test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST_F(SeededFrame, OnADisplayCtrlQClosesTheWindowAndItsBackupEndsWhileTheDataServerStays) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    // The frame from a folder of its own, with the programs it starts as it closes.
    const fs::path bin = OwnProgramFolder(
        {{"host-vemolumio-frame", "host-vemolumio-frame"}, {"vemo_standin_HandIn", "HandIn"}, {"SafeKeep", "SafeKeep"}});
    const fs::path dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    std::vector<std::string> args = FrameArgs();
    args.push_back("--close-programs");
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, bin / "host-vemolumio-frame", args,
                                                  "wait 1000\nclick 600 190\nwait 300\nkey ctrl+q\nwait 600000\n"),
              0);
    // The window closed (the program ended before the screen was taken).
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    EXPECT_NE(trace.find("destroyed\t"), std::string::npos) << trace;
    EXPECT_FALSE(fs::exists(dir / "done.png"));
    size_t frames = 0;
    for (const std::string& line : Lines(trace)) frames += line.rfind("destroyed\t", 0) == 0 && line.find("\tCSimpleFrame\t") != std::string::npos;
    EXPECT_EQ(frames, 1u) << trace;
    // The backup: made at once, its program gone, the data server still serving.
    const fs::path backups = vemo::platform::NativePath(GetSyncPath() + L"vunlibrary\\backups");
    ASSERT_TRUE(recordvault_test::WaitUntil(20s, [&] {
        return vemo::test::ProgramsOfRoot("SafeKeep").empty() && fs::exists(backups / "backup.ini") &&
               vemo::test::ReadFile(backups / "backup.ini").find("done=1") != std::string::npos;
    })) << vemo::test::ReadFile(backups / "backup.ini");
    std::shared_ptr<SVunInfo> read;
    EXPECT_EQ(sb().GetVun(read, unit, kUser, -1, 0), 0);
}
