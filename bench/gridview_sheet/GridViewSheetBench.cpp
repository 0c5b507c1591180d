// The record sheet in a window of 420 x 560: a full record shown and laid out (every row
// measured), one row changed and the rows laid out again (that row measured, the others
// summed), and a paint of the visible rows of a record whose every value is long (a summary
// of 2 megabytes included).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Code/GridView/MultiLineListView.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/LiteratureInfoFields.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Windows.h"

namespace {

std::shared_ptr<SLiteratureInfo> FullRecord(size_t length) {
    auto r = std::make_shared<SLiteratureInfo>();
    for (const auto& f : kLiteratureInfoTextFields) {
        std::wstring text;
        while (text.size() < length) text += L"文献管理与引文 Reference ";
        (*r).*(f.member) = text.substr(0, length);
    }
    r->sAuthors = L"张三;李四;王五;赵六";
    r->sStyle = L"1";
    r->sLCID = L"2052";
    return r;
}

struct SSheetWindow {
    SSheetWindow() {
        ISwitchboard::Initialize(-1);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"GridViewSheetBench";
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 420, 560, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
        RECT r{0, 0, 420, 560};
        view.Create(host, &r, 100);
        view.InsertColumn(0, L"字段", 0, 100);
        view.InsertColumn(1, L"内容", 0, 300);
    }
    ~SSheetWindow() {
        view.List().DestroyListWindow();
        DestroyWindow(host);
        ISwitchboard::Uninitialize();
    }
    HWND host = nullptr;
    GridView::CMultiLineListView view;
};

void BM_ShowAndLayOutRecord(benchmark::State& state) {
    SSheetWindow w;
    auto record = FullRecord(static_cast<size_t>(state.range(1)));
    int rows = 0;
    for (auto _ : state) {
        w.view.List().DeleteAllItems();
        auto copy = record;
        w.view.ShowRecord(nullptr, &copy, state.range(0));
        rows = w.view.List().GetItemCount();
    }
    state.counters["rows"] = rows;
}
// Type and the length of every value (a megabyte each: measured as far as they are drawn).
BENCHMARK(BM_ShowAndLayOutRecord)->Args({1, 40})->Args({3, 40})->Args({1, 1000000})->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterOneRowChanged(benchmark::State& state) {
    SSheetWindow w;
    auto record = FullRecord(40);
    w.view.ShowRecord(nullptr, &record, 3);
    auto& list = w.view.List();
    const int row = list.FindItem(L"标题");
    int n = 0;
    for (auto _ : state) {
        list.SetItemText(row, 1, (n++ % 2) ? L"一个短标题" : L"另一个短标题", 0);
        list.RecalcLayout(row);
    }
    state.counters["rows"] = list.GetItemCount();
}
BENCHMARK(BM_RelayoutAfterOneRowChanged)->Unit(benchmark::kMicrosecond);

void BM_PaintVisibleRows(benchmark::State& state) {
    SSheetWindow w;
    auto record = FullRecord(static_cast<size_t>(state.range(0)));
    record->sSummary = std::wstring(2 * 1024 * 1024, L'摘');
    w.view.ShowRecord(nullptr, &record, 1);
    auto& list = w.view.List();
    HDC screen = GetDC(list.m_hWnd);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 420, 560);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (auto _ : state) list.PaintInto(dc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(list.m_hWnd, screen);
}
BENCHMARK(BM_PaintVisibleRows)->Arg(20)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
