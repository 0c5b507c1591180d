#pragma once
// The downloaded-file metadata service (command 56): registers file names, looks them up in
// the scholar query service on a pool of three workers, and hands every finished task to the
// command server's observers (notification 57 to the requesting connection).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/ServerNotify.h"
#include "Code/CloudGate/Services/ScholarSoap.h"
#include "Platform/System/Sync.h"
#include "Platform/System/ThreadPool.h"

// The scholar query service's look-up by file name (SOAP "Execute" at HostBook
// "PelagoQueryService"). One object per thread; its transfer handle is reused.
class Url_QueryService {
public:
    Url_QueryService() = default;
    Url_QueryService(const Url_QueryService&) = delete;
    Url_QueryService& operator=(const Url_QueryService&) = delete;

    bool Init() { return true; }
    // One query per name of the task's setNames, each reply parsed into `results`; a further
    // pass while `results` stays empty, at most kMaxPasses in all and none after the task was
    // cancelled. False when the task is missing or has no names.
    bool QueryFileNames(const std::shared_ptr<LiteratureSearchTask>& task,
                        std::vector<std::shared_ptr<SLiteratureInfo>>& results);

    // The SOAP envelope for one file name (UTF-8).
    static std::string BuildEnvelope(const std::wstring& fileName);

    static constexpr int kMaxPasses = 2;

    // Ends a transfer in flight early (the pool's stop flag); may be null.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

private:
    CScholarSoapClient m_client;
    const std::atomic<bool>* m_stop = nullptr;
};

class DLiteratureServer;

// The pool's worker; one per pool thread.
class DLiteratureServerWork {
public:
    typedef LiteratureSearchRequest* RequestType;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void* pvWorkerParam);
    // The request's task when it is still filed under each of the request's names and no
    // worker holds it; the task is then marked taken.
    std::shared_ptr<LiteratureSearchTask> GetTask(LiteratureSearchRequest* request);

private:
    DLiteratureServer* m_pServer = nullptr;
    Url_QueryService m_query;
};

class DLiteratureServer {
public:
    // Called by the finish step with every finished task, under the server's lock; the
    // command server passes its observer fan-out (which takes the observer lock).
    using FinishNotify = std::function<void(const std::shared_ptr<LiteratureSearchTask>&)>;

    DLiteratureServer();
    ~DLiteratureServer();
    DLiteratureServer(const DLiteratureServer&) = delete;
    DLiteratureServer& operator=(const DLiteratureServer&) = delete;

    void SetFinishNotify(FinishNotify notify);

    // Starts the pool (three workers).
    bool Start();
    // Shuts the pool down (queued requests are still served), then empties the registry.
    void Stop();

    // Command 56: registers the names not registered yet in one new task that records the
    // requesting connection, and queues one request for them. False when the set is empty or
    // the command id is not 56.
    BOOL AddFileSearchTask(const std::set<std::wstring>& names, const std::wstring& text,
                           int32_t connection, int32_t commandId, int32_t value);

    // The finish step: releases the task, settles its candidates and calls the notify; the
    // task's names leave the registry, so a later request looks them up afresh.
    int OnTaskFinish(std::shared_ptr<LiteratureSearchTask> task);
    // Cancels the task filed under the task's file name while a worker holds it.
    int StopTaskByFileName(const std::shared_ptr<LiteratureSearchTask>& task);

    const std::atomic<bool>* StopFlag() const { return m_pool.StopFlag(); }
    // For the worker and tests.
    CRITICAL_SECTION& Lock() { return m_lock; }
    std::map<std::wstring, std::shared_ptr<LiteratureSearchTask>>& TaskMap() { return m_mapTasks; }
    size_t RegisteredCount();

private:
    CRITICAL_SECTION m_lock;
    std::map<std::wstring, std::shared_ptr<LiteratureSearchTask>> m_mapTasks;
    CTaskServerPool<DLiteratureServerWork> m_pool{3};
    FinishNotify m_notify;
};
