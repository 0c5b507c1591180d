#include "Code/RecordVault/Server/MsgSyncHelper.h"

#include <utility>

#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Storage/DBClient.h"

namespace {

// The web sync's process-wide values: the sync user with its login time, and the count of
// running sync tasks.
std::mutex g_userLock;
std::wstring g_syncUser;
std::wstring g_syncLoginTime;

std::mutex g_countLock;
int g_runningTasks = 0;

bool IsWebUser(const std::wstring& user) {
    return !user.empty() && user != kLocalAccount1 && user != kLocalAccount2;
}

}  // namespace

std::wstring GetSyncUserName() {
    std::lock_guard<std::mutex> g(g_userLock);
    return g_syncUser;
}

std::wstring MsgSyncHelper::GetSyncLoginTime() {
    std::lock_guard<std::mutex> g(g_userLock);
    return g_syncLoginTime;
}

int MsgSyncHelper::StartHelper() {
    if (!m_download.Start()) return 0;
    return m_upload.Start() ? 1 : 0;
}

int MsgSyncHelper::StopHelper() {
    SYNC_DETAIL_LOG(L"停止上传下载服务");
    m_upload.Stop();
    m_download.Stop();
    return 1;
}

void MsgSyncHelper::SuspendWork(int flag) {
    m_download.SuspendWork(flag);
    m_upload.SuspendWork(flag);
}

void MsgSyncHelper::SetUserInfo(const std::wstring& user, const std::wstring& loginTime) {
    SendTaskExcuteNotice(kNoticeSyncTasksStopped);
    if (!IsWebUser(user) || loginTime.empty()) {
        SuspendWork(1);
        return;
    }
    if (user != GetSyncUserName()) {
        DBClient::Instance()->ResetUploadTaskStatus(user, 1);
        std::lock_guard<std::mutex> g(g_userLock);
        g_syncUser = user;
    }
    {
        std::lock_guard<std::mutex> g(g_userLock);
        g_syncLoginTime = loginTime;
    }
    SuspendWork(0);
    m_download.LoadLastSyncTime();
    SYNC_DETAIL_LOG(L"继续执行上次同步失败的任务\r\n");
    DBClient::Instance()->ResetUploadTaskStatus(user, 2);
}

void MsgSyncHelper::SendTaskExcuteNotice(int noticeId) {
    std::lock_guard<std::mutex> g(g_countLock);
    if (noticeId == kNoticeSyncTasksRunning) {
        const bool first = g_runningTasks <= 0;
        ++g_runningTasks;
        SYNC_DETAIL_LOG(L"run size:%d", g_runningTasks);
        if (!first) return;
    } else if (noticeId == kNoticeSyncTasksStopped) {
        --g_runningTasks;
        SYNC_DETAIL_LOG(L"stop size:%d", g_runningTasks);
        if (g_runningTasks > 0) return;
        g_runningTasks = 0;
    } else {
        return;
    }
    CMysqlLocalSrv* server = CMysqlLocalSrv::Instance();
    SOCKET mainProgram = server ? server->FindClientSocket(1) : 0;
    if (!mainProgram) {
        SYNC_DETAIL_LOG(L"获取客户端通信socket失败");
        return;
    }
    auto notice = std::make_shared<CDataSendHelper>();
    notice->WriteInt32(0).WriteInt32(noticeId).WriteInt32(0).WriteInt32(0);
    server->SendNoticeTo(mainProgram, std::move(notice));
}
