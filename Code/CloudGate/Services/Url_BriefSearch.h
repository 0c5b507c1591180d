#pragma once
// Url_BriefSearch: a title search of the maker's literature search site, the way a browser
// makes it: the search handler registers the search and answers a page name (cookies of the
// session kept in a cookie file of this search only), the brief result page is fetched and its
// result table read, and each found row is completed from another service. One object per
// search, on one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Code/CloudGate/Services/Url_Scholar.h"
#include "Header/Records/LiteratureInfo.h"

// A queued title search of command 163.
struct VemoSearchTask {
    std::wstring sTitle;
    int32_t nFirst = 1;
    int32_t nSecond = 50;
    std::vector<std::shared_ptr<SLiteratureInfo>> vecResults;
    int32_t nState = 0;
};

// The UTC time as milliseconds since 1970 ("%ld" seconds and "%03d" milliseconds); empty when
// the clock reads a date before 1970 or out of range.
std::wstring MakeTimeStamp();
std::wstring MakeTimeStamp(const SYSTEMTIME& utc);

class Url_BriefSearch {
public:
    explicit Url_BriefSearch(LoginLookup login);
    ~Url_BriefSearch();
    Url_BriefSearch(const Url_BriefSearch&) = delete;
    Url_BriefSearch& operator=(const Url_BriefSearch&) = delete;

    // Command 162: the found rows completed from the metadata service. False only when the
    // time stamp cannot be made.
    bool Search(const std::wstring& title, std::vector<std::shared_ptr<SLiteratureInfo>>& records);
    // Command 163: the task's results become what the query service finds for the rows' file
    // names.
    bool SearchTask(const std::shared_ptr<VemoSearchTask>& task);

    // One record per result row of the page (sLink and sFileName only).
    static void ParseResultPage(const std::wstring& page, std::vector<std::shared_ptr<SLiteratureInfo>>& records);
    // This search's cookie file (its folder is made on first use and removed with the object).
    const std::wstring& CookieFilePath();

private:
    void RequestPageName(const std::wstring& title, std::wstring& key);
    // Fetches the brief page; true when the transfer succeeded (the body is in m_page).
    bool FetchBriefPage(const std::wstring& url);

    LoginLookup m_login;
    std::string m_page;
    std::string m_handlerAnswer;
    std::wstring m_cookieFolder;
    std::wstring m_cookieFile;
};
