#include "Platform/Word/PageResources.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "Platform/Http/WinInet.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/System/Path.h"

namespace vemo::platform::word {

namespace {

using Clock = std::chrono::steady_clock;

// The page's time for the network.
std::chrono::milliseconds PageFetchTime() {
    if (const char* e = std::getenv("VEMO_PAGE_FETCH_MS")) {
        char* end = nullptr;
        const long v = std::strtol(e, &end, 10);
        if (end != e && *end == '\0' && v > 0) return std::chrono::milliseconds(v);
    }
    return std::chrono::seconds(20);
}

bool HasSchemeNoCase(const std::wstring& s, const wchar_t* scheme) {
    const std::size_t n = std::wcslen(scheme);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<wchar_t>(std::towlower(s[i])) != scheme[i]) return false;
    return true;
}

bool IsWeb(const std::wstring& s) { return HasSchemeNoCase(s, L"http://") || HasSchemeNoCase(s, L"https://"); }

// A relative address under an http or https base (RFC 3986's merge; the dot segments are the
// HTTP client's to remove).
std::wstring Resolve(const std::wstring& base, const std::wstring& ref) {
    const std::size_t schemeEnd = base.find(L"://");
    const std::size_t pathStart = base.find(L'/', schemeEnd + 3);
    const std::wstring origin = pathStart == std::wstring::npos ? base : base.substr(0, pathStart);
    if (ref.rfind(L"//", 0) == 0) return base.substr(0, schemeEnd + 1) + ref;
    if (ref.rfind(L"/", 0) == 0) return origin + ref;
    std::wstring path = pathStart == std::wstring::npos ? L"/" : base.substr(pathStart);
    path = path.substr(0, path.find_first_of(L"?#"));
    return origin + path.substr(0, path.rfind(L'/') + 1) + ref;
}

}  // namespace

PageResources::PageResources(std::string folder)
    : m_folder(std::move(folder)), m_forOne(PageFetchTime() / 2), m_deadline(Clock::now() + PageFetchTime()) {}

void PageResources::SetBase(const std::wstring& href) {
    if (IsWeb(href)) m_base = href;
}

std::string PageResources::Read(const std::wstring& address, std::uintmax_t most) {
    std::wstring a = address;
    a.erase(0, a.find_first_not_of(L" \t\r\n"));
    a.erase(a.find_last_not_of(L" \t\r\n") + 1);
    if (a.empty() || HasSchemeNoCase(a, L"data:")) return "";
    if (IsWeb(a)) return Fetch(a, most);
    if (!m_base.empty() && a.find(L"://") == std::wstring::npos && !HasSchemeNoCase(a, L"file:"))
        return Fetch(Resolve(m_base, a), most);
    return LocalFile(a, most);
}

std::string PageResources::LocalFile(std::wstring address, std::uintmax_t most) const {
    if (HasSchemeNoCase(address, L"file://")) address = address.substr(7);
    if (address.find(L"://") != std::wstring::npos || address.empty()) return "";
    std::filesystem::path file = NativePath(address);
    if (file.is_relative()) file = std::filesystem::path(m_folder) / file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > most || ec) return "";
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string PageResources::Fetch(const std::wstring& url, std::uintmax_t most) {
    const Clock::time_point now = Clock::now();
    if (m_fetches >= kMostFetches || now >= m_deadline) return "";
    ++m_fetches;
    const Clock::time_point until = std::min(m_deadline, now + m_forOne);
    const long ms = static_cast<long>(std::max<long long>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()));
    IXMLHTTPRequestPtr request = CreateXMLHTTPRequest();
    if (FAILED(request->open(L"GET", url))) return "";
    request->setTimeouts(0, ms, ms, ms);
    request->setMaxResponseSize(static_cast<size_t>(most));
    if (const std::wstring proxy = vemo::http::SystemProxyServer(); !proxy.empty()) request->setProxy(SXH_PROXY_SET_PROXY, proxy);
    // The client bounds each pause; the fetch as a whole ends at its time too (a server that
    // trickles its answer is cut off).
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> l(lock);
        if (!changed.wait_until(l, until, [&] { return done; })) request->abort();
    });
    const HRESULT hr = request->send();
    {
        std::lock_guard<std::mutex> l(lock);
        done = true;
    }
    changed.notify_all();
    watch.join();
    if (FAILED(hr) || request->status() < 200 || request->status() >= 300) return "";
    const std::vector<BYTE>& body = request->responseBody();
    return std::string(body.begin(), body.end());
}

}  // namespace vemo::platform::word
