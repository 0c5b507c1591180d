#pragma once
// The feedback client: posts a user's feedback as a small XML document to the feedback
// service (HostBook "FeedBack") and reads the service's verdict.

#include <mutex>
#include <string>

#include "Header/Records/SharedRecords.h"

class CFeedBackClient {
public:
    // Prepares the request: the address is read once, here.
    CFeedBackClient();
    ~CFeedBackClient();
    CFeedBackClient(const CFeedBackClient&) = delete;
    CFeedBackClient& operator=(const CFeedBackClient&) = delete;

    // Posts the feedback and stores the verdict in info.nResult (-1 without one) and
    // info.sMessage (empty without one); always 1. Posts are serialised.
    int PostFeedBack(SFeedBackInfo& info);

    // The document posted for a feedback (UTF-8).
    std::string BuildDocument(const SFeedBackInfo& info) const;
    // Reads the verdict of a reply into the record (v="..." and msg="..."/>).
    static void ParseVerdict(const std::wstring& reply, SFeedBackInfo& info);

    std::wstring m_strVersion = L"3.3.0.0";

private:
    std::mutex m_lock;
    void* m_curl = nullptr;     // CURL*
    void* m_headers = nullptr;  // curl_slist*
    std::string m_url;
    std::string m_reply;
};
