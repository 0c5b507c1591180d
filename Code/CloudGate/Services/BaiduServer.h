#pragma once
// BaiduServer: the scholar searches of command 15 on a pool of one worker: Baidu Scholar page
// by page (type 0), none (1), PubMed (2), and the scholar query service by keyword (3). The
// results go to every connected client: notification 16 for types 0 to 2, 17 for type 3.
// A task leaves the server's list once it was reported (or dropped at a stop).

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "Code/CloudGate/Resources/ServerNotify.h"
#include "Code/CloudGate/Services/BaiduScholar.h"
#include "Code/CloudGate/Services/HttpSession.h"
#include "Code/CloudGate/Services/PubmedClient.h"
#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "Code/CloudGate/Services/Url_Scholar.h"

class BaiduServer;

// The completion key: one of the two kinds of task.
struct SScholarSearchRequest {
    std::shared_ptr<PushLiteratureTask> push;
    std::shared_ptr<LiteratureSearchTask> keyword;
};

class BaiduServerWork {
public:
    typedef SScholarSearchRequest* RequestType;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void*) {}

private:
    void RunBaidu(PushLiteratureTask& task);

    BaiduServer* m_pServer = nullptr;
    CHttpSession m_session;
    PubmedClient m_pubmed;
    std::unique_ptr<Url_Scholar> m_scholar;
};

class BaiduServer : public IScholarSearchService {
public:
    // Kind 16 (query, type, total, records) and kind 17 (keyword, records) to every client.
    using PushNotify = std::function<void(const PushLiteratureTask&)>;
    using KeywordNotify = std::function<void(const LiteratureSearchTask&)>;

    BaiduServer(PushNotify push, KeywordNotify keyword);
    ~BaiduServer() override;
    BaiduServer(const BaiduServer&) = delete;
    BaiduServer& operator=(const BaiduServer&) = delete;

    BOOL Start() override;
    BOOL Stop() override;
    // Queues a search of type 0 to 3 (others are ignored); always 0.
    int Search(const std::wstring& query, int kind, int firstIndex, int count) override;
    int AddSearchTask(const std::wstring& query, int kind, int firstIndex, int count) {
        return Search(query, kind, firstIndex, count);
    }

    void NotifyPushLiteratureDone(const std::shared_ptr<PushLiteratureTask>& task);
    void NotifySearchTaskDone(const std::shared_ptr<LiteratureSearchTask>& task);
    // Takes a finished or dropped task off the lists.
    void Forget(const SScholarSearchRequest& request);

    bool Running() const { return m_pool.Running(); }
    const std::atomic<bool>* StopFlag() const { return m_pool.StopFlag(); }
    size_t PendingCount();

    // The most pages one Baidu search fetches.
    static constexpr int kMaxPages = 20;

private:
    CTaskServerPool<BaiduServerWork> m_pool{1};
    CRITICAL_SECTION m_lock;
    std::vector<std::shared_ptr<PushLiteratureTask>> m_pushTasks;
    std::vector<std::shared_ptr<LiteratureSearchTask>> m_searchTasks;
    PushNotify m_pushNotify;
    KeywordNotify m_keywordNotify;
};
