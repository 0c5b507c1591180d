#pragma once
// CGlobalRes: the download service's process-wide resources, one object made on first use.
//
// - The skin factory on "DownloadUIDes.xml" (beside the program), through which every window
//   of the service draws.
// - The server clock: the publication host's time in seconds since 1970 UTC and the tick count
//   read when it was set (0 / 0 until then); the current server time is the seconds plus the
//   ticks elapsed since. Guarded by a lock: set at start-up on a thread of its own and later by
//   the download engine when it finds it unset.
// - The proxy settings of the signed-in user and the IP access flag (filled by the task list
//   and the engine).
// - ParseDownloadTask: the reader of the task document (the writer is
//   DownloadLiterature::ConstructCmdTxt): root anywhere, the first "UserName" element
//   (attribute sUserName) and the first "VunGuid" (attribute sVunGuid) anywhere are required;
//   every "LiterGuid" element anywhere adds its text to the set (so duplicates count once and
//   the order does not matter). 1 when parsed (the set may be empty), 0 otherwise (empty or
//   non-XML text, either element missing).
// - ConversionSrvTime: sets the clock from an HTTP date, read in its three forms of HTTP/1.1
//   (IMF-fixdate "Tue, 14 Dec 2021 08:49:04 GMT", RFC 850 "Tuesday, 14-Dec-21 08:49:04 GMT",
//   asctime "Tue Dec 14 08:49:04 2021"), independent of the user's locale; also the part of
//   the header value after its first comma (" 14 Dec 2021 08:49:04 ") that the header parser
//   hands over. Anything else leaves the clock unchanged (false).

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <memory>
#include <string>

#include "Header/PaneWorks/UIFactory.h"

namespace fetchhub {

// "<common documents>\Ostar\Vemo Lumio": the process record, "ConfigUrl.ini" and the saved
// download configuration live there.
std::wstring CommonProductFolder();

// The user's proxy settings (SyncroSet\<user>\ProxySetting): type 0 HTTP, 1 SOCKS5, 2 SOCKS4,
// 3 other; `use` 1 when the proxy is on. The password is never logged.
struct ProxySettings {
    int type = 0;
    std::wstring host, port, user, password;
    int use = 0;
};

class CGlobalRes {
public:
    static CGlobalRes& Instance();

    // Made on first use (on the frame's thread).
    std::shared_ptr<Oru::IUIFactory> GetUIFactory();

    static int ParseDownloadTask(const std::wstring& text, std::wstring& vunGuid, std::wstring& user,
                                 std::set<std::wstring>& guids);

    // Seconds since 1970 UTC of an HTTP date; nothing when it is in none of the forms.
    static std::optional<int64_t> ParseHttpDate(const std::wstring& text);

    bool ConversionSrvTime(const std::wstring& date);
    void SetServerSeconds(int64_t seconds);
    // 0 while unset.
    int64_t ServerSeconds() const;
    // The tick count read when the seconds were set.
    uint32_t ServerTick() const;
    // The server's current time: the seconds plus the ticks elapsed since they were set; 0
    // while unset.
    int64_t ServerNow() const;

    ProxySettings Proxy() const;
    void SetProxy(const ProxySettings& proxy);
    // Re-reads the copy from the user's settings.
    void RefreshProxySet(const std::wstring& user);
    int IpAccess() const;
    void SetIpAccess(int flag);

private:
    CGlobalRes() = default;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    mutable std::mutex m_lock;
    int64_t m_serverSeconds = 0;
    uint32_t m_serverTick = 0;
    ProxySettings m_proxy;
    int m_ipAccess = 0;
};

}  // namespace fetchhub
