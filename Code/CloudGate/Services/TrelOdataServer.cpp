#include "Code/CloudGate/Services/TrelOdataServer.h"

#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

BOOL TrelOdataServerWork::Initialize(void* pvWorkerParam) {
    m_server = static_cast<TrelOdataServer*>(pvWorkerParam);
    return TRUE;
}

void TrelOdataServerWork::Execute(RequestType request, void*, OVERLAPPED*) {
    if (m_server) m_server->RunTask(request);
}

void TrelOdataServerWork::Terminate(void*) {}

TrelOdataServer::TrelOdataServer(Notify notify) : m_notify(std::move(notify)) { InitializeCriticalSection(&m_cs); }

TrelOdataServer::~TrelOdataServer() {
    m_pool.Stop();
    DeleteCriticalSection(&m_cs);
}

BOOL TrelOdataServer::Start() {
    m_pool.Start(this);
    return TRUE;
}

BOOL TrelOdataServer::Stop() {
    m_pool.Stop();
    return TRUE;
}

size_t TrelOdataServer::PendingTasks() {
    CTaskLock lock(m_cs);
    return m_tasks.size();
}

int TrelOdataServer::LoadPushData(const std::wstring& unitGuid, const std::wstring& user,
                                  const std::wstring& literatureGuid, int type) {
    VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServer::LoadPushData", 0, L"获取推送文献");
    auto task = std::make_shared<PushTask>();
    task->sVunGuid = unitGuid;
    task->sUser = user;
    task->sLiterGuid = literatureGuid;
    task->uType = type;
    CTaskLock lock(m_cs);
    if (unitGuid.empty() || user.empty() || literatureGuid.empty() || type == 0) {
        VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServer::LoadPushData", 0,
                       L"推送信息不完整，不去获取推送数据，直接通知客户端");
        NotifyClients(*task);
        return 0;
    }
    m_tasks.push_back(task);
    if (!m_pool.Queue(task.get())) m_tasks.pop_back();
    VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServer::LoadPushData", 0,
                   L"请求任务：sVunGuid:%s, sUser:%s, s\tLiterGuid:%s, uType:%d添加到队列中", unitGuid.c_str(),
                   user.c_str(), literatureGuid.c_str(), type);
    return 0;
}

void TrelOdataServer::NotifyClients(const PushTask& task) {
    VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServer::NotifyClients", 0, L"发送eWebCmdNotifyOdataLoadPushData消息");
    if (m_notify) m_notify(task);
}

std::shared_ptr<PushTask> TrelOdataServer::Take(PushTask* key) {
    CTaskLock lock(m_cs);
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->get() == key) {
            std::shared_ptr<PushTask> task = *it;
            m_tasks.erase(it);
            return task;
        }
    }
    return nullptr;
}

void TrelOdataServer::RunTask(PushTask* key) {
    std::shared_ptr<PushTask> task = Take(key);
    if (!task) return;
    if (!m_pool.Running()) {
        VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServerWork::Execute", 0,
                       L"线程停止（m_Running为false），文献推送失败，退出");
        return;
    }
    STransferStop stop{m_pool.StopFlag(), nullptr};
    Url_TrelOdata request(&stop);
    if (!request.Request(*task)) {
        VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServerWork::Execute", 0, L"执行文献推送请求失败");
        OnTaskFailed(task);
        return;
    }
    StoreLists(*task);
    OnTaskFinish(task);
}

void TrelOdataServer::StoreLists(const PushTask& task) {
    ISwitchboard& board = ISwitchboard::Instance();
    PushList representative;
    for (int32_t type : {1, 2, 4, 8}) {
        if (!(task.uType & type)) continue;
        auto found = task.mapPushLiterature.find(type);
        const PushList empty;
        const PushList& list = found == task.mapPushLiterature.end() ? empty : found->second;
        if (representative.empty() && !list.empty()) representative.push_back(list.front());
        // A type whose answer did not arrive keeps what was stored before.
        if (!task.setAnswered.count(type)) continue;
        board.SavePushInfo(task.sVunGuid, task.sUser, type, task.sLiterGuid, list);
    }
    if (!representative.empty()) {
        board.SavePushInfo(task.sVunGuid, task.sUser, 16, task.sLiterGuid, representative);
        VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServerWork::Execute", 0,
                       L"记录sVunGuid:%s, sUser:%s, s\tLiterGuid:%s对应的题录获取到了推送文献", task.sVunGuid.c_str(),
                       task.sUser.c_str(), task.sLiterGuid.c_str());
    }
}

int TrelOdataServer::OnTaskFailed(const std::shared_ptr<PushTask>& task) {
    VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServer::OnTaskFailed", 0, L"获取推送文献任务失败");
    // Nothing was stored; the clients still learn that the request is over.
    NotifyClients(*task);
    return 1;
}

int TrelOdataServer::OnTaskFinish(const std::shared_ptr<PushTask>& task) {
    VEMO_DETAIL_AT(L"TrelOdataServer", L"TrelOdataServer::OnTaskFinish", 0, L"推送任务完成");
    NotifyClients(*task);
    return 1;
}
