#pragma once
// The push services: a record's references, citing literature, similar literature and reader
// recommendations, fetched with signed GETs ("app_id:pelago", "timestamp:<t>", "sign:<Sha1Hex
// of the request's words under the application key>") and read from their JSON tables of
// rows and cells into SPushLiterature items.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "Header/Records/SharedRecords.h"

using PushList = std::vector<std::shared_ptr<SPushLiterature>>;

// One push-literature task (command 63).
struct PushTask {
    std::wstring sVunGuid;
    std::wstring sUser;
    std::wstring sLiterGuid;
    // The lists found, by push type (1, 2, 4, 8); a type is present only with items.
    std::map<int32_t, PushList> mapPushLiterature;
    // The types whose answer arrived and was read (an empty list included): only these
    // replace what is stored.
    std::set<int32_t> setAnswered;
    int32_t uType = 0;
};

// One signed GET of the push services. The sign text is "timestamp=<t>&appid=pelago&appkey=
// <key>&ip=&location=&mobile=&did=" followed by `signTail`; the key is never sent.
class CSignedPushRequest {
public:
    CSignedPushRequest() = default;
    ~CSignedPushRequest();
    CSignedPushRequest(const CSignedPushRequest&) = delete;
    CSignedPushRequest& operator=(const CSignedPushRequest&) = delete;

    // True when the transfer completed (whatever the HTTP status); the body in Reply().
    bool Perform(const std::wstring& url, const std::string& signTail, const STransferStop* stop = nullptr);
    const std::string& Reply() const { return m_reply; }

    static std::string SignText(const std::string& timestamp, const std::string& signTail);

private:
    static size_t OnWriteData(char* data, size_t size, size_t count, void* self);

    void* m_headers = nullptr;
    std::string m_reply;
};

// Sets the field of a pushed item that a cell name selects (Title, Creator, Source,
// TableName, FileName, Year, Issue, Volume, DownloadedTimes, CitedTimes; any letter case);
// false for other names.
bool SetPushCell(SPushLiterature& item, const std::wstring& name, const std::wstring& value);

// The application id of the signed requests.
extern const char* const kPushAppId;

class Url_TrelOdata {
public:
    // Page size of the lists.
    static constexpr int kPage = 20;
    // The most items the second reference request asks for.
    static constexpr int kMostMoreReferences = 480;

    explicit Url_TrelOdata(const STransferStop* stop = nullptr) : m_stop(stop) {}

    // The whole fetch of a task: false when the record cannot be read or its link gives no
    // file name.
    bool Request(PushTask& task);
    // The lists of the types set in `type`; the code is upper-cased and may be cleared.
    bool GetArticle(const std::wstring& fileName, std::wstring& dbCode, int32_t type,
                    std::map<int32_t, PushList>& lists, std::set<int32_t>& answered);
    // One signed request; `url` receives the address used.
    bool GetRelationArtical(std::wstring& url, const std::wstring& fileName, const std::wstring& dbCode,
                            int32_t type, int start, int length);
    // Appends the rows of the last answer; `count` receives its "Count". False for an empty
    // answer, one that is not JSON or one that declares an error.
    bool ParseJson(PushList& items, int& count);
    static bool ParseJsonText(const std::string& reply, PushList& items, int& count);

private:
    CSignedPushRequest m_request;
    const STransferStop* m_stop;
};
