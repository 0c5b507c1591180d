#pragma once
// LiteratureServer: the literature search (command 1) and update (command 3) server. Every
// look-up is a task in a two-level map (unit GUID, literature GUID), run on a pool of one
// LiteratureServerWork; finished tasks go to the command server's observers (notification 2
// to searching clients; the compare dialog for update tasks). It keeps the update report.
//
// Locks: m_lock is recursive. Observers run under the command server's observer lock and may
// call DeleteTask and SaveLiterature (observer lock, then m_lock); code that holds m_lock
// never takes the observer lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Code/CloudGate/Resources/ServerNotify.h"
#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "Code/CloudGate/Services/Url_Scholar.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/System/Sync.h"

class LiteratureServer;

struct SUpdateTaskReport {
    int32_t nPending = 0;
    int32_t nSucceeded = 0;
    int32_t nFailed = 0;
};

class LiteratureServerWork {
public:
    typedef LiteratureSearchRequest* RequestType;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void*) {}
    // The request's task when no worker holds it; it is then marked taken.
    std::shared_ptr<LiteratureSearchTask> GetTask(LiteratureSearchRequest* request);
    // Narrows the task's candidates against its stored record; the list is replaced under the
    // server's lock, so readers of the task never see it half-written.
    bool FilterLiterature(const std::shared_ptr<LiteratureSearchTask>& task);

private:
    LiteratureServer* m_pServer = nullptr;
    std::unique_ptr<Url_Scholar> m_scholar;
};

class LiteratureServer : public IZyDataNotice, public ILiteratureService {
public:
    using FinishNotify = std::function<void(const std::shared_ptr<LiteratureSearchTask>&)>;

    // `notify` is the command server's observer fan-out (it takes the observer lock);
    // `login` looks metadata up by file name.
    LiteratureServer(std::shared_ptr<ILiteratureRecordStore> store, LoginLookup login, FinishNotify notify);
    ~LiteratureServer() override;
    LiteratureServer(const LiteratureServer&) = delete;
    LiteratureServer& operator=(const LiteratureServer&) = delete;

    // ILiteratureService
    BOOL Start() override;
    BOOL Stop() override;
    void GetLiteratureSearchResult(const std::wstring& unitGuid, const std::wstring& user,
                                   const std::wstring& literatureGuid, RecordList<SLiteratureInfo>& out) override;
    int AddLiteratureSearchTask(const std::wstring& unitGuid, const std::wstring& user,
                                TextSet literatureGuids, SOCKET requester, int type, int flag) override;

    std::shared_ptr<LiteratureSearchTask> GetTask(const std::wstring& vunGuid, const std::wstring& literGuid);
    // Holds a task as a finished search leaves it (its keys, clients and candidates set), in
    // place of any task of the same record, and counts it as an update when it has update
    // clients; for hosts that replay one. Nothing is queued.
    void HoldFinishedTask(const std::shared_ptr<LiteratureSearchTask>& task);
    // Removes the entry only when it is this very task (a stale task never erases a newer one).
    int DeleteTask(const std::shared_ptr<LiteratureSearchTask>& task);
    std::shared_ptr<LiteratureSearchTask> GetNextUpdateDBTask();
    // Writes the record for the task; 1 when written, 0 when the task is no longer current
    // or the data server refused the write (counted as failed).
    int SaveLiterature(const std::shared_ptr<LiteratureSearchTask>& task, std::shared_ptr<SLiteratureInfo> record);
    // Ends a task that could not be saved (its stored record is unreadable): counted as failed.
    int DropFailedTask(const std::shared_ptr<LiteratureSearchTask>& task);
    int GetUpdateTaskReport(SUpdateTaskReport& report);
    int ClearUpdateTaskReport();
    int Lock();
    int Unlock();
    int OnTaskFinish(std::shared_ptr<LiteratureSearchTask> task);

    // IZyDataNotice
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;
    void OnDeleteLiteratureNotice(Text literGuid, Text vunGuid, Text, Text) override;

    ILiteratureRecordStore& Store() { return *m_store; }
    const std::shared_ptr<ILiteratureRecordStore>& StorePtr() const { return m_store; }
    const LoginLookup& Login() const { return m_login; }
    const std::atomic<bool>* StopFlag() const { return m_pool.StopFlag(); }
    CRITICAL_SECTION& CriticalSection() { return m_lock; }

private:
    using TaskMap = std::map<std::wstring, std::map<std::wstring, std::shared_ptr<LiteratureSearchTask>>>;
    void Queue(const std::wstring& vunGuid, const std::wstring& user, const std::wstring& literGuid);

    CTaskServerPool<LiteratureServerWork> m_pool{1};
    CRITICAL_SECTION m_lock;
    TaskMap m_mapTasks;
    volatile int32_t m_nUpdateTotal = 0;
    volatile int32_t m_nUpdateSucceeded = 0;
    std::shared_ptr<ILiteratureRecordStore> m_store;
    LoginLookup m_login;
    FinishNotify m_notify;
};
