/*
 * Owns the open root windows through m_windows and gives each its request context. A window enters
 * the set before its Init and leaves it when it reports its end through OnRootWindowDestroyed,
 * which can happen inside Close or even inside Init. Loops that close windows therefore walk a
 * copy of the set.
 */
#include "Code/WebPane/RootWindowManager.h"

#include <ctime>

#include "Code/WebPane/MainContext.h"
#include "Code/WebPane/MainMessageLoop.h"
#include "Platform/Text/Unicode.h"

namespace client {

RootWindowManager::RootWindowManager(bool terminate)
    : m_quitAfterLast(terminate),
      m_perBrowser(CommandLine::Global()->HasSwitch("request-context-per-browser")),
      m_sharedCache(CommandLine::Global()->HasSwitch("request-context-shared-cache")) {}

RootWindowManager::~RootWindowManager() {
    // What is still open goes at once: the engine stops after this.
    auto windows = m_windows;
    for (const auto& w : windows) w->Close(true);
    m_windows.clear();
}

std::shared_ptr<RootWindow> RootWindowManager::CreateRootWindow(const RECT& bounds, const std::string& url, bool activate) {
    MainContextImpl* context = MainContextImpl::Get();
    auto window = std::make_shared<RootWindow>();
    // Inserted first, since Init calls back into GetRequestContext and, when no view can be made,
    // into OnRootWindowDestroyed; the erase below is then a no-op.
    m_windows.insert(window);
    window->Init(this, bounds, url.empty() && context ? context->GetMainURL() : url, activate);
    if (!window->GetWindowHandle()) {
        m_windows.erase(window);
        return nullptr;
    }
    return window;
}

void RootWindowManager::CloseAllWindows(bool force) {
    MainMessageLoop* loop = MainMessageLoop::Get();
    if (loop && !loop->RunsTasksOnCurrentThread()) {
        // The task looks the manager up again when it runs instead of capturing this, which may be
        // gone by then.
        loop->PostTask([force] {
            MainContextImpl* c = MainContextImpl::Get();
            if (c && c->GetRootWindowManager()) c->GetRootWindowManager()->CloseAllWindows(force);
        });
        return;
    }
    auto windows = m_windows;
    for (const auto& w : windows) w->Close(force);
}

std::shared_ptr<vemo::platform::browser::RequestContext> RootWindowManager::GetRequestContext(RootWindow*) {
    if (!m_perBrowser) return vemo::platform::browser::SharedContext();
    MainContextImpl* context = MainContextImpl::Get();
    std::wstring folder = context ? context->GetCachePath() : L"";
    // With cache path /c, two contexts made in second 1700000000 get /c/browser-1700000000-1 and
    // /c/browser-1700000000-2.
    if (!folder.empty() && !m_sharedCache)
        folder += L"/browser-" + std::to_wstring(static_cast<long long>(std::time(nullptr))) + L"-" +
                  std::to_wstring(++m_contexts);
    return vemo::platform::browser::NewContext(folder);
}

void RootWindowManager::OnRootWindowDestroyed(RootWindow* window) {
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it)
        if (it->get() == window) {
            m_windows.erase(it);
            break;
        }
    if (m_quitAfterLast && m_windows.empty())
        if (MainMessageLoop* loop = MainMessageLoop::Get()) loop->Quit();
}

}  // namespace client
