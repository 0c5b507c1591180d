#pragma once
// The transfer state one thread of the scholar search pool keeps: one libcurl handle made once
// with its options, the text of the page being received (ANSI code page), the records of the
// current search and its paging numbers. Made in place inside its owner, never copied.

#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

class CHttpSession {
public:
    CHttpSession();
    ~CHttpSession();
    CHttpSession(const CHttpSession&) = delete;
    CHttpSession& operator=(const CHttpSession&) = delete;

    // libcurl write callback (user data: the session); always takes the whole delivery.
    static size_t OnWriteData(char* data, size_t size, size_t count, void* self);

    void* m_curl = nullptr;  // CURL*
    std::vector<std::shared_ptr<SLiteratureInfo>> m_results;
    int m_lastResultNo = 0;
    std::string m_response;
    int m_firstWantedNo = 0;
    int m_pageSize = 0;
    int m_startNo = 0;
    int m_endNo = 0;
    int m_totalFound = 0;
    int m_totalSeen = 0;

private:
    // Bytes of a UTF-8 character split between two deliveries, joined with the next one.
    std::string m_pendingUtf8;
};
