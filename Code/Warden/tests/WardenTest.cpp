// The sync-folder service run as its users run it: installed and removed from the command line,
// its record read back with vemo-reg, run by the service manager's stand-in vemo-sc, and the
// access change read from the stand-in's record of access lists.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Path.h"
#include "Platform/System/Security.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;

namespace {

std::string Log() {
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
        if (e.is_regular_file() && e.path().extension() == ".log" && e.path().filename() != "security.log")
            all += ReadFile(e.path());
    return all;
}

std::string SecurityLog() { return ReadFile(vemo::test::Root() / "security.log"); }

TEST(Warden, InstallRemoveAndTheCommandLine) {
    struct Step {
        std::vector<std::string> args;
        std::string output;
    } steps[] = {
        {{"-i"}, "\n Service Installed Sucessfully\n"},
        {{"-i"}, "\n Service has been installed\n"},
        {{"-d"}, "\n Service UnInstalled Sucessfully\n"},
        {{"-d"}, "\n The installed service was not found\n"},
        {{}, ""},
    };
    const std::string program = (vemo::test::BinDir() / "Warden").string();
    for (const Step& s : steps) {
        int status = -1;
        EXPECT_EQ(ProgramOutput(program, s.args, &status), s.output) << (s.args.empty() ? "" : s.args[0]);
        EXPECT_EQ(status, 0);
    }
    EXPECT_NE(Log().find("CreateService false: 1073"), std::string::npos);
    int status = -1;
    EXPECT_EQ(ProgramOutput(program, {"-I"}, &status),
              "Unknown Switch Usage\nFor Install use " + program + " -i\nFor UnInstall use " + program + " -d\n");
    EXPECT_EQ(status, 0);

    ASSERT_EQ(ProgramOutput(program, {"-i"}), "\n Service Installed Sucessfully\n");
    const std::string record =
        ProgramOutput("vemo-reg", {"query", "HKLM\\SYSTEM\\CurrentControlSet\\Services\\VemoDataServer", "/s"});
    for (const std::string& line :
         {"ImagePath\tREG_EXPAND_SZ\t\"" + program + "\"", std::string("Start\tREG_DWORD\t0x2"),
          std::string("Type\tREG_DWORD\t0x10"), std::string("ObjectName\tREG_SZ\tLocalSystem"),
          std::string("DisplayName\tREG_SZ\tVemoDataServer"), std::string("Description\tREG_SZ\tVemo Lumio后台数据服务")})
        EXPECT_NE(record.find(line), std::string::npos) << line << "\n" << record;
}

class WardenRun : public ::testing::Test {
protected:
    void SetUp() override {
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        ASSERT_EQ(ProgramOutput("Warden", {"-i"}), "\n Service Installed Sucessfully\n");
    }
    // The service run as a system start runs it; its state once it has stopped (or after 10 s).
    static std::string Boot() {
        int status = -1;
        ProgramOutput("vemo-sc", {"boot"}, &status);
        EXPECT_EQ(status, 0);
        std::string state;
        for (int i = 0; i < 2000; ++i) {
            state = ProgramOutput("vemo-sc", {"query", "VemoDataServer"});
            if (state.rfind("state 1 ", 0) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return state;
    }
};

TEST_F(WardenRun, TheSyncFolderIsOpenedToEveryAccountForReadingAndWriting) {
    const fs::path sync = vemo::test::Root() / "data" / "同步";
    fs::create_directories(sync / "vunlibrary" / "data");
    WriteSyncPath(vemo::text::Utf8ToWide(sync.string()) + L"\\");
    EXPECT_EQ(Boot(), "state 1 exit 0\n");
    const std::string canonical = fs::canonical(sync).string();
    // FILE_GENERIC_READ | FILE_GENERIC_WRITE, inherited by folders and files, merged unprotected.
    EXPECT_EQ(SecurityLog(), canonical + "\tEVERYONE\t0012019F\t3\tgrant\tunprotected\n");
    EXPECT_NE(Log().find("SetNamedSecurityInfoW() success."), std::string::npos);
    // What lies below inherits the entry.
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring below = vemo::text::Utf8ToWide((sync / "vunlibrary" / "data").string());
    ASSERT_EQ(GetNamedSecurityInfoW(below.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                    nullptr, &descriptor),
              0u);
    ASSERT_EQ(vemo::platform::security::EntryCount(list), 1);
    const auto* entry = vemo::platform::security::EntryAt(list, 0);
    EXPECT_EQ(std::wstring(entry->trustee), L"EVERYONE");
    EXPECT_TRUE(entry->inherited);
    EXPECT_EQ(entry->mask & FILE_DELETE_CHILD, 0u);
    LocalFree(descriptor);
}

TEST_F(WardenRun, PathsThatAreNoSyncFolderAreRefusedAndTheServiceStillStops) {
    const fs::path root = vemo::test::Root();
    fs::create_directories(root / "real" / "vunlibrary");
    fs::create_symlink(root / "real", root / "link");
    fs::create_directories(root / "plain");
    const std::wstring profile = vemo::platform::KnownFolder(CSIDL_PROFILE);
    fs::create_directories(vemo::platform::NativePath(profile + L"/vunlibrary"));
    std::wstring longPath = vemo::text::Utf8ToWide(root.string()) + L"/" + std::wstring(280, L'x');
    const std::vector<std::pair<std::wstring, std::string>> cases = {
        {vemo::text::Utf8ToWide((root / "link").string()), "a link"},
        {vemo::text::Utf8ToWide((root / "link").string()) + L"/vunlibrary", "under a link"},
        {vemo::text::Utf8ToWide((root / "plain").string()), "no sync tree"},
        {vemo::text::Utf8ToWide((root / "real").string()) + L"/../real", "climbing"},
        {profile, "the profile root"},
        {longPath, "too long"},
        {L"/", "the file system's root"},
        {L"relative\\path", "relative"},
        {vemo::text::Utf8ToWide((root / "missing").string()), "missing"},
    };
    for (const auto& [path, what] : cases) {
        SCOPED_TRACE(what);
        WriteSyncPath(path + L"\\");
        EXPECT_EQ(Boot(), "state 1 exit 0\n");
        EXPECT_EQ(SecurityLog(), "") << "opened";
    }
    EXPECT_NE(Log().find("the folder is not opened"), std::string::npos);
}

TEST(Warden, OutsideTheServiceManagerTheDispatcherFailsAtOnce) {
    int status = -1;
    EXPECT_EQ(ProgramOutput("Warden", {}, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SecurityLog(), "");
}

}  // namespace
