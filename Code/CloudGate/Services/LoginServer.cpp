// OData logins and the user-info cache, the older uid service.
#include "Code/CloudGate/Services/LoginServer.h"

#include <curl/curl.h>
#include <json/json.h>

#include <cwctype>
#include <stdexcept>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/TimeServer.h"
#include "Code/CloudGate/Services/LoginServerDetail.h"
#include "Code/CloudGate/Services/OperationCollect.h"
#include "Code/CloudGate/Services/Url_WebApi.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

using namespace login_detail;

namespace {

constexpr long kTimeout = 50;
constexpr int64_t kSidAge = 7200;
constexpr int64_t kLoginAge = 1800;
constexpr int64_t kOldUidAge = 600;
constexpr int64_t kProxyRetry = 300;
constexpr int64_t kPublicIpAge = 43200;

const int kKnownCodes[] = {3200, 3201, 3206, 3207, 5001, 5002, 5003, 5004,
                           5005, 5006, 5007, 5008, 5023, 5027, 5334, 10000};

std::string A(const std::wstring& s) { return vemo::text::WideToAnsi(s); }
std::wstring W(const std::string& s) { return vemo::text::AnsiToWide(s); }

void NetworkFailure(SWebApiResult& r, int code) {
    r.nIsSuccess = 0;
    r.nErrorCode = code;
    r.nResultValue = 1;
    r.sErrorMessage = L"网络连接失败";
    r.sKey = L"网络连接失败";
}

}  // namespace

// ---- settings and shared helpers ---------------------------------------------------------

std::string OdataAppKey() { return Setting(L"OdataAppKey", L"VemoLumioOdata01"); }
uint32_t OdataSecretAddend() { return SettingNumber(L"OdataSecretAddend", 20140522u); }
std::string TarnAppKey() { return Setting(L"TarnAppKey", L"VemoLumioTarnKey"); }
uint32_t TarnLoginSeed() { return SettingNumber(L"TarnLoginSeed", 19820615u); }

std::wstring UserIdText(long long id) { return std::to_wstring(id); }

int64_t GetTokenTimeStamp() {
    CServerClock& clock = CServerClock::OData();
    if (!clock.IsSet()) {
        VEMO_DETAIL_AT(L"LoginServer", L"GetTokenTimeStamp", 0, L"获取服务器时间失败，重新获取服务器时间");
        clock.Fetch(SERVER_KIND_ODATA);
    }
    int64_t seconds = 0;
    if (clock.Now(seconds)) {
        VEMO_DETAIL_AT(L"LoginServer", L"GetTokenTimeStamp", 0, L"获取服务器时间成功");
        return seconds;
    }
    Log(L"GetTokenTimeStamp", L"获取服务器时间失败，获取本地时间作为时间戳");
    return UtcNowUnixTime();
}

// ---- LoginServer -------------------------------------------------------------------------

LoginServer::LoginServer() {
    m_ipLoginInfo = std::make_shared<SLoginInfo>();
    m_ipLoginInfo->userInfo = std::make_shared<SUserInfo>();
    CURL* curl = curl_easy_init();
    m_curl = curl;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnWriteStringResult);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<SAnswerBuffers*>(this));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeout);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    }
}

LoginServer::~LoginServer() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

int LoginServer::SendOdata(const std::string& url, const std::vector<std::string>& headers,
                           size_t (*write)(char*, size_t, size_t, void*), long* status) {
    if (status) *status = 0;
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    ConfigureHandle(curl, url, kTimeout);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<SAnswerBuffers*>(this));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    InstallHeaderLogging(curl, static_cast<SAnswerBuffers*>(this));
    m_response.clear();
    int rc = static_cast<int>(curl_easy_perform(curl));
    if (status) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(list);
    return rc;
}

LoginServer::Entry LoginServer::FindEntry(const std::wstring& userName, const std::wstring& password) {
    if (userName.empty()) return m_ipLoginInfo;
    std::string key = A(userName);
    auto it = m_mapLoginInfo.find(key);
    if (it == m_mapLoginInfo.end()) {
        Log(L"LoginServer::FindEntry", L"用户%s不在缓存中", userName.c_str());
        auto entry = std::make_shared<SLoginInfo>();
        entry->userInfo = std::make_shared<SUserInfo>();
        entry->userInfo->sUserName = userName;
        entry->userInfo->sPassword = password;
        entry->userInfo->nLoginType = 1;
        it = m_mapLoginInfo.emplace(key, entry).first;
    }
    Entry entry = it->second;
    if (entry->userInfo->sPassword != password) {
        // The cached session belongs to the password it was opened with.
        Log(L"LoginServer::FindEntry", L"用户%s的密码已改变，替换缓存的密码", userName.c_str());
        entry->userInfo->sPassword = password;
        entry->userInfo->sUid.clear();
        entry->userInfo->sSID.clear();
        entry->loginTime = 0;
    }
    return entry;
}

int LoginServer::GetOdataInfobyJson(Entry& entry, int loginKind, ResultPtr& result) {
    if (!result) result = std::make_shared<SWebApiResult>();
    if (m_response.empty()) {
        Log(L"LoginServer::GetOdataInfobyJson", L"获取odata信息失败，请求返回字符串为空");
        return 0;
    }
    Json::Value root;
    if (!ParseJson(m_response, root) || !root.isObject()) return 0;
    SUserInfo& user = *entry->userInfo;
    const std::wstring answer = vemo::text::Utf8ToWide(m_response);
    try {
        std::wstring error = JsonText(root, "error");
        result->nErrorCode = LeadingNumber(error);
        if (!error.empty()) {
            result->nIsSuccess = 0;
            bool known = false;
            for (int c : kKnownCodes) known = known || c == result->nErrorCode;
            if (known) {
                result->nResultValue = 2;
            } else {
                result->nResultValue = 1;
                result->sKey = L"网络连接失败";
            }
            Log(L"LoginServer::GetOdataInfobyJson", L"登录失败，用户：%s，uid：%s，sid：%s", user.sUserName.c_str(),
                Masked(user.sUid).c_str(), Masked(user.sSID).c_str());
            Log(L"LoginServer::GetOdataInfobyJson", L"error: %s\r\n", error.c_str());
            if (loginKind == 1) m_ipLoginFailed = 1;
            result->sErrorMessage = JsonText(root, "error_description");
            Log(L"LoginServer::GetOdataInfobyJson", L"error_description: %s", result->sErrorMessage.c_str());
            if (result->sErrorMessage == L"invalid_request_timestamp_timeout") {
                // The server clock is fetched again before the next signed request.
                CServerClock::OData().Clear();
                SOperationTask task;
                task.opr = 900;
                task.obj = vemo::text::FormatW(L"LoginStyle:%d, error_description:%s.", loginKind,
                                               result->sErrorMessage.c_str());
                OperationCollectWork worker;
                worker.SendRecord(task);
            }
            VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataInfobyJson", 0, L"返回值：%s", answer.c_str());
            return 0;
        }
        user.sSID = JsonText(root, "SID");
        std::wstring uid = JsonText(root, "UID");
        user.sUid = uid;
        const Json::Value& baseInfo = Member(Member(root, "Info"), "BaseInfo");
        user.sUserId = UserIdText(JsonInt64(baseInfo, "UserID"));
        std::wstring returned = JsonText(baseInfo, "UserName");
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataInfobyJson", 0, L"sid:%s, uid:%s",
                       Masked(user.sSID).c_str(), Masked(uid).c_str());
        if (!user.sUserName.empty() && !EqualNoCase(user.sUserName, returned)) {
            Log(L"LoginServer::GetOdataInfobyJson", L"登录的名字%s与返回的名字%s不一致", user.sUserName.c_str(),
                returned.c_str());
            if (uid.empty()) {
                result->nIsSuccess = 0;
                result->sErrorMessage = L"登录用户名和服务器返回用户名不一致";
                return 0;
            }
            Log(L"LoginServer::GetOdataInfobyJson", L"登录的名字%s与返回的名字%s不一致,但存在uid:%s",
                user.sUserName.c_str(), returned.c_str(), Masked(uid).c_str());
        }
        if (loginKind == 2 && user.sUserName.empty() && !user.sPassword.empty()) user.sUserName = returned;
        user.nIsFeeFlag = JsonBool(Member(Member(root, "Info"), "CtrlInfo"), "IsFeeFlag") ? 1 : 0;
        if (!user.nIsFeeFlag)
            VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataInfobyJson", 0, L"%s", answer.c_str());
        result->nIsSuccess = 1;
        return 1;
    } catch (const std::exception& e) {
        std::wstring text = vemo::text::FormatW(L"exception: %s\r\nReturn：%s", W(e.what()).c_str(), answer.c_str());
        Log(L"LoginServer::GetOdataInfobyJson", L"%s", text.c_str());
        if (text.find(L"invalid_request_timestamp_timeout") != std::wstring::npos) CServerClock::OData().Clear();
        return 0;
    }
}

int LoginServer::OdataLogin(Entry& entry, ResultPtr& result) {
    if (!result) result = std::make_shared<SWebApiResult>();
    Log(L"LoginServer::OdataLogin", L"Odata方式登录获取用户信息");
    SUserInfo& user = *entry->userInfo;
    const bool named = !user.sUserName.empty();
    std::string action;
    int kind = 0;
    if (named) {
        action = "name_pass_login";
        Log(L"LoginServer::OdataLogin", L"账号%s登录", user.sUserName.c_str());
    } else {
        if (m_ipLoginFailed == 1 && m_useProxy == 0) {
            Log(L"LoginServer::OdataLogin", L"之前尝试IP登录失败");
            return 0;
        }
        action = "ip_login";
        kind = 1;
        Log(L"LoginServer::OdataLogin", L"IP登录");
    }
    std::string stamp = std::to_string(GetTokenTimeStamp());
    std::string name = HeaderValue(A(user.sUserName));
    std::string secret;
    if (named && !user.sPassword.empty()) {
        uint32_t seed = static_cast<uint32_t>(std::stoul(stamp.substr(0, 6))) + OdataSecretAddend();
        secret = EncipherToBase64(A(user.sPassword), seed);
    }
    std::string sign = Sha1Hex(OdataSignText(stamp) + "&ip=&location=&mobile=&did=&op=login&action=" + action +
                               "&name=" + name + "&secret=" + secret + "&uid=&sid=");
    std::vector<std::string> headers = {"action:" + action,   "name:" + name,           "app_id:pelago",
                                        "timestamp:" + stamp, "Connection: Keep-Alive", "secret:" + secret,
                                        "sign:" + sign};
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataLogin", 0, L"发送odatalogin请求");
    long status = 0;
    int rc =
        SendOdata(A(CGlobalRes::Instance().GetHostBookValue(L"OdataLoginUrlWeb")), headers, &OnWriteResponse, &status);
    if (rc == 0 && status > 400) {
        NetworkFailure(*result, static_cast<int>(status));
        Log(L"LoginServer::OdataLogin", L"请求失败，retcode:%d", static_cast<int>(status));
        return 1;
    }
    if (rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT ||
        rc == CURLE_OPERATION_TIMEDOUT) {
        NetworkFailure(*result, rc);
        Log(L"LoginServer::OdataLogin", L"请求失败，icurlcode:%d", rc);
        return 1;
    }
    if (rc != 0) {
        Log(L"LoginServer::OdataLogin", L"请求失败，icurlcode:%d", rc);
        return 0;
    }
    int r = GetOdataInfobyJson(entry, kind, result);
    if (r == 1) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataLogin", 0, L"解析odatalogin的请求结果成功");
        entry->loginTime = m_lastLoginTime = UtcNowUnixTime();
        Log(L"LoginServer::OdataLogin", L"用户：%s，成功登录获取用户信息sUid:%s", user.sUserName.c_str(),
            Masked(user.sUid).c_str());
        return 1;
    }
    if (named) {
        if (result->nIsSuccess == 0) {
            Log(L"LoginServer::OdataLogin", L"账号登录失败（%s）", user.sUserName.c_str());
            return 1;
        }
        return 0;
    }
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataLogin", 0, L"解析odatalogin的请求结果失败");
    Log(L"LoginServer::OdataLogin", L"用户名为空，根据公网ip获取用户信息");
    if (GetUserInfoByIP(entry)) {
        m_proxySet.ReGetProxySet();
        entry->loginTime = UtcNowUnixTime();
        if (m_useProxy == 1) m_proxyLoginOk = 1;
        m_ipLoginFailed = 0;
        result->nIsSuccess = 1;
        return 1;
    }
    m_ipLoginFailed = 1;
    if (m_useProxy == 1) {
        m_proxySet.ReGetProxySet();
        m_proxyLoginOk = 0;
        entry->proxyFailureTime = UtcNowUnixTime();
    }
    return 0;
}

int LoginServer::GetUserInfoByIP(Entry& entry) {
    const int64_t now = UtcNowUnixTime();
    const int64_t addressAge = now - entry->publicIpTime;
    const int64_t failureAge = now - entry->proxyFailureTime;
    bool read = false;
    auto proxyCheck = [&] {
        if (m_proxySet.IsProxySetChange()) {
            Log(L"LoginServer::GetUserInfoByIP", L"再次获取公网ip，代理状态发生改变");
            m_ipLoginFailed = 0;
            read = true;
        }
    };
    auto proxyInUse = [&] {
        if (m_proxyLoginOk == 1) {
            proxyCheck();
        } else if (m_wanIp.empty() || failureAge > kProxyRetry) {
            Log(L"LoginServer::GetUserInfoByIP", L"公网IP为空或当前距上次代理登录失败的时间超过5分钟");
            read = true;
        }
    };
    if (m_wanIp.empty() || addressAge > kPublicIpAge) {
        if (m_useProxy == 0) {
            VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetUserInfoByIP", 0, L"再次获取公网ip");
            read = true;
        } else {
            proxyInUse();
        }
    } else if (m_useProxy == 1) {
        proxyInUse();
    } else {
        proxyCheck();
    }
    if (read) {
        std::wstring address;
        if (!GetWanIP(address) || m_wanIp.empty()) {
            Log(L"LoginServer::GetUserInfoByIP", L"第二次获取公网IP");
            GetWanIP(address);
        }
    }
    m_ipLoginInfo->publicIp = m_wanIp;
    entry = m_ipLoginInfo;
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetUserInfoByIP", 0, L"通过公网ip获取用户信息");
    int r = OdataLoginbyIP(entry);
    if (!r) {
        m_ipLoginInfo->publicIp.clear();
        m_ipLoginInfo->publicIpTime = 0;
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetUserInfoByIP", 0,
                       L"通过公网ip获取用户登录信息失败，公网ip和登录时间清空");
    }
    entry->userInfo->nMask = static_cast<int32_t>(0xFFFFFFFFu);
    return r;
}

int LoginServer::GetWanIP(std::wstring& address) {
    m_wanIp.clear();
    CURL* curl = curl_easy_init();
    if (!curl) return 0;
    void* handle = curl;
    m_proxySet.GetProxyInfo(&handle);
    if (m_proxySet.ProxyUse == 1 && !m_proxySet.ProxyIP.empty() && !m_proxySet.ProxyPort.empty()) m_useProxy = 1;
    ConfigureHandle(curl, A(CGlobalRes::Instance().GetHostBookValue(L"GetWanIpUrl")), kTimeout);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnWriteAppendText);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<SAnswerBuffers*>(this));
    InstallHeaderLogging(curl, static_cast<SAnswerBuffers*>(this));
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetWanIP", 0, L"获取公网ip");
    m_response.clear();
    int rc = static_cast<int>(curl_easy_perform(curl));
    curl_easy_cleanup(curl);
    if (rc != 0 || m_response.empty()) {
        Log(L"LoginServer::GetWanIP", L"获取公网ip请求失败，iCURLcode:%d", rc);
        return 0;
    }
    std::wstring text = vemo::text::Utf8ToWide(m_response);
    size_t at = text.find(L"GetUserIp:");
    if (at == std::wstring::npos) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetWanIP", 0, L"获取公网ip失败，未找到UserIP");
        return 0;
    }
    std::wstring rest = text.substr(at + 10);
    size_t br = rest.find(L"<br>");
    if (br == std::wstring::npos || br == 0) return 0;
    m_wanIp = address = rest.substr(0, br);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetWanIP", 0, L"获取的用户公网ip为：%s", m_wanIp.c_str());
    m_ipLoginInfo->publicIpTime = UtcNowUnixTime();
    return 1;
}

int LoginServer::OdataLoginbyIP(Entry& entry) {
    std::string stamp = std::to_string(UtcNowUnixTime());
    std::string ip = HeaderValue(A(m_wanIp));
    std::string sign = Sha1Hex(OdataSignText(stamp) + "&ip=" + ip +
                               "&location=&mobile=&did=&op=login&action=ip_login&name=&secret=&uid=&sid=");
    std::vector<std::string> headers = {"action:ip_login", "name:", "app_id:pelago", "timestamp:" + stamp};
    if (!ip.empty()) headers.push_back("ip:" + ip);
    headers.insert(headers.end(), {"Connection: Keep-Alive", "secret:", "sign:" + sign});
    int rc = SendOdata(A(CGlobalRes::Instance().GetHostBookValue(L"OdataLoginUrlWeb")), headers, &OnWriteAppendText,
                       nullptr);
    if (rc != 0) {
        Log(L"LoginServer::OdataLoginbyIP", L"根据公网ip：%s 请求失败，iCURLcode : %d", m_wanIp.c_str(), rc);
        return 0;
    }
    ResultPtr dropped;
    if (!GetOdataInfobyJson(entry, 1, dropped)) {
        m_ipLoginFailed = 1;
        Log(L"LoginServer::OdataLoginbyIP", L"解析通过公网ip获取用户信息失败，iCURLcode值为：%d", 0);
        return 0;
    }
    entry->userInfo->nLoginType = 1;
    if (entry != m_ipLoginInfo) *m_ipLoginInfo = *entry;
    m_ipLoginFailed = 0;
    Log(L"LoginServer::OdataLoginbyIP", L"通过公网ip登录成功，获取的用户信息uid:%s",
        Masked(entry->userInfo->sUid).c_str());
    return 1;
}

int LoginServer::OdtaSidIsValid(Entry& entry) {
    if (entry->userInfo->sSID.empty()) {
        Log(L"LoginServer::OdtaSidIsValid", L"SID为空");
        return 0;
    }
    if (UtcNowUnixTime() - entry->loginTime <= kSidAge) return 1;
    Log(L"LoginServer::OdtaSidIsValid", L"SID超时");
    return 0;
}

int LoginServer::OdataSidLogin(Entry& entry) {
    SUserInfo& user = *entry->userInfo;
    if (user.sSID.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataSidLogin", 0, L"通过sid登录失败，sid为空");
        return 0;
    }
    const int64_t now = UtcNowUnixTime();
    if (m_useProxy == 0 && now - entry->loginTime > kSidAge) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataSidLogin", 0,
                       L"时间间隔超过2个小时，不需要根据sid登录获取uid了");
        return 0;
    }
    if (m_useProxy == 1 && m_proxyLoginOk == 1 && now - entry->loginTime > kSidAge) {
        Log(L"LoginServer::OdataSidLogin", L"时间超过2个小时， 不需要刷新uid，尝试重新登录");
        return 0;
    }
    if (m_useProxy == 1 && m_proxyLoginOk == 0 && now - entry->proxyFailureTime > kProxyRetry) {
        Log(L"LoginServer::OdataSidLogin", L"之前尝试了代理下载，时间超过5分钟，不需要刷新uid， 尝试重新登录");
        return 0;
    }
    std::string stamp = std::to_string(GetTokenTimeStamp());
    std::string name = HeaderValue(A(user.sUserName));
    std::string sid = HeaderValue(A(user.sSID));
    std::string sign =
        Sha1Hex(OdataSignText(stamp) + "&ip=&location=&mobile=&did=&op=login&action=sid_login&name=" + name +
                "&secret=&uid=&sid=" + sid);
    std::vector<std::string> headers = {"action:sid_login",       "name:" + name, "app_id:pelago", "timestamp:" + stamp,
                                        "Connection: Keep-Alive", "sid:" + sid,   "sign:" + sign};
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataSidLogin", 0, L"发送sid登录请求");
    int rc =
        SendOdata(A(CGlobalRes::Instance().GetHostBookValue(L"OdataLoginUrlWeb")), headers, &OnWriteResponse, nullptr);
    if (rc != 0) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataSidLogin", 0, L"根据sid：%s请求失败，返回值iCURLcode：%d",
                       Masked(user.sSID).c_str(), rc);
        return 0;
    }
    ResultPtr dropped;
    int r = GetOdataInfobyJson(entry, 3, dropped);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataSidLogin", 0, L"根据sid：%s获取用户信息解析完成%d",
                   Masked(user.sSID).c_str(), r);
    return r;
}

int LoginServer::RefreshUidByOdataSid(Entry& entry) {
    if (entry->userInfo->sUid.empty() && m_useProxy == 0) {
        Log(L"LoginServer::RefreshUidByOdataSid", L"根据sid刷新uid失败，uid为空刷新失败");
        return 0;
    }
    Log(L"LoginServer::RefreshUidByOdataSid", L"根据sid刷新uid");
    const int64_t now = UtcNowUnixTime();
    if (m_useProxy == 1 && m_proxyLoginOk == 0) {
        if (now - entry->proxyFailureTime <= kProxyRetry) return 1;
        Log(L"LoginServer::RefreshUidByOdataSid", L"之前尝试了代理下载，时间超过5分钟，不需要刷新uid， 尝试重新登录");
        return 0;
    }
    if (now - entry->loginTime > kSidAge) {
        Log(L"LoginServer::RefreshUidByOdataSid", L"时间超过2个小时， 不需要刷新uid，尝试重新登录");
        return 0;
    }
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RefreshUidByOdataSid", 0, L"SID登录获取uid");
    if (OdataSidLogin(entry) == 1 && !entry->userInfo->sUid.empty()) return 1;
    Log(L"LoginServer::RefreshUidByOdataSid", L"SID登录获取uid失败");
    return 0;
}

int LoginServer::OdataUidLogin(Entry& entry) {
    SUserInfo& user = *entry->userInfo;
    if (user.sUid.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataUidLogin", 0, L"通过uid登录失败，uid为空");
        return 0;
    }
    std::string stamp = std::to_string(GetTokenTimeStamp());
    std::string uid = HeaderValue(A(user.sUid));
    std::string sign =
        Sha1Hex(OdataSignText(stamp) +
                "&ip=&location=&mobile=&did=&op=login&action=uid_login&name=&secret=&uid=" + uid + "&sid=");
    std::vector<std::string> headers = {"action:uid_login",       "app_id:pelago", "uid:" + uid,  "timestamp:" + stamp,
                                        "Connection: Keep-Alive", "secret:",       "sign:" + sign};
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataUidLogin", 0, L"发送uid：%s登录获取用户请求",
                   Masked(user.sUid).c_str());
    int rc =
        SendOdata(A(CGlobalRes::Instance().GetHostBookValue(L"OdataLoginUrlWeb")), headers, &OnWriteResponse, nullptr);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataUidLogin", 0, L"根据uid获取用户信息返回值iCURLcode:%d", rc);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::OdataUidLogin", 0, L"解析根据uid获取用户信息");
    ResultPtr dropped;
    return GetOdataInfobyJson(entry, 2, dropped);
}

// ---- commands ----------------------------------------------------------------------------

int LoginServer::GetOdataSID(std::wstring& sid, const std::wstring& userName, const std::wstring& password) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log(L"LoginServer::GetOdataSID", L"准备获取sid");
    Entry entry = FindEntry(userName, password);
    if (userName.empty()) VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataSID", 0, L"根据ip获取sid");
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataSID", 0, L"判断sid是否还有效");
    int r = OdtaSidIsValid(entry);
    if (!r || entry->userInfo->sSID.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataSID", 0, L"sid无效，重新登录");
        ResultPtr result = std::make_shared<SWebApiResult>();
        r = OdataLogin(entry, result);
    }
    sid = entry->userInfo->sSID;
    Log(L"LoginServer::GetOdataSID", L"获取sid完成， sid：%s", Masked(sid).c_str());
    return r;
}

int LoginServer::GetOdataUserInfo(SUserInfo& out, const std::wstring& givenName, const std::wstring& password,
                                  SWebApiResult& resultOut, int loginType) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Log-in type 0 signs in by the public address, whatever name comes with it.
    const std::wstring userName = loginType == 0 ? std::wstring() : givenName;
    Log(L"LoginServer::GetOdataUserInfo", L"根据odata方式获取用户的登录信息");
    if (userName.empty()) {
        Log(L"LoginServer::GetOdataUserInfo", L"用户名为空，IP登录");
    } else {
        Log(L"LoginServer::GetOdataUserInfo", L"用户名不为空，%s账号登录", userName.c_str());
    }
    Entry entry = FindEntry(userName, password);
    ResultPtr result = std::make_shared<SWebApiResult>(resultOut);
    auto reset = [&] {
        m_ipLoginFailed = 0;
        m_useProxy = 0;
        m_proxyLoginOk = 1;
        entry->userInfo->sUid.clear();
    };
    int r = 0;
    if (m_proxySet.IsProxySetChange()) {
        Log(L"LoginServer::GetOdataUserInfo", L"代理设置改变，重新进行odata登录");
        reset();
        entry->publicIp.clear();
        m_wanIp.clear();
        r = OdataLogin(entry, result);
    } else {
        Log(L"LoginServer::GetOdataUserInfo", L"通过sid刷新uid");
        r = RefreshUidByOdataSid(entry);
        if (!r) {
            Log(L"LoginServer::GetOdataUserInfo", L"根据sid刷新uid失败，重新登录账号%s", userName.c_str());
            reset();
            r = OdataLogin(entry, result);
        }
    }
    // The argument is the log-in type; the reply carries every field.
    entry->userInfo->nMask = static_cast<int32_t>(0xFFFFFFFFu);
    out = *entry->userInfo;
    resultOut = *result;
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataUserInfo", 0, L"nLoginType:%d, 请求登录类型:%d",
                   out.nLoginType, loginType);
    Log(L"LoginServer::GetOdataUserInfo", L"登录类型nLoginType：%d(0为ip登录，1为账号登录), uid长度：%d",
        out.nLoginType, static_cast<int>(out.sUid.size()));
    return r;
}

int LoginServer::GetOdataUserInfoByLogin(SUserInfo& out, const std::wstring& givenName, const std::wstring& password,
                                         int loginType) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::wstring userName = loginType == 0 ? std::wstring() : givenName;
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataUserInfoByLogin", 0, L"直接登录获取用户信息");
    Entry entry = FindEntry(userName, password);
    if (userName.empty())
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataUserInfoByLogin", 0, L"用户名为空，ip登陆");
    // Measured from this account's own login: another user's login renews nothing here.
    if (UtcNowUnixTime() - entry->loginTime > kLoginAge) {
        entry->userInfo->sUid.clear();
        entry->userInfo->sSID.clear();
        entry->loginTime = 0;
        ResultPtr result = std::make_shared<SWebApiResult>();
        if (OdataLogin(entry, result)) m_lastLoginTime = UtcNowUnixTime();
    }
    entry->userInfo->nMask = static_cast<int32_t>(0xFFFFFFFFu);
    out = *entry->userInfo;
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataUserInfoByLogin", 0,
                   L"登录类型nLoginType：%d(0为ip登录，1为账号登录), uid:%s, 请求类型:%d", out.nLoginType,
                   Masked(out.sUid).c_str(), loginType);
    return 1;
}

int LoginServer::GetOdataUserInfoByUid(SUserInfo& out, const std::wstring& uid, int mask) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataUserInfoByUid", 0, L"通过uid获取用户信息");
    Entry working = std::make_shared<SLoginInfo>();
    working->userInfo = std::make_shared<SUserInfo>();
    // The cache is keyed by user name: the account holding this uid is looked up by its uid,
    // and its record is copied, never replaced.
    for (const auto& [key, entry] : m_mapLoginInfo) {
        if (!uid.empty() && entry->userInfo->sUid == uid) {
            VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataUserInfoByUid", 0,
                           L"在用户信息缓存中找到suid对应的用户信息");
            const SUserInfo& old = *entry->userInfo;
            working->userInfo->sUserName = old.sUserName;
            working->userInfo->sPassword = old.sPassword;
            working->userInfo->sSID = old.sSID;
            working->userInfo->sUserId = old.sUserId;
            working->userInfo->nIsFeeFlag = old.nIsFeeFlag;
            break;
        }
    }
    working->userInfo->sUid = uid;
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataUserInfoByUid", 0, L"通过uid：%s登录", Masked(uid).c_str());
    int r = OdataUidLogin(working);
    out = *working->userInfo;
    out.nMask = mask;
    out.nLoginType = 1;
    return r;
}

// ---- the older uid service ---------------------------------------------------------------

int LoginServer::PostOldService(const std::string& path, const std::string& body) {
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) return CURLE_FAILED_INIT;
    std::string url = A(CGlobalRes::Instance().GetHostBookValue(L"LoginServer")) + "/" + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    InstallHeaderLogging(curl, static_cast<SAnswerBuffers*>(this));
    return static_cast<int>(curl_easy_perform(curl));
}

int LoginServer::Login(Entry& entry) {
    SUserInfo& user = *entry->userInfo;
    std::string body = "username=" + FormEscape(A(user.sUserName)) + "&password=" + FormEscape(A(user.sPassword));
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::Login", 0, L"通过请求：%s获取uid值",
                   CGlobalRes::Instance().GetHostBookValue(L"LoginServer").c_str());
    m_xmlResult.clear();
    PostOldService("Login", body);
    user.sUid = W(m_xmlResult);
    entry->loginTime = UtcNowUnixTime();
    m_xmlResult.clear();
    return 1;
}

int LoginServer::RefreshUid(Entry& entry) {
    SUserInfo& user = *entry->userInfo;
    if (user.sUid.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RefreshUid", 0, L"Uid为空，刷新不成功，退出");
        return 0;
    }
    if (UtcNowUnixTime() - entry->loginTime > kOldUidAge) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RefreshUid", 0, L"Uid时间超过十分钟，刷新失败，需要重新登录");
        return 0;
    }
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RefreshUid", 0, L"发请求，根据uid登录");
    m_xmlResult.clear();
    PostOldService("LoginByUid", "uid=" + FormEscape(A(user.sUid)));
    if (m_xmlResult.empty() || EqualNoCase(W(m_xmlResult), L"false")) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RefreshUid", 0, L"请求结果返回为空");
        user.sUid.clear();
    }
    m_xmlResult.clear();
    if (user.sUid.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RefreshUid", 0, L"根据uid获取登录信息失败");
        return 0;
    }
    return 1;
}

int LoginServer::GetUid(const std::string& userName, const std::string& password, std::string& userId) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetUid", 0, L"获取uid，用户名：%s", W(userName).c_str());
    Entry entry;
    if (userName.empty()) {
        entry = m_ipLoginInfo;
    } else {
        auto it = m_mapLoginInfo.find(userName);
        if (it == m_mapLoginInfo.end()) {
            entry = std::make_shared<SLoginInfo>();
            entry->userInfo = std::make_shared<SUserInfo>();
            entry->userInfo->sUserName = W(userName);
            entry->userInfo->sPassword = W(password);
            m_mapLoginInfo.emplace(userName, entry);
        } else {
            entry = it->second;
            if (A(entry->userInfo->sPassword) != password) {
                entry->userInfo->sPassword = W(password);
                entry->userInfo->sUid.clear();
                entry->userInfo->sSID.clear();
                entry->loginTime = 0;
            }
        }
    }
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetUid", 0, L"刷新Uid");
    if (!RefreshUid(entry) || entry->userInfo->sUid.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetUid", 0, L"刷新uid不成功，重新登陆，获取uid值");
        Login(entry);
    }
    userId = A(entry->userInfo->sUid);
    return 1;
}

std::string login_detail::OdataSignText(const std::string& stamp) {
    return "timestamp=" + stamp + "&appid=pelago&appkey=" + OdataAppKey();
}
