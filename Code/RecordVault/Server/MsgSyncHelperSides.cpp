// The two sides of the web sync: state word, feeder threads, task lists and worker pools.
#include <chrono>
#include <cstring>
#include <exception>
#include <utility>

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/SyncConnectionCheck.h"
#include "Code/RecordVault/Server/SyncDownloadSteps.h"
#include "Code/RecordVault/Server/SyncUploadSteps.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/System/CaughtException.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

using namespace std::chrono_literals;

namespace {

// Both counts go to the pools' Initialize calls in Start, so they bound how many downloads and
// uploads run at the same time.
constexpr int kDownloadThreads = 5;
constexpr int kUploadThreads = 3;

// A GUID is sixteen bytes without padding, so comparing the raw memory compares the value.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

// Each field is padded to its full width, so the length stays 8 + 4 + 4 + 16 = 32: a Data1 of
// 0x1A2B gives "00001A2B". There are no braces or dashes.
std::wstring SyncGuidText(const GUID& g) {
    return vemo::text::FormatW(L"%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                               g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                               g.Data4[7]);
}

// ---- IWebSyncModel -------------------------------------------------------------------------

void IWebSyncModel::SuspendWork(int flag) {
    // Only the suspend bit changes, and it changes atomically: resuming a side that is also
    // offline leaves kOffline set, and the side keeps waiting for the connection.
    if (flag)
        m_state.fetch_or(kSuspended);
    else
        m_state.fetch_and(~kSuspended);
}

// Does the waiting that the state calls for and returns the state word; the feeder loops go on to
// real work only when it is 0. Suspension is tested first, so a suspended side makes no connection
// checks.
int32_t IWebSyncModel::CheckWorkState() {
    int32_t state = m_state.load();
    if (state & kSuspended) {
        // The base SuspendWork wakes nobody, so this bounded pause is what lets a resume be
        // noticed, within about half a second. The old state is returned, and the caller's next
        // turn reads the new one.
        Pause(500ms);
        return state;
    }
    if (state & kOffline) {
        // False means the side is stopping: the return skips the connection check, so a stop does
        // not wait for the network.
        if (!Pause(5000ms)) return m_state.load();
        // Where the settings ask for no internet check, the offline bit is simply cleared after
        // one five-second pause.
        if (ISiteSettings::Instance()->NeedCheckInternet() && !WebServiceReachable()) {
            VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"the web service is still unreachable\r\n");
            return m_state.load();
        }
        // Clears the offline bit alone. A suspension that arrived during the pause survives, and
        // the fresh load below reports it.
        m_state.fetch_and(~kOffline);
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"the web service is reachable again\r\n");
    }
    return m_state.load();
}

bool IWebSyncModel::WebServiceReachable() {
    bool up = SyncWebServiceReachable();
    ++m_checks;
    return up;
}

// Returns whether the side still runs, not whether the time ran out. Only a stop cuts the pause
// short: Wake() makes the predicate run again, and the wait then goes on. A stop that came before
// the call ends it at once.
bool IWebSyncModel::Pause(std::chrono::milliseconds ms) {
    std::unique_lock<std::mutex> lock(m_wakeLock);
    m_wake.wait_for(lock, ms, [this] { return m_running.load() == 0; });
    return m_running.load() != 0;
}

// The condition is evaluated with m_wakeLock held, so it must not take that lock or call Wake().
// The result again tells only whether the side runs; a caller that needs to know if the condition
// was met must test it itself.
bool IWebSyncModel::PauseUntil(std::chrono::milliseconds ms, const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(m_wakeLock);
    m_wake.wait_for(lock, ms, [&] { return m_running.load() == 0 || done(); });
    return m_running.load() != 0;
}

// Change the awaited state before calling this, without holding m_wakeLock. Passing through the
// lock closes the gap between a waiter's test and its sleep: the waiter either sees the change or
// is already asleep when the notification comes.
void IWebSyncModel::Wake() {
    { std::lock_guard<std::mutex> g(m_wakeLock); }
    m_wake.notify_all();
}

// Clearing m_running under the lock keeps a pausing thread from missing the stop. The join waits
// for the loop's current turn to end, so this must not run on the thread being stopped. A second
// call finds nothing to join.
void IWebSyncModel::StopThread(std::thread& thread) {
    {
        std::lock_guard<std::mutex> g(m_wakeLock);
        m_running.store(0);
    }
    m_wake.notify_all();
    if (thread.joinable()) thread.join();
}

// Last step before a side is destroyed. The flag is raised before the pool's shutdown begins to
// wait, so a task that reads it can end early. The shutdown comes as a callable because the two
// sides have different pool types.
void IWebSyncModel::CancelAndDrain(const std::function<void()>& shutdownPool) {
    m_cancelled.store(true);
    shutdownPool();
    // A worker still busy after the pool's wait was left running: its task may still use
    // this side, so the side stays until it is done.
    std::unique_lock<std::mutex> lock(m_wakeLock);
    if (m_busy > 0)
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"waiting for %d running sync task(s) to end\r\n", m_busy);
    // There is no time limit here: one task that does not return holds up the destructor. The wait
    // releases m_wakeLock, which RunCounted needs to lower the count.
    m_wake.wait(lock, [this] { return m_busy == 0; });
}

// Runs one task while counting it in m_busy, the number CancelAndDrain waits on. The second
// callable is used only after a failure; it ends the task and returns its name for the log.
void IWebSyncModel::RunCounted(const std::function<void()>& run, const std::function<std::wstring()>& end) {
    {
        std::lock_guard<std::mutex> g(m_wakeLock);
        ++m_busy;
    }
    // Nothing leaves a worker: its thread would end the process. Ending the task may fail in
    // turn; both failures are logged then.
    auto ended = [&](const std::wstring& what) {
        std::wstring name;
        try {
            name = end();
        } catch (const std::exception& e) {
            VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"a task that failed (%s) could not be ended: %s\r\n",
                          what.c_str(), vemo::text::Utf8ToWide(e.what()).c_str());
            return;
        } catch (...) {
            VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"a task that failed (%s) could not be ended: %s\r\n",
                          what.c_str(), vemo::platform::CaughtExceptionText().c_str());
            return;
        }
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"%s failed: %s\r\n", name.c_str(), what.c_str());
    };
    try {
        run();
    } catch (const std::exception& e) {
        ended(vemo::text::Utf8ToWide(e.what()));
    } catch (...) {
        ended(vemo::platform::CaughtExceptionText());
    }
    {
        // Lowered only after a failed task was ended and logged, so the drain covers that clean-up
        // too.
        std::lock_guard<std::mutex> g(m_wakeLock);
        --m_busy;
    }
    m_wake.notify_all();
}

// ---- workers -------------------------------------------------------------------------------

BOOL SyncDownloadWork::Initialize(void* side) {
    // The pointer went through void*, so the cast holds only because Start passes a
    // WebSyncDownload's own this. SyncUploadWork relies on the same pairing with WebSyncUpload.
    m_side = static_cast<WebSyncDownload*>(side);
    return m_side != nullptr;
}

void SyncDownloadWork::Execute(TaskDownload* task, void*, OVERLAPPED*) { m_side->RunTask(task); }

void SyncDownloadWork::Terminate(void*) {}

BOOL SyncUploadWork::Initialize(void* side) {
    m_side = static_cast<WebSyncUpload*>(side);
    return m_side != nullptr;
}

void SyncUploadWork::Execute(TaskUpload* task, void*, OVERLAPPED*) { m_side->RunTask(task); }

void SyncUploadWork::Terminate(void*) {}

// ---- WebSyncDownload -----------------------------------------------------------------------

WebSyncDownload::WebSyncDownload() = default;

// The feeder thread is joined first, so it posts nothing to a pool that is shutting down. The
// drain then keeps the lists and locks alive until the last worker is done with them.
WebSyncDownload::~WebSyncDownload() {
    Stop();
    CancelAndDrain([this] { m_pool.Shutdown(); });
}

// Repeating the call while the side is up changes nothing: the thread is created only if none is
// joinable, and the pool only if it has no threads.
int WebSyncDownload::Start() {
    if (!m_thread.joinable()) m_thread = std::thread(&WebSyncDownload::TaskDispatchProc, this);
    if (m_pool.GetNumThreads() == 0) m_pool.Initialize(this, kDownloadThreads, 0, INVALID_HANDLE_VALUE);
    VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"下载线程池已启动");
    return 1;
}

// Ends the dispatching thread only. Tasks already in the pool go on, and the pool itself is shut
// down in the destructor.
void WebSyncDownload::Stop() {
    StopThread(m_thread);
    VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"下载线程池退出 \r\n");
}

// Suspending discards the tasks that still wait, and resuming does not bring them back; tasks
// already handed out run on. The bit is set before the list is cleared, so TakeWaitingTask cannot
// hand out a task in between.
void WebSyncDownload::SuspendWork(int flag) {
    if (flag) {
        m_state.fetch_or(kSuspended);
        ClearWaitingTask();
    } else {
        m_state.fetch_and(~kSuspended);
    }
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"挂起下载任务\n");
}

void WebSyncDownload::TaskDispatchProc() {
    while (IsRunning()) {
        // CheckWorkState has already paused for a nonzero state, so this loop does not spin.
        if (CheckWorkState() != 0) continue;
        std::shared_ptr<TaskDownload> task;
        if (!TakeWaitingTask(task)) {
            // With the wake-up on, a task added meanwhile ends the idle sleep.
            if (SyncDownloadWakeUp())
                PauseUntil(3000ms, [this] { return m_added.load(); });
            else
                Pause(3000ms);
            continue;
        }
        // The pool gets a bare pointer; the reference in m_tasks is what keeps the task alive once
        // the local one is gone.
        if (!PostToPool(m_pool, task.get())) {
            // Stopping before the pool took it: it waits again.
            std::lock_guard<std::mutex> g(m_taskLock);
            task->nWaiting = 1;
        }
    }
}

// Needs m_taskLock held, also for as long as the iterator is used. Matching by GUID lets a copy of
// the task find the listed one.
std::vector<std::shared_ptr<TaskDownload>>::iterator WebSyncDownload::FindTask(const TaskDownload& task) {
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
        if (SameGuid((*it)->guidTask, task.guidTask)) return it;
    return m_tasks.end();
}

// The flag is raised under the same lock as the insertion, and TakeWaitingTask lowers it before it
// scans. A task added just after a fruitless scan therefore leaves the flag set, and the idle
// pause ends at once. The task must arrive with nWaiting at 1 to be picked up.
int WebSyncDownload::AddTask(const std::shared_ptr<TaskDownload>& task) {
    {
        std::lock_guard<std::mutex> g(m_taskLock);
        m_tasks.push_back(task);
        m_added.store(true);
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"download task:%s create, %s",
                    SyncGuidText(task->guidTask).c_str(), task->sVunGuid.c_str());
        MsgSyncHelper::SendTaskExcuteNotice(kNoticeSyncTasksRunning);
    }
    Wake();
    return 1;
}

// Removes a finished task; the removal that empties the list also closes the sync pass. The
// closing work runs under m_taskLock, so a new task cannot join the list until the pass is
// settled.
void WebSyncDownload::EraseTask(const TaskDownload& task) {
    std::lock_guard<std::mutex> g(m_taskLock);
    // Copied first because the argument may be the very object the list owns, which the erase can
    // destroy.
    const std::wstring user = task.sUserName;
    auto it = FindTask(task);
    // A task already removed ends here, so a repeated call does not close the pass twice.
    if (it == m_tasks.end()) return;
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"download task:%s end", SyncGuidText(task.guidTask).c_str());
    m_tasks.erase(it);
    MsgSyncHelper::SendTaskExcuteNotice(kNoticeSyncTasksStopped);
    if (!m_tasks.empty()) return;

    // The pass is over.
    m_stepsBeforeFiles.store(0);
    // Read and reset in one step, so a reload request goes out with one pass only.
    const int reload = m_reload.exchange(0);
    // The shown sync time moves forward only if the side is not suspended and the status was
    // stored; the notice further down is sent either way.
    if (!IsSuspended() && DBClient::Instance()->SetSyncStatus(user, 1, 1) == 0) {
        std::wstring time;
        DBClient::Instance()->GetLastSyncTime(time, user);
        {
            // Taken inside m_taskLock. The other users of m_timeLock hold it alone, so keep this
            // order and do not take the task lock under it.
            std::lock_guard<std::mutex> t(m_timeLock);
            m_lastSyncTime = time;
        }
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"同步成功 synctime:%s \n", time.c_str());
    }
    CMysqlLocalSrv* server = CMysqlLocalSrv::Instance();
    if (!server) return;
    auto notice = std::make_shared<CDataSendHelper>();
    // The receiver reads by position: four integers with the notice code second, then the reload
    // flag and the user.
    notice->WriteInt32(0).WriteInt32(kNoticeSyncPassDone).WriteInt32(0).WriteInt32(0);
    notice->WriteInt32(reload).WriteString(user);
    if (!server->SendNoticeToKind(1, std::move(notice))) return;
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"同步完成,通知界面%s\n", reload ? L"重新加载" : L"刷新");
}

// Drops only tasks not yet handed out; those with nWaiting at 0 leave through EraseTask. Emptying
// the list here does not close the pass.
void WebSyncDownload::ClearWaitingTask() {
    std::lock_guard<std::mutex> g(m_taskLock);
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
        if ((*it)->nWaiting == 0) {
            ++it;
            continue;
        }
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"ClearWaitingTask download task:%s suspend remove",
                    (*it)->sVunGuid.c_str());
        MsgSyncHelper::SendTaskExcuteNotice(kNoticeSyncTasksStopped);
        it = m_tasks.erase(it);
    }
}

// Hands out the oldest waiting task and marks it in the same locked step, so no task is given out
// twice. With nWaiting values 0, 1, 1 the second task is returned and the list reads 0, 0, 1.
bool WebSyncDownload::TakeWaitingTask(std::shared_ptr<TaskDownload>& out) {
    std::lock_guard<std::mutex> g(m_taskLock);
    // Checked under the lock: a task added after the side was suspended is never handed out.
    if (IsSuspended()) return false;
    m_added.store(false);
    for (const auto& task : m_tasks) {
        if (task->nWaiting != 1) continue;
        task->nWaiting = 0;
        out = task;
        return true;
    }
    return false;
}

int WebSyncDownload::GetTaskCount() {
    std::lock_guard<std::mutex> g(m_taskLock);
    return static_cast<int>(m_tasks.size());
}

// The database is read before the lock is taken, so a reader of the time waits only for the
// assignment.
void WebSyncDownload::LoadLastSyncTime() {
    std::wstring time;
    DBClient::Instance()->GetLastSyncTime(time, GetSyncUserName());
    {
        std::lock_guard<std::mutex> g(m_timeLock);
        m_lastSyncTime = time;
    }
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"上次同步时间：%s\n", time.c_str());
}

std::wstring WebSyncDownload::GetLastSyncTime() {
    std::lock_guard<std::mutex> g(m_timeLock);
    return m_lastSyncTime;
}

void WebSyncDownload::ClearPendingLinks() {
    std::lock_guard<std::mutex> g(m_linksLock);
    m_waitingLinks.clear();
}

// Returns the bits of what the link still lacks and parks it if there are any. A null link also
// gives 0 but leaves the output untouched. Only the not-found code counts as missing; other errors
// set no bit.
int WebSyncDownload::AddPendingLink(const std::shared_ptr<SCategoryLiteraInfo>& link,
                                    std::shared_ptr<SLiteratureInfo>& literature) {
    if (!link) return 0;
    // Held over both lookups and the insertion. Otherwise a release could pass between them, and
    // the link would wait for a part that had already arrived.
    std::lock_guard<std::mutex> g(m_linksLock);
    DBClient* db = DBClient::Instance();
    int bits = 0;
    literature = std::make_shared<SLiteratureInfo>();
    if (db->GetLiteratureInfo(literature, link->sUserId, link->sLiterGuid, link->sVunGuid, -1, -1) ==
        DB_ERR_LITERATURE_NOT_FOUND)
        bits |= kMissingLiterature;
    if (!literature) literature = std::make_shared<SLiteratureInfo>();
    auto reading = std::make_shared<SLiteratureRelate>();
    if (db->GetLiteratureAppendix(reading, link->sUserId, link->sLiterGuid, -1) == DB_ERR_LITERATURE_NOT_FOUND)
        bits |= kMissingReading;
    // The inner map is keyed by the link's pointer: parking the same object again replaces its
    // bits, while an equal copy becomes a second entry.
    if (bits) m_waitingLinks[link->sLiterGuid][link] = bits;
    return bits;
}

// Clears the arrived parts from each link waiting for this literature and announces those that
// lack nothing more. A link with both bits set stays after a release of kMissingLiterature and is
// announced by the later release of kMissingReading.
void WebSyncDownload::ReleasePendingLinks(int bits, const std::wstring& literatureGuid) {
    std::lock_guard<std::mutex> g(m_linksLock);
    auto entry = m_waitingLinks.find(literatureGuid);
    if (entry == m_waitingLinks.end()) return;
    CMysqlLocalSrv* server = CMysqlLocalSrv::Instance();
    for (auto it = entry->second.begin(); it != entry->second.end();) {
        it->second &= ~bits;
        if (it->second != 0) {
            ++it;
            continue;
        }
        // This copy keeps the link alive after the erase destroys the map's key.
        const std::shared_ptr<SCategoryLiteraInfo> link = it->first;
        it = entry->second.erase(it);
        // A removed link leaves the waiting list without a notice.
        if (link->nIsRemoved || !server) continue;
        auto notice = std::make_shared<CDataSendHelper>();
        if (link->nIsRecycled) {
            notice->WriteInt32(0).WriteInt32(10193).WriteInt32(0).WriteInt32(0);
            notice->WriteString(link->sCategoryLiteraGuid).WriteString(link->sVunGuid).WriteString(link->sUserId);
        } else {
            auto literature = std::make_shared<SLiteratureInfo>();
            int rc = DBClient::Instance()->GetLiteratureInfo(literature, link->sUserId, link->sLiterGuid,
                                                              link->sVunGuid, -1, -1);
            // The lookup's result travels in the third integer. An empty record is written if
            // there is none, so the fields after it keep their positions.
            notice->WriteInt32(0).WriteInt32(10167).WriteInt32(rc).WriteInt32(0);
            WriteLiteratureInfo(*notice, literature ? *literature : SLiteratureInfo());
            notice->WriteString(link->sCategoryGuid).WriteString(link->sVunGuid);
        }
        server->BroadcastNotice(std::move(notice));
    }
    if (entry->second.empty()) m_waitingLinks.erase(entry);
}

// Returns a copy of the map, so the caller can walk it without the lock; the link objects in it
// remain shared.
std::map<std::shared_ptr<SCategoryLiteraInfo>, int> WebSyncDownload::PendingLinks(const std::wstring& literatureGuid) {
    std::lock_guard<std::mutex> g(m_linksLock);
    auto entry = m_waitingLinks.find(literatureGuid);
    return entry == m_waitingLinks.end() ? std::map<std::shared_ptr<SCategoryLiteraInfo>, int>() : entry->second;
}

static std::wstring DownloadTaskName(const TaskDownload& task) { return L"download task:" + SyncGuidText(task.guidTask); }

// A runner set in m_runner takes precedence; SettleDownloadTask is the default. The upload side
// chooses the same way.
void WebSyncDownload::RunTask(TaskDownload* raw) {
    TaskRunner runner = m_runner.Get();
    if (!runner) runner = &SettleDownloadTask;
    RunPosted(*this, raw, m_taskLock, m_tasks, runner, &DownloadTaskName);
}

// ---- WebSyncUpload -------------------------------------------------------------------------

WebSyncUpload::WebSyncUpload() = default;

WebSyncUpload::~WebSyncUpload() {
    Stop();
    CancelAndDrain([this] { m_pool.Shutdown(); });
}

int WebSyncUpload::Start() {
    if (!m_thread.joinable()) m_thread = std::thread(&WebSyncUpload::DbTaskScanProc, this);
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"上传线程池已启动");
    if (m_pool.GetNumThreads() == 0) m_pool.Initialize(this, kUploadThreads, 0, INVALID_HANDLE_VALUE);
    return 1;
}

void WebSyncUpload::Stop() {
    StopThread(m_thread);
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"上传线程池已退出\r\n");
}

void WebSyncUpload::DbTaskScanProc() {
    if (!IsRunning()) return;
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"刷新任务表， 重启意外中止的任务 \r\n");
    // Runs once, before the first pick, so rows left in progress by an interrupted run can be
    // picked again.
    DBClient::Instance()->ResetUploadTaskStatus(GetSyncUserName(), 1);
    while (IsRunning()) {
        if (CheckWorkState() != 0) continue;
        std::vector<std::shared_ptr<TaskUpload>> picked;
        // A negative count is a database error and gets a longer pause than an empty result.
        const int n = PickTasks(picked, kBatch);
        if (n < 0) {
            Pause(10000ms);
            continue;
        }
        if (n == 0) {
            IdlePause();
            continue;
        }
        // The first refused post ends posting for the batch. If the third of five is refused, two
        // run, the third is taken back from the list, and the last two only have their rows
        // returned.
        bool posted = true;
        for (const auto& task : picked) {
            if (!posted) {
                // Never added: only its row goes back.
                DBClient::Instance()->ReturnWebSyncTask(task);
                continue;
            }
            // Listed before it is posted: a worker could finish at once, and EraseTask must then
            // find the task.
            AddTask(task);
            posted = PostToPool(m_pool, task.get());
            if (!posted) {
                TakeBack(task);
                continue;
            }
            std::this_thread::sleep_for(50us);
        }
        // A full batch hints at more rows, so the loop looks again directly; PickTasks then
        // returns 0 while that batch is in flight, which leads to the idle pause.
        if (n != kBatch) IdlePause();
    }
    VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L" 停止上传任务的获取 \r\n");
}

// As in the other ending methods, only the caller that gets the task out of the list may touch its
// row, so each task is settled once.
void WebSyncUpload::TakeBack(const std::shared_ptr<TaskUpload>& task) {
    if (auto taken = EraseTask(*task)) DBClient::Instance()->ReturnWebSyncTask(taken);
}

void WebSyncUpload::IdlePause() {
    // Without a batch in flight there is nothing to wake up for.
    if (m_inFlight.load() > 0 && SyncUploadWakeUp())
        PauseUntil(kIdlePause, [this] { return m_inFlight.load() == 0; });
    else
        Pause(kIdlePause);
}

int WebSyncUpload::OnTaskDone(const TaskUpload& task) {
    std::shared_ptr<TaskUpload> taken = EraseTask(task);
    if (!taken) return DB_ERR_NO_TASK;
    return DBClient::Instance()->DeleteWebSyncTask(taken);
}

// Marks the row as failed first, then decides whether the failure concerns the whole side: a
// refused sign-in can suspend it, and any other error can put it offline.
void WebSyncUpload::OnTaskFailed(const TaskUpload& task) {
    std::shared_ptr<TaskUpload> taken = EraseTask(task);
    if (!taken) return;
    DBClient::Instance()->SetWebSyncTaskFailed(taken);
    VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE,
                  L"上传任务失败:type:%d table:%s key:%s sparam:%s ErrorCode:%d \r\n", taken->nOperationType,
                  taken->sTableName.c_str(), taken->sGuid.c_str(), taken->sParam.c_str(), taken->nErrorCode);
    if (taken->nErrorCode == kWebCodeSignInRefused) {
        // A refusal for an account that is no longer the current one must not stop the present
        // user's uploads.
        if (taken->sUserId == GetSyncUserName()) {
            // Suspended before the main program hears of it.
            SuspendWork(1);
            MsgSyncHelper::SendNoticeOffLine(1);
            VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"当前用户已掉线，发送掉线消息，上传线程池挂起 \r\n");
        } else {
            VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"账号已切换，任务用户已掉线\r\n");
        }
        return;
    }
    // The bit is tested first, so once the side is offline further failing tasks skip the slow
    // connection check. CheckWorkState clears the bit later.
    if ((m_state.load() & kOffline) == 0 && ISiteSettings::Instance()->NeedCheckInternet() && !WebServiceReachable()) {
        m_state.fetch_or(kOffline);
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE,
                      L"the web service cannot be reached: the upload waits for the connection\r\n");
    }
}

// Marks the row as failed without looking at the error code, so this path neither suspends the
// side nor checks the connection.
void WebSyncUpload::AbandonTask(const TaskUpload& task) {
    if (auto taken = EraseTask(task)) DBClient::Instance()->SetWebSyncTaskFailed(taken);
}

void WebSyncUpload::AddTask(const std::shared_ptr<TaskUpload>& task) {
    std::lock_guard<std::mutex> g(m_taskLock);
    m_tasks.push_back(task);
    // Mirrors the list size so that IdlePause can read it without m_taskLock; each change of the
    // list has to update it.
    m_inFlight.store(static_cast<int>(m_tasks.size()));
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"upload task:%d begin", task->nTaskId);
    MsgSyncHelper::SendTaskExcuteNotice(kNoticeSyncTasksRunning);
}

// Hands the listed reference to the caller, or null if the task is gone. Callers do their database
// work with it after the lock is released.
std::shared_ptr<TaskUpload> WebSyncUpload::EraseTask(const TaskUpload& task) {
    std::shared_ptr<TaskUpload> taken;
    {
        std::lock_guard<std::mutex> g(m_taskLock);
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
            if ((*it)->nTaskId != task.nTaskId) continue;
            taken = std::move(*it);
            m_tasks.erase(it);
            m_inFlight.store(static_cast<int>(m_tasks.size()));
            VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"upload task:%d end", taken->nTaskId);
            MsgSyncHelper::SendTaskExcuteNotice(kNoticeSyncTasksStopped);
            break;
        }
    }
    // The end of a batch may end the scan's pause.
    if (taken && m_inFlight.load() == 0) Wake();
    return taken;
}

// Returns 0 while a batch is still listed, so batches do not overlap, and -1 on a database error.
// The lock is released before the query, so finishing workers are not held up by it.
int WebSyncUpload::PickTasks(std::vector<std::shared_ptr<TaskUpload>>& out, int limit) {
    out.clear();
    {
        std::lock_guard<std::mutex> g(m_taskLock);
        if (!m_tasks.empty()) return 0;
    }
    if (DBClient::Instance()->PickWebSyncTask(out, GetSyncUserName(), limit) != 0) return -1;
    return static_cast<int>(out.size());
}

int WebSyncUpload::GetTaskCount() {
    std::lock_guard<std::mutex> g(m_taskLock);
    return static_cast<int>(m_tasks.size());
}

static std::wstring UploadTaskName(const TaskUpload& task) { return L"upload task:" + std::to_wstring(task.nTaskId); }

void WebSyncUpload::RunTask(TaskUpload* raw) {
    TaskRunner runner = m_runner.Get();
    if (!runner) runner = &SettleUploadTask;
    RunPosted(*this, raw, m_taskLock, m_tasks, runner, &UploadTaskName);
}
