#pragma once
// The assembly page's configuration: an XML document whose first AssemblyUrl element gives the
// detail-page address format ("...kid=%s&uid=%s"), every HideElementByClassName element a
// class of div elements to hide and every HideElementById element an element id to hide
// (anywhere in the tree).
//
// Contract:
// - ParseAssemblyConfig keeps the text; a text that is not XML gives the built-in format and
//   nothing hidden. An AssemblyUrl is taken only when it is an http or https address of at
//   most 2047 characters on one of the allowed hosts (host and port, any case); otherwise the
//   built-in format stays and the refusal is logged.
// - The store is shared by the panes of the process and by the thread that loads the
//   configuration, which holds it through a shared pointer (so a store outlives the library's
//   holder while a thread still runs); it is written and read under its lock.
// - DetailAddress fills the format's first "%s" with the knowledge id and its second with the
//   user id, both percent-encoded (UTF-8); every other character is copied as it stands.
// - The files: "ConfigUrl.ini" [AssemblyIni] AssemblyIniUrl in the product folder of the
//   shared documents (the configuration's address; default "AssemblyIni.xml" at the site's
//   root), the cache "Assembly.ini" in the product folder of the user's own application data.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace paperkit {

struct SAssemblyConfig {
    std::wstring iniText;
    std::set<std::wstring> hideIds;
    std::set<std::wstring> hideClasses;
    std::wstring detailUrlFormat;
};

// "host[:port]" of an http or https address, lower case; "" for anything else.
std::wstring AddressHost(const std::wstring& address);
// "scheme://host[:port]" of an http or https address; "" for anything else.
std::wstring AddressSite(const std::wstring& address);
std::wstring PercentEncode(const std::wstring& text);
// Whether an address may be navigated: http or https, at most 2047 characters.
bool IsUsableAddress(const std::wstring& address);

SAssemblyConfig ParseAssemblyConfig(const std::wstring& text, const std::wstring& builtInFormat,
                                    const std::set<std::wstring>& allowedHosts);
std::wstring DetailAddress(const std::wstring& format, const std::wstring& knowledgeId, const std::wstring& userId);

// The organisation-knowledge site: the scheme, host and port of HostBook's "AssemblyInfoUrl".
std::wstring AssemblySite();
// The built-in detail-page format on that site.
std::wstring BuiltInDetailFormat();
std::wstring ConfigUrlIniPath();
std::wstring AssemblyCachePath();

class CAssemblyStore {
public:
    void Set(SAssemblyConfig config);
    SAssemblyConfig Get();
    // How many configurations were handed over so far.
    int Loads();
    // Waits until more than `loads` were handed over; false at the time-out.
    bool WaitLoads(int loads, int milliseconds);
    // A load ended (with or without a configuration); how many did, and the wait for them.
    void Attempted();
    int Attempts();
    bool WaitAttempts(int attempts, int milliseconds);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    SAssemblyConfig m_config;
    int m_loads = 0;
    int m_attempts = 0;
};

// One load of the configuration (the thread's work): the configured address fetched (with a
// time-out), a 200 answer applied and, when it is XML, cached; otherwise the cache applied
// when it can be read. Nothing is handed over without an answer or a readable cache.
void LoadAssemblyConfig(const std::shared_ptr<CAssemblyStore>& store);

}  // namespace paperkit
