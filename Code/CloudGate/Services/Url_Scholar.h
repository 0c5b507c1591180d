#pragma once
// Url_Scholar: the title and keyword queries of the scholar query service, completed by the
// metadata service's record for the stored record's database code and file name. One object
// per worker thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/ServerNotify.h"
#include "Code/CloudGate/Services/ScholarSoap.h"

class ILoginService;
// The log-in service of the moment (the command server may replace its services).
using LoginLookup = std::function<ILoginService*()>;

// Where the stored literature records are read and written (the data server through
// Switchboard in the program).
class ILiteratureRecordStore {
public:
    virtual ~ILiteratureRecordStore();
    // 0 on success; `record` stays empty when there is none.
    virtual int GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                  const std::wstring& user, const std::wstring& literGuid) = 0;
    // 0 on success.
    virtual int UpdateLiteratureInfo(std::shared_ptr<SLiteratureInfo> record, const std::wstring& vunGuid,
                                     const std::wstring& user) = 0;
};

// The store of the process: ISwitchboard::Instance (GetLiteratureInfo with -1, -1;
// UpdateLiteratureInfo with an empty text).
std::shared_ptr<ILiteratureRecordStore> SwitchboardRecordStore();

class Url_Scholar {
public:
    enum EQueryKind { kByStoredTitle = 0, kByKeyword = 1 };

    Url_Scholar(std::shared_ptr<ILiteratureRecordStore> store, LoginLookup login);
    Url_Scholar(const Url_Scholar&) = delete;
    Url_Scholar& operator=(const Url_Scholar&) = delete;

    // Fills `out` (the task's own vecResults in every caller); always 1.
    int Query(const std::shared_ptr<LiteratureSearchTask>& task, std::vector<std::shared_ptr<SLiteratureInfo>>& out,
              int kind);
    // Completes the results of a title look-up (`results`, the list Query filled) from the
    // metadata service by the stored record's database code and file name.
    void QueryAgain(const std::shared_ptr<LiteratureSearchTask>& task,
                    std::vector<std::shared_ptr<SLiteratureInfo>>& results);

    // The request body for a text: title form (nQueryForm != 0) or keyword form.
    static std::string BuildEnvelope(const std::wstring& text, int queryForm);
    // The where condition of the two forms, the text quoted.
    static std::wstring WhereCondition(const std::wstring& text, int queryForm);

    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

private:
    std::shared_ptr<ILiteratureRecordStore> m_store;
    LoginLookup m_login;
    CScholarSoapClient m_client;
    const std::atomic<bool>* m_stop = nullptr;
};
