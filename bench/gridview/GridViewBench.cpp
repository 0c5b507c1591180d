// The sortable list control, headless in a window of its own. Targets:
//   filling 20,000 list records into rows          < 40 ms without file checks, < 150 ms with
//                                                    them (the attachment column's file test);
//   a header sort of 20,000 rows                   < 25 ms, of 100,000 rows < 200 ms;
//   a filter keystroke over 20,000 records         < 20 ms;
//   a paint of 40 visible rows                     < 4 ms, the same for 1,000 and 100,000 rows
//                                                    (beside the floor: the window's picture
//                                                    filled and copied, and nothing drawn);
//   SelectAll + GetSelectedRecords of 100,000      < 50 ms;
//   removing 5,000 keys of 50,000                  < 100 ms;
//   the width save when the list's window goes     < 5 ms;
//   SplitMultiValue of a 3,000-author field (~60 KB) < 5 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/FieldTables.h"
#include "Code/GridView/SortListCtrl.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Windows.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"
#include <fstream>

using GridView::CSortListCtrl;

namespace {

std::string g_root;

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::filesystem::path BinDir() { return vemo::bench::ProductBin(); }

std::vector<std::shared_ptr<SLiteratureListInfo>> Records(int n, bool withFiles) {
    std::vector<std::shared_ptr<SLiteratureListInfo>> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<SLiteratureListInfo>();
        char key[40];
        std::snprintf(key, sizeof key, "%08X%024d", i * 2654435761u, i);
        r->sLiterGuid = std::wstring(key, key + 32);
        const bool chinese = i % 2 == 0;
        r->sTitle = (chinese ? L"深度学习的文献列表记录 " : L"A record of the literature list on learning ") +
                    std::to_wstring((i * 7919) % n);
        r->sAuthors = chinese ? L"张三;李四;王五" : L"Smith, John;Doe, Jane";
        r->sYear = std::to_wstring(1980 + i % 40);
        r->sMedia = chinese ? L"计算机学报" : L"Journal of Informetrics";
        r->sKeyWord = L"learning;lists";
        r->sSummary = L"A summary of the record that is long enough to be searched through.";
        r->sImportantDegree = std::to_wstring(i % 6);
        r->nReadingProgress = i % 101;
        r->nIsRead = i % 2;
        r->sReferenceNum = std::to_wstring(i % 1000);
        if (withFiles) r->sPath = std::filesystem::path(g_root + "/files/" + std::to_string(i % 50) + ".pdf").wstring();
        out.push_back(r);
    }
    return out;
}

// A list in a window of its own, `rows` rows high below the header.
struct SList {
    HWND host = nullptr;
    std::shared_ptr<CSortListCtrl> list;
    explicit SList(int visibleRows = 20, const std::wstring& columns = L"") {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = L"GridViewBenchHost";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        const int height = 30 + visibleRows * 26;
        host = CreateWindowExW(0, L"GridViewBenchHost", L"", WS_POPUP, 0, 0, 900, height, nullptr, nullptr, nullptr,
                               nullptr);
        ShowWindow(host, SW_SHOW);
        list = std::make_shared<CSortListCtrl>();
        if (!columns.empty()) list->UseColumnFile(columns);
        list->Create(host, columns.empty() ? L"LiteratureList" : L"Bench");
        MoveWindow(list->GetHWND(), 0, 0, 900, height, FALSE);
    }
    ~SList() {
        list.reset();
        DestroyWindow(host);
    }
    void Paint() {
        InvalidateRect(list->GetHWND(), nullptr, FALSE);
        UpdateWindow(list->GetHWND());
    }
};

std::wstring ColumnsWithFiles() {
    const auto path = std::filesystem::path(g_root) / "bench-columns.xml";
    WriteFile(path,
                          "<R><List_Column><Bench>"
                          "<ColumnItem ColumnId=\"1\"><DisplayState>1</DisplayState><DefaultWidth>50</DefaultWidth></ColumnItem>"
                          "<ColumnItem ColumnId=\"5\"><DisplayState>1</DisplayState><DefaultWidth>300</DefaultWidth></ColumnItem>"
                          "<ColumnItem ColumnId=\"6\"><DisplayState>1</DisplayState><DefaultWidth>100</DefaultWidth></ColumnItem>"
                          "<ColumnItem ColumnId=\"21\"><DisplayState>1</DisplayState><DefaultWidth>50</DefaultWidth></ColumnItem>"
                          "<ColumnItem ColumnId=\"11\"><DisplayState>1</DisplayState><DefaultWidth>100</DefaultWidth></ColumnItem>"
                          "</Bench></List_Column></R>");
    return path.wstring();
}

void BM_Fill20000(benchmark::State& state) {
    const bool files = state.range(0) != 0;
    SList l(20, files ? ColumnsWithFiles() : L"");
    const auto records = Records(20000, files);
    for (auto _ : state) {
        l.list->LoadRecords(records);
        benchmark::DoNotOptimize(l.list->GetItemCount());
    }
    state.SetLabel(files ? "with file checks" : "without file checks");
}
BENCHMARK(BM_Fill20000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HeaderSort(benchmark::State& state) {
    SList l;
    l.list->LoadRecords(Records(static_cast<int>(state.range(0)), false));
    for (auto _ : state) l.list->ClickColumn(1);  // the title, each click the other way
}
BENCHMARK(BM_HeaderSort)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first sort by the title after a fill (no collation key made yet).
void BM_HeaderSortFirst(benchmark::State& state) {
    SList l;
    const auto records = Records(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        l.list->LoadRecords(records);
        state.ResumeTiming();
        l.list->ClickColumn(1);
    }
}
BENCHMARK(BM_HeaderSortFirst)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_HeaderSortYear(benchmark::State& state) {
    SList l;
    l.list->LoadRecords(Records(static_cast<int>(state.range(0)), false));
    for (auto _ : state) l.list->ClickColumn(3);
}
BENCHMARK(BM_HeaderSortYear)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilterKeystroke20000(benchmark::State& state) {
    SList l;
    l.list->LoadRecords(Records(20000, false));
    int i = 0;
    for (auto _ : state) l.list->RefreshList(0, 0, ++i % 2 ? L"learn" : L"lear", L"", L"");
}
BENCHMARK(BM_FilterKeystroke20000)->Unit(benchmark::kMillisecond);

// The least a paint of the list's window costs: its client filled in a memory picture and
// copied to the window, as the list's own paint starts and ends.
double PaintFloorMs(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    HDC target = GetDC(window);
    HDC mem = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    HBRUSH ground = CreateSolidBrush(RGB(255, 255, 255));
    double best = 1e9;
    for (int i = 0; i < 50; ++i) {
        const auto start = std::chrono::steady_clock::now();
        FillRect(mem, &client, ground);
        BitBlt(target, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    DeleteObject(ground);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(window, target);
    return best;
}

void BM_Paint40Rows(benchmark::State& state) {
    SList l(40);
    l.list->LoadRecords(Records(static_cast<int>(state.range(0)), false));
    l.list->SetScrollPos(1, static_cast<int>(state.range(0)) / 2);
    l.list->SelectRows({static_cast<int>(state.range(0)) / 2 + 3});
    for (auto _ : state) l.Paint();
    state.counters["painted"] = l.list->LastPaintedRows();
    state.counters["target_ms"] = 4;
    state.counters["floor_ms"] = PaintFloorMs(l.list->GetHWND());
}
BENCHMARK(BM_Paint40Rows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndGetSelected100000(benchmark::State& state) {
    SList l;
    l.list->LoadRecords(Records(100000, false));
    std::vector<std::shared_ptr<SLiteratureListInfo>> out;
    for (auto _ : state) {
        l.list->SelectAll();
        l.list->GetSelectedRecords(out);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_SelectAllAndGetSelected100000)->Unit(benchmark::kMillisecond);

void BM_Remove5000Of50000(benchmark::State& state) {
    SList l;
    const auto records = Records(50000, false);
    GridKeyMap keys;
    for (int i = 0; i < 50000; i += 10) keys[L""].insert(records[i]->sLiterGuid);
    for (auto _ : state) {
        state.PauseTiming();
        l.list->LoadRecords(records);
        state.ResumeTiming();
        l.list->RemoveItems(keys);
    }
    state.counters["rows left"] = l.list->GetItemCount();
}
BENCHMARK(BM_Remove5000Of50000)->Unit(benchmark::kMillisecond);

void BM_WidthSaveOnDestroy(benchmark::State& state) {
    const auto shared = std::filesystem::path(g_root) / "Documents" / "Ostar" / "Vemo Lumio";
    std::filesystem::create_directories(shared);
    std::filesystem::copy_file(BinDir() / "ListColumn.xml", shared / "ListColumn.xml",
                               std::filesystem::copy_options::overwrite_existing);
    int width = 100;
    for (auto _ : state) {
        state.PauseTiming();
        auto l = std::make_unique<SList>();
        l->list->SetColumnWidth(6, ++width % 200 + 50);
        HWND w = l->list->GetHWND();
        state.ResumeTiming();
        DestroyWindow(w);
        state.PauseTiming();
        l.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WidthSaveOnDestroy)->Unit(benchmark::kMillisecond);

void BM_SplitMultiValue3000Authors(benchmark::State& state) {
    std::wstring field;
    for (int i = 0; i < 3000; ++i)
        field += i % 3 == 0 ? L"张三丰" + std::to_wstring(i) + L"；" : L"Smith" + std::to_wstring(i) + L", John Paul;";
    std::vector<std::wstring> values;
    for (auto _ : state) {
        values.clear();
        benchmark::DoNotOptimize(GridView::SplitMultiValue(field, L";", values));
    }
    state.counters["bytes"] = static_cast<double>(field.size() * 2);
    state.counters["values"] = static_cast<double>(values.size());
}
BENCHMARK(BM_SplitMultiValue3000Authors)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, [](const std::string& root) {
        g_root = root;
        std::filesystem::create_directories(root + "/files");
        for (int i = 0; i < 50; i += 2) WriteFile(root + "/files/" + std::to_string(i) + ".pdf", "%PDF");
        ISwitchboard::Initialize(-1);
        return true;
    });
}
