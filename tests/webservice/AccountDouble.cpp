#include "tests/webservice/AccountDouble.h"

#include <json/json.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstring>

namespace vemo::test {

namespace {

constexpr unsigned kCipherMul = 52845u;
constexpr unsigned kCipherAdd = 22719u;

std::string Header(const HttpRequest& r, const std::string& name) {
    auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
}

std::string Json(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

HttpResponse JsonAnswer(const Json::Value& v, int status = 200) {
    return HttpResponse::Answer(status, Json(v), "application/json; charset=utf-8");
}

HttpResponse Refusal(const std::string& error, const std::string& description) {
    Json::Value v;
    v["error"] = error;
    v["error_description"] = description;
    return JsonAnswer(v);
}

bool ParseJson(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

std::string QueryValue(const std::string& target, const std::string& key) {
    size_t q = target.find('?');
    if (q == std::string::npos) return "";
    std::string query = "&" + target.substr(q + 1);
    size_t at = query.find("&" + key + "=");
    if (at == std::string::npos) return "";
    size_t start = at + key.size() + 2;
    size_t end = query.find('&', start);
    std::string raw = query.substr(start, end == std::string::npos ? std::string::npos : end - start), out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
            out.push_back(static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(raw[i]);
        }
    }
    return out;
}

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    size_t a = text.find(open);
    if (a == std::string::npos) return "";
    a += open.size();
    size_t b = text.find(close, a);
    return b == std::string::npos ? "" : text.substr(a, b - a);
}

std::string EscapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out.push_back(c);
    }
    return out;
}

std::string Digest(const std::string& text, const EVP_MD* md, const char* digits) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, md, nullptr);
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out.push_back(digits[d[i] >> 4]);
        out.push_back(digits[d[i] & 15]);
    }
    return out;
}

}  // namespace

std::string AccountDouble::Sha1(const std::string& text) { return Digest(text, EVP_sha1(), "0123456789abcdef"); }
std::string AccountDouble::Md5Upper(const std::string& b) { return Digest(b, EVP_md5(), "0123456789ABCDEF"); }

std::string AccountDouble::Decipher(const std::string& base64, unsigned seed) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned v = 0;
    int bits = 0;
    for (char c : base64) {
        const char* p = c ? strchr(kAlphabet, c) : nullptr;
        if (!p) continue;
        v = (v << 6) | static_cast<unsigned>(p - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((v >> bits) & 0xFF));
        }
    }
    unsigned key = seed;
    for (char& ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        ch = static_cast<char>(c ^ ((key >> 8) & 0xFF));
        key = ((c + key) & 0xFF) * kCipherMul + kCipherAdd;
    }
    return bytes;
}

AccountDouble::AccountDouble() {
    m_server.Route("/v20/api/login", [this](const HttpRequest& r) { return Login(r); });
    m_server.Route("/ip",
                   HttpResponse::Answer(200, std::string("<html>GetUserIp:") + kPublicIp + "<br></html>", "text/html"));
    m_server.Route("/v20/api/price", [](const HttpRequest& r) {
        if (Header(r, "app_id") != "pelago" || Header(r, "sid").empty()) return Refusal("3200", "no session");
        Json::Value v;
        v["Balance"] = 12.5;
        v["Tickets"] = 0;
        v["Expenses"] = 1;
        v["Message"] = "价格 " + QueryValue(r.target, "type") + "/" + QueryValue(r.target, "id");
        return JsonAnswer(v);
    });
    m_server.Route("/v20/api/download", [](const HttpRequest& r) {
        if (Header(r, "sid").empty()) return Refusal("3201", "会话无效");
        Json::Value v;
        v["Url"] = "http://files.example/" + QueryValue(r.target, "id") + "?" + QueryValue(r.target, "op") + "&" +
                   QueryValue(r.target, "rt");
        return JsonAnswer(v);
    });
    m_server.Route("/v20/api/db", [this](const HttpRequest& r) {
        if (Header(r, "app_key") != kOdataKey) {
            ++m_rejected;
            return Refusal("3", "bad key");
        }
        Json::Value row;
        row["Id"] = QueryValue(r.target, "id");
        row["Type"] = "Journal";
        auto cell = [&](const char* name, const char* value) {
            Json::Value c;
            c["Name"] = name;
            c["Value"] = value;
            row["Cells"].append(c);
        };
        cell("TITLE", "元数据标题");
        cell("Creator", "张三,李四");
        cell("IssueNo", "v.12;no.3");
        cell("downloadedtimes", "15 times");
        Json::Value v;
        v["error"] = "0";
        v["Rows"].append(row);
        return JsonAnswer(v);
    });
    m_server.Route("/sso/oauth/oauthlogin", [this](const HttpRequest& r) { return Token(r, "login"); });
    m_server.Route("/sso/oauth/ValidateToken", [this](const HttpRequest& r) { return Token(r, "status"); });
    m_server.Route("/sso/oauth/ReflashToken", [this](const HttpRequest& r) { return Token(r, "refresh"); });
    m_server.Route("/sso/oauth/RedirectTo", [this](const HttpRequest& r) { return Token(r, "redirect"); });
    m_server.Route("/journal", [this](const HttpRequest& r) { return Journal(r); });
    m_server.Route("/files/upload", [this](const HttpRequest& r) { return Upload(r); });
    m_server.Route("/files/download", [this](const HttpRequest& r) { return Download(r); });
    // Forward-proxy mode: absolute-form targets are answered for the double's own addresses.
    m_proxy.Route(m_server.Url("/ip"), [](const HttpRequest&) {
        return HttpResponse::Answer(200, std::string("GetUserIp:") + kPublicIp + "<br>", "text/html");
    });
}

AccountDouble::~AccountDouble() {
    m_proxy.Stop();
    m_server.Stop();
}

std::map<std::string, std::string> AccountDouble::Configuration() const {
    return {{"OdataLoginUrlWeb", m_server.Url("/v20/api/login")},
            {"GetWanIpUrl", m_server.Url("/ip")},
            {"OdataDownloadPriceWeb", m_server.Url("/v20/api/price?type=%s&id=%s")},
            {"OdataDownloadUrlWeb", m_server.Url("/v20/api/download?type=%s&id=%s")},
            {"GetLiteratureByFileNameUrlWeb", m_server.Url("/v20/api/db?type=%s&id=%s&fields=%s")},
            {"GetTarnLoginHost", m_server.Url("/sso")},
            {"IssueOpenStatus", m_server.Url("/journal")},
            {"UploadFileUrl", m_server.Url("/files/upload?base=%s&appId=lumio&timestamp=%s&token=%s&userId=%s"
                                           "&apptype=%d&logintime=%s")},
            {"DownloadFileUrl", m_server.Url("/files/download?base=%s&fileCode=%s&appId=lumio&timestamp=%s"
                                             "&token=%s&userId=%s&apptype=%d&logintime=%s")}};
}

void AccountDouble::AddAccount(const std::string& name, const std::string& password, long long userId) {
    std::lock_guard<std::mutex> lock(m_lock);
    Account a;
    a.password = password;
    a.userId = userId;
    m_accounts[name] = a;
}

void AccountDouble::SetIpAccount(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_ipAccount = name;
}

void AccountDouble::RefuseNextWithTimestampTimeout() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_timestampTimeout = true;
}

void AccountDouble::SetLoginStatus(int status) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_loginStatus = status;
}

void AccountDouble::SetFee(const std::string& name, bool fee) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_accounts[name].fee = fee;
}

void AccountDouble::SetWrongPasswordRefusal(const std::string& code, const std::string& description) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_wrongCode = code;
    m_wrongDescription = description;
}

AccountDouble::Account AccountDouble::AccountOf(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_accounts.find(name);
    return it == m_accounts.end() ? Account{} : it->second;
}

int AccountDouble::Logins(const std::string& action) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_logins.find(action);
    return it == m_logins.end() ? 0 : it->second;
}

std::vector<HttpRequest> AccountDouble::RequestsTo(const std::string& path) const {
    std::vector<HttpRequest> out;
    for (auto& r : m_server.Requests()) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

HttpResponse AccountDouble::Answer(const std::string& name, Account& a) {
    a.sid = "SID-" + name + "-" + std::to_string(m_next);
    a.uid = "UID-" + name + "-" + std::to_string(m_next++);
    Json::Value v;
    v["SID"] = a.sid;
    v["UID"] = a.uid;
    v["Info"]["BaseInfo"]["UserID"] = static_cast<Json::Int64>(a.userId);
    v["Info"]["BaseInfo"]["UserName"] = name;
    v["Info"]["CtrlInfo"]["IsFeeFlag"] = a.fee;
    return JsonAnswer(v);
}

HttpResponse AccountDouble::Login(const HttpRequest& r) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string action = Header(r, "action"), name = Header(r, "name"), stamp = Header(r, "timestamp");
    const std::string secret = Header(r, "secret"), sid = Header(r, "sid"), uid = Header(r, "uid");
    const std::string ip = Header(r, "ip");
    ++m_logins[action];
    if (m_loginStatus) return HttpResponse::Answer(m_loginStatus, "{\"Message\":\"down\"}", "application/json");
    std::string params;
    if (action == "name_pass_login") {
        params = "&ip=&location=&mobile=&did=&op=login&action=name_pass_login&name=" + name + "&secret=" + secret +
                 "&uid=&sid=";
    } else if (action == "ip_login") {
        params = "&ip=" + ip + "&location=&mobile=&did=&op=login&action=ip_login&name=&secret=&uid=&sid=";
    } else if (action == "sid_login") {
        params = "&ip=&location=&mobile=&did=&op=login&action=sid_login&name=" + name + "&secret=&uid=&sid=" + sid;
    } else if (action == "uid_login") {
        params = "&ip=&location=&mobile=&did=&op=login&action=uid_login&name=&secret=&uid=" + uid + "&sid=";
    }
    std::string expected = Sha1("timestamp=" + stamp + "&appid=pelago&appkey=" + kOdataKey + params);
    if (Header(r, "app_id") != "pelago" || params.empty() || Header(r, "sign") != expected) {
        ++m_rejected;
        return Refusal("3206", "invalid_sign");
    }
    if (m_timestampTimeout && action == "name_pass_login") {
        m_timestampTimeout = false;
        return Refusal("3207", "invalid_request_timestamp_timeout");
    }
    if (action == "name_pass_login") {
        auto it = m_accounts.find(name);
        unsigned seed = static_cast<unsigned>(std::stoul(stamp.substr(0, 6))) + kSecretAddend;
        if (it == m_accounts.end() || secret.empty() || Decipher(secret, seed) != it->second.password)
            return Refusal(m_wrongCode, m_wrongDescription);
        return Answer(name, it->second);
    }
    if (action == "ip_login") {
        auto it = m_accounts.find(m_ipAccount);
        if (ip != kPublicIp || it == m_accounts.end()) return Refusal("5004", "IP未授权");
        return Answer(m_ipAccount, it->second);
    }
    for (auto& [n, a] : m_accounts) {
        if ((action == "sid_login" && !sid.empty() && a.sid == sid) ||
            (action == "uid_login" && !uid.empty() && a.uid == uid)) {
            Json::Value v;
            v["SID"] = a.sid;
            v["UID"] = a.uid;
            v["Info"]["BaseInfo"]["UserID"] = static_cast<Json::Int64>(a.userId);
            v["Info"]["BaseInfo"]["UserName"] = n;
            v["Info"]["CtrlInfo"]["IsFeeFlag"] = a.fee;
            return JsonAnswer(v);
        }
    }
    return Refusal("5002", "会话无效");
}

HttpResponse AccountDouble::Token(const HttpRequest& r, const std::string& kind) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto signOk = [&](const std::string& stamp, const std::string& sign) {
        bool ok = sign == Sha1("timestamp=" + stamp + "&appid=Lumio&appkey=" + kTarnKey);
        if (!ok) ++m_rejected;
        return ok;
    };
    Json::Value v;
    if (kind == "redirect") {
        if (!signOk(QueryValue(r.target, "timestamp"), QueryValue(r.target, "sign")))
            return HttpResponse::Answer(403, "forbidden", "text/html");
        std::string url = QueryValue(r.target, "url");
        return HttpResponse::Answer(
            302,
            "<html><head><title>Object moved</title></head><body><h2>Object moved to <a href=\"" + EscapeXml(url) +
                "\">here</a>.</h2></body></html>",
            "text/html; charset=utf-8");
    }
    Json::Value body;
    if (!ParseJson(r.body, body)) return HttpResponse::Answer(400, "bad body", "text/plain");
    if (kind == "login") {
        std::string name = body["name"].asString();
        auto it = m_accounts.find(name);
        std::string pass = Decipher(body["pass"].asString(), kTarnSeed);
        if (it == m_accounts.end() || pass != it->second.password ||
            QueryValue(r.target, "pass") != body["pass"].asString()) {
            v["status"] = 1;
            v["message"] = "用户名或密码错误";
            return JsonAnswer(v);
        }
        it->second.sid = "TOK-" + name + "-" + std::to_string(m_next++);
        v["status"] = 0;
        v["message"] = "ok";
        v["token"] = it->second.sid;
        return JsonAnswer(v);
    }
    if (!signOk(body["timestamp"].asString(), body["sign"].asString())) {
        v["status"] = -1;
        v["message"] = "签名错误";
        return JsonAnswer(v);
    }
    std::string token = body["token"].asString();
    for (auto& [n, a] : m_accounts) {
        if (a.sid != token || token.empty()) continue;
        v["status"] = 0;
        if (kind == "refresh") {
            a.sid = "TOK-" + n + "-" + std::to_string(m_next++);
            v["token"] = a.sid;
            v["message"] = "refreshed";
        } else {
            v["token"] = "another";
            v["message"] = "valid";
        }
        return JsonAnswer(v);
    }
    v["status"] = 1;
    v["message"] = "token无效";
    return JsonAnswer(v);
}

void AccountDouble::SetJournal(const std::string& code, const std::string& status, const std::string& picture) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_journals[code] = {status, picture};
}

void AccountDouble::SetJournalLoginAddress(const std::string& code, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_journalLogins[code] = address;
}

HttpResponse AccountDouble::Journal(const HttpRequest& r) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::string code = Between(r.body, "<PYKM>", "</PYKM>");
    auto it = m_journals.find(code);
    std::string element, inner;
    if (r.body.find("<JournalStatusByPYKM ") != std::string::npos) {
        element = "GetJournalStatusByPYKMResult";
        inner = it == m_journals.end() ? "<RetCode>7</RetCode>"
                                       : "<RetCode>0</RetCode><Status>" + it->second.first + "</Status>";
    } else if (r.body.find("<GetJournalPicture ") != std::string::npos) {
        element = "GetJournalPictureResult";
        inner = "<RetCode>0</RetCode><URL>" + (it == m_journals.end() ? "" : it->second.second) + "</URL>";
    } else if (r.body.find("<Login ") != std::string::npos) {
        element = "LoginResultResult";
        std::string user = Between(r.body, "<username>", "</username>");
        std::string pass = Between(r.body, "<password>", "</password>");
        auto a = m_accounts.find(user);
        inner = a != m_accounts.end() && a->second.password == pass
                    ? "<RetCode>0</RetCode><URL>" +
                          EscapeXml(m_journalLogins.count(code) ? m_journalLogins[code] : "http://journal.example/" + code) +
                          "</URL>"
                    : "<RetCode>5</RetCode>";
    } else {
        return HttpResponse::Answer(400, "unknown operation", "text/plain");
    }
    std::string result = EscapeXml("<" + element + ">" + inner + "</" + element + ">");
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap:Body><Response><Result>" +
        result + "</Result></Response></soap:Body></soap:Envelope>";
    return HttpResponse::Answer(200, body, "application/soap+xml; charset=utf-8");
}

bool AccountDouble::WebApiSigned(const HttpRequest& r) {
    std::string stamp = QueryValue(r.target, "timestamp");
    // The program's clock is the configured server date: only the token is checked.
    bool ok = !stamp.empty() &&
              QueryValue(r.target, "token") == Sha1("timestamp=" + stamp + "&appid=lumio&appkey=" + kWebApiKey) &&
              !QueryValue(r.target, "userId").empty();
    if (!ok) ++m_rejected;
    return ok;
}

void AccountDouble::PutFile(const std::string& fileCode, const std::string& bytes, const std::string& md5) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files[fileCode] = bytes;
    m_fileMd5[fileCode] = md5;
}

std::map<std::string, std::string> AccountDouble::Uploads() const {
    std::lock_guard<std::mutex> lock(m_lock);
    std::map<std::string, std::string> out;
    for (const auto& [code, md5] : m_fileMd5) out[md5] = m_files.at(code);
    return out;
}

void AccountDouble::SetDownloadAnswer(const std::string& fileCode, int status, const std::string& body) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_downloadAnswers[fileCode] = {status, body};
}

HttpResponse AccountDouble::Upload(const HttpRequest& r) {
    std::lock_guard<std::mutex> lock(m_lock);
    Json::Value v;
    if (!WebApiSigned(r)) {
        v["IsSuccess"] = false;
        v["ErrorCode"] = 401;
        v["ErrorMessage"] = "签名错误";
        return JsonAnswer(v, 401);
    }
    std::string type = Header(r, "content-type");
    size_t at = type.find("boundary=");
    if (at == std::string::npos) return HttpResponse::Answer(400, "no boundary", "text/plain");
    std::string boundary = "--" + type.substr(at + 9);
    std::vector<std::string> parts;
    size_t pos = r.body.find(boundary);
    while (pos != std::string::npos) {
        size_t start = r.body.find("\r\n\r\n", pos);
        size_t next = r.body.find(boundary, pos + boundary.size());
        if (start == std::string::npos || next == std::string::npos) break;
        parts.push_back(r.body.substr(start + 4, next - start - 6));
        pos = next;
    }
    Json::Value record;
    if (parts.size() != 2 || !ParseJson(parts[1], record)) return HttpResponse::Answer(400, "bad form", "text/plain");
    std::string md5 = Md5Upper(parts[0]);
    if (record["MD5"].asString() != md5) {
        v["IsSuccess"] = false;
        v["ErrorCode"] = 1003;
        v["ErrorMessage"] = "MD5不一致";
        return JsonAnswer(v);
    }
    std::string code = "ADJ-" + std::to_string(m_next++);
    m_files[code] = parts[0];
    m_fileMd5[code] = md5;
    v["IsSuccess"] = true;
    v["Key"] = code;
    v["Id"] = m_next;
    v["Md5"] = md5;
    v["FileSize"] = static_cast<int>(parts[0].size());
    v["ServerModifyTime"] = "2026-12-15 13:12:16";
    return JsonAnswer(v);
}

HttpResponse AccountDouble::Download(const HttpRequest& r) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!WebApiSigned(r))
        return HttpResponse::Answer(401, "{\"IsSuccess\":false,\"ErrorMessage\":\"签名错误\"}", "application/json");
    std::string code = QueryValue(r.target, "fileCode");
    if (auto a = m_downloadAnswers.find(code); a != m_downloadAnswers.end())
        return HttpResponse::Answer(a->second.first, a->second.second, "application/json");
    auto it = m_files.find(code);
    if (it == m_files.end()) return HttpResponse::Answer(404, "", "application/octet-stream");
    return HttpResponse::Answer(200, it->second, "application/octet-stream");
}

}  // namespace vemo::test
