#pragma once
// The push analysis server (commands 123 to 131): one pending task per unit, folder and push
// type (a second request joins it), analysed by a pool of three threads; the merged items go
// to every client in notification 132.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Code/CloudGate/Services/AnalyPushClient.h"
#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Code/CloudGate/Services/TaskServer.h"

class AnalyPushDataServer;

class AnalyPushDataServerWork {
public:
    typedef AnanlyPushTask* RequestType;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void* pvWorkerParam);

private:
    AnalyPushDataServer* m_server = nullptr;
};

class AnalyPushDataServer : public IPushAnalysisService {
public:
    // Broadcasts notification 132 (items, folder GUID, push type).
    using Notify = std::function<void(const AnanlyPushTask&)>;

    explicit AnalyPushDataServer(Notify notify);
    ~AnalyPushDataServer() override;

    BOOL Start() override;
    BOOL Stop() override;
    int AddAnalysisTask(const std::wstring& unitGuid, const std::wstring& user, const std::wstring& folderGuid,
                        int type) override;
    int AddAnalysisTaskOfKind(int type, const std::wstring& unitGuid, const std::wstring& user,
                              const std::wstring& folderGuid) override;
    int AddMarkedAnalysisTask(const std::wstring& unitGuid, const std::wstring& user,
                              const std::wstring& folderGuid) override;

    int AddPushTask(const std::wstring& unitGuid, const std::wstring& user, const std::wstring& folderGuid, int type);
    void RunTask(AnanlyPushTask* key);
    bool CompleteTask(const std::shared_ptr<AnanlyPushTask>& task);
    size_t PendingTasks();

private:
    std::shared_ptr<AnanlyPushTask> Find(AnanlyPushTask* key);

    Notify m_notify;
    CRITICAL_SECTION m_cs;
    std::map<std::wstring, std::map<std::wstring, std::map<int32_t, std::shared_ptr<AnanlyPushTask>>>> m_tasks;
    CTaskServerPool<AnalyPushDataServerWork> m_pool{3};
};
