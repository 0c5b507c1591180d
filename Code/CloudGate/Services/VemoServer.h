#pragma once
// VemoServer: the title searches of the literature search site: command 162 on the caller's
// thread, command 163 queued on a pool of one worker and reported as notification 164 to
// every client. A task leaves the server's list once it was reported (or dropped at a stop).

#include <functional>
#include <memory>
#include <vector>

#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "Code/CloudGate/Services/Url_BriefSearch.h"

class VemoServer;

class VemoServerWork {
public:
    typedef VemoSearchTask* RequestType;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void*) {}

private:
    VemoServer* m_pServer = nullptr;
};

class VemoServer : public ITitleSearchService {
public:
    using Notify = std::function<void(const VemoSearchTask&)>;

    VemoServer(LoginLookup login, Notify notify);
    ~VemoServer() override;
    VemoServer(const VemoServer&) = delete;
    VemoServer& operator=(const VemoServer&) = delete;

    BOOL Start() override;
    BOOL Stop() override;
    // 0 when the search ran (the records found, possibly none), else nonzero.
    int SearchTitle(const std::wstring& title, int value1, int value2, RecordList<SLiteratureInfo>& out) override;
    // Queues the search; always 0.
    int AddTitleSearchTask(const std::wstring& title, int value1, int value2) override;

    // For the worker: the listed task of a key (empty when it is gone), and its end.
    std::shared_ptr<VemoSearchTask> Take(VemoSearchTask* key);
    void Finish(const std::shared_ptr<VemoSearchTask>& task, bool notify);
    bool Running() const { return m_pool.Running(); }
    const LoginLookup& Login() const { return m_login; }
    size_t PendingCount();

private:
    CTaskServerPool<VemoServerWork> m_pool{1};
    CRITICAL_SECTION m_lock;
    std::vector<std::shared_ptr<VemoSearchTask>> m_tasks;
    LoginLookup m_login;
    Notify m_notify;
};
