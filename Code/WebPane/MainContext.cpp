/*
 * Turns the command line into the settings of the browser engine and holds them for the process.
 * The constructor reads the switches and replaces unusable values with defaults; PopulateSettings
 * then copies cache folder and background into the engine's settings, which Initialize uses to
 * start the engine before it creates the window manager. The context in use is reached through a
 * single global pointer. Helpers parse CSS colours and shorten URLs for the log.
 */
#include "Code/WebPane/MainContext.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Code/WebPane/RootWindowManager.h"
#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Text/Unicode.h"
#include "Common/Log/DetailLog.h"

namespace client {
namespace {

MainContextImpl* g_context = nullptr;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "r, g, b[, a]" of rgb()/rgba(): components 0..255, alpha 0..1.
bool ParseComponents(const std::string& inside, bool alpha, uint32_t* argb) {
    // Alpha starts at 1, so rgb() comes out opaque. Alpha is rounded while colour fractions are
    // cut off: "255, 0, 0, 0.5" gives 0x80FF0000.
    double v[4] = {0, 0, 0, 1};
    const int want = alpha ? 4 : 3;
    size_t pos = 0;
    for (int i = 0; i < want; ++i) {
        const size_t end = inside.find(',', pos);
        // A comma must follow each component except the last, so both too few and too many
        // components are refused.
        if ((i < want - 1) != (end != std::string::npos)) return false;
        const std::string part = inside.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        char* stop = nullptr;
        v[i] = std::strtod(part.c_str(), &stop);
        while (stop && *stop == ' ') ++stop;
        // Refuses a part with no number in it or with anything but spaces after the number.
        if (!stop || stop == part.c_str() || *stop) return false;
        if (i < 3 ? (v[i] < 0 || v[i] > 255) : (v[i] < 0 || v[i] > 1)) return false;
        pos = end == std::string::npos ? end : end + 1;
    }
    *argb = (static_cast<uint32_t>(v[3] * 255 + 0.5) << 24) | (static_cast<uint32_t>(v[0]) << 16) |
            (static_cast<uint32_t>(v[1]) << 8) | static_cast<uint32_t>(v[2]);
    return true;
}

}  // namespace

// Ignores case and outer spaces. *argb is written only on success, so a caller's value survives a
// failed parse.
bool ParseCssColor(const std::string& raw, uint32_t* argb) {
    std::string s;
    for (char c : raw)
        if (c != ' ' || !s.empty()) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    static const std::pair<const char*, uint32_t> kNames[] = {
        {"white", 0xFFFFFFFF}, {"black", 0xFF000000}, {"red", 0xFFFF0000},     {"green", 0xFF008000},
        {"blue", 0xFF0000FF},  {"gray", 0xFF808080},  {"grey", 0xFF808080},    {"yellow", 0xFFFFFF00},
        {"silver", 0xFFC0C0C0}, {"transparent", 0x00000000}};
    for (const auto& [name, value] : kNames)
        if (s == name) return *argb = value, true;
    if (s.size() > 1 && s[0] == '#') {
        std::string h = s.substr(1);
        for (char c : h)
            if (HexDigit(c) < 0) return false;
        // Each digit of the short form is doubled, and six digits get an opaque alpha in front:
        // "#f80" becomes "ff8800", then "ffff8800". Eight digits are read with alpha first.
        if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
        if (h.size() == 6) h = "ff" + h;
        if (h.size() != 8) return false;
        *argb = static_cast<uint32_t>(std::stoul(h, nullptr, 16));
        return true;
    }
    if (s.rfind("rgba(", 0) == 0 && s.back() == ')') return ParseComponents(s.substr(5, s.size() - 6), true, argb);
    if (s.rfind("rgb(", 0) == 0 && s.back() == ')') return ParseComponents(s.substr(4, s.size() - 5), false, argb);
    return false;
}

void ClientAppBrowser::OnBeforeCommandLineProcessing(const std::string& processType, CommandLine& line) {
    line.AppendSwitch("disable-gpu");
    line.AppendSwitch("disable-gpu-compositing");
    line.AppendSwitch("disable-software-rasterizer");
    // The switches above go to each process type; those below only to the process with an empty
    // type, and only for off-screen rendering.
    if (!processType.empty() || !line.HasSwitch("off-screen-rendering-enabled")) return;
    if (!line.HasSwitch("disable-extensions") && !line.HasSwitch("disable-pdf-extension"))
        line.AppendSwitch("disable-surfaces");
    if (!line.HasSwitch("enable-gpu")) {
        line.AppendSwitch("disable-gpu");
        line.AppendSwitch("disable-gpu-compositing");
    }
    line.AppendSwitch("enable-begin-frame-scheduling");
}

MainContextImpl::MainContextImpl(std::shared_ptr<CommandLine> line, bool terminate)
    : m_line(std::move(line)), m_terminate(terminate) {
    g_context = this;
    m_mainUrl = m_line->GetSwitchValue("url");
    if (m_mainUrl.empty()) m_mainUrl = kDefaultMainUrl;
    if (m_line->HasSwitch("background-color")) {
        const std::string v = m_line->GetSwitchValue("background-color");
        if (!ParseCssColor(v, &m_background)) {
            CXLOG_MSG(L"background-color \"%s\" is no colour: the default is used", vemo::text::Utf8ToWide(v).c_str());
            m_background = 0xFFFFFFFFu;
        }
    }
    if (m_line->HasSwitch("cache-path")) {
        m_cachePath = vemo::text::Utf8ToWide(m_line->GetSwitchValue("cache-path"));
        if (m_cachePath.empty()) CXLOG_MSG(L"cache-path is empty: the cache is kept in memory");
    }
    if (m_line->HasSwitch("off-screen-frame-rate")) {
        const std::string v = m_line->GetSwitchValue("off-screen-frame-rate");
        char* end = nullptr;
        const long rate = std::strtol(v.c_str(), &end, 10);
        // Text after the number is refused too: "30fps" stops at the f. m_frameRate then keeps the
        // value it had.
        if (v.empty() || *end || rate < 1 || rate > 60) CXLOG_MSG(L"off-screen-frame-rate \"%s\" is not used: 30", vemo::text::Utf8ToWide(v).c_str());
        else m_frameRate = static_cast<int>(rate);
    }
    for (const char* s : {"off-screen-rendering-enabled", "transparent-painting-enabled", "show-update-rect"})
        if (m_line->HasSwitch(s))
            CXLOG_MSG(L"%s: pages are drawn in windows of their own here, not off screen", vemo::text::Utf8ToWide(s).c_str());
    m_cursorLocked = m_line->HasSwitch("mouse-cursor-change-disabled");
}

MainContextImpl::~MainContextImpl() {
    // The windows go while g_context is still set, so code run by their teardown can still reach
    // the context through Get.
    DestroyRootWindowManager();
    // A context created later may have taken over the pointer, which must then stay.
    if (g_context == this) g_context = nullptr;
}

MainContextImpl* MainContextImpl::Get() { return g_context; }

void MainContextImpl::PopulateSettings(vemo::platform::browser::EngineSettings& settings) const {
    settings.cacheFolder = m_cachePath;
    settings.background = m_background;
}

bool MainContextImpl::Initialize(const vemo::platform::browser::EngineSettings& settings) {
    // When the engine does not start, no window manager is created and the context stays
    // uninitialized.
    if (!vemo::platform::browser::StartEngine(settings)) return false;
    m_manager = std::make_unique<RootWindowManager>(m_terminate);
    m_initialized = true;
    return true;
}

// Harmless when repeated, so the destructor can call it after an explicit call.
void MainContextImpl::DestroyRootWindowManager() { m_manager.reset(); }

std::wstring LoggedUrl(const std::string& url) {
    if (::vemo::log::DetailWanted()) return vemo::text::Utf8ToWide(url);
    // Unless detailed logging is on, the query and fragment are kept out of the log:
    // "/find?q=1#top" becomes "/find". With neither present the whole text is kept.
    return vemo::text::Utf8ToWide(url.substr(0, url.find_first_of("?#")));
}

}  // namespace client
