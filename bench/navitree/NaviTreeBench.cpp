// The navigation tree control, headless, on one core.
// Targets: a unit node with 5,000 folder children expanded and the visible rows painted in
// at most 50 ms; a 40-row repaint of the control through its off-screen bitmap in at most
// 5 ms; a file-type icon asked again (same extension) costs no shell look-up (well under
// 10 µs).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Controls/Reflection.h"

namespace {

using OwerDrawControl::CCtrlNaviTree;

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    BOOL handled = FALSE;
    const LRESULT r = vemo::platform::controls::ReflectNotification(h, m, w, l, &handled);
    return handled ? r : DefWindowProcW(h, m, w, l);
}

// A 260 x 800 window (40 rows of 20 pixels) holding the tree.
struct Window {
    HWND host = nullptr;
    std::shared_ptr<Oru::IUIFactory> factory = Oru::IUIFactory::NewUIFactory();
    CCtrlNaviTree tree;
    Window() {
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"NaviTreeBenchHost";
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 260, 800, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
        factory->SetSkinFile(std::filesystem::path(NAVITREE_SKIN).wstring().c_str());
        tree.SetUIFactory(factory);
        tree.Create(host, RECT{0, 0, 260, 800}, TVS_FULLROWSELECT | TVS_LINESATROOT | TVS_HASBUTTONS);
    }
    ~Window() { DestroyWindow(host); }
    void Paint() {
        InvalidateRect(tree.GetHWND(), nullptr, FALSE);
        UpdateWindow(tree.GetHWND());
    }
};

void BM_ExpandUnitOf5000Folders(benchmark::State& state) {
    Window w;
    HTREEITEM root = w.tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    HTREEITEM unit = w.tree.InsertItem(L"单元", root, eItemVunOpened, L"V", -1, L"V", TVI_LAST);
    for (int i = 0; i < 5000; ++i)
        w.tree.InsertItem(L"文献夹 " + std::to_wstring(i), unit, eItemFolder, L"V", i % 50, L"F" + std::to_wstring(i),
                          TVI_LAST);
    w.tree.Expand(root);
    w.Paint();
    for (auto _ : state) {
        w.tree.Expand(unit, TVE_EXPAND);
        w.Paint();
        state.PauseTiming();
        w.tree.Expand(unit, TVE_COLLAPSE);
        w.Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandUnitOf5000Folders)->Unit(benchmark::kMillisecond);

void BM_Repaint40Rows(benchmark::State& state) {
    Window w;
    HTREEITEM root = w.tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    for (int i = 0; i < 60; ++i)
        w.tree.InsertItem(L"文献夹 " + std::to_wstring(i), root, eItemFolder, L"V", i, L"F" + std::to_wstring(i),
                          TVI_LAST);
    w.tree.Expand(root);
    w.tree.SelectItemQuiet(w.tree.GetChildItem(root));
    w.Paint();
    for (auto _ : state) w.Paint();
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_Repaint40Rows)->Unit(benchmark::kMillisecond);

void BM_IconCacheHit(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "navitree-bench.pdf";
    std::ofstream(file) << "x";
    const std::wstring path = file.wstring();
    CCtrlNaviTree::GetFileIconIndex(path);
    for (auto _ : state) benchmark::DoNotOptimize(CCtrlNaviTree::GetFileIconIndex(path));
    std::filesystem::remove(file);
}
BENCHMARK(BM_IconCacheHit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
