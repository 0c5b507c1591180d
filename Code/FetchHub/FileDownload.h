#pragma once
// FileDownload: the download of one task's full text. What is here comes before and after the
// transfer itself: how the publisher is reached and what is asked of it, where the file goes,
// and whether the user's downloads of the day are used up.
//
// Access and format (DownStyle), per attempt (`iTryTimes`, 1 the first):
// - first attempt: IP when the user chose it ("UseIPAccount", default 1) or a proxy is in use
//   (then retried with the account when both account texts are set); without that choice an
//   account (user name or password set) goes first, unless IP was verified or the proxy is on
//   (IP first, the account second); with neither, IP when the proxy changed or IP was verified,
//   else the attempt fails: state 2, kind 9, "IP登录失败，账号和密码为空，请检查下载设置", usage 124.
// - later attempts keep the access of a forced login, go from IP to the account when one is
//   set, else stay with the account.
// - format: PDF when "DownState" is set and the document is no thesis (HostBook's
//   "MasterThesisDb", "DoctorThesisDb" in the link's database family), else Dov; after PDF comes
//   Dov; the third attempt goes back to PDF unless it is a thesis.
//
// The request (MakeRequestUrl): "<DownloadServer>/<DownloadPlatform>/logindigital.aspx?action=
// Single&Uid=<uid>&p=%2f<platform>%2fdocdown%2fdocdownload.aspx%3ffilename%3d<file>%26dbcode%3d
// <code>%26year%3d<year>%26dflag%3d<pdfdown|dovdown>". Every value taken from the record is
// percent-encoded at both levels (the download page's query, then the login page's "p"), so a
// link cannot add parameters; plain values (letters, digits, "-", ".", "_", "~") stay as they
// are. The Referer (MakeDownloadReferer) is HostBook's "DownloadRefererTag", a blank and the 32
// upper-case hex digits of MD5 over the UTF-8 of "DownloadRefererPrefix" + file name (the tag
// and the blank alone for an empty file name). A login without a uid ends the attempt before
// any request (NoUidOutcome: state 2, kind 9, codes 123 or 124).
//
// Folders (InitDownloadPath): "<data>\<user or Default>\Literature\<unit name>_<unit GUID>\",
// "…\Literature\TempRead\" and "…\Literature\BroswerImport\" for the built-in units, created;
// names from records go through SafeComponent, so a folder never leaves the data folder. Empty
// when the unit cannot be read. RenamePath makes a path unique: "a.pdf", "a_1.pdf" … "a_100.pdf",
// then "a_<GUID>.pdf"; an existing file is never the answer. ComposeFileFullname moves the
// finished file there and names it in the record; a move that fails, or a unit that cannot be
// read, fails the task (state 2, kind 8 " 文件保存路径不存在", the record's path unchanged, the
// downloaded file removed). With "DownPathState" 1 a copy goes into "DownPath" (an existing
// file there is kept).
//
// Daily limit: 300 successful downloads per saved login user and server day ("%Y-%m-%d" of the
// server clock, shown in local time). CanDownNext stores 0 for a new server day; without a
// server clock the count is never reset (and DownCountIncrease counts under the stored date).
// Both hold the user's counter lock, so two downloads finishing together count two.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Code/FetchHub/DownloadTask.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Window/Window.h"

typedef void CURL;
struct curl_slist;

namespace fetchhub {

// What the engine posts to the task-list window (wParam the task's id).
constexpr UINT WM_DOWNLOAD_PROGRESS = WM_USER + 100;     // lParam: a new DownloadProgress
constexpr UINT WM_DOWNLOAD_START = WM_USER + 101;        // from the worker, before each transfer
constexpr UINT WM_DOWNLOAD_FINISH = WM_USER + 102;       // the engine left the task
constexpr UINT WM_DOWNLOAD_FILENAME = WM_USER + 103;     // szTempFileName is known
constexpr UINT WM_DOWNLOAD_DOWNLOADING = WM_USER + 104;  // lParam: a new SDownloadInfo
constexpr UINT WM_DOWNLOAD_SHUTDOWN = WM_USER + 107;     // no data for more than kStallTicks ticks

// The progress of a running transfer; the receiver deletes it.
struct DownloadProgress {
    double sDownSpeed = 0;   // KB per second
    double sCurFileLen = 0;  // KB received
};

// Watchdog ticks without new data after which a transfer counts as stalled.
constexpr int kStallTicks = 60;
// The watchdog's period (VEMO_FETCHHUB_TICK_MS replaces it).
constexpr int kTickMs = 1000;
// The largest answer page collected; a larger one fails the attempt as a page error.
constexpr size_t kAnswerPageLimit = 8u << 20;

// A periodic thread calling OnTimer every period until stopped. Stop from any other thread
// waits for the thread; from the timer thread itself (inside OnTimer) it only asks it to end.
class CTimer {
public:
    virtual ~CTimer();
    void Start(int periodMs);
    void Stop();
    virtual void OnTimer() {}

protected:
    void ThreadProc();
    int m_period = kTickMs;
    int m_stop = 0;
    int m_running = 0;
    std::thread m_thread;
    std::mutex m_timerLock;
    std::condition_variable m_wake;
};

// The fields of a paid-download page the account window shows.
struct SAccountInfo {
    std::wstring sBalance, sTicketBalance, sTitle, sSource, sBilling, sPages, sPrice, sDownloadTime, sHotline;
    int bEnough = 0;
};

// The account of a user's download settings (clear texts; the password is never logged).
struct DownloadAccount {
    std::wstring user, password;
};
DownloadAccount ReadDownloadAccount(const std::wstring& user);
int ReadUseIPAccount(const std::wstring& user);
int ReadDownState(const std::wstring& user);
std::wstring ReadSyncroName();
// "AutoIgnoreDownload" of "PayLiteratureSet": documents to be paid for are skipped when not 0.
int ReadAutoIgnoreDownload();

// Percent-encoding of a value: every byte of its UTF-8 but the unreserved ones.
std::string PercentEncode(const std::wstring& value);

// The transfer (FileDownloadEngine.cpp): Download runs one task on the pool worker's thread,
// at most two attempts (DownloadPro), each one request (GridDownLoad) with libcurl, the watchdog
// timer running beside it. The local file is named from the record's title and the offered
// extension (SafeFileName: reserved characters replaced, the extension the last component of
// the offered name, lower case, and one of the document extensions, else the format's own);
// it lies in the task folder from its first byte. A reply whose bytes are a page (a ".pdf"
// not starting "%PDF-", or an HTML body sent as text/html) is analysed as an answer page and
// stores no file. A transfer ends complete with libcurl's result 0 and either all announced
// bytes or no announced length; a short write to the file fails it. Every other ending deletes
// the partial file, and a new transfer always starts from the first byte into a new file.
// Stopping (isRunning 0) or an exit request (lExit) aborts the transfer at its next callback.
//
// The answer page (FileDownloadAnswer.cpp, OnReponse): paid pages go to the account window
// (m_accountWindow) and, when the user buys, to one POST to the last redirect target, which
// must lie on the configured publisher server; script alerts, the four known error pages and
// failed logins become the task's text; any other HTML page is saved as UTF-16LE with its mark
// under "<sync root>DownloadErr\<literature>.html".
class FileDownload : public CTimer {
public:
    FileDownload();
    explicit FileDownload(std::shared_ptr<DownloadTask> task);
    ~FileDownload() override;
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    void SetNotifyWindow(HWND window) { m_hNotifyWnd = window; }
    void Download(std::shared_ptr<DownloadTask> task);
    void DownloadPro(SLiteratureInfo& record, SDownloadInfo& entry);
    int GridDownLoad(SLiteratureInfo& record, SDownloadInfo& entry, const std::wstring& fileName);
    int InitCurl();
    void OnTimer() override;

    int OnReponse(SDownloadInfo& entry, const std::wstring& accountUser, const std::wstring& uid);
    bool GetBill(SDownloadInfo& entry, SAccountInfo& info);
    static int GetAccountInfoByFileContext(const std::wstring& page, SAccountInfo& info);
    static int SearchTag(const std::wstring& page, const std::wstring& start, const std::wstring& end,
                         std::wstring& out);
    // The name of a downloaded file: the title with reserved characters replaced and a
    // document extension (from the offered name when it names one, else the format's).
    static std::wstring SafeFileName(const std::wstring& title, const std::wstring& offered, int pdfStatus);
    // Whether the first bytes of a reply offered as a file are a page instead.
    static bool LooksLikePage(const std::string& head, const std::wstring& fileName, int contentKind);
    // A header text for the verbose trace with cookies, authorisation and the uid replaced.
    static std::string Redacted(const std::string& text);

    // When set, the logins of every engine of the process (a fresh one asked with true): the
    // uid. For hosts that have no web-access program.
    static std::function<std::wstring(bool fresh)>& LoginOverride();

    // The processor time the process's engines spent in their watchdogs and progress
    // callbacks so far (what a benchmark compares with the transfer's).
    static double EngineCpuMs();

    // The account window of a paid document: its result (1000 buy, 1001 recharge, 2 closed).
    std::function<int(const SAccountInfo&)> m_accountWindow;

    bool DownStyle(const SLiteratureInfo& record, SDownloadInfo& entry);
    // The database code (cut to four characters, unmapped when `keepUnmapped`) and file name of
    // a download link.
    static void LinkParts(const std::wstring& link, std::wstring& dbCode, std::wstring& fileName, bool keepUnmapped);
    bool IsProxySetChange();
    std::string MakeRequestUrl(const SLiteratureInfo& record, const std::wstring& uid, bool keepUnmappedCode) const;
    static std::string MakeDownloadReferer(const std::wstring& fileName);
    // The login of an attempt through the web-access program: the account of the download
    // settings for account access (nIPStatus 2), else none (an IP login); a fresh login when
    // m_bForceLogin is set (then cleared), else the cached one. The uid it gave (empty: none),
    // the user information in `info`.
    std::wstring Login(std::shared_ptr<SUserInfo>& info);
    // Step of the request after the login: whether the link's database code stays unmapped (a
    // personal account on the first attempt, or on the second where IP is allowed; the retry
    // is then set).
    bool KeepsCodeUnmapped(int feeFlag, const std::wstring& loginName);
    // The attempt's end when the login gave no uid; the usage code sent (123 or 124).
    int NoUidOutcome(const SLiteratureInfo& record);

    std::wstring InitDownloadPath();
    static int RenamePath(std::wstring& path);
    bool ComposeFileFullname(std::wstring& recordPath);
    bool CanDownNext();
    void DownCountIncrease();
    std::wstring GetCurDate();
    static std::wstring LocalTime(int64_t seconds, const wchar_t* format);

    // Where usage records go (the web-access program's OperationCollect by default).
    std::function<void(int code, const std::wstring& text)> m_usage;

    std::shared_ptr<DownloadTask> m_task;
    std::wstring m_sUser;  // the saved login user
    // Written by the progress timer's thread (a stall gives up) as well as the transfer's.
    std::atomic<int> m_bRetry{0};
    int m_bForceLogin = 0;

    // Engine state (FileDownloadEngine.cpp).
    HWND m_hNotifyWnd = nullptr;
    CURL* m_curl = nullptr;
    curl_slist* m_headerList = nullptr;
    int m_nHttpCode = 0;
    int m_nContentKind = 2;
    std::string m_szErrorPage;
    std::string m_sLocation;
    std::wstring m_sErrURL;
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    std::wstring m_sTitle;
    // The received size the transfer's progress callback writes and the timer's thread reads (the
    // last tick's and the latest), and whether the timer watches for a stall.
    std::atomic<double> m_dLastKB{0};
    std::atomic<double> m_dCurKB{0};
    int m_nStallTicks = 0;
    std::atomic<int> m_bWatchStall{1};
    int m_bPageError = 0;
    int m_bWriteLog = 0;

private:
    friend struct EngineCallbacks;
    void Usage(int code, const std::wstring& text);
    void OpenFile(const std::wstring& offered);
    void DropFile();
    bool WriteToFile(const char* data, size_t size);
    // The held-back first bytes decide: written to the file, or the file dropped and the bytes
    // collected as a page. False aborts the transfer.
    bool Decide();
    bool CollectPage(const char* data, size_t size);
    int Perform();
    void Post(UINT message, LPARAM lParam = 0);
    void PostDownloading(const SDownloadInfo& entry);
    void SaveAnswerPage(SDownloadInfo& entry, const std::wstring& page);
    bool PaidTargetAllowed() const;
    void Finish();

    // Per transfer: the reply's announced length (-1 none), what was written, the first bytes
    // held back until they show whether the reply is a file or a page.
    int64_t m_contentLength = -1;
    int64_t m_written = 0;
    std::string m_head;
    bool m_headDecided = false;
    bool m_writeFailed = false;
    bool m_pageTooLarge = false;
    std::wstring m_offeredName;
    // The engine's copy of the server clock (0 while unset).
    int64_t m_serverSeconds = 0;
    uint32_t m_serverTick = 0;
};

}  // namespace fetchhub
