// The data server's process: start on a fresh root, single instance, process record,
// failures that end it before anyone takes it for ready, console events and the start notice
// to a running main program.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/ZyMysqlSrv.h"
#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/support/AccountCopy.h"
#include "tests/support/NeededTools.h"

namespace fs = std::filesystem;
using namespace recordvault_test;

namespace {

std::string DataFolder(const std::string& root) { return root + "/User/Documents/Vemo Lumio/vunlibrary/data"; }

}  // namespace

class ProcessShell : public ServerTest {};
// The process's start, its failures and its end: each on an empty root.
class QuickProcessShell : public QuickServerTest {
protected:
    bool StartsOnEmptyRoot() const override { return true; }
};

TEST_F(ProcessShell, FreshRootGetsItsDatabaseAndListensBeforeItIsReady) {
    ChildProcess server;
    ASSERT_TRUE(StartReady(server));
    // The listener was open before the readiness mutex appeared.
    FrameClient c;
    ASSERT_TRUE(Connect(c));
    EXPECT_TRUE(c.Ping(1));
    EXPECT_TRUE(MutexExists(kInstanceMutex));

    for (const char* table : {"db_version.frm", "litera_info.frm", "file_transfer.frm", "vun_sync.frm"})
        EXPECT_TRUE(fs::exists(DataFolder(Root()) + "/zy/" + table)) << table;

    std::string record = vemo::test::ReadFile(ProcessRecordPath());
    EXPECT_NE(record.find("[RecordVault.exe]"), std::string::npos) << record;
    EXPECT_NE(record.find("ProcessName=RecordVault.exe"), std::string::npos) << record;
    EXPECT_NE(record.find("ProcessId=" + std::to_string(server.Pid()) + "\r\n"), std::string::npos) << record;
    EXPECT_TRUE(std::regex_search(record, std::regex("Time=\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))) << record;
    EXPECT_NE(record.find("UserName="), std::string::npos) << record;

    std::string firewall = vemo::test::ReadFile(Root() + "/firewall.log");
    EXPECT_NE(firewall.find(Program("RecordVault")), std::string::npos) << firewall;

    // The product's default configuration was unpacked beside the support folder, and the logs
    // go where its "log.cfg" says: below this root, not beside the programs.
    const std::string product = Root() + "/Documents/Ostar/Vemo Lumio";
    EXPECT_EQ(vemo::test::ReadFile(product + "/log.cfg"),
              "path|%appdata%\\Ostar\\Vemo Lumio\\Log\\\r\nlevel|-1\r\nperiodType|1\r\nfuncName|1\r\nmoduleLogName|1\r\n");
    EXPECT_FALSE(fs::exists(Root() + "/Documents/Ostar/Vemo Lumio.zip"));
    // The shipped citation styles came with it, where the style readers look for them.
    const std::string styles = (vemo::test::BinDir().parent_path() / "share" / "DefaultStyle").string();
    for (const auto& [shipped, unpacked] :
         {std::pair{"国标7714-2005.els", "DefaultStyle/国标7714-2005.els"},
          std::pair{"Vemo标准样式.els", "DefaultStyle/Vemo标准样式.els"},
          std::pair{"国标7714-2005.els", "unzip/GB/ST/[1345101736]国标7714-2005.els"},
          std::pair{"Vemo标准样式.els", "unzip/Vemo_standard/ST/[1345101610]Vemo标准样式.els"}}) {
        const std::string expected = vemo::test::ReadFile(styles + "/" + shipped);
        EXPECT_FALSE(expected.empty()) << shipped;
        EXPECT_EQ(vemo::test::ReadFile(product + "/" + unpacked), expected) << unpacked;
    }
    const std::string logs = Root() + "/User/AppData/Roaming/Ostar/Vemo Lumio/Log";
    EXPECT_TRUE(WaitUntil(kDeadline, [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(logs, ec))
            if (e.path().filename().string().rfind("RecordVault_", 0) == 0) return true;
        return false;
    })) << "no log of the data server in " << logs;
}

TEST_F(QuickProcessShell, SecondCopyEndsAtOnceAndLeavesTheRecordAlone) {
    ChildProcess first;
    ASSERT_TRUE(StartReady(first));
    const std::string record = vemo::test::ReadFile(ProcessRecordPath());
    ASSERT_NE(record.find("ProcessId=" + std::to_string(first.Pid())), std::string::npos);

    ChildProcess second;
    ASSERT_TRUE(second.Start(Program("RecordVault"), {}, Output()));
    EXPECT_EQ(second.Wait(kDeadline), kRecordVaultExitOk);
    EXPECT_EQ(vemo::test::ReadFile(ProcessRecordPath()), record);
    EXPECT_TRUE(first.Running());
    FrameClient c;
    ASSERT_TRUE(Connect(c));
    EXPECT_TRUE(c.Ping(7));
}

TEST_F(QuickProcessShell, DatabaseThatCannotStartEndsItWithAFailureBeforeAnyListener) {
    // A file where the data folder belongs.
    fs::create_directories(fs::path(DataFolder(Root())).parent_path());
    vemo::test::WriteFile(DataFolder(Root()), "not a folder");
    ChildProcess server;
    ASSERT_TRUE(server.Start(Program("RecordVault"), {}, Output()));
    EXPECT_EQ(server.Wait(kStartDeadline), kRecordVaultExitDatabaseFailed);
    EXPECT_FALSE(MutexExists(kReadyMutex));
    FrameClient c;
    EXPECT_FALSE(c.Connect(Port()));
}

TEST_F(QuickProcessShell, TakenPortEndsItWithAFailureAndNoReadiness) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    ChildProcess server;
    ASSERT_TRUE(server.Start(Program("RecordVault"), {}, Output()));
    EXPECT_EQ(server.Wait(kStartDeadline), kRecordVaultExitListenerFailed);
    EXPECT_FALSE(MutexExists(kReadyMutex));
    close(fd);
}

TEST_F(QuickProcessShell, StartsAgainAtOnceAfterEndingWithOpenConnections) {
    ChildProcess server;
    ASSERT_TRUE(StartReady(server));
    FrameClient clients[3];
    for (FrameClient& c : clients) {
        ASSERT_TRUE(Connect(c));
        ASSERT_TRUE(c.Ping(1));
    }
    server.Kill();
    for (FrameClient& c : clients) {
        EXPECT_TRUE(c.ClosedWithoutData());
        c.Close();
    }
    ChildProcess again;
    ASSERT_TRUE(StartReady(again));
    FrameClient c;
    ASSERT_TRUE(Connect(c));
    EXPECT_TRUE(c.Ping(2));
}

TEST_F(QuickProcessShell, TellsARunningMainProgramThatItIsReady) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"MainProgramStandIn";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND main = CreateWindowExW(0, L"MainProgramStandIn", L"Vemo Lumio", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    HWND other = CreateWindowExW(0, L"MainProgramStandIn", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetPropW(main, L"Vemo Lumio", reinterpret_cast<HANDLE>(1)));
    const UINT started = RegisterWindowMessageW(L"WMU_DATASRV_START");

    ChildProcess server;
    ASSERT_TRUE(server.Start(Program("RecordVault"), {}, Output()));
    MSG msg{};
    bool seen = false;
    HWND target = nullptr;
    ASSERT_TRUE(WaitUntil(kStartDeadline, [&] {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == started) {
                seen = true;
                target = msg.hwnd;
                EXPECT_EQ(msg.wParam, 0u);
                EXPECT_EQ(msg.lParam, 0);
            }
            DispatchMessageW(&msg);
        }
        return seen;
    }));
    EXPECT_EQ(target, main);
    EXPECT_TRUE(MutexExists(kReadyMutex));
    DestroyWindow(other);
    DestroyWindow(main);
}

TEST_F(QuickProcessShell, OnlyProcessesOfItsOwnAccountAreServed) {
    ChildProcess server;
    ASSERT_TRUE(StartReady(server));
    const std::string client = Program("host-socket-client");
    const std::string request(16, 'A');  // an id without a handler: answered with the header
    EXPECT_EQ(vemo::test::RunProgram(client, {std::to_string(Port()), request}), 0);
    if (!vemo::test::Needs(geteuid() == 0, "needs root to start a client as another user")) GTEST_SKIP() << "needs root to start a client as another user";
    const vemo::test::AccountCopy foreign(client, 65534, 65534);
    ASSERT_FALSE(foreign.path().empty()) << foreign.failure();
    EXPECT_EQ(vemo::test::RunProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                          foreign.path(), std::to_string(Port()), request}),
              2);  // closed without a reply
    EXPECT_EQ(vemo::test::RunProgram(client, {std::to_string(Port()), request}), 0);
}

// ---- console events ------------------------------------------------------------------------

namespace {

// A program folder of its own: a copy of the data server beside the libraries it loads and a
// stand-in SafeKeep that writes its arguments and working folder.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withSafeKeep) {
        fs::copy_file(Program("RecordVault"), dir.path() / "RecordVault");
        for (const auto& e : fs::directory_iterator(vemo::test::BinDir())) {
            if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir.path() / e.path().filename());
        }
        if (withSafeKeep) {
            vemo::test::WriteFile(dir.path() / "SafeKeep",
                                  "#!/bin/sh\nprintf '%s\\n%s\\n' \"$*\" \"$(pwd)\" > safekeep.tmp\n"
                                  "mv safekeep.tmp safekeep.ran\n");
            fs::permissions(dir.path() / "SafeKeep", fs::perms::owner_all);
        }
    }
    std::string Server() const { return (dir.path() / "RecordVault").string(); }
    std::string Marker() const { return (dir.path() / "safekeep.ran").string(); }
    std::string Path() const { return dir.str(); }

private:
    vemo::test::TempDir dir{"vemo-program"};
};

}  // namespace

class ConsoleEvents : public QuickServerTest, public ::testing::WithParamInterface<int> {
protected:
    bool StartsOnEmptyRoot() const override { return true; }
};

TEST_P(ConsoleEvents, CloseAndShutDownStartTheBackupAndEndTheServer) {
    ProgramFolder folder(true);
    ChildProcess server;
    ASSERT_TRUE(StartReady(server, folder.Server()));
    FrameClient c;
    ASSERT_TRUE(Connect(c));
    // Ctrl+C does not end it.
    for (int i = 1; i <= 2; ++i) {
        server.Signal(SIGINT);
        EXPECT_TRUE(c.Ping(i));
    }
    server.Signal(GetParam());
    ASSERT_TRUE(WaitUntil(kDeadline, [&] { return fs::exists(folder.Marker()); }));
    EXPECT_EQ(vemo::test::ReadFile(folder.Marker()), "forcebackup\n" + folder.Path() + "\n");
    EXPECT_NE(server.Wait(kDeadline), -1) << "the server did not end";
    EXPECT_TRUE(c.ClosedWithoutData());
}

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleEvents, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == SIGTERM ? "SIGTERM" : "SIGHUP"; });

TEST_F(QuickProcessShell, EndsOnShutDownWithoutABackupProgram) {
    ProgramFolder folder(false);
    ChildProcess server;
    ASSERT_TRUE(StartReady(server, folder.Server()));
    server.Signal(SIGTERM);
    EXPECT_NE(server.Wait(kDeadline), -1) << "the server did not end";
    EXPECT_FALSE(fs::exists(folder.Marker()));
}

// Fifty cold starts at once in roots of their own, beside CPU hogs that keep half the
// processors busy (one on a machine of two, itself running other tests): every one becomes
// ready, and each answers a request the moment its readiness mutex appears.
TEST(ColdStarts, FiftyAtOnceOnALoadedMachineAllBecomeReadyAndAnswerWhenReady) {
    constexpr int kStarts = 50;
    std::atomic<bool> done{false};
    std::vector<std::thread> hogs;
    // Half of the processors this test may run on (a run held to two processors by taskset
    // or a cpuset counts two, not every processor of the machine).
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const int processors = sched_getaffinity(0, sizeof usable, &usable) == 0
                               ? CPU_COUNT(&usable)
                               : static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 0; i < std::max(1, processors / 2); ++i)
        hogs.emplace_back([&] {
            volatile unsigned long spin = 0;
            while (!done.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    struct Start {
        std::unique_ptr<vemo::test::TempDir> root;
        int offset = 0;
        ChildProcess server, waiter;
        int waited = -1;
        bool answered = false;
    };
    std::vector<Start> starts(kStarts);
    auto inRoot = [](const Start& s, const std::string& command) {
        return "VEMO_ROOT='" + s.root->str() + "' VEMO_PORT_OFFSET=" + std::to_string(s.offset) + " exec " + command;
    };
    for (Start& s : starts) {
        s.root = std::make_unique<vemo::test::TempDir>("vemo-cold");
        s.offset = vemo::test::ReservePortOffset();
        ASSERT_NE(s.offset, 0);
        WriteFastMyIni(s.root->str());
        // Fifty data folders at once: their files start small (24 MB a folder, not 38).
        std::ofstream(MyIniPath(s.root->str()), std::ios::app)
            << "innodb_log_file_size=4M\ninnodb_data_file_path=ibdata1:1M:autoextend\n"
               "innodb_temp_data_file_path=ibtmp1:1M:autoextend\n";
        ASSERT_TRUE(s.server.Start("/bin/sh", {"-c", inRoot(s, "'" + Program("RecordVault") + "'")},
                                   s.root->str() + "/server-output.txt"));
        ASSERT_TRUE(s.waiter.Start("/bin/sh", {"-c", inRoot(s, "'" + Program("vemo_wait_mutex") + "' --pid " +
                                                                std::to_string(s.server.Pid()) +
                                                                " --timeout 600 'Global\\DataSrvDBStart'")}));
    }
    std::vector<std::thread> watchers;
    for (Start& s : starts)
        watchers.emplace_back([&s] {
            s.waited = s.waiter.Wait(std::chrono::minutes(10));
            FrameClient c;
            s.answered = s.waited == 0 && c.Connect(7995 + s.offset) && c.Ping(1);
        });
    for (auto& w : watchers) w.join();
    done = true;
    for (auto& h : hogs) h.join();
    for (Start& s : starts) {
        EXPECT_EQ(s.waited, 0) << s.root->str() << " (0 ready, 2 ended first):\n"
                               << vemo::test::ReadFile(s.root->str() + "/server-output.txt");
        EXPECT_TRUE(s.answered) << s.root->str();
        vemo::test::EndProcessesOfRoot(s.root->path());
    }
}
