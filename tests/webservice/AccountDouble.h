#pragma once
// The account services of the web-access program on a loopback double: the OData login
// service (header signatures, enciphered secrets, accounts, public-address, SID and uid
// logins), the public-address service, the full-text price, download address and metadata
// services, the token service of the knowledge platform, the journal SOAP service and the
// attachment file routes (web-API token check, multipart uploads kept by MD5, downloads).
// A second server in forward-proxy mode records the absolute-form targets and the
// Proxy-Authorization headers it is sent and answers for the double.
//
// Keys and seeds are the program's defaults (settings of MainSetting).

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

class AccountDouble {
public:
    static constexpr const char* kOdataKey = "VemoLumioOdata01";
    static constexpr unsigned kSecretAddend = 20140522u;
    static constexpr const char* kTarnKey = "VemoLumioTarnKey";
    static constexpr unsigned kTarnSeed = 19820615u;
    static constexpr const char* kWebApiKey = "VemoLumioWebApi1";
    static constexpr const char* kPublicIp = "203.0.113.7";

    struct Account {
        std::string password;
        long long userId = 0;
        bool fee = true;
        std::string sid;  // given at each login
        std::string uid;
    };

    AccountDouble();
    ~AccountDouble();

    LoopbackHttpServer& Server() { return m_server; }
    LoopbackHttpServer& Proxy() { return m_proxy; }
    // HostBook values pointing the program at this double.
    std::map<std::string, std::string> Configuration() const;

    void AddAccount(const std::string& name, const std::string& password, long long userId);
    // The account the public address signs in as (IP logins).
    void SetIpAccount(const std::string& name);
    // The next account login is refused with "invalid_request_timestamp_timeout".
    void RefuseNextWithTimestampTimeout();
    // Login answers with this status (0: normal).
    void SetLoginStatus(int status);
    // Whether the account is a personal (fee) account; AddAccount makes personal ones.
    void SetFee(const std::string& name, bool fee);
    // The refusal of a log-in with an unknown name or a wrong password (default "5001",
    // "用户名或密码错误").
    void SetWrongPasswordRefusal(const std::string& code, const std::string& description);
    Account AccountOf(const std::string& name) const;

    // Login requests by action ("name_pass_login", "ip_login", "sid_login", "uid_login").
    int Logins(const std::string& action) const;
    // Requests whose signature, key or secret were refused.
    int Rejected() const { return m_rejected.load(); }
    std::vector<HttpRequest> RequestsTo(const std::string& path) const;

    // Files: what was uploaded (MD5 upper case to bytes) and the stored records' file codes.
    void PutFile(const std::string& fileCode, const std::string& bytes, const std::string& md5);
    std::map<std::string, std::string> Uploads() const;
    // Download answers of a file code: status and body as sent (for failure cases).
    void SetDownloadAnswer(const std::string& fileCode, int status, const std::string& body);

    // Journal service: open journals and their pictures; journal logins by account.
    void SetJournal(const std::string& code, const std::string& status, const std::string& picture);
    // The address a right journal login of the code answers (default "http://journal.example/CODE").
    void SetJournalLoginAddress(const std::string& code, const std::string& address);

    static std::string Sha1(const std::string& text);
    static std::string Md5Upper(const std::string& bytes);
    static std::string Decipher(const std::string& base64, unsigned seed);

private:
    HttpResponse Login(const HttpRequest& r);
    HttpResponse Answer(const std::string& name, Account& a);
    HttpResponse Token(const HttpRequest& r, const std::string& kind);
    HttpResponse Journal(const HttpRequest& r);
    HttpResponse Upload(const HttpRequest& r);
    HttpResponse Download(const HttpRequest& r);
    bool WebApiSigned(const HttpRequest& r);

    LoopbackHttpServer m_server;
    LoopbackHttpServer m_proxy;
    mutable std::mutex m_lock;
    std::map<std::string, Account> m_accounts;
    std::string m_ipAccount;
    bool m_timestampTimeout = false;
    int m_loginStatus = 0;
    std::string m_wrongCode = "5001", m_wrongDescription = "用户名或密码错误";
    std::map<std::string, int> m_logins;
    std::map<std::string, std::string> m_files;    // file code -> bytes
    std::map<std::string, std::string> m_fileMd5;  // file code -> MD5
    std::map<std::string, std::pair<int, std::string>> m_downloadAnswers;
    std::map<std::string, std::pair<std::string, std::string>> m_journals;
    std::map<std::string, std::string> m_journalLogins;
    std::atomic<int> m_rejected{0};
    int m_next = 1;
};

}  // namespace vemo::test
