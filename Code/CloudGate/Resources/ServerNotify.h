#pragma once
// The task record of a literature look-up, the request record the look-up pools queue, and the
// observer interface of finished look-ups.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

// A literature look-up, always held through std::shared_ptr. Shared by the literature search
// server, the downloaded-file metadata server (command 56), the scholar search (request type
// 3) and the title look-up.
struct LiteratureSearchTask {
    // 0 while no worker holds the task; 1 from the moment a worker takes it. Written only with
    // interlocked exchanges.
    volatile int32_t nBusy = 0;
    // -1 at creation; 1005 means cancelled (interlocked): readers stop their work.
    volatile int32_t nErrorCode = -1;
    std::map<int32_t, std::wstring> mapUpdateClients;  // connection -> user, update requesters
    std::map<int32_t, std::wstring> mapSearchClients;  // connection -> user, told when done
    std::wstring sVunGuid;
    std::wstring sUser;  // the request's text for command 56
    std::wstring sKeyword;
    int32_t nSearchType = 0;
    int32_t nMaxCount = 0;   // total hits the search service reported for the last query
    int32_t nNoReport = 0;
    std::vector<std::shared_ptr<SLiteratureInfo>> vecResults;  // the candidates found
    std::set<std::wstring> setNames;  // titles or file names to look up one by one
    std::wstring sFileName;
    // 0 look-up by title, 1 keyword search, 2 look-up by file name; a task whose mode is 2 is
    // reported as kind 57, any other as kind 2.
    int32_t nMode = 0;
    std::wstring sLiterGuid;
    int32_t nQueryForm = 1;  // 1 title query, 0 keyword query
};
using SLiteratureSearchTask = LiteratureSearchTask;

// The completion key that the literature look-up pools queue; the worker that receives it
// owns and deletes it.
struct LiteratureSearchRequest {
    std::wstring sVunGuid;
    std::wstring sUser;
    int32_t nReserved = 0;
    std::wstring sFileName;
    std::set<std::wstring> setNames;
    std::wstring sLiterGuid;
    int32_t nQueryForm = 1;
};
using LiteratureRequest = LiteratureSearchRequest;

// Observer of finished literature look-ups (the command server, the record-update compare
// dialog). Called on the worker thread that finished the task, with the command server's
// observer lock held.
class IServerNotify {
public:
    virtual ~IServerNotify();
    // The result is not read.
    virtual int OnSearchFinish(const std::shared_ptr<LiteratureSearchTask>& task) = 0;
};
