// The add-in's style dialog, headless, on the shipped national-standard style: opening it until
// its first tab has painted (and cancelling), a tab switch with the saves and the load it makes,
// the face lists the first time and from their cache, and completing a style for the
// author-year system from the default style file.
// Targets: open <= 60 ms, face lists <= 50 ms the first time, tab switch <= 10 ms,
// completion <= 5 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Code/WordLinkX64/Dialogs/FormatDialog.h"
#include "Header/CiteForge/StyleFile.h"
#include "Platform/Windows.h"
#include "bench/ModalDialog.h"

namespace {

const std::wstring& ShippedPath() {
    static const std::wstring path = citeforge::DefaultStylePath(L"国标7714-2005.els");
    return path;
}

bool LoadShipped(literalstyle::Style& style, benchmark::State& state) {
    if (!citeforge::ReadStyleFile(ShippedPath(), style)) {
        state.SkipWithError("the shipped style cannot be read");
        return false;
    }
    return true;
}

// The first build of the three face lists (kinds 1, 2, -1); run first, once.
void BM_FaceListsFirstTime(benchmark::State& state) {
    bench_modal::HeadlessOwner();
    for (auto _ : state) {
        for (int kind : {1, 2, -1}) benchmark::DoNotOptimize(wordlink::GetFontFaceNames(kind));
    }
}
BENCHMARK(BM_FaceListsFirstTime)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FaceListsCached(benchmark::State& state) {
    bench_modal::HeadlessOwner();
    for (auto _ : state) {
        for (int kind : {1, 2, -1}) benchmark::DoNotOptimize(wordlink::GetFontFaceNames(kind));
    }
}
BENCHMARK(BM_FaceListsCached)->Unit(benchmark::kMicrosecond);

// DoModal until the first tab has painted, then cancelled.
void BM_OpenUntilFirstTabPainted(benchmark::State& state) {
    HWND owner = bench_modal::HeadlessOwner();
    literalstyle::Style shipped;
    if (!LoadShipped(shipped, state)) return;
    for (auto _ : state) {
        wordlink::CStyleDlg dialog;
        dialog.m_workStyle.CopyFrom(shipped);
        bench_modal::OpenUntilPainted([&] { dialog.DoModal(owner); });
    }
}
BENCHMARK(BM_OpenUntilFirstTabPainted)->Unit(benchmark::kMillisecond);

// The list page and the in-text page in turn: each switch saves two pages and loads one.
void BM_TabSwitch(benchmark::State& state) {
    HWND owner = bench_modal::HeadlessOwner();
    literalstyle::Style shipped;
    if (!LoadShipped(shipped, state)) return;
    wordlink::CStyleDlg dialog;
    dialog.m_workStyle.CopyFrom(shipped);
    bench_modal::WithModal([&] { dialog.DoModal(owner); }, [&](HWND) {
        int tab = 1;
        for (auto _ : state) {
            tab = tab == 1 ? 2 : 1;
            dialog.ShowTab(tab);
        }
    });
}
BENCHMARK(BM_TabSwitch)->Unit(benchmark::kMillisecond);

// A numbered style without in-text settings and author-year templates, completed for the
// author-year system from the shipped default style file.
void BM_CompleteForAuthorYear(benchmark::State& state) {
    literalstyle::Style bare;
    if (!LoadShipped(bare, state)) return;
    bare.clear_author_year_in_text();
    for (auto& list : *bare.mutable_reference_list()) list.clear_template_author_year();
    for (auto _ : state) {
        literalstyle::Style style = bare;
        wordlink::CRefStyle::CompleteForSystem(style, ShippedPath(), true);
        benchmark::DoNotOptimize(style.author_year_in_text_size());
    }
}
BENCHMARK(BM_CompleteForAuthorYear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
