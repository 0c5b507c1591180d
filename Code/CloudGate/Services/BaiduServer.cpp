#include "Code/CloudGate/Services/BaiduServer.h"

#include <algorithm>

BOOL BaiduServerWork::Initialize(void* pvWorkerParam) {
    m_pServer = static_cast<BaiduServer*>(pvWorkerParam);
    // The keyword query reads no stored record and asks no metadata service.
    m_scholar = std::make_unique<Url_Scholar>(nullptr, LoginLookup());
    if (m_pServer) {
        m_scholar->SetStopFlag(m_pServer->StopFlag());
        m_pubmed.SetStopFlag(m_pServer->StopFlag());
    }
    return TRUE;
}

void BaiduServerWork::RunBaidu(PushLiteratureTask& task) {
    const int32_t size = task.nPageSize > 0 ? task.nPageSize : 50;
    int32_t first = (task.nStart - 1) / size;
    int32_t last = task.nEnd / size;
    if (task.nEnd > 0 && task.nEnd % size == 0) --last;
    STransferStop watch{m_pServer->StopFlag(), nullptr};
    // Bounded, and a stop ends it between pages.
    last = std::min(last, first + BaiduServer::kMaxPages - 1);
    for (int32_t page = first; page <= last && m_pServer->Running(); ++page) {
        task.nCurOffset = page * size;
        task.vecResults.clear();
        SearchBaiduScholar(m_session, task, &watch);
    }
    // A range cut short leaves nothing gathered for the next task.
    m_session.m_results.clear();
    m_session.m_lastResultNo = 0;
    m_session.m_totalSeen = 0;
}

void BaiduServerWork::Execute(RequestType request, void*, OVERLAPPED*) {
    std::unique_ptr<SScholarSearchRequest> owned(request);
    if (!owned || !m_pServer) return;
    if (!m_pServer->Running()) {
        m_pServer->Forget(*owned);
        return;
    }
    if (owned->keyword) {
        auto& task = owned->keyword;
        task->nMode = 1;
        task->nQueryForm = 0;
        m_scholar->Query(task, task->vecResults, Url_Scholar::kByKeyword);
        m_pServer->NotifySearchTaskDone(task);
    } else if (owned->push) {
        auto& task = *owned->push;
        if (task.nType == 0) {
            RunBaidu(task);
        } else if (task.nType == 2) {
            m_pubmed.Search(task.vecResults, task.nTotal, task.sQuery, task.nStart, task.nEnd - task.nStart + 1);
        }
        m_pServer->NotifyPushLiteratureDone(owned->push);
    }
    m_pServer->Forget(*owned);
}

BaiduServer::BaiduServer(PushNotify push, KeywordNotify keyword)
    : m_pushNotify(std::move(push)), m_keywordNotify(std::move(keyword)) {
    InitializeCriticalSection(&m_lock);
}

BaiduServer::~BaiduServer() {
    m_pool.Stop();
    DeleteCriticalSection(&m_lock);
}

BOOL BaiduServer::Start() {
    m_pool.Start(this);
    return TRUE;
}

BOOL BaiduServer::Stop() {
    m_pool.Stop();
    return TRUE;
}

int BaiduServer::Search(const std::wstring& query, int kind, int firstIndex, int count) {
    if (kind < 0 || kind > 3) return 0;
    auto request = std::make_unique<SScholarSearchRequest>();
    CTaskLock lock(m_lock);
    if (kind == 3) {
        auto task = std::make_shared<LiteratureSearchTask>();
        task->sKeyword = query;
        task->nSearchType = 3;
        m_searchTasks.push_back(task);
        request->keyword = task;
    } else {
        auto task = std::make_shared<PushLiteratureTask>();
        task->sQuery = query;
        task->nType = kind;
        task->nStart = firstIndex;
        task->nCurOffset = firstIndex;
        task->nEnd = firstIndex + count - 1;
        m_pushTasks.push_back(task);
        request->push = task;
    }
    SScholarSearchRequest* key = request.get();
    if (m_pool.Queue(key)) {
        request.release();  // the worker deletes it
    } else {
        if (key->keyword) m_searchTasks.pop_back();
        if (key->push) m_pushTasks.pop_back();
    }
    return 0;
}

// The notifications are sent without the server's lock: the command server may hold its
// connection lock while it calls Search, which takes this lock.
void BaiduServer::NotifyPushLiteratureDone(const std::shared_ptr<PushLiteratureTask>& task) {
    if (task && m_pushNotify) m_pushNotify(*task);
}

void BaiduServer::NotifySearchTaskDone(const std::shared_ptr<LiteratureSearchTask>& task) {
    if (task && m_keywordNotify) m_keywordNotify(*task);
}

void BaiduServer::Forget(const SScholarSearchRequest& request) {
    CTaskLock lock(m_lock);
    if (request.push) m_pushTasks.erase(std::remove(m_pushTasks.begin(), m_pushTasks.end(), request.push), m_pushTasks.end());
    if (request.keyword)
        m_searchTasks.erase(std::remove(m_searchTasks.begin(), m_searchTasks.end(), request.keyword),
                            m_searchTasks.end());
}

size_t BaiduServer::PendingCount() {
    CTaskLock lock(m_lock);
    return m_pushTasks.size() + m_searchTasks.size();
}
