// The reading view's costs that grow with what it keeps and reads, over the running data
// server, headless, in a 900 x 600 window. Targets:
//   the thread's message filter with 50 kept reading views: at most 20 us a message, that is
//   at most 1 us a view's filter (us_per_filter);
//   showing a record whose full text has 1,000 pages, with every page's size, until page 1 is
//   drawn: at most 300 ms, of which the 1,000 page sizes (from the page boxes, nothing drawn)
//   at most 30 ms;
//   each of the reader's answers one scroll step asks for (the page count 3, the visible area
//   18, the current page 8, a page's place 21) on that document: at most 5 us.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "bench/BenchOverVault.h"
#include "bench/ReadingRecords.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;
namespace pdf = vemo::platform::reader::testing;
namespace com = vemo::platform::com;

namespace {

constexpr int kBigPages = 1000, kSmallPages = 12, kKeptViews = 50;
const std::wstring kUser = L"bench";
std::wstring g_unit, g_big, g_small;
CMessageLoop* g_loop = nullptr;

// A split reading view over the top window showing one record.
std::unique_ptr<View::CViewSplitLiterature> ShowRecord(const std::wstring& guid) {
    auto split = std::make_unique<View::CViewSplitLiterature>();
    HWND h = split->Create(ReadingBenchWindow());
    MoveWindow(h, 0, 0, 900, 600, TRUE);
    ShowWindow(h, SW_SHOW);
    auto item = std::make_shared<SItemData>();
    item->nType = eItemLiterature;
    item->sVunGuid = g_unit;
    item->sObjGuid = guid;
    split->ShowItem(item, 0);
    return split;
}

IDispatch* ReaderOf(View::CViewLiterature& v) {
    IUnknown* unk = nullptr;
    IDispatch* reader = nullptr;
    if (SUCCEEDED(AtlAxGetControl(v.ReaderHost(), &unk)) && unk) {
        unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&reader));
        unk->Release();
    }
    return reader;
}

bool Opened(benchmark::State& state, View::CViewLiterature& v, int pages) {
    if (v.IsOpened() && v.PageCount() == pages) return true;
    state.SkipWithError("the record's full text did not open");
    return false;
}

// Every message of the thread passes the filters of all kept views: a pointer move over the
// first view's document, or a key the views do not take.
void MessageFilter(benchmark::State& state, UINT message) {
    std::vector<std::unique_ptr<View::CViewSplitLiterature>> kept;
    for (int i = 0; i < kKeptViews; ++i) {
        kept.push_back(ShowRecord(g_small));
        if (!Opened(state, kept.back()->Reading(), kSmallPages)) return;
    }
    HWND target = GetWindow(kept.front()->Reading().ReaderHost(), GW_CHILD);
    MSG msg{target, message, message == WM_KEYDOWN ? static_cast<WPARAM>(VK_F5) : 0, MAKELPARAM(200, 200), 0, {}};
    const auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_loop->PreTranslateMessage(&msg));
        ++n;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_filter"] = n ? us / static_cast<double>(n) / kKeptViews : 0;
}

void ShowItemOfABigDocument(benchmark::State& state) {
    std::unique_ptr<View::CViewSplitLiterature> split;
    for (auto _ : state) {
        state.PauseTiming();
        split.reset();
        state.ResumeTiming();
        split = ShowRecord(g_big);
        HWND reader = GetWindow(split->Reading().ReaderHost(), GW_CHILD);
        UpdateWindow(reader ? reader : split->Reading().ReaderHost());
    }
    if (split) Opened(state, split->Reading(), kBigPages);
}

// The sizes of every page as the view asks the reader for them and converts them to pixels.
void PageSizesOfABigDocument(benchmark::State& state) {
    auto split = ShowRecord(g_big);
    View::CViewLiterature& v = split->Reading();
    if (!Opened(state, v, kBigPages)) return;
    IDispatch* reader = ReaderOf(v);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int p = 1; p <= kBigPages; ++p) {
            LONG w = 0, h = 0;
            CallReader(reader, kReaderPageSize, {com::IntVariant(p), com::OutIntVariant(&w), com::OutIntVariant(&h)},
                       nullptr, DISPATCH_METHOD);
            sum += View::CViewLiterature::ScaleByDpi(w) + View::CViewLiterature::ScaleByDpi(h);
        }
        benchmark::DoNotOptimize(sum);
    }
    if (reader) reader->Release();
}

// One of a scroll step's queries on the 1,000-page document at page 500 of the continuous
// layout.
void ScrollStepQuery(benchmark::State& state) {
    auto split = ShowRecord(g_big);
    View::CViewLiterature& v = split->Reading();
    if (!Opened(state, v, kBigPages)) return;
    v.OnPageRequest(500, CLiteratureToolBar::kJumpToPage);
    IDispatch* reader = ReaderOf(v);
    const DISPID id = static_cast<DISPID>(state.range(0));
    for (auto _ : state) {
        VARIANT r;
        VariantInit(&r);
        LONG a = 0, b = 0, c = 0, d = 0;
        if (id == kReaderViewExtents)
            CallReader(reader, id, {com::OutIntVariant(&a), com::OutIntVariant(&b), com::OutIntVariant(&c), com::OutIntVariant(&d)},
                       &r, DISPATCH_METHOD);
        else if (id == kReaderPageRect)
            CallReader(reader, id,
                       {com::IntVariant(500), com::OutIntVariant(&a), com::OutIntVariant(&b), com::OutIntVariant(&c),
                        com::OutIntVariant(&d)},
                       &r, DISPATCH_METHOD);
        else
            CallReader(reader, id, {}, &r, DISPATCH_METHOD);
        benchmark::DoNotOptimize(a + b + c + d);
        VariantClear(&r);
    }
    if (reader) reader->Release();
}

BENCHMARK_CAPTURE(MessageFilter, mousemove, static_cast<UINT>(WM_MOUSEMOVE))
    ->Name("MessageFilter/50views/mousemove")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MessageFilter, keydown, static_cast<UINT>(WM_KEYDOWN))
    ->Name("MessageFilter/50views/keydown")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ShowItemOfABigDocument)->Name("ShowItem/1000pages")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PageSizesOfABigDocument)->Name("PageSizes/1000pages")->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollStepQuery)
    ->Name("ScrollStepQuery/1000pages")
    ->Arg(kReaderPageCount)
    ->Arg(kReaderViewExtents)
    ->Arg(kReaderCurrentPage)
    ->Arg(kReaderPageRect)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    _Module.Init(nullptr, nullptr);
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    g_loop = &loop;
    const int rc = RunBenchmarksOverVault(
        "reading_view", argc, argv,
        [](VaultWithSwitchboard& vault) {
            ZySysUser::Instance().SetUser(kUser);
            RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
            ReadingRecords records;
            const std::string root = getenv("VEMO_ROOT");
            if (records.Begin(vault.sb(), kUser)) {
                g_unit = records.unit;
                g_big = records.Add(vault.sb(), L"一千页", root + "/big.pdf", [](const std::string& p) {
                    return pdf::WriteTextPdf(p, kBigPages, pdf::kA4Width, pdf::kA4Height);
                });
                g_small = records.Add(vault.sb(), L"十二页", root + "/small.pdf", [](const std::string& p) {
                    return pdf::WriteTextPdf(p, kSmallPages, pdf::kA4Width, pdf::kA4Height);
                });
            }
            if (g_big.empty() || g_small.empty()) {
                std::fprintf(stderr, "the records and their full texts could not be stored\n");
                return false;
            }
            INetCourier::Initialize();
            vemo::lumio::InstallReaderEngine();
            return true;
        },
        [] { INetCourier::Uninitialize(); });
    _Module.RemoveMessageLoop();
    return rc;
}
