// The hosted controls in this process: the search box's drawing at 200 x 24 (target: at most
// 1 ms), and the catalogue tree filled with 10,000 entries (at most 100 ms) and following a
// page on that tree (at most 0.5 ms). Runs under a fresh VEMO_ROOT of its own (the search box
// is registered there).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "Code/QueryField/tests/support/FontSite.h"
#include "Code/ViewerPlus/tests/support/CatalogObjects.h"
#include "Header/QueryField/IQueryField.h"
#include "Header/ViewerPlus/IKnowledgeList.h"
#include "bench/ModalDialog.h"
#include "Header/ViewerPlus/IViewerPlus.h"
#include "Platform/Controls/AtlControl.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"

namespace {

using queryfield_testing::FontSite;

FontSite g_site;
IUnknown* g_box = nullptr;
IViewObject* g_view = nullptr;
std::vector<viewerplus_testing::Line> g_lines;
HWND g_parent = nullptr;

bool Prepare(const std::string&) {
    const std::string dir = vemo::bench::ProductBin().string();
    const std::string path = dir + "/libQueryField.so";
    HMODULE library = LoadLibraryW(std::wstring(path.begin(), path.end()).c_str());
    auto reg = library ? reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
                       : nullptr;
    IOleObject* object = nullptr;
    if (!reg || FAILED(reg()) ||
        FAILED(CoCreateInstance(CLSID_QueryField, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&g_box))) ||
        FAILED(g_box->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&g_view))) ||
        FAILED(g_box->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
        std::fprintf(stderr, "%s cannot be registered or its control made\n", path.c_str());
        return false;
    }
    object->SetClientSite(&g_site);
    object->Release();
    // A book of 10,000 entries: chapters with sections and subsections, two pages apart.
    for (int i = 0; i < 10000; ++i)
        g_lines.push_back({i % 10 == 0 ? 1 : (i % 3 == 0 ? 3 : 2), 1 + 2 * i, L"第" + std::to_wstring(i) + L"节 目录项"});
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"VemoBenchParent";
    RegisterClassExW(&wc);
    g_parent = CreateWindowExW(0, L"VemoBenchParent", L"", WS_POPUP, 0, 0, 300, 600, nullptr, nullptr, nullptr, nullptr);
    return g_parent != nullptr;
}

void BM_SearchBoxDraw200x24(benchmark::State& state) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 24);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECTL bounds{0, 0, 200, 24};
    for (auto _ : state) {
        if (g_view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0) != S_OK)
            state.SkipWithError("not drawn");
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_SearchBoxDraw200x24)->Unit(benchmark::kMicrosecond);

void BM_SetCatalog10000(benchmark::State& state) {
    auto viewer = IViewerPlus::NewObj();
    if (!viewer->Create(g_parent)) state.SkipWithError("no tree");
    auto* catalog = new viewerplus_testing::CatalogObject(&g_lines, 0);
    for (auto _ : state) viewer->SetCatalog(static_cast<IDispatch*>(catalog));
    catalog->Release();
}
BENCHMARK(BM_SetCatalog10000)->Unit(benchmark::kMillisecond);

void BM_SelectPageOn10000(benchmark::State& state) {
    auto viewer = IViewerPlus::NewObj();
    if (!viewer->Create(g_parent)) state.SkipWithError("no tree");
    auto* catalog = new viewerplus_testing::CatalogObject(&g_lines, 0);
    viewer->SetCatalog(static_cast<IDispatch*>(catalog));
    catalog->Release();
    int page = 0;
    for (auto _ : state) {
        page = (page + 7919) % 20000;  // odd and even pages: on an entry and between two
        benchmark::DoNotOptimize(viewer->SelectPage(page));
    }
}
BENCHMARK(BM_SelectPageOn10000)->Unit(benchmark::kMicrosecond);

// The subject chooser from ChooseSubjects to its pages drawn (both laid out and painted), then
// cancelled.
void BM_ChooseSubjectsToFirstPaint(benchmark::State& state) {
    auto chooser = IKnowledgeList::NewObj();
    const std::wstring stored = L"<List><Item id=\"x\" val=\"数学\"/><Item id=\"y\" val=\"化学\"/></List>";
    for (auto _ : state) {
        bench_modal::WithModal([&] { benchmark::DoNotOptimize(chooser->ChooseSubjects(stored)); },
                               [](HWND dialog) { RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); });
    }
}
BENCHMARK(BM_ChooseSubjectsToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, Prepare, [] {
        if (g_view) g_view->Release();
        if (g_box) g_box->Release();
        if (g_parent) DestroyWindow(g_parent);
    });
}
