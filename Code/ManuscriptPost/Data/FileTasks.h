#pragma once
// The submission service's file tasks: a copy of one file (CCopyFileTask) and a download of one
// URL to a file with an optional unpacking into a folder (CDownLoadFileTask). The task manager
// runs them on its pool; the journal-data update calls the download's steps on its own thread.
//
// Contract:
//  - Paths and URLs are narrow texts of the ANSI code page; "\" and "/" both separate. Folders
//    for a target are made under the shared folder lock (two tasks never make the same folders
//    at once).
//  - Progress states: 4 unpacking begun, 6 unpacking succeeded, 7 unpacking failed, 11 task
//    ended (0 to 2 belong to a binding-status callback and are never sent here).
//  - Copy: onto itself it succeeds without touching the file; otherwise the bytes go to a
//    temporary file beside the target that is renamed into place, so a failed or stopped copy
//    leaves the target as it was. The task reports 11, then its finish callback with the real
//    result.
//  - Download (DownLoadFile, 0 or E_FAIL): the answer must have a 2xx status, a body, and no
//    HTML type where a file was asked for (an answer without a type is an error page when its
//    first bytes read "<html" or "404 Not Found"); 10 redirects at most. The connect time-out is
//    the configured download time-out, and a transfer slower than 1 byte/s for that long fails.
//    The body goes to a temporary file beside the target, renamed into place once complete: a
//    failed download leaves no file and the old one as it was.
//  - Unpacking (UnzipFile, 1 when the archive opened and was walked): each entry goes to the
//    unpack folder's text followed by the entry's name; an entry whose name would leave the
//    folder ("..", an absolute name) is refused and logged, the others are still unpacked.
//  - A task calls its finish callback as its last act (the callback may drop its last owner),
//    and looks at its stop flag between chunks.
//  - Everything is logged under the source name "DownLoadFileWrapper"; URLs are logged without
//    their query.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Base/WinTypes.h"

enum ETaskState {
    TASK_STATE_DOWNLOAD_BEGIN = 0,
    TASK_STATE_DOWNLOADING = 1,
    TASK_STATE_DOWNLOAD_END = 2,
    TASK_STATE_UNZIP_BEGIN = 4,
    TASK_STATE_UNZIP_OK = 6,
    TASK_STATE_UNZIP_FAILED = 7,
    TASK_STATE_TASK_END = 11,
};

using TaskProgressCallback = std::function<void(ETaskState, DWORD done, DWORD total, const std::string& key, DWORD user)>;
using TaskFinishCallback = std::function<void(int success, const std::string& key, void* task)>;

class ITask : public std::enable_shared_from_this<ITask> {
public:
    virtual ~ITask() = default;
    virtual void DoTask(void* workerParam, OVERLAPPED* overlapped) = 0;
    // Asks a running job to end at its next check.
    void RequestStop() { m_stop.store(true); }
    bool StopRequested() const { return m_stop.load(); }

private:
    std::atomic<bool> m_stop{false};
};

// Makes the folders above a file path exist (its separators normalised first); 1 when they all
// exist. The task keeps the path as its caller gave it (the finish callback reports that text).
int CreatePathFolders(const std::string& path);

class CCopyFileTask : public ITask {
public:
    CCopyFileTask();
    ~CCopyFileTask() override;
    // Stores the content and logs the new task; 1.
    int SetContent(const std::string& source, const std::string& target, TaskProgressCallback progress,
                   const std::string& key, DWORD user, TaskFinishCallback finish);
    void DoTask(void* workerParam, OVERLAPPED* overlapped) override;
    // 1 when the file was copied (or source and target are the same text), else 0.
    int DoCopyFile();
    const std::string& Source() const { return m_source; }
    const std::string& Target() const { return m_target; }

private:
    std::string m_source, m_target;
    TaskProgressCallback m_progress;
    TaskFinishCallback m_finish;
    DWORD m_user = 0;
    std::string m_key;
};

class CDownLoadFileTask : public ITask {
public:
    CDownLoadFileTask();
    ~CDownLoadFileTask() override;
    // Stores the content and logs the new task; 1.
    int SetContent(const std::string& url, const std::string& file, const std::string& unzipFolder,
                   TaskProgressCallback progress, const std::string& key, DWORD user, TaskFinishCallback finish);
    // Download when the URL and the file are set, then unpack when the file and the folder are.
    void DoTask(void* workerParam, OVERLAPPED* overlapped) override;
    // 0 on success, E_FAIL on any failure.
    int DownLoadFile();
    // 1 when the archive was opened and walked, else 0.
    int UnzipFile();
    // 1 while no DoTask runs or after one without a finish callback ended.
    int Done() const { return m_done.load(); }
    const std::string& File() const { return m_file; }

private:
    TaskProgressCallback m_progress;
    TaskFinishCallback m_finish;
    std::atomic<int> m_done{1};
    std::string m_url, m_file, m_unzip;
    DWORD m_user = 0xFFFFFFFF;
    std::string m_key;
};
