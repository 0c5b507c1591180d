// The backup program run as its starters run it, in this test's root: archives listed with the
// unzip program, decisions on planted archives with set creation times, the single instance,
// the wait for the data server, and a backup the data server's end starts, restored and served.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Code/SafeKeep/DbBackup.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Toolbox/ZipHelper.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

namespace {

fs::path Native(const std::wstring& path) { return vemo::platform::NativePath(path); }

class SafeKeep : public ::testing::Test {
protected:
    void SetUp() override {
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        std::wstring sync = GetSyncPath();
        data = Native(sync + L"vunlibrary\\data");
        backups = Native(sync + L"vunlibrary\\backups");
        fs::create_directories(data);
        WriteFile(data / "ibdata1", "the system tablespace");
    }
    // Runs the program as its starters do; its exit status.
    static int Run(const std::vector<std::string>& args = {}) {
        return vemo::test::RunProgram("SafeKeep", args);
    }
    std::vector<std::string> Archives() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(backups, ec))
            if (e.path().extension() == ".zip") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A good archive named for `name` whose creation time lies `ageSeconds` in the past.
    void Plant(const std::string& name, int64_t ageSeconds, bool good = true) const {
        fs::create_directories(backups);
        const fs::path path = backups / name;
        if (good) {
            CZipHelper zip;
            zip.SetZipFilePath(path.string(), (data.string() + "/"));
            zip.AddZipFile((data / "ibdata1").string());
            ASSERT_TRUE(zip.ZipFile());
        } else {
            WriteFile(path, "no zip at all");
        }
        HANDLE file = CreateFileW(vemo::platform::WidePath(path.string()).c_str(), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        uint64_t v = (static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) -
                     static_cast<uint64_t>(ageSeconds) * 10000000ull;
        FILETIME created{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
        ASSERT_TRUE(SetFileTime(file, &created, nullptr, nullptr));
        CloseHandle(file);
    }
    static std::string Log() {
        std::string all;
        for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
            if (e.is_regular_file() && e.path().extension() == ".log") all += ReadFile(e.path());
        return all;
    }

    fs::path data, backups;
};

TEST_F(SafeKeep, TheArchiveHoldsTheTopLevelAndTheDatabaseFoldersAndNothingSkipped) {
    for (const char* f : {"lumio/literature.ibd", "lumio/literature.frm", "mysql/user.MYD", "performance_schema/db.opt",
                          "zy/litera_info.ibd", "other/kept-out", "lumio/deep/too-deep", "X.LOG", "lumio/a.Err", "b.tmp", "dir.v1/noext",
                          "aria_log.00000001"})
        WriteFile(data / f, std::string("content of ") + f);
    ASSERT_EQ(Run(), 0);
    const auto archives = Archives();
    ASSERT_EQ(archives.size(), 1u);
    const std::string listing = vemo::test::ProgramOutput("/usr/bin/unzip", {"-Z1", (backups / archives[0]).string()});
    std::set<std::string> entries;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) entries.insert(line);
    EXPECT_EQ(entries, (std::set<std::string>{"aria_log.00000001", "ibdata1", "lumio/literature.frm",
                                              "lumio/literature.ibd", "mysql/user.MYD", "performance_schema/db.opt",
                                              "zy/litera_info.ibd"}));
    // The index names the archive as done; the temporary copy is gone.
    const std::string ini = ReadFile(backups / "backup.ini");
    EXPECT_NE(ini.find(archives[0]), std::string::npos) << ini;
    EXPECT_NE(ini.find("done=1"), std::string::npos) << ini;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    EXPECT_FALSE(fs::exists(Native(std::wstring(temp) + L"w-q_backup_tmp")));
}

TEST_F(SafeKeep, TheDecisionsOnPlantedArchives) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int64_t>> planted;  // name, age in seconds
        const char* exitSetting;                                // nullptr: not set
        bool forced;
        size_t archivesAfter;
        bool madeOne;
    } cases[] = {
        {"none yet", {}, nullptr, false, 1, true},
        {"20 minutes old", {{"data_20240101000000.zip", 1200}}, nullptr, false, 1, false},
        {"31 minutes old", {{"data_20240101000000.zip", 1860}}, nullptr, false, 2, true},
        {"forced, setting 0", {{"data_20240101000000.zip", 60}}, "0", true, 2, true},
        {"forced, setting 1", {{"data_20240101000000.zip", 60}}, "1", true, 2, true},
        {"forced, no setting", {{"data_20240101000000.zip", 60}}, nullptr, true, 2, true},
        {"forced, setting 2", {{"data_20240101000000.zip", 1200}}, "2", true, 1, false},
        {"seven old ones",
         {{"data_20240101000001.zip", 9000},
          {"data_20240101000002.zip", 8000},
          {"data_20240101000003.zip", 7000},
          {"data_20240101000004.zip", 6000},
          {"data_20240101000005.zip", 5000},
          {"data_20240101000006.zip", 4000},
          {"data_20240101000007.zip", 3000}},
         nullptr, false, 6, true},
        {"not backups by name",
         {{"data_2024.zip", 60}, {"data_20240101010101x.zip", 60}, {"Data_20240101010101.zip", 60}},
         nullptr, false, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(backups);
        for (const auto& [name, age] : c.planted) Plant(name, age);
        if (c.exitSetting) RegWriteAppString(L"MainSetting", L"ExitProgramSet", vemo::text::Utf8ToWide(c.exitSetting));
        else RegWriteAppString(L"MainSetting", L"ExitProgramSet", nullptr);
        const auto before = Archives();
        ASSERT_EQ(Run(c.forced ? std::vector<std::string>{"forcebackup"} : std::vector<std::string>{}), 0);
        const auto after = Archives();
        EXPECT_EQ(after.size(), c.archivesAfter);
        std::vector<std::string> added;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        EXPECT_EQ(added.size(), c.madeOne ? 1u : 0u);
        if (std::string(c.what) == "seven old ones") {
            EXPECT_EQ(std::count(after.begin(), after.end(), "data_20240101000001.zip"), 0);
            EXPECT_EQ(std::count(after.begin(), after.end(), "data_20240101000002.zip"), 0);
            EXPECT_EQ(std::count(after.begin(), after.end(), "data_20240101000003.zip"), 1);
        }
    }
}

TEST_F(SafeKeep, ADamagedOrUnfinishedNewestArchiveIsDeletedFirst) {
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "not marked done");
        fs::remove_all(backups);
        Plant("data_20240101000001.zip", 1200);  // too young for a new one on its own
        Plant("data_20240101000002.zip", 60, !damaged);
        if (!damaged)
            WriteFile(backups / "backup.ini", "[ZipFile]\nfilename=" + (backups / "data_20240101000002.zip").string() +
                                                  "\ndone=0\n");
        ASSERT_EQ(Run(), 0);
        // The newest went, and the next one is 20 minutes old: no new archive.
        EXPECT_EQ(Archives(), (std::vector<std::string>{"data_20240101000001.zip"}));
    }
}

TEST_F(SafeKeep, ASecondRunOrALiveDataServerMakesNoArchive) {
    {
        HANDLE running = CreateMutexW(nullptr, FALSE, L"SafeKeep.exe");
        ASSERT_TRUE(running);
        EXPECT_EQ(Run(), 0);
        CloseHandle(running);
        EXPECT_TRUE(Archives().empty());
        EXPECT_NE(Log().find("数据备份已经在运行，退出"), std::string::npos);
    }
    // A data server that is ending (it started a forced backup as it goes; the main program
    // ends it after its frame when "ExitProgramSet" is 2) is waited for, and while it still runs
    // no archive is made. One that stays up for the next start (the main program's backup
    // with any other setting) is not: the main program's backup is made at once.
    struct Case {
        const char* exitSetting;
        std::vector<std::string> args;
        bool made;
    } cases[] = {
        {"2", {"forcebackup"}, false}, {"0", {"forcebackup"}, false}, {"2", {}, false}, {"0", {}, true}, {"1", {}, true},
    };
    HANDLE server = CreateMutexW(nullptr, FALSE, L"Global\\RecordVault.exe");
    ASSERT_TRUE(server);
    setenv("VEMO_SAFEKEEP_WAIT_MS", "300", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exitSetting) + (c.args.empty() ? "" : " forcebackup"));
        fs::remove_all(backups);
        RegWriteAppString(L"MainSetting", L"ExitProgramSet", vemo::text::Utf8ToWide(c.exitSetting).c_str());
        EXPECT_EQ(Run(c.args), 0);
        EXPECT_EQ(Archives().size(), c.made ? 1u : 0u) << Log();
        if (!c.made) EXPECT_NE(Log().find("the data server is still running"), std::string::npos);
    }
    unsetenv("VEMO_SAFEKEEP_WAIT_MS");
    CloseHandle(server);
}

TEST(SafeKeepNames, BackupNamesAreExactlyDataFourteenDigitsZip) {
    for (const auto& [name, is] : std::vector<std::pair<std::wstring, bool>>{
             {L"data_20240101010101.zip", true},
             {L"Data_20240101010101.zip", false},
             {L"data_2024010101010.zip", false},
             {L"data_2024010101010a.zip", false},
             {L"data_20240101010101.ZIP", false},
             {L"data_20240101010101.zipx", false}})
        EXPECT_EQ(CDbBackup::IsBackupName(name), is) << vemo::text::WideToUtf8(name);
}

// The data server ends (SIGTERM, its shut-down event): it starts the backup, which waits for it
// to be gone; the archive, unpacked as the data folder, is served again.
TEST_F(SafeKeep, TheDataServersEndMakesABackupThatRestores) {
    fs::remove_all(data);
    std::wstring unit;
    {
        recordvault_test::VaultWithSwitchboard vault;
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        unit = recordvault_test::SeedUnit(vault.sb(), L"alice", L"备份的单元");
        ASSERT_FALSE(unit.empty());
    }
    std::vector<std::string> archives;
    for (int i = 0; i < 600 && archives.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fs::exists(backups / "backup.ini") && ReadFile(backups / "backup.ini").find("done=1") != std::string::npos)
            archives = Archives();
    }
    ASSERT_EQ(archives.size(), 1u) << Log();
    // A program that ends the data folder's life: unpack the archive in its place.
    fs::rename(data, data.string() + ".old");
    fs::create_directories(data);
    CZipHelper zip;
    zip.SetZipFilePath((backups / archives[0]).string(), data.string() + "/");
    ASSERT_TRUE(zip.UnZip());
    recordvault_test::VaultWithSwitchboard again;
    std::string why;
    ASSERT_TRUE(again.Start(vemo::test::Root().string(), &why))
        << why;
    std::shared_ptr<SVunInfo> read;
    ASSERT_EQ(again.sb().GetVun(read, unit, L"alice", -1, 0), 0);
    EXPECT_EQ(read->sVunName, L"备份的单元");
}

}  // namespace
