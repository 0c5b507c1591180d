// How the publisher is reached for one attempt and the request it gets (FileDownload.h).
#include <cwctype>

#include "Code/FetchHub/FileDownload.h"
#include "Code/FetchHub/GlobalRes.h"
#include "Code/FetchHub/ServiceTrace.h"
#include "Code/FetchHub/SimpleFrame.h"
#include "Common/LinkParse/LinkParse.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/HostBook/IHostBook.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/System/Digest.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace fetchhub {

namespace {

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) { return Lower(a) == Lower(b); }

std::wstring Config(const wchar_t* key) { return IHostBook::NewObj()->GetValue(key); }

// "host/detail" of the scholar detail address (the second form of a link).
std::wstring DetailAddress() {
    std::wstring url = Lower(Config(L"ScholarDetailUrl"));
    const size_t scheme = url.find(L"://");
    if (scheme != std::wstring::npos) url.erase(0, scheme + 3);
    const size_t detail = url.find(L"/detail");
    return detail == std::wstring::npos ? std::wstring() : url.substr(0, detail + 7);
}

// The file name and database code of a link: the code cut to four characters, mapped to its
// family unless `keepUnmapped`.
void SplitLink(const std::wstring& link, std::wstring& dbCode, std::wstring& fileName, bool keepUnmapped) {
    ParseFileNameAndDbCode(link, dbCode, fileName, 1, keepUnmapped ? 1 : 0, DetailAddress());
}

bool IsThesis(const std::wstring& familyCode) {
    const std::wstring code = Lower(familyCode);
    for (const wchar_t* key : {L"MasterThesisDb", L"DoctorThesisDb"}) {
        const std::wstring thesis = Lower(Config(key));
        if (!thesis.empty() && code.find(thesis) != std::wstring::npos) return true;
    }
    return false;
}

int ProxyUseOf(const std::wstring& user) { return GetProxyUse(user, 0); }

}  // namespace

DownloadAccount ReadDownloadAccount(const std::wstring& user) { return {GetDownUserName(user), GetDownPassword(user)}; }
int ReadUseIPAccount(const std::wstring& user) { return GetUseIPAccount(user); }
int ReadDownState(const std::wstring& user) { return GetDownState(user); }
std::wstring ReadSyncroName() { return ReadSignedInUser(); }

std::string PercentEncode(const std::wstring& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : vemo::text::WideToUtf8(value)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

FileDownload::FileDownload() : FileDownload(nullptr) {}

FileDownload::FileDownload(std::shared_ptr<DownloadTask> task) : m_task(std::move(task)) {
    m_sUser = ReadSyncroName();
    m_usage = [](int code, const std::wstring& text) { INetCourier::Instance().OperationCollect(code, text); };
    m_bWriteLog = static_cast<int>(std::wcstol(RegReadAppString(L"MainSetting", L"WriteLogSet", L"0").c_str(), nullptr, 10));
    InitCurl();
}

void FileDownload::LinkParts(const std::wstring& link, std::wstring& dbCode, std::wstring& fileName, bool keepUnmapped) {
    SplitLink(link, dbCode, fileName, keepUnmapped);
}

void FileDownload::Usage(int code, const std::wstring& text) {
    Trace({L"usage", std::to_wstring(code), text});
    if (m_usage) m_usage(code, text);
}

bool FileDownload::IsProxySetChange() {
    if (ProxyUseOf(m_sUser) == 0) return false;
    CGlobalRes& res = CGlobalRes::Instance();
    const ProxySettings before = res.Proxy();
    res.RefreshProxySet(m_sUser);
    const ProxySettings after = res.Proxy();
    // Use, type, address and port only: never a password.
    CXLOG_MSG(L"proxy before use %d type %d %s:%s, now use %d type %d %s:%s", before.use, before.type,
              before.host.c_str(), before.port.c_str(), after.use, after.type, after.host.c_str(), after.port.c_str());
    return before.use != after.use || before.type != after.type || !EqualNoCase(before.host, after.host) ||
           !EqualNoCase(before.port, after.port) || !EqualNoCase(before.user, after.user) ||
           !EqualNoCase(before.password, after.password);
}

bool FileDownload::DownStyle(const SLiteratureInfo& record, SDownloadInfo& entry) {
    DownloadTask& task = *m_task;
    std::wstring family, fileName;
    SplitLink(record.sLink, family, fileName, false);
    if (m_sUser.empty()) m_sUser = ReadSyncroName();
    CGlobalRes& res = CGlobalRes::Instance();
    bool ipChosen = ReadUseIPAccount(m_sUser) != 0;
    if (!ipChosen) {
        res.RefreshProxySet(m_sUser);
        const ProxySettings proxy = res.Proxy();
        ipChosen = proxy.use == 1 && !proxy.host.empty() && !proxy.port.empty();
    }
    if (task.iTryTimes == 1) {
        const DownloadAccount account = ReadDownloadAccount(m_sUser);
        if (ipChosen) {
            task.nIPStatus = 1;
            if (IsProxySetChange()) res.SetIpAccess(1);
            m_bRetry = (!account.user.empty() && !account.password.empty()) ? 1 : 0;
        } else if (!account.user.empty() || !account.password.empty()) {
            if (task.bIPVerified || ProxyUseOf(m_sUser) == 1) {
                res.SetIpAccess(1);
                task.nIPStatus = 1;
                m_bRetry = 1;
            } else {
                task.nIPStatus = 2;
                m_bRetry = 0;
            }
        } else if (IsProxySetChange()) {
            res.SetIpAccess(1);
            task.nIPStatus = 1;
            m_bRetry = 0;
        } else if (task.bIPVerified) {
            task.nIPStatus = 1;
            m_bRetry = 0;
        } else {
            task.nStatus = kFailed;
            task.nExpand = 9;
            task.sShowText = L"IP登录失败，账号和密码为空，请检查下载设置";
            task.FirstFaild = 1;
            m_bRetry = 0;
            entry.nStatus = task.nStatus;
            entry.nExpand = task.nExpand;
            entry.sShowText = task.sShowText;
            Usage(124, vemo::text::FormatW(L"Title=%s FileName=%s DbName=%s ErrInfo=%s", record.sTitle.c_str(),
                                           fileName.c_str(), family.c_str(), entry.sShowText.c_str()));
            return false;
        }
    } else {
        m_bRetry = 0;
        if (m_bForceLogin) {
            task.nIPStatus = task.nIPStatus == 1 ? 1 : 2;
        } else if (task.nIPStatus == 1) {
            const DownloadAccount account = ReadDownloadAccount(m_sUser);
            task.nIPStatus = (account.user.empty() && account.password.empty()) ? 1 : 2;
        } else {
            task.nIPStatus = 2;
        }
    }
    const bool thesis = IsThesis(family);
    if (task.nPdfStatus == 0) {
        task.nPdfStatus = (ReadDownState(m_sUser) != 0 && !thesis) ? 1 : 2;
    } else if (task.nPdfStatus == 1) {
        task.nPdfStatus = 2;
    } else if (task.nPdfStatus == 2 && task.iTryTimes == 3 && !thesis) {
        task.nPdfStatus = 1;
    }
    return true;
}

std::wstring FileDownload::Login(std::shared_ptr<SUserInfo>& info) {
    DownloadAccount account;
    if (m_task->nIPStatus == 2) account = ReadDownloadAccount(m_sUser);
    INetCourier& courier = INetCourier::Instance();
    // The answers are decoded over the record held.
    if (!info) info = std::make_shared<SUserInfo>();
    if (m_bForceLogin) {
        courier.GetOdataUserInfoByLogin(info, account.user, account.password, -1);
        m_bForceLogin = 0;
    } else {
        INetCourier::ResultPtr result;
        courier.GetOdataUserInfo(info, account.user, account.password, result, -1);
    }
    return info ? info->sUid : std::wstring();
}

bool FileDownload::KeepsCodeUnmapped(int feeFlag, const std::wstring& loginName) {
    const DownloadTask& task = *m_task;
    const bool ipAllowed = task.bIPVerified || ReadUseIPAccount(m_sUser) != 0 || ProxyUseOf(m_sUser) != 0;
    if (feeFlag == 0 && !loginName.empty() && (task.iTryTimes == 1 || (task.iTryTimes == 2 && ipAllowed))) {
        m_bRetry = 1;
        return true;
    }
    return false;
}

std::string FileDownload::MakeRequestUrl(const SLiteratureInfo& record, const std::wstring& uid,
                                         bool keepUnmappedCode) const {
    std::wstring dbCode, fileName;
    SplitLink(record.sLink, dbCode, fileName, keepUnmappedCode);
    std::string server = vemo::text::WideToUtf8(Config(L"DownloadServer"));
    while (!server.empty() && server.back() == '/') server.pop_back();
    const std::string folder = PercentEncode(Config(L"DownloadPlatform"));
    // A value of the download page's query, as it stands inside the login page's "p".
    auto inner = [](const std::wstring& v) { return PercentEncode(vemo::text::Utf8ToWide(PercentEncode(v))); };
    return server + "/" + folder + "/logindigital.aspx?action=Single&Uid=" + PercentEncode(uid) + "&p=%2f" + folder +
           "%2fdocdown%2fdocdownload.aspx%3ffilename%3d" + inner(fileName) + "%26dbcode%3d" + inner(dbCode) +
           "%26year%3d" + inner(record.sYear) + "%26dflag%3d" + (m_task->nPdfStatus == 1 ? "pdfdown" : "dovdown");
}

std::string FileDownload::MakeDownloadReferer(const std::wstring& fileName) {
    const std::string tag = vemo::text::WideToUtf8(Config(L"DownloadRefererTag")) + " ";
    if (fileName.empty()) return tag;
    return tag + vemo::platform::Md5Hex(vemo::text::WideToUtf8(Config(L"DownloadRefererPrefix") + fileName));
}

int FileDownload::NoUidOutcome(const SLiteratureInfo& record) {
    DownloadTask& task = *m_task;
    task.nStatus = kFailed;
    task.nExpand = 9;
    const DownloadAccount account = ReadDownloadAccount(m_sUser);
    int code = 123;
    std::wstring error;
    if (task.nIPStatus != 1 || !account.user.empty() || !account.password.empty()) {
        if (task.nIPStatus == 2) {
            task.sShowText = L"账号验证失败，请确认账号密码是否正确";
            error = vemo::text::FormatW(L"%s, sUser:%s", task.sShowText.c_str(), account.user.c_str());
            code = 124;
        } else {
            task.sShowText = L"IP登录失败，尝试账号下载";
            error = task.sShowText;
        }
    } else {
        task.sShowText = (ReadUseIPAccount(m_sUser) != 0 || ProxyUseOf(m_sUser) != 0)
                             ? L"IP登录失败"
                             : L"IP登录失败，账号和密码为空，请检查下载设置";
        error = task.sShowText;
    }
    Usage(code, vemo::text::FormatW(L"stitle:%s,sLink:%s,sErrInfo:%s", record.sTitle.c_str(), record.sLink.c_str(),
                                    error.c_str()));
    return code;
}

}  // namespace fetchhub
