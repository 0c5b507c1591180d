// The standard controls, headless: 10,000 rows of 5 columns inserted into a report list view
// (target: under 50 ms) and its visible page painted at 1280x800 (under 8 ms); a tree of
// 10,000 items inserted (under 30 ms), expanded and painted (under 8 ms); TrackPopupMenu of
// 30 items from the call to its first paint (under 5 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Menus.h"

namespace {

HWND Top() {
    static HWND top = [] {
        setenv("VEMO_HEADLESS", "1", 0);
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_ENTERIDLE && w == MSGF_MENU) {  // the menu's queue ran dry: it has painted
                EndMenu();
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = L"ControlsBenchTop";
        RegisterClassExW(&wc);
        HWND h = CreateWindowExW(0, L"ControlsBenchTop", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr,
                                 nullptr, nullptr, nullptr);
        return h;
    }();
    return top;
}

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

HWND MakeList() {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 1280,
                                800, Top(), reinterpret_cast<HMENU>(6), nullptr, nullptr);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    for (int c = 0; c < 5; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<LPWSTR>(L"标题");
        col.cx = 240;
        col.iSubItem = c;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    return list;
}

void FillList(HWND list, int rows) {
    std::wstring text;
    for (int r = 0; r < rows; ++r) {
        text = L"文献计量学导论 第" + std::to_wstring(r) + L"篇";
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = text.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 5; ++c) {
            LVITEMW sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<LPWSTR>(c == 1 ? L"王明" : c == 2 ? L"2019" : c == 3 ? L"期刊论文" : L"已读");
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&sub));
        }
    }
}

void BM_ListViewInsert10000Rows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        HWND list = MakeList();
        state.ResumeTiming();
        FillList(list, 10000);
        state.PauseTiming();
        DestroyWindow(list);
        Pump();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListViewInsert10000Rows)->Unit(benchmark::kMillisecond);

void BM_ListViewPaintPage(benchmark::State& state) {
    HWND list = MakeList();
    FillList(list, 10000);
    Pump();
    for (auto _ : state) {
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
    }
    DestroyWindow(list);
    Pump();
}
BENCHMARK(BM_ListViewPaintPage)->Unit(benchmark::kMillisecond);

HWND MakeTree() {
    return CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                           0, 0, 1280, 800, Top(), reinterpret_cast<HMENU>(7), nullptr, nullptr);
}

// 100 roots of 99 children each.
std::vector<HTREEITEM> FillTree(HWND tree) {
    std::vector<HTREEITEM> roots;
    std::wstring text;
    auto add = [&](HTREEITEM under, int n) {
        text = L"专题 " + std::to_wstring(n);
        TVINSERTSTRUCTW ins{};
        ins.hParent = under;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = text.data();
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    };
    for (int r = 0; r < 100; ++r) {
        HTREEITEM root = add(TVI_ROOT, r);
        roots.push_back(root);
        for (int c = 0; c < 99; ++c) add(root, r * 100 + c);
    }
    return roots;
}

void BM_TreeInsert10000Items(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        HWND tree = MakeTree();
        state.ResumeTiming();
        benchmark::DoNotOptimize(FillTree(tree).size());
        state.PauseTiming();
        DestroyWindow(tree);
        Pump();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeInsert10000Items)->Unit(benchmark::kMillisecond);

void BM_TreeExpandAndPaint(benchmark::State& state) {
    HWND tree = MakeTree();
    const std::vector<HTREEITEM> roots = FillTree(tree);
    Pump();
    for (auto _ : state) {
        state.PauseTiming();
        for (HTREEITEM r : roots) SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(r));
        Pump();
        state.ResumeTiming();
        for (HTREEITEM r : roots) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(r));
        UpdateWindow(tree);
    }
    DestroyWindow(tree);
    Pump();
}
BENCHMARK(BM_TreeExpandAndPaint)->Unit(benchmark::kMillisecond);

void BM_PopupMenu30ItemsToFirstPaint(benchmark::State& state) {
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < 30; ++i) AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(100 + i), (L"命令 " + std::to_wstring(i) + L"\tCtrl+" + std::to_wstring(i)).c_str());
    HWND top = Top();
    Pump();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TrackPopupMenuEx(menu, TPM_RETURNCMD, 200, 200, top, nullptr));
    }
    DestroyMenu(menu);
}
BENCHMARK(BM_PopupMenu30ItemsToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
