// The web sync engine across real processes: the data server and the web-access program under
// the test's root, the web API double on a loopback socket (in this process, or as the program
// host-webservice-double), and a client of port 7995 registered as the main program (kind 1) that
// records every notice. Rows of `task` are read with the schema tool once the data server has
// ended.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Common/Settings/CommonSettings.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/FastMyIni.h"
#include "tests/harness/ReadyDatabase.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/RequestArgs.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"

using namespace recordvault_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kSuspended = 0x20001F87;
const std::wstring kUser = L"sync-reader";
const std::wstring kLogin = L"2026-12-17 08:00:00";

std::string Utf8(const std::wstring& s) { return vemo::text::WideToUtf8(s); }


int32_t FirstWord(const std::string& body) { return body.size() >= 4 ? Int32At(body, 0) : -1; }

// A client of port 7995 that records every frame it receives on a thread of its own; requests
// wait for their reply among them.
class RecordingClient {
public:
    explicit RecordingClient(int32_t kind) : m_kind(kind), m_seq(kind * 100000) {}
    ~RecordingClient() { Close(); }

    bool Connect() {
        if (!m_client.Connect(vemo::platform::LoopbackPort(7995))) return false;
        m_reader = std::thread([this] {
            SFrame f;
            while (m_client.Read(f, 3600000ms)) {
                std::lock_guard<std::mutex> g(m_lock);
                m_frames.push_back(f);
                m_changed.notify_all();
            }
        });
        // The first request registers the client kind.
        return Call(10001, "").id == 10001;
    }
    void Close() {
        if (m_reader.joinable()) {
            ::shutdown(m_client.Fd(), SHUT_RDWR);
            m_reader.join();
        }
        m_client.Close();
    }

    SFrame Call(int32_t id, const std::string& args) {
        int32_t seq = Send(id, args);
        return Reply(id, seq);
    }
    int32_t Send(int32_t id, const std::string& args) {
        int32_t seq = ++m_seq;
        EXPECT_TRUE(m_client.Send(id, seq, m_kind, args));
        return seq;
    }
    SFrame Reply(int32_t id, int32_t seq) {
        SFrame reply;
        std::unique_lock<std::mutex> l(m_lock);
        bool got = m_changed.wait_for(l, 60s, [&] {
            for (const SFrame& f : m_frames)
                if (f.id == id && f.sequence == seq) {
                    reply = f;
                    return true;
                }
            return false;
        });
        if (!got) ADD_FAILURE() << "no reply to request " << id;
        return reply;
    }

    // The notices received so far (sequence 0), in order.
    std::vector<SFrame> Notices() {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<SFrame> out;
        for (const SFrame& f : m_frames)
            if (f.sequence == 0) out.push_back(f);
        return out;
    }
    std::vector<int32_t> NoticeIds() {
        std::vector<int32_t> ids;
        for (const SFrame& f : Notices()) ids.push_back(f.id);
        return ids;
    }
    // Waits until the notices satisfy the condition.
    bool WaitNotices(const std::function<bool(const std::vector<SFrame>&)>& done, std::chrono::milliseconds d = 60s) {
        std::unique_lock<std::mutex> l(m_lock);
        return m_changed.wait_for(l, d, [&] {
            std::vector<SFrame> n;
            for (const SFrame& f : m_frames)
                if (f.sequence == 0) n.push_back(f);
            return done(n);
        });
    }
    bool WaitCount(int32_t id, size_t count, std::chrono::milliseconds d = 60s) {
        return WaitNotices(
            [&](const std::vector<SFrame>& n) {
                return static_cast<size_t>(std::count_if(n.begin(), n.end(), [&](const SFrame& f) {
                           return f.id == id;
                       })) >= count;
            },
            d);
    }

private:
    const int32_t m_kind;
    int32_t m_seq;
    FrameClient m_client;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<SFrame> m_frames;
};

// The notices 10199 and 10200 alternate, and the last one is 10200.
::testing::AssertionResult CountNoticesAlternate(const std::vector<int32_t>& ids) {
    int32_t last = 0;
    std::string seen;
    for (int32_t id : ids) {
        if (id != 10199 && id != 10200) continue;
        seen += std::to_string(id) + " ";
        if (id == 10199 && last == 10199) return ::testing::AssertionFailure() << "two 10199 in a row: " << seen;
        last = id;
    }
    if (last != 10200) return ::testing::AssertionFailure() << "not ending with 10200: " << seen;
    return ::testing::AssertionSuccess();
}

class SyncEngine : public ::testing::Test {
protected:
    std::string Root() const { return vemo::test::Root().string(); }

    void SetUp() override {
        WriteFastMyIni(Root());
        PlaceReadyDatabase(Root());
        cloudgate::test::UseLogFolder();
        vemo::test::WriteFile(vemo::test::Root() / "SiteSettings.ini", "[SiteSettings]\r\nNeedWriteDetailLog=1\r\n");
    }

    void TearDown() override {
        mainProgram.reset();
        StopServer();
        if (cloudGate) cloudGate->Kill();
        if (HasFailure()) {
            std::cerr << "---- data server:\n" << vemo::test::ReadFile(Root() + "/server-output.txt") << "---- sync log:\n";
            std::istringstream logs(cloudgate::test::ReadLogs());
            for (std::string line; std::getline(logs, line);)
                if (line.find("IWebSyncModel") != std::string::npos || line.find("SyncTask") != std::string::npos ||
                    line.find("SyncDownloadWork") != std::string::npos ||
                    line.find("UploadFile") != std::string::npos || line.find("MysqlLocalSrv") != std::string::npos ||
                    line.find("otif") != std::string::npos)
                    std::cerr << line << "\n";
            std::cerr << "----\n";
        }
    }

    static std::string Tail(const std::string& s, size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }

    // The web API double in this process, named in HostBook's configuration of the root.
    void UseDoubleHere() {
        api = std::make_unique<vemo::test::WebApiDouble>();
        web = std::make_unique<vemo::test::CloudGateWebDouble>();
        web->Install({{"WebApiIp", api->BaseUrl()}});
    }

    // CloudGate (the test's own child), then the data server; the main program connected.
    void StartProcesses() {
        // The CloudGate of an earlier start ends first: started beside it, the new one could not
        // listen on the command port the old one held, and never became ready.
        cloudGate.reset();
        cloudGate = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(cloudGate->Started());
        ASSERT_TRUE(cloudGate->WaitReady()) << "CloudGate's log:\n" << cloudgate::test::ReadLogs();
        StartServer();
    }
    void StartServer() {
        server = std::make_unique<ChildProcess>();
        ASSERT_TRUE(server->Start(Program("RecordVault"), {}, Root() + "/server-output.txt"));
        ASSERT_TRUE(WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, server.get()));
        mainProgram = std::make_unique<RecordingClient>(1);
        ASSERT_TRUE(mainProgram->Connect());
    }
    // SIGTERM; the exit status, -1 when it did not end within the deadline.
    int StopServer(std::chrono::milliseconds deadline = kDeadline) {
        if (!server) return 0;
        mainProgram.reset();
        server->Signal(SIGTERM);
        int status = server->Wait(deadline);
        if (status == -1) server->Kill();
        server.reset();
        return status;
    }

    int32_t SignIn(const std::wstring& who = kUser, const std::wstring& time = kLogin) {
        return mainProgram->Call(10133, Args().Ws(who).Ws(time).Bytes()).result;
    }
    // A unit made through request 10009 (it queues its upload task).
    std::wstring AddUnit(const std::wstring& name) {
        SVunInfo unit;
        unit.nMask = -1;
        unit.sVunName = name;
        SFrame reply = mainProgram->Call(10009, Args().Rec(unit).Ws(kUser).I32(0).I32(0).Bytes());
        EXPECT_EQ(reply.result, 0);
        CMsgBuffer b;
        b.WriteBytes(reply.body.data(), static_cast<DWORD>(reply.body.size()));
        b.SetCursor(0);
        SVunInfo stored;
        ReadRecord(b, stored);
        return stored.sVunGuid;
    }
    std::string AddTaskArgs(const std::wstring& table, const std::wstring& guid, int32_t op = 1) {
        return Args().Ws(kUser).Ws(table).Ws(guid).I32(op).Ws(L"").Ws(L"no-such-unit").Bytes();
    }

    // Rows of a query on the data folder (the data server must have ended).
    std::vector<std::string> Query(const std::string& sql) {
        const std::string out = Root() + "/query.txt";
        ChildProcess tool;
        EXPECT_TRUE(tool.Start(Program("host-recordvault-schema"), {"query", out, sql}, Root() + "/query-output.txt"));
        EXPECT_EQ(tool.Wait(kStartDeadline), 0) << vemo::test::ReadFile(Root() + "/query-output.txt");
        std::vector<std::string> rows;
        std::istringstream in(vemo::test::ReadFile(out));
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        return rows;
    }

    // The most upload tasks between their "begin" and "end" lines of the log.
    static int MostOutstanding(const std::string& logs) {
        int now = 0, most = 0;
        std::istringstream in(logs);
        for (std::string line; std::getline(in, line);) {
            if (line.find("upload task:") == std::string::npos) continue;
            if (line.find(" begin") != std::string::npos) most = std::max(most, ++now);
            if (line.find(" end") != std::string::npos) --now;
        }
        return most;
    }

    std::unique_ptr<vemo::test::WebApiDouble> api;
    std::unique_ptr<vemo::test::CloudGateWebDouble> web;
    std::unique_ptr<cloudgate::test::CloudGateProgram> cloudGate;
    std::unique_ptr<ChildProcess> server;
    std::unique_ptr<RecordingClient> mainProgram;
};

TEST_F(SyncEngine, PendingTasksGoUpInBatchesOfNineAfterTheSignIn) {
    UseDoubleHere();
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    // No real user yet: 10102 answers 0 and queues nothing; the units' own tasks wait.
    EXPECT_EQ(mainProgram->Call(10102, AddTaskArgs(L"category", L"F1")).result, 0);
    std::vector<std::wstring> units;
    for (int i = 0; i < 25; ++i) units.push_back(AddUnit(L"单元 " + std::to_wstring(i)));
    EXPECT_EQ(SignIn(L"vemolumio"), 0);
    EXPECT_EQ(mainProgram->Call(10102, AddTaskArgs(L"category", L"F2")).result, 0);
    EXPECT_EQ(api->Count(Utf8(kUser), "unit"), 0u);

    ASSERT_EQ(SignIn(), 0);
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return api->Count(Utf8(kUser), "unit") == 25; }, 120s))
        << api->Count(Utf8(kUser), "unit") << " units arrived";
    ASSERT_TRUE(mainProgram->WaitNotices([](const std::vector<SFrame>& n) {
        return !n.empty() && n.back().id == 10200 &&
               std::count_if(n.begin(), n.end(), [](const SFrame& f) { return f.id == 10199; }) >= 3;
    }));
    EXPECT_TRUE(CountNoticesAlternate(mainProgram->NoticeIds()));
    EXPECT_LE(api->MostAtOnce(), 3);
    EXPECT_EQ(api->Rejected(), 0);
    const std::string logs = cloudgate::test::ReadLogs();
    EXPECT_EQ(MostOutstanding(logs), 9);
    ASSERT_EQ(StopServer(), 143);
    EXPECT_EQ(Query("select count(*) from task"), std::vector<std::string>{"row|0"});
    EXPECT_EQ(Query("select count(*) from vun_info where is_modify <> 0 and user_id = '" + Utf8(kUser) + "'"),
              std::vector<std::string>{"row|0"});
}

TEST_F(SyncEngine, ASignInRefusedByTheWebSuspendsTheUploadSideUntilTheNextSignIn) {
    // The double as a program of its own: every unit add answers 302.
    const std::string log = Root() + "/double-requests.log";
    ChildProcess doubleProgram;
    ASSERT_TRUE(doubleProgram.Start(Program("host-webservice-double"),
                                    {"--root", Root(), "--code", "/api/Vun/AddVun=302", "--log", log},
                                    Root() + "/double-output.txt"));
    ASSERT_TRUE(WaitUntil(kDeadline, [&] {
        return vemo::test::ReadFile(Root() + "/double-output.txt").rfind("ready http://127.0.0.1:", 0) == 0;
    })) << vemo::test::ReadFile(Root() + "/double-output.txt");
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    RecordingClient addIn(2);
    ASSERT_TRUE(addIn.Connect());
    AddUnit(L"refused");

    ASSERT_EQ(SignIn(), 0);
    ASSERT_TRUE(mainProgram->WaitCount(10198, 1));
    auto offLine = [&] {
        for (const SFrame& f : mainProgram->Notices())
            if (f.id == 10198) return FirstWord(f.body);
        return -1;
    };
    EXPECT_EQ(offLine(), 1);
    // The upload side is suspended: a queued change is refused, and every client hears it.
    EXPECT_EQ(mainProgram->Call(10102, AddTaskArgs(L"category", L"F1")).result, kSuspended);
    ASSERT_TRUE(addIn.WaitCount(10198, 1));
    EXPECT_EQ(FirstWord(addIn.Notices().back().body), 1);

    // The next sign-in puts the failed row back to pending and resumes: it is tried again.
    ASSERT_EQ(SignIn(), 0);
    ASSERT_TRUE(mainProgram->WaitCount(10198, 3));
    const std::string requests = vemo::test::ReadFile(log);
    size_t adds = 0;
    for (size_t at = requests.find("POST /lumio/api/Vun/AddVun 200"); at != std::string::npos;
         at = requests.find("POST /lumio/api/Vun/AddVun 200", at + 1))
        ++adds;
    EXPECT_EQ(adds, 2u) << requests;

    ASSERT_EQ(StopServer(), 143);
    doubleProgram.Signal(SIGTERM);
    EXPECT_EQ(doubleProgram.Wait(kDeadline), 0);
    EXPECT_EQ(Query("select table_name, status from task"), std::vector<std::string>{"row|vun_info|2"});
}

TEST_F(SyncEngine, APauseRefusesEveryClientUntilTheNextSignIn) {
    UseDoubleHere();
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    RecordingClient addIn(2);
    ASSERT_TRUE(addIn.Connect());
    ASSERT_EQ(SignIn(), 0);
    ASSERT_EQ(mainProgram->Call(10135, Args().Ws(L"").Bytes()).result, 0);
    EXPECT_EQ(mainProgram->Call(10102, AddTaskArgs(L"category", L"F1")).result, kSuspended);
    for (RecordingClient* c : {mainProgram.get(), &addIn}) {
        ASSERT_TRUE(c->WaitCount(10198, 1));
        EXPECT_EQ(FirstWord(c->Notices().back().body), 1);
    }
    // A sign-in of a local account keeps the pause.
    ASSERT_EQ(SignIn(L"locallumio"), 0);
    EXPECT_EQ(mainProgram->Call(10102, AddTaskArgs(L"category", L"F1")).result, kSuspended);
    ASSERT_EQ(SignIn(), 0);
    EXPECT_EQ(mainProgram->Call(10102, AddTaskArgs(L"category", L"F1")).result, 0);
    // Requests for another user.
    EXPECT_EQ(mainProgram->Call(10108, Args().Ws(L"someone").Ws(L"/tmp/x").Ws(L"A").Ws(L"L").Ws(L"").I32(0).Bytes()).result,
              0x20001F3A);
    ASSERT_EQ(StopServer(), 143);
    EXPECT_EQ(Query("select guid, status from task where table_name = 'category'"),
              std::vector<std::string>{"row|F1|0"});
}

TEST_F(SyncEngine, TwoPassRequestsAtOnceGiveOnePassThatEndsWithItsNotice) {
    UseDoubleHere();
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    RecordingClient second(1);
    ASSERT_TRUE(second.Connect());
    ASSERT_EQ(SignIn(), 0);
    auto times = [&] {
        size_t n = 0;
        for (const auto& r : api->Server().Requests())
            if (r.path == "/lumio") ++n;
        return n;
    };
    const size_t before = times();
    // The server time takes a while: the second request comes while the first one starts its pass.
    api->SetLatency(500ms);
    TaskDownload task;
    task.nType = -1;
    task.sUserName = kUser;
    task.guidTask.Data1 = 0x5EED;
    const std::string args = Args().Rec(task).Bytes();
    int32_t first = mainProgram->Send(10103, args);
    ASSERT_TRUE(WaitUntil(kDeadline, [&] { return times() > before; }));
    SFrame other = second.Call(10103, args);
    EXPECT_EQ(other.result, 0);
    EXPECT_EQ(mainProgram->Reply(10103, first).result, 0);
    // The pass ends (the web store is empty) with 10224: reload 0, the user.
    ASSERT_TRUE(mainProgram->WaitCount(10224, 1));
    for (const SFrame& f : mainProgram->Notices()) {
        if (f.id != 10224) continue;
        CMsgBuffer b;
        b.WriteBytes(f.body.data(), static_cast<DWORD>(f.body.size()));
        b.SetCursor(0);
        EXPECT_EQ(b.ReadInt32(), 0);
        std::wstring who;
        b.ReadString(who);
        EXPECT_EQ(who, kUser);
    }
    EXPECT_EQ(times(), before + 1);
    EXPECT_TRUE(CountNoticesAlternate(mainProgram->NoticeIds()));
    // The pass is recorded: its begin time became the last sync time.
    ASSERT_EQ(StopServer(), 143);
    auto rows = Query("select begin_sync_time = last_sync_time, sync_success from user_info where username = '" +
                      Utf8(kUser) + "'");
    EXPECT_EQ(rows, std::vector<std::string>{"row|1|1"});
}

TEST_F(SyncEngine, StoppingWhileABatchStallsEndsInTimeAndTheRowsComeBack) {
    UseDoubleHere();
    api->SetFault(vemo::test::WebApiDouble::Fault::Stall, "/api/Vun/AddVun");
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    for (int i = 0; i < 3; ++i) AddUnit(L"stalled " + std::to_wstring(i));
    ASSERT_EQ(SignIn(), 0);
    ASSERT_TRUE(cloudgate::test::Eventually([&] {
        for (const auto& r : api->ApiRequests())
            if (r.path == "/lumio/api/Vun/AddVun") return true;
        return false;
    }));
    EXPECT_EQ(StopServer(), 143);

    // A web-access program of its own for the next start (the old one still waits for the
    // stalled answer).
    api->SetFault(vemo::test::WebApiDouble::Fault::None, "/api/Vun/AddVun");
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    ASSERT_EQ(SignIn(), 0);
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return api->Count(Utf8(kUser), "unit") == 3; }, 60s));
    ASSERT_TRUE(mainProgram->WaitNotices([](const std::vector<SFrame>& n) {
        return std::count_if(n.begin(), n.end(), [](const SFrame& f) { return f.id == 10199; }) >= 1 &&
               n.back().id == 10200;
    }));
    ASSERT_EQ(StopServer(), 143);
    EXPECT_EQ(Query("select count(*) from task"), std::vector<std::string>{"row|0"});
}

TEST_F(SyncEngine, WithTheNetworkDownNoTaskIsPickedUntilTheProbeAnswers) {
    UseDoubleHere();
    const auto root = vemo::test::Root();
    vemo::test::WriteFile(root / "SiteSettings.ini", "[SiteSettings]\r\nNeedWriteDetailLog=1\r\nNeedCheckInternet=1\r\n");
    // The probe: no echo, and a page nobody listens on.
    vemo::test::WriteFile(root / "SyncSettings.ini", "[Sync]\r\nProbeHost=\r\nProbePage=http://127.0.0.1:1/\r\n");
    api->SetFault(vemo::test::WebApiDouble::Fault::ServerError, "/api/Vun/AddVun");
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    AddUnit(L"fails");
    ASSERT_EQ(SignIn(), 0);
    ASSERT_TRUE(cloudgate::test::WaitForLog("the upload waits for the connection", 60s));
    auto adds = [&] {
        size_t n = 0;
        for (const auto& r : api->ApiRequests())
            if (r.path == "/lumio/api/Vun/AddVun") ++n;
        return n;
    };
    // (The double records a request once it has answered it.)
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return adds() == 1; }));
    const size_t before = adds();
    api->SetFault(vemo::test::WebApiDouble::Fault::None, "/api/Vun/AddVun");
    AddUnit(L"waits");
    // Two more checks with the probe down: nothing was sent meanwhile.
    auto stillDown = [] {
        const std::string logs = cloudgate::test::ReadLogs();
        size_t n = 0;
        for (size_t at = logs.find("still unreachable"); at != std::string::npos; at = logs.find("still unreachable", at + 1))
            ++n;
        return n;
    };
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return stillDown() >= 2; }, 60s));
    EXPECT_EQ(adds(), before);

    // The page answers: the bit clears and the waiting task goes.
    vemo::test::WriteFile(root / "SyncSettings.ini", "[Sync]\r\nProbeHost=\r\nProbePage=" + api->BaseUrl() + "\r\n");
    ASSERT_TRUE(cloudgate::test::WaitForLog("the web service is reachable again", 60s));
    // (The double keeps what it was sent before its fault answer: both units.)
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return adds() == before + 1; }, 60s));
    EXPECT_EQ(api->Count(Utf8(kUser), "unit"), 2u);
    // The task has ended (the second 10199, then 10200).
    ASSERT_TRUE(mainProgram->WaitNotices([](const std::vector<SFrame>& n) {
        return std::count_if(n.begin(), n.end(), [](const SFrame& f) { return f.id == 10199; }) == 2 &&
               n.back().id == 10200;
    }));
    ASSERT_EQ(StopServer(), 143);
    EXPECT_EQ(Query("select status from task"), std::vector<std::string>{"row|2"});
}

TEST(WebServiceDoubleProgram, SeedsDumpsAndLogsTheStore) {
    const std::string root = vemo::test::Root().string();
    ChildProcess program;
    ASSERT_TRUE(program.Start(Program("host-webservice-double"),
                              {"--root", root, "--literature", "4", "--user", "u1", "--dump", root + "/dump.jsonl",
                               "--fault", "all=server-error", "--log", root + "/requests.log"},
                              root + "/double-output.txt"));
    ASSERT_TRUE(WaitUntil(kDeadline, [&] {
        return vemo::test::ReadFile(root + "/double-output.txt").find("\n") != std::string::npos;
    }));
    const std::string ready = vemo::test::ReadFile(root + "/double-output.txt");
    EXPECT_EQ(ready.rfind("ready http://127.0.0.1:", 0), 0u) << ready;
    std::map<std::string, int> kinds;
    std::istringstream dump(vemo::test::ReadFile(root + "/dump.jsonl"));
    for (std::string line; std::getline(dump, line);) {
        size_t at = line.find("\"kind\":\"");
        ASSERT_NE(at, std::string::npos) << line;
        ++kinds[line.substr(at + 8, line.find('"', at + 8) - at - 8)];
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"unit", 2}, {"folder", 3}, {"link", 4}, {"literature", 4},
                                                 {"reading", 4}, {"note", 4}, {"label", 4}, {"attachment", 1}}));
    // HostBook's configuration below the root names the double.
    const std::string config = vemo::test::ReadFile(root + "/Documents/Ostar/Vemo Lumio/Vemo Lumio.ini");
    EXPECT_NE(config.find("<WebApiIp>" + ready.substr(6, ready.find('\n') - 6) + "/lumio</WebApiIp>"),
              std::string::npos)
        << config;
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kDeadline), 0);
}

}  // namespace

// ---- upload of local changes --------------------------------------------------------------

namespace {

// Rows of the user written before the data server starts, through the merge host.
void Seed(const std::string& kind, const std::string& lines) {
    const std::string file = (vemo::test::Root() / ("seed-" + kind + ".jsonl")).string();
    vemo::test::WriteFile(file, lines);
    int status = -1;
    std::string out = vemo::test::ProgramOutput("recordvault-merge", {"--user", Utf8(kUser), "--kind", kind, file}, &status);
    ASSERT_EQ(status, 0) << kind << ": " << out;
}

std::string Row(const std::string& fields) { return "{" + fields + "}\n"; }

// The API name of a request ("Vun/AddVun"), without the service prefix.
std::string ApiName(const std::string& path) {
    size_t at = path.find("/api/");
    return at == std::string::npos ? path : path.substr(at + 5);
}

}  // namespace

class SyncUpload : public SyncEngine {
protected:
    // One record per table and operation: "<table>-<op>" names it.
    void SeedRecords() {
        std::string units = Row("\"vun_id\":\"up-unit\",\"vun_name\":\"up\"");
        std::string folders = Row("\"category_id\":\"up-links\",\"category_name\":\"links\",\"vun_id\":\"up-unit\","
                                  "\"parent_id\":\"up-unit\"");
        std::string literature, reading, links, notes, labels;
        for (int op = 0; op < 4; ++op) {
            const std::string k = std::to_string(op);
            units += Row("\"vun_id\":\"up-vun-" + k + "\",\"vun_name\":\"unit " + k + "\"");
            folders += Row("\"category_id\":\"up-fol-" + k + "\",\"category_name\":\"f" + k +
                           "\",\"vun_id\":\"up-unit\",\"parent_id\":\"up-unit\"");
            // As stored: a saved web page below the data folder, any other file by its name (reads
            // give the full local path).
            const char* paths[] = {"", "webpage\\\\x\\\\page.html", "a.pdf", ""};
            literature += Row("\"literature_id\":\"up-lit-" + k + "\",\"title\":\"t" + k + "\",\"doi\":\"d" + k + "\",\"file_path\":\"" +
                              paths[op] + "\"");
            // (Records with a DOI: one read without would queue an upload of the DOI made for it.)
            literature += Row("\"literature_id\":\"up-rdl-" + k + "\",\"title\":\"r" + k + "\",\"doi\":\"dr" + k + "\"");
            literature += Row("\"literature_id\":\"up-lkl-" + k + "\",\"title\":\"k" + k + "\",\"doi\":\"dk" + k + "\"");
            reading += Row("\"literature_id\":\"up-rdl-" + k + "\",\"remark\":\"up-rd-" + k + "\"");
            reading += Row("\"literature_id\":\"up-lkl-" + k + "\"");
            links += Row("\"category_litera_id\":\"up-cl-" + k + "\",\"category_id\":\"up-links\",\"vun_id\":\"up-unit\","
                         "\"literature_id\":\"up-lkl-" + k + "\"");
            notes += Row("\"note_id\":\"up-note-" + k + "\",\"vun_id\":\"up-unit\",\"title\":\"n" + k + "\"");
            notes += Row("\"note_id\":\"up-lnote-" + k + "\",\"vun_id\":\"up-unit\",\"title\":\"l" + k + "\"");
            labels += Row("\"label_text\":\"up-lab-" + k + "\",\"note_id\":\"up-lnote-" + k + "\",\"vun_id\":\"up-unit\"");
        }
        Seed("unit", units);
        Seed("folder", folders);
        Seed("literature", literature);
        Seed("reading", reading);
        Seed("link", links);
        Seed("note", notes);
        Seed("label", labels);
    }
    std::string TaskArgs(const std::wstring& table, const std::wstring& guid, int32_t op, const std::wstring& param = L"") {
        return Args().Ws(kUser).Ws(table).Ws(guid).I32(op).Ws(param).Ws(L"up-unit").Bytes();
    }
    // The API names of the requests that carry `token`, in arrival order.
    std::vector<std::string> RequestsOf(const std::string& token) {
        std::vector<std::string> names;
        for (const auto& r : api->ApiRequests())
            if (r.target.find(token) != std::string::npos || r.body.find(token) != std::string::npos)
                names.push_back(ApiName(r.path));
        return names;
    }
};

TEST_F(SyncUpload, EachTableAndOperationSendsItsRequest) {
    SeedRecords();
    UseDoubleHere();
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    ASSERT_EQ(SignIn(), 0);
    using V = std::vector<std::string>;
    struct Case {
        const wchar_t* table;
        const char* prefix;  // the record of operation k is prefix + k
        V requests[4];
        const wchar_t* param = L"";
    } cases[] = {
        // Tasks that send nothing go first, so the first batch settles them.
        {L"litera_info", "up-lit-", {{}, {"Literature/UpdateLiterature"}, {"Literature/UpdateLiterature"},
                                      {"Literature/UpdateLiterature"}}, L"up-fol-0"},
        {L"litera_reader_info", "up-rd-", {{}, {"LiteraReader/UpdateLiteratureAppendix"},
                                           {"LiteraReader/UpdateLiteratureAppendix"},
                                           {"LiteraReader/UpdateLiteratureAppendix"}}},
        {L"label_note", "up-lab-", {{"Note/UpdateLabel"}, {"Note/UpdateLabel"}, {"Note/UpdateLabel"}, {}}},
        {L"vun_info", "up-vun-", {{"Vun/AddVun"}, {"Vun/UpdateVun"}, {"Vun/UpdateVun"}, {"Vun/UpdateVun"}}},
        {L"category", "up-fol-", {{"Category/AddCategory"}, {"Category/UpdateCategory"}, {"Category/UpdateCategory"},
                                   {"Category/UpdateCategory"}}},
        {L"category_litera", "up-cl-", {{"Literature/AddLiteratureContext"}, {"CategoryLitera/UpdateCategoryLitera"},
                                        {"CategoryLitera/UpdateCategoryLitera"},
                                        {"CategoryLitera/UpdateCategoryLitera"}}},
        {L"note_content", "up-note-", {{"Note/AddNote"}, {"Note/GetNoteById", "Note/UpdateNote"},
                                       {"Note/GetNoteById", "Note/UpdateNote"}, {"Note/GetNoteById", "Note/UpdateNote"}}},
    };
    size_t expected = 0;
    for (const Case& c : cases)
        for (int op = 0; op < 4; ++op) {
            std::string id = c.prefix + std::to_string(op);
            std::wstring guid = vemo::text::Utf8ToWide(id), param = c.param;
            // Reading states are named by their literature, labels by their note and text.
            if (std::wstring(c.table) == L"litera_reader_info") guid = L"up-rdl-" + std::to_wstring(op);
            if (std::wstring(c.table) == L"label_note") {
                guid = L"up-lnote-" + std::to_wstring(op);
                param = vemo::text::Utf8ToWide(id);
            }
            EXPECT_EQ(mainProgram->Call(10102, TaskArgs(c.table, guid, op, param)).result, 0);
            expected += c.requests[op].size();
        }
    ASSERT_TRUE(cloudgate::test::Eventually(
        [&] {
            size_t n = 0;
            for (const auto& r : api->ApiRequests()) n += ApiName(r.path).rfind("Adjunct", 0) == 0 ? 0 : 1;
            return n >= expected && !mainProgram->Notices().empty() && mainProgram->Notices().back().id == 10200;
        },
        120s))
        << api->ApiRequests().size() << " requests of " << expected;
    for (const Case& c : cases)
        for (int op = 0; op < 4; ++op) {
            std::string id = c.prefix + std::to_string(op);
            EXPECT_EQ(RequestsOf(id), c.requests[op]) << Utf8(c.table) << " operation " << op;
        }
    // The paths go out as the web keeps them, not as the full local paths the reads give.
    for (const auto& r : api->ApiRequests()) {
        if (r.body.find("up-lit-1") != std::string::npos)
            EXPECT_NE(r.body.find("\"webpage\\\\x\\\\page.html\""), std::string::npos) << r.body;
        if (r.body.find("up-lit-2") != std::string::npos)
            EXPECT_NE(r.body.find("\"a.pdf\""), std::string::npos) << r.body;
    }
    ASSERT_EQ(StopServer(), 143);
    // Every record task is settled; the file tasks of the literature with files and of the
    // notes sent were queued (and, without files, finished or still waiting, never failed).
    EXPECT_EQ(Query("select table_name, guid from task where table_name <> 'adjunct_info' or status <> 0"),
              std::vector<std::string>{});
    const std::string logs = cloudgate::test::ReadLogs();
    const auto waiting = Query("select guid, param from task where table_name = 'adjunct_info'");
    for (const char* queued : {"up-lit-1, webpage", "up-lit-2, literature", "up-note-0, note", "up-note-1, note"}) {
        std::string row = "row|" + std::string(queued);
        row.replace(row.find(", "), 2, "|");
        EXPECT_TRUE(logs.find(queued) != std::string::npos ||
                    std::find(waiting.begin(), waiting.end(), row) != waiting.end())
            << queued;
    }
}

TEST_F(SyncUpload, WebCodesAndANewerWebNoteSettleTheirTasks) {
    Seed("unit", Row("\"vun_id\":\"up-unit\",\"vun_name\":\"up\"") + Row("\"vun_id\":\"up-v200\",\"vun_name\":\"v\""));
    Seed("folder", Row("\"category_id\":\"up-f\",\"category_name\":\"f\",\"vun_id\":\"up-unit\",\"parent_id\":\"up-unit\"") +
                       Row("\"category_id\":\"up-f100\",\"category_name\":\"g\",\"vun_id\":\"up-unit\",\"parent_id\":\"up-unit\""));
    Seed("literature", Row("\"literature_id\":\"up-l200\",\"title\":\"t\",\"doi\":\"d\"") +
                           Row("\"literature_id\":\"up-l200b\",\"title\":\"u\",\"doi\":\"e\""));
    Seed("reading", Row("\"literature_id\":\"up-l200\"") + Row("\"literature_id\":\"up-l200b\""));
    Seed("link", Row("\"category_litera_id\":\"up-cl200\",\"category_id\":\"up-f\",\"vun_id\":\"up-unit\","
                     "\"literature_id\":\"up-l200\""));
    Seed("note", Row("\"note_id\":\"up-conf\",\"vun_id\":\"up-unit\",\"title\":\"first\""));
    UseDoubleHere();
    api->SetWebCode("/api/Literature/UpdateLiterature", 200);
    api->SetWebCode("/api/Vun/UpdateVun", 200);
    api->SetWebCode("/api/Category/UpdateCategory", 100);
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    ASSERT_EQ(SignIn(), 0);

    // 200 to a literature update adds it through its live link in the task's folder (none for
    // a literature without one); 200 to a unit update adds the unit; 100 counts as done.
    EXPECT_EQ(mainProgram->Call(10102, TaskArgs(L"litera_info", L"up-l200", 1, L"up-f")).result, 0);
    EXPECT_EQ(mainProgram->Call(10102, TaskArgs(L"litera_info", L"up-l200b", 1, L"up-f")).result, 0);
    EXPECT_EQ(mainProgram->Call(10102, TaskArgs(L"vun_info", L"up-v200", 1)).result, 0);
    EXPECT_EQ(mainProgram->Call(10102, TaskArgs(L"category", L"up-f100", 1)).result, 0);
    EXPECT_EQ(mainProgram->Call(10102, TaskArgs(L"note_content", L"up-conf", 0)).result, 0);
    ASSERT_TRUE(cloudgate::test::Eventually(
        [&] {
            return RequestsOf("up-cl200").size() == 1 && RequestsOf("up-v200").size() == 2 &&
                   api->Count(Utf8(kUser), "note") == 1;
        },
        120s));
    EXPECT_EQ(RequestsOf("up-cl200"), std::vector<std::string>{"Literature/AddLiteratureContext"});
    EXPECT_EQ(RequestsOf("up-v200"), (std::vector<std::string>{"Vun/UpdateVun", "Vun/AddVun"}));
    EXPECT_EQ(RequestsOf("up-l200b"), std::vector<std::string>{"Literature/UpdateLiterature"});

    // The note is edited on the web later, and here as well: the upload of the local edit
    // finds the newer web copy, keeps the local one aside and tells the main program.
    api->ShiftClock(120);  // (within the window the signatures are checked in)
    ASSERT_TRUE(api->ChangeRecord(Utf8(kUser), "note", "up-conf", {{"Title", "from the web"}}));
    SNoteInfo edit;
    edit.nMask = 0x10 | 0x20;  // title and content
    edit.sNoteGuid = L"up-conf";
    edit.sVunGuid = L"up-unit";
    edit.sUserId = kUser;
    edit.sTitle = L"edited here";
    edit.sHtmlContent = L"edited here";
    ASSERT_EQ(mainProgram->Call(10061, Args().Rec(edit).Ws(L"up-unit").Ws(kUser).I32(1).Bytes()).result, 0);
    EXPECT_EQ(mainProgram->Call(10102, TaskArgs(L"note_content", L"up-conf", 1)).result, 0);
    ASSERT_TRUE(mainProgram->WaitCount(10197, 1));
    SNoteInfo kept;
    for (const SFrame& f : mainProgram->Notices())
        if (f.id == 10197) {
            EXPECT_EQ(FirstWord(f.body), 32);
            CMsgBuffer b;
            b.WriteBytes(f.body.data() + 4, static_cast<DWORD>(f.body.size() - 4));
            b.SetCursor(0);
            ReadRecord(b, kept);
        }
    EXPECT_EQ(kept.sTitle, L"edited here");
    ASSERT_TRUE(cloudgate::test::Eventually(
        [&] { return !mainProgram->Notices().empty() && mainProgram->Notices().back().id == 10200; }, 60s));
    EXPECT_EQ(RequestsOf("up-conf"), (std::vector<std::string>{"Note/AddNote", "Note/GetNoteById"}));
    ASSERT_EQ(StopServer(), 143);
    // (The file task of the note added finds no pictures.)
    EXPECT_EQ(Query("select table_name, guid from task where table_name <> 'adjunct_info' or status <> 0"),
              std::vector<std::string>{});
    EXPECT_EQ(Query("select title from note_conflicts where note_id = 'up-conf'"), std::vector<std::string>{"row|edited here"});
    EXPECT_EQ(Query("select title, is_modify from note_content where note_id = 'up-conf'"),
              std::vector<std::string>{"row|from the web|0"});
}

// ---- upload of attachment files -------------------------------------------------------------

class SyncFiles : public SyncUpload {
protected:
    // The unit "up" with one folder, and per name a literature "up-<name>" linked into it
    // whose file "<name>.pdf" lies in the unit's folder with `bytes` bytes (-1: no file).
    void SeedFiles(const std::vector<std::pair<std::string, int>>& files) {
        Seed("unit", Row("\"vun_id\":\"up-unit\",\"vun_name\":\"up\""));
        Seed("folder", Row("\"category_id\":\"up-f\",\"category_name\":\"f\",\"vun_id\":\"up-unit\",\"parent_id\":\"up-unit\""));
        std::string literature, links;
        for (const auto& [name, bytes] : files) {
            literature += Row("\"literature_id\":\"up-" + name + "\",\"title\":\"" + name + "\",\"doi\":\"d-" + name +
                              "\",\"file_path\":\"" + name + ".pdf\"");
            links += Row("\"category_litera_id\":\"up-cl-" + name + "\",\"category_id\":\"up-f\",\"vun_id\":\"up-unit\","
                         "\"literature_id\":\"up-" + name + "\"");
            if (bytes >= 0) vemo::test::WriteFile(UnitFolder() / (name + ".pdf"), std::string(bytes, 'a' + name.size() % 26));
        }
        Seed("literature", literature);
        Seed("link", links);
    }
    // The user's folder in the data folder, and the folder of the unit's files.
    fs::path UserFolder() {
        std::wstring sync = GetSyncPath();
        fs::path p = vemo::platform::NativePath(sync + kUser);
        fs::create_directories(p);
        return p;
    }
    fs::path UnitFolder() {
        fs::path p = UserFolder() / "Literature" / "up_up-unit";
        fs::create_directories(p);
        return p;
    }
    std::string FileTask(const std::string& guid, const std::wstring& param = L"literature") {
        return Args().Ws(kUser).Ws(L"adjunct_info").Ws(vemo::text::Utf8ToWide(guid)).I32(0).Ws(param).Ws(L"up-unit").Bytes();
    }
    // The codes of the notices 10211 so far, in order.
    std::vector<int32_t> FileCodes() {
        std::vector<int32_t> codes;
        for (const SFrame& f : mainProgram->Notices())
            if (f.id == 10211) codes.push_back(FirstWord(f.body));
        return codes;
    }
    size_t CountOf(const std::vector<int32_t>& codes, int32_t code) {
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }
    // The last of the notices 10199 and 10200 is 10200.
    bool Idle() {
        int32_t last = 0;
        for (const SFrame& f : mainProgram->Notices())
            if (f.id == 10199 || f.id == 10200) last = f.id;
        return last == 10200;
    }
    size_t RequestCount(const std::string& name) {
        size_t n = 0;
        for (const auto& r : api->ApiRequests()) n += ApiName(r.path) == name ? 1 : 0;
        return n;
    }
};

TEST_F(SyncFiles, EachContentGoesUpOnceWithinTheSizeLimit) {
    // A limit of 2000 bytes; "same" holds the content of "first".
    SeedFiles({{"first", 100}, {"same", -1}, {"limit", 2000}, {"under", 1999}, {"empty", 0}, {"gone", -1}});
    fs::copy_file(UnitFolder() / "first.pdf", UnitFolder() / "same.pdf");
    api = std::make_unique<vemo::test::WebApiDouble>();
    web = std::make_unique<vemo::test::CloudGateWebDouble>();
    web->Install({{"WebApiIp", api->BaseUrl()}, {"FileSize", "2"}});
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    ASSERT_EQ(SignIn(), 0);

    for (const char* name : {"up-first", "up-limit", "up-under", "up-empty", "up-gone"})
        EXPECT_EQ(mainProgram->Call(10102, FileTask(name)).result, 0);
    // Two transfers end (1004 each), the file at the limit and the empty one are refused.
    ASSERT_TRUE(cloudgate::test::Eventually(
        [&] {
            auto codes = FileCodes();
            return CountOf(codes, 1004) == 2 && CountOf(codes, 1002) == 1 && CountOf(codes, 1001) == 1 && Idle();
        },
        120s));
    auto uploads = api->Uploads(Utf8(kUser));
    ASSERT_EQ(uploads.size(), 2u);
    std::set<std::string> names;
    for (const auto& u : uploads) {
        EXPECT_TRUE(u.accepted) << u.name;
        names.insert(u.name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"first.pdf", "under.pdf"}));

    // The same content for another literature is only registered; the same file again for the
    // same literature sends nothing.
    EXPECT_EQ(mainProgram->Call(10102, FileTask("up-same")).result, 0);
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return CountOf(FileCodes(), 1004) == 3 && Idle(); }, 60s));
    EXPECT_EQ(mainProgram->Call(10102, FileTask("up-first")).result, 0);
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return CountOf(FileCodes(), 1004) == 4 && Idle(); }, 60s));
    EXPECT_EQ(api->Uploads(Utf8(kUser)).size(), 2u);
    EXPECT_EQ(RequestCount("Adjunct/AddAdjunctInfo"), 1u);
    EXPECT_EQ(api->Count(Utf8(kUser), "attachment"), 3u);

    ASSERT_EQ(StopServer(), 143);
    EXPECT_EQ(Query("select count(*) from task"), std::vector<std::string>{"row|0"});
    EXPECT_EQ(Query("select literature_id, adjunct_name from adjunct_info order by literature_id"),
              (std::vector<std::string>{"row|up-first|first.pdf", "row|up-same|same.pdf", "row|up-under|under.pdf"}));
}

TEST_F(SyncFiles, TheCloudSpaceTakesWhatFitsAndAFullSpaceKeepsTheTask) {
    // 1000 KiB in all, 999 of them used by an attachment of a linked literature.
    SeedFiles({{"held", -1}, {"over", 1025}, {"fits", 1024}});
    Seed("attachment", Row("\"adjunct_id\":\"up-held-file\",\"literature_id\":\"up-held\",\"user_id\":\"" + Utf8(kUser) +
                           "\",\"md5\":\"00\",\"server_id\":900,\"file_size\":999,\"adjunct_type\":0,"
                           "\"adjunct_name\":\"held.pdf\""));
    api = std::make_unique<vemo::test::WebApiDouble>();
    web = std::make_unique<vemo::test::CloudGateWebDouble>();
    web->Install({{"WebApiIp", api->BaseUrl()}, {"TotalSize", "1000"}});
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    ASSERT_EQ(SignIn(), 0);

    EXPECT_EQ(mainProgram->Call(10102, FileTask("up-over")).result, 0);
    ASSERT_TRUE(mainProgram->WaitCount(10210, 1));
    for (const SFrame& f : mainProgram->Notices())
        if (f.id == 10210) {
            ASSERT_EQ(f.body.size(), 8u);
            EXPECT_EQ(Int32At(f.body, 0), 1000);
            EXPECT_EQ(Int32At(f.body, 4), 999);
        }
    EXPECT_EQ(mainProgram->Call(10102, FileTask("up-fits")).result, 0);
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return CountOf(FileCodes(), 1004) == 1 && Idle(); }, 60s));
    auto uploads = api->Uploads(Utf8(kUser));
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].name, "fits.pdf");

    ASSERT_EQ(StopServer(), 143);
    // The file that did not fit stays for a later try; its refusal is recorded.
    EXPECT_EQ(Query("select guid, status from task"), std::vector<std::string>{"row|up-over|2"});
    EXPECT_EQ(Query("select error_id from file_transfer"), std::vector<std::string>{"row|3"});
}

TEST_F(SyncFiles, NotePicturesStayInsideTheUserFolderAndWebPagesGoUpZipped) {
    // A note naming one picture twice and one file outside the user's folder; a saved page with
    // its folder, and one whose archive exists already.
    const fs::path user = UserFolder();
    vemo::test::WriteFile(user / "Notes" / "pos-1" / "Note" / "a.png", std::string(300, 'p'));
    vemo::test::WriteFile(user.parent_path() / "secret", "not for the cloud");
    vemo::test::WriteFile(user / "webpage" / "x" / "page.html", "<html>page</html>");
    vemo::test::WriteFile(user / "webpage" / "x" / "page" / "res.css", "body{}");
    vemo::test::WriteFile(user / "webpage" / "x" / "page" / "sub" / "img.png", std::string(50, 'i'));
    vemo::test::WriteFile(user / "webpage" / "y" / "old.html", "<html>old</html>");
    vemo::test::WriteFile(user / "webpage" / "y" / "old.zip", "an archive made before");
    Seed("unit", Row("\"vun_id\":\"up-unit\",\"vun_name\":\"up\""));
    Seed("literature", Row("\"literature_id\":\"up-page\",\"title\":\"p\",\"doi\":\"d-p\",\"file_path\":\"webpage\\\\x\\\\page.html\"") +
                           Row("\"literature_id\":\"up-old\",\"title\":\"o\",\"doi\":\"d-o\",\"file_path\":\"webpage\\\\y\\\\old.html\""));
    Seed("note", Row("\"note_id\":\"up-pic\",\"vun_id\":\"up-unit\",\"title\":\"n\",\"pos_id\":\"pos-1\",\"content\":"
                     "\"<p>x<img src='../Note/a.png'><img src=\\\"../Note/a.png\\\"><img src='../../../../secret'><img>\""));
    UseDoubleHere();
    ASSERT_NO_FATAL_FAILURE(StartProcesses());
    ASSERT_EQ(SignIn(), 0);

    EXPECT_EQ(mainProgram->Call(10102, FileTask("up-pic", L"note")).result, 0);
    EXPECT_EQ(mainProgram->Call(10102, FileTask("up-page", L"webpage")).result, 0);
    EXPECT_EQ(mainProgram->Call(10102, FileTask("up-old", L"webpage")).result, 0);
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return CountOf(FileCodes(), 1004) == 3 && Idle(); }, 120s));
    std::map<std::string, std::string> uploads;
    for (const auto& u : api->Uploads(Utf8(kUser))) uploads[u.name] = u.bytes;
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads.count("a.png"), 1u);
    EXPECT_EQ(uploads["old.zip"], "an archive made before");
    // The page's archive lists the page and everything in its folder.
    vemo::test::WriteFile(vemo::test::Root() / "sent.zip", uploads["page.zip"]);
    int status = -1;
    const std::string listing =
        vemo::test::ProgramOutput("/usr/bin/unzip", {"-l", (vemo::test::Root() / "sent.zip").string()}, &status);
    EXPECT_EQ(status, 0) << listing;
    for (const char* entry : {"page.html", "page/res.css", "page/sub/img.png"})
        EXPECT_NE(listing.find(entry), std::string::npos) << entry << " in " << listing;

    ASSERT_EQ(StopServer(), 143);
    EXPECT_EQ(Query("select count(*) from task"), std::vector<std::string>{"row|0"});
    EXPECT_EQ(Query("select adjunct_type, adjunct_name from adjunct_info where note_id = 'up-pic'"),
              std::vector<std::string>{"row|1|a.png"});
}

// ---- download passes ------------------------------------------------------------------------

namespace {

// The data notices of the download steps.
const std::set<int32_t> kDataNotices = {10148, 10155, 10150, 10149, 10153, 10154, 10152, 10157, 10158, 10159, 10192,
                                        10160, 10191, 10167, 10193, 10170, 10171, 10163, 10161, 10183, 10185, 10187};

CMsgBuffer BodyOf(const SFrame& f) {
    CMsgBuffer b;
    b.WriteBytes(f.body.data(), static_cast<DWORD>(f.body.size()));
    b.SetCursor(0);
    return b;
}

}  // namespace

class SyncDownload : public SyncFiles {
protected:
    void SetUp() override {
        SyncFiles::SetUp();
        // No pacing: the passes of the tests run as fast as they can.
        vemo::test::WriteFile(vemo::test::Root() / "SyncSettings.ini", "[Sync]\r\nDownloadPause=0\r\n");
    }
    // The dispatcher hands out each task as it is added, instead of sleeping three seconds
    // whenever it finds none waiting (for the tests that check what comes down, not when).
    void WakeUpOnEachTask() {
        vemo::test::WriteFile(vemo::test::Root() / "SyncSettings.ini",
                              "[Sync]\r\nDownloadPause=0\r\nDownloadWakeUp=1\r\n");
    }
    void StartWithObserver() {
        ASSERT_NO_FATAL_FAILURE(StartProcesses());
        observer = std::make_unique<RecordingClient>(2);
        ASSERT_TRUE(observer->Connect());
        heardBeforeObserver = DataNotices(mainProgram->Notices());
        ASSERT_EQ(SignIn(), 0);
    }
    static size_t DataNotices(const std::vector<SFrame>& notices) {
        return static_cast<size_t>(std::count_if(notices.begin(), notices.end(), [](const SFrame& f) { return kDataNotices.count(f.id) > 0; }));
    }
    void Restart() {
        observer.reset();
        ASSERT_EQ(StopServer(), 143);
    }
    // One pass of kind -1; the reload flag of its 10224 (the user checked), -1 when none came.
    int32_t Pass(int32_t expect = 0) {
        const size_t before = mainProgram->Notices().size();
        TaskDownload task;
        task.nType = -1;
        task.sUserName = kUser;
        task.guidTask.Data1 = ++passes;
        EXPECT_EQ(mainProgram->Call(10103, Args().Rec(task).Bytes()).result, expect);
        if (expect != 0) return -1;
        bool ended = mainProgram->WaitNotices(
            [&](const std::vector<SFrame>& n) {
                for (size_t i = before; i < n.size(); ++i)
                    if (n[i].id == 10224) return true;
                return false;
            },
            180s);
        EXPECT_TRUE(ended) << "no 10224";
        if (!ended) return -1;
        auto n = mainProgram->Notices();
        // The observer hears the pass's broadcasts on a connection of its own, maybe only after
        // the main program has heard the pass end: each one the main program heard before the
        // end has reached the observer when the pass is over.
        if (observer) {
            const size_t heard = DataNotices(n) - heardBeforeObserver;
            EXPECT_TRUE(cloudgate::test::Eventually([&] { return DataNotices(observer->Notices()) >= heard; }, 60s))
                << DataNotices(observer->Notices()) << " of " << heard << " data notices reached the observer";
        }
        for (size_t i = before; i < n.size(); ++i) {
            if (n[i].id != 10224) continue;
            CMsgBuffer b = BodyOf(n[i]);
            int32_t reload = b.ReadInt32();
            std::wstring who;
            b.ReadString(who);
            EXPECT_EQ(who, kUser);
            return reload;
        }
        return -1;
    }
    // The observer's data notices from the index on, counted by id.
    std::map<int32_t, int> DataCounts(size_t from) {
        std::map<int32_t, int> counts;
        auto n = observer->Notices();
        for (size_t i = from; i < n.size(); ++i)
            if (kDataNotices.count(n[i].id)) ++counts[n[i].id];
        return counts;
    }
    // Waits until no sync task runs (the downloads a pass asked for included).
    void WaitIdle() {
        ASSERT_TRUE(cloudgate::test::Eventually([&] { return Idle(); }, 120s));
    }
    // The afterModifyTime values the literature pages were asked with, in order.
    std::vector<std::string> LiteraturePages(size_t from = 0, std::vector<std::string>* since = nullptr) {
        std::vector<std::string> pages;
        const auto requests = api->ApiRequests();
        for (size_t i = from; i < requests.size(); ++i) {
            const auto& r = requests[i];
            if (ApiName(r.path) != "Literature/GetLiteratureOfUser") continue;
            const std::string count = vemo::test::WebApiDouble::QueryValue(r.target, "count");
            if (count == "0") continue;  // the count
            pages.push_back(vemo::test::WebApiDouble::QueryValue(r.target, "page"));
            if (since) since->push_back(vemo::test::WebApiDouble::QueryValue(r.target, "afterModifyTime"));
        }
        return pages;
    }
    std::string Count(const std::string& sql) {
        auto rows = Query(sql);
        return rows.empty() ? "none" : rows.front().substr(4);
    }

    std::unique_ptr<RecordingClient> observer;
    size_t heardBeforeObserver = 0;  // the main program's data notices when the observer connected
    int passes = 0;
};

TEST_F(SyncDownload, ASeededStoreComesDownWholeAndASecondPassOnlyWhatChanged) {
    WakeUpOnEachTask();
    UseDoubleHere();
    api->Seed(Utf8(kUser), 900);
    ASSERT_NO_FATAL_FAILURE(StartWithObserver());
    EXPECT_EQ(Pass(), 0);
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    // Units, folders, links once both rows are there, the note steps' ends, labels.
    EXPECT_EQ(DataCounts(0), (std::map<int32_t, int>{{10148, 2}, {10157, 3}, {10167, 900}, {10183, 2}, {10185, 900}}));
    std::vector<std::wstring> folders;
    for (const SFrame& f : observer->Notices()) {
        if (f.id == 10157) {
            CMsgBuffer b = BodyOf(f);
            SLiteratureFolder folder;
            ReadRecord(b, folder);
            folders.push_back(folder.sCategoryGuid);
        }
        if (f.id == 10167) {
            CMsgBuffer b = BodyOf(f);
            SLiteratureInfo literature;
            ReadRecord(b, literature);
            EXPECT_EQ(literature.sLiterGuid.rfind(L"SEEDLIT", 0), 0u) << "a link announced before its literature";
        }
    }
    // The parent before its subfolder, though the web lists the subfolder first.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_LT(std::find(folders.begin(), folders.end(), L"SEEDFOLDER00000001"),
              std::find(folders.begin(), folders.end(), L"SEEDFOLDER00000002"));
    EXPECT_EQ(LiteraturePages(), (std::vector<std::string>{"1", "2", "3"}));
    // The full texts are in the unit folders with the server's content.
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(UserFolder() / "Literature")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("file", 0) != 0) continue;
        ++files;
        EXPECT_EQ(vemo::test::ReadFile(e.path()),
                  vemo::test::WebApiDouble::SeededFileContent(std::stoi(name.substr(4))))
            << e.path();
    }
    EXPECT_EQ(files, 90u);

    // Nothing changed: only the note steps' ends are announced.
    size_t seen = observer->Notices().size();
    EXPECT_EQ(Pass(), 0);
    EXPECT_EQ(DataCounts(seen), (std::map<int32_t, int>{{10183, 2}}));

    // A note edited here and on the web (later): the web copy wins, the local one is kept aside
    // and shown to the main program; a literature edited on the web comes down alone.
    Restart();
    Query("update note_content set is_modify = 1, title = 'edited here' where note_id = 'SEEDNOTE00000005'");
    ASSERT_NO_FATAL_FAILURE(StartWithObserver());
    api->ShiftClock(120);
    ASSERT_TRUE(api->ChangeRecord(Utf8(kUser), "note", "SEEDNOTE00000005", {{"Title", "edited on the web"}}));
    ASSERT_TRUE(api->ChangeRecord(Utf8(kUser), "literature", "SEEDLIT00000007", {{"Title", "retitled"}}));
    EXPECT_EQ(Pass(), 0);
    EXPECT_EQ(DataCounts(0), (std::map<int32_t, int>{{10163, 1}, {10183, 2}}));
    std::vector<std::wstring> conflicts;
    for (const SFrame& f : mainProgram->Notices()) {
        if (f.id != 10197) continue;
        CMsgBuffer b = BodyOf(f);
        EXPECT_EQ(b.ReadInt32(), 32);
        SNoteInfo note;
        ReadRecord(b, note);
        conflicts.push_back(note.sTitle);
    }
    EXPECT_EQ(conflicts, std::vector<std::wstring>{L"edited here"});
    Restart();
    const std::string user = "'" + Utf8(kUser) + "'";
    EXPECT_EQ(Count("select count(*) from vun_info where vun_id like 'SEEDUNIT%' and user_id = " + user), "2");
    EXPECT_EQ(Count("select count(*) from category where category_id like 'SEEDFOLDER%'"), "3");
    EXPECT_EQ(Count("select count(*) from category_litera where category_litera_id like 'SEEDLINK%'"), "900");
    EXPECT_EQ(Count("select count(*) from litera_info where literature_id like 'SEEDLIT%'"), "900");
    EXPECT_EQ(Count("select count(*) from litera_reader_info where literature_id like 'SEEDLIT%'"), "900");
    EXPECT_EQ(Count("select count(*) from note_content where note_id like 'SEEDNOTE%'"), "900");
    EXPECT_EQ(Count("select count(*) from label_note where note_id like 'SEEDNOTE%'"), "900");
    EXPECT_EQ(Count("select count(*) from adjunct_info where adjunct_id like 'SEEDADJ%'"), "90");
    EXPECT_EQ(Count("select title from litera_info where literature_id = 'SEEDLIT00000007'"), "retitled");
    EXPECT_EQ(Count("select title from note_content where note_id = 'SEEDNOTE00000005'"), "edited on the web");
    EXPECT_EQ(Count("select title from note_conflicts where note_id = 'SEEDNOTE00000005'"), "edited here");
    EXPECT_EQ(Count("select begin_sync_time = last_sync_time and sync_success = 1 from user_info where username = " + user),
              "1");
}

// The literature comes down after its folder links (its pages answered slowly): the pass still
// brings down the full text of every literature, not only of those stored before the links.
TEST_F(SyncDownload, FullTextsOfLiteratureStoredAfterItsLinksComeDownInTheSamePass) {
    WakeUpOnEachTask();
    UseDoubleHere();
    api->Seed(Utf8(kUser), 900);
    api->SetLatency("/api/Literature/GetLiteratureOfUser", std::chrono::milliseconds(1500));
    ASSERT_NO_FATAL_FAILURE(StartWithObserver());
    EXPECT_EQ(Pass(), 0);
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    EXPECT_EQ(LiteraturePages(), (std::vector<std::string>{"1", "2", "3"}));
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(UserFolder() / "Literature"))
        if (e.path().filename().string().rfind("file", 0) == 0) files.insert(e.path().filename().string());
    EXPECT_EQ(files.size(), 90u);
    // Each was asked for once.
    EXPECT_EQ(RequestCount("Adjunct/FileDownload"), 90u);
}

TEST_F(SyncDownload, PagingFailuresAndTheReloadFlag) {
    WakeUpOnEachTask();
    UseDoubleHere();
    api->Seed(Utf8(kUser), 800);
    ASSERT_NO_FATAL_FAILURE(StartWithObserver());
    // Exactly 800: pages 1 and 2, no third.
    EXPECT_EQ(Pass(), 0);
    EXPECT_EQ(LiteraturePages(), (std::vector<std::string>{"1", "2"}));
    const size_t mark = api->ApiRequests().size();

    // 500 promised, the first page empty: the step fails with 10201, the time stays.
    api->SetTotal("/api/Literature/GetLiteratureOfUser", 500);
    size_t seen = mainProgram->Notices().size();
    EXPECT_EQ(Pass(), 0);
    bool failed = false;
    auto n = mainProgram->Notices();
    for (size_t i = seen; i < n.size(); ++i) {
        if (n[i].id != 10201) continue;
        CMsgBuffer b = BodyOf(n[i]);
        EXPECT_EQ(b.ReadInt32(), 0);
        std::wstring text;
        b.ReadString(text);
        EXPECT_EQ(text, L"获取数据出现异常");
        failed = true;
    }
    EXPECT_TRUE(failed);
    // More than 10000: the record that changed is merged but not announced, and the pass ends
    // telling the main program to reload (here the promised pages never come, so the step fails
    // as well).
    api->SetTotal("/api/Literature/GetLiteratureOfUser", 10001);
    api->ShiftClock(120);
    ASSERT_TRUE(api->ChangeRecord(Utf8(kUser), "literature", "SEEDLIT00000009", {{"Title", "changed"}}));
    seen = observer->Notices().size();
    EXPECT_EQ(Pass(), 1);
    EXPECT_EQ(DataCounts(seen), (std::map<int32_t, int>{{10183, 2}}));
    api->SetTotal("/api/Literature/GetLiteratureOfUser", -1);
    // The failed passes did not advance the time: both asked from the first pass's time.
    std::vector<std::string> since;
    EXPECT_EQ(LiteraturePages(mark, &since), (std::vector<std::string>{"1", "1", "2"}));
    ASSERT_EQ(since.size(), 3u);
    EXPECT_FALSE(since.front().empty());
    EXPECT_EQ(since.front(), since.back());

    // 302 from the web: the download side is suspended and the main program told so (0).
    api->SetWebCode("/api/Vun/GetAllVun", 302);
    EXPECT_EQ(Pass(), 0);
    ASSERT_TRUE(mainProgram->WaitCount(10198, 1));
    for (const SFrame& f : mainProgram->Notices())
        if (f.id == 10198) EXPECT_EQ(FirstWord(f.body), 0);
    Pass(kSuspended);
}

TEST_F(SyncDownload, EachFileBranchAndTargetsOnlyInsideTheUserFolder) {
    WakeUpOnEachTask();
    // Literature "up-<name>" with "<name>.pdf" in the unit folder: `same` holds the server's
    // content, `mine` is newer here, `theirs` older than the server's record, `missing` not
    // here, `fresh` never uploaded, `binned` only in a recycled link;
    // `broken` is older than the server's record, whose file the server cannot give.
    SeedFiles({{"same", 10}, {"mine", 11}, {"theirs", 12}, {"missing", -1}, {"fresh", 13}, {"binned", 14}, {"broken", 15}});
    Seed("link", Row("\"category_litera_id\":\"up-cl-binned\",\"category_id\":\"up-f\",\"vun_id\":\"up-unit\","
                     "\"literature_id\":\"up-binned\",\"is_recycled\":1"));
    const std::string same = vemo::test::ReadFile(UnitFolder() / "same.pdf");
    auto md5 = &vemo::test::WebApiDouble::Md5Of;
    std::string records;
    int id = 800;
    for (const auto& [name, time] : std::vector<std::pair<std::string, std::string>>{
             {"same", "2020-01-01 00:00:00"},
             {"mine", "2020-01-01 00:00:00"},
             {"theirs", "2099-01-01 00:00:00"},
             {"missing", "2020-01-01 00:00:00"},
             {"binned", "2020-01-01 00:00:00"},
             {"broken", "2099-01-01 00:00:00"}})
        records += Row("\"adjunct_id\":\"file-" + name + "\",\"literature_id\":\"up-" + name + "\",\"user_id\":\"" +
                       Utf8(kUser) + "\",\"md5\":\"" + md5(name == "same" ? same : "server " + name) +
                       "\",\"server_id\":" + std::to_string(++id) + ",\"file_size\":1,\"adjunct_type\":0," +
                       "\"adjunct_name\":\"" + name + ".pdf\",\"server_modify_time\":\"" + time + "\"");
    Seed("attachment", records);
    UseDoubleHere();
    for (const char* name : {"same", "mine", "theirs", "missing", "binned"})
        api->PutFile(Utf8(kUser), std::string("file-") + name, std::string("server ") + name);
    ASSERT_NO_FATAL_FAILURE(StartWithObserver());
    // A download target from a client outside the user's folder is refused.
    EXPECT_EQ(mainProgram->Call(10108, Args().Ws(kUser).Ws(GetSyncPath() + L"..\\outside.pdf").Ws(L"file-missing")
                                           .Ws(kUser).Ws(L"up-missing").I32(0).Bytes())
                  .result,
              0x20001F77);

    EXPECT_EQ(Pass(), 0);
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return Idle() && api->Uploads(Utf8(kUser)).size() >= 2; }, 120s));
    WaitIdle();
    EXPECT_EQ(vemo::test::ReadFile(UnitFolder() / "same.pdf"), same);
    EXPECT_EQ(vemo::test::ReadFile(UnitFolder() / "theirs.pdf"), "server theirs");
    EXPECT_EQ(vemo::test::ReadFile(UnitFolder() / "missing.pdf"), "server missing");
    EXPECT_EQ(vemo::test::ReadFile(UnitFolder() / "binned.pdf"), std::string(14, 'a' + 6));
    EXPECT_EQ(vemo::test::ReadFile(UnitFolder() / "mine.pdf"), std::string(11, 'a' + 4));
    // A failed download leaves the user's file as it was.
    EXPECT_EQ(vemo::test::ReadFile(UnitFolder() / "broken.pdf"), std::string(15, 'a' + 6));
    // The files to be replaced are backed up under the day's name.
    std::map<std::string, std::string> backups;
    for (const auto& e : fs::directory_iterator(UserFolder() / "BackUp"))
        backups[e.path().filename().string().substr(0, 7)] = vemo::test::ReadFile(e.path());
    EXPECT_EQ(backups, (std::map<std::string, std::string>{{"broken(", std::string(15, 'a' + 6)},
                                                           {"theirs(", std::string(12, 'a' + 6)}}));
    // The newer local file and the one never uploaded went up.
    std::set<std::string> up;
    for (const auto& u : api->Uploads(Utf8(kUser))) up.insert(u.name);
    EXPECT_EQ(up, (std::set<std::string>{"mine.pdf", "fresh.pdf"}));
    EXPECT_FALSE(fs::exists(fs::path(vemo::platform::NativePath(GetSyncPath() + L"..\\outside.pdf"))));
    // Every client hears of each download's end: 10165 for the two that came, 10174 with the
    // reason for the one that failed.
    auto ends = [&](int32_t id) {
        auto n = observer->Notices();
        return std::count_if(n.begin(), n.end(), [&](const SFrame& f) { return f.id == id; });
    };
    // (The count of running tasks drops before the notice goes out.)
    EXPECT_TRUE(observer->WaitCount(10165, 2) && observer->WaitCount(10174, 1));
    EXPECT_EQ(ends(10165), 2);
    EXPECT_EQ(ends(10174), 1);
    // The failed download is recorded for the main program's transfer list.
    Restart();
    EXPECT_EQ(Query("select literature_id from file_transfer where adjunct_id = 'file-broken'"),
              std::vector<std::string>{"row|up-broken"});
}

TEST_F(SyncDownload, BadWebAnswersFailTheStepOrSkipTheRecordAndWriteNothingOutside) {
    WakeUpOnEachTask();
    // A note picture whose name climbs out of the note's folder, with a file the server would give.
    Seed("unit", Row("\"vun_id\":\"up-unit\",\"vun_name\":\"up\""));
    Seed("note", Row("\"note_id\":\"up-pic\",\"vun_id\":\"up-unit\",\"title\":\"n\",\"pos_id\":\"pos-1\""));
    Seed("attachment", Row("\"adjunct_id\":\"evil\",\"note_id\":\"up-pic\",\"user_id\":\"" + Utf8(kUser) +
                           "\",\"md5\":\"00\",\"server_id\":7,\"file_size\":1,\"adjunct_type\":1,"
                           "\"adjunct_name\":\"..\\\\..\\\\..\\\\evil.png\""));
    UseDoubleHere();
    api->PutFile(Utf8(kUser), "evil", "evil");
    ASSERT_NO_FATAL_FAILURE(StartWithObserver());
    const std::string page = "/api/Literature/GetLiteratureOfUser";
    auto literature = [&](const std::string& id, const std::string& user) {
        return "{\"LiteratureId\":\"" + id + "\",\"UserId\":\"" + user + "\",\"Title\":\"t " + id + "\",\"Doi\":\"d-" + id +
               "\",\"ServerModifyTime\":\"2026-12-17 10:00:00\"}";
    };
    const std::string me = Utf8(kUser);
    std::string big;
    for (int i = 0; i < 401; ++i) big += (i ? "," : "") + literature("big-" + std::to_string(i), me);
    struct Case {
        const char* what;
        std::string answer;
        bool fails;
    } cases[] = {
        {"another user's record and a repeat", "{\"Total\":3,\"Result\":[" + literature("theirs", "someone") + "," +
                                                   literature("ok", me) + "," + literature("ok", me) + "]}",
         false},
        {"a negative count", "{\"Total\":-5,\"Result\":[]}", true},
        {"a page larger than asked", "{\"Total\":401,\"Result\":[" + big + "]}", true},
        {"a record without its key", "{\"Total\":1,\"Result\":[" + literature("", me) + "]}", true},
    };
    for (const Case& c : cases) {
        api->SetAnswer(page, c.answer);
        const size_t before = mainProgram->Notices().size();
        EXPECT_EQ(Pass(), 0) << c.what;
        size_t failures = 0;
        auto n = mainProgram->Notices();
        for (size_t i = before; i < n.size(); ++i) failures += n[i].id == 10201 ? 1 : 0;
        EXPECT_EQ(failures, c.fails ? 1u : 0u) << c.what;
    }
    WaitIdle();
    for (const auto& r : api->ApiRequests())
        EXPECT_EQ(r.target.find("fileCode=evil"), std::string::npos) << "the refused picture was asked for";
    EXPECT_NE(cloudgate::test::ReadLogs().find("note picture refused"), std::string::npos);
    Restart();
    EXPECT_EQ(Count("select count(*) from litera_info where literature_id in ('theirs', 'ok')"), "1");
    EXPECT_EQ(Count("select count(*) from litera_info where literature_id like 'big-%'"), "0");
    for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
        EXPECT_NE(e.path().filename().string(), "evil.png") << e.path();
}
