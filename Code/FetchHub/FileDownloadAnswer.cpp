// The page a publisher sends instead of a file: paid documents, script alerts, known error
// pages, unknown pages and failed logins (FileDownload.h).
#include <curl/curl.h>

#include <cwctype>

#include "Code/FetchHub/AccountInfoDlg.h"
#include "Code/FetchHub/FileDownload.h"
#include "Code/FetchHub/ServiceTrace.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/HostBook/IHostBook.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/Unicode.h"

namespace fetchhub {

namespace {

// The body of the paid request (HostBook "PaidPostBody" replaces it).
const char kPaidPostBody[] = "npv=; lfaw=/\r\n%8Z%0Z&gzojrmlr.s=59&vjhvtwsh.i=55\r\n";

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// The text between a marker and the end marker after it (UTF-8 bytes of the page), decoded
// and trimmed; false when either is missing.
bool Between(const std::string& page, const std::string& start, const std::string& end, std::wstring& out) {
    const size_t a = page.find(start);
    if (a == std::string::npos) return false;
    const size_t from = a + start.size();
    const size_t b = page.find(end, from);
    if (b == std::string::npos) return false;
    out = vemo::text::Utf8ToWide(page.substr(from, b - from));
    const wchar_t* blanks = L" \t\r\n";
    const size_t x = out.find_first_not_of(blanks);
    out = x == std::wstring::npos ? std::wstring() : out.substr(x, out.find_last_not_of(blanks) - x + 1);
    return true;
}

bool Holds(const std::string& page, const char* marker) { return page.find(marker) != std::string::npos; }

// "scheme://host[:port]" of an address, lower case.
std::string Origin(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const size_t path = url.find_first_of("/?#", scheme + 3);
    std::string out = url.substr(0, path);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

int ReadAutoIgnoreDownload() {
    return static_cast<int>(
        std::wcstol(RegReadAppString(L"PayLiteratureSet", L"AutoIgnoreDownload", L"0").c_str(), nullptr, 10));
}

int FileDownload::SearchTag(const std::wstring& page, const std::wstring& start, const std::wstring& end,
                            std::wstring& out) {
    out.clear();
    const size_t a = page.find(start);
    if (a == std::wstring::npos) return 0;
    const size_t from = a + start.size();
    const size_t b = page.find(end, from);
    if (b != std::wstring::npos) out = page.substr(from, b - from);
    return 1;
}

int FileDownload::GetAccountInfoByFileContext(const std::wstring& page, SAccountInfo& info) {
    const struct {
        std::wstring SAccountInfo::*field;
        const wchar_t *start, *end;
    } fields[] = {
        {&SAccountInfo::sTitle, L"<title>", L"</"},
        {&SAccountInfo::sSource, L"文献来源：", L"</"},
        {&SAccountInfo::sBalance, L"账户余额： <span>", L"</"},
        {&SAccountInfo::sTicketBalance, L"赠券余额： <span>", L"</"},
        {&SAccountInfo::sBilling, L"[计 费]", L"</p>"},
        {&SAccountInfo::sPages, L"[页 数]", L"</p>"},
        {&SAccountInfo::sPrice, L"[价 格]", L"</p>"},
        {&SAccountInfo::sDownloadTime, L"预计下载时间：", L"</p>"},
        {&SAccountInfo::sHotline, L"咨询热线：", L"</p>"},
    };
    for (const auto& f : fields) SearchTag(page, f.start, f.end, info.*(f.field));
    return 1;
}

bool FileDownload::GetBill(SDownloadInfo& entry, SAccountInfo& info) {
    // The markers are looked for in the page's UTF-8 bytes; only a paid page is decoded.
    if (!Holds(m_szErrorPage, "账户余额：")) return false;
    if (ReadAutoIgnoreDownload() != 0) {
        entry.nStatus = kFailed;
        entry.nExpand = 10;
        entry.sShowText = L"下载失败，该文献需要付费！";
        Usage(125, entry.sTitle);
        m_szErrorPage.clear();
        m_bRetry = 0;
        return false;
    }
    GetAccountInfoByFileContext(vemo::text::Utf8ToWide(m_szErrorPage), info);
    if (Holds(m_szErrorPage, "帐户余额不足")) {
        entry.sShowText = L"帐户余额不足";
        info.bEnough = 0;
        m_szErrorPage.clear();
        m_bRetry = 0;
        Usage(125, entry.sTitle);
    } else {
        info.bEnough = 1;
    }
    return true;
}

bool FileDownload::PaidTargetAllowed() const {
    const std::string server = vemo::text::WideToUtf8(IHostBook::NewObj()->GetValue(L"DownloadServer"));
    const std::string origin = Origin(server);
    return !origin.empty() && Origin(m_sLocation) == origin;
}

void FileDownload::SaveAnswerPage(SDownloadInfo& entry, const std::wstring& page) {
    std::wstring root;
    if (ISwitchboard::Instance().GetSyncRootPath(root, entry.sVunGuid, m_sUser) != 0 || root.empty()) {
        CXLOG_MSG(L"no sync root: the answer page is not kept");
        return;
    }
    if (root.back() != L'\\' && root.back() != L'/') root += L'\\';
    std::wstring name = entry.sLiterGuid.empty() ? m_task->sLiterGuid : entry.sLiterGuid;
    for (auto& c : name)
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|.", c)) c = L'_';
    const std::wstring folder = root + L"DownloadErr\\";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring path = folder + name + L".html";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        CXLOG_MSG(L"%s cannot be created: %u", path.c_str(), static_cast<unsigned>(GetLastError()));
        return;
    }
    // UTF-16LE with its byte-order mark, so that readers do not guess the encoding.
    std::string bytes("\xFF\xFE", 2);
    const size_t at = bytes.size();
    bytes.resize(at + 2 * vemo::text::Utf16Units(page));
    vemo::text::EncodeUtf16LE(page, reinterpret_cast<uint8_t*>(bytes.data() + at));
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size()) {
        CXLOG_MSG(L"%s was not written whole", path.c_str());
        DeleteFileW(path.c_str());
        return;
    }
    entry.sErrUrl = path;
    m_sErrURL = path;
    m_bPageError = 1;
}

int FileDownload::OnReponse(SDownloadInfo& entry, const std::wstring& accountUser, const std::wstring& uid) {
    SAccountInfo info;
    if (GetBill(entry, info)) {
        const int result = m_accountWindow ? m_accountWindow(info) : ShowAccountInfo(m_hNotifyWnd, info);
        Trace({L"account", std::to_wstring(result)});
        if (info.bEnough == 1 && result == 1000) {
            if (!PaidTargetAllowed()) {
                // The paid request goes to the publisher only.
                CXLOG_MSG(L"the paid request's target is not the publisher: not sent");
                m_bPageError = 1;
            } else {
                std::string body = vemo::text::WideToUtf8(IHostBook::NewObj()->GetValue(L"PaidPostBody"));
                if (body.empty()) body = kPaidPostBody;
                const std::string target = m_sLocation;
                curl_easy_setopt(m_curl, CURLOPT_URL, target.c_str());
                curl_easy_setopt(m_curl, CURLOPT_REFERER, target.c_str());
                curl_easy_setopt(m_curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
                m_szErrorPage.clear();
                // The same watchdog as every transfer: a silent server cannot hold the worker.
                m_bWatchStall = 1;
                Perform();
                m_szErrorPage.clear();
            }
        }
        m_bRetry = 0;
        m_szErrorPage.clear();
        return 1;
    }
    if (!m_szErrorPage.empty()) {
        const std::string& page = m_szErrorPage;
        std::wstring text;
        if (Holds(page, "alert('")) {
            if (Between(page, "alert('", "')", text)) entry.sShowText = text;
            Usage(124, entry.sTitle);
            m_bPageError = 0;
        } else if (m_nContentKind == 0 && (Holds(page, "HTML") || Holds(page, "html"))) {
            if (Between(page, "<b> 异常详细信息: </b>", "<br>", text)) {
                m_bPageError = 0;
                entry.sShowText = text;
            } else if (Holds(page, "<div class='title'>您的访问出错了</div>") &&
                       (!Holds(page, "<p class='note'>") || Between(page, "<p class='note'>", "<br />", text))) {
                m_bPageError = 0;
                entry.sShowText = text.empty() ? L"可能由于下载过于频繁存在异常访问，服务器无法响应请求" : text;
            } else if (Between(page, "<h1>504 Gateway Time-out</h1>", "</body>", text)) {
                entry.sShowText = text;
            } else if (Between(page, " <a id=\"ErrorLab\" class=\"ErrorLab\">", "</a>", text)) {
                entry.sShowText = text;
                m_bPageError = 0;
            } else {
                // Unknown (or a known one without its end): kept for the error window, as data.
                SaveAnswerPage(entry, vemo::text::Utf8ToWide(page));
            }
        }
    }
    if (!uid.empty()) {
        if (Lower(entry.sShowText) == Lower(L"用户名不能为空！")) {
            entry.sShowText = L"下载失败，账号验证失败，请尝试重新登录并下载。";
            m_bRetry = 1;
            m_bForceLogin = 1;
        }
    } else if (ReadUseIPAccount(m_sUser) != 0) {
        entry.sShowText = L"IP登录失败";
        Usage(123, entry.sTitle);
    } else if (!accountUser.empty()) {
        entry.sShowText = L"用户名密码错误。";
    } else if (!ReadDownloadAccount(m_sUser).user.empty()) {
        entry.sShowText = L"下载失败";
    }
    m_szErrorPage.clear();
    return 1;
}

}  // namespace fetchhub
