#include "Code/WebPane/DownloadManager.h"

#include <chrono>

#include "Code/WebPane/MainMessageLoop.h"
#include "Code/WebPane/PageJson.h"
#include "Code/WebPane/RootWindow.h"
#include "Common/Log/CxLog.h"
#include "Common/Paths/SafeComponent.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Files.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace webpane {
namespace {

namespace browser = vemo::platform::browser;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

std::wstring BaseName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Copies `from` to `to` through a temporary file beside it, replacing a stale copy.
bool CopyReplacing(const std::wstring& from, const std::wstring& to) {
    const std::wstring part = to + L".part";
    DeleteFileW(part.c_str());
    if (!CopyFileW(from.c_str(), part.c_str(), FALSE)) return false;
    if (!MoveFileExW(part.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(part.c_str());
        return false;
    }
    return true;
}

void StartBrowserDownload(std::string url, std::weak_ptr<browser::View>* target) {
    auto run = [url, target] {
        auto page = client::RootWindow::PageWindow();
        auto view = page ? page->GetBrowser() : nullptr;
        if (!view) {
            CXLOG_MSG(L"no page window to download in");
            return;
        }
        *target = view;
        view->StartDownload(url);
    };
    if (client::MainMessageLoop* loop = client::MainMessageLoop::Get()) loop->RunOrPost(run);
    else run();
}

DownloadState StateOf(const browser::Download& d, bool finished, bool ok, int64_t startedMs) {
    DownloadState s;
    s.id = d.id;
    s.url = d.url;
    s.originalUrl = d.originalUrl;
    s.mimeType = d.mimeType;
    s.fullPath = d.destination;
    s.received = d.received;
    s.total = d.total;
    s.percent = d.total > 0 ? static_cast<int>(d.received * 100 / d.total) : (finished && ok ? 100 : -1);
    const int64_t elapsed = startedMs ? NowMs() - startedMs : 0;
    s.speed = elapsed > 0 ? d.received * 1000 / elapsed : 0;
    s.complete = finished && ok;
    s.inProgress = !finished;
    s.canceled = finished && !ok;
    s.valid = !(finished && !ok);
    return s;
}

}  // namespace

CDownloadManager& CDownloadManager::Instance() {
    static CDownloadManager* manager = new CDownloadManager;  // reports may still come at exit
    return *manager;
}

void CDownloadManager::AddTask(const std::wstring& literatureGuid, const std::wstring& title, const std::wstring& url) {
    auto task = std::make_shared<tagLITERA_DOWNLOAD_INFO_>();
    task->sLiterGuid = literatureGuid;
    task->sTitle = title;
    task->sUrl = url;
    task->tAdded = NowMs();
    m_tasks.push_back(task);
    StartBrowserDownload(vemo::text::WideToUtf8(url), &m_target);
}

std::shared_ptr<tagLITERA_DOWNLOAD_INFO_> CDownloadManager::FindTask(uint32_t id) {
    for (auto& t : m_tasks)
        if (t->nDownloadId == id) return t;
    return nullptr;
}

void CDownloadManager::RemoveTask(uint32_t id) {
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
        if ((*it)->nDownloadId == id) {
            m_tasks.erase(it);
            break;
        }
    m_started.remove_if([&](const Started& s) { return static_cast<uint32_t>(s.id) == id; });
}

std::wstring CDownloadManager::OnBeforeDownload(const browser::Download& item) {
    const std::wstring url = vemo::text::Utf8ToWide(item.url), original = vemo::text::Utf8ToWide(item.originalUrl);
    std::shared_ptr<tagLITERA_DOWNLOAD_INFO_> task;
    for (auto& t : m_tasks)
        if (t->nDownloadId == 0 && (t->sUrl == url || t->sUrl == original)) {
            task = t;
            break;
        }
    if (!task) {
        CXLOG_MSG(L"a download no task asked for is not taken");
        ReportUpdate(L"", StateOf(item, true, false, 0), L"", false);
        return L"";
    }
    task->nDownloadId = static_cast<uint32_t>(item.id);
    m_started.push_back({item.id, NowMs()});
    // A web page is no full text, whatever its name says.
    const bool page = item.mimeType == "text/html" || item.mimeType == "application/xhtml+xml";
    const std::wstring path =
        page ? L"" : MakeTempDownloadPath(task->sTitle, vemo::text::Utf8ToWide(item.suggestedName));
    if (path.empty()) {
        // A web page in place of the document (a login or error page): refused and cancelled.
        task->nHtml = 1;
        const std::wstring guid = task->sLiterGuid;
        RemoveTask(task->nDownloadId);
        ReportUpdate(guid, StateOf(item, true, false, 0), L"", true);
        return L"";
    }
    return path;
}

void CDownloadManager::OnDownloadUpdated(const browser::Download& item, bool finished, bool ok) {
    if (finished && ok && item.received <= 0) ok = false;  // an empty answer is no file
    const uint32_t id = static_cast<uint32_t>(item.id);
    auto task = FindTask(id);
    int64_t started = 0;
    for (const Started& s : m_started)
        if (s.id == item.id) started = s.ms;
    DownloadState state = StateOf(item, finished, ok, started);
    std::wstring finalPath;
    if (finished) {
        if (ok && task) finalPath = FinishDownload(item.destination, task->sLiterGuid);
        RemoveTask(id);
    }
    ReportUpdate(task ? task->sLiterGuid : L"", state, finalPath, task && task->nHtml);
}

void CDownloadManager::ReportUpdate(const std::wstring& guid, const DownloadState& state, const std::wstring& finalPath,
                                    bool html) {
    auto target = m_target.lock();
    if (!target || target->Closed()) return;
    target->RunScript(DownloadReportScript(guid, BuildDownloadJson(state, finalPath, html)));
}

void CDownloadManager::ForgetTarget() { m_target.reset(); }

void CDownloadManager::ResetForTests() {
    m_tasks.clear();
    m_started.clear();
    m_target.reset();
}

std::wstring MakeTempDownloadPath(const std::wstring& title, const std::wstring& suggestedName) {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    std::wstring folder = buffer;
    if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) folder += L'/';
    const std::wstring suggested = BaseName(suggestedName);
    const size_t dot = suggested.rfind(L'.');
    const std::wstring ext = dot == std::wstring::npos ? L"" : Lower(suggested.substr(dot));
    if (ext == L".html" || ext == L".htm") return L"";
    // The name: the title, or the suggested name's own (without its extension) when there is none.
    std::wstring name = title.empty() ? (dot == std::wstring::npos ? suggested : suggested.substr(0, dot)) : title;
    while (name.size() > 1 && name.back() == L'.') name.pop_back();
    std::wstring clean;
    for (wchar_t c : name)
        if (!std::wcschr(L"\\/:*?\"<>|", c) && c >= 0x20 && c != 0x7F) clean += c;
    const std::wstring cleanExt = SafeComponent(ext);
    const long room = 260L - static_cast<long>(folder.size()) - static_cast<long>(cleanExt.size());
    if (room > 0 && static_cast<long>(clean.size()) > room) clean.resize(static_cast<size_t>(room));
    std::wstring file = clean + (cleanExt == L"_" ? L"" : cleanExt);
    if (file.empty() || file == L"." || file == L"..") file = L"download";  // never the folder or its parent
    return folder + file;
}

std::wstring FinishDownload(const std::wstring& fullPath, const std::wstring& literatureGuid) {
    const std::wstring fileName = SafeComponent(BaseName(fullPath));
    const std::wstring user = ZySysUser::Instance().GetUser();
    if (user.empty() || fileName.empty()) return L"";
    RecordList<SVunInfo> units;
    ISwitchboard& s = ISwitchboard::Instance();
    if (s.GetAllVunByLiterature(units, user, literatureGuid) != 0 || units.empty()) {
        CXLOG_MSG(L"no unit holds the downloaded record %s", literatureGuid.c_str());
        return L"";
    }
    std::wstring finalPath;
    for (const auto& u : units) {
        if (!u) continue;
        const bool builtIn = u->sVunGuid == L"TempRead" || u->sVunGuid == L"BroswerImport";
        const std::wstring folder = vemo::text::FormatW(
            L"%s%s\\Literature\\%s\\", GetSyncPath().c_str(), SafeComponent(user).c_str(),
            SafeComponent(builtIn ? u->sVunGuid : u->sVunName + L"_" + u->sVunGuid).c_str());
        if (!Exists(folder)) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        std::wstring name = fileName;
        if (folder.size() + name.size() > 256) {
            const size_t dot = name.rfind(L'.');
            const std::wstring ext = dot == std::wstring::npos || dot == 0 ? L"" : name.substr(dot);
            const size_t keep = folder.size() + ext.size() < 256 ? 256 - folder.size() - ext.size() : 1;
            name = name.substr(0, std::min(keep, name.size() - ext.size())) + ext;
        }
        const std::wstring target = folder + name;
        if (CopyReplacing(fullPath, target)) finalPath = target;
        else CXLOG_MSG(L"the download could not be copied to %s", target.c_str());
    }
    if (finalPath.empty()) return L"";
    if (s.UpdataLiteraturePath(fileName, L"", L"", user, literatureGuid) != 0) {
        CXLOG_MSG(L"the file of the record %s could not be recorded", literatureGuid.c_str());
    }
    return finalPath;
}

std::string BuildDownloadJson(const DownloadState& d, const std::wstring& finalPath, bool html) {
    auto flag = [](bool b) { return std::wstring(b ? L"1" : L"0"); };
    auto w = [](const std::string& s) { return vemo::text::Utf8ToWide(s); };
    return JsonObject({
        {"Id", std::to_wstring(d.id)},
        {"URL", w(d.url)},
        {"OriginalUrl", w(d.originalUrl)},
        {"MimeType", w(d.mimeType)},
        {"FullPath", d.fullPath},
        {"FinalPath", finalPath},
        {"IsHtmlFile", flag(html)},
        {"CurrentSpeed", std::to_wstring(static_cast<uint64_t>(d.speed))},
        {"TotalBytes", std::to_wstring(static_cast<uint64_t>(d.total))},
        {"PercentComplete", std::to_wstring(d.percent)},
        {"IsComplete", flag(d.complete)},
        {"IsInProgress", flag(d.inProgress)},
        {"IsCanceled", flag(d.canceled)},
        {"IsValid", flag(d.valid)},
    });
}

std::string DownloadReportScript(const std::wstring& literatureGuid, const std::string& json) {
    return "onFileDownloadUpdate('" + ScriptString(vemo::text::WideToUtf8(literatureGuid)) + "', '" +
           ScriptString(json) + "')";
}

}  // namespace webpane
