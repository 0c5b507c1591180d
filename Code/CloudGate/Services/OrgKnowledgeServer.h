#pragma once
// The organisation-knowledge server: the synchronous commands share one web client, one
// command at a time; the knowledge items (52) and category lists (60) are queued on a
// one-thread pool whose worker has a web client of its own and relays a non-empty result to
// every client through the data server (notices 10222 and 10221).

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "Code/CloudGate/Services/Url_OrgKnowledge.h"

struct SOrgKnowledgeTask {
    int32_t nKind = 0;  // 0 category list (60), 1 knowledge items (52)
    std::wstring sUserName;
    std::wstring sTime;
    int32_t nPage = 0;
    int32_t nCount = 0;
    int32_t nTotal = 0;
    std::set<std::wstring> setCategoryIds;
    RecordList<SKnowledgeCategoryInfo> vecCategories;
    RecordList<SViewKnowledgeInfo> vecItems;
};

class OrgKnowledgeServer;

class OrgKnowledgeServerWork {
public:
    typedef SOrgKnowledgeTask* RequestType;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void* pvWorkerParam);

private:
    OrgKnowledgeServer* m_server = nullptr;
    Url_OrgKnowledge m_client;
};

class OrgKnowledgeServer : public IOrgKnowledgeService {
public:
    OrgKnowledgeServer();
    ~OrgKnowledgeServer() override;

    BOOL Start() override;
    BOOL Stop() override;

    int GetKnowledgeList(const TextSet& categoryIds, const std::wstring& userName, int page, int count, int& total,
                         RecordList<SViewKnowledgeInfo>& out) override;
    int AddKnowledgeTask(const TextSet& categoryIds, const std::wstring& userName, int page, int count) override;
    int GetOrgUserInfo(const std::wstring& user, int userFlag, SUserInfo& out) override;
    int GetKnowledgeCategoryIds(const std::wstring& userName, const std::wstring& unitId, const std::wstring& uid,
                                TextSet& categoryIds) override;
    int GetOrderCategoryInfos(const std::wstring& userName, const TextSet& categoryIds, const std::wstring& time,
                              RecordList<SKnowledgeCategoryInfo>& out) override;
    int AddCategoryTask(const std::wstring& userName, const TextSet& categoryIds, const std::wstring& time) override;
    int GetKnowledgeUseLastTime(const std::wstring& userName, const std::wstring& uid, std::wstring& time) override;
    int QueryViewKnowledge(const std::wstring& uid, const SQueryMaskAndOrder& maskAndOrder,
                           const RecordList<SViewKnowledgeQuery>& conditions, int page, int pageSize,
                           RecordList<SViewKnowledgeInfo>& out, int& total) override;
    int AddNoteStatistic(const std::wstring& itemId, std::wstring& result) override;
    int ReduceNoteStatistic(const std::wstring& itemId, const std::wstring& oldTime, std::wstring& result) override;
    int GetDepartments(const std::wstring& userName, int direction, int self,
                       RecordList<SDepartmentInfo>& out) override;
    int GetAssemblyInfo(const std::wstring& assemblyId, SAssemblyInfo& out) override;
    int GetAllContributors(const std::wstring& assemblyId, RecordList<SContributorInfo>& out) override;
    int GetContributors(const std::wstring& assemblyId, int page, int count,
                        RecordList<SContributorInfo>& out) override;

    // The worker's steps for one task (its own web client), ending in the relay.
    void RunTask(SOrgKnowledgeTask* key, Url_OrgKnowledge& client);
    size_t PendingTasks();
    const STransferStop* TransferStop() const { return &m_transferStop; }

private:
    int Queue(std::shared_ptr<SOrgKnowledgeTask> task);
    template <class F>
    int WithClient(F&& f) {
        std::lock_guard<std::mutex> lock(m_clientLock);
        return f(m_client);
    }

    CRITICAL_SECTION m_cs;
    std::vector<std::shared_ptr<SOrgKnowledgeTask>> m_tasks;
    CTaskServerPool<OrgKnowledgeServerWork> m_pool{1};
    STransferStop m_transferStop{m_pool.StopFlag(), nullptr};
    bool m_stopped = false;
    std::mutex m_clientLock;
    Url_OrgKnowledge m_client;
};
