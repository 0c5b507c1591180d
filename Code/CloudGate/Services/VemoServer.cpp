/*
 * Runs literature title searches either directly on the caller's thread or queued to the pool's
 * worker. A queued task is owned by the shared pointer in m_tasks, while the pool carries just its
 * raw address. The worker trades that address for a shared pointer through Take, searches, and
 * ends with Finish, which notifies and unlists the task. m_lock guards the list.
 */
#include "Code/CloudGate/Services/VemoServer.h"

#include <algorithm>

BOOL VemoServerWork::Initialize(void* pvWorkerParam) {
    m_pServer = static_cast<VemoServer*>(pvWorkerParam);
    return TRUE;
}

void VemoServerWork::Execute(RequestType request, void*, OVERLAPPED*) {
    if (!m_pServer || !request) return;
    std::shared_ptr<VemoSearchTask> task = m_pServer->Take(request);
    if (!task) return;
    if (!m_pServer->Running()) {
        m_pServer->Finish(task, false);
        return;
    }
    Url_BriefSearch search(m_pServer->Login());
    search.SearchTask(task);
    m_pServer->Finish(task, true);
}

VemoServer::VemoServer(LoginLookup login, Notify notify) : m_login(std::move(login)), m_notify(std::move(notify)) {
    InitializeCriticalSection(&m_lock);
}

VemoServer::~VemoServer() {
    // The worker uses m_lock through Take and Finish, so the pool is stopped before the critical
    // section is deleted.
    m_pool.Stop();
    DeleteCriticalSection(&m_lock);
}

BOOL VemoServer::Start() {
    m_pool.Start(this);
    return TRUE;
}

BOOL VemoServer::Stop() {
    m_pool.Stop();
    return TRUE;
}

int VemoServer::SearchTitle(const std::wstring& title, int, int, RecordList<SLiteratureInfo>& out) {
    Url_BriefSearch search(m_login);
    return search.Search(title, out) ? 0 : 1;
}

int VemoServer::AddTitleSearchTask(const std::wstring& title, int value1, int value2) {
    auto task = std::make_shared<VemoSearchTask>();
    task->sTitle = title;
    task->nFirst = value1;
    task->nSecond = value2;
    CTaskLock lock(m_lock);
    m_tasks.push_back(task);
    // Queued under the lock, so Take cannot look before the entry is listed, and a refused task is
    // still the last element when popped.
    if (!m_pool.Queue(task.get())) m_tasks.pop_back();
    return 0;
}

std::shared_ptr<VemoSearchTask> VemoServer::Take(VemoSearchTask* key) {
    CTaskLock lock(m_lock);
    for (const auto& task : m_tasks)
        if (task.get() == key) return task;
    return nullptr;
}

void VemoServer::Finish(const std::shared_ptr<VemoSearchTask>& task, bool notify) {
    // The notification goes out without this server's lock (the command server may hold its
    // connection lock while it queues a task here).
    if (notify && m_notify) m_notify(*task);
    CTaskLock lock(m_lock);
    m_tasks.erase(std::remove(m_tasks.begin(), m_tasks.end(), task), m_tasks.end());
}

size_t VemoServer::PendingCount() {
    CTaskLock lock(m_lock);
    return m_tasks.size();
}
