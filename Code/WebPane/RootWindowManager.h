#pragma once
// client::RootWindowManager: the live root windows, their closing, and each browser's request
// context.
//
// Contract:
// - CreateRootWindow makes a root window (Part of the set until it is destroyed) on the URL,
//   or on the main context's start URL when it is empty; called on the main thread.
// - CloseAllWindows asks every window to close (force: at once); from another thread it is
//   posted to the main message loop.
// - With the quit flag the main message loop is quit when the last window has gone; the
//   library, embedded in a host, makes its manager without it (the loop ends in CefRelease).
// - Request contexts: one shared context (the engine's) for every browser; with
//   "request-context-per-browser" each browser has its own, kept in a folder of its own below
//   "cache-path" ("browser-<seconds>-<n>"), or in the cache path itself with
//   "request-context-shared-cache", or in memory without a cache path.

#include <memory>
#include <set>
#include <string>

#include "Code/WebPane/RootWindow.h"

namespace client {

class RootWindowManager final : public RootWindowDelegate {
public:
    explicit RootWindowManager(bool terminateWhenAllWindowsClosed);
    ~RootWindowManager();

    std::shared_ptr<RootWindow> CreateRootWindow(const RECT& bounds, const std::string& url, bool activate = true);
    void CloseAllWindows(bool force);
    size_t WindowCount() const { return m_windows.size(); }

    std::shared_ptr<vemo::platform::browser::RequestContext> GetRequestContext(RootWindow* window) override;
    void OnRootWindowDestroyed(RootWindow* window) override;

private:
    bool m_quitAfterLast;
    bool m_perBrowser;
    bool m_sharedCache;
    int m_contexts = 0;
    std::set<std::shared_ptr<RootWindow>> m_windows;
};

}  // namespace client
