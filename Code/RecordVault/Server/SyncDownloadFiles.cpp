// The file steps of the download pass: literature full texts and note pictures compared with
// the user's folder and downloaded, backed up or queued for upload; the attachment-record gate.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/SyncDownloadSteps.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/Md5Helper.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Platform/System/Digest.h"
#include "Platform/System/Files.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Format.h"

namespace fs = std::filesystem;

namespace {

// The web service keeps its times in China time.
constexpr long long kWebZoneSeconds = 8 * 3600;

// The attachment-record gate's event: absent until the first attachment-record step.
std::mutex g_gateLock;
// Read, created and signalled under g_gateLock; once created, the same event serves the later
// passes.
HANDLE g_gate = nullptr;

bool FileExists(const std::wstring& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(NativeFilePath(path)), ec);
}

// An empty user name maps to the folder "Default", so paths built here always have a user level.
std::wstring UserComponent(const std::wstring& user) { return SafeComponent(user.empty() ? L"Default" : user); }

}  // namespace

// ---- gate --------------------------------------------------------------------------------

CSyncGate::CSyncGate(bool owner) : m_owner(owner) {
    // Only the owner closes the gate. The event is manual-reset and starts unsignalled, so all
    // waiting file steps pass together once it is set, and it stays open until the next owner
    // resets it.
    if (!m_owner) return;
    std::lock_guard<std::mutex> g(g_gateLock);
    if (!g_gate)
        g_gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    else
        ResetEvent(g_gate);
}

// Opening the gate in the destructor covers every return of the owning step, failures included;
// otherwise the file steps would wait without end.
CSyncGate::~CSyncGate() { Release(); }

void CSyncGate::Wait() {
    // The handle is copied under the lock but waited for outside it, since Release needs the same
    // lock to signal the event. With no event yet there is nothing to wait for and the call
    // returns at once.
    HANDLE gate;
    {
        std::lock_guard<std::mutex> g(g_gateLock);
        gate = g_gate;
    }
    if (gate) WaitForSingleObject(gate, INFINITE);
}

void CSyncGate::Release() {
    if (!m_owner) return;
    // Cleared first, so a second Release, such as the destructor's after an explicit one, cannot
    // open a gate that another owner has closed since.
    m_owner = false;
    std::lock_guard<std::mutex> g(g_gateLock);
    if (g_gate) SetEvent(g_gate);
}

// ---- times, paths ------------------------------------------------------------------------

bool ServerTimeToUtc(const std::wstring& text, long long& seconds) {
    // Brings the accepted spellings to one form: a "T" between date and time becomes a space and
    // slashes become hyphens, which is what the scan pattern expects.
    std::wstring t = text;
    for (wchar_t& c : t) {
        if (c == L'T') c = L' ';
        if (c == L'/') c = L'-';
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const int n = std::swscanf(t.c_str(), L"%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    // Three fields are enough: a date without a time counts as midnight. Second 60 is let through
    // for leap seconds. On failure the caller's seconds stay untouched.
    if (n < 3 || y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60)
        return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC although they are China time, so the 8 hours come off:
    // 08:00:00 on the web side is 00:00:00 UTC of the same day.
    seconds = static_cast<long long>(timegm(&tm)) - kWebZoneSeconds;
    return true;
}

std::wstring GetFileModifyTime(const std::wstring& path) {
    struct stat st {};
    if (::stat(NativeFilePath(path).c_str(), &st) != 0) return std::wstring();
    // Shifting the time first and then using gmtime_r gives China wall-clock time whatever zone
    // the machine is set to. It is the reverse of the step in ServerTimeToUtc.
    time_t web = static_cast<time_t>(st.st_mtime + kWebZoneSeconds);
    std::tm tm{};
    gmtime_r(&web, &tm);
    return vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                               tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::wstring MakeBackupPath(const std::wstring& path, const std::wstring& user) {
    const std::wstring folder = GetSyncPathIni() + UserComponent(user) + L"\\BackUp\\";
    EnsureFolder(folder);
    size_t cut = path.find_last_of(L"\\/");
    std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    std::wstring ext;
    size_t dot = name.rfind(L'.');
    // Only the last dot splits the name, so "a.tar.gz" has the extension ".gz"; a name whose only
    // dot comes first is kept whole and has none.
    if (dot != std::wstring::npos && dot > 0) {
        ext = name.substr(dot);
        name = name.substr(0, dot);
    }
    // The date goes between name and extension, in the machine's local time. A second backup of
    // "paper.pdf" on one day, made at 14:25:30, gets "_142530" after the date.
    const time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const std::wstring stem = folder + vemo::text::FormatW(L"%s(%04d-%02d-%02d)", name.c_str(), tm.tm_year + 1900,
                                                           tm.tm_mon + 1, tm.tm_mday);
    // The day's first backup keeps the plain name; later ones of the day never overwrite it.
    std::wstring candidate = stem + ext;
    if (!FileExists(candidate)) return candidate;
    const std::wstring timed = stem + vemo::text::FormatW(L"_%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    candidate = timed + ext;
    // Counts from 2 because the timed name without a number is the first of that second.
    for (int n = 2; FileExists(candidate); ++n) candidate = timed + L"_" + std::to_wstring(n) + ext;
    return candidate;
}

bool InsideUserFolder(const std::wstring& user, const std::wstring& path) {
    std::error_code ec;
    // weakly_canonical resolves links and ".." and accepts a path whose last parts do not exist
    // yet, so a file still to be downloaded can be checked too. An error at either path counts as
    // outside.
    const fs::path folder =
        fs::weakly_canonical(fs::path(NativeFilePath(GetSyncPathIni() + UserComponent(user) + L"\\")), ec);
    if (ec || folder.empty()) return false;
    const fs::path p = fs::weakly_canonical(fs::path(NativeFilePath(path)), ec);
    if (ec) return false;
    // Compared part by part rather than as text: a folder "ann" must not match a path that goes
    // through "anna".
    auto i = p.begin();
    for (const fs::path& part : folder) {
        if (part.empty()) break;  // the closing separator
        if (i == p.end() || *i != part) return false;
        ++i;
    }
    // Something below the folder, not the folder itself.
    return i != p.end() && !i->empty();
}

// ---- the file steps ----------------------------------------------------------------------

namespace {

int RequestDownload(const std::wstring& path, const std::shared_ptr<SAdjunctInfo>& request) {
    return MsgSyncHelper::DownloadFile(path, request, MsgSyncHelper::GetSyncLoginTime());
}

// The task names the unit of a live folder that holds the literature: the upload side picks only
// tasks of units that are synced, so a task without a unit would never run.
void QueueUpload(const SDataAjunct& entry, const std::wstring& user, const std::wstring& unit) {
    // The task carries the owner's GUID rather than the attachment's, which is still empty for a
    // file that was never uploaded.
    VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"上传任务生成");
    auto task = std::make_shared<TaskUpload>();
    task->sTableName = L"adjunct_info";
    task->sGuid = entry.sOwnerGuid;
    task->sParam = entry.nType == 0 ? L"literature" : L"webpage";
    task->sUserId = user;
    task->sVunGuid = unit;
    task->nOperationType = 0;
    DBClient::Instance()->AddWebSyncTask(task);
}

}  // namespace

// Goes through the user's attachment entries and settles each by what exists: never uploaded and
// present here means upload, uploaded but absent here means download, and present on both sides
// means comparing MD5 and then times. An entry that cannot be settled is skipped so that it does
// not hold up the rest.
int DownLoadAdjunctFile(WebSyncDownload& side, TaskDownload& task) {
    // DownloadAdjunctInfo holds the gate while it merges attachment records; reading the entries
    // before it ends would give stale GUIDs, MD5 values and times.
    CSyncGate(false).Wait();
    const std::wstring& user = task.sUserName;
    DBClient* db = DBClient::Instance();
    std::vector<std::shared_ptr<SDataAjunct>> entries;
    int rc = db->GetAllLiterAdjunctByUserId(entries, user);
    if (rc != 0) return rc;
    // Each download request overwrites this, so the step returns the code of the last request
    // made, or 0 when none was.
    int result = 0;
    for (const auto& entry : entries) {
        if (!entry) continue;
        // Looked at before each entry, so a suspension lets the entry in hand finish and leaves
        // the others to a later pass.
        if (side.IsSuspended()) break;
        const std::wstring& path = entry->sLocalPath;
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"检查文献：%s", path.c_str());
        std::vector<std::pair<std::wstring, std::wstring>> folders;
        // Gives pairs of folder and unit for the literature; the first pair's unit is what an
        // upload task is given below.
        if (db->GetUserAllContainedCategory(folders, user, entry->sOwnerGuid, 0) != 0) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"GetUserAllContainedCategory 失败");
            continue;
        }
        if (folders.empty()) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"该文献已被删除，继续检查下一篇");
            continue;
        }
        // The path comes from a stored record. This test stands before the upload, the download
        // and the backup, so none of them touches a file elsewhere on the disk.
        if (!InsideUserFolder(user, path)) {
            VEMO_LOG_FROM("SyncDownloadWork", CXLOG_LEVEL_MESSAGE,
                          L"a file outside the user's folder is left alone: %s\r\n", path.c_str());
            continue;
        }
        const bool exists = FileExists(path);
        auto request = [&] {
            auto r = std::make_shared<SAdjunctInfo>();
            r->sUserId = user;
            r->sAdjunctGuid = entry->sAdjunctGuid;
            r->sLiteratureGuid = entry->sOwnerGuid;
            r->sFileName = entry->sFileName;
            r->sMd5 = entry->sMd5;
            r->nAdjunctType = entry->nType;
            return r;
        };
        // An empty attachment GUID marks a full text that the web service does not have yet.
        if (entry->sAdjunctGuid.empty()) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"该文献没有被上传");
            if (exists)
                QueueUpload(*entry, user, folders.front().second);
            else VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"本地不存在全文，继续下一篇");
            continue;
        }
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"该文献已上传");
        if (!exists) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"本地不存在，开始下载");
            result = RequestDownload(path, request());
            if (result != 0) VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"开始下载失败%d", result);
            continue;
        }
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"本地存在，开始检查是否相同");
        // Types other than 0 are downloaded above when absent, but an existing file of such a type
        // is neither compared nor replaced.
        if (entry->nType != 0) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"文献类别未知，继续下一篇");
            continue;
        }
        if (vemo::platform::FileMd5HexW(path) == entry->sMd5) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"MD5相同无需更新，继续下一篇");
            continue;
        }
        // Both times in one base: the local file's last write against the server's record.
        struct stat st {};
        // A time that cannot be read counts as 0. With an unreadable server time, a local file
        // with a normal time is therefore the newer one and is uploaded, not overwritten. Equal
        // times go to the server's version.
        long long local = ::stat(NativeFilePath(path).c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
        long long server = 0;
        if (!ServerTimeToUtc(entry->sServerModifyTime, server)) server = 0;
        if (local > server) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"本地修改时间da于服务器上传时间");
            QueueUpload(*entry, user, folders.front().second);
            continue;
        }
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"备份本地文件");
        const std::wstring backup = MakeBackupPath(path, user);
        // TRUE makes the copy fail if the target exists, so a file that took the name since
        // MakeBackupPath chose it is not overwritten.
        if (!CopyFileW(path.c_str(), backup.c_str(), TRUE))
            VEMO_LOG_FROM("SyncDownloadWork", CXLOG_LEVEL_MESSAGE, L"backup of %s failed\r\n", path.c_str());
        result = RequestDownload(path, request());
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__,
                    result == 0 ? L"开始下载服务器新文件覆盖本地" : L"开始下载服务器新文件覆盖本地---失败，继续下一篇");
    }
    return result;
}

// Note pictures only ever travel downwards here: a missing one is requested, and one that exists
// is kept without comparing its MD5.
int DownLoadNoteAdjunctFile(WebSyncDownload& side, TaskDownload& task) {
    // Waits for the attachment records as the full-text step does, since GetNoteAdjunctInfo should
    // see the merged ones.
    CSyncGate(false).Wait();
    const std::wstring& user = task.sUserName;
    std::vector<std::shared_ptr<SDataAjunct>> entries;
    int rc = DBClient::Instance()->GetNoteAdjunctInfo(entries, user, task.sVunGuid);
    if (rc != 0) return rc;
    int result = 0;
    for (const auto& entry : entries) {
        if (!entry) continue;
        if (side.IsSuspended()) break;
        // Names from web records: one that is not a plain name would leave its folder.
        if (entry->sPosGuid.empty() || entry->sFileName.empty() || SafeComponent(entry->sPosGuid) != entry->sPosGuid ||
            SafeComponent(entry->sFileName) != entry->sFileName) {
            VEMO_LOG_FROM("SyncDownloadWork", CXLOG_LEVEL_MESSAGE,
                          L"note picture refused, its name leaves the note's folder: %s \\ %s\r\n",
                          entry->sPosGuid.c_str(), entry->sFileName.c_str());
            continue;
        }
        // The picture's place is built from the user, the note's sPosGuid and the file name, which
        // is why both names had to pass the check above.
        const std::wstring path = GetSyncPathIni() + UserComponent(user) + L"\\Notes\\" + entry->sPosGuid +
                                  L"\\Note\\" + entry->sFileName;
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"笔记附件：%s", path.c_str());
        if (FileExists(path)) {
            VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"该笔记附件已存在，检查下一个");
            continue;
        }
        VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"本地不存在，下载");
        auto request = std::make_shared<SAdjunctInfo>();
        request->sUserId = user;
        request->sAdjunctGuid = entry->sAdjunctGuid;
        request->sLiteratureGuid = entry->sOwnerGuid;
        request->sFileName = entry->sFileName;
        request->sMd5 = entry->sMd5;
        request->nAdjunctType = 1;
        result = RequestDownload(path, request);
        if (result != 0) VEMO_DETAIL("SyncDownloadWork", __PRETTY_FUNCTION__, L"下载, 失败");
    }
    return result;
}
