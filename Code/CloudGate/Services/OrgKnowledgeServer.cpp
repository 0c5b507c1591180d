#include "Code/CloudGate/Services/OrgKnowledgeServer.h"

#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"

BOOL OrgKnowledgeServerWork::Initialize(void* pvWorkerParam) {
    m_server = static_cast<OrgKnowledgeServer*>(pvWorkerParam);
    if (m_server) m_client.SetStop(m_server->TransferStop());
    return TRUE;
}

void OrgKnowledgeServerWork::Execute(RequestType request, void*, OVERLAPPED*) {
    if (m_server) m_server->RunTask(request, m_client);
}

void OrgKnowledgeServerWork::Terminate(void*) {}

OrgKnowledgeServer::OrgKnowledgeServer() { InitializeCriticalSection(&m_cs); }

OrgKnowledgeServer::~OrgKnowledgeServer() {
    m_pool.Stop();
    DeleteCriticalSection(&m_cs);
}

BOOL OrgKnowledgeServer::Start() {
    CTaskLock lock(m_cs);
    // Once stopped, the server stays stopped: later queued commands are answered and dropped.
    if (!m_stopped && !m_pool.Started()) m_pool.Start(this);
    return TRUE;
}

BOOL OrgKnowledgeServer::Stop() {
    {
        CTaskLock lock(m_cs);
        m_stopped = true;
    }
    // Without the lock: the worker's last task may still need it.
    m_pool.Stop();
    return TRUE;
}

size_t OrgKnowledgeServer::PendingTasks() {
    CTaskLock lock(m_cs);
    return m_tasks.size();
}

int OrgKnowledgeServer::Queue(std::shared_ptr<SOrgKnowledgeTask> task) {
    Start();
    CTaskLock lock(m_cs);
    m_tasks.push_back(task);
    if (!m_pool.Queue(task.get())) m_tasks.pop_back();
    return 0;
}

int OrgKnowledgeServer::AddKnowledgeTask(const TextSet& categoryIds, const std::wstring& userName, int page,
                                         int count) {
    auto task = std::make_shared<SOrgKnowledgeTask>();
    task->nKind = 1;
    task->sUserName = userName;
    task->nPage = page;
    task->nCount = count;
    task->setCategoryIds = categoryIds;
    return Queue(task);
}

int OrgKnowledgeServer::AddCategoryTask(const std::wstring& userName, const TextSet& categoryIds,
                                        const std::wstring& time) {
    auto task = std::make_shared<SOrgKnowledgeTask>();
    task->nKind = 0;
    task->sUserName = userName;
    task->setCategoryIds = categoryIds;
    task->sTime = time;
    return Queue(task);
}

void OrgKnowledgeServer::RunTask(SOrgKnowledgeTask* key, Url_OrgKnowledge& client) {
    if (!m_pool.Running() || !key) return;
    std::shared_ptr<SOrgKnowledgeTask> task;
    {
        CTaskLock lock(m_cs);
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
            if (it->get() == key) {
                // Nothing reads a task after its relay.
                task = *it;
                m_tasks.erase(it);
                break;
            }
        }
    }
    if (!task) return;
    if (task->nKind == 0) {
        client.GetOrderCatagoryInfos(task->vecCategories, task->sUserName, task->setCategoryIds, task->sTime);
    } else {
        client.GetKnowledgeInfo(task->vecItems, task->sUserName, task->setCategoryIds, task->nPage, task->nCount,
                                task->nTotal);
    }
    // The data server passes a non-empty result on to every client.
    ISwitchboard& board = ISwitchboard::Instance();
    int rc = 0;
    if (task->nKind == 0 && !task->vecCategories.empty()) {
        rc = board.RelayNotice10221(task->sUserName, task->vecCategories);
    } else if (task->nKind == 1 && !task->vecItems.empty()) {
        rc = board.RelayNotice10222(task->sUserName, task->nTotal, task->vecItems);
    }
    if (rc != 0) CXLOG_WARN(L"organisation knowledge relay failed: 0x%08X", static_cast<unsigned>(rc));
}

int OrgKnowledgeServer::GetKnowledgeList(const TextSet& categoryIds, const std::wstring& userName, int page,
                                         int count, int& total, RecordList<SViewKnowledgeInfo>& out) {
    return WithClient([&](Url_OrgKnowledge& c) {
        return c.GetKnowledgeInfo(out, userName, categoryIds, page, count, total);
    });
}

int OrgKnowledgeServer::GetOrgUserInfo(const std::wstring& user, int userFlag, SUserInfo& out) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.GetOrgUserInfo(out, user, userFlag); });
}

int OrgKnowledgeServer::GetKnowledgeCategoryIds(const std::wstring& userName, const std::wstring& unitId,
                                                const std::wstring& uid, TextSet& categoryIds) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.GetKnowledgeCategoryId(userName, unitId, uid, categoryIds); });
}

int OrgKnowledgeServer::GetOrderCategoryInfos(const std::wstring& userName, const TextSet& categoryIds,
                                              const std::wstring& time, RecordList<SKnowledgeCategoryInfo>& out) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.GetOrderCatagoryInfos(out, userName, categoryIds, time); });
}

int OrgKnowledgeServer::GetKnowledgeUseLastTime(const std::wstring& userName, const std::wstring& uid,
                                                std::wstring& time) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.GetKnowledgeUseLastTime(userName, uid, time); });
}

int OrgKnowledgeServer::QueryViewKnowledge(const std::wstring& uid, const SQueryMaskAndOrder& maskAndOrder,
                                           const RecordList<SViewKnowledgeQuery>& conditions, int page,
                                           int pageSize, RecordList<SViewKnowledgeInfo>& out, int& total) {
    return WithClient([&](Url_OrgKnowledge& c) {
        return c.GetViewKnowledgeInfo(out, total, uid, maskAndOrder, conditions, page, pageSize);
    });
}

int OrgKnowledgeServer::AddNoteStatistic(const std::wstring& itemId, std::wstring& result) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.AddNoteStatistic(itemId, result); });
}

int OrgKnowledgeServer::ReduceNoteStatistic(const std::wstring& itemId, const std::wstring& oldTime,
                                            std::wstring& result) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.ReduceNoteStatistic(itemId, oldTime, result); });
}

int OrgKnowledgeServer::GetDepartments(const std::wstring& userName, int direction, int self,
                                       RecordList<SDepartmentInfo>& out) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.GetDepartmentInfo(out, userName, direction, self); });
}

int OrgKnowledgeServer::GetAssemblyInfo(const std::wstring& assemblyId, SAssemblyInfo& out) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.GetAssemblyInfo(assemblyId, out); });
}

int OrgKnowledgeServer::GetAllContributors(const std::wstring& assemblyId, RecordList<SContributorInfo>& out) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.GetAllContributorInfo(assemblyId, out); });
}

int OrgKnowledgeServer::GetContributors(const std::wstring& assemblyId, int page, int count,
                                        RecordList<SContributorInfo>& out) {
    return WithClient([&](Url_OrgKnowledge& c) { return c.GetContributorInfo(assemblyId, page, count, out); });
}
