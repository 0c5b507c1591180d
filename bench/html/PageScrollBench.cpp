// The page view over a page of 1,000 table rows (five cells each) in an 860 x 600 view, as
// the submission dialogs show their journal lists: one page down or up by the scroll bar's
// track and the view painted again (beside the same paint without a scroll, what the drawing
// alone costs); the page changed and laid out again with its bar.
// Targets: a page's scroll and repaint within a frame of the display (16 ms); a change of the
// page laid out and drawn again under 50 ms.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Platform/Html/PageView.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace {

using namespace vemo::platform::html;

struct Page {
    Page() {
        path = std::filesystem::temp_directory_path() / ("pagescroll-bench-" + std::to_string(getpid()) + ".html");
        std::string html = "<html><head><style>body { font-size: 9pt; } td { padding: 3px; }</style></head><body><table>";
        for (int i = 0; i < 1000; ++i) {
            html += "<tr id=\"r" + std::to_string(i) + "\"><td><input type=\"checkbox\">" + std::to_string(i + 1) +
                    "</td><td>中国科学 第" + std::to_string(i) + "卷</td><td>主办单位</td><td>CN 11-" +
                    std::to_string(1000 + i) + "</td><td>月刊</td></tr>";
        }
        html += "</table></body></html>";
        if (FILE* f = std::fopen(path.c_str(), "we")) {
            std::fwrite(html.data(), 1, html.size(), f);
            std::fclose(f);
        }
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"PageScrollBenchTop";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 860, 600, nullptr, nullptr,
                              nullptr, nullptr);
        window = CreatePageView(top, path.wstring(), RECT{0, 0, 860, 600}, 1);
        view = PageView::Of(window);
        ShowWindow(top, SW_SHOW);
        UpdateWindow(window);
    }
    ~Page() {
        DestroyWindow(top);
        std::filesystem::remove(path);
    }
    std::filesystem::path path;
    HWND top = nullptr, window = nullptr;
    PageView* view = nullptr;
};

void BM_PageDownAndDrawn(benchmark::State& state) {
    Page page;
    if (!page.view || !(GetWindowLongW(page.window, GWL_STYLE) & WS_VSCROLL)) {
        state.SkipWithError("the page view shows no scroll bar");
        return;
    }
    const int most = page.view->ContentHeight() - 600;
    int code = SB_PAGEDOWN;
    for (auto _ : state) {
        SendMessageW(page.window, WM_VSCROLL, code, 0);
        UpdateWindow(page.window);
        const int y = page.view->ScrollY();
        if (y >= most) code = SB_PAGEUP;
        if (y <= 0) code = SB_PAGEDOWN;
    }
    state.counters["page_px"] = most;
}
BENCHMARK(BM_PageDownAndDrawn)->Unit(benchmark::kMicrosecond);

void BM_DrawnInPlace(benchmark::State& state) {
    Page page;
    if (!page.view) {
        state.SkipWithError("the page did not load");
        return;
    }
    page.view->ScrollTo(7000);
    for (auto _ : state) {
        InvalidateRect(page.window, nullptr, FALSE);
        UpdateWindow(page.window);
    }
}
BENCHMARK(BM_DrawnInPlace)->Unit(benchmark::kMicrosecond);

void BM_RowChangedLaidOutAndDrawn(benchmark::State& state) {
    Page page;
    PageNode* row = page.view ? page.view->ById(L"r500") : nullptr;
    if (!row) {
        state.SkipWithError("the page did not load");
        return;
    }
    page.view->ScrollTo(10000);
    int n = 0;
    for (auto _ : state) {
        row->Children().back()->SetInnerText(++n % 2 ? L"季刊" : L"月刊");
        page.view->Changed();
        UpdateWindow(page.window);
    }
}
BENCHMARK(BM_RowChangedLaidOutAndDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
