#pragma once
// What a web page imported as a document (HtmlImport.cpp) names of other files: its style
// sheets and pictures, read as the word processor reads them when it converts a page.
//
// An address is a local file (a path, or a file:// address; a relative one under the page's
// folder) or, by http or https (directly, or relative to the page's <base> of that scheme), a
// resource of the network, fetched through the layer's HTTP client with the system's proxy
// setting (Http/WinInet.h). The network is bounded: at most kMostFetches resources a page, each
// within its size bound and all within the page's time (VEMO_PAGE_FETCH_MS, 20 s unset; each
// at most half of it, so that one server that stalls leaves time for the others), an answer
// other than 2xx, one over its size and one past the time
// leaving the resource out. data: addresses and other schemes are nothing.

#include <chrono>
#include <cstdint>
#include <string>

namespace vemo::platform::word {

class PageResources {
public:
    static constexpr int kMostFetches = 64;

    // The page's folder (for relative local addresses).
    explicit PageResources(std::string folder);

    // The page's <base href>: relative addresses of an http or https base are the network's.
    void SetBase(const std::wstring& href);
    // The bytes the address names; "" for none, a missing or unreadable one, or one over `most`
    // bytes.
    std::string Read(const std::wstring& address, std::uintmax_t most);
    // How many resources were asked of the network.
    int Fetches() const { return m_fetches; }

private:
    std::string LocalFile(std::wstring address, std::uintmax_t most) const;
    std::string Fetch(const std::wstring& url, std::uintmax_t most);

    std::string m_folder;
    std::wstring m_base;  // an http or https base, else empty
    int m_fetches = 0;
    std::chrono::milliseconds m_forOne;  // one resource's time: half the page's
    std::chrono::steady_clock::time_point m_deadline;
};

}  // namespace vemo::platform::word
