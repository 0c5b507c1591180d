#pragma once
// A web page loaded as a browser loads it, for a hidden browser that takes a page's final
// markup: on the displayed screen (the GTK display) with WebKitGTK built, by the web engine off
// the screen (the page's scripts run, what it names is fetched by the engine, nothing of it is
// kept afterwards: no cookies, no cache), the outer HTML of its document element once it has
// loaded. Called on the display's thread, whose events it serves while it waits.

#include <string>

namespace vemo::platform::html {

// The page's markup; false headless, without the web engine, or when the page did not load
// within `limitMs` (or failed to).
bool LoadPageAsBrowser(const std::wstring& url, int limitMs, std::wstring* html);

}  // namespace vemo::platform::html
