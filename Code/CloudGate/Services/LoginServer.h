#pragma once
// The login service of the web-access program: OData logins by account, public address,
// session id (SID) and user id (uid) with a per-user cache of the answers; the older uid
// service; the full-text price, download address and metadata requests; the tokens of the
// knowledge-management platform. Every public operation runs under the object's own lock,
// so the command table and the search workers may share one instance.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Code/CloudGate/Services/ProxySet.h"
#include "Code/CloudGate/Services/ServiceInterfaces.h"

// The timestamp of signed OData and token requests: the OData server's clock, fetched when
// unset, else the local UTC time.
int64_t GetTokenTimeStamp();
// The OData application key and the addend of the account secret's seed (settings).
std::string OdataAppKey();
uint32_t OdataSecretAddend();
// The token service's key and its login seed (settings).
std::string TarnAppKey();
uint32_t TarnLoginSeed();
// The literature type number of a database code or type word ("7" when unknown).
std::wstring DbCodeToLiteratureType(const std::wstring& code);
// A user id of the answers as decimal text, full width.
std::wstring UserIdText(long long id);

class LoginServer : public ILoginService, public SAnswerBuffers {
public:
    struct SLoginInfo {
        std::shared_ptr<SUserInfo> userInfo;
        int64_t loginTime = 0;
        std::wstring publicIp;
        int64_t publicIpTime = 0;
        int64_t proxyFailureTime = 0;
    };
    using Entry = std::shared_ptr<SLoginInfo>;
    using ResultPtr = std::shared_ptr<SWebApiResult>;

    LoginServer();
    ~LoginServer() override;
    LoginServer(const LoginServer&) = delete;
    LoginServer& operator=(const LoginServer&) = delete;

    // ILoginService (the command table's forms).
    int GetUid(const std::string& userName, const std::string& password, std::string& userId) override;
    int GetDownloadUrl(std::wstring& url, std::wstring& errorDescription, const std::wstring& sid,
                       const std::wstring& type, std::wstring& fileName, int op, int rt) override;
    int GetOdataUserInfoByUid(SUserInfo& out, const std::wstring& uid, int mask) override;
    int GetDownloadPrice(SDownLoadPriceInfo& out, const std::wstring& sid, const std::wstring& type,
                         const std::wstring& id) override;
    int GetOdataSID(std::wstring& sid, const std::wstring& userName, const std::wstring& password) override;
    int GetLoginToken(const std::wstring& userName, const std::wstring& password, const std::wstring& orgCode,
                      const std::wstring& code, int expiry, STokenInfo& out) override;
    int RedirecttoUrl(const std::wstring& token, const std::wstring& address) override;
    int GetTokenStatus(const std::wstring& token, STokenInfo& out) override;
    int RefreshToken(const std::wstring& token, STokenInfo& out) override;
    int GetLiteratureByFilename(const std::wstring& fileName, const std::wstring& dbCode,
                                std::shared_ptr<SLiteratureInfo>& out) override;
    int GetOdataUserInfoByLogin(SUserInfo& out, const std::wstring& userName, const std::wstring& password,
                                int loginType) override;
    int GetOdataUserInfo(SUserInfo& out, const std::wstring& userName, const std::wstring& password,
                         SWebApiResult& result, int loginType) override;

    // Readers of the answers in the buffers (public for the tests of their rules).
    int GetOdataInfobyJson(Entry& entry, int loginKind, ResultPtr& result);
    int GetOdataDownloadPricebyJson(std::shared_ptr<SDownLoadPriceInfo>& price);
    int GetOdataDownloadUrlResultbyJson(std::wstring& url, std::wstring& errorDescription);
    int ParseLiterature(std::shared_ptr<SLiteratureInfo>& record);
    int ParseTarnLoginResult(std::string answer, STokenInfo& record);
    bool ParseRedirectHtml(std::string answer, const std::wstring& address);

private:
    Entry FindEntry(const std::wstring& userName, const std::wstring& password);
    int OdataLogin(Entry& entry, ResultPtr& result);
    int OdataLoginbyIP(Entry& entry);
    int OdataSidLogin(Entry& entry);
    int OdataUidLogin(Entry& entry);
    int GetUserInfoByIP(Entry& entry);
    int GetWanIP(std::wstring& address);
    int OdtaSidIsValid(Entry& entry);
    int RefreshUidByOdataSid(Entry& entry);
    int RefreshUid(Entry& entry);
    int Login(Entry& entry);
    // One signed OData GET; the libcurl code, with the HTTP status in `status`.
    int SendOdata(const std::string& url, const std::vector<std::string>& headers,
                  size_t (*write)(char*, size_t, size_t, void*), long* status);
    int PostOldService(const std::string& path, const std::string& body);
    int TokenRequest(const std::string& url, const std::vector<std::string>& headers, const std::string* body,
                     bool headerLog);
    // The status (167) and refresh (168) requests: the token in a signed body.
    int TokenCheck(const wchar_t* op, const wchar_t* templateKey, const std::wstring& token, STokenInfo& out,
                   bool headerLog);

    std::recursive_mutex m_lock;
    void* m_curl = nullptr;  // CURL* of the older login service
    std::map<std::string, Entry> m_mapLoginInfo;
    Entry m_ipLoginInfo;
    int m_ipLoginFailed = 0;
    std::wstring m_wanIp;
    int64_t m_lastLoginTime = 0;
    CProxySet m_proxySet;
    int m_useProxy = 0;
    int m_proxyLoginOk = 1;
};
