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
//   "CSimpleFrame", title "下载管理", looked for up to kFrameWaitMs while the service may still
//   be starting): the task goes to its notify port 9530, one text of all GUIDs, or with more
//   than 30 GUIDs one text per 30 in set order (one text must fit one receive of the service);
//   a text the port refuses is tried again for kFrameWaitMs (the port may not listen yet);
// - the service runs without its window after that wait, or its port refuses a text: the
//   service's processes of this account in the programs' folder are ended, and once they have
//   gone (terminated ones included) it is started again;
// - the service does not run: it is started;
// - started means: the programs' folder's "FetchHub" (when there) with a task of the first
//   kCommandLineGuids GUIDs as its whole command line (the system bounds the length of one
//   argument); the GUIDs after those go to the new service's port, in texts of 30, once its
//   window is up (waited for kStartedFrameWaitMs at most; what cannot be sent is logged).
// The caller does not look at the outcome; TaskTexts tells what would be sent.

#include <set>
#include <string>
#include <vector>

namespace DownloadLiterature {

constexpr size_t kGuidsPerText = 30;
constexpr size_t kCommandLineGuids = 500;
constexpr unsigned kFrameWaitMs = 5000;
constexpr unsigned kStartedFrameWaitMs = 30000;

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
