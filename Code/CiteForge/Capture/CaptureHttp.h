#pragma once
// The transfers of the page capture over libcurl: one GET with the system proxy, redirects
// (http and https only, at most 7), a size limit and time limits.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace citeforge {

// The system proxy as "host:port"; false for a direct connection.
bool GetSystemProxy(std::wstring& proxy);

// A URL as libcurl takes it: UTF-8, with blanks, controls, quotes, angle brackets and bytes
// above 0x7F percent-encoded ("%" itself stays).
std::string UrlForTransfer(const std::wstring& url);

struct SHttpGet {
    std::string url;
    std::chrono::milliseconds time{20000};
    std::chrono::milliseconds connectTime{20000};
    size_t maxBytes = 0;  // 0: no limit
    const char* userAgent = nullptr;
    bool acceptEncoding = false;
    bool allowFile = false;  // a file: URL (a local page)
    // Each piece of the body; false stops the transfer.
    std::function<bool(const char*, size_t)> write;
    // Bytes so far and bytes expected (0 while unknown).
    std::function<void(double, double)> progress;
};

struct SHttpGot {
    int code = 0;        // libcurl's result (0 success, 28 time-out, ...)
    long status = 0;     // the final answer's status (0 for files)
    bool overLimit = false;
    std::string finalUrl;  // where the redirects ended
    bool Success() const { return code == 0 && !overLimit && (status == 0 || (status >= 200 && status < 300)); }
};

SHttpGot HttpGet(const SHttpGet& get);

}  // namespace citeforge
