// The side panes' costs, headless, in a root of their own. Targets:
//   the reader's search (call 30) of a 300-page text PDF for a word on every page: at most
//   1.5 s on one core;
//   a search cancelled (its running flag cleared) 20 ms after it started answers within
//   100 ms of the clearing (cancel_ms);
//   1,000 hits built into the search pane (SetResults): at most 5 ms (measured over the
//   last search's entries and into an empty pane);
//   LoadAnnotations of 1,000 annotations into the annotation set: at most 50 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/Panes/WndLiteratureSearch.h"
#include "Code/VemoLumio/Panes/WndNoteSets.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "bench/BenchInRoot.h"

namespace pdf = vemo::platform::reader::testing;
namespace com = vemo::platform::com;

namespace {

// The benchmarks share one reader control and one top-level window, which Prepare leaves in
// g_reader and g_top. They use both without a check, so Prepare has to succeed before any of them
// runs. The panes are created under g_top and have to be gone before it is destroyed.
constexpr int kPages = 300, kHits = 1000, kAnnotations = 1000;
std::string g_root;
IDispatch* g_reader = nullptr;
HWND g_top = nullptr;

// Starts from -1, so a result that carries no object shows up as -1 in the counter, distinct from
// a search that found 0 hits.
LONG HitCount(const VARIANT& r) {
    LONG n = -1;
    if (IDispatch* d = com::ArgObject(r)) {
        VARIANT v;
        if (com::GetProperty(d, kSearchHitCount, &v)) com::ArgInt(v, &n);
        VariantClear(&v);
    }
    return n;
}

void BM_SearchThreeHundredPages(benchmark::State& state) {
    LONG hits = 0;
    for (auto _ : state) {
        VARIANT r;
        VariantInit(&r);
        CallReader(g_reader, kReaderSearchText, {com::TextVariant(L"night")}, &r);
        hits = HitCount(r);
        VariantClear(&r);
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SearchThreeHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The time the benchmark reports includes the 20 ms sleep and the thread's start, so the target is
// judged by cancel_ms: the longest wait of the five iterations, not their mean.
void BM_SearchCancelled(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        volatile LONG running = 1;
        std::chrono::steady_clock::time_point cleared;
        std::thread worker([&] {
            VARIANT flag;
            VariantInit(&flag);
            // Passed by reference, so that a change made by the other thread during the call can
            // be seen through the pointer. The variant owns nothing and needs no clearing, but
            // running must outlive the call, which the join below ensures.
            flag.vt = VT_BYREF | VT_I4;
            flag.plVal = const_cast<LONG*>(&running);
            VARIANT r;
            VariantInit(&r);
            CallReader(g_reader, kReaderSearchText, {com::TextVariant(L"night"), flag}, &r);
            VariantClear(&r);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Taken before the store, so that cancel_ms covers the whole span from the clearing to the
        // worker's end.
        cleared = std::chrono::steady_clock::now();
        __atomic_store_n(&running, 0, __ATOMIC_RELEASE);
        worker.join();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cleared).count();
        worst = std::max(worst, ms);
    }
    state.counters["cancel_ms"] = worst;
}
BENCHMARK(BM_SearchCancelled)->Unit(benchmark::kMillisecond)->Iterations(5);

// One pane serves all iterations: the first SetResults fills an empty pane, and each later one
// also has the previous 1,000 entries to replace. Five successive hits share a number through i /
// 5 + 1: hits 0 to 4 get 1, hit 999 gets 200.
void BM_ThousandHitsIntoThePane(benchmark::State& state) {
    CWndLiteratureSearch pane;
    pane.Create(g_top);
    MoveWindow(pane.GetHwnd(), 0, 0, 200, 560, TRUE);
    std::vector<std::shared_ptr<SSearchHit>> hits;
    for (int i = 0; i < kHits; ++i)
        hits.push_back(std::make_shared<SSearchHit>(SSearchHit{L"the cat saw the dog, the end of the day", i / 5 + 1, i}));
    for (auto _ : state) pane.SetResults(L"the", hits);
    state.counters["entries"] = pane.HitCount();
}
BENCHMARK(BM_ThousandHitsIntoThePane)->Unit(benchmark::kMillisecond);

// The same into a pane that holds no entries yet (the first search of a document): the
// removal of the last search's entries left out.
void BM_ThousandHitsIntoAnEmptyPane(benchmark::State& state) {
    std::vector<std::shared_ptr<SSearchHit>> hits;
    for (int i = 0; i < kHits; ++i)
        hits.push_back(std::make_shared<SSearchHit>(SSearchHit{L"the cat saw the dog, the end of the day", i / 5 + 1, i}));
    for (auto _ : state) {
        // Creating the pane here and destroying it below both happen with the clock stopped, which
        // leaves SetResults as the timed work.
        state.PauseTiming();
        auto pane = std::make_unique<CWndLiteratureSearch>();
        pane->Create(g_top);
        MoveWindow(pane->GetHwnd(), 0, 0, 200, 560, TRUE);
        state.ResumeTiming();
        pane->SetResults(L"the", hits);
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThousandHitsIntoAnEmptyPane)->Unit(benchmark::kMillisecond);

// Reads back the annotations that Prepare put into the reader. The pane is kept between
// iterations, so later loads run on one that has been loaded before.
void BM_LoadThousandAnnotations(benchmark::State& state) {
    CWndNoteSets pane;
    pane.Create(g_top);
    MoveWindow(pane.GetHwnd(), 0, 0, 200, 560, TRUE);
    for (auto _ : state) pane.LoadAnnotations(g_reader);
    state.counters["rows"] = static_cast<double>(pane.Rows().size());
}
BENCHMARK(BM_LoadThousandAnnotations)->Unit(benchmark::kMillisecond);

bool Prepare(const std::string& root) {
    g_root = root;
    const std::string file = root + "/three-hundred.pdf";
    // The search benchmarks look for "night", so that word has to stay in this text.
    if (!pdf::WriteTextPdf(file, kPages, pdf::kA4Width, pdf::kA4Height, "the cat saw the dog\nthe end of the day, the night")) {
        std::fputs("the PDF could not be written\n", stderr);
        return false;
    }
    // Must come before the host window below, which creates the control from its class id.
    docreader::RegisterReaderControl();
    g_top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr, nullptr, nullptr);
    // AtlAxWin takes its window text as the control to create, hence the class id as the title. It
    // starts at x = 200, beside the 200-pixel-wide panes.
    HWND host = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_CHILD | WS_VISIBLE, 200, 0, 700, 600, g_top,
                                nullptr, nullptr, nullptr);
    IUnknown* unk = nullptr;
    if (AtlAxGetControl(host, &unk) != S_OK || !unk) return false;
    // Takes a reference of its own, so unk can be released at once; main's cleanup gives this one
    // back.
    unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&g_reader));
    unk->Release();
    if (!g_reader || CallReader(g_reader, kReaderOpen, {com::TextVariant(vemo::text::Utf8ToWide(file))}) != S_OK) {
        std::fputs("the reader did not open the PDF\n", stderr);
        return false;
    }
    for (int i = 0; i < kAnnotations; ++i) {
        // Type, comment flag and page cycle independently. Item 301 is an Underline (301 % 3 = 1)
        // with IsComment 1 on page 2. As 1,000 = 3 * 300 + 100, pages 1 to 100 get four items and
        // the others three.
        const std::wstring xml = L"<Item id=\"{A" + std::to_wstring(i) + L"}\" Type=\"" +
                                 (i % 3 == 0 ? L"Highlight" : i % 3 == 1 ? L"Underline" : L"Rectangle") +
                                 L"\" IsComment=\"" + std::to_wstring(i % 2) + L"\" Page=\"" +
                                 std::to_wstring(i % kPages + 1) + L"\" Rects=\"72,160,200,172\"/>";
        VARIANT r;
        VariantInit(&r);
        CallReader(g_reader, kReaderAnnotationFromXml, {com::TextVariant(xml)}, &r);
        VariantClear(&r);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The reader's reference is dropped before its host window goes down with g_top. The null
    // checks cover a Prepare that returned before setting them.
    return RunBenchmarksInRoot(argc, argv, Prepare, [] {
        if (g_reader) g_reader->Release();
        if (g_top) DestroyWindow(g_top);
    });
}
