// The sync-folder service run as its users run it: installed and removed from the command line,
// its record read back with vemo-reg, run by the service manager's stand-in vemo-sc, and the
// access change read back from the folders with getfacl, the file system's own reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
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
#include "tests/support/NeededTools.h"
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

// The access list of a file or folder as getfacl prints it, without its header.
std::string Acl(const fs::path& path) {
    return ProgramOutput("/bin/sh", {"-c", "getfacl -c -p '" + path.string() + "' 2>&1"});
}

TEST_F(WardenRun, TheSyncFolderIsOpenedToEveryAccountForReadingAndWriting) {
    if (!vemo::test::Needs(std::system("command -v getfacl >/dev/null") == 0, "getfacl is missing"))
        GTEST_SKIP() << "getfacl is missing";
    const fs::path sync = vemo::test::Root() / "data" / "同步";
    fs::create_directories(sync / "vunlibrary" / "data");
    vemo::test::WriteFile(sync / "vunlibrary" / "data" / "ibdata1", "stored");
    fs::permissions(sync, fs::perms(0700));
    WriteSyncPath(vemo::text::Utf8ToWide(sync.string()) + L"\\");
    EXPECT_EQ(Boot(), "state 1 exit 0\n");
    const std::string canonical = fs::canonical(sync).string();
    // FILE_GENERIC_READ | FILE_GENERIC_WRITE, inherited by folders and files, merged unprotected.
    EXPECT_EQ(SecurityLog(), canonical + "\tEVERYONE\t0012019F\t3\tgrant\tunprotected\tapplied\n");
    EXPECT_NE(Log().find("SetNamedSecurityInfoW() success."), std::string::npos);
    // The folder: others read, write and go through it, and what is made in it inherits that;
    // the sticky bit keeps others from removing what another account stored.
    const std::string top = Acl(sync);
    for (const char* line : {"user::rwx\n", "other::rwx\n", "default:other::rwx\n"})
        EXPECT_NE(top.find(line), std::string::npos) << line << "\n" << top;
    struct stat st{};
    ASSERT_EQ(stat(sync.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_ISVTX);
    // What was there already takes it too; a file made afterwards inherits it.
    EXPECT_NE(Acl(sync / "vunlibrary" / "data").find("default:other::rwx\n"), std::string::npos);
    EXPECT_NE(Acl(sync / "vunlibrary" / "data" / "ibdata1").find("other::rw-\n"), std::string::npos);
    vemo::test::WriteFile(sync / "vunlibrary" / "later.txt", "later");
    EXPECT_NE(Acl(sync / "vunlibrary" / "later.txt").find("other::rw-\n"), std::string::npos)
        << Acl(sync / "vunlibrary" / "later.txt");
    // Read back through the platform's own call, the entry is the folder's and inherited below.
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring below = vemo::text::Utf8ToWide((sync / "vunlibrary" / "data").string());
    ASSERT_EQ(GetNamedSecurityInfoW(below.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                    nullptr, &descriptor),
              0u);
    const vemo::platform::security::Entry* everyone = nullptr;
    for (int i = 0; i < vemo::platform::security::EntryCount(list); ++i)
        if (std::wstring(vemo::platform::security::EntryAt(list, i)->trustee) == L"EVERYONE")
            everyone = vemo::platform::security::EntryAt(list, i);
    ASSERT_NE(everyone, nullptr);
    EXPECT_TRUE(everyone->inherited);
    EXPECT_EQ(everyone->inheritance, static_cast<DWORD>(SUB_CONTAINERS_AND_OBJECTS_INHERIT));
    EXPECT_EQ(everyone->mask & (FILE_GENERIC_READ | FILE_GENERIC_WRITE), FILE_GENERIC_READ | FILE_GENERIC_WRITE);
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

namespace {

// Where a user manager serves the account (here a double of systemctl on PATH that answers as
// one and writes down what it was asked), installing writes and enables the service's unit; the
// unit's command, run as the user manager runs it, runs the service through to its stop, and
// removing the service disables and deletes the unit.
TEST(Warden, WithAUserManagerTheServiceIsAUserServiceItsUnitRuns) {
    const fs::path root = vemo::test::Root(), doubles = root / "doubles";
    fs::create_directories(doubles);
    vemo::test::WriteFile(doubles / "systemctl", "#!/bin/sh\necho \"$*\" >> \"$VEMO_ROOT/systemctl.log\"\n");
    fs::permissions(doubles / "systemctl", fs::perms(0755));
    const std::string program = (vemo::test::BinDir() / "Warden").string();
    const auto withManager = [&](const std::string& args) {
        return ProgramOutput("/bin/sh", {"-c", "PATH='" + doubles.string() + "':$PATH '" + program + "' " + args});
    };
    ASSERT_EQ(withManager("-i"), "\n Service Installed Sucessfully\n");
    const fs::path unit = root / ".config" / "systemd" / "user" / "VemoDataServer.service";
    const std::string text = ReadFile(unit);
    const std::string manager = (vemo::test::BinDir() / "vemo-sc").string();
    EXPECT_EQ(text, "[Unit]\nDescription=Vemo Lumio后台数据服务\n\n[Service]\nType=simple\nExecStart=\"" + manager +
                        "\" run \"VemoDataServer\"\nEnvironment=\"VEMO_ROOT=" + root.string() +
                        "\"\n\n[Install]\nWantedBy=default.target\n");
    EXPECT_EQ(ReadFile(root / "systemctl.log"),
              "--user show-environment\n--user daemon-reload\n--user enable VemoDataServer.service\n"
              "--user show-environment\n--user daemon-reload\n--user enable VemoDataServer.service\n");

    // The unit's command, as the user manager starts it: the service opens the folder and stops.
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    const fs::path sync = root / "同步";
    fs::create_directories(sync / "vunlibrary");
    WriteSyncPath(vemo::text::Utf8ToWide(sync.string()));
    int status = -1;
    ProgramOutput(manager, {"run", "VemoDataServer"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ProgramOutput("vemo-sc", {"query", "VemoDataServer"}), "state 1 exit 0\n");
    EXPECT_NE(SecurityLog().find("\tEVERYONE\t0012019F\t3\tgrant\tunprotected\tapplied\n"), std::string::npos)
        << SecurityLog();

    fs::remove(root / "systemctl.log");
    ASSERT_EQ(withManager("-d"), "\n Service UnInstalled Sucessfully\n");
    EXPECT_FALSE(fs::exists(unit));
    EXPECT_EQ(ReadFile(root / "systemctl.log"), "--user disable VemoDataServer.service\n--user daemon-reload\n");
}

}  // namespace
