#pragma once
// What the account requests share: the remembered user's proxy settings (registry, applied to
// a libcurl handle, compared with the registry), the write callbacks that collect answers into
// a service's buffers, header logging with credentials masked, date conversions and the
// program's own text encipherment with its base64 step.

#include <cstdint>
#include <string>

#include "Common/Settings/SettingsStore.h"
#include "Platform/Text/NoCase.h"

// The answer texts a service object gives its requests as write data.
struct SAnswerBuffers {
    std::string m_xmlResult;           // text of the "string" element of the last chunk
    std::string m_response;            // the answer's bytes
    std::string m_literatureResponse;  // the metadata answer's bytes
};

// Options a proxy set puts on a handle; the default writes them to a libcurl easy handle, a
// test records them.
class CurlOptionSink {
public:
    virtual ~CurlOptionSink() = default;
    virtual void Long(int option, long value) = 0;
    virtual void Text(int option, const std::string& value) = 0;
};

class CProxySet {
public:
    CProxySet() = default;

    // Takes ProxyUse from the registry; when the proxy is on, refreshes the other settings and
    // sets the proxy options of the handle held by `curl`.
    void GetProxyInfo(void** curl);
    void GetProxyInfo(CurlOptionSink& sink);
    // 1 when the registry differs from the held settings (texts without regard to case).
    int IsProxySetChange();
    // Replaces all six held values by the registry's.
    void ReGetProxySet();

    int ProxyUse = 0;
    int ProxyType = 0;  // 0 HTTP, 1 SOCKS5, 2 SOCKS4, 3 other (HTTP)
    std::wstring ProxyIP;
    std::wstring ProxyPort;
    std::wstring ProxyUserName;
    std::wstring ProxyPassword;
};

// Wide texts equal without regard to letter case (the process locale's).
inline bool EqualNoCase(const std::wstring& a, const std::wstring& b) { return vemo::text::EqualsNoCaseInLocale(a, b); }

// The proxy settings of a user are the settings store's (Common/Settings/SettingsStore.h); the
// names below are the ones CloudGate's code uses for them.
enum class ShiftDirection { Forward, Back };
// The shift of scrambled settings (ScrambleSettingValue); the text is cut at its first zero.
inline void ShiftScramble(std::wstring& text, int startOffset, ShiftDirection direction) {
    ScrambleSettingValue(text, startOffset, direction == ShiftDirection::Forward);
}

// The remembered login name ("SyncroName" of "SyncroSet").
inline std::wstring RememberedLoginName() { return GetSyncroName(); }
inline int ReadProxyUse(const std::wstring& loginName, int defaultValue) { return GetProxyUse(loginName, defaultValue); }
inline int ReadProxyType(const std::wstring& loginName) { return GetProxyType(loginName); }
inline std::wstring ReadProxyIP(const std::wstring& loginName) { return GetProxyIP(loginName); }
inline std::wstring ReadProxyPort(const std::wstring& loginName) { return GetProxyPort(loginName); }
inline std::wstring ReadProxyUserName(const std::wstring& loginName) { return GetProxyUserName(loginName); }
// From protected storage; a value still in the earlier scrambled form is rewritten protected.
inline std::wstring ReadProxyPassword(const std::wstring& loginName) { return GetProxyPassword(loginName); }
// The protected form of a password as stored in "ProxyPassword"; empty when protection failed.
inline std::wstring ProtectProxyPassword(const std::wstring& password) { return ProtectPasswordText(password); }

// libcurl write callbacks; the data is an SAnswerBuffers (null: the count is returned at once).
size_t OnWriteResponse(char* data, size_t size, size_t count, void* service);
size_t OnWriteStringResult(char* data, size_t size, size_t count, void* service);
size_t OnWriteAppendText(char* data, size_t size, size_t count, void* service);
size_t OnWriteLiteratureResponse(char* data, size_t size, size_t count, void* service);
void ExtractStringResult(SAnswerBuffers* service, const std::string& bytes);
// libcurl debug callback: header lines to the log, credential values masked.
int OnCurlDebug(void* handle, int kind, char* data, size_t size, void* service);
// The header text with credential values replaced by asterisks (Authorization,
// Proxy-Authorization, secret, app_key, sid; token, sign and pass values in a request line).
std::string MaskCredentialHeaders(const std::string& text);
// Whether header logging is on (MainSetting\WriteLogSet); then installs OnCurlDebug on the handle.
bool HeaderLoggingOn();
void InstallHeaderLogging(void* curl, void* service);

int64_t DateTextToUnixTime(const std::wstring& text);
int64_t UtcNowUnixTime();

// Enciphered (GBK text taken as UTF-8 bytes, XOR key stream) and base64-encoded.
std::string EncipherToBase64(const std::string& text, uint32_t seed);
// The inverse (the services' side, and tests).
std::string DecipherFromBase64(const std::string& text, uint32_t seed);
