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

#include <functional>
#include <memory>
#include <string>

#include "Code/FetchHub/DownloadTask.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

namespace fetchhub {

// The account of a user's download settings (clear texts; the password is never logged).
struct DownloadAccount {
    std::wstring user, password;
};
DownloadAccount ReadDownloadAccount(const std::wstring& user);
int ReadUseIPAccount(const std::wstring& user);
int ReadDownState(const std::wstring& user);
std::wstring ReadSyncroName();

// Percent-encoding of a value: every byte of its UTF-8 but the unreserved ones.
std::string PercentEncode(const std::wstring& value);
std::string Md5UpperHex(const std::string& bytes);

class FileDownload {
public:
    explicit FileDownload(std::shared_ptr<DownloadTask> task);

    bool DownStyle(const SLiteratureInfo& record, SDownloadInfo& entry);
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
    int m_bRetry = 0;
    int m_bForceLogin = 0;

private:
    void Usage(int code, const std::wstring& text);
    // The engine's copy of the server clock (0 while unset).
    int64_t m_serverSeconds = 0;
    uint32_t m_serverTick = 0;
};

}  // namespace fetchhub
