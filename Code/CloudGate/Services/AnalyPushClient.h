#pragma once
// The relation and recommendation requests of the push analysis: a record's references
// ("refer", 10 items), citing literature ("citation", 20) or recommendations ("recommend",
// 10, completed from every database when fewer came), signed like the push requests; and the
// analysis of one folder's records with the one-day refresh rule.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Code/CloudGate/Services/Url_TrelOdata.h"
#include "Header/Records/SharedRecords.h"

struct AnanlyPushTask {
    std::wstring sVunGuid;
    std::wstring sUser;
    int32_t nType = 1;
    std::wstring sFolderGuid;
    std::vector<std::shared_ptr<SAnalyPushData>> vecItems;
};

// The merge of an analysis: each record's results are compared with the items of the records
// before it (title, creator, source and year, without regard to case); a match raises the
// first such item's count, else a new item of count 1 is appended. One record's results are
// never compared with each other.
class CPushMerge {
public:
    explicit CPushMerge(std::vector<std::shared_ptr<SAnalyPushData>>& items) : m_items(items) {}
    void Add(const PushList& results);

private:
    static std::wstring Key(const std::wstring& title, const std::wstring& creator, const std::wstring& source,
                            const std::wstring& year);

    std::vector<std::shared_ptr<SAnalyPushData>>& m_items;
    std::unordered_map<std::wstring, size_t> m_known;  // first index of each key
};

class AnalyPushClient {
public:
    explicit AnalyPushClient(const STransferStop* stop = nullptr) : m_stop(stop) {}

    // Fills `results` (cleared first) for types 1, 2 and 8; other types fetch nothing. True
    // when the first answer arrived and was read.
    bool QueryPushData(const std::wstring& fileName, std::wstring& dbCode, int32_t type, PushList& results);
    bool SendPushRequest(const std::wstring& fileName, const std::wstring& range, int32_t type, int start,
                         int length);
    // Appends the rows of the last answer; `length` receives its "Count" when it has one.
    bool ParsePushResult(PushList& results, int& length);
    static bool ParsePushText(const std::string& reply, PushList& results, int& length);

    // Merges the folder's records into the task's items; false without a task.
    bool AnalyzeTask(AnanlyPushTask& task);

    // Whether data stored at the local time `stored` ("%d-%d-%d %d:%d:%d") is due at the local
    // time `now` (same form): 24 whole hours or more have passed, or no date can be read.
    static bool NeedRefresh(const std::wstring& stored, const std::wstring& now);
    static bool NeedRefresh(const std::wstring& stored);

private:
    CSignedPushRequest m_request;
    const STransferStop* m_stop;
};
