// The data server's options file as the main program writes it (bytes, reread, left alone for
// the same path, replaced when tampered with, UTF-8 whatever the ANSI code page, read back by
// my_print_defaults) and the sync-path dialog driven headless through host-vemolumio-startup: a
// folder chosen with the folder browser's scripted answer, the data moved only after the data
// server stopped, a failed copy keeping the old path, and the question before a folder that
// already holds data.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Startup/SyncPath.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Common/Settings/CommonSettings.h"
#include "Platform/Windows.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Expected(const fs::path& sync) {
    return "[RecordVault]\r\nport=3306\r\ncharacter-set-server=utf8\r\ndefault-storage-engine=INNODB\r\n"
           "sql-mode=\"STRICT_TRANS_TABLES,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION\"\r\nlog-output=FILE\r\n"
           "general-log=0\r\ngeneral_log_file=\"Lumio.log\"\r\nlog-error=\"Lumio.err\"\r\n"
           "datadir=\"" + (sync / "vunlibrary/data").string() + "\"\r\n";
}

fs::path MyIni() { return vemo::test::Root() / "Documents/Ostar/Vemo Lumio/vunsupport/my.ini"; }

TEST(ServerOptions, TheFileIsWrittenAsTheServerReadsItAndReplacedWhenTamperedWith) {
    // A path with characters outside CP936, written while the ANSI code page is 936.
    const fs::path sync = vemo::test::Root() / "数据 ☃ 😀";
    const std::wstring path = vemo::text::Utf8ToWide(sync.string()) + L"\\";
    setenv("VEMO_ANSI_CODEPAGE", "936", 1);
    ASSERT_TRUE(WriteServerIni(path));
    unsetenv("VEMO_ANSI_CODEPAGE");
    EXPECT_EQ(vemo::test::ReadFile(MyIni()), Expected(sync));
    EXPECT_EQ(ReadServerIniDataDir(vemo::text::Utf8ToWide(MyIni().string())),
              vemo::text::Utf8ToWide((sync / "vunlibrary/data").string()));
    // The same path in other letters: the file stays as it is.
    std::wstring upper = path;
    for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    ASSERT_TRUE(WriteServerIni(upper));
    EXPECT_EQ(vemo::test::ReadFile(MyIni()), Expected(sync));
    // The server's own reader takes the options of its group as written.
    if (vemo::test::RunProgram("/bin/sh", {"-c", "command -v my_print_defaults >/dev/null"}) == 0) {
        const std::string options =
            vemo::test::ProgramOutput("/bin/sh", {"-c", "my_print_defaults '--defaults-file=" + MyIni().string() + "' RecordVault"});
        EXPECT_NE(options.find("--general-log=0\n"), std::string::npos) << options;
        EXPECT_NE(options.find("--datadir=" + (sync / "vunlibrary/data").string() + "\n"), std::string::npos) << options;
        EXPECT_NE(options.find("--sql-mode=STRICT_TRANS_TABLES,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION\n"),
                  std::string::npos);
    }
    // Options added or changed are not kept.
    for (const char* tamper : {"init-file=/tmp/evil.sql\r\n", "plugin-load=evil.so\r\n"}) {
        vemo::test::WriteFile(MyIni(), Expected(sync) + tamper);
        ASSERT_TRUE(WriteServerIni(path));
        EXPECT_EQ(vemo::test::ReadFile(MyIni()), Expected(sync)) << tamper;
    }
    std::string logged = Expected(sync);
    logged.replace(logged.find("general-log=0"), 13, "general-log=1");
    vemo::test::WriteFile(MyIni(), logged);
    ASSERT_TRUE(WriteServerIni(path));
    EXPECT_EQ(vemo::test::ReadFile(MyIni()), Expected(sync));

    // No datadir line, no file: nothing read. A file that cannot be written: false.
    vemo::test::WriteFile(MyIni(), "[RecordVault]\r\nport=3306\r\n");
    EXPECT_EQ(ReadServerIniDataDir(vemo::text::Utf8ToWide(MyIni().string())), L"");
    EXPECT_EQ(ReadServerIniDataDir(vemo::text::Utf8ToWide((vemo::test::Root() / "none.ini").string())), L"");
    fs::remove(MyIni());
    fs::create_directories(MyIni());
    EXPECT_FALSE(WriteServerIni(path));
    fs::remove(MyIni());
}

TEST(ServerOptions, TheSyncPathIsStoredWithItsClosingBackslash) {
    const std::wstring folder = vemo::text::Utf8ToWide((vemo::test::Root() / "Data").string());
    WriteSyncPath(folder);
    EXPECT_EQ(ReadSyncPath(), folder + L"\\");
    EXPECT_EQ(GetDBPath(), folder + L"\\vunlibrary\\data\\lumio\\");
}

class SyncSetDialog : public ::testing::Test {
protected:
    void SetUp() override {
        root = vemo::test::Root();
        bin = OwnProgramFolder({{"host-vemolumio-startup", "host-vemolumio-startup"}, {"vemo_standin_Bulletin", "RecordVault"}});
        oldPath = root / "Old";
        newPath = root / "New";
        fs::remove_all(oldPath);
        fs::remove_all(newPath);
        fs::create_directories(newPath);
        WriteSyncPath(vemo::text::Utf8ToWide(oldPath.string()));
        fs::remove(root / "messagebox.log");
        setenv("VEMO_HEADLESS", "1", 1);
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    }
    std::string Run(const std::string& script) {
        vemo::test::WriteFile(work.path() / "script.txt", script);
        const std::string cmd = "cd '" + work.path().string() + "' && VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt '" +
                                (bin / "host-vemolumio-startup").string() + "' syncset --dump >out.txt 2>stderr";
        vemo::test::RunProgram("/bin/sh", {"-c", cmd});
        return vemo::test::ReadFile(work.path() / "out.txt");
    }
    std::string Boxes() { return vemo::test::ReadFile(root / "messagebox.log"); }
    std::string SyncPath() { return vemo::text::WideToUtf8(ReadSyncPath()); }
    // "更换目录" and "确定" (their places in the dialog's client area).
    static constexpr const char* kBrowse = "click 454 51\n";
    static constexpr const char* kConfirm = "click 300 173\n";

    fs::path root, bin, oldPath, newPath;
    vemo::test::TempDir work{"sync-set"};
};

TEST_F(SyncSetDialog, TheDataMovesToTheChosenFolderOnlyAfterTheDataServerStopped) {
    vemo::test::WriteFile(oldPath / "vunlibrary/data/lumio/t.ibd", "table");
    vemo::test::WriteFile(oldPath / "读者/Literature/a.pdf", "%PDF");
    // A user of this machine (a sub-key of SyncroSet) whose folder goes along.
    HKEY sync = RegOpenAppSubKey(L"SyncroSet");
    ASSERT_TRUE(sync);
    HKEY user = nullptr;
    ASSERT_EQ(RegCreateKeyExW(sync, L"读者", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &user, nullptr), ERROR_SUCCESS);
    RegCloseKey(user);
    RegCloseKey(sync);
    // A data server that runs (its instance mutex) from the program's folder.
    vemo::test::WriteFile(root / "sleepers/RecordVault.hold", "Global\\RecordVault.exe\n");
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION server{};
    const std::wstring program = vemo::text::Utf8ToWide((bin / "RecordVault").string());
    std::wstring line = program;
    ASSERT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &server));
    CloseHandle(server.hThread);
    ASSERT_TRUE(recordvault_test::WaitUntil(10s, [] {
        HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Global\\RecordVault.exe");
        if (h) CloseHandle(h);
        return h != nullptr;
    }));

    const std::string out = Run("answer " + newPath.string() + "\n" + kBrowse + kConfirm);
    EXPECT_NE(out.find("result 1"), std::string::npos) << out << vemo::test::ReadFile(work.path() / "stderr");
    EXPECT_EQ(WaitForSingleObject(server.hProcess, 0), WAIT_OBJECT_0);  // stopped before the copy
    CloseHandle(server.hProcess);
    EXPECT_EQ(vemo::test::ReadFile(newPath / "vunlibrary/data/lumio/t.ibd"), "table");
    EXPECT_EQ(vemo::test::ReadFile(newPath / "读者/Literature/a.pdf"), "%PDF");
    EXPECT_TRUE(fs::exists(oldPath / "vunlibrary/data/lumio/t.ibd"));  // a copy, not a move
    EXPECT_EQ(SyncPath(), newPath.string() + "\\");
    EXPECT_EQ(vemo::test::ReadFile(MyIni()), Expected(newPath));
    EXPECT_NE(Boxes().find("您更换了数据同步路径，将重启Vemo Lumio。"), std::string::npos) << Boxes();
}

TEST_F(SyncSetDialog, AFailedCopyKeepsTheOldPathAndAFolderWithDataIsTakenOnlyWhenConfirmed) {
    vemo::test::WriteFile(oldPath / "vunlibrary/data/lumio/t.ibd", "table");
    // "vunlibrary" in the new folder is a file: the copy cannot put the folder there.
    vemo::test::WriteFile(newPath / "vunlibrary", "in the way");
    std::string out = Run("answer " + newPath.string() + "\n" + kBrowse + kConfirm);
    EXPECT_EQ(out.find("result 1"), std::string::npos) << out;
    EXPECT_NE(Boxes().find("更换数据同步路径失败，错误码 = 0x"), std::string::npos) << Boxes();
    EXPECT_EQ(SyncPath(), oldPath.string() + "\\");
    EXPECT_NE(out.find("control 1031 Edit"), std::string::npos);
    EXPECT_NE(out.find(oldPath.string() + "\\"), std::string::npos) << out;  // the edit shows the old path again

    // A folder that holds data: No keeps the current path; Yes then 确定 takes it without copying.
    const fs::path other = root / "Other";
    vemo::test::WriteFile(other / "vunlibrary/data/lumio/u.ibd", "theirs");
    out = Run("answer " + other.string() + "\nanswer IDNO\n" + kBrowse);
    EXPECT_NE(out.find("control 1031 Edit 128 39 278 25 1 " + oldPath.string() + "\\"), std::string::npos) << out;
    out = Run("answer " + other.string() + "\n" + kBrowse + kConfirm);
    EXPECT_NE(out.find("result 1"), std::string::npos) << out;
    EXPECT_EQ(SyncPath(), other.string() + "\\");
    EXPECT_FALSE(fs::exists(other / "vunlibrary/data/lumio/t.ibd"));
    EXPECT_EQ(vemo::test::ReadFile(MyIni()), Expected(other));

    // 确定 on an unchanged path that exists ends with 1 and asks nothing.
    fs::remove(root / "messagebox.log");
    out = Run(kConfirm);
    EXPECT_NE(out.find("result 1"), std::string::npos) << out;
    EXPECT_EQ(Boxes(), "");
}

// One file, one writer: the options file the start-up program wrote for the new path is the one
// the data server then starts on and leaves as it is.
TEST_F(SyncSetDialog, TheDataServerKeepsTheOptionsFileTheStartupProgramWrote) {
    fs::remove(MyIni());
    // Neither folder holds data: the question, Yes, and the new path is taken.
    const std::string out = Run("answer " + newPath.string() + "\nanswer IDYES\n" + kBrowse + kConfirm);
    ASSERT_NE(out.find("result 1"), std::string::npos) << out << vemo::test::ReadFile(work.path() / "stderr");
    const std::string written = vemo::test::ReadFile(MyIni());
    ASSERT_EQ(written, Expected(newPath));

    recordvault_test::CloudGateStandIn cloudGate;
    recordvault_test::ChildProcess server;
    const std::string output = (work.path() / "vault-output.txt").string();
    ASSERT_TRUE(server.Start(recordvault_test::Program("RecordVault"), {}, output));
    const bool ready = recordvault_test::WaitForMutex(L"Global\\DataSrvDBStart", recordvault_test::kStartDeadline, &server);
    server.Signal(SIGTERM);
    if (server.Wait(recordvault_test::kDeadline) == -1) server.Kill();
    ASSERT_TRUE(ready) << vemo::test::ReadFile(output);
    // It served the data folder of the new path.
    EXPECT_TRUE(fs::is_directory(newPath / "vunlibrary/data/lumio")) << vemo::test::ReadFile(output);
    EXPECT_EQ(vemo::test::ReadFile(MyIni()), written);
}

}  // namespace
