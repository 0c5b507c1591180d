#pragma once
// The check for a newer version of the program, and the new-version dialog.
//
// Contract:
// - CompareVersion(a, b): -1 when a is older than b, 0 when equal, 1 when newer. "," counts as
//   "."; components compare by their leading decimal digits (none: 0), so 4.0.10 is newer
//   than 4.0.2; while components remain the longer text wins (3 is older than 3.0.0), and
//   trailing zero components after the other text ended count as equal (4.0.2.0 = 4.0.2).
// - CheckLatestVersion: 1 when ProductVersion of the first "Lumio" element of the latest file
//   is newer than ProductVersion of the first "UpdateFiles" element of the installed file;
//   0 when equal, older, or either file cannot be read.
// - ReadLatestVersionInfo: the version, the text of "WebLink" and the texts of the child
//   nodes of "Information" of the first "Lumio" element, from a file (isFile 1) or XML text.
// - RunUpdateCheck(manual) is the check itself (see SUpdateCheckServices for what it asks):
//   1. GET <update base>/qrv/updateinfo.ini; a 200 answer that is an http(s) address (trimmed,
//      no control characters) becomes QRVUpdateUrl and QRVCheckUpdateUrl of ConfigUrl.ini,
//      unless UseLocalUpdateUrl; any other answer (an HTML page, say) is logged and changes
//      nothing.
//   2. GET QRVCheckUpdateUrl (a value that is no http(s) address is logged and the built-in
//      <update base>/qrv/LatestVersionInfo.xml is taken). Not 200: the manual check says
//      kNetworkText, the automatic one logs it.
//   3. Well-formed XML is saved as Update\LatestVersionInfo.xml in the product folder (the only
//      file the check writes besides ConfigUrl.ini); anything else saves nothing and counts as
//      no newer version.
//   4. No newer version: the manual check says kLatestText. A newer one: the automatic check
//      ends quietly when VersionSkip (MainSetting) equals it without regard to case; else the
//      dialog shows it.
//   Answers are bounded to kMaxAnswerBytes; HTTPS peers are verified. Nothing fetched is run:
//   the dialog's link opens in the browser only when it is an http(s) address.
// - One check at a time in the process: a check asked for while one runs does not start; a
//   manual one says kBusyText, an automatic one is logged. StartUpdateCheck runs it on a
//   detached thread of its own; the thread touches nothing of the frame.
// - The update base is the product site of HostBook ("QRVProduct"), never an address of the
//   code's own.

#include <functional>
#include <string>
#include <vector>

#include "Platform/Windows.h"

int CompareVersion(std::wstring a, std::wstring b);
int CheckLatestVersion(const std::wstring& installedFile, const std::wstring& latestFile);
BOOL ReadLatestVersionInfo(const std::wstring& source, std::wstring& version, std::wstring& link,
                           std::vector<std::wstring>& lines, int isFile);
// Creates the folder of the path (the part before its last separator) with its parents when
// missing; the outcome stays the thread's last error. TRUE when it existed or was made.
BOOL CreateFolderIfMissing(const std::wstring& path);
// True for an http(s) address without control characters (what may be stored or opened).
bool IsUpdateAddress(const std::wstring& text);

namespace update_check {

inline constexpr wchar_t kNetworkText[] = L"由于网络原因或服务器连接失败，未得到版本更新信息，请稍后重试。";
inline constexpr wchar_t kLatestText[] = L"当前是最新版本，不需要更新。";
inline constexpr wchar_t kBusyText[] = L"正在检测新版本，请稍后再试。";
inline constexpr wchar_t kCaption[] = L"提示";
inline constexpr size_t kMaxAnswerBytes = 1 << 20;
// WM_APP+2017 to the updater's window "Veerlift升级".
inline constexpr UINT kVeerliftWake = WM_APP + 2017;

struct SHttpAnswer {
    bool answered = false;  // a response arrived (any status)
    long status = 0;
    std::wstring text;
};

struct SUpdateCheckServices {
    std::function<SHttpAnswer(const std::wstring& url)> get;  // bounded GET
    std::function<void(const wchar_t* text)> tell;           // message box (no owner, on top)
    std::function<void(const std::wstring& version, const std::wstring& link,
                       const std::vector<std::wstring>& lines)> showDialog;
    std::wstring productFolder;  // ends with a separator
    std::wstring installedFile;  // AppVersionInfo.ini beside the program
    std::wstring updateBase;     // the built-in host, e.g. "http://www.site.example"
    bool useLocalUpdateUrl = false;
};

// The program's own: XMLHTTP, CGlobalRes::MessageBox, CCheckVersionDlg, the product folder,
// the program's AppVersionInfo.ini, HostBook and SiteSettings.
SUpdateCheckServices ProgramServices();

// What a check ended with (for tests and the log).
enum class EOutcome { Busy, NetworkFailure, NoNewer, Skipped, BadDescription, Shown, Failed };
EOutcome RunUpdateCheck(int manual, const SUpdateCheckServices& services);
// The same with the program's services on a detached thread.
void StartUpdateCheck(int manual);

// The updater: a running "Veerlift升级" window is woken (kVeerliftWake), else Veerlift is
// started from the program's folder.
void WakeOrStartUpdater();

}  // namespace update_check

// The new-version dialog (dialog 220, "新版本提示"): the version in 1029, the link in 1028 (a
// link only for an http(s) address, plain text otherwise), the description lines in 1031.
// A left-button release on the link opens it in the browser; closing with box 1008 checked
// stores the shown version as VersionSkip.
class CCheckVersionDlg {
public:
    enum : int { IDD = 220, kIdClose = IDOK, kIdSkip = 1008, kIdLink = 1028, kIdVersion = 1029, kIdText = 1031 };

    void SetVersionInfo(const std::wstring& version, const std::wstring& link, const std::vector<std::wstring>& lines);
    INT_PTR DoModal(HWND owner);
    // The same dialog without a modal run (the caller's loop serves it); null on failure.
    HWND Create(HWND owner);
    HWND Window() const { return m_hWnd; }
    // The description text as control 1031 shows it.
    std::wstring DescriptionText() const;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK LinkProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnClose(int id);
    void OnDestroy();

    HWND m_hWnd = nullptr;
    HWND m_link = nullptr;
    WNDPROC m_linkProc = nullptr;
    std::wstring m_version, m_webLink;
    std::vector<std::wstring> m_lines;
};
