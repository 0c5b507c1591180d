// Full-text price, download address and metadata by file name; tokens and redirects of the
// knowledge-management platform.
#include <curl/curl.h>
#include <json/json.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <sstream>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Code/CloudGate/Services/LoginServer.h"
#include "Code/CloudGate/Services/LoginServerDetail.h"
#include "Code/CloudGate/Services/Url_WebApi.h"
#include "Platform/System/Process.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

using namespace login_detail;

namespace {

constexpr long kTimeout = 50;
constexpr const char* kFieldList =
    "title,creator,source,doi,fromdatabase,date,keywords,summary,year,issue,IssueNo,pagecount,PrintPageNumber,"
    "citedtimes,Tutor,Publisher,tablename,contributor,PaperLevel,ProfessionalName,downloadedtimes";

std::string A(const std::wstring& s) { return vemo::text::WideToAnsi(s); }

std::wstring Template(const wchar_t* key, const std::vector<UrlArg>& args) {
    std::wstring tmpl = CGlobalRes::Instance().GetHostBookValue(key);
    std::optional<std::wstring> url = tmpl.empty() ? std::nullopt : TryFillUrlTemplate(tmpl, args);
    if (!url) {
        Log(L"LoginServer::Template", L"URL模板%s无效或与参数不符", key);
        return L"";
    }
    return *url;
}

// The volume of an "IssueNo" value ("v.12;no.3" gives 12).
std::wstring VolumeOf(const std::wstring& value) {
    size_t v = value.find(L"v.");
    if (v == std::wstring::npos) return value;
    size_t semi = value.find(L';');
    if (semi != std::wstring::npos && semi > v) return value.substr(v + 2, semi - v - 2);
    return value.substr(v + 2);
}

std::string UpperAscii(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return vemo::text::WideToUtf8(text);
}

}  // namespace

std::wstring DbCodeToLiteratureType(const std::wstring& code) {
    static const std::pair<const char*, const wchar_t*> kWords[] = {
        {"DISSERTATION", L"3"}, {"CONFERENCE", L"4"}, {"JOURNAL", L"5"}, {"STANDARD", L"8"},
        {"NEWSPAPER", L"9"},    {"PATENT", L"11"},    {"CITATION", L""}};
    const std::string key = UpperAscii(code);
    for (const auto& [word, type] : kWords) {
        if (key == word) return type;
    }
    // The database codes of each group come with the deployment: HostBook "DbCodeTypes",
    // "<type>:<code>,<code>;<type>:...".
    std::wstring table = CGlobalRes::Instance().GetHostBookValue(L"DbCodeTypes");
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find(L';', start);
        if (end == std::wstring::npos) end = table.size();
        std::wstring group = table.substr(start, end - start);
        size_t colon = group.find(L':');
        if (colon != std::wstring::npos) {
            std::wstring type = group.substr(0, colon);
            size_t p = colon + 1;
            while (p <= group.size()) {
                size_t comma = group.find(L',', p);
                if (comma == std::wstring::npos) comma = group.size();
                if (!key.empty() && UpperAscii(group.substr(p, comma - p)) == key) return type;
                p = comma + 1;
            }
        }
        start = end + 1;
    }
    return L"7";
}

// ---- price, address, metadata ------------------------------------------------------------

int LoginServer::GetDownloadPrice(SDownLoadPriceInfo& out, const std::wstring& sid, const std::wstring& type,
                                  const std::wstring& id) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::wstring url = Template(L"OdataDownloadPriceWeb", {UrlArg(type), UrlArg(id)});
    if (!url.empty() && url.find(L'?') == std::wstring::npos) url += L"?";
    std::string stamp = std::to_string(GetTokenTimeStamp());
    std::string sign =
        Sha1Hex(OdataSignText(stamp) + "&ip=&location=&mobile=&did=&op=price&type=" + A(type) + "&id=" + A(id));
    std::vector<std::string> headers = {"sid:" + HeaderValue(A(sid)), "app_id:pelago", "timestamp:" + stamp,
                                        "Connection: Keep-Alive", "sign:" + sign};
    int rc = SendOdata(A(url), headers, &OnWriteResponse, nullptr);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetDownloadPrice", 0, L"iCURLcode:%d", rc);
    auto price = std::make_shared<SDownLoadPriceInfo>(out);
    int r = GetOdataDownloadPricebyJson(price);
    out = *price;
    return r;
}

int LoginServer::GetOdataDownloadPricebyJson(std::shared_ptr<SDownLoadPriceInfo>& price) {
    if (m_response.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataDownloadPricebyJson", 0, L"请求返回为空");
        return 0;
    }
    Json::Value root;
    // An answer that is no JSON object is no price.
    if (!ParseJson(m_response, root) || !root.isObject()) return 0;
    try {
        if (Member(root, "ExceptionMessage").isNull()) {
            if (!price) price = std::make_shared<SDownLoadPriceInfo>();
            double balance = JsonNumber(root, "Balance"), tickets = JsonNumber(root, "Tickets"),
                   expenses = JsonNumber(root, "Expenses");
            std::wstring message = JsonText(root, "Message");
            price->sBalance = vemo::text::FormatW(L"%.2f", balance);
            price->sTickets = vemo::text::FormatW(L"%.2f", tickets);
            price->sExpenses = vemo::text::FormatW(L"%.2f", expenses);
            price->sMessage = message;
            return 1;
        }
        Log(L"LoginServer::GetOdataDownloadPricebyJson", L"ExceptionMessage: %s\r\n",
            JsonText(root, "ExceptionMessage").c_str());
        return 1;
    } catch (const std::exception& e) {
        Log(L"LoginServer::GetOdataDownloadPricebyJson", L"unreadable answer: %s",
            vemo::text::Utf8ToWide(e.what()).c_str());
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataDownloadPricebyJson", 0, L"%s",
                       vemo::text::Utf8ToWide(m_response).c_str());
        return 0;
    }
}

int LoginServer::GetDownloadUrl(std::wstring& address, std::wstring& errorDescription, const std::wstring& sid,
                                const std::wstring& type, std::wstring& fileName, int op, int rt) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::wstring url = Template(L"OdataDownloadUrlWeb", {UrlArg(type), UrlArg(fileName)});
    if (!url.empty()) {
        if (url.find(L'?') == std::wstring::npos) {
            url += L"?";
        } else if (url.back() != L'?' && url.back() != L'&') {
            url += L"&";
        }
        url += op == 1 ? L"op=view" : L"op=download";
        url += rt == 1 ? L"&rt=pdf" : rt == 2 ? L"&rt=epub" : L"&rt=dov";
    }
    std::string stamp = std::to_string(GetTokenTimeStamp());
    std::string sign =
        Sha1Hex(OdataSignText(stamp) + "&ip=&location=&mobile=&did=&op=" + (op == 1 ? "view" : "download") +
                "&type=" + A(type) + "&id=" + A(fileName));
    std::vector<std::string> headers = {"sid:" + HeaderValue(A(sid)), "app_id:pelago", "timestamp:" + stamp,
                                        "Connection: Keep-Alive", "sign:" + sign};
    int rc = SendOdata(A(url), headers, &OnWriteResponse, nullptr);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetDownloadUrl", 0, L"iCURLcode:%d", rc);
    return GetOdataDownloadUrlResultbyJson(address, errorDescription);
}

int LoginServer::GetOdataDownloadUrlResultbyJson(std::wstring& url, std::wstring& errorDescription) {
    if (m_response.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataDownloadUrlResultbyJson", 0, L"请求返回为空");
        return 0;
    }
    Json::Value root;
    if (!ParseJson(m_response, root) || !root.isObject()) return 0;
    try {
        if (Member(root, "error").isNull()) {
            url = JsonText(root, "Url");
            return 1;
        }
        errorDescription = JsonText(root, "error_description");
        Log(L"LoginServer::GetOdataDownloadUrlResultbyJson", L"error: %s\r\nerror_description: %s",
            JsonText(root, "error").c_str(), errorDescription.c_str());
        return 1;
    } catch (const std::exception& e) {
        Log(L"LoginServer::GetOdataDownloadUrlResultbyJson", L"unreadable answer: %s",
            vemo::text::Utf8ToWide(e.what()).c_str());
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetOdataDownloadUrlResultbyJson", 0, L"%s",
                       vemo::text::Utf8ToWide(m_response).c_str());
        return 0;
    }
}

int LoginServer::GetLiteratureByFilename(const std::wstring& fileName, const std::wstring& dbCode,
                                         std::shared_ptr<SLiteratureInfo>& out) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::wstring url = Template(L"GetLiteratureByFileNameUrlWeb",
                                {UrlArg(dbCode), UrlArg(fileName), UrlArg::Raw(vemo::text::Utf8ToWide(kFieldList))});
    std::string stamp = std::to_string(UtcNowUnixTime());
    std::string sign = Sha1Hex(OdataSignText(stamp) + "&ip=&location=&mobile=&did=&op=data_get&type=" + A(dbCode) +
                               "&id=" + A(fileName));
    std::vector<std::string> headers = {"app_id:pelago", "app_key:" + OdataAppKey(), "timestamp:" + stamp,
                                        "Connection: Keep-Alive", "sign:" + sign};
    m_literatureResponse.clear();
    int rc = SendOdata(A(url), headers, &OnWriteLiteratureResponse, nullptr);
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetLiteratureByFilename", 0, L"iCURLcode:%d", rc);
    if (!out) out = std::make_shared<SLiteratureInfo>();
    return ParseLiterature(out);
}

int LoginServer::ParseLiterature(std::shared_ptr<SLiteratureInfo>& record) {
    const std::string& text = m_literatureResponse;
    if (text.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::ParseLiterature", 0, L"请求返回为空");
        return 0;
    }
    Json::Value root;
    if (!ParseJson(text, root) || !root.isObject()) return 0;
    const std::wstring answer = vemo::text::Utf8ToWide(text);
    if (!record) record = std::make_shared<SLiteratureInfo>();
    SLiteratureInfo& r = *record;
    try {
        if (LeadingNumber(JsonText(root, "error")) != 0) {
            Log(L"LoginServer::ParseLiterature", L"%s", answer.c_str());
            return 0;
        }
        const Json::Value& rows = Member(root, "Rows");
        if (!rows.isArray() || rows.empty()) return 0;
        using M = std::wstring SLiteratureInfo::*;
        static const std::pair<const wchar_t*, M> kCells[] = {{L"Title", &SLiteratureInfo::sTitle},
                                                              {L"Summary", &SLiteratureInfo::sSummary},
                                                              {L"KeyWords", &SLiteratureInfo::sKeyWord},
                                                              {L"TableName", &SLiteratureInfo::sTableName},
                                                              {L"FileName", &SLiteratureInfo::sFileName},
                                                              {L"Year", &SLiteratureInfo::sYear},
                                                              {L"Issue", &SLiteratureInfo::sPeriod},
                                                              {L"Volume", &SLiteratureInfo::sVolume},
                                                              {L"CitedTimes", &SLiteratureInfo::sReferenceNum},
                                                              {L"PageCount", &SLiteratureInfo::sPageCount},
                                                              {L"PrintPageNumber", &SLiteratureInfo::sPage},
                                                              {L"Date", &SLiteratureInfo::sPubTime},
                                                              {L"fromdatabase", &SLiteratureInfo::sType},
                                                              {L"Tutor", &SLiteratureInfo::sTeacher},
                                                              {L"Publisher", &SLiteratureInfo::sPublisher},
                                                              {L"Contributor", &SLiteratureInfo::sSchool},
                                                              {L"PaperLevel", &SLiteratureInfo::sDegreeType},
                                                              {L"ProfessionalName", &SLiteratureInfo::sDepartment}};
        for (const Json::Value& row : rows) {
            r.sFileName = JsonText(row, "Id");
            r.sOdataCode = JsonText(row, "Type");
            r.sStyle = DbCodeToLiteratureType(r.sOdataCode);
            std::wstring lastValue = r.sOdataCode;
            const Json::Value& cells = Member(row, "Cells");
            if (cells.isArray()) {
                for (const Json::Value& cell : cells) {
                    std::wstring name = JsonText(cell, "Name");
                    std::wstring value = JsonText(cell, "Value");
                    lastValue = value;
                    if (EqualNoCase(name, L"Creator")) {
                        r.sAuthors = CGlobalRes::NormalizeKeywords(value);
                    } else if (EqualNoCase(name, L"Source")) {
                        r.sMedia = r.sSource = value;
                    } else if (EqualNoCase(name, L"IssueNo")) {
                        r.sVolume = VolumeOf(value);
                    } else if (EqualNoCase(name, L"downloadedtimes")) {
                        r.nDownloadNum = LeadingNumber(value);
                    } else {
                        for (const auto& [cellName, member] : kCells) {
                            if (EqualNoCase(name, cellName)) {
                                r.*member = value;
                                break;
                            }
                        }
                    }
                }
            }
            if (r.sLink.empty()) r.sLink = CGlobalRes::Instance().GetDetailUrl(lastValue, record);
        }
        return 1;
    } catch (const std::exception& e) {
        Log(L"LoginServer::ParseLiterature", L"exception: %s\r\nReturn：%s", vemo::text::Utf8ToWide(e.what()).c_str(),
            answer.c_str());
        Log(L"LoginServer::ParseLiterature", L"%s", answer.c_str());
        return 0;
    }
}

// ---- tokens and redirects ----------------------------------------------------------------

namespace {

std::string TokenSign(const std::string& stamp) {
    return Sha1Hex("timestamp=" + stamp + "&appid=Lumio&appkey=" + TarnAppKey());
}

std::string JsonBody(const std::vector<std::pair<std::wstring, std::wstring>>& keys) {
    boost::property_tree::wptree tree;
    for (const auto& [k, v] : keys) tree.push_back({k, boost::property_tree::wptree(v)});
    std::wostringstream out;
    boost::property_tree::write_json(out, tree, true);
    return vemo::text::WideToUtf8(out.str());
}

const std::vector<std::string> kJsonHeaders = {"Content-Type:application/json; charset=utf-8", "Expect: 100-continue",
                                               "Connection: Keep-Alive"};

}  // namespace

int LoginServer::TokenRequest(const std::string& url, const std::vector<std::string>& headers, const std::string* body,
                              bool headerLog) {
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    ConfigureHandle(curl, url, kTimeout);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnWriteResponse);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<SAnswerBuffers*>(this));
    if (headerLog) InstallHeaderLogging(curl, static_cast<SAnswerBuffers*>(this));
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // A service that never sends the interim answer is not waited for long.
    curl_easy_setopt(curl, CURLOPT_EXPECT_100_TIMEOUT_MS, 200L);
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    }
    m_response.clear();
    int rc = static_cast<int>(curl_easy_perform(curl));
    curl_easy_cleanup(curl);
    curl_slist_free_all(list);
    return rc;
}

int LoginServer::GetLoginToken(const std::wstring& userName, const std::wstring& password, const std::wstring& orgCode,
                               const std::wstring& code, int expiry, STokenInfo& out) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    out = STokenInfo{};
    out.nStatus = 2;
    if (userName.empty()) {
        Log(L"LoginServer::GetLoginToken", L"Tarn登录获取token失败，用户名为空");
        return 0;
    }
    std::wstring pass = password.empty() ? L"" : vemo::text::Utf8ToWide(EncipherToBase64(A(password), TarnLoginSeed()));
    std::wstring expire = expiry >= 1 && expiry <= 7 ? std::to_wstring(expiry) : L"";
    std::wstring base = CGlobalRes::Instance().GetHostBookValue(L"GetTarnLoginHost");
    std::wstring url = Template(L"GetLoginTokenUrl", {UrlArg::Raw(base), UrlArg(userName), UrlArg(pass),
                                                      UrlArg(L"Lumio"), UrlArg(orgCode), UrlArg(code), UrlArg(expire)});
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetLoginToken", 0, L"请求：%s", MaskToken(url).c_str());
    std::string body = JsonBody({{L"name", userName},
                                 {L"pass", pass},
                                 {L"appid", L"Lumio"},
                                 {L"orgCode", orgCode},
                                 {L"code", code},
                                 {L"expire", L""}});
    int rc = TokenRequest(A(url), kJsonHeaders, &body, true);
    if (m_response.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::GetLoginToken", 0, L"请求返回为空，iCURLcode:%d", rc);
        return 0;
    }
    return ParseTarnLoginResult(m_response, out);
}

int LoginServer::TokenCheck(const wchar_t* op, const wchar_t* templateKey, const std::wstring& token, STokenInfo& out,
                            bool headerLog) {
    out = STokenInfo{};
    out.nStatus = 2;
    if (token.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", op, 0, L"token为空");
        return 0;
    }
    std::wstring base = CGlobalRes::Instance().GetHostBookValue(L"GetTarnLoginHost");
    std::wstring url = Template(templateKey, {UrlArg::Raw(base)});
    std::string stamp = std::to_string(GetTokenTimeStamp());
    std::string body = JsonBody({{L"appid", L"Lumio"},
                                 {L"timestamp", vemo::text::Utf8ToWide(stamp)},
                                 {L"sign", vemo::text::Utf8ToWide(TokenSign(stamp))},
                                 {L"token", token}});
    VEMO_DETAIL_AT(L"LoginServer", op, 0, L"请求：%s", url.c_str());
    int rc = TokenRequest(A(url), kJsonHeaders, &body, headerLog);
    if (m_response.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", op, 0, L"请求返回为空，iCURLcode:%d", rc);
        return 0;
    }
    int r = ParseTarnLoginResult(m_response, out);
    VEMO_DETAIL_AT(L"LoginServer", op, 0, L"status:%d", out.nStatus);
    return r;
}

int LoginServer::GetTokenStatus(const std::wstring& token, STokenInfo& out) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!TokenCheck(L"LoginServer::GetTokenStatus", L"GetTokenStatusUrl", token, out, false)) return 0;
    // The record names the token that was asked about.
    out.sToken = token;
    return 1;
}

int LoginServer::RefreshToken(const std::wstring& token, STokenInfo& out) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return TokenCheck(L"LoginServer::RefreshToken", L"RefreshTokenUrl", token, out, true);
}

int LoginServer::ParseTarnLoginResult(std::string answer, STokenInfo& record) {
    if (answer.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::ParseTarnLoginResult", 0, L"请求返回为空");
        return 0;
    }
    Json::Value root;
    // An answer that is no JSON object carries no verdict.
    if (!ParseJson(answer, root) || !root.isObject()) return 0;
    try {
        double status = JsonNumber(root, "status");
        record.nStatus = status == -1 ? -1 : status == 0 ? 0 : status == 1 ? 1 : 2;
        record.sMessage = JsonText(root, "message");
        if (record.nStatus == 0) record.sToken = JsonText(root, "token");
        return 1;
    } catch (const std::exception& e) {
        Log(L"LoginServer::ParseTarnLoginResult", L"unreadable answer: %s", vemo::text::Utf8ToWide(e.what()).c_str());
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::ParseTarnLoginResult", 0, L"%s",
                       vemo::text::Utf8ToWide(answer).c_str());
        return 0;
    }
}

bool LoginServer::ParseRedirectHtml(std::string answer, const std::wstring& address) {
    if (answer.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::ParseRedirectHtml", 0, L"请求返回为空");
        return false;
    }
    std::wstring text = vemo::text::Utf8ToWide(answer);
    // The page writes "&" of the address as "&amp;".
    for (size_t at = 0; (at = text.find(L"&amp;", at)) != std::wstring::npos; ++at) text.replace(at, 5, L"&");
    size_t moved = text.find(L"Object moved to");
    size_t found = address.empty() ? std::wstring::npos : text.find(address);
    if (moved != std::wstring::npos && found != std::wstring::npos && moved != 0 && found != 0) return true;
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::ParseRedirectHtml", 0, L"%s", text.c_str());
    return false;
}

int LoginServer::RedirecttoUrl(const std::wstring& token, const std::wstring& address) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (token.empty()) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RedirecttoUrl", 0, L"token为空");
        return 0;
    }
    // Only web pages are opened.
    std::wstring lower = address;
    for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (lower.rfind(L"http://", 0) != 0 && lower.rfind(L"https://", 0) != 0) {
        Log(L"LoginServer::RedirecttoUrl", L"跳转地址不是http或https地址，不打开：%s", address.c_str());
        return 0;
    }
    std::wstring base = CGlobalRes::Instance().GetHostBookValue(L"GetTarnLoginHost");
    std::string stamp = std::to_string(GetTokenTimeStamp());
    std::wstring url =
        Template(L"RedirecttoUrl", {UrlArg::Raw(base), UrlArg(vemo::text::Utf8ToWide(stamp)), UrlArg(L"Lumio"),
                                    UrlArg(vemo::text::Utf8ToWide(TokenSign(stamp))), UrlArg(token), UrlArg(address)});
    VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RedirecttoUrl", 0, L"请求：%s", MaskToken(url).c_str());
    TokenRequest(A(url), {"Content-Type:application/json; charset=utf-8", "Connection: Keep-Alive"}, nullptr, true);
    if (!ParseRedirectHtml(m_response, address)) return 0;
    Log(L"LoginServer::RedirecttoUrl", L"打开页面：%s", address.c_str());
    HINSTANCE shell = ShellExecuteW(nullptr, L"Open", address.c_str(), address.c_str(), nullptr, SW_SHOWDEFAULT);
    auto code = reinterpret_cast<intptr_t>(shell);
    if (code == 2 || code == 3 || code == 5) {
        VEMO_DETAIL_AT(L"LoginServer", L"LoginServer::RedirecttoUrl", 0, L"打开页面失败：%d", static_cast<int>(code));
        ShellExecuteW(nullptr, L"Open", L"iexplore.exe", address.c_str(), nullptr, SW_SHOW);
    }
    return 1;
}
