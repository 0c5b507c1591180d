#include "Code/FetchHub/EpubServerTime.h"

#include <curl/curl.h>

#include <cwctype>

#include "Code/FetchHub/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace fetchhub {

namespace {

constexpr long kServerTimeTimeoutSeconds = 50;

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<EpubServerTime*>(user)->OnHeaderLine(data, size * count);
    return size * count;
}

std::wstring Trim(const std::wstring& s) {
    size_t b = s.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos) return {};
    size_t e = s.find_last_not_of(L" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

void EpubServerTime::OnHeaderLine(const char* bytes, size_t length) {
    const std::wstring line = vemo::text::ConvertCodePage(std::string_view(bytes, length), 936);
    const size_t colon = line.find(L':');
    if (colon == std::wstring::npos) return;
    std::wstring name = Trim(line.substr(0, colon));
    for (auto& c : name) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    // The header's whole value: the date parser reads every HTTP-date form, so nothing of it
    // is cut away here (the asctime form has no comma and no zone).
    if (name == L"date") m_date = Trim(line.substr(colon + 1));
}

int EpubServerTime::GetServerTime(std::wstring& date) {
    IHostBook* book = IHostBook::NewObj();
    const std::string url = vemo::text::WideToUtf8(book->GetValue(L"EpubServerUrl"));
    const std::string appId = "app_id:" + vemo::text::WideToUtf8(book->GetValue(L"EpubAppId"));
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    headers = curl_slist_append(headers, "Date;");  // an empty "Date" header
    headers = curl_slist_append(headers, appId.c_str());
    m_date.clear();
    m_body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kServerTimeTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
        CXLOG_MSG(L"获取服务器时间失败 iCURLcode:%d", static_cast<int>(rc));
        return static_cast<int>(rc);
    }
    date = m_date;
    return 0;
}

bool FetchServerClock() {
    EpubServerTime server;
    std::wstring date;
    if (server.GetServerTime(date) != 0) return false;
    return CGlobalRes::Instance().ConversionSrvTime(date);
}

}  // namespace fetchhub
