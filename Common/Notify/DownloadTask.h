#pragma once
// Hands full-text downloads to the download service (FetchHub), for every program that
// queues downloads.
//
// A task is a small XML document built with the XML writer: root "UserName" (attribute
// sUserName), one "VunGuid" (attribute sVunGuid) and one "LiterGuid" element per literature
// GUID, in the set's order, with no declaration and no white space between elements.
//
// AddDownloadTask:
// - literature GUIDs that are not in GUID form (hex digits, '-', '{', '}'; 1 to 64
//   characters) are left out and logged;
// - the service runs (its mutex "Global\FetchHub.exe" exists) with its window (class
//   "CSimpleFrame", title "下载管理"): the task goes to its notify port 9530, one text of all
//   GUIDs, or with more than 30 GUIDs one text per 30 in set order (one text must fit one
//   receive of the service);
// - the service runs without its window, or its port refuses a text: the service's processes
//   of this account in the programs' folder are ended and it is started again;
// - the service does not run: it is started;
// - started means: the programs' folder's "FetchHub" (when there) with the task of all GUIDs
//   as its whole command line.
// The caller does not look at the outcome; TaskTexts tells what would be sent.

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

// Whether a literature GUID has the form of one.
bool IsGuidForm(const std::wstring& guid);

// 0 always.
int AddDownloadTask(const std::wstring& vunGuid, const std::wstring& user, const std::set<std::wstring>& guids);

}  // namespace DownloadLiterature
