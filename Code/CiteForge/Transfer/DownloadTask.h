#pragma once
// Hands full-text downloads to the download service.
//
// A task is a small XML document: root "UserName" (attribute sUserName), one "VunGuid"
// (attribute sVunGuid) and one "LiterGuid" element per literature GUID, in the set's order,
// with no declaration and no white space between elements.
//
// AddDownloadTask: when the service runs (its mutex "Global\FetchHub.exe" exists) and its
// window (class "CSimpleFrame", title "下载管理") is there, the task goes to its notify port
// 9530: one text of all GUIDs, or with more than 30 GUIDs one text per 30 in set order (one
// text must fit one receive of the service). Otherwise the service's program is started
// from the programs' folder, when it is there, with the task of all GUIDs as its command
// line. The caller does not look at the outcome; TaskTexts tells what would be sent.

#include <set>
#include <string>
#include <vector>

namespace DownloadLiterature {

constexpr size_t kGuidsPerText = 30;

// The task document; the empty text when it cannot be built.
std::wstring ConstructCmdTxt(const std::wstring& vunGuid, const std::wstring& user, const std::set<std::wstring>& guids);

// The texts sent on the notify port for a task.
std::vector<std::wstring> TaskTexts(const std::wstring& vunGuid, const std::wstring& user,
                                    const std::set<std::wstring>& guids);

// 0 always.
int AddDownloadTask(const std::wstring& vunGuid, const std::wstring& user, const std::set<std::wstring>& guids);

}  // namespace DownloadLiterature
