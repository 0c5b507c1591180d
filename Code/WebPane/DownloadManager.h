#pragma once
// CDownloadManager: full texts the retrieval pages ask for, downloaded by the page window's
// browser and put into the folders of every learning unit that holds the record.
//
// Contract:
// - AddTask appends a task (literature GUID, title, URL) and starts the browser download of
//   the URL in the page window (on the main thread; posted there from any other).
// - A browser download binds the first unbound task whose URL equals the download's URL or
//   its URL before redirects; it goes to a temporary file named after the task's title (or
//   the base name of the server's suggested name), cleaned of separators and the characters
//   \ / : * ? " < > |, with the suggested name's extension in lower case. A download whose
//   extension is .html or .htm, or whose type is a web page, is refused and reported with
//   "IsHtmlFile" "1"; a download no task claims is refused. An empty answer counts as failed.
// - Every change is reported to the page as onFileDownloadUpdate('<GUID>', '<JSON>') with the
//   14 members of BuildDownloadJson, both texts escaped for a single-quoted script string.
// - A completed download is copied into "<sync><user>\Literature\<name>_<guid>\" of every
//   unit of the signed-in user that holds the record ("TempRead\" and "BroswerImport\" for the
//   built-in ones), through a temporary file and a rename; the record's file path is set
//   only when at least one copy exists, and "FinalPath" names the last copy made (empty when
//   none was). The temporary file stays.
// - Reports go to the page window the last download was started in; when that window closes
//   the target is forgotten and reports are dropped.
// Everything runs on the main thread.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "Platform/Browser/Browser.h"

namespace webpane {

struct tagLITERA_DOWNLOAD_INFO_ {
    std::wstring sLiterGuid;
    std::wstring sTitle;
    int64_t tAdded = 0;
    uint32_t nDownloadId = 0;
    std::wstring sUrl;
    std::wstring sReserved;
    int nHtml = 0;
};

// The facts of a download as reported to the page.
struct DownloadState {
    int id = 0;
    std::string url, originalUrl, mimeType;
    std::wstring fullPath;
    int64_t speed = 0, total = -1, received = 0;
    int percent = -1;
    bool complete = false, inProgress = false, canceled = false, valid = true;
};

class CDownloadManager {
public:
    static CDownloadManager& Instance();

    void AddTask(const std::wstring& literatureGuid, const std::wstring& title, const std::wstring& url);
    // The page window's download callbacks (ClientHandler).
    std::wstring OnBeforeDownload(const vemo::platform::browser::Download& item);
    void OnDownloadUpdated(const vemo::platform::browser::Download& item, bool finished, bool ok);
    // The page window closed: reports have no target any more.
    void ForgetTarget();
    size_t TaskCount() const { return m_tasks.size(); }
    // Tests: drops every task and the target.
    void ResetForTests();

private:
    std::shared_ptr<tagLITERA_DOWNLOAD_INFO_> FindTask(uint32_t id);
    void RemoveTask(uint32_t id);
    void ReportUpdate(const std::wstring& guid, const DownloadState& state, const std::wstring& finalPath, bool html);

    std::list<std::shared_ptr<tagLITERA_DOWNLOAD_INFO_>> m_tasks;
    std::weak_ptr<vemo::platform::browser::View> m_target;
    struct Started {
        int id;
        int64_t ms;
    };
    std::list<Started> m_started;
};

// The temporary file of a download (empty for an .html or .htm file).
std::wstring MakeTempDownloadPath(const std::wstring& title, const std::wstring& suggestedName);
// Copies a completed download into the record's unit folders; the final path or "".
std::wstring FinishDownload(const std::wstring& fullPath, const std::wstring& literatureGuid);
// The report's JSON text (compact, 14 string members).
std::string BuildDownloadJson(const DownloadState& state, const std::wstring& finalPath, bool html);
// The script of one report: both texts escaped for single-quoted script strings.
std::string DownloadReportScript(const std::wstring& literatureGuid, const std::string& json);

}  // namespace webpane
