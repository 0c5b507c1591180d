/*
 * Binds the engine's library at run time instead of linking to it, so a program that loads no page
 * does not load it. Without VEMO_WITH_WEBKIT the function returns false and leaves the output
 * untouched.
 */
#include "Platform/Html/WebLoad.h"

#include <cstdio>
#include <cstring>

#include "Platform/System/SysInfo.h"
#include "Platform/Window/WindowFunctions.h"

namespace vemo::platform::html {

#ifdef VEMO_WITH_WEBKIT
bool LoadPageAsBrowser(const std::wstring& url, int limitMs, std::wstring* html) {
    if (std::strcmp(vemo::platform::window::DisplayBackend(), "gtk") != 0) return false;
    // The web engine's library (Gtk/WebKitBrowserLoad.cpp) is loaded at the first page.
    using Entry = bool (*)(const std::wstring&, int, std::wstring*);
    // Initialized once, even with several callers; a failed lookup stays null, so later calls
    // return false without retrying or printing again.
    static const Entry load = [] {
        std::string error;
        auto entry = reinterpret_cast<Entry>(vemo::platform::EntryOfLibraryBeside(
            reinterpret_cast<const void*>(&LoadPageAsBrowser), "libPlatformHtmlWebKit.so", "vemo_html_load_page_as_browser",
            &error));
        if (!entry) std::fprintf(stderr, "browser: the web engine cannot be loaded: %s\n", error.c_str());
        return entry;
    }();
    return load && load(url, limitMs, html);
}
#else
bool LoadPageAsBrowser(const std::wstring&, int, std::wstring*) { return false; }
#endif

}  // namespace vemo::platform::html
