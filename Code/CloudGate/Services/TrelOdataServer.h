#pragma once
// The push-literature server (command 63): one task per request, run one after another by a
// one-thread pool. A task reads the record, fetches the lists of the requested types, stores
// each list whose answer arrived (an empty one included; types whose fetch failed keep what
// was stored), marks the record with one representative item (type 16) and tells every
// client with notification 64 - also when the task failed, so that no client waits in vain.

#include <functional>
#include <memory>
#include <vector>

#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "Code/CloudGate/Services/Url_TrelOdata.h"

class TrelOdataServer;

class TrelOdataServerWork {
public:
    typedef PushTask* RequestType;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void* pvWorkerParam);

private:
    TrelOdataServer* m_server = nullptr;
};

class TrelOdataServer : public IPushDataService {
public:
    // Posts notification 64 (unit, literature, requested mask) to every client.
    using Notify = std::function<void(const PushTask&)>;

    explicit TrelOdataServer(Notify notify);
    ~TrelOdataServer() override;

    BOOL Start() override;
    BOOL Stop() override;
    int LoadPushData(const std::wstring& unitGuid, const std::wstring& user, const std::wstring& literatureGuid,
                     int type) override;

    void NotifyClients(const PushTask& task);
    int OnTaskFailed(const std::shared_ptr<PushTask>& task);
    int OnTaskFinish(const std::shared_ptr<PushTask>& task);
    // The worker's steps for one queued task.
    void RunTask(PushTask* key);
    // Stores the fetched lists of a task (types 1, 2, 4, 8, then 16).
    static void StoreLists(const PushTask& task);

    size_t PendingTasks();

private:
    std::shared_ptr<PushTask> Take(PushTask* key);

    Notify m_notify;
    CRITICAL_SECTION m_cs;
    std::vector<std::shared_ptr<PushTask>> m_tasks;
    CTaskServerPool<TrelOdataServerWork> m_pool{1};
};
