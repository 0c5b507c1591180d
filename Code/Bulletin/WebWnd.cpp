// The push pop-up: its checks of the push description, its entries and its timers.
#include "Code/Bulletin/WebWnd.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <map>

#include "Common/Log/CxLog.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/System/Files.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"

namespace vemo::bulletin {

int TimeScale() {
    static const int scale = [] {
        const char* text = std::getenv("VEMO_BULLETIN_TIME_SCALE");
        const long n = text ? std::strtol(text, nullptr, 10) : 1;
        return n >= 1 && n <= 100000000 ? static_cast<int>(n) : 1;
    }();
    return scale;
}

UINT Scaled(UINT ms) {
    if (ms == 0) return 0;
    return std::max<UINT>(1, ms / static_cast<UINT>(TimeScale()));
}

}  // namespace vemo::bulletin

namespace {

using vemo::bulletin::Scaled;

constexpr int kDefaultWidth = 270;
constexpr int kDefaultHeight = 191;
constexpr UINT kShowDelay = 1000;
constexpr UINT kSlideStep = 100;
constexpr int kSlidePixels = 30;
constexpr UINT kNextEntry = 600000;
constexpr UINT kNextCheck = 1800000;
constexpr UINT kForget = 86400000;
constexpr DWORD kTextSize = 2048;

// The program's time in milliseconds since it started, unscaled (the ticks times the scale).
unsigned long long ProgramTime() {
    static const ULONGLONG start = GetTickCount64();
    return (GetTickCount64() - start) * static_cast<unsigned long long>(vemo::bulletin::TimeScale());
}

void Trace(std::vector<std::wstring> fields) {
    fields.insert(fields.begin(), std::to_wstring(ProgramTime()));
    fields.insert(fields.begin(), L"bulletin");
    vemo::platform::window::TraceUiLine(fields);
}

void Log(const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"Bulletin", L"CWebWnd", 0, CXLOG_LEVEL_MESSAGE, text.c_str());
}

std::wstring RectText(const RECT& r) {
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
           std::to_wstring(r.bottom);
}

// The scheme and host of an address, lowered ("" when it has no "scheme://").
struct Address {
    std::wstring scheme, host;
};
Address Parse(const std::wstring& url) {
    Address a;
    const size_t colon = url.find(L"://");
    if (colon == std::wstring::npos || colon == 0) return a;
    a.scheme = url.substr(0, colon);
    size_t start = colon + 3;
    size_t end = url.find_first_of(L"/?#", start);
    std::wstring authority = url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (const size_t at = authority.rfind(L'@'); at != std::wstring::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == L'[') {
        const size_t close = authority.find(L']');
        a.host = authority.substr(0, close == std::wstring::npos ? authority.size() : close + 1);
    } else {
        a.host = authority.substr(0, authority.find(L':'));
    }
    for (auto* s : {&a.scheme, &a.host})
        for (wchar_t& c : *s) c = static_cast<wchar_t>(std::towlower(c));
    return a;
}

// The "key=value" lines of a section read in one call, keys lowered (the first of duplicates
// counts); values as the lines give them, blanks around them trimmed.
std::map<std::wstring, std::wstring> SectionKeys(const std::wstring& section, const std::wstring& file) {
    std::map<std::wstring, std::wstring> keys;
    std::vector<wchar_t> buf(4096);
    for (;;) {
        const DWORD n = GetPrivateProfileSectionW(section.c_str(), buf.data(), static_cast<DWORD>(buf.size()), file.c_str());
        if (n + 2 < buf.size() || buf.size() >= (1u << 22)) break;
        buf.assign(buf.size() * 4, L'\0');  // cut to fit: again with more room
    }
    auto trim = [](std::wstring t) {
        const size_t a = t.find_first_not_of(L" \t");
        const size_t b = t.find_last_not_of(L" \t");
        return a == std::wstring::npos ? std::wstring() : t.substr(a, b - a + 1);
    };
    for (const wchar_t* l = buf.data(); *l; l += wcslen(l) + 1) {
        const std::wstring line = l;
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        std::wstring key = trim(line.substr(0, eq));
        for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
        std::wstring value = trim(line.substr(eq + 1));
        // A value in a pair of matching quotes loses them, as the ini functions read it.
        if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        keys.emplace(key, value);
    }
    return keys;
}

// A key's leading decimal number (an optional sign, then digits; none: 0), `fallback` when the
// key is missing or empty.
int IntKey(const std::map<std::wstring, std::wstring>& keys, const wchar_t* key, int fallback, bool* present) {
    auto it = keys.find(key);
    *present = it != keys.end() && !it->second.empty();
    if (!*present) return fallback;
    return static_cast<int>(std::wcstol(it->second.c_str(), nullptr, 10));
}

}  // namespace

std::wstring CWebWnd::ConfigFolder() const { return m_appData + L"\\Ostar\\" + m_name + L"\\"; }

std::wstring CWebWnd::PushAddress() const {
    // The product site's scheme and host: the push server's default, https when the site is.
    const Address site = Parse(IHostBook::NewObj()->GetValue(L"Product"));
    const std::wstring scheme = site.scheme == L"https" ? L"https" : L"http";
    const std::wstring fallback = scheme + L"://" + (site.host.empty() ? L"www.vemolumio.example" : site.host) +
                                  L"/PelagoPush.ini";
    wchar_t buf[kTextSize] = {};
    GetPrivateProfileStringW(L"PushIni", L"PushUrl", fallback.c_str(), buf, kTextSize,
                             (ConfigFolder() + L"ConfigUrl.ini").c_str());
    return buf;
}

bool CWebWnd::Allowed(const std::wstring& url, const std::vector<std::wstring>& hosts) const {
    const Address a = Parse(url);
    if (a.scheme != L"http" && a.scheme != L"https") return false;
    return !a.host.empty() && std::find(hosts.begin(), hosts.end(), a.host) != hosts.end();
}

std::vector<PushItem> CWebWnd::ReadDescription(const std::wstring& text, const std::wstring& pushAddress) {
    std::vector<PushItem> items;
    const std::wstring folder = ConfigFolder();
    CreateDirectoryW((m_appData + L"\\Ostar").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + m_name + L".ini";
    {
        // The copy as UTF-16LE after its byte-order mark, so that the ini functions read it so.
        const std::u16string units = vemo::text::WideToUtf16(text);
        std::string bytes = "\xFF\xFE";
        bytes.reserve(2 + 2 * units.size());
        for (char16_t u : units) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        std::ofstream out(vemo::platform::NativePath(copy), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            Log(L"the push description copy cannot be written: " + copy);
            return items;
        }
    }
    // The hosts an entry may name: the push server's and the product site's.
    std::vector<std::wstring> hosts{Parse(pushAddress).host};
    for (const wchar_t* key : {L"Product", L"QRVProduct"}) hosts.push_back(Parse(IHostBook::NewObj()->GetValue(key)).host);
    std::vector<wchar_t> names(kTextSize, L'\0');
    GetPrivateProfileSectionNamesW(names.data(), kTextSize, copy.c_str());
    const int workWidth = std::max<int>(1, m_work.right - m_work.left), workHeight = std::max<int>(1, m_work.bottom - m_work.top);
    for (const wchar_t* s = names.data(); *s; s += wcslen(s) + 1) {
        const std::wstring section = s;
        const auto keys = SectionKeys(section, copy);
        const auto found = keys.find(L"pushurl");
        const std::wstring url = found == keys.end() ? std::wstring() : found->second;
        if (url.empty() || m_shown.count(url)) continue;
        if (url.size() >= kTextSize - 1) {
            // Longer than an address is read: not one the description can give.
            Log(L"push entry [" + section + L"] skipped: its address is too long");
            Trace({L"skip", url.substr(0, 64), L"long"});
            continue;
        }
        if (!Allowed(url, hosts)) {
            Log(L"push entry [" + section + L"] skipped: its address is not one of the push server's");
            Trace({L"skip", url, L"address"});
            continue;
        }
        m_shown.insert(url);
        PushItem item;
        item.url = url;
        bool height = false, width = false, wait = false;
        item.height = IntKey(keys, L"height", kDefaultHeight, &height);
        if (height) item.width = IntKey(keys, L"width", kDefaultWidth, &width);
        item.waitTime = IntKey(keys, L"waittime", 0, &wait);
        // Sizes the work area cannot hold: no size at all takes the default, too large the work area's.
        if (item.height <= 0) item.height = kDefaultHeight;
        if (item.width <= 0) item.width = kDefaultWidth;
        item.height = std::min(item.height, workHeight);
        item.width = std::min(item.width, workWidth);
        if (item.waitTime < 0) item.waitTime = 0;
        items.push_back(item);
    }
    return items;
}

void CWebWnd::CheckPush() {
    const std::wstring address = PushAddress();
    m_items.clear();
    long status = 0;
    try {
        auto request = IXMLHTTPRequest::Create();
        const long timeout = static_cast<long>(std::max<UINT>(Scaled(30000), 1000));
        request->setTimeouts(timeout, timeout, timeout, timeout);
        HRESULT hr = request->open(L"GET", address.c_str(), false);
        if (SUCCEEDED(hr)) hr = request->send();
        status = SUCCEEDED(hr) ? request->status() : 0;
        if (status == 200) {
            const std::wstring text = request->responseText();
            if (!text.empty() && text != m_lastText) {
                m_lastText = text;
                m_items = ReadDescription(text, address);
            }
        } else {
            Log(vemo::text::FormatW(L"push check: status %ld (0x%08X)", status, static_cast<unsigned>(hr)));
        }
    } catch (...) {
        m_items.clear();
        Log(L"push check failed");
    }
    Trace({L"check", address, std::to_wstring(status), std::to_wstring(m_items.size())});
    m_index = 0;
    m_visible = 0;
    if (!m_items.empty()) {
        m_width = m_items[0].width;
        m_height = m_items[0].height;
        m_waitTime = m_items[0].waitTime;
        SetTimer(kShowTimer, Scaled(kShowDelay));
    } else {
        m_width = kDefaultWidth;
        m_height = kDefaultHeight;
        SetTimer(kCheckTimer, Scaled(kNextCheck));
    }
}

void CWebWnd::Place(int top) {
    const RECT r{m_work.right - 2 - m_width, top, m_work.right - 2, top + m_height};
    ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE);
    Trace({L"place", RectText(r)});
}

void CWebWnd::ShowPushItem() {
    if (m_index >= m_items.size()) return;
    const std::string url = vemo::text::WideToUtf8(m_items[m_index].url);
    Trace({L"show", std::to_wstring(m_index), m_items[m_index].url});
    Place(m_work.bottom - m_visible - 2);
    RECT client;
    GetClientRect(&client);
    if (!m_view || m_view->Closed()) {
        vemo::platform::browser::ViewOptions options;
        options.parent = m_hWnd;
        options.rect = client;
        options.url = url;
        options.handler = this;
        m_view = vemo::platform::browser::View::Create(options);
    } else {
        m_view->SetRect(client);
        m_view->Load(url);
    }
}

LRESULT CWebWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    ProgramTime();
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &m_work, 0);
    wchar_t path[MAX_PATH * 4] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path);
    m_appData = path;
    SetTimer(kForgetTimer, Scaled(kForget));
    CheckPush();
    return 0;
}

LRESULT CWebWnd::OnTimer(UINT, WPARAM id, LPARAM, BOOL&) {
    switch (id) {
        case kShowTimer:
            KillTimer(kShowTimer);
            ShowPushItem();
            ShowWindow(SW_SHOWNOACTIVATE);
            m_visible = std::min(m_visible + kSlidePixels, m_height);
            SetTimer(kUpTimer, Scaled(kSlideStep));
            if (m_waitTime > 0) SetTimer(kDownTimer, Scaled(static_cast<UINT>(m_waitTime)));
            SetTimer(kNextTimer, Scaled(kNextEntry));
            break;
        case kUpTimer:
            Place(m_work.bottom - m_visible);
            if (m_visible == m_height) {
                KillTimer(kUpTimer);
            } else {
                m_visible = std::min(m_visible + kSlidePixels, m_height);
                SetTimer(kUpTimer, Scaled(kSlideStep));
            }
            break;
        case kDownTimer:
            // Going down: a rise still under way (a wait shorter than the rise) stops, or the two
            // would take the window up and down by turns until the next entry.
            KillTimer(kUpTimer);
            Place(m_work.bottom - m_visible);
            if (m_visible <= 0) {
                KillTimer(kDownTimer);
                ShowWindow(SW_HIDE);
                Trace({L"hide"});
            } else {
                m_visible = std::max(m_visible - kSlidePixels, 0);
                SetTimer(kDownTimer, Scaled(kSlideStep));
            }
            break;
        case kNextTimer:
            ++m_index;
            m_visible = 0;
            if (m_index < m_items.size()) {
                m_width = m_items[m_index].width;
                m_height = m_items[m_index].height;
                m_waitTime = m_items[m_index].waitTime;
                ShowPushItem();
                SetTimer(kShowTimer, Scaled(kShowDelay));
            } else {
                KillTimer(kNextTimer);
                CheckPush();
            }
            break;
        case kCheckTimer:
            KillTimer(kCheckTimer);
            CheckPush();
            break;
        case kForgetTimer:
            m_items.clear();
            m_shown.clear();
            Trace({L"forget"});
            break;
        default:
            break;
    }
    return 0;
}

LRESULT CWebWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_view && !m_view->Closed()) {
        RECT client;
        GetClientRect(&client);
        m_view->SetRect(client);
    }
    return 0;
}

LRESULT CWebWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    for (UINT_PTR t = kShowTimer; t <= kForgetTimer; ++t) KillTimer(t);
    if (m_view && !m_view->Closed()) m_view->Close(true);
    m_view.reset();
    // Without its window the program has nothing left to do: its loop ends, and the mutex goes.
    PostQuitMessage(0);
    return 0;
}

bool CWebWnd::OnBeforeNavigate(vemo::platform::browser::View&, std::string& url) {
    const Address a = Parse(vemo::text::Utf8ToWide(url));
    if (a.scheme == L"http" || a.scheme == L"https" || url == "about:blank") return false;
    Log(L"a navigation of the push page away from http and https refused");
    url.clear();
    return true;
}

void CWebWnd::OnCertificateError(vemo::platform::browser::View& view, const std::string& url,
                                 const vemo::platform::browser::CertificateInfo&) {
    view.ShowHtml("<html><head><title>证书错误</title></head><body><p>此网页的安全证书有问题，已停止加载。</p></body></html>", url);
}
