#include "Code/FetchHub/DownloadWnd.h"

#include "Code/FetchHub/ServiceTrace.h"

namespace fetchhub {

void DownloadWnd::AddDownloadTask(const std::set<std::wstring>& guids, const std::wstring& vunGuid,
                                  const std::wstring& user) {
    std::wstring list;
    for (const auto& g : guids) {
        if (!list.empty()) list += L',';
        list += g;
    }
    Trace({L"task", user, vunGuid, list});
    m_tasks.push_back({guids, vunGuid, user});
}

}  // namespace fetchhub
