// The downloaded-file metadata service: registry, pool worker and the query-service client.
#include "Code/CloudGate/Resources/DLiteratureServer.h"

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

constexpr int32_t kCancelled = kTaskCancelled;

}  // namespace

// ---------------------------------------------------------------------------------------
// Url_QueryService

std::string Url_QueryService::BuildEnvelope(const std::wstring& fileName) {
    std::wstring where = L"filename=\"" + QuoteQueryText(fileName) + L"\"";
    return BuildScholarEnvelope(BuildSuperlinkQuery(
        L"<databases></databases><where>" + EscapeXmlText(where) +
        L"</where><orderby>相关度</orderby><start>0</start><pagesize>20</pagesize><unicode>true</unicode>"
        L"<redmark>false</redmark>"));
}

bool Url_QueryService::QueryFileNames(const std::shared_ptr<LiteratureSearchTask>& task,
                                      std::vector<std::shared_ptr<SLiteratureInfo>>& results) {
    if (!task || task->setNames.empty()) return false;
    STransferStop watch{m_stop, &task->nErrorCode};
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (pass > 0 && (!results.empty() || watch.ShouldStop())) break;
        for (const std::wstring& name : task->setNames) {
            if (watch.ShouldStop()) break;
            int rc = m_client.Post(BuildEnvelope(name), &watch);
            if (rc == 0 && task->nErrorCode != kCancelled)
                CGlobalRes::Instance().ParseScholarXML(task, m_client.Reply(), results);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// DLiteratureServerWork

BOOL DLiteratureServerWork::Initialize(void* pvWorkerParam) {
    m_pServer = static_cast<DLiteratureServer*>(pvWorkerParam);
    if (m_pServer) m_query.SetStopFlag(m_pServer->StopFlag());
    return TRUE;
}

void DLiteratureServerWork::Execute(RequestType request, void* /*pvWorkerParam*/, OVERLAPPED* /*pOverlapped*/) {
    std::unique_ptr<LiteratureSearchRequest> owned(request);
    if (!m_pServer || !owned) return;
    std::shared_ptr<LiteratureSearchTask> task = GetTask(owned.get());
    if (!task) return;
    if (task->vecResults.empty()) {
        task->nMode = task->setNames.empty() ? 0 : 2;
        m_query.QueryFileNames(task, task->vecResults);
    }
    m_pServer->OnTaskFinish(task);
    owned.reset();
}

void DLiteratureServerWork::Terminate(void* /*pvWorkerParam*/) {}

std::shared_ptr<LiteratureSearchTask> DLiteratureServerWork::GetTask(LiteratureSearchRequest* request) {
    std::shared_ptr<LiteratureSearchTask> result;
    if (!m_pServer || !request) return result;
    EnterCriticalSection(&m_pServer->Lock());
    auto& map = m_pServer->TaskMap();
    size_t count = 0;
    for (const std::wstring& name : request->setNames) {
        ++count;
        auto it = map.find(name);
        if (it == map.end() || !it->second || it->second->nBusy != 0) break;
        if (count == request->setNames.size()) {
            InterlockedExchange(&it->second->nBusy, 1);
            result = it->second;
        }
    }
    LeaveCriticalSection(&m_pServer->Lock());
    return result;
}

// ---------------------------------------------------------------------------------------
// DLiteratureServer

DLiteratureServer::DLiteratureServer() { InitializeCriticalSection(&m_lock); }

DLiteratureServer::~DLiteratureServer() {
    Stop();
    DeleteCriticalSection(&m_lock);
}

void DLiteratureServer::SetFinishNotify(FinishNotify notify) {
    EnterCriticalSection(&m_lock);
    m_notify = std::move(notify);
    LeaveCriticalSection(&m_lock);
}

bool DLiteratureServer::Start() {
    bool started = m_pool.Start(this);
    if (!started) CXLOG_ERR(L"DLiteratureServer线程池启动失败");
    return started;
}

void DLiteratureServer::Stop() {
    m_pool.Stop();
    EnterCriticalSection(&m_lock);
    m_mapTasks.clear();
    LeaveCriticalSection(&m_lock);
}

BOOL DLiteratureServer::AddFileSearchTask(const std::set<std::wstring>& names, const std::wstring& text,
                                          int32_t connection, int32_t commandId, int32_t value) {
    if (names.empty() || commandId != 56) return FALSE;
    EnterCriticalSection(&m_lock);
    auto task = std::make_shared<LiteratureSearchTask>();
    auto request = std::make_unique<LiteratureSearchRequest>();
    for (const std::wstring& name : names) {
        if (m_mapTasks.count(name)) continue;
        task->setNames.insert(name);
        task->sUser = text;
        m_mapTasks[name] = task;
        request->setNames.insert(name);
        request->sUser = text;
        task->nNoReport = value;
        task->mapSearchClients[connection] = text;
    }
    BOOL queued = m_pool.Queue(request.get());
    if (queued) request.release();  // the worker that receives it deletes it
    LeaveCriticalSection(&m_lock);
    return TRUE;
}

int DLiteratureServer::OnTaskFinish(std::shared_ptr<LiteratureSearchTask> task) {
    EnterCriticalSection(&m_lock);
    if (task) {
        InterlockedExchange(&task->nBusy, 0);
        if (task->nErrorCode == kCancelled) task->vecResults.clear();
        // The names are free again: a later request asks the service anew (also after a
        // look-up that found nothing). Only entries of this task go; a newer one stays.
        for (const std::wstring& name : task->setNames) {
            auto it = m_mapTasks.find(name);
            if (it != m_mapTasks.end() && it->second == task) m_mapTasks.erase(it);
        }
    }
    if (m_notify) m_notify(task);
    LeaveCriticalSection(&m_lock);
    return 1;
}

int DLiteratureServer::StopTaskByFileName(const std::shared_ptr<LiteratureSearchTask>& task) {
    if (!task) return 1;
    EnterCriticalSection(&m_lock);
    int found = 0;
    auto it = m_mapTasks.find(task->sFileName);
    if (it != m_mapTasks.end()) {
        found = 1;
        if (it->second && it->second->nBusy != 0) InterlockedExchange(&it->second->nErrorCode, kCancelled);
    }
    LeaveCriticalSection(&m_lock);
    return found;
}

size_t DLiteratureServer::RegisteredCount() {
    EnterCriticalSection(&m_lock);
    size_t n = m_mapTasks.size();
    LeaveCriticalSection(&m_lock);
    return n;
}
