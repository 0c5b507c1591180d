// A top-level window "foreign-embed" (400x300 at 100,100, white) with a child window at
// (50,40) of 120x80 in which a GTK drawing area filled green is embedded. Options applied
// after the embedding and before the window is shown: --move X Y moves the child, --hide
// hides it. Needs the GTK display (exit code 2 without it); ends on WM_CLOSE.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Window/Window.h"

namespace {

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

gboolean Green(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
    wc.lpszClassName = L"ForeignEmbed";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, L"ForeignEmbed", L"foreign-embed", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"ForeignEmbed", L"", WS_CHILD | WS_VISIBLE, 50, 40, 120, 80, top, nullptr,
                                 nullptr, nullptr);
    if (std::strcmp(vemo::platform::window::DisplayBackend(), "gtk") != 0) {
        std::fprintf(stderr, "foreign-embed: no display\n");
        return 2;
    }
    std::fprintf(stderr, "display gtk\n");
    GtkWidget* area = gtk_drawing_area_new();
    g_signal_connect(area, "draw", G_CALLBACK(Green), nullptr);
    if (!vemo::platform::window::EmbedForeign(child, area)) return 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--move") == 0 && i + 2 < argc) {
            SetWindowPos(child, nullptr, std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            i += 2;
        } else if (std::strcmp(argv[i], "--hide") == 0) {
            ShowWindow(child, SW_HIDE);
        }
    }
    ShowWindow(top, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
