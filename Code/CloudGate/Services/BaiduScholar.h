#pragma once
// Baidu Scholar search: one result page fetched on the worker's CHttpSession and read into
// records by the class names of the scholar-search configuration. Across the pages of one
// task the session gathers the records, so that after the last page the task holds all
// records of its range. Texts are cut in the Chinese code page 936, as the page layout rules
// count bytes of that encoding.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Code/CloudGate/Services/HttpSession.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "Header/Records/LiteratureInfo.h"

// A search of command 15 of type 0, 1 or 2.
struct PushLiteratureTask {
    std::wstring sQuery;
    int32_t nCurOffset = 0;
    int32_t nStart = 0;
    int32_t nEnd = 0;
    int32_t nPageSize = 50;
    int32_t nTotal = 0;
    int32_t nType = 0;
    std::vector<std::shared_ptr<SLiteratureInfo>> vecResults;
};

// The class names of the result page, read once from the scholar-search configuration.
struct SBaiduPageClasses {
    std::wstring resultId, searchNums, title, authorsYear, abstractText, keyword, time;
    static SBaiduPageClasses FromConfiguration();
};

// Fetches and parses the page at the task's nCurOffset; the task's vecResults then holds every
// record gathered for it so far, nTotal the hit count. True when the task's range is complete.
bool SearchBaiduScholar(CHttpSession& session, PushLiteratureTask& task, const STransferStop* watch = nullptr);
// Appends the records of one page (text in the ANSI code page) to `out`; always 0.
int ParseBaiduScholarPage(CHttpSession& session, const std::string& page,
                          std::vector<std::shared_ptr<SLiteratureInfo>>& out);
int ParseBaiduScholarPage(CHttpSession& session, const std::wstring& page, const SBaiduPageClasses& classes,
                          std::vector<std::shared_ptr<SLiteratureInfo>>& out);
