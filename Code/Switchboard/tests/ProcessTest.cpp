// Across processes: a host program loads the library, which starts the data server from its
// own folder; the host's file name names the client kind; the settings beside the host size
// the pool; the current user follows what the main program stored.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Code/Switchboard/tests/support/SwitchboardTestSupport.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Sync.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NeededTools.h"

using namespace switchboardtest;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) { return vemo::test::ReadFile(p); }

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A folder with a copy of the library and a stand-in data server named RecordVault beside it.
struct LibraryFolder {
    vemo::test::TempDir dir{"switchboard-lib"};
    LibraryFolder() {
        fs::copy_file(vemo::test::BinDir() / "libSwitchboard.so", dir.path() / "libSwitchboard.so");
        fs::copy_file(vemo::test::TestBinDir() / "host-switchboard-peer", dir.path() / "RecordVault");
    }
    ~LibraryFolder() { KillStartedPeers(); }
    // The host loads the library copy in front of the one in the build folder.
    std::vector<std::string> Env() const {
        return {"LD_LIBRARY_PATH=" + dir.str() + ":" + vemo::test::BinDir().string()};
    }
};

std::string Host() { return (vemo::test::TestBinDir() / "host-switchboard").string(); }

// A copy of the host program under another name, in a folder of its own.
std::string HostCopy(const fs::path& dir, const std::string& name) {
    fs::create_directories(dir);
    fs::copy_file(Host(), dir / name, fs::copy_options::overwrite_existing);
    return (dir / name).string();
}

std::vector<std::string> BinEnv() { return {"LD_LIBRARY_PATH=" + vemo::test::BinDir().string()}; }

}  // namespace

TEST(Process, ColdStartStartsTheDataServerOnceFromTheLibraryFolder) {
    LibraryFolder lib;
    std::string out;
    ASSERT_EQ(RunWithEnv(Host(), {"cold"}, lib.Env(), &out), 0) << out;
    EXPECT_EQ(Count(Slurp(vemo::test::Root() / "peer.log"), "start"), 1);
    // With the data server up, nothing is started.
    ASSERT_EQ(RunWithEnv(Host(), {"cold"}, lib.Env(), &out), 0) << out;
    EXPECT_EQ(Count(Slurp(vemo::test::Root() / "peer.log"), "start"), 1);
}

// The start is waited for as long as the data server is starting, past the ten seconds a fixed
// wait gave it; a start that ends without readiness fails the call, and the log says why.
TEST(Process, AStartIsWaitedForUntilTheServerIsReadyOrHasEnded) {
    LibraryFolder lib;
    std::string out;
    std::vector<std::string> slow = lib.Env();
    slow.push_back("VEMO_PEER_START_MS=11000");
    ASSERT_EQ(RunWithEnv(Host(), {"cold"}, slow, &out), 0) << out;
    EXPECT_EQ(Count(Slurp(vemo::test::Root() / "peer.log"), "start"), 1) << out;
    KillStartedPeers();

    std::vector<std::string> failing = lib.Env();
    failing.push_back("VEMO_PEER_EXIT=3");
    EXPECT_EQ(RunWithEnv(Host(), {"cold"}, failing, &out), 1) << out;
    std::string logs;
    for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
        if (e.path().extension() == ".log" && e.path().filename().string().rfind("libSwitchboard", 0) == 0)
            logs += Slurp(e.path());
    EXPECT_NE(logs.find("the data server ended before it was ready (exit code 3"), std::string::npos) << logs;
}

TEST(Process, AKilledDataServerFailsTheWaitingCallAndTheOneStartedAgainHasTheRegistration) {
    LibraryFolder lib;
    std::string out;
    EXPECT_EQ(RunWithEnv(Host(), {"killwait"}, lib.Env(), &out), 0) << out;
    const std::string log = Slurp(vemo::test::Root() / "peer.log");
    EXPECT_EQ(Count(log, "start"), 2) << out;
    EXPECT_EQ(Count(log, "registered"), 2) << log;
}

TEST(Process, TheHostFileNameGivesTheClientKind) {
    FakeVault vault;
    ASSERT_TRUE(vault.Start());
    vemo::test::TempDir hosts("hosts");
    struct {
        const char* name;
        const char* arg;
        int kind;
    } table[] = {{"Vemo Lumio", "-1", 1}, {"wordlink", "-1", 2}, {"FetchHub", "-1", 4},
                 {"CloudGate", "-1", 8}, {"WINWORD", "2", 2},   {"FetchHub", "8", 8}, {"other", "-1", 0}};
    for (const auto& row : table) {
        std::string out;
        ASSERT_EQ(RunWithEnv(HostCopy(hosts.path(), row.name), {"kind", row.arg}, BinEnv(), &out), 0) << out;
        EXPECT_EQ(vault.Requests().back().kind, row.kind) << row.name << " " << row.arg;
    }
}

TEST(Process, ThePoolKeepsItsSizeFromTheSettingsBesideTheHost) {
    FakeVault vault;
    vault.SetGateCount(3);
    ASSERT_TRUE(vault.Start());
    vemo::test::TempDir dir("poolhost");
    vemo::test::WriteFile(dir.path() / "ZyClient.ini", "[conmmunication]\nsocketpool_connect_count=2\n");
    std::string out;
    ASSERT_EQ(RunWithEnv(HostCopy(dir.path(), "poolhost"), {"pool"}, BinEnv(), &out), 0) << out;
    // Three calls at once made three connections; the third was closed after its call, and
    // the later calls used the two kept ones: no new connection, at most two of the three.
    // (Which close the server sees first is a race with the host's end, so it is not asked.)
    ASSERT_TRUE(vault.WaitFor([&] { return vault.Open() == 0; }));  // the host has ended
    std::set<std::string> gate, later;
    for (const auto& e : vault.Events()) {
        std::string sock = e.substr(e.rfind(' ') + 1);
        if (e.rfind("req 10062", 0) == 0) gate.insert(sock);
        if (e.rfind("req 10001", 0) == 0) later.insert(sock);
    }
    EXPECT_EQ(gate.size(), 3u);
    ASSERT_FALSE(later.empty());
    EXPECT_LE(later.size(), 2u);
    for (const auto& sock : later) EXPECT_TRUE(gate.count(sock)) << sock;
    EXPECT_EQ(vault.Accepted(), 3u);
}

TEST(Process, TheCurrentUserFollowsTheStoredLoginName) {
    auto store = [](const std::wstring& name) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"software\\Ostar\\Vemo Lumio\\SyncroSet", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        std::wstring v = vemo::switchboard::ShiftScramble(name);
        ASSERT_EQ(RegSetValueExW(key, L"SyncroName", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                                 static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    };
    EXPECT_EQ(vemo::switchboard::ShiftUnscramble(vemo::switchboard::ShiftScramble(L"张三 x")), L"张三 x");
    store(L"alice");
    EXPECT_EQ(ZySysUser::Instance().GetUser(), L"alice");
    store(L"李四");
    EXPECT_EQ(ZySysUser::Instance().GetUser(), L"李四");  // read afresh outside the main program
    ZySysUser::Instance().SetUser(L"ignored");
    EXPECT_EQ(ZySysUser::Instance().GetUser(), L"李四");

    std::string out;
    vemo::test::TempDir dir("users");
    // A companion program in a folder named like the product is not the main program.
    ASSERT_EQ(RunWithEnv(HostCopy(dir.path() / "Vemo Lumio", "helper"), {"user"}, BinEnv(), &out), 0);
    EXPECT_EQ(out, "user=李四 after=李四\n");
    // The main program keeps the name it was given.
    ASSERT_EQ(RunWithEnv(HostCopy(dir.path() / "main", "Vemo Lumio"), {"user"}, BinEnv(), &out), 0);
    EXPECT_EQ(out, "user=李四 after=set-by-host\n");
}

namespace {

// Processes of the real data server started for this test's root.
std::vector<int> OurRecordVaults() {
    std::vector<int> pids;
    std::string root = "VEMO_ROOT=" + vemo::test::Root().string();
    std::string exe = (vemo::test::BinDir() / "RecordVault").string();
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        if (fs::read_symlink(e.path() / "exe", ec).string() != exe) continue;
        std::string env = Slurp(e.path() / "environ");
        std::stringstream s(env);
        std::string var;
        while (std::getline(s, var, '\0'))
            if (var == root) pids.push_back(std::stoi(name));
    }
    return pids;
}

struct KillOurRecordVaults {
    ~KillOurRecordVaults() {
        for (int pid : OurRecordVaults()) kill(pid, SIGKILL);
    }
};

}  // namespace

TEST(RealRecordVault, ColdStartAndRestartAfterItWasKilled) {
    if (!vemo::test::Needs(fs::exists(vemo::test::BinDir() / "RecordVault"), "RecordVault is not built"))
        GTEST_SKIP() << "RecordVault is not built";
    KillOurRecordVaults cleanup;
    // CloudGate taken for running: the data server starts none (it would outlive the test).
    HANDLE cloudGate = CreateMutexW(nullptr, FALSE, L"Global\\CloudGate.exe");
    HANDLE cloudGateReady = CreateMutexW(nullptr, FALSE, L"Global\\WebServerStart");
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    ASSERT_EQ(sb.TestConnect(), 0);
    EXPECT_EQ(sb.TestConnect(), 0);
    auto first = OurRecordVaults();
    ASSERT_EQ(first.size(), 1u);
    kill(first[0], SIGKILL);
    // Its connections fail; once none is left, the next call starts it again.
    int rc = sb.TestConnect();
    if (rc != 0) rc = sb.TestConnect();
    EXPECT_EQ(rc, 0);
    auto second = OurRecordVaults();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    ISwitchboard::Uninitialize();
    CloseHandle(cloudGateReady);
    CloseHandle(cloudGate);
}
