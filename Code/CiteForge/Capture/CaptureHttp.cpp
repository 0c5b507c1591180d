/*
 * Performs one blocking GET through libcurl and returns its outcome as a value instead of
 * throwing. HttpGet sets up a fresh handle, and while curl_easy_perform runs, libcurl passes body
 * pieces and progress to two callbacks that reach the caller's functions through a context on the
 * stack. The size limit is kept both by libcurl and by the callback's own count. The URL must
 * already be in transfer form, which UrlForTransfer produces.
 */
#include "Code/CiteForge/Capture/CaptureHttp.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

#include "Platform/Http/WinInet.h"
#include "Platform/Text/Unicode.h"

namespace citeforge {

bool GetSystemProxy(std::wstring& proxy) {
    proxy.clear();
    const std::wstring text = vemo::http::SystemProxyServer();
    if (text.empty()) return false;
    const size_t colon = text.find(L':');
    const std::wstring host = colon == std::wstring::npos ? text : text.substr(0, colon);
    const long port = colon == std::wstring::npos ? 0 : std::wcstol(text.c_str() + colon + 1, nullptr, 10);
    proxy = host + L":" + std::to_wstring(port);
    return true;
}

std::string UrlForTransfer(const std::wstring& url) {
    const std::string bytes = vemo::text::WideToUtf8(url);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    // Works on UTF-8 bytes, so one character may become several escapes: "é" is C3 A9 and leaves
    // as "%C3%A9". The bytes must be unsigned, or those above 0x7F would be negative and index
    // outside kHex.
    for (unsigned char c : bytes) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '}' || c == '|') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

// Only points at the caller's request, which is enough because the transfer ends before HttpGet
// returns.
struct SContext {
    const SHttpGet* get;
    size_t received = 0;
    bool overLimit = false;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* c = static_cast<SContext*>(user);
    const size_t n = size * count;
    c->received += n;
    // The piece that crosses the limit is not delivered: with a limit of 100 and 90 received, a
    // piece of 20 makes 110 and stops the transfer, while exactly 100 still passes. Returning
    // fewer bytes than offered is how libcurl is told to abort; the flag tells this case from a
    // stop asked for by the write function.
    if (c->get->maxBytes && c->received > c->get->maxBytes) {
        c->overLimit = true;
        return 0;
    }
    if (c->get->write && !c->get->write(data, n)) return 0;
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* c = static_cast<SContext*>(user);
    if (c->get->progress) c->get->progress(static_cast<double>(now), static_cast<double>(total));
    // Any nonzero value but libcurl's own continue code would abort the transfer.
    return 0;
}

}  // namespace

SHttpGot HttpGet(const SHttpGet& get) {
    static std::once_flag once;
    // Global setup must happen once before any handle is made; call_once makes simultaneous first
    // callers wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
    SHttpGot got;
    CURL* curl = curl_easy_init();
    if (!curl) {
        got.code = CURLE_FAILED_INIT;
        return got;
    }
    SContext context{&get};
    curl_easy_setopt(curl, CURLOPT_URL, get.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, get.allowFile ? "http,https,file" : "http,https");
    // Redirects get their own list, so even a request with allowFile cannot be redirected to a
    // file: address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 7L);
    // Keeps libcurl from using signals for its time-outs, which would not suit transfers on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(get.time.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(get.connectTime.count()));
    if (get.maxBytes) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(get.maxBytes));
    if (get.userAgent) curl_easy_setopt(curl, CURLOPT_USERAGENT, get.userAgent);
    if (get.acceptEncoding) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    std::wstring proxy;
    const std::string proxyText = GetSystemProxy(proxy) ? vemo::text::WideToUtf8(proxy) : std::string();
    // Only the system's setting: the environment's proxy variables are not ours to follow.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyText.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
    // libcurl reports no progress by default, so NOPROGRESS must be cleared for the callback to
    // run.
    if (get.progress) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
    }
    got.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &got.status);
    char* effective = nullptr;
    // The address belongs to the handle, so it is copied before the cleanup below.
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) got.finalUrl = effective;
    // Joins both ways of hitting the limit: the callback's count, which ends as a write error, and
    // libcurl's own size check.
    got.overLimit = context.overLimit || got.code == CURLE_FILESIZE_EXCEEDED;
    curl_easy_cleanup(curl);
    return got;
}

}  // namespace citeforge
