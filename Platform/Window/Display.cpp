// The headless display: top-level windows exist only as backing stores; nothing is shown.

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

}  // namespace

Display& TheDisplay() {
    static Display* d = new HeadlessDisplay();
    return *d;
}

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
