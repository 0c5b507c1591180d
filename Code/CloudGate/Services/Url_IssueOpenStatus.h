#pragma once
// The journal status service (SOAP 1.2, HostBook "IssueOpenStatus"): whether a journal is open,
// its picture address, and a journal login that returns an address.

#include <mutex>
#include <string>

#include "Code/CloudGate/Services/ServiceInterfaces.h"

class Url_IssueOpenStatus : public IJournalService {
public:
    Url_IssueOpenStatus();
    ~Url_IssueOpenStatus() override;
    Url_IssueOpenStatus(const Url_IssueOpenStatus&) = delete;
    Url_IssueOpenStatus& operator=(const Url_IssueOpenStatus&) = delete;

    // IJournalService (command 13): GetOpenJournalPicture; command 14: Login.
    int JournalStatusByPYKM(const std::wstring& journalCode, std::wstring& picture) override;
    int Login(const std::wstring& journalCode, const std::wstring& userName, const std::wstring& password,
              std::wstring& address) override;

    // 0 when the journal is open.
    int StatusByPYKM(const std::wstring& journalCode);
    int GetJournalPicture(const std::wstring& journalCode, std::wstring& picture);
    int GetOpenJournalPicture(const std::wstring& journalCode, std::wstring& picture);

    // Readers of the escaped result in an answer body (UTF-8).
    static int ParseUrlResult(const std::string& body, const std::wstring& element, std::wstring& url);
    static int ParseStatusResult(const std::string& body);
    // The request envelope of an operation around its inner text.
    static std::wstring Envelope(const std::wstring& operation, const std::wstring& inner);

    static size_t OnWriteData(char* data, size_t size, size_t count, void* self);

private:
    void Init();
    // The libcurl code of the call; the answer is in m_body.
    int Call(const std::wstring& operation, const std::wstring& inner);

    std::recursive_mutex m_lock;
    void* m_curl = nullptr;     // CURL*
    void* m_headers = nullptr;  // curl_slist*
    std::string m_body;
};
