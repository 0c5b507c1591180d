#pragma once
// One download task, the states and error kinds it shares with its stored download entry, and
// the status text of an entry.
//
// States (`nStatus`, the entry's `nStatus`): 0 waiting "等待下载", 1 succeeded, 2 failed (text
// by error kind), 3 stopped "已停止", 4 daily maximum "已达到每日最大下载量300篇！", 5 downloading
// "正在下载". Error kinds (`nExpand`), for every state but 0, 3 and 4: 1 " 链接为空或错误", 2 " 网络
// 连接失败", 4 " 服务器拒绝访问", 7 " 网页错误", 8 " 文件保存路径不存在" (each with its leading
// blank); any other kind gives "正在下载" in state 5 and "下载失败" otherwise. A succeeded entry
// with a kind of none of these shows the text the engine stored (its file size).
//
// A task is shared (std::shared_ptr) by the task list and, while it downloads, the worker.
// The fields the window, the worker and the engine write while another thread reads them
// (`iPersent`, `isRunning`, `lExit`, `iTryTimes` and the sizes and speed in KB) are atomic; the
// others are written under the task list's lock or before the worker takes the task. The engine
// signals `hDoneEvent` (the picking worker's auto-reset event) when it leaves the task.

#include <atomic>
#include <memory>
#include <string>

#include "Header/Records/SharedRecords.h"
#include "Platform/Base/WinTypes.h"

namespace fetchhub {

enum EDownloadState : int {
    kWaiting = 0,
    kSucceeded = 1,
    kFailed = 2,
    kStopped = 3,
    kDailyMaximum = 4,
    kDownloading = 5,
};

// Successful downloads a user may make per server day.
constexpr int kDailyDownloadLimit = 300;

// The list kinds of the window's filter: every task, those below 100 %, those at 100 %.
enum EListKind : int { kAllTasks = 0, kDownloadingTasks = 1, kCompletedTasks = 2 };

// A field of a task that one thread writes while another reads it: an atomic whose value is
// copied with the task (a copy of a task is a snapshot taken under the task list's lock).
template <class T>
struct SharedField : std::atomic<T> {
    SharedField(T value = T()) noexcept : std::atomic<T>(value) {}
    SharedField(const SharedField& other) noexcept : std::atomic<T>(other.load()) {}
    SharedField& operator=(const SharedField& other) noexcept {
        this->store(other.load());
        return *this;
    }
    using std::atomic<T>::operator=;
};

struct DownloadTask {
    SharedField<int> iPersent = 0;
    SharedField<LONG> isRunning = 0;
    SharedField<LONG> lExit = 0;
    HANDLE hDoneEvent = nullptr;
    std::wstring sVunGuid;
    std::wstring sUser;
    int iUItemID = -1;
    SharedField<int> iTryTimes = 0;  // reset by the window when the record's link changes
    int FirstFaild = 0;
    int nPdfStatus = 0;
    int nIPStatus = 0;
    SharedField<double> dTotalKB = 0;
    SharedField<double> dSpeedKB = 0;
    SharedField<double> dCurrentKB = 0;
    std::wstring szTempFileName;
    int bIPVerified = 0;
    std::wstring sLiterGuid;
    std::wstring sShowText;
    int nStatus = 0;
    int nExpand = 0;
    std::wstring sErrUrl;
};

// The status text of an entry by the tables above; "下载失败" for none.
std::wstring GetDownloadErrString(const std::shared_ptr<SDownloadInfo>& entry);

// An entry of the task list's writes: every field present, the given state, kind 0 and its
// status text, the unit and literature, and the local time "%d-%d-%d %d:%d:%d" (no leading
// zeros) when `now` is given.
std::shared_ptr<SDownloadInfo> MakeEntry(const std::wstring& vunGuid, const std::wstring& literGuid, int status,
                                         const std::wstring& now = L"");
// The local time as the entries store it.
std::wstring EntryTimeNow();

}  // namespace fetchhub
