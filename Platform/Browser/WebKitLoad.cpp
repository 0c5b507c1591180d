// The web view on the GTK display (Gtk/WebKitView.cpp), from its own library: WebKitGTK and
// the libraries it loads take longer to load than most programs run without showing a page, so
// the library is loaded when the first view is made. Without WebKitGTK in the build every view
// is the stand-in's.
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Browser/Internal.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::browser::detail {

#ifdef VEMO_WITH_WEBKIT
bool WebKitAvailable() { return std::strcmp(vemo::platform::window::DisplayBackend(), "gtk") == 0; }

std::shared_ptr<ViewBase> MakeWebKitView(const ViewOptions& options, std::shared_ptr<RequestContext> context) {
    if (!WebKitAvailable()) return nullptr;
    using Make = void (*)(const ViewOptions&, std::shared_ptr<RequestContext>, std::shared_ptr<ViewBase>*);
    static const Make make = [] {
        std::string error;
        auto entry = reinterpret_cast<Make>(vemo::platform::EntryOfLibraryBeside(
            reinterpret_cast<const void*>(&WebKitAvailable), "libPlatformBrowserWebKit.so",
            "vemo_browser_make_webkit_view", &error));
        if (!entry) std::fprintf(stderr, "Browser: the web view cannot be loaded: %s\n", error.c_str());
        return entry;
    }();
    std::shared_ptr<ViewBase> view;
    if (make) make(options, std::move(context), &view);
    return view;
}
#else
bool WebKitAvailable() { return false; }
std::shared_ptr<ViewBase> MakeWebKitView(const ViewOptions&, std::shared_ptr<RequestContext>) { return nullptr; }
#endif

}  // namespace vemo::platform::browser::detail
