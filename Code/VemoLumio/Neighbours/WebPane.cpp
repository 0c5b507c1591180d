/*
 * Hands out one shared object, made on demand under a mutex, and logs the engine calls in place of
 * running an engine. Free drops this module's reference, so other holders keep theirs, and the
 * next Instance makes a new object with m_started false.
 */
#include "Code/VemoLumio/Neighbours/WebPane.h"

#include <mutex>

#include "Common/Log/CxLog.h"

namespace webpane_dll {

namespace {
std::mutex g_lock;
std::shared_ptr<IWebPane> g_instance;
}  // namespace

std::shared_ptr<IWebPane> IWebPane::Instance() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_instance) g_instance = std::make_shared<IWebPane>();
    return g_instance;
}

void IWebPane::Free() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_instance) CXLOG_MSG(L"the retrieval browser's engine is released");
    g_instance.reset();
}

void IWebPane::CefInit(HINSTANCE, int show, int) {
    m_started = true;
    CXLOG_MSG(L"the retrieval browser's engine is not built here: nothing to start (show %d)", show);
}

int IWebPane::ReloadBrowser(HWND browser) {
    CXLOG_MSG(L"no browser window to reload (%p)", static_cast<void*>(browser));
    return 0;
}

}  // namespace webpane_dll
