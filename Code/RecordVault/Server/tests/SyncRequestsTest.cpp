// The sync control requests on a real connection to the request server: refusals of a
// suspended side with the broadcast 10198, sign-ins that keep or change the sync user, the
// pause, requests of another user or another account, bad input; the running-task count at a
// sign-in; the settlement of upload tasks by their step; the connection check of the upload
// side against a probe that answers "down" and then "up".

#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Server/tests/support/Gate.h"
#include "Code/RecordVault/Server/tests/support/InProcessServer.h"
#include "Code/RecordVault/Server/tests/support/OtherAccount.h"
#include "tests/harness/RequestArgs.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/NeededTools.h"

using namespace recordvault_test;
using namespace std::chrono_literals;
using storage_test::Cell;
using storage_test::Exec;

namespace {

constexpr int32_t kSuspended = 0x20001F87;
constexpr int32_t kBadParameter = 0x20001F77;
constexpr const wchar_t* kLogin = L"2026-12-17 08:00:00";


std::string DownloadArgs(const std::wstring& user, int32_t kind = -1, uint32_t id = 1) {
    TaskDownload t;
    t.nType = kind;
    t.sUserName = user;
    t.guidTask.Data1 = id;
    return Args().Rec(t).Bytes();
}

class SyncRequests : public InProcessServerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlugRequestHandlers());
        InProcessServerTest::SetUp();
    }

    MsgSyncHelper& Sync() { return server->SyncHelper(); }

    // A request of the main program; its reply. Notices that come first are kept in `early`.
    SFrame Call(int32_t id, const std::string& args) {
        ++m_seq;
        SFrame f;
        EXPECT_TRUE(mainProgram.Send(id, m_seq, 1, args));
        while (mainProgram.Read(f)) {
            if (f.id == id && f.sequence == m_seq) return f;
            early.push_back(f.id);
        }
        ADD_FAILURE() << "no reply to " << id;
        return SFrame{};
    }
    // The notices that came before the replies since the last look.
    std::vector<int32_t> Early() {
        std::vector<int32_t> seen;
        seen.swap(early);
        return seen;
    }
    int32_t Result(int32_t id, const Args& args) { return Call(id, args.Bytes()).result; }
    int32_t SignIn(const std::wstring& who, const std::wstring& time = kLogin) {
        return Result(10133, Args().Ws(who).Ws(time));
    }
    // A unit of the user marked for sync, to hang tasks on.
    std::wstring SyncedUnit(const std::wstring& name) {
        auto unit = std::make_shared<SVunInfo>();
        unit->sVunName = name;
        std::wstring id;
        EXPECT_EQ(db()->AddVun(unit, user, id), 0);
        return id;
    }
    std::string Tasks() { return Cell(L"select count(*) from task where user_id = '" + user + L"'"); }

    int32_t m_seq = 0;
    std::vector<int32_t> early;
};

const std::vector<int32_t> kIdle{10200};

TEST_F(SyncRequests, ARequestOfASuspendedSideIsRefusedAndEveryClientHearsWhichSide) {
    struct Case {
        int32_t id;
        std::string args;
        int32_t side;
    };
    const Case cases[] = {
        {10102, Args().Ws(user).Ws(L"vun_info").Ws(L"G").I32(0).Ws(L"").Ws(L"V").Bytes(), 1},
        {10103, DownloadArgs(user), 0},
        {10108, Args().Ws(user).Ws(L"/tmp/x.pdf").Ws(L"A").Ws(L"L").Ws(L"").I32(0).Bytes(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Call(c.id, c.args).result, kSuspended);
        for (FrameClient* client : {&mainProgram, &wordAddIn}) {
            SFrame notice;
            ASSERT_TRUE(NextNotice(*client, 10198, &notice));
            EXPECT_EQ(BodyStream(notice).ReadInt32(), c.side);
        }
    }
    EXPECT_EQ(Tasks(), "0");
    EXPECT_EQ(Sync().Download().GetTaskCount(), 0);
}

TEST_F(SyncRequests, APauseHoldsUntilTheNextSignIn) {
    ASSERT_EQ(SignIn(user), 0);
    ASSERT_EQ(Early(), kIdle);  // the sync is idle
    EXPECT_FALSE(Sync().Upload().IsSuspended());
    EXPECT_FALSE(Sync().Download().IsSuspended());

    ASSERT_EQ(Result(10135, Args().Ws(L"unused")), 0);
    EXPECT_TRUE(Sync().Upload().IsSuspended());
    EXPECT_TRUE(Sync().Download().IsSuspended());
    // The unit is not marked for sync, so the scan leaves the row alone.
    const Args task = Args().Ws(user).Ws(L"category").Ws(L"F1").I32(1).Ws(L"").Ws(L"no-such-unit");
    EXPECT_EQ(Result(10102, task), kSuspended);
    ASSERT_TRUE(NextNotice(mainProgram, 10198));
    EXPECT_EQ(Tasks(), "0");

    ASSERT_EQ(SignIn(user), 0);
    ASSERT_EQ(Early(), kIdle);
    EXPECT_EQ(Result(10102, task), 0);
    EXPECT_EQ(Tasks(), "1");
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));
    EXPECT_EQ(Cell(L"select logintime from user_info where username = '" + user + L"'"), "2026-12-17 08:00:00");
}

TEST_F(SyncRequests, ASignInWithoutARealUserOrTimeSuspendsAndKeepsTheSyncUser) {
    const std::wstring other = user + L"-other";
    const struct {
        std::wstring who, time;
    } cases[] = {{L"", kLogin}, {L"vemolumio", kLogin}, {L"locallumio", kLogin}, {other, L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(vemo::text::WideToUtf8(c.who));
        ASSERT_EQ(SignIn(user), 0);
        ASSERT_EQ(Early(), kIdle);
        SignIn(c.who, c.time);
        ASSERT_EQ(Early(), kIdle);
        EXPECT_TRUE(Sync().Upload().IsSuspended());
        EXPECT_TRUE(Sync().Download().IsSuspended());
        EXPECT_EQ(GetSyncUserName(), user);
        EXPECT_EQ(MsgSyncHelper::GetSyncLoginTime(), kLogin);
    }
    // Another real user takes over; their picked rows go back to pending, the old user's stay.
    ASSERT_EQ(Exec(L"insert into task (status, operation_type, user_id, table_name, guid, param, vunguid) values "
                         L"(1, 1, '" + other + L"', 'category', 'F', '', 'U'), (1, 1, '" + user +
                         L"', 'category', 'F', '', 'U')"),
              0);
    ASSERT_EQ(SignIn(other, L"2026-12-17 09:00:00"), 0);
    ASSERT_EQ(Early(), kIdle);
    EXPECT_EQ(GetSyncUserName(), other);
    EXPECT_EQ(Cell(L"select status from task where user_id = '" + other + L"'"), "0");
    EXPECT_EQ(Cell(L"select status from task where user_id = '" + user + L"'"), "1");
    ASSERT_EQ(SignIn(user), 0);
    ASSERT_EQ(Early(), kIdle);
    EXPECT_EQ(GetSyncUserName(), user);
}

TEST_F(SyncRequests, RequestsForAnotherUserAreRefusedOrDropped) {
    ASSERT_EQ(SignIn(user), 0);
    ASSERT_EQ(Early(), kIdle);
    const std::wstring other = user + L"-other";
    EXPECT_EQ(Result(10108, Args().Ws(other).Ws(L"/tmp/x.pdf").Ws(L"A").Ws(L"L").Ws(L"").I32(0)), 0x20001F3A);
    EXPECT_EQ(Call(10103, DownloadArgs(other)).result, 0);
    EXPECT_EQ(Sync().Download().GetTaskCount(), 0);
    // A target outside the user's own folder is refused whatever it names.
    const std::wstring own = GetSyncPathIni() + user + L"\\";
    for (const std::wstring& target : {std::wstring(L"/tmp/x.pdf"), own + L"..\\x.pdf", own + L"a\\..\\..\\x.pdf",
                                       GetSyncPathIni() + L"x.pdf"})
        EXPECT_EQ(Result(10108, Args().Ws(user).Ws(target).Ws(L"A").Ws(L"L").Ws(L"").I32(0)), 0x20001F77)
            << vemo::text::WideToUtf8(target);
    // A file of the sync user that has no attachment record: the read's code, nothing queued.
    EXPECT_EQ(Result(10108, Args().Ws(user).Ws(own + L"x.pdf").Ws(L"A").Ws(L"L").Ws(L"").I32(0)),
              static_cast<int32_t>(DB_ERR_NO_ADJUNCT));
    // A note's attachment that is not among the note's: 0, nothing queued.
    EXPECT_EQ(Result(10108, Args().Ws(user).Ws(own + L"Notes\\p\\Note\\x.png").Ws(L"A").Ws(user).Ws(L"N").I32(1)), 0);
    // Without the web-access program there is no server time, and no pass.
    EXPECT_EQ(Call(10103, DownloadArgs(user)).result, 0x20001F36);
    EXPECT_EQ(Sync().Download().GetTaskCount(), 0);
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));
}

TEST_F(SyncRequests, BadInputGetsClearCodesAndLosesNothing) {
    ASSERT_EQ(SignIn(user), 0);
    ASSERT_EQ(Early(), kIdle);
    auto task = [&](const std::wstring& table, int32_t op, const std::wstring& guid = L"G") {
        return Args().Ws(user).Ws(table).Ws(guid).I32(op).Ws(L"").Ws(L"no-such-unit");
    };
    EXPECT_EQ(Result(10102, task(L"vun_info", 0)), 0);
    EXPECT_EQ(Result(10102, task(L"vun_infox", 0)), kBadParameter);
    EXPECT_EQ(Result(10102, task(L"task; drop table task", 1)), kBadParameter);
    EXPECT_EQ(Result(10102, task(L"category", 4)), kBadParameter);
    EXPECT_EQ(Result(10102, task(L"category", -1)), kBadParameter);
    // Quotes reach the table as text.
    EXPECT_EQ(Result(10102, task(L"category", 1, L"x' or '1'='1")), 0);
    EXPECT_EQ(Cell(L"select guid from task where table_name = 'category'"), "x' or '1'='1");
    // A key longer than its column is not queued, and says so.
    EXPECT_NE(Result(10102, task(L"category", 2, std::wstring(70000, L'k'))), 0);
    EXPECT_EQ(Tasks(), "2");
    EXPECT_EQ(Call(10103, DownloadArgs(user, 5)).result, kBadParameter);
    EXPECT_EQ(Sync().Download().GetTaskCount(), 0);
    // Sign-ins in a row, one with a long user name.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(SignIn(user), 0);
        ASSERT_EQ(Early(), kIdle);
    }
    EXPECT_NE(SignIn(std::wstring(5000, L'u')), 0);
    ASSERT_EQ(Early(), kIdle);
    EXPECT_EQ(Tasks(), "2");
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));
}

TEST_F(SyncRequests, ASignInLeavesRunningTasksCounted) {
    WebSyncDownload& side = Sync().Download();
    Gate entered, release;
    side.SetTaskRunner([&](WebSyncDownload& d, const std::shared_ptr<TaskDownload>& task) {
        entered.Open();
        release.Wait();
        d.EraseTask(*task);
    });
    auto task = std::make_shared<TaskDownload>();
    task->sUserName = user;
    task->guidTask.Data1 = 7;
    side.AddTask(task);
    ASSERT_TRUE(NextNotice(mainProgram, 10199));
    ASSERT_EQ(SignIn(user), 0);
    ASSERT_TRUE(entered.Wait());
    // No 10200 while the task runs.
    EXPECT_TRUE(Early().empty());
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));
    release.Open();
    ASSERT_TRUE(NextNotice(mainProgram, 10200));
    SFrame done;
    ASSERT_TRUE(NextNotice(mainProgram, 10224, &done));
}

TEST_F(SyncRequests, TheRequestsOfAnotherAccountAreRefused) {
    if (!vemo::test::Needs(geteuid() == 0, "needs root to start a process as another user")) GTEST_SKIP() << "needs root to start a process as another user";
    const int port = vemo::platform::LoopbackPort(7995);
    // Not served: the connection is refused, or the request answers 0x20001F77.
    auto refused = [](std::optional<int32_t> r) { return !r || *r == kBadParameter; };
    EXPECT_TRUE(refused(ResultAsOtherAccount(port, RequestBytes(10133, 1, 1, Args().Ws(user + L"-intruder").Ws(kLogin).Bytes()))));
    EXPECT_EQ(GetSyncUserName(), user);
    ASSERT_EQ(SignIn(user), 0);
    ASSERT_EQ(Early(), kIdle);
    EXPECT_TRUE(refused(ResultAsOtherAccount(port, RequestBytes(10135, 3, 1, Args().Ws(L"").Bytes()))));
    EXPECT_FALSE(Sync().Upload().IsSuspended());
}

// Upload tasks without the web-access program: each is settled by its table's step.
TEST_F(SyncRequests, UploadTasksAreSettledByTheirStep) {
    const std::wstring unit = SyncedUnit(L"Settled");
    ASSERT_EQ(Exec(L"delete from task"), 0);
    const struct {
        const wchar_t* table;
        std::wstring guid;
        const char* after;  // the row's status, "gone" when deleted
    } cases[] = {
        {L"no_such_table", L"X", "gone"},     // an unknown table: finished without a call
        {L"vun_info", L"no-such-unit", "gone"}, // the unit is gone: nothing to send
        {L"vun_info", unit, "2"},              // the call cannot be made: failed
        {L"note_content", L"N", "2"},          // no step yet: kept as failed
    };
    for (const auto& c : cases) {
        auto t = std::make_shared<TaskUpload>();
        t->sTableName = c.table;
        t->sGuid = c.guid;
        t->sUserId = user;
        t->sVunGuid = unit;
        t->nOperationType = 1;
        ASSERT_EQ(db()->AddWebSyncTask(t), 0);
    }
    Sync().Upload().SuspendWork(0);
    ASSERT_TRUE(WaitUntil(30000ms, [&] {
        return Cell(L"select count(*) from task where status <> 2") == "0" && Sync().Upload().GetTaskCount() == 0;
    }));
    for (const auto& c : cases) {
        SCOPED_TRACE(vemo::text::WideToUtf8(c.table));
        std::string status = Cell(L"select ifnull(max(status), 'gone') from task where table_name = '" +
                                  std::wstring(c.table) + L"' and guid = '" + c.guid + L"'");
        EXPECT_EQ(status, c.after);
    }
    EXPECT_EQ(Sync().Upload().State(), 0);
}

// The connection check after a failed task: "down" sets the off-line bit and holds the scan;
// "up" clears it and the next task goes.
TEST_F(SyncRequests, AFailedTaskWithTheNetworkDownHoldsTheScanUntilTheProbeAnswers) {
    const std::wstring unit = SyncedUnit(L"Offline");
    ASSERT_EQ(Exec(L"delete from task"), 0);
    const auto root = vemo::test::Root();
    vemo::test::WriteFile(root / "SiteSettings.ini",
                          "[SiteSettings]\r\nNeedWriteDetailLog=1\r\nNeedCheckInternet=1\r\n");
    // No echo, and a page nobody listens on.
    vemo::test::WriteFile(root / "SyncSettings.ini", "[Sync]\r\nProbeHost=\r\nProbePage=http://127.0.0.1:1/\r\n");
    auto add = [&](const std::wstring& guid) {
        auto t = std::make_shared<TaskUpload>();
        t->sTableName = L"vun_info";
        t->sGuid = guid;
        t->sUserId = user;
        t->sVunGuid = unit;
        t->nOperationType = 1;
        ASSERT_EQ(db()->AddWebSyncTask(t), 0);
    };
    add(unit);  // fails: no web-access program
    WebSyncUpload& side = Sync().Upload();
    side.SuspendWork(0);
    ASSERT_TRUE(WaitUntil(30000ms, [&] { return (side.State() & IWebSyncModel::kOffline) != 0; }));
    EXPECT_EQ(Cell(L"select status from task"), "2");
    add(L"gone-unit");  // would be finished at once
    // Two more checks of the gate with the probe down: the bit stays, nothing is picked.
    const int checks = side.ConnectionChecks();
    ASSERT_TRUE(WaitUntil(30000ms, [&] { return side.ConnectionChecks() >= checks + 2; }));
    EXPECT_NE(side.State() & IWebSyncModel::kOffline, 0);
    EXPECT_EQ(Cell(L"select status from task where guid = 'gone-unit'"), "0");

    // The page answers (this server's own port).
    vemo::test::WriteFile(root / "SyncSettings.ini",
                          "[Sync]\r\nProbeHost=\r\nProbePage=http://127.0.0.1:" +
                              std::to_string(vemo::platform::LoopbackPort(7995)) + "/\r\n");
    ASSERT_TRUE(WaitUntil(30000ms, [&] { return (side.State() & IWebSyncModel::kOffline) == 0; }));
    ASSERT_TRUE(WaitUntil(30000ms, [&] { return Cell(L"select count(*) from task where guid = 'gone-unit'") == "0"; }));
}

}  // namespace
