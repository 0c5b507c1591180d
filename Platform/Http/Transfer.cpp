/*
 * Carries out one HTTP request with libcurl and waits for its end on the calling thread. Perform
 * sets up a handle for the call; while libcurl runs, the header and body callbacks fill the
 * caller's Response, and the progress callback looks for cancelling and for silence on the line.
 * What it notes in Watch then tells FromCurl why a transfer was stopped. The callbacks hold plain
 * pointers to Perform's locals and arguments, so these must stay in place until curl_easy_perform
 * returns.
 */
#include "Platform/Http/Transfer.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <mutex>
#include <string_view>

#include "Platform/Http/HttpErrors.h"

namespace vemo::http {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global set-up has to be done before a handle is made; call_once lets concurrent first
// callers wait until it is finished.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct BodySink {
    Response* response;
    size_t limit;
};

size_t OnBody(char* p, size_t size, size_t n, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    // A limit of 0 means no limit. With a limit of 10 and 8 bytes held, 2 more fit, but 3 are
    // refused whole; taking fewer bytes than were given makes libcurl fail with a write error, and
    // Perform then empties the response.
    if (sink->limit && sink->response->body.size() + size * n > sink->limit) return 0;  // ends the exchange
    sink->response->body.append(p, size * n);
    return size * n;
}

size_t OnHeader(char* p, size_t size, size_t n, void* user) {
    auto* r = static_cast<Response*>(user);
    // libcurl hands over one header line at a time, without a terminating zero. Trimming turns the
    // blank line that ends the headers into an empty one, which is skipped.
    std::string_view line = Trim(std::string_view(p, size * n));
    if (line.substr(0, 5) == "HTTP/") {
        // A new response (after a redirect or an interim 1xx): start its headers afresh.
        r->headers.clear();
        r->statusText.clear();
        // "HTTP/1.1 404 Not Found" leaves "404 Not Found" after the first space and "Not Found"
        // after the second; "HTTP/2 200" has no second space, so the text stays empty.
        size_t sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::string_view rest = line.substr(sp + 1);
            size_t sp2 = rest.find(' ');
            if (sp2 != std::string_view::npos) r->statusText = std::string(Trim(rest.substr(sp2 + 1)));
        }
    } else if (!line.empty()) {
        size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            r->headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                    std::string(Trim(line.substr(colon + 1))));
    }
    return size * n;
}

struct Watch {
    const Request* request;
    CURL* handle;
    Clock::time_point lastChange;
    curl_off_t down = -1, up = -1;
    bool started = false;
    bool timedOut = false;
    bool cancelled = false;
};

int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* w = static_cast<Watch*>(user);
    if (w->request->cancel && w->request->cancel->load()) {
        w->cancelled = true;
        return 1;
    }
    Clock::time_point now = Clock::now();
    if (!w->started) {
        // The connect time-out covers everything until the request can go out.
        curl_off_t pre = 0;
        curl_easy_getinfo(w->handle, CURLINFO_PRETRANSFER_TIME_T, &pre);
        if (pre <= 0 && dlnow == 0 && ulnow == 0) return 0;
        w->started = true;
        w->lastChange = now;
    }
    if (dlnow != w->down || ulnow != w->up) {
        w->down = dlnow;
        w->up = ulnow;
        w->lastChange = now;
        return 0;
    }
    // With 40 of 100 body bytes sent the send time-out applies; at 100 of 100, or with no body,
    // the receive time-out does.
    bool sending = w->request->hasBody && ulnow < ultotal;
    long limit = sending ? w->request->sendTimeoutMs : w->request->receiveTimeoutMs;
    // The limit is on silence, not on the whole transfer: progress in either direction restarts
    // the clock above. A limit of 0 turns the check off.
    if (limit > 0 && now - w->lastChange >= std::chrono::milliseconds(limit)) {
        w->timedOut = true;
        return 1;
    }
    return 0;
}

HRESULT FromCurl(CURLcode rc, const Watch& w) {
    if (rc == CURLE_OK) return S_OK;
    // Cancelling and a silence time-out both end as CURLE_ABORTED_BY_CALLBACK, so the flag has to
    // be looked at before the code.
    if (w.cancelled) return E_ABORT;
    DWORD e;
    switch (rc) {
        case CURLE_ABORTED_BY_CALLBACK:
        case CURLE_OPERATION_TIMEDOUT: e = ERROR_INTERNET_TIMEOUT; break;
        case CURLE_URL_MALFORMAT: e = ERROR_INTERNET_INVALID_URL; break;
        case CURLE_UNSUPPORTED_PROTOCOL: e = ERROR_INTERNET_UNRECOGNIZED_SCHEME; break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: e = ERROR_INTERNET_NAME_NOT_RESOLVED; break;
        case CURLE_COULDNT_CONNECT: e = ERROR_INTERNET_CANNOT_CONNECT; break;
        case CURLE_RECV_ERROR: e = ERROR_INTERNET_CONNECTION_RESET; break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE: e = ERROR_INTERNET_SECURITY_CHANNEL_ERROR; break;
        default: e = ERROR_INTERNET_CONNECTION_ABORTED; break;
    }
    return HRESULT_FROM_WIN32(e);
}

}  // namespace

HRESULT Perform(const Request& request, Response& response) {
    GlobalInit();
    response = Response();
    CURL* h = curl_easy_init();
    if (!h) return E_OUTOFMEMORY;

    Watch watch{&request, h, Clock::now()};
    curl_slist* headers = nullptr;
    bool expectSet = false;
    for (const auto& [name, value] : request.headers) {
        if (SameName(name, "Expect")) expectSet = true;
        // libcurl takes "Name;" as a header with an empty value; "Name:" would remove the header
        // instead.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    // Stops libcurl from adding its own "Expect: 100-continue" to an upload, unless the request
    // sets that header itself.
    if (!expectSet) headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    if (!request.proxy.empty()) curl_easy_setopt(h, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    BodySink sink{&response, request.maxBodyBytes};
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
    // libcurl's connect time includes looking up the name, so 5000 ms for connecting and 2000 ms
    // for resolving give 7000. Without a connect time-out the resolve value is not used and
    // libcurl's default stays.
    long connect = request.connectTimeoutMs > 0 ? request.connectTimeoutMs + request.resolveTimeoutMs : 0;
    if (connect > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connect);
    if (!request.user.empty() || !request.password.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, request.password.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    }

    const std::string& m = request.method;
    if (SameName(m, "GET")) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (SameName(m, "HEAD")) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (SameName(m, "POST")) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, m.c_str());
        }
        // A POST without a body still sets an empty one, as libcurl would otherwise read the data
        // from its read callback, by default standard input.
        if (request.hasBody || SameName(m, "POST")) {
            // libcurl keeps this pointer without copying the bytes, so the request must not change
            // during the call. The size given next lets the body hold zero bytes.
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
    }

    CURLcode rc = curl_easy_perform(h);
    HRESULT hr = FromCurl(rc, watch);
    // An answer such as 404 is a finished exchange: the result is S_OK and the caller has to look
    // at the status. On failure, headers and body received so far are dropped.
    if (rc == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        response.status = code;
    } else {
        response = Response();
    }
    curl_easy_cleanup(h);
    curl_slist_free_all(headers);
    return hr;
}

}  // namespace vemo::http
