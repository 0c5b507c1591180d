/*
 * Decides whether the web service can be reached, from addresses in the settings file or, for
 * those not given there, from HostBook. The echo goes first and the page connection is the
 * fallback. The wake-up switches come from the same file and are read afresh at each call.
 */
#include "Code/RecordVault/Server/SyncConnectionCheck.h"

#include "Header/HostBook/IHostBook.h"
#include "Platform/Base/Root.h"
#include "Platform/Http/WinInet.h"
#include "Platform/Net/Icmp.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"

namespace {

std::wstring SettingsFile() { return vemo::text::Utf8ToWide(vemo::platform::RootDir() + "/SyncSettings.ini"); }

// A default that differs from the empty string, so a key that is present but empty can be told
// from a missing one.
constexpr const wchar_t* kUnset = L"\x01";

// The value of a key; kUnset when the key is missing.
std::wstring Setting(const wchar_t* key) {
    wchar_t value[2048] = {};
    GetPrivateProfileStringW(L"Sync", key, kUnset, value, 2048, SettingsFile().c_str());
    return value;
}

std::wstring WebApiAddress() {
    IHostBook* book = IHostBook::NewObj();
    return book ? book->GetValue(L"WebApiIp") : std::wstring();
}

// The host of "scheme://host[:port]/path".
std::wstring HostOf(const std::wstring& url) {
    size_t start = url.find(L"://");
    start = start == std::wstring::npos ? 0 : start + 3;
    size_t end = url.find_first_of(L":/?#", start);
    return url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

}  // namespace

bool PingHost(const std::wstring& host) {
    const std::string name = vemo::text::WideToUtf8(host);
    // A silent host can hold the caller for about 15 s, three waits of 5 s.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (vemo::platform::net::IcmpEcho(name.c_str(), 32, 5000)) return true;
    return false;
}

bool SyncWebServiceReachable() {
    std::wstring host = Setting(L"ProbeHost");
    std::wstring page = Setting(L"ProbePage");
    // HostBook is asked only when at least one of the two keys is missing.
    if (host == kUnset || page == kUnset) {
        const std::wstring api = WebApiAddress();
        if (page == kUnset) page = api;
        if (host == kUnset) host = HostOf(api);
    }
    if (!host.empty() && PingHost(host)) return true;
    return !page.empty() && InternetCheckConnectionW(page.c_str(), FLAG_ICC_FORCE_CONNECTION, 0);
}

bool SyncUploadWakeUp() {
    return GetPrivateProfileIntW(L"Sync", L"UploadWakeUp", 0, SettingsFile().c_str()) != 0;
}

bool SyncDownloadWakeUp() {
    return GetPrivateProfileIntW(L"Sync", L"DownloadWakeUp", 0, SettingsFile().c_str()) != 0;
}
