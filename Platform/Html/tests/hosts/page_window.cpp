// host-page-window PAGE OUT: shows the page file PAGE in a page view filling a 300 x 200
// window until the window is closed. Each click on the page appends "click <id of the element>"
// to OUT as it happens; when the window closes, "scroll <the page's scroll position>".
#include <cstdio>
#include <string>

#include "Platform/Html/PageView.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

using namespace vemo::platform::html;

namespace {

FILE* g_out = nullptr;
HWND g_view = nullptr;

class Clicks final : public PageEventHandler {
public:
    bool OnPageEvent(PageView&, PageEvent& e) override {
        if (e.type == L"click") {
            std::fprintf(g_out, "click %s\n", e.src ? vemo::text::WideToUtf8(e.src->Id()).c_str() : "-");
            std::fflush(g_out);
        }
        return true;
    }
};

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CLOSE && g_view) {
        if (PageView* view = PageView::Of(g_view)) std::fprintf(g_out, "scroll %d\n", view->ScrollY());
        std::fflush(g_out);
    }
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: host-page-window PAGE OUT\n");
        return 2;
    }
    g_out = std::fopen(argv[2], "we");
    if (!g_out) return 1;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"PageWindowHelper";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"页面", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    g_view = CreatePageView(top, vemo::text::Utf8ToWide(argv[1]), RECT{0, 0, 300, 200}, 1);
    if (!top || !g_view) return 1;
    Clicks clicks;
    PageView::Of(g_view)->SetHost(&clicks);
    ShowWindow(top, SW_SHOW);
    SetForegroundWindow(top);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    std::fclose(g_out);
    return 0;
}
