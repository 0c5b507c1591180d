#include "Platform/Html/WebPage.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/System/SysInfo.h"

namespace vemo::platform::html::detail {

#ifdef VEMO_WITH_WEBKIT
std::unique_ptr<WebPage> MakeWebPage(HWND view, WebPage::Listener* listener) {
    if (std::strcmp(vemo::platform::window::DisplayBackend(), "gtk") != 0) return nullptr;
    // WebKitGTK and the libraries it loads take longer to load than most programs run without
    // showing a page: the view's library (Gtk/WebKitPage.cpp) is loaded for the first page shown.
    using Make = WebPage* (*)(HWND, WebPage::Listener*);
    static const Make make = [] {
        std::string error;
        auto entry = reinterpret_cast<Make>(vemo::platform::EntryOfLibraryBeside(
            reinterpret_cast<const void*>(&MakeWebPage), "libPlatformHtmlWebKit.so", "vemo_html_make_web_page",
            &error));
        if (!entry) std::fprintf(stderr, "WebBrowser: the web view cannot be loaded: %s\n", error.c_str());
        return entry;
    }();
    return std::unique_ptr<WebPage>(make ? make(view, listener) : nullptr);
}
#else
std::unique_ptr<WebPage> MakeWebPage(HWND, WebPage::Listener*) { return nullptr; }
#endif

}  // namespace vemo::platform::html::detail
