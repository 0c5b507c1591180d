// The web sync objects: their start and stop, the download side's task list and passes with
// the notices 10199, 10200 and 10224 on a real connection, the upload side's scan of the
// `task` table, destruction while a worker still runs a task, and the folder links that wait for
// their literature and reading rows; failures that end a task, and an unusable file size
// limit, are logged.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/SyncUploadSteps.h"
#include "Code/RecordVault/Server/tests/support/Gate.h"
#include "Code/RecordVault/Server/tests/support/InProcessServer.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/ProcessLog.h"

using namespace recordvault_test;
using namespace std::chrono_literals;
using storage_test::Cell;
using storage_test::OnWorker;

namespace {

// The pools' wait for one thread at shutdown.
constexpr auto kShutdownWait = 36000ms;

// Swaps the arguments of WaitUntil so that the deadline can default to 30 s. It serves states that
// a worker reaches in its own time and that no notice announces.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 30000ms) {
    return WaitUntil(deadline, condition);
}

// Builds a task that can be told apart by n alone: n = 3 gives the unit "unit-3" and Data1 = 3.
// The runners below read Data1 back to record which task they were given or to decide whether to
// fail.
std::shared_ptr<TaskDownload> DownloadTask(const std::wstring& user, uint32_t n) {
    auto t = std::make_shared<TaskDownload>();
    t->sUserName = user;
    t->sVunGuid = L"unit-" + std::to_wstring(n);
    t->guidTask.Data1 = n;
    t->guidTask.Data4[7] = 0x5A;
    return t;
}

// Tests that build their own sync objects, with no server around them. Nothing runs until
// StartHelper, and no task is handed out until SuspendWork(0).
class SyncObjects : public StorageTest {};

TEST_F(SyncObjects, StartAndStopTwiceCleanly) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto sync = std::make_unique<MsgSyncHelper>();
        // Built suspended, with nothing running.
        EXPECT_EQ(sync->Download().State(), IWebSyncModel::kSuspended);
        EXPECT_EQ(sync->Upload().State(), IWebSyncModel::kSuspended);
        // Starting creates the threads but leaves the work suspended, so running and suspended are
        // two separate states and both hold here. StopHelper ends the first of them.
        EXPECT_EQ(sync->StartHelper(), 1);
        EXPECT_TRUE(sync->Download().IsSuspended());
        EXPECT_TRUE(sync->Download().IsRunning());
        EXPECT_EQ(sync->StopHelper(), 1);
        EXPECT_FALSE(sync->Download().IsRunning());
        EXPECT_FALSE(sync->Upload().IsRunning());
        // The destructors stop again and find no thread.
        sync.reset();
    }
    // Destroyed while its threads run: the destructors stop them.
    MsgSyncHelper running;
    EXPECT_EQ(running.StartHelper(), 1);
    // One call on the helper resumes its sides; the upload side is asked here to show that the
    // call reaches beyond the download side.
    running.SuspendWork(0);
    EXPECT_FALSE(running.Upload().IsSuspended());
}

// The runner holds its worker until it sees the cancel flag, so the destructor can only finish in
// time if it raises that flag first and then waits for the runner to return.
TEST_F(SyncObjects, DestructionAsksABusyWorkerToEndAndWaitsForIt) {
    auto sync = std::make_unique<MsgSyncHelper>();
    WebSyncDownload& side = sync->Download();
    Gate entered;
    std::atomic<bool> sawCancel{false}, finished{false};
    side.SetTaskRunner([&](WebSyncDownload& d, const std::shared_ptr<TaskDownload>& task) {
        entered.Open();
        // Bounds the loop, so a cancel that never comes shows as sawCancel == false instead of a
        // hang. The 30 s also end before the 36 s that the test allows for the destruction.
        auto deadline = std::chrono::steady_clock::now() + 30000ms;
        while (!d.IsCancelled() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        sawCancel = d.IsCancelled();
        // A runner stands in for the whole task, so each one here that returns normally takes its
        // task off the side's list itself.
        d.EraseTask(*task);
        finished = true;
    });
    sync->StartHelper();
    side.AddTask(DownloadTask(L"u", 1));
    side.SuspendWork(0);
    // Without this wait the destruction could begin before a worker had taken the task, and the
    // test would pass without ever meeting a busy worker.
    ASSERT_TRUE(entered.Wait());
    // Destroys on another thread so that the time it takes can be measured from here.
    auto destroyed = std::async(std::launch::async, [&] { sync.reset(); });
    ASSERT_EQ(destroyed.wait_for(kShutdownWait), std::future_status::ready);
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(finished);
}

// The opposite case: the runner never looks at the cancel flag. The destructor has to block until
// the runner returns, because the runner still uses the side's task list after the request to end.
TEST_F(SyncObjects, ASideOutlivesAWorkerThatIgnoresTheRequestToEnd) {
    auto sync = std::make_unique<MsgSyncHelper>();
    WebSyncDownload& side = sync->Download();
    Gate entered, release;
    std::atomic<int> left{-1};
    side.SetTaskRunner([&](WebSyncDownload& d, const std::shared_ptr<TaskDownload>& task) {
        entered.Open();
        release.Wait();
        // The side's list is still there to end the task in.
        d.EraseTask(*task);
        left = d.GetTaskCount();
    });
    sync->StartHelper();
    side.AddTask(DownloadTask(L"u", 1));
    side.SuspendWork(0);
    ASSERT_TRUE(entered.Wait());
    auto destroyed = std::async(std::launch::async, [&] { sync.reset(); });
    // Seeing the cancel flag proves that the destructor has begun, which gives the next check its
    // meaning: not ready now means blocked on the worker, not merely not started. The reference
    // was taken before the reset, since the pointer itself is already empty by then.
    ASSERT_TRUE(Eventually([&] { return side.IsCancelled(); }));
    EXPECT_EQ(destroyed.wait_for(0ms), std::future_status::timeout);
    release.Open();
    ASSERT_EQ(destroyed.wait_for(kShutdownWait), std::future_status::ready);
    // The count is taken by the worker after its own EraseTask, so 0 shows that the list was still
    // usable while the destructor waited.
    EXPECT_EQ(left, 0);
}

TEST_F(SyncObjects, ATaskWhoseStepThrowsEndsAndTheWorkersGoOn) {
    MsgSyncHelper sync;
    WebSyncDownload& side = sync.Download();
    std::atomic<int> ran{0};
    side.SetTaskRunner([&](WebSyncDownload& d, const std::shared_ptr<TaskDownload>& task) {
        ++ran;
        // Tasks 1, 3, 5, 7, 9 and 11 throw before reaching EraseTask; the six even ones erase
        // themselves.
        if (task->guidTask.Data1 % 2) throw std::runtime_error("step failed");
        d.EraseTask(*task);
    });
    sync.StartHelper();
    // More tasks than workers, every other one failing.
    for (uint32_t n = 1; n <= 12; ++n) side.AddTask(DownloadTask(L"u", n));
    side.SuspendWork(0);
    // The six failed tasks never erased themselves, so the count reaches 0 only if the side ends
    // them after catching the exception, and only if its workers survive to take the later tasks.
    ASSERT_TRUE(Eventually([&] { return side.GetTaskCount() == 0; }));
    // Exactly 12: a failed task is neither skipped nor run a second time.
    EXPECT_EQ(ran, 12);
}

// Makes the two inherited methods callable from a test, so a run can be made directly on the
// test's thread, without a pool or a task list.
class CountedSide : public IWebSyncModel {
public:
    using IWebSyncModel::CancelAndDrain;
    using IWebSyncModel::RunCounted;
};

// RunCounted takes the step and a second function that ends the task if the step throws and
// returns the name to log it under. Neither failure may leave RunCounted, as it would otherwise
// reach the worker thread.
TEST_F(SyncObjects, ATaskThatCannotBeEndedAfterItFailedIsLoggedWithBothFailures) {
    CountedSide side;
    EXPECT_NO_THROW(side.RunCounted([] { throw std::runtime_error("step failed"); },
                                    []() -> std::wstring { throw std::runtime_error("abandon failed"); }));
    // An int is no std::exception and has no message, so the log check below stops at the colon
    // after the returned name.
    EXPECT_NO_THROW(side.RunCounted([] { throw 7; }, [] { return std::wstring(L"task 7"); }));
    const std::string logs = vemo::test::ProcessLogText();
    EXPECT_NE(logs.find("a task that failed (step failed) could not be ended: abandon failed"), std::string::npos)
        << logs;
    EXPECT_NE(logs.find("task 7 failed: "), std::string::npos) << logs;
    // Neither run is still counted as busy.
    side.CancelAndDrain([] {});
}

// The setting counts thousands of bytes and is read as a leading number: " 12x" gives 12 and so
// 12000. An empty setting takes the built-in limit silently; one that is present but unusable
// takes it with a log line. 9223372036854776 fits in 64 bits by itself, but times 1000 it passes
// the largest signed value by 193, so it is refused as well.
TEST_F(SyncObjects, AFileSizeLimitThatIsNoPositiveNumberTakesTheBuiltInOneAndIsLogged) {
    constexpr long long kBuiltIn = 92160LL * 1000;
    const struct {
        const wchar_t* setting;
        long long limit;
        bool logged;
    } cases[] = {
        {L"", kBuiltIn, false},          {L"500", 500000, false},     {L" 12x", 12000, false},
        {L"abc", kBuiltIn, true},        {L"0", kBuiltIn, true},      {L"-5", kBuiltIn, true},
        {L"99999999999999999999", kBuiltIn, true}, {L"9223372036854776", kBuiltIn, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vemo::text::WideToUtf8(c.setting));
        EXPECT_EQ(UploadSizeLimit(c.setting), c.limit);
        // The line quotes the setting, so a line logged for an earlier case cannot satisfy a later
        // one.
        const std::string line = "FileSize \"" + vemo::text::WideToUtf8(c.setting) + "\" is not a size limit";
        EXPECT_EQ(vemo::test::ProcessLogText().find(line) != std::string::npos, c.logged);
    }
}

// Tests on the sync objects that the in-process server owns and has already started, with a main
// program and a Word add-in connected. The tests only set a runner, add work and resume.
class SyncWithServer : public InProcessServerTest {};

TEST_F(SyncWithServer, ADownloadPassEndsWithOneNoticeOfEachKindAndAdvancesTheSyncTime) {
    WebSyncDownload& side = server->SyncHelper().Download();
    ASSERT_EQ(db()->UpdateUserLogin(user, L"2026-01-01 08:00:00"), 0);
    // The value that the side must report as its last sync time once the pass has ended.
    ASSERT_EQ(db()->UpdateSyncTime(L"2026-01-02 03:04:05", user), 0);
    // Several workers may run the runner at the same time, so the set needs a lock.
    std::mutex lock;
    std::set<uint32_t> ran;
    side.SetTaskRunner([&](WebSyncDownload& d, const std::shared_ptr<TaskDownload>& task) {
        {
            std::lock_guard<std::mutex> g(lock);
            ran.insert(task->guidTask.Data1);
        }
        d.EraseTask(*task);
    });
    // The flag travels as the first value of notice 10224 and is back at 0 after the pass.
    side.SetReloadTree(1);
    for (uint32_t n = 1; n <= 3; ++n) side.AddTask(DownloadTask(user, n));
    EXPECT_EQ(side.GetTaskCount(), 3);
    // Only the first of the three tasks opens a pass and sends 10199; the other two join it, so
    // nothing further waits. The notice comes on adding, while the work is still suspended.
    ASSERT_TRUE(NextNotice(mainProgram, 10199));
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));

    side.SuspendWork(0);
    ASSERT_TRUE(NextNotice(mainProgram, 10200));
    SFrame done;
    ASSERT_TRUE(NextNotice(mainProgram, 10224, &done));
    CMsgBuffer b = BodyStream(done);
    EXPECT_EQ(b.ReadInt32(), 1);
    std::wstring who;
    b.ReadString(who);
    EXPECT_EQ(who, user);
    EXPECT_EQ(ran, (std::set<uint32_t>{1, 2, 3}));
    EXPECT_EQ(side.GetTaskCount(), 0);
    EXPECT_EQ(side.ReloadTree(), 0);
    EXPECT_EQ(side.GetLastSyncTime(), L"2026-01-02 03:04:05");
    // Only the main program hears of the sync.
    EXPECT_TRUE(NothingWaiting(wordAddIn, 2));
}

// A main program holds several connections and hands on the notices of one of them: each of
// them hears of the sync, the add-in none.
TEST_F(SyncWithServer, TheSyncNoticesReachEveryConnectionOfTheMainProgram) {
    FrameClient second;
    ASSERT_TRUE(second.Connect(vemo::platform::LoopbackPort(7995)));
    // The ping carries client kind 1, the main program's, and comes before the task is added so
    // that this connection is known when 10199 goes out.
    ASSERT_TRUE(second.Ping(2, 1));
    WebSyncDownload& side = server->SyncHelper().Download();
    side.SetTaskRunner([](WebSyncDownload& d, const std::shared_ptr<TaskDownload>& task) { d.EraseTask(*task); });
    side.AddTask(DownloadTask(user, 1));
    for (FrameClient* c : {&mainProgram, &second}) ASSERT_TRUE(NextNotice(*c, 10199));
    side.SuspendWork(0);
    for (FrameClient* c : {&mainProgram, &second}) {
        ASSERT_TRUE(NextNotice(*c, 10200));
        ASSERT_TRUE(NextNotice(*c, 10224));
        EXPECT_TRUE(NothingWaiting(*c, 1));
    }
    EXPECT_TRUE(NothingWaiting(wordAddIn, 2));
}

TEST_F(SyncWithServer, SuspendingDropsTheWaitingTasksButNotTheRunningOne) {
    WebSyncDownload& side = server->SyncHelper().Download();
    Gate entered, release;
    side.SetTaskRunner([&](WebSyncDownload& d, const std::shared_ptr<TaskDownload>& task) {
        entered.Open();
        release.Wait();
        d.EraseTask(*task);
    });
    side.AddTask(DownloadTask(user, 1));
    ASSERT_TRUE(NextNotice(mainProgram, 10199));
    side.SuspendWork(0);
    // Task 1 must be in a worker's hands before the suspension, or it would be dropped with the
    // waiting ones.
    ASSERT_TRUE(entered.Wait());

    side.SuspendWork(1);
    side.AddTask(DownloadTask(user, 2));
    side.AddTask(DownloadTask(user, 3));
    // One running and two waiting. Tasks 2 and 3 were added after the suspension, so no worker can
    // have taken them.
    EXPECT_EQ(side.GetTaskCount(), 3);
    // Suspending again while already suspended still clears the waiting tasks, which leaves the
    // running one.
    side.SuspendWork(1);
    EXPECT_EQ(side.GetTaskCount(), 1);
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));

    // The pass ends with the running task; suspended, it records no sync time.
    release.Open();
    ASSERT_TRUE(NextNotice(mainProgram, 10200));
    SFrame done;
    ASSERT_TRUE(NextNotice(mainProgram, 10224, &done));
    EXPECT_EQ(BodyStream(done).ReadInt32(), 0);
    EXPECT_EQ(side.GetTaskCount(), 0);
    EXPECT_EQ(side.GetLastSyncTime(), L"");
}

// The tasks are written straight to the table, so the side has to find them by its own scan. It is
// resumed only after all four rows are in.
TEST_F(SyncWithServer, TheUploadSideHandsThePendingTasksOfTheSyncUserToItsWorkers) {
    WebSyncUpload& side = server->SyncHelper().Upload();
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"Synced";
    std::wstring vun;
    ASSERT_EQ(db()->AddVun(unit, user, vun), 0);
    auto task = [&](const std::wstring& guid, const std::wstring& owner) {
        auto t = std::make_shared<TaskUpload>();
        t->sGuid = guid;
        t->nOperationType = 1;
        t->sTableName = L"litera_info";
        t->sUserId = owner;
        t->sVunGuid = vun;
        return t;
    };
    for (const wchar_t* g : {L"a", L"b", L"c"}) ASSERT_EQ(db()->AddWebSyncTask(task(g, user)), 0);
    ASSERT_EQ(db()->AddWebSyncTask(task(L"theirs", user + L"-other")), 0);

    std::mutex lock;
    std::set<std::wstring> ran;
    side.SetTaskRunner([&](WebSyncUpload& u, const std::shared_ptr<TaskUpload>& t) {
        {
            std::lock_guard<std::mutex> g(lock);
            ran.insert(t->sGuid);
        }
        u.EraseTask(*t);
    });
    side.SuspendWork(0);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> g(lock);
        return ran.size() == 3;
    }));
    EXPECT_EQ(ran, (std::set<std::wstring>{L"a", L"b", L"c"}));
    // Being handed out sets a row's status to 1. EraseTask in the runner only shortens the side's
    // list, so the three rows are still there to be counted; the other user's row keeps 0.
    EXPECT_EQ(Cell(L"select group_concat(status order by guid) from task where user_id = '" + user + L"'"), "1,1,1");
    EXPECT_EQ(Cell(L"select status from task where user_id = '" + user + L"-other'"), "0");
    // Polled, because the runner records the key before it erases the task: the third key can be
    // seen while the list still holds its task.
    EXPECT_TRUE(Eventually([&] { return side.GetTaskCount() == 0; }));
}

}  // namespace

namespace {

// Links wait for both rows of their literature; once none is missing they are announced to
// every client: a recycled link with 10193, a removed one not at all, another with 10167.
TEST_F(SyncWithServer, APendingLinkIsAnnouncedOnlyOnceBothRowsArrived) {
    WebSyncDownload& side = server->SyncHelper().Download();
    const std::wstring literature = L"PENDING-LIT";
    auto link = [&](const wchar_t* id, int recycled, int removed) {
        auto l = std::make_shared<SCategoryLiteraInfo>();
        l->sCategoryLiteraGuid = id;
        l->sCategoryGuid = L"FOLDER";
        l->sVunGuid = L"UNIT";
        l->sLiterGuid = literature;
        l->sUserId = user;
        l->nIsRecycled = recycled;
        l->nIsRemoved = removed;
        return l;
    };
    const auto plain = link(L"L1", 0, 0), recycled = link(L"L2", 1, 0), removed = link(L"L3", 0, 1);
    for (const auto& l : {plain, recycled, removed}) {
        std::shared_ptr<SLiteratureInfo> read;
        // The returned bits say which rows the link still waits for. The literature is unknown
        // here, yet the out parameter receives a record, with an empty title, rather than null.
        ASSERT_EQ(side.AddPendingLink(l, read), WebSyncDownload::kMissingLiterature | WebSyncDownload::kMissingReading);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->sTitle.empty());
    }
    // Clears one bit in the links of this literature: the reading bit goes, the literature bit (1)
    // stays, and so nothing is announced yet.
    side.ReleasePendingLinks(WebSyncDownload::kMissingReading, literature);
    side.ReleasePendingLinks(4, literature);  // a bit no link has
    // The keys are compared as pointers, so the side must hold the very link objects it was given.
    EXPECT_EQ(side.PendingLinks(literature),
              (std::map<std::shared_ptr<SCategoryLiteraInfo>, int>{
                  {plain, 1}, {recycled, 1}, {removed, 1}}));
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));

    // Clears the last bit, so all three links leave the list, the removed one included, although
    // it sends no notice.
    side.ReleasePendingLinks(WebSyncDownload::kMissingLiterature, literature);
    EXPECT_TRUE(side.PendingLinks(literature).empty());
    for (FrameClient* client : {&mainProgram, &wordAddIn}) {
        // Collected by id, so the order in which the two notices arrive does not matter.
        std::map<int32_t, SFrame> seen;
        for (int i = 0; i < 2; ++i) {
            SFrame f;
            ASSERT_TRUE(client->Read(f));
            seen[f.id] = f;
        }
        ASSERT_EQ(seen.size(), 2u);
        ASSERT_TRUE(seen.count(10193) && seen.count(10167));
        CMsgBuffer r = BodyStream(seen[10193]);
        std::wstring linkId, unit, who;
        r.ReadString(linkId);
        r.ReadString(unit);
        r.ReadString(who);
        EXPECT_EQ(linkId, L"L2");
        EXPECT_EQ(who, user);
        // The literature is read again when announced: still missing here.
        EXPECT_EQ(seen[10167].result, 0x20001F49);
        // A third frame would show here, so this also proves that the removed link was not
        // announced.
        EXPECT_TRUE(NothingWaiting(*client, client == &mainProgram ? 1 : 2));
    }
}

}  // namespace
