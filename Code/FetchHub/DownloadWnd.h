#pragma once
// DownloadWnd: the frame's task-list child. For now it only records what it is handed: each
// task is traced as "task USER UNIT GUID,GUID,..." (GUIDs in set order) and kept.

#include <set>
#include <string>
#include <vector>

#include "Platform/Window/WindowImpl.h"

namespace fetchhub {

struct DownloadTask {
    std::set<std::wstring> guids;
    std::wstring vunGuid;
    std::wstring user;
};

class DownloadWnd : public CWindowImpl<DownloadWnd> {
public:
    DECLARE_WND_CLASS_EX(L"DownloadWnd", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(DownloadWnd)
    END_MSG_MAP()

    void AddDownloadTask(const std::set<std::wstring>& guids, const std::wstring& vunGuid, const std::wstring& user);
    const std::vector<DownloadTask>& Tasks() const { return m_tasks; }

private:
    std::vector<DownloadTask> m_tasks;
};

}  // namespace fetchhub
