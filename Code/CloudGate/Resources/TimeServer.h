#pragma once
// Server time: the time of the OData service and of the web API, learned from the "Date"
// header of one HTTP answer each and then counted forward with the system tick counter.

#include <cstdint>
#include <mutex>
#include <string>

#include "Platform/Base/WinTypes.h"

// Server kinds of TimeServer::GetServerTime.
enum EServerKind : int {
    SERVER_KIND_WEBAPI = 0,  // HostBook "WebApiIp", header "app_id:lumio"
    SERVER_KIND_ODATA = 1,   // HostBook "OdataUrlWeb", header "app_id:pelago"
};

// One request for a service's time. Objects are made for one use and not shared.
class TimeServer {
public:
    TimeServer();
    ~TimeServer();
    TimeServer(const TimeServer&) = delete;
    TimeServer& operator=(const TimeServer&) = delete;

    // 0 when the service answered with a usable "Date" header (its text, e.g.
    // " 15 Dec 2026 05:12:16 ", is then in `date`); the libcurl code of a failed transfer
    // (`date` untouched); 9 when the answer carried no usable date (`date` emptied).
    int GetServerTime(int kind, std::wstring& date);

    // The header callback's work on one header line (bytes as received).
    void OnHeaderLine(const char* bytes, size_t length);
    const std::wstring& DateText() const { return m_strDate; }

private:
    void Release();

    void* m_curl = nullptr;     // CURL*
    void* m_headers = nullptr;  // curl_slist*
    std::string m_body;
    std::wstring m_strDate;
};

// Seconds since 1970-01-01 00:00:00 UTC of an HTTP date text ("Mon, 01 Jan 2024 00:00:00
// GMT", also without the weekday or the zone); 0 when the text is not a date.
int64_t ServerTimeToSeconds(const std::wstring& text);
// The machine's current UTC time in seconds since 1970-01-01 00:00:00.
int64_t CurrentUtcSeconds();

// A server clock: the service's time at a fetch (seconds) and the tick count of that moment.
// The tick is the 64-bit millisecond count, so the clock never wraps. A base of 0 is unset.
// Base and tick are written and read together under the clock's lock.
class CServerClock {
public:
    static CServerClock& OData();
    static CServerClock& WebApi();

    CServerClock() = default;
    CServerClock(const CServerClock&) = delete;
    CServerClock& operator=(const CServerClock&) = delete;

    // base = seconds, tick = now; seconds <= 0 leaves the clock unset.
    void SetBase(int64_t seconds);
    void Set(int64_t seconds, ULONGLONG tick);
    void Clear();
    bool IsSet() const;
    // The current server time: base + (tick now - tick) / 1000; false when unset.
    bool Now(int64_t& seconds) const;
    // The current server time, or CurrentUtcSeconds() when unset.
    int64_t NowOrLocal() const;
    // Fetches the service's time with a TimeServer and sets the clock; the TimeServer result.
    int Fetch(int kind, std::wstring* dateText = nullptr);

private:
    mutable std::mutex m_lock;
    int64_t m_base = 0;
    ULONGLONG m_tick = 0;
};
