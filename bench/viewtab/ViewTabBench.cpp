// The view tab strip window, headless, on one core.
// Targets: laying out and painting a strip of 30 tabs at most 2 ms; one drag step (a move that
// swaps the dragged tab past its neighbour, with the new layout) at most 1 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"

namespace {

using OwerDrawControl::CCtrlViewTab;

// The main tab set's strip (0x4435) of 1200 x 30 in a pop-up, with two pinned tabs and 28
// reading tabs.
struct Strip {
    HWND host = nullptr;
    CCtrlViewTab strip;
    Strip() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ViewTabBenchHost";
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1200, 30, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
        strip.Create(host, RECT{0, 0, 1200, 30}, WS_CHILD | WS_VISIBLE | 0x4435, 111);
        for (int i = 0; i < 30; ++i) {
            const int at = strip.InsertItem(-1, i < 2 ? std::wstring(i ? L"检索" : L"功能导航")
                                                      : L"文献第" + std::to_wstring(i) + L"篇 Reading");
            strip.GetItem(at)->pinned = i < 2;
        }
        strip.UpdateLayout();
        UpdateWindow(host);
    }
    ~Strip() { DestroyWindow(host); }
};

void BM_LayoutAndPaint30Tabs(benchmark::State& state) {
    Strip s;
    for (auto _ : state) {
        s.strip.UpdateLayout();
        UpdateWindow(s.strip.m_hWnd);
    }
}
BENCHMARK(BM_LayoutAndPaint30Tabs)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    Strip s;
    s.strip.SetCurSel(2, false);
    const RECT first = s.strip.ItemRect(2);
    const int y = 15;
    SendMessageW(s.strip.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 5, y));
    SendMessageW(s.strip.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(first.left + 6, y));
    bool forward = true;
    for (auto _ : state) {
        // Past the middle of the neighbour on the side of travel: the tab swaps each step.
        const int at = s.strip.GetCurSel();
        const RECT next = s.strip.ItemRect(forward ? at + 1 : at - 1);
        const int x = forward ? next.right - 3 : next.left + 3;
        SendMessageW(s.strip.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        forward = !forward;
    }
    if (!s.strip.Dragging()) state.SkipWithError("the press did not start a drag");
    SendMessageW(s.strip.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(first.left + 5, y));
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
