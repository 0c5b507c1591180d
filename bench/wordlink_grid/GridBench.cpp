// The add-in's field grid in its host view (520 x 360, columns 100 and 395): building a
// 40-row record (wrapped values and list cells) with its layout, painting it, opening and
// committing an in-place editor, changing one value of a grid of many rows, and building the
// language table from the system's locales.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Code/WordLinkX64/Controls/LanguageTable.h"
#include "Code/WordLinkX64/Controls/MultiLineListView.h"
#include "Platform/Windows.h"

namespace {

struct GridWindow {
    GridWindow() {
        setenv("VEMO_HEADLESS", "1", 1);
        top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 520, 360, nullptr, nullptr, nullptr, nullptr);
        RECT r{0, 0, 520, 360};
        view.Create(top, r, nullptr, WS_CHILD | WS_VISIBLE, 0, 1U);
        view.InsertColumn(0, L"字段", HDF_LEFT, 100);
        view.InsertColumn(1, L"内容", HDF_LEFT, 395);
        view.SetEditable(1);
    }
    ~GridWindow() {
        view.DestroyWindow();
        DestroyWindow(top);
    }
    // A record of `rows` rows: every fifth an author list of five names, the others values of
    // about 200 characters that wrap over several lines.
    void Fill(int rows) {
        view.DeleteAllRows();
        for (int i = 0; i < rows; ++i) {
            const std::wstring name = L"字段" + std::to_wstring(i);
            const int at = view.InsertRow(-1, name.c_str(), 200, 0, MLC_EDIT);
            if (i % 5 == 1) {
                view.SetCellText(at, 1, L"Smith, John;张三;Li, Wei;王五;Müller, Hans", MLC_LIST);
            } else {
                std::wstring value;
                while (value.size() < 200) value += L"文献管理与引文 Reference management ";
                view.SetCellText(at, 1, value.c_str(), 0);
            }
        }
        view.RecalcLayout();
    }
    HWND top = nullptr;
    wordlink::CMultiLineListView view;
};

void BM_BuildGrid(benchmark::State& state) {
    GridWindow w;
    for (auto _ : state) w.Fill(static_cast<int>(state.range(0)));
    state.counters["rows"] = static_cast<double>(w.view.GetRowCount());
}
BENCHMARK(BM_BuildGrid)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_PaintGrid(benchmark::State& state) {
    GridWindow w;
    w.Fill(40);
    const HWND grid = w.view.List().m_hWnd;
    for (auto _ : state) {
        InvalidateRect(grid, nullptr, FALSE);
        UpdateWindow(grid);
    }
}
BENCHMARK(BM_PaintGrid)->Unit(benchmark::kMillisecond);

// A click on a value opens the edit box over it; the host's commit stores the changed value.
void BM_OpenAndCommitEditor(benchmark::State& state) {
    GridWindow w;
    w.Fill(40);
    auto& grid = w.view.List();
    RECT cell{};
    grid.GetCellRect(2, 1, &cell);
    const LPARAM at = MAKELPARAM(cell.left + 20, cell.top + 5);
    int n = 0;
    for (auto _ : state) {
        SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        const std::wstring value = L"新的值 " + std::to_wstring(n++);
        SetWindowTextW(grid.EditWindow(), value.c_str());
        SendMessageW(w.view.m_hWnd, WMU_CELLEDIT, 1, 0);
    }
}
BENCHMARK(BM_OpenAndCommitEditor)->Unit(benchmark::kMicrosecond);

// One value changed in a grid of many rows: that row is measured, the others are not summed.
void BM_SetOneValue(benchmark::State& state) {
    GridWindow w;
    w.Fill(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        const std::wstring value = (n++ % 2) ? L"短" : L"一个较长的值，会在这一列里折成两行或者更多行显示，以便行高随之变化 and so on";
        w.view.SetCellText(static_cast<int>(state.range(0)) / 2, 1, value.c_str(), 0);
    }
}
BENCHMARK(BM_SetOneValue)->Arg(40)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::vector<std::wstring>* g_locales = nullptr;
BOOL Collect(LPWSTR locale) {
    g_locales->push_back(locale);
    return TRUE;
}

void BM_BuildLanguageTable(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        std::vector<std::wstring> locales;
        g_locales = &locales;
        EnumSystemLocalesW(Collect, LCID_SUPPORTED);
        const auto list = wordlink::MakeLanguageList(locales, [](int id, std::wstring& name) {
            wchar_t buffer[256] = {};
            if (GetLocaleInfoW(static_cast<LCID>(id), LOCALE_SLANGUAGE, buffer, 256) == 0) return false;
            name = buffer;
            return true;
        });
        count = list.ids.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["languages"] = static_cast<double>(count);
}
BENCHMARK(BM_BuildLanguageTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
