// The headless display: top-level windows exist only as backing stores; nothing is shown.

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Platform/Window/Display.h"

namespace vemo::platform::window::detail {

namespace {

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

std::atomic<Display*> g_chosen{nullptr};

Display* Choose() {
#ifdef VEMO_WITH_GTK
    const char* headless = std::getenv("VEMO_HEADLESS");
    const char* display = std::getenv("DISPLAY");
    if (!(headless && std::strcmp(headless, "1") == 0) && display && *display) {
        if (Display* d = CreateGtkDisplay()) return d;
    }
#endif
    return new HeadlessDisplay();
}

}  // namespace

Display& TheDisplay() {
    static Display* d = [] {
        Display* c = Choose();
        g_chosen.store(c, std::memory_order_release);
        return c;
    }();
    return *d;
}

Display* ChosenDisplay() { return g_chosen.load(std::memory_order_acquire); }


}  // namespace vemo::platform::window::detail

namespace vemo::platform::window {

const char* DisplayBackend() { return vemo::platform::window::detail::TheDisplay().Name(); }

bool EmbedForeign(HWND hWnd, void* handle) {
    using namespace vemo::platform::window::detail;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w || w->TopLevel()) return false;
        w->foreign = handle;
    }
    TheDisplay().Embed(hWnd, handle);
    return true;
}

}  // namespace vemo::platform::window
