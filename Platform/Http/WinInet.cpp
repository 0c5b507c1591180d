#include "Platform/Http/WinInet.h"

#include <curl/curl.h>

#include <string>

#include "Platform/Http/HttpErrors.h"
#include "Platform/Text/Unicode.h"

BOOL InternetCheckConnectionW(LPCWSTR url, DWORD flags, DWORD) {
    if (!url || !*url || !(flags & FLAG_ICC_FORCE_CONNECTION)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::string address = vemo::text::WideToUtf8(url);
    CURL* curl = curl_easy_init();
    if (!curl) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
        return FALSE;
    }
    return TRUE;
}
