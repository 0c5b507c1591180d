#pragma once
// One HTTP exchange over a libcurl easy handle (internal to the Http facility).

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Base/WinTypes.h"

namespace vemo::http {

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool hasBody = false;
    std::string user, password;
    long resolveTimeoutMs = 0;      // 0: no limit of its own (part of the connect time)
    long connectTimeoutMs = 60000;  // 0: no limit
    long sendTimeoutMs = 30000;     // 0: no limit; the longest time without progress in sending
    long receiveTimeoutMs = 30000;  // 0: no limit; the longest wait for data
    const std::atomic<bool>* cancel = nullptr;
    size_t maxBodyBytes = 0;        // 0: no limit; a longer answer body fails the exchange
    std::string proxy;              // "host:port" of an HTTP proxy; empty: none (loopback never)
};

struct Response {
    long status = 0;
    std::string statusText;
    std::vector<std::pair<std::string, std::string>> headers;  // of the final response
    std::string body;
};

// S_OK when a response arrived (any status); else an HRESULT of an Internet error
// (HttpErrors.h), E_ABORT when cancelled, or HRESULT_FROM_WIN32(ERROR_INTERNET_CONNECTION_ABORTED)
// when the body grew past maxBodyBytes (nothing of it is kept). Writes no log: URLs and headers may hold
// credentials.
HRESULT Perform(const Request& request, Response& response);

}  // namespace vemo::http
