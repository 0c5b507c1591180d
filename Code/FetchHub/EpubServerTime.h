#pragma once
// EpubServerTime: the publication host's clock, read from the "Date" header of one HTTP GET of
// its root (HostBook "EpubServerUrl"), sent with "Content-Type: application/json;
// charset=utf-8", an empty "Date" and "app_id" with HostBook's "EpubAppId". The whole transfer
// may take 50 s, so the service asks on a thread of its own (FetchServerClock) and the frame
// and the port never wait for it.
//
// GetServerTime: 0 when an answer came (the value of its last "Date" header in `date`, empty
// when it had none); else the libcurl error code, `date` unchanged.

#include <string>

namespace fetchhub {

class EpubServerTime {
public:
    int GetServerTime(std::wstring& date);

    // The header callback's work on one header line (bytes as received).
    void OnHeaderLine(const char* bytes, size_t length);

private:
    std::wstring m_date;
    std::string m_body;
};

// One fetch; on success the clock of CGlobalRes is set from the date (traced "clock SECONDS");
// a missing or unreadable date leaves it unset. True when the clock was set.
bool FetchServerClock();

}  // namespace fetchhub
