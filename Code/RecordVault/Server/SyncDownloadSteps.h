#pragma once
// The download pass of the web sync: the steps a download worker runs for its task, one per
// task kind, and the chain of kinds that makes a pass.
//
//   -1 start    -> 1 units, 128 attachment records
//    1 units    -> 2 folders
//    2 folders  -> 8 literature, 16 reading states, 4 folder links, then per unit of the user
//                  (chain order, recycled ones too) 64 labels and 32 notes
//    4 links    -> 256 literature files
//   32 notes    -> 1024 note files of the same unit
//
// A record step asks the web service (through INetCourier, with the sync user's login time and
// the last successful pass's time), merges what it got (DBClient's web merges) and tells every
// client what changed, by the merge's change codes. Paged kinds ask their count first and then
// pages of 400 from page 1; an empty page while records are still expected fails the step. A
// count above 10000 (not for attachment records) sets the pass's reload flag: no notice per
// record for the rest of the pass, and the main program reloads at its end.
//
// A failed record step drops the tasks that still wait and marks the pass unsuccessful (the
// last sync time stays); a failed file step does neither. Both tell the main program (10201
// "获取数据出现异常") and empty the table of links waiting for their rows. A web code 302
// suspends the download side (10198 with 0 to the main program when the task's user is still
// the sync user).
//
// The file steps wait until the pass's attachment-record step has ended (CSyncGate) and then
// compare each literature's local file with its newest attachment record: the same MD5 is left
// alone, a newer local file is queued for upload, an older one is copied to the user's
// "BackUp" folder and replaced by the server's, a missing one is downloaded, one never
// uploaded is queued for upload. Every target lies in the user's own folder: a name from a
// web record that would leave it is refused and logged.
//
// Pacing, from section "Sync" of <root>/SyncSettings.ini: "DownloadPause" milliseconds (default
// 10) before every task and every announced record, and after every merged note.

#include <memory>
#include <string>

#include "Header/Records/SharedRecords.h"

class WebSyncDownload;

// Kinds of download tasks.
enum : int32_t {
    kDownloadStart = -1,
    kDownloadVun = 1,
    kDownloadCategory = 2,
    kDownloadCategoryLitera = 4,
    kDownloadLiterature = 8,
    kDownloadReaderInfo = 16,
    kDownloadNote = 32,
    kDownloadLabel = 64,
    kDownloadAdjunctInfo = 128,
    kDownloadAdjunctFile = 256,
    kDownloadNoteAdjunctFile = 1024,
};

inline constexpr int kDownloadPageSize = 400;
inline constexpr int kReloadThreshold = 10000;
// A web failure without a code of its own.
inline constexpr int kWebErrNoCode = 0x20001F75;
inline constexpr const wchar_t* kDownloadFailedText = L"获取数据出现异常";

// The body of a download worker's run: the task's step, its successors on success, the
// failure's consequences otherwise, and last the task erased from the side's list.
void SettleDownloadTask(WebSyncDownload& side, const std::shared_ptr<TaskDownload>& task);
// Queues the successors of a finished task; -1 when a task GUID could not be made.
int DoNextDownload(WebSyncDownload& side, const TaskDownload& task);
// 0 when the web service reported success; else 302 (the side suspended), the web's code, or
// kWebErrNoCode.
int CheckWebResult(WebSyncDownload& side, const std::shared_ptr<SWebApiResult>& result, const TaskDownload& task);

// "DownloadPause" of the settings, in milliseconds.
int SyncDownloadPause();

// The steps; 0 on success, else the error that ends the step.
int DownLoadVun(WebSyncDownload& side, TaskDownload& task);
int DownLoadCategory(WebSyncDownload& side, TaskDownload& task);
int DownLoadCategoryLitera(WebSyncDownload& side, TaskDownload& task);
int DownLoadLiterature(WebSyncDownload& side, TaskDownload& task);
int DownLoadLiteraReaderInfo(WebSyncDownload& side, TaskDownload& task);
int DownLoadNote(WebSyncDownload& side, TaskDownload& task);
int DownLoadLabel(WebSyncDownload& side, TaskDownload& task);
int DownloadAdjunctInfo(WebSyncDownload& side, TaskDownload& task);
int DownLoadAdjunctFile(WebSyncDownload& side, TaskDownload& task);
int DownLoadNoteAdjunctFile(WebSyncDownload& side, TaskDownload& task);

// The attachment-record gate: closed while an attachment-record step runs. The owner (that
// step) closes it on creation and opens it when it goes, whatever the step's outcome; the file
// steps wait on it, without a time-out, only when it was ever made.
class CSyncGate {
public:
    explicit CSyncGate(bool owner);
    ~CSyncGate();
    CSyncGate(const CSyncGate&) = delete;
    CSyncGate& operator=(const CSyncGate&) = delete;
    void Wait();
    void Release();

private:
    bool m_owner;
};

// The file's last write as "%04d-%02d-%02d %02d:%02d:%02d" in the web service's time (China
// time, UTC+8), so that it compares with the server's times in one time base; empty when the
// file does not exist.
std::wstring GetFileModifyTime(const std::wstring& path);
// A server time text ("T" or "/" allowed) as seconds since 1970 UTC; false when it does not parse.
bool ServerTimeToUtc(const std::wstring& text, long long& seconds);
// The backup of a literature file: <sync path><user>\BackUp\<name>(YYYY-MM-DD)<ext> for the
// day's first, then <name>(YYYY-MM-DD)_HHMMSS<ext> (and _2, _3 ... after that) so that a later
// backup never overwrites an earlier one; the backup folder is created when missing.
std::wstring MakeBackupPath(const std::wstring& path, const std::wstring& user);
// True when the path lies inside the user's own folder of the data folder.
bool InsideUserFolder(const std::wstring& user, const std::wstring& path);
