// A program whose static object, made before the screen was first measured, measures the screen
// again while it is destroyed at exit (a control pooled by a static object is reset then).
// Exit code 0 when that works.

#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/Window.h"

namespace {

struct MeasuresAtExit {
    ~MeasuresAtExit() {
        if (HDC screen = GetDC(nullptr)) {
            GetDeviceCaps(screen, LOGPIXELSX);
            ReleaseDC(nullptr, screen);
        }
    }
} g_measures;

}  // namespace

// Built with the address checker for this fault alone: leaks are not its business.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main() {
    HDC screen = GetDC(nullptr);
    if (!screen) return 1;
    ReleaseDC(nullptr, screen);
    return 0;
}
