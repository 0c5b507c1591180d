#pragma once
// PubmedClient: a PubMed search through NCBI's E-utilities: esearch for the hit count and the
// result set kept on the history server (WebEnv), then efetch of one range as PubMed XML,
// read into records. One client per worker thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Code/CloudGate/Services/TaskServer.h"
#include "Header/Records/LiteratureInfo.h"

class PubmedClient {
public:
    enum EResult { kDone = 0, kEmpty = 1, kNotXml = 2, kTransferFailed = 3 };

    PubmedClient() = default;
    ~PubmedClient();
    PubmedClient(const PubmedClient&) = delete;
    PubmedClient& operator=(const PubmedClient&) = delete;

    int Search(std::vector<std::shared_ptr<SLiteratureInfo>>& out, int32_t& total, const std::wstring& query,
               int32_t first, int32_t count);
    int ParseSearchResult(int64_t& count, std::wstring& webEnv);
    int ParseArticleSet(std::vector<std::shared_ptr<SLiteratureInfo>>& out);

    // The esearch address for a query (HostBook "PubmedSearch", asking for the history
    // server even where the configured value does not) and the efetch address of a range.
    static std::string SearchUrl(const std::wstring& query);
    static std::string FetchUrl(const std::wstring& webEnv, int32_t first, int32_t count);

    void SetResponse(std::string text) { m_response = std::move(text); }
    void SetStopFlag(const std::atomic<bool>* stop) { m_watch.stop = stop; }

private:
    void OpenRequest(const std::string& url);
    int Perform(const std::string& url);
    static size_t OnWriteData(char* data, size_t size, size_t count, void* self);

    void* m_curl = nullptr;  // CURL*
    std::string m_response;
    STransferStop m_watch;
};
