#pragma once
// Usage statistics: queued usage records posted, one after another, by a pool of one thread to
// the address under the configuration key "PelagoAction". Outcomes are ignored.

#include <string>

#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/System/ThreadPool.h"

class OperationCollectWork {
public:
    typedef SOperationTask* RequestType;

    OperationCollectWork();
    ~OperationCollectWork();
    OperationCollectWork(const OperationCollectWork&) = delete;
    OperationCollectWork& operator=(const OperationCollectWork&) = delete;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void* pvWorkerParam);

    // Builds the record of one task and posts it synchronously; always 1.
    int SendRecord(const SOperationTask& task);
    // "V=%s&M=%s&u=%s&opr=%d&obj=%s" in UTF-8.
    static std::string BuildRecord(const std::wstring& version, const std::wstring& mac,
                                   const std::wstring& user, const SOperationTask& task);
    static int GetMacAddress(std::wstring& mac);

private:
    int InitCurl();

    void* m_curl = nullptr;
    std::wstring m_mac;
    std::wstring m_version;
};

// The login name the records carry: the remembered login, else the download account's name.
std::wstring ReadDownloadUserName(const std::wstring& loginName);
std::wstring UsageRecordUser();

class OperationCollect : public IOperationCollectService {
public:
    OperationCollect();
    ~OperationCollect() override;

    BOOL Start() override;
    BOOL Stop() override { return TRUE; }  // runs until the command server is destroyed
    void AddOperation(int operation, const std::wstring& object) override;
    // Takes ownership of the task.
    int AddTask(SOperationTask* task);

private:
    ATL::CThreadPool<OperationCollectWork> m_pool;
    bool m_started = false;
};
