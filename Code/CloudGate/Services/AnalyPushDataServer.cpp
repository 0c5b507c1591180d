#include "Code/CloudGate/Services/AnalyPushDataServer.h"

BOOL AnalyPushDataServerWork::Initialize(void* pvWorkerParam) {
    m_server = static_cast<AnalyPushDataServer*>(pvWorkerParam);
    return TRUE;
}

void AnalyPushDataServerWork::Execute(RequestType request, void*, OVERLAPPED*) {
    if (m_server) m_server->RunTask(request);
}

void AnalyPushDataServerWork::Terminate(void*) {}

AnalyPushDataServer::AnalyPushDataServer(Notify notify) : m_notify(std::move(notify)) {
    InitializeCriticalSection(&m_cs);
}

AnalyPushDataServer::~AnalyPushDataServer() {
    m_pool.Stop();
    DeleteCriticalSection(&m_cs);
}

BOOL AnalyPushDataServer::Start() {
    m_pool.Start(this);
    return TRUE;
}

BOOL AnalyPushDataServer::Stop() {
    // Without the lock: a worker finishing its task needs it.
    m_pool.Stop();
    return TRUE;
}

int AnalyPushDataServer::AddAnalysisTask(const std::wstring& unitGuid, const std::wstring& user,
                                         const std::wstring& folderGuid, int type) {
    return AddPushTask(unitGuid, user, folderGuid, type);
}

int AnalyPushDataServer::AddAnalysisTaskOfKind(int type, const std::wstring& unitGuid, const std::wstring& user,
                                               const std::wstring& folderGuid) {
    CTaskLock lock(m_cs);
    return AddPushTask(unitGuid, user, folderGuid, type);
}

int AnalyPushDataServer::AddMarkedAnalysisTask(const std::wstring& unitGuid, const std::wstring& user,
                                               const std::wstring& folderGuid) {
    // The same work as the citing literature of command 129.
    CTaskLock lock(m_cs);
    return AddPushTask(unitGuid, user, folderGuid, 2);
}

int AnalyPushDataServer::AddPushTask(const std::wstring& unitGuid, const std::wstring& user,
                                     const std::wstring& folderGuid, int type) {
    CTaskLock lock(m_cs);
    auto& slot = m_tasks[unitGuid][folderGuid][type];
    if (slot) return 0;  // joins the pending task
    auto task = std::make_shared<AnanlyPushTask>();
    task->sVunGuid = unitGuid;
    task->sUser = user;
    task->sFolderGuid = folderGuid;
    task->nType = type;
    slot = task;
    if (!m_pool.Queue(task.get())) m_tasks[unitGuid][folderGuid].erase(type);
    return 0;
}

size_t AnalyPushDataServer::PendingTasks() {
    CTaskLock lock(m_cs);
    size_t n = 0;
    for (const auto& unit : m_tasks)
        for (const auto& folder : unit.second) n += folder.second.size();
    return n;
}

std::shared_ptr<AnanlyPushTask> AnalyPushDataServer::Find(AnanlyPushTask* key) {
    CTaskLock lock(m_cs);
    auto unit = m_tasks.find(key->sVunGuid);
    if (unit == m_tasks.end()) return nullptr;
    auto folder = unit->second.find(key->sFolderGuid);
    if (folder == unit->second.end()) return nullptr;
    auto type = folder->second.find(key->nType);
    if (type == folder->second.end() || type->second.get() != key) return nullptr;
    return type->second;
}

void AnalyPushDataServer::RunTask(AnanlyPushTask* key) {
    if (!m_pool.Running() || !key) return;
    std::shared_ptr<AnanlyPushTask> task = Find(key);
    if (!task) return;
    STransferStop stop{m_pool.StopFlag(), nullptr};
    AnalyPushClient client(&stop);
    if (client.AnalyzeTask(*task)) CompleteTask(task);
}

bool AnalyPushDataServer::CompleteTask(const std::shared_ptr<AnanlyPushTask>& task) {
    {
        CTaskLock lock(m_cs);
        auto unit = m_tasks.find(task->sVunGuid);
        if (unit == m_tasks.end()) return true;
        auto folder = unit->second.find(task->sFolderGuid);
        if (folder == unit->second.end()) return true;
        auto type = folder->second.find(task->nType);
        if (type == folder->second.end() || type->second != task) return true;
        folder->second.erase(type);
    }
    // Broadcast without the server's lock: the command server queues tasks with its
    // connection lock held, and the broadcast takes that lock.
    if (m_notify) m_notify(*task);
    return true;
}
