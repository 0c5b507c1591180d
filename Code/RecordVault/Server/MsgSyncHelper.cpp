/*
 * Signs the web sync in and out, answers the five sync requests and sends the sync notices to the
 * main program. Sign-in stores the user and login time under g_userLock and then lifts the
 * suspension of both sides; the download requests compare their own user with the stored one
 * before any work starts. An upload request becomes a database row, a download pass becomes a task
 * of the download side, and a single attachment goes straight to the courier. Running work is
 * counted under g_countLock, so that the main program hears only of the change between idle and
 * busy.
 */
#include "Code/RecordVault/Server/MsgSyncHelper.h"

#include <atomic>
#include <utility>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/ServiceHooks.h"
#include "Code/RecordVault/Server/SyncDownloadSteps.h"
#include "Code/RecordVault/Server/SyncUploadSteps.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/NetCourier/INetCourier.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Common/Log/DetailLog.h"

namespace {

// The web sync's process-wide values: the sync user with its login time, and the count of
// running sync tasks.
std::mutex g_userLock;
std::wstring g_syncUser;
std::wstring g_syncLoginTime;

// Guards the count together with the choice of notice it leads to, so it is also held while a
// 10199 or 10200 is sent from SendTaskExcuteNotice.
std::mutex g_countLock;
int g_runningTasks = 0;

// The kinds of a download task the main program may start a pass with.
bool IsDownloadKind(int32_t kind) {
    for (int32_t k : {-1, 1, 2, 8, 16, 32, 64, 1024})
        if (kind == k) return true;
    return false;
}

// A sync notice (result 0, originator 0) to the main program, dropped when it is not connected.
void SendToMainProgram(std::shared_ptr<CDataSendHelper> notice) {
    CMysqlLocalSrv* server = CMysqlLocalSrv::Instance();
    if (!server || !server->SendNoticeToKind(1, std::move(notice)))
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"获取客户端通信socket失败");
}

// Writes the whole four-word header itself, leading word included, because the buffer is new.
// Callers append their payload after it, so the order of their writes is the wire order.
std::shared_ptr<CDataSendHelper> SyncNotice(int id) {
    auto notice = std::make_shared<CDataSendHelper>();
    notice->WriteInt32(0).WriteInt32(id).WriteInt32(0).WriteInt32(0);
    return notice;
}

// A refusal because a side is suspended: 10198 with the side to every client.
int RefuseSuspended(CDataSendHelper& notice, bool& broadcast, int side) {
    // One word fewer than SyncNotice writes: the request's notice buffer already holds its leading
    // word. The side value follows as payload, 1 for upload and 0 for download.
    notice.WriteInt32(kNoticeSyncOffLine).WriteInt32(0).WriteInt32(0).WriteInt32(side);
    broadcast = true;
    return kSyncErrSuspended;
}

// The tick of the previous timing line, process-wide.
std::atomic<DWORD> g_lastTrace{0};

void TimingTrace(const std::wstring& label) {
    if (!::vemo::log::DetailWanted()) return;
    // The DWORD difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms. The first line ever traced is measured from 0 and so shows the tick count itself. The
    // previous tick is shared, so lines from two threads shorten each other's times.
    DWORD now = GetTickCount();
    DWORD before = g_lastTrace.exchange(now);
    VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"%s \tELAPSE: %d", label.c_str(),
                  static_cast<int>(now - before));
}

}  // namespace

bool MsgSyncHelper::IsWebUser(const std::wstring& user) {
    return !user.empty() && user != kLocalAccount1 && user != kLocalAccount2;
}

// Returns a copy taken under the lock. A sign-in may replace the user right after, so a caller
// that needs one consistent name should call once and keep the result.
std::wstring GetSyncUserName() {
    std::lock_guard<std::mutex> g(g_userLock);
    return g_syncUser;
}

std::wstring MsgSyncHelper::GetSyncLoginTime() {
    std::lock_guard<std::mutex> g(g_userLock);
    return g_syncLoginTime;
}

int MsgSyncHelper::StartHelper() {
    // The upload side is not started when the download side reports failure.
    if (!m_download.Start()) return 0;
    return m_upload.Start() ? 1 : 0;
}

int MsgSyncHelper::StopHelper() {
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"停止上传下载服务");
    m_upload.Stop();
    m_download.Stop();
    return 1;
}

void MsgSyncHelper::SuspendWork(int flag) {
    TimingTrace(vemo::text::FormatW(L"SuspendWork 0, bSuspend:%d", flag));
    // For a non-zero flag the download side also drops its waiting tasks, so a later resume does
    // not bring them back.
    m_download.SuspendWork(flag);
    TimingTrace(L"SuspendWork 1");
    m_upload.SuspendWork(flag);
    TimingTrace(L"SuspendWork 2");
}

void MsgSyncHelper::SetUserInfo(const std::wstring& user, const std::wstring& loginTime) {
    // A sign-in leaves the running tasks counted; an idle sync is reported idle again.
    bool idle;
    {
        // The count is read in its own scope so that the lock is free again before the notice is
        // sent. A value below zero is treated as idle and set back to 0.
        std::lock_guard<std::mutex> g(g_countLock);
        idle = g_runningTasks <= 0;
        if (idle) g_runningTasks = 0;
    }
    if (idle) SendToMainProgram(SyncNotice(kNoticeSyncTasksStopped));
    // Signing out only suspends: the stored user and login time stay as they were. Later requests
    // from that user are therefore stopped by the suspended check, not by the user check.
    if (!IsWebUser(user) || loginTime.empty()) {
        SuspendWork(1);
        return;
    }
    // The new user's upload rows are reset before the name is published, and thus before anything
    // that asks GetSyncUserName can work on them. A repeated sign-in of the same user skips this
    // step.
    if (user != GetSyncUserName()) {
        DBClient::Instance()->ResetUploadTaskStatus(user, 1);
        std::lock_guard<std::mutex> g(g_userLock);
        g_syncUser = user;
    }
    {
        // Stored on every web sign-in, also for an unchanged user, because a new login brings a
        // new time that later downloads must pass on.
        std::lock_guard<std::mutex> g(g_userLock);
        g_syncLoginTime = loginTime;
    }
    // Comes after both values are stored; resuming earlier would let the feeder threads work with
    // the previous user or login time.
    SuspendWork(0);
    m_download.LoadLastSyncTime();
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"继续执行上次同步失败的任务\r\n");
    DBClient::Instance()->ResetUploadTaskStatus(user, 2);
}

void MsgSyncHelper::SendTaskExcuteNotice(int noticeId) {
    // Held until the notice is handed over, so notices leave in the order of the count changes.
    // Two overlapping tasks give 0 to 1 (10199 sent), 1 to 2 and 2 to 1 (silent), then 1 to 0
    // (10200 sent). The mutex is not recursive: nothing called from here may come back to this
    // method.
    std::lock_guard<std::mutex> g(g_countLock);
    if (noticeId == kNoticeSyncTasksRunning) {
        const bool first = g_runningTasks <= 0;
        ++g_runningTasks;
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"run size:%d", g_runningTasks);
        if (!first) return;
    } else if (noticeId == kNoticeSyncTasksStopped) {
        --g_runningTasks;
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"stop size:%d", g_runningTasks);
        if (g_runningTasks > 0) return;
        // A stop without a matching start would leave -1, and the next start would then only reach
        // 0. Resetting keeps the following count right.
        g_runningTasks = 0;
    } else {
        return;
    }
    SendToMainProgram(SyncNotice(noticeId));
}

void MsgSyncHelper::SendNoticeOffLine(int side) {
    auto notice = SyncNotice(kNoticeSyncOffLine);
    notice->WriteInt32(side);
    SendToMainProgram(std::move(notice));
}

void MsgSyncHelper::SendNoticeStorageFull(int total, int used) {
    auto notice = SyncNotice(kNoticeStorageFull);
    notice->WriteInt32(total).WriteInt32(used);
    SendToMainProgram(std::move(notice));
}

void MsgSyncHelper::SendNoticeSyncFailed(int code, const std::wstring& text) {
    auto notice = SyncNotice(kNoticeSyncFailed);
    notice->WriteInt32(code).WriteString(text);
    SendToMainProgram(std::move(notice));
}

void MsgSyncHelper::SendNoteConflictNotice(const std::shared_ptr<SNoteInfo>& note) {
    if (!note) return;
    auto notice = SyncNotice(kNoticeNoteConflict);
    notice->WriteInt32(32);
    WriteRecord(*notice, *note);
    SendToMainProgram(std::move(notice));
}

// ---- requests ----------------------------------------------------------------------------

int MsgSyncHelper::AddWebSyncTaskMsg(CMsgBuffer& request, CDataSendHelper& notice, bool& broadcast) {
    // Without a web user there is nothing to sync, so the request succeeds with no row written and
    // its arguments unread.
    if (!IsWebUser(GetSyncUserName())) return 0;
    if (m_upload.IsSuspended()) return RefuseSuspended(notice, broadcast, 1);
    // The reads below follow the field order of the request; each one moves the buffer on, so
    // swapping two lines would mix up the fields.
    auto task = std::make_shared<TaskUpload>();
    task->sUserId = handler_support::Ws(request);
    task->sTableName = handler_support::Ws(request);
    task->sGuid = handler_support::Ws(request);
    task->nOperationType = handler_support::I32(request);
    task->sParam = handler_support::Ws(request);
    task->sVunGuid = handler_support::Ws(request);
    // A row no upload step could settle is never queued.
    if (!IsUploadTable(task->sTableName) || task->nOperationType < 0 || task->nOperationType > 3) {
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"upload task refused: table \"%s\", operation %d\r\n",
                      task->sTableName.c_str(), task->nOperationType);
        return DB_ERR_BAD_PARAMETER;
    }
    // A task that could not be written is not reported as queued.
    return DBClient::Instance()->AddWebSyncTask(task);
}

int MsgSyncHelper::MsgDownloadWebSysTask(CMsgBuffer& request, CDataSendHelper& notice, bool& broadcast) {
    auto task = std::make_shared<TaskDownload>();
    ReadTaskDownload(request, *task);
    // Whatever the request says, the pass's first task waits for the dispatcher: one that
    // never ran would hold the pass open for ever.
    task->nWaiting = 1;
    if (m_download.IsSuspended()) return RefuseSuspended(notice, broadcast, 0);
    if (!IsDownloadKind(task->nType)) {
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"download task refused: kind %d\r\n", task->nType);
        return DB_ERR_BAD_PARAMETER;
    }
    // Another user's pass is skipped with result 0, unlike the file request, which answers
    // kSyncErrOtherUser.
    if (task->sUserName != GetSyncUserName()) {
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"收到同步任务, 因与当前用户账号不符,拒绝执行\r\n");
        return 0;
    }
    // One pass at a time, also when two requests come at once.
    std::lock_guard<std::mutex> pass(m_passLock);
    if (m_download.GetTaskCount() >= 1) {
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"后台正在同步中...等待本次同步完成，才会执行下次同步任务\n");
        return 0;
    }
    std::wstring serverTime;
    // Both the server time and its storing must succeed before a task is added; otherwise the code
    // is returned and no pass begins. m_passLock is held throughout, so a second request waits
    // here and then finds the first one's task.
    int rc = GetWebServerTime(serverTime);
    if (rc != 0) {
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"获取服务器时间失败");
        return rc;
    }
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"本次开始同步时间:%s，上次同步完成时间:%s\r\n",
                serverTime.c_str(), m_download.GetLastSyncTime().c_str());
    rc = DBClient::Instance()->UpdateSyncTime(serverTime, task->sUserName);
    if (rc != 0) {
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"获取服务器时间失败");
        return rc;
    }
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"开始执行同步任务... \r\n");
    // Must come before AddTask: once the task is in the list the dispatcher may run it, and
    // clearing afterwards could lose links the new pass has just put there.
    m_download.ClearPendingLinks();
    m_download.AddTask(task);
    return 0;
}

int MsgSyncHelper::MsgDownloadFileTask(CMsgBuffer& request, CDataSendHelper& notice, bool& broadcast) {
    const std::wstring user = handler_support::Ws(request);
    const std::wstring path = handler_support::Ws(request);
    const std::wstring adjunctId = handler_support::Ws(request);
    const std::wstring fourth = handler_support::Ws(request);
    const std::wstring fifth = handler_support::Ws(request);
    const int32_t fileType = handler_support::I32(request);
    if (m_download.IsSuspended()) return RefuseSuspended(notice, broadcast, 0);
    if (user != GetSyncUserName()) {
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE, L"收到文件下载任务, 因与当前用户账号不符,拒绝执行\r\n");
        return kSyncErrOtherUser;
    }
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"收到下载任务:%s filetype:%d \n", path.c_str(), fileType);
    // The target comes from the client: nothing is written outside the user's own folder.
    if (!InsideUserFolder(user, path)) {
        VEMO_LOG_FROM("IWebSyncModel", CXLOG_LEVEL_MESSAGE,
                      L"file download refused, the target lies outside the user's folder: %s\r\n", path.c_str());
        return DB_ERR_BAD_PARAMETER;
    }
    DBClient* db = DBClient::Instance();
    // Type 1 fetches a list and picks the entry whose GUID equals adjunctId. For the other types
    // the fourth and fifth strings alone select the record, and adjunctId serves only the log.
    if (fileType == 1) {
        std::vector<std::shared_ptr<SAdjunctInfo>> list;
        int rc = db->GetAdjunctInfo(list, fourth, fifth, 1);
        for (const auto& a : list)
            if (a && a->sAdjunctGuid == adjunctId) return DownloadFile(path, a, GetSyncLoginTime());
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"下载失败，未找到相应的AdjunctId:%s \n", adjunctId.c_str());
        return rc;
    }
    auto adjunct = std::make_shared<SAdjunctInfo>();
    int rc = db->GetAdjunctInfo(adjunct, fourth, fifth);
    if (rc != 0) {
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"下载失败，未找到相应的AdjunctId:%s \n", adjunctId.c_str());
        return rc;
    }
    return DownloadFile(path, adjunct, GetSyncLoginTime());
}

int MsgSyncHelper::MsgResetUser(CMsgBuffer& request, CDataSendHelper&, bool&) {
    TimingTrace(L"Lumio Init_MsgResetUser0");
    const std::wstring user = handler_support::Ws(request);
    const std::wstring loginTime = handler_support::Ws(request);
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"账户登录:%s %s", user.c_str(), loginTime.c_str());
    TimingTrace(L"Lumio Init_MsgResetUser1");
    SetUserInfo(user, loginTime);
    TimingTrace(L"Lumio Init_MsgResetUser2");
    // This and the login update also run for a local account or an empty login time, for which
    // SetUserInfo has just suspended the sync. The reply carries the result of the login update
    // alone.
    DBClient::Instance()->PreDealVunInfo(user);
    TimingTrace(L"Lumio Init_MsgResetUser3");
    int rc = DBClient::Instance()->UpdateUserLogin(user, loginTime);
    TimingTrace(L"Lumio Init_MsgResetUser4");
    return rc;
}

int MsgSyncHelper::MsgSuspendWork(CMsgBuffer& request, CDataSendHelper&, bool&) {
    // The string is read and dropped: the suspension applies to both sides whatever it says, and
    // only a later web sign-in ends it.
    handler_support::Ws(request);
    SuspendWork(1);
    return 0;
}

int MsgSyncHelper::DownloadFile(const std::wstring& path, const std::shared_ptr<SAdjunctInfo>& adjunct,
                                const std::wstring& loginTime) {
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"INetCourier.DownloadFileAsyn 开始下载\r\n");
    INetCourier* courier = NetCourierClient();
    std::shared_ptr<SAdjunctInfo> record = adjunct;
    // With no courier the missing code takes the same failure path as a refused download and goes
    // back to the caller.
    int rc = courier ? courier->DownloadFileAsyn(path, record, 0, loginTime) : kNetCourierMissing;
    if (rc == 0) {
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"INetCourier.DownloadFileAsyn 下载中...\r\n");
        // Counted only once the courier has accepted the file, so a failed start needs no count
        // taken back.
        SendTaskExcuteNotice(kNoticeSyncTasksRunning);
        return 0;
    }
    // The courier already has this download. It is reported as success but not counted again,
    // since one end would not balance two starts.
    if (rc == 0x20001F76) {
        VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"重复的下载任务忽略...\r\n");
        return 0;
    }
    VEMO_DETAIL("IWebSyncModel", __PRETTY_FUNCTION__, L"INetCourier.DownloadFileAsyn 下载失败！\r\n");
    return rc;
}
