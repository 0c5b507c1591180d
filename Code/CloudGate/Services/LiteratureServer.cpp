#include "Code/CloudGate/Services/LiteratureServer.h"

#include "Code/CloudGate/Services/LiteratureFilter.h"
#include <algorithm>

#include "Common/Log/CxLog.h"
#include "Header/NetCourier/WebCommands.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace {

constexpr int kCmdSearch = WebCommandId(WebCommand::SearchLiterature);
constexpr int kCmdUpdate = WebCommandId(WebCommand::UpdateLiteratureTask);

}  // namespace

// ---- worker --------------------------------------------------------------------------------

BOOL LiteratureServerWork::Initialize(void* pvWorkerParam) {
    m_pServer = static_cast<LiteratureServer*>(pvWorkerParam);
    if (m_pServer) {
        m_scholar = std::make_unique<Url_Scholar>(m_pServer->StorePtr(), m_pServer->Login());
        m_scholar->SetStopFlag(m_pServer->StopFlag());
    }
    return TRUE;
}

void LiteratureServerWork::Execute(RequestType request, void*, OVERLAPPED*) {
    std::unique_ptr<LiteratureSearchRequest> owned(request);
    if (!m_pServer || !owned) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"任务为空，退出");
        return;
    }
    std::shared_ptr<LiteratureSearchTask> task = GetTask(owned.get());
    if (!task) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获取的请求任务为空，退出");
        return;
    }
    if (task->vecResults.empty()) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"根据标题进行检索");
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"准备开始检索任务");
        // The search fills a list of its own, published under the server's lock.
        LiteratureList found;
        m_scholar->Query(task, found, Url_Scholar::kByStoredTitle);
        CTaskLock lock(m_pServer->CriticalSection());
        if (task->vecResults.empty()) task->vecResults = std::move(found);
    }
    FilterLiterature(task);
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"完成检索任务");
    m_pServer->OnTaskFinish(task);
}

std::shared_ptr<LiteratureSearchTask> LiteratureServerWork::GetTask(LiteratureSearchRequest* request) {
    CTaskLock lock(m_pServer->CriticalSection());
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获取题录检索的任务");
    std::shared_ptr<LiteratureSearchTask> task = m_pServer->GetTask(request->sVunGuid, request->sLiterGuid);
    if (!task) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"学习单元sVunGuid:%s中未找到sLiterGuid：%s对应的任务,",
                    request->sVunGuid.c_str(), request->sLiterGuid.c_str());
        return nullptr;
    }
    if (task->nBusy != 0) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"任务停止");
        return nullptr;
    }
    InterlockedExchange(&task->nBusy, 1);
    return task;
}

bool LiteratureServerWork::FilterLiterature(const std::shared_ptr<LiteratureSearchTask>& task) {
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"过滤检索结果");
    LiteratureList candidates;
    {
        CTaskLock lock(m_pServer->CriticalSection());
        candidates = task->vecResults;
    }
    std::shared_ptr<SLiteratureInfo> stored;
    if (candidates.size() > 1) {
        int rc = m_pServer->Store().GetLiteratureInfo(stored, task->sVunGuid, task->sUser, task->sLiterGuid);
        if (rc != 0) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获取题录信息失败 ，返回值：%d", rc);
            return false;
        }
        if (!stored) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"未获得题录信息");
            return false;
        }
    }
    FilterCandidates(candidates, stored);
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"最终的检索结果为：%d条", static_cast<int>(candidates.size()));
    CTaskLock lock(m_pServer->CriticalSection());
    task->vecResults = std::move(candidates);
    return true;
}

// ---- server --------------------------------------------------------------------------------

LiteratureServer::LiteratureServer(std::shared_ptr<ILiteratureRecordStore> store, LoginLookup login,
                                   FinishNotify notify)
    : m_store(std::move(store)), m_login(login), m_notify(std::move(notify)) {
    InitializeCriticalSection(&m_lock);
}

LiteratureServer::~LiteratureServer() {
    m_pool.Stop();
    DeleteCriticalSection(&m_lock);
}

BOOL LiteratureServer::Start() {
    CTaskLock lock(m_lock);
    m_nUpdateTotal = 0;
    m_nUpdateSucceeded = 0;
    return m_pool.Start(this);
}

BOOL LiteratureServer::Stop() {
    m_pool.Stop();
    CTaskLock lock(m_lock);
    m_mapTasks.clear();
    m_nUpdateTotal = 0;
    m_nUpdateSucceeded = 0;
    return TRUE;
}

void LiteratureServer::Queue(const std::wstring& vunGuid, const std::wstring& user, const std::wstring& literGuid) {
    auto request = std::make_unique<LiteratureSearchRequest>();
    request->sVunGuid = vunGuid;
    request->sUser = user;
    request->sLiterGuid = literGuid;
    request->nQueryForm = 1;
    if (m_pool.Queue(request.get())) request.release();  // the worker deletes it
}

int LiteratureServer::AddLiteratureSearchTask(const std::wstring& unitGuid, const std::wstring& user,
                                              TextSet literatureGuids, SOCKET requester, int type,
                                              int flag) {
    if (literatureGuids.empty()) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"添加查询任务失败，sLiteratureGuid为空");
        return 0;
    }
    if (type != kCmdSearch && type != kCmdUpdate) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__,
                    L"添加查询任务失败，当前命令为：%d,既不是eWebCmdSearchLiterature，也不是eWebCmdUpdateLiterature",
                    type);
        return 0;
    }
    const int32_t connection = static_cast<int32_t>(requester);
    CTaskLock lock(m_lock);
    auto& unit = m_mapTasks[unitGuid];
    for (const std::wstring& guid : literatureGuids) {
        std::shared_ptr<LiteratureSearchTask>& task = unit[guid];
        if (!task) {
            task = std::make_shared<LiteratureSearchTask>();
            task->sVunGuid = unitGuid;
            task->sUser = user;
            task->sLiterGuid = guid;
            Queue(unitGuid, L"", guid);
        }
        task->nNoReport = flag;
        if (type == kCmdSearch) {
            task->mapSearchClients.emplace(connection, user);
            continue;
        }
        task->mapUpdateClients.emplace(connection, user);
        if (flag == 0) InterlockedIncrement(&m_nUpdateTotal);
        if (!task->vecResults.empty()) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"题录：%s更新结果不为空，但没有返回通知，继续发送请求。",
                        guid.c_str());
            Queue(unitGuid, user, guid);
        }
    }
    return 1;
}

void LiteratureServer::GetLiteratureSearchResult(const std::wstring& unitGuid, const std::wstring& user,
                                                 const std::wstring& literatureGuid,
                                                 RecordList<SLiteratureInfo>& out) {
    CTaskLock lock(m_lock);
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"用户%s获取检索结果", user.c_str());
    std::shared_ptr<LiteratureSearchTask> task = GetTask(unitGuid, literatureGuid);
    if (task) out = task->vecResults;
}

void LiteratureServer::HoldFinishedTask(const std::shared_ptr<LiteratureSearchTask>& task) {
    if (!task) return;
    CTaskLock lock(m_lock);
    m_mapTasks[task->sVunGuid][task->sLiterGuid] = task;
    if (!task->mapUpdateClients.empty() && task->nNoReport == 0) InterlockedIncrement(&m_nUpdateTotal);
}

std::shared_ptr<LiteratureSearchTask> LiteratureServer::GetTask(const std::wstring& vunGuid,
                                                                const std::wstring& literGuid) {
    CTaskLock lock(m_lock);
    auto unit = m_mapTasks.find(vunGuid);
    if (unit == m_mapTasks.end()) return nullptr;
    auto it = unit->second.find(literGuid);
    return it == unit->second.end() ? nullptr : it->second;
}

int LiteratureServer::DeleteTask(const std::shared_ptr<LiteratureSearchTask>& task) {
    if (!task) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"任务为空，退出删除任务");
        return 1;
    }
    CTaskLock lock(m_lock);
    auto unit = m_mapTasks.find(task->sVunGuid);
    if (unit == m_mapTasks.end()) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"没有找到学习单元sVunGuid：%s对应的任务，退出删除任务",
                    task->sVunGuid.c_str());
        return 0;
    }
    auto it = unit->second.find(task->sLiterGuid);
    if (it == unit->second.end() || it->second != task) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"没有找到文献sLiterGuid：%s对应的任务，退出删除任务",
                    task->sLiterGuid.c_str());
        return 0;
    }
    if (it->second->nBusy != 0) InterlockedExchange(&it->second->nErrorCode, kTaskCancelled);
    unit->second.erase(it);
    return 1;
}

std::shared_ptr<LiteratureSearchTask> LiteratureServer::GetNextUpdateDBTask() {
    CTaskLock lock(m_lock);
    for (auto& unit : m_mapTasks)
        for (auto& entry : unit.second) {
            const auto& task = entry.second;
            if (task && task->nBusy == 0 && !task->mapUpdateClients.empty() && !task->vecResults.empty()) return task;
        }
    return nullptr;
}

int LiteratureServer::SaveLiterature(const std::shared_ptr<LiteratureSearchTask>& task,
                                     std::shared_ptr<SLiteratureInfo> record) {
    if (!task || !record) return 0;
    CTaskLock lock(m_lock);
    if (GetTask(task->sVunGuid, task->sLiterGuid) != task) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"sLiterGuid:%s对应的任务和要保存的任务不相同",
                    task->sLiterGuid.c_str());
        return 0;
    }
    record->sLiterGuid = task->sLiterGuid;
    int rc = m_store->UpdateLiteratureInfo(record, task->sVunGuid, task->sUser);
    if (rc != 0) VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"更新题录信息失败，返回值：%d", rc);
    // A refused write stays out of the succeeded count, so the report shows it as failed.
    if (rc == 0 && task->nNoReport == 0) InterlockedIncrement(&m_nUpdateSucceeded);
    DeleteTask(task);
    return rc == 0 ? 1 : 0;
}

int LiteratureServer::DropFailedTask(const std::shared_ptr<LiteratureSearchTask>& task) {
    CTaskLock lock(m_lock);
    return DeleteTask(task);
}

int LiteratureServer::GetUpdateTaskReport(SUpdateTaskReport& report) {
    CTaskLock lock(m_lock);
    report = SUpdateTaskReport{};
    for (auto& unit : m_mapTasks)
        for (auto& entry : unit.second)
            if (entry.second && !entry.second->mapUpdateClients.empty() && entry.second->nNoReport == 0)
                ++report.nPending;
    report.nSucceeded = m_nUpdateSucceeded;
    report.nFailed = std::max<int32_t>(0, m_nUpdateTotal - m_nUpdateSucceeded);
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"总数：%d条，成功:%d条， 失败:%d条。", static_cast<int>(m_nUpdateTotal),
                static_cast<int>(report.nSucceeded), static_cast<int>(report.nFailed));
    return 1;
}

int LiteratureServer::ClearUpdateTaskReport() {
    CTaskLock lock(m_lock);
    m_nUpdateTotal = 0;
    m_nUpdateSucceeded = 0;
    return 1;
}

int LiteratureServer::Lock() {
    EnterCriticalSection(&m_lock);
    return 1;
}

int LiteratureServer::Unlock() {
    LeaveCriticalSection(&m_lock);
    return 1;
}

int LiteratureServer::OnTaskFinish(std::shared_ptr<LiteratureSearchTask> task) {
    if (task) InterlockedExchange(&task->nBusy, 0);
    if (m_notify) m_notify(task);
    return 1;
}

void LiteratureServer::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter) return;
    CTaskLock lock(m_lock);
    std::shared_ptr<LiteratureSearchTask> task = GetTask(liter->sVunGuid, liter->sLiterGuid);
    if (task && !task->vecResults.empty()) DeleteTask(task);
}

void LiteratureServer::OnDeleteLiteratureNotice(Text literGuid, Text vunGuid, Text, Text) {
    CTaskLock lock(m_lock);
    std::shared_ptr<LiteratureSearchTask> task = GetTask(vunGuid, literGuid);
    if (task) DeleteTask(task);
}
