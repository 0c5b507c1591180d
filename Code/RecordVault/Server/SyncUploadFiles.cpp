// The file step of the web sync: the full text of a literature, the pictures of a note and a
// saved web page (zipped with its folder) reach the web service once per content, within the
// size limit and the user's cloud space.
//
// One file: missing files are skipped, empty ones and ones not below the size limit are
// recorded as failed (1001, 1002); content the user has on the web service already (same MD5)
// is only registered for this owner (or, for the same owner, reported done with 1004); new
// content is checked against the cloud space and handed to the web-access program's transfer
// pool, whose end comes back as OnUploadFileNotify. A file that failed for a reason a later
// try can mend (lookups, the cloud space, the transfer refused, a refused registration) keeps
// its task failed, so the next sign-in tries it again.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Code/RecordVault/Server/MsgSyncHelper.h"
#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/ServiceHooks.h"
#include "Code/RecordVault/Server/SyncDownloadSteps.h"
#include "Code/RecordVault/Server/SyncUploadSteps.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/Md5Helper.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Header/HostBook/IHostBook.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Toolbox/ZipHelper.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Digest.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCodeEmpty = 1001;
constexpr int kCodeRefused = 1002;
constexpr int kCodeStorageFull = 1003;
constexpr int kWebLoggedOut = 302;
constexpr int kTransferQueuedAlready = 0x20001F76;
constexpr long long kDefaultFileSize = 92160;

// The cloud space of the user who uploaded last, in units of 1024 bytes: the total the web
// service gives, the used space as the local attachment records add up, and what was handed
// to the transfer since the used space was read.
struct SQuotaCache {
    std::mutex lock;
    std::wstring user;
    long long total = 0;
    long long used = 0;
    long long added = 0;
} g_quota;

long long SizeLimit() {
    std::wstring text;
    if (IHostBook* book = IHostBook::NewObj()) text = book->GetValue(L"FileSize");
    return UploadSizeLimit(text);
}

std::wstring FileNameOf(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

void Failed(const std::wstring& user, const std::wstring& path, int type, const std::wstring& literatureId,
            const std::wstring& noteId, int code) {
    if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance())
        server->NotifyUploadFailed(user, path, type, literatureId, L"", noteId, code, L"");
}

void Done(const std::wstring& user, const std::wstring& path) {
    if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) server->NotifyTransferInfoDeleted(user, path);
}

// Content the user has on the web service already: registered for this owner.
int RegisterKnownContent(std::vector<std::shared_ptr<SAdjunctInfo>>& found, const std::wstring& path,
                         const std::wstring& user, const std::wstring& literatureId, const std::wstring& noteId,
                         int type) {
    for (const auto& a : found)
        if (a->nAdjunctType == type && a->sLiteratureGuid == literatureId && a->sNoteGuid == noteId) {
            VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"该文件已经存在无需上传,MD5sLiteraGuid,sNoteGuid都相同");
            Done(user, path);
            return 1;
        }
    auto adjunct = std::make_shared<SAdjunctInfo>(*found.front());
    adjunct->sLiteratureGuid = literatureId;
    adjunct->sNoteGuid = noteId;
    adjunct->sFileName = FileNameOf(path);
    adjunct->nAdjunctType = type;
    adjunct->sUserId = user;
    auto result = std::make_shared<SWebApiResult>();
    INetCourier* courier = NetCourierClient();
    int call = courier ? courier->AddAdjunctInfo(adjunct, user, 0, MsgSyncHelper::GetSyncLoginTime(), result)
                       : kNetCourierMissing;
    if (result->nErrorCode == kWebLoggedOut) {
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"掉线，添加adjunct_info失败%s", path.c_str());
        Failed(user, path, type, literatureId, noteId, kCodeRefused);
        if (user == GetSyncUserName()) {
            MsgSyncHelper::SendNoticeOffLine(1);
            if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) server->SyncHelper().SuspendWork(1);
        }
        return 0;
    }
    if (call == 0 && result->nIsSuccess) {
        DBClient::Instance()->AddAdjunctInfo(adjunct, user);
        Done(user, path);
        return 1;
    }
    Failed(user, path, type, literatureId, noteId, kCodeRefused);
    VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"上传失败 INetCourier::Instance().AddAdjunctInfo %s\r\n",
                path.c_str());
    return 0;
}

// Takes the file's share of the cloud space; false when it does not fit or a count could not
// be read (false with `full` when it does not fit).
bool TakeSpace(const std::wstring& user, long long size, bool& full, long long& total, long long& used) {
    std::lock_guard<std::mutex> g(g_quota.lock);
    full = false;
    if (user != g_quota.user) {
        g_quota.user = user;
        g_quota.total = g_quota.used = g_quota.added = 0;
    }
    if (g_quota.total == 0) {
        int32_t value = 0;
        auto result = std::make_shared<SWebApiResult>();
        INetCourier* courier = NetCourierClient();
        int call = courier ? courier->GetTotalSize(value, user, 0, MsgSyncHelper::GetSyncLoginTime(), result)
                           : kNetCourierMissing;
        if (call != 0) {
            g_quota.total = 0;
            VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"INetCourier::Instance().GetTotalSize");
            return false;
        }
        g_quota.total = value;
    }
    if (g_quota.added > g_quota.total - g_quota.used || g_quota.used == 0) {
        g_quota.added = 0;
        unsigned value = 0;
        if (DBClient::Instance()->GetAdjunctFileSize(value, user) != 0) {
            VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"DBClient::Instance()->GetAdjunctFileSize(");
            return false;
        }
        g_quota.used = value;
    }
    total = g_quota.total;
    used = g_quota.used;
    // Signed 64 bits: no wrap above 4 GiB free, and a used space beyond the total is full.
    const long long free = g_quota.used >= g_quota.total ? 0 : (g_quota.total - g_quota.used - g_quota.added) * 1024;
    if (size > free) {
        full = true;
        return false;
    }
    g_quota.added += size / 1024;
    return true;
}

int UploadSingleFile(const std::wstring& path, const std::wstring& user, const std::wstring& literatureId,
                     const std::wstring& noteId, int type) {
    VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"开始上传：%s", path.c_str());
    std::error_code ec;
    const fs::path native(NativeFilePath(path));
    if (path.empty() || !fs::is_regular_file(native, ec)) {
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"本地文件不存在，无法上传, %s\r\n", path.c_str());
        return 1;
    }
    const long long size = GetLocalFileSize(path);
    if (size == 0) {
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"文件大小为0，不支持上传");
        Failed(user, path, type, literatureId, noteId, kCodeEmpty);
        return 1;
    }
    if (size >= SizeLimit()) {
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"文件太大，不支持上传");
        Failed(user, path, type, literatureId, noteId, kCodeRefused);
        return 1;
    }
    const std::wstring md5 = vemo::platform::FileMd5HexW(path);
    VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"md5:%s", md5.c_str());
    if (md5.empty()) return 1;  // gone since the size was read
    std::vector<std::shared_ptr<SAdjunctInfo>> found;
    int rc = DBClient::Instance()->GetAdjunctInfoByMD5(found, md5, user);
    if (rc != 0 && rc != DB_ERR_NO_ADJUNCT) {
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"GetAdjunctInfoByMD5查询失败");
        return 0;
    }
    if (rc == 0 && !found.empty()) return RegisterKnownContent(found, path, user, literatureId, noteId, type);

    bool full = false;
    long long total = 0, used = 0;
    if (!TakeSpace(user, size, full, total, used)) {
        if (!full) return 0;
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__,
                    L"用户空间已满，当前数据量：usedsize=%d，totalsize=%d，filesize=%d", static_cast<int>(used),
                    static_cast<int>(total), static_cast<int>(size));
        Failed(user, path, type, literatureId, noteId, kCodeStorageFull);
        MsgSyncHelper::SendNoticeStorageFull(static_cast<int>(total), static_cast<int>(used));
        return 0;
    }
    auto adjunct = std::make_shared<SAdjunctInfo>();
    adjunct->sUserId = user;
    adjunct->sLiteratureGuid = literatureId;
    adjunct->sNoteGuid = noteId;
    adjunct->sFileName = FileNameOf(path);
    adjunct->sMd5 = md5;
    adjunct->nAdjunctType = type;
    INetCourier* courier = NetCourierClient();
    int call = courier ? courier->UploadFileAsyn(path, adjunct, user, 0, MsgSyncHelper::GetSyncLoginTime(),
                                                 type == kAdjunctWebPage ? 1 : 0)
                       : kNetCourierMissing;
    if (call == kTransferQueuedAlready) {
        // The same file is on its way already.
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"上传失败 INetCourier::Instance().UploadFileAsyn 返回值：%d",
                    call);
        return 1;
    }
    if (call != 0) {
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"上传失败 INetCourier::Instance().UploadFileAsyn 返回值：%d",
                    call);
        return 0;
    }
    VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"开始上传...");
    MsgSyncHelper::SendTaskExcuteNotice(kNoticeSyncTasksRunning);
    return 1;
}

int UpLoadNoteAdjunct(const std::wstring& noteId, const std::wstring& user, bool& retry) {
    std::shared_ptr<SNoteInfo> note;
    if (DBClient::Instance()->GetNoteInfo(note, L"", user, noteId, 0, -1, 1) != 0 || !note) {
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"获取笔记信息失败");
        return 0;
    }
    std::vector<std::wstring> sources;
    if (!FindImgItem(note->sHtmlContent, sources)) {
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"获取笔记附件失败");
        return 0;
    }
    for (std::wstring source : sources) {
        for (wchar_t& c : source)
            if (c == L'/') c = L'\\';
        const std::wstring path = GetSyncPathIni() + user + L"\\Notes\\" + note->sPosID + source;
        // Sources come with the note's HTML, which may come from the web: nothing outside the
        // user's folder is ever sent.
        if (!InsideUserFolder(user, path)) {
            VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"note picture outside the user's folder refused: %s\r\n",
                          path.c_str());
            continue;
        }
        if (!UploadSingleFile(path, user, note->sLiterGuid, noteId, kAdjunctNotePicture)) retry = true;
    }
    return 1;
}

int UpLoadWebPage(const std::wstring& literatureId, const std::wstring& user) {
    std::shared_ptr<SLiteratureInfo> literature;
    if (DBClient::Instance()->GetLiteratureInfo(literature, user, literatureId, L"", -1, -1) != 0 || !literature)
        return 0;
    const std::wstring page = literature->sPath;
    if (page.empty()) return 1;
    size_t dot = page.find_last_of(L'.');
    size_t slash = page.find_last_of(L"\\/");
    if (dot != std::wstring::npos && slash != std::wstring::npos && dot < slash) dot = std::wstring::npos;
    const std::wstring base = dot == std::wstring::npos || dot == 0 ? page : page.substr(0, dot);
    const std::wstring archive = base + L".zip";
    const std::wstring folder = slash == std::wstring::npos || slash == 0 ? page : page.substr(0, slash + 1);
    std::error_code ec;
    if (!fs::exists(fs::path(NativeFilePath(archive)), ec)) {
        if (!fs::is_regular_file(fs::path(NativeFilePath(page)), ec)) {
            VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"本地文件不存在，无法上传, %s\r\n", page.c_str());
            return 1;
        }
        CZipHelper zip;
        zip.SetZipFilePath(NativeFilePath(archive), NativeFilePath(folder));
        // The page's folder with everything under it, then the page.
        const fs::path resources(NativeFilePath(base));
        if (fs::is_directory(resources, ec)) {
            zip.AddFolder(resources.string());
            for (auto it = fs::recursive_directory_iterator(resources, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_directory(ec)) zip.AddFolder(it->path().string());
        }
        zip.AddZipFile(NativeFilePath(page));
        if (!zip.ZipFile())
            VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"web page archive %s not written completely\r\n",
                          archive.c_str());
    }
    return UploadSingleFile(archive, user, literatureId, L"", kAdjunctWebPage);
}

}  // namespace

long long UploadSizeLimit(const std::wstring& setting) {
    if (setting.empty()) return kDefaultFileSize * 1000;
    errno = 0;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(setting.c_str(), &end, 10);
    if (end == setting.c_str() || errno == ERANGE || value <= 0 || value > LLONG_MAX / 1000) {
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE,
                      L"FileSize \"%s\" is not a size limit: %lld thousand bytes taken\r\n", setting.c_str(),
                      kDefaultFileSize);
        return kDefaultFileSize * 1000;
    }
    return value * 1000;
}

long long GetLocalFileSize(const std::wstring& path) {
    std::error_code ec;
    auto size = fs::file_size(fs::path(NativeFilePath(path)), ec);
    return ec ? 0 : static_cast<long long>(size);
}

bool FindImgItem(const std::wstring& html, std::vector<std::wstring>& out) {
    VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"获取笔记附件");
    CHtmlDocument doc;
    if (!doc.write(html)) return true;  // nothing readable: no pictures
    for (const CHtmlElement& e : doc.body().all()) {
        if (e.tagName() != L"IMG" || !e.hasAttribute(L"src")) continue;
        std::wstring src = e.getAttribute(L"src");
        size_t at = src.find_first_of(L":.");
        if (at != std::wstring::npos) src = at + 2 <= src.size() ? src.substr(at + 2) : std::wstring();
        bool known = false;
        for (const auto& s : out) known |= s == src;
        if (!known) out.push_back(src);
    }
    return true;
}

int DoUpLoadFile(TaskUpload& task) {
    VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"开始上传附件:%s, %s, %s", task.sTableName.c_str(),
                task.sGuid.c_str(), task.sParam.c_str());
    bool retry = false;
    if (task.sParam == L"literature") {
        std::set<std::wstring> units;
        if (!task.sVunGuid.empty()) {
            units.insert(task.sVunGuid);
        } else {
            std::vector<std::pair<std::wstring, std::wstring>> pairs;
            DBClient::Instance()->GetUserAllContainedCategory(pairs, task.sUserId, task.sGuid, 0);
            for (const auto& p : pairs) units.insert(p.second);
        }
        for (const auto& unit : units) {
            std::shared_ptr<SLiteratureInfo> literature;
            if (DBClient::Instance()->GetLiteratureInfo(literature, task.sUserId, task.sGuid, unit, -1, -1) != 0 ||
                !literature) {
                VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"未找到相应题录信息，上传失败！");
                return 0;
            }
            if (!UploadSingleFile(literature->sPath, task.sUserId, task.sGuid, L"", kAdjunctFullText)) retry = true;
        }
    } else if (task.sParam == L"note") {
        if (!UpLoadNoteAdjunct(task.sGuid, task.sUserId, retry)) return 0;
    } else if (task.sParam == L"webpage") {
        return UpLoadWebPage(task.sGuid, task.sUserId);
    } else {
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"error task, upload file unknown type! %s \r\n",
                      task.sParam.c_str());
        return 1;
    }
    // A file that a later try can bring up keeps the task for that try.
    if (retry)
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_MESSAGE, L"attachment task %s kept failed for a file to try again\r\n",
                      task.sGuid.c_str());
    return retry ? 0 : 1;
}
