// The headless display: top-level windows exist only as backing stores; nothing is shown. The
// choice of the display, and the loading of the GTK back end's library when a display is there.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "Platform/System/SysInfo.h"
#include "Platform/Window/Display.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::window::detail {

namespace {

// Chooses the process's one display at first use and passes window events, embedded widgets and
// played mouse input to it. TheDisplay makes the choice: the GTK library's display if it is built
// in, wanted and can be loaded, else the headless one, whose event handlers do nothing.
// ChosenDisplay only reports a choice already made, so queries through it never cause one.
// Window::foreign and g_foreignCount change together, and each pending paint holds the UI script
// until it ends.
class HeadlessDisplay final : public Display {
public:
    const char* Name() const override { return "headless"; }
    void Shown(HWND, bool) override {}
    void Hidden(HWND) override {}
    void Placed(HWND, const RECT&) override {}
    void Destroyed(HWND) override {}
    void Present(HWND, const RECT&) override {}
    void CursorChanged(HCURSOR) override {}
    void Embed(HWND, void*) override {}
};

// Null until TheDisplay has run for the first time; readers have to expect that.
std::atomic<Display*> g_chosen{nullptr};
// Child windows with an embedded widget: none, most of the time, and then nothing is walked.
std::atomic<int> g_foreignCount{0};

// The GTK back end (Gtk/ and the controls' Gtk/) is a library of its own, beside this one:
// GTK and the libraries it brings (some thirty) load only into a process that shows windows.
constexpr char kBackEndLibrary[] = "libPlatformDisplayGtk.so";
// Set once the display chosen is the back end's (its library loaded, never unloaded).
std::atomic<bool> g_backEndLoaded{false};

// The address of a function in this library serves to find the directory in which the back end's
// library lies.
const void* ThisLibrary() { return reinterpret_cast<const void*>(&ChosenDisplay); }

Display* Choose() {
#ifdef VEMO_WITH_GTK
    const char* headless = std::getenv("VEMO_HEADLESS");
    const char* display = std::getenv("DISPLAY");
    // Only the exact value 1 forces the headless display; 0 or any other text does not. An empty
    // DISPLAY counts as none.
    if (!(headless && std::strcmp(headless, "1") == 0) && display && *display) {
        std::string error;
        auto create = reinterpret_cast<Display* (*)()>(
            vemo::platform::EntryOfLibraryBeside(ThisLibrary(), kBackEndLibrary, "vemo_gtk_display", &error));
        if (!create) {
            std::fprintf(stderr, "the display's library cannot be loaded: %s: the windows are not shown\n", error.c_str());
        } else if (Display* d = create()) {
            // Set only after the back end has really made a display. If it returns null the
            // headless one is used and DisplayEntry goes on answering null.
            g_backEndLoaded.store(true, std::memory_order_release);
            return d;
        }
    }
#endif
    return new HeadlessDisplay();
}

}  // namespace

Display& TheDisplay() {
    // The static is initialised once even when several threads come first together; the others
    // wait. Choose must not call TheDisplay, since entering this initialiser again is undefined.
    static Display* d = [] {
        Display* c = Choose();
        g_chosen.store(c, std::memory_order_release);
        return c;
    }();
    return *d;
}

// The acquire pairs with the release in TheDisplay, so a thread that sees the pointer also sees
// the finished object.
Display* ChosenDisplay() { return g_chosen.load(std::memory_order_acquire); }

void ForeignPlacementChanged(HWND h) {
    if (g_foreignCount.load() == 0) return;
    std::vector<std::pair<HWND, void*>> embedded;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        VisitTreeLocked(h, [&](Window& w) {
            if (w.foreign) embedded.emplace_back(w.hwnd, w.foreign);
            return true;
        });
    }
    // The calls into the display come after the lock is released, from the list gathered under it.
    for (auto& [child, handle] : embedded) TheDisplay().Embed(child, handle);
}

void ForeignWindowGone(Window& w) {
    if (!w.foreign) return;
    // Cleared before the display is told, so a second call returns at the check above and the
    // count drops only once.
    w.foreign = nullptr;
    g_foreignCount.fetch_sub(1);
    TheDisplay().Embed(w.hwnd, nullptr);
}


}  // namespace vemo::platform::window::detail

namespace vemo::platform::window {

const char* DisplayBackend() { return vemo::platform::window::detail::TheDisplay().Name(); }

bool IsDisplayThread() {
    const auto* d = vemo::platform::window::detail::ChosenDisplay();
    return d && d->ServesThisThread();
}

namespace {
std::atomic<void (*)(HWND, void*)> g_windowHook{nullptr};
}  // namespace

void WatchDisplayWindows(void (*hook)(HWND top, void* widget)) {
    void (*none)(HWND, void*) = nullptr;
    // Only the first hook is accepted; a null or later one is ignored without notice.
    if (!hook || !g_windowHook.compare_exchange_strong(none, hook)) return;
    // A display chosen earlier may already have windows, which the new hook would otherwise never
    // hear of.
    if (auto* d = vemo::platform::window::detail::ChosenDisplay()) d->ReplayWindows();
}

void detail::DisplayWindowMade(HWND top, void* widget) {
    if (auto hook = g_windowHook.load()) hook(top, widget);
}

void* DisplayWidgetOf(HWND h) {
    using namespace vemo::platform::window::detail;
    Display* d = ChosenDisplay();
    // Widgets are handed out only on the thread the display serves; elsewhere the answer is null.
    if (!d || !d->ServesThisThread() || !h) return nullptr;
    HWND top = nullptr;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(h)) top = TopLevelOfLocked(w)->hwnd;
    }
    return top ? d->WidgetOf(top) : nullptr;
}

void* DisplayEntry(const char* symbol) {
    using vemo::platform::window::detail::g_backEndLoaded;
    if (!g_backEndLoaded.load(std::memory_order_acquire)) return nullptr;
    static std::mutex lock;
    static std::map<std::string, void*, std::less<>> found;
    std::lock_guard<std::mutex> g(lock);
    // The map's std::less<> allows a lookup by string_view, so no string is built for a symbol
    // already known.
    auto it = found.find(std::string_view(symbol));
    if (it == found.end()) {
        void* entry = vemo::platform::EntryOfLibraryBeside(vemo::platform::window::detail::ThisLibrary(),
                                                           vemo::platform::window::detail::kBackEndLibrary, symbol, nullptr);
        // A null result is stored too, so a missing symbol is looked up only once.
        it = found.emplace(symbol, entry).first;
    }
    return it->second;
}

void FlushDisplay() { vemo::platform::window::detail::TheDisplay().Flush(); }

namespace {
std::atomic<int> g_pendingPaints{0};
}

void BeginPendingPaint() {
    // Each call needs one EndPendingPaint; without it WaitForPendingPaints runs to its timeout and
    // the UI script stays held.
    ++g_pendingPaints;
    HoldUiScript();
}

void EndPendingPaint() {
    --g_pendingPaints;
    ReleaseUiScript();
}

bool WaitForPendingPaints(DWORD timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (g_pendingPaints.load() > 0) {
        MSG msg;
        // The queue must be served here, because a paint ends through a message to this thread;
        // merely sleeping would never see the count fall.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Checked again because the messages just dispatched may have ended the last paint, and
        // then there is nothing to wait for.
        if (g_pendingPaints.load() <= 0) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Less than a millisecond counts as 0 and ends the wait. Even with a timeout of 0 the
        // queue has been served once by now.
        if (left.count() <= 0) return false;
        // The work's end is a message posted to one of the thread's windows.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 50)), QS_ALLINPUT);
    }
    return true;
}

void PlayMouseMove(POINT screen) { vemo::platform::window::detail::TheDisplay().PlayMouseMove(screen); }

void PlayMouseButton(POINT screen, MouseButton button, bool down) {
    vemo::platform::window::detail::TheDisplay().PlayMouseButton(screen, button, down);
}

bool EmbedForeign(HWND hWnd, void* handle) {
    using namespace vemo::platform::window::detail;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w || w->TopLevel()) return false;
        // The count follows only changes between null and not null: setting A adds 1, replacing A
        // by B changes nothing, and clearing B takes 1 away.
        if (handle && !w->foreign) g_foreignCount.fetch_add(1);
        if (!handle && w->foreign) g_foreignCount.fetch_sub(1);
        w->foreign = handle;
    }
    TheDisplay().Embed(hWnd, handle);
    return true;
}

}  // namespace vemo::platform::window
