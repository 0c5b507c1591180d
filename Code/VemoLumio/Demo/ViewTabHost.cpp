// vemolumio-viewtab: one top-level window showing a view tab strip as laid out and painted by
// the strip's geometry and painter.
//
//   vemolumio-viewtab [--style HEX] [--tabs "title[|tooltip][*pinned],..."] [--select N]
//                     [--vertical] [--width W] [--height H] [--snap FILE.png] [--dump-layout]
//
// --dump-layout prints one line per tab (index, shown rectangle as left top right bottom,
// caption; tab separated) and exits; --snap writes the painted window and exits. Otherwise the
// window stays until it is closed. Exit 1 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Code/VemoLumio/Demo/DemoSupport.h"
#include "Code/VemoLumio/OwerDrawControl/ViewTabLayout.h"
#include "Code/VemoLumio/OwerDrawControl/ViewTabPaint.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace L = OwerDrawControl::ViewTabLayout;
namespace P = OwerDrawControl::ViewTabPaint;

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

struct Strip {
    L::Input in;
    std::vector<std::wstring> captions;
    L::Result r;
} g_strip;

void Relayout(HDC dc) {
    const std::vector<int> extents =
        P::MeasureCaptions(dc, P::NormalFont(), g_strip.captions, (g_strip.in.style & L::kStyleVertical) != 0);
    for (size_t i = 0; i < extents.size(); ++i) g_strip.in.tabs[i].textExtent = extents[i];
    g_strip.r = L::Layout(g_strip.in);
}

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(h, &ps);
            Relayout(dc);
            P::Paint(dc, g_strip.in, g_strip.r, g_strip.captions, P::SettingsColours(GetDeviceCaps(dc, BITSPIXEL)),
                     P::NormalFont());
            EndPaint(h, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

int Usage() {
    std::fputs("usage: vemolumio-viewtab [--style HEX] [--tabs \"title[|tooltip][*pinned],...\"] [--select N] "
               "[--vertical] [--width W] [--height H] [--snap FILE.png] [--dump-layout]\n",
               stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD style = 0x4435;
    std::string tabs = "功能导航*,检索*,Reading", snap;
    int select = -1, width = 600, height = 30;
    bool vertical = false, dump = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--style" && more) style = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 16));
        else if (a == "--tabs" && more) tabs = argv[++i];
        else if (a == "--select" && more) select = std::atoi(argv[++i]);
        else if (a == "--width" && more) width = std::atoi(argv[++i]);
        else if (a == "--height" && more) height = std::atoi(argv[++i]);
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--vertical") vertical = true;
        else if (a == "--dump-layout") dump = true;
        else return Usage();
    }
    if (width <= 0 || height <= 0) return Usage();
    if (vertical) style |= L::kStyleVertical;
    g_strip.in.client = {0, 0, width, height};
    g_strip.in.style = style;
    size_t start = 0;
    while (!tabs.empty() && start <= tabs.size()) {
        size_t end = tabs.find(',', start);
        if (end == std::string::npos) end = tabs.size();
        std::string one = tabs.substr(start, end - start);
        L::TabInput tab;
        if (!one.empty() && one.back() == '*') {
            tab.pinned = true;
            one.pop_back();
        }
        one = one.substr(0, one.find('|'));  // the tooltip is not shown by this host
        g_strip.captions.push_back(W(one));
        g_strip.in.tabs.push_back(tab);
        start = end + 1;
    }
    if (select < 0 && !g_strip.in.tabs.empty()) select = 0;  // the first tab inserted is selected
    if (select >= static_cast<int>(g_strip.in.tabs.size())) select = static_cast<int>(g_strip.in.tabs.size()) - 1;
    g_strip.in.selected = select;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"VemoLumioViewTabHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"CCtrlViewTab", WS_POPUP, 40, 40, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    int status = 0;
    if (dump) {
        HDC dc = GetDC(top);
        Relayout(dc);
        ReleaseDC(top, dc);
        for (size_t i = 0; i < g_strip.r.tabs.size(); ++i) {
            const RECT rc = L::ShownRect(g_strip.in, g_strip.r, static_cast<int>(i));
            std::printf("%zu\t%ld %ld %ld %ld\t%s\n", i, static_cast<long>(rc.left), static_cast<long>(rc.top),
                        static_cast<long>(rc.right), static_cast<long>(rc.bottom), U(g_strip.captions[i]).c_str());
        }
        std::fflush(stdout);
    } else {
        ShowWindow(top, SW_SHOW);
        UpdateWindow(top);
        if (!snap.empty()) {
            demohost::PumpAndPaint(top);
            if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
        } else {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    if (IsWindow(top)) DestroyWindow(top);
    return status;
}
