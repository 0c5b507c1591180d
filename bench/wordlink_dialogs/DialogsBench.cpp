// The add-in's citation dialogs, headless: the record editor opened on a journal record until
// it has painted (and cancelled), a change of its type that rebuilds every row, and the
// candidate dialog's row measurement over 20 candidates with 2,000-character previews.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Code/WordLinkX64/Dialogs/EditCitation.h"
#include "Code/WordLinkX64/Dialogs/SelectLiterDlg.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"
#include "bench/ModalDialog.h"

namespace {

std::shared_ptr<SLiteratureInfo> Journal() {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sStyle = L"5";
    r->sTitle = L"基于深度学习的文献引文自动识别方法研究";
    r->sAuthors = L"张三;李四;Smith, John;王五";
    r->sMedia = L"计算机学报";
    r->sYear = L"2020";
    r->sVolume = L"43";
    r->sPeriod = L"5";
    r->sPage = L"1-20";
    r->sETitle = L"Automatic recognition of citations in scholarly literature based on deep learning";
    r->sLCID = L"2052";
    return r;
}

// DoModal to the first paint and back: the dialog is painted inside its loop, then cancelled.
void BM_OpenEditorUntilPainted(benchmark::State& state) {
    HWND owner = bench_modal::HeadlessOwner();
    const auto record = Journal();
    for (auto _ : state) {
        wordlink::CEditCitation dialog;
        dialog.SetLiterature(record);
        bench_modal::OpenUntilPainted([&] { dialog.DoModal(owner); });
    }
}
BENCHMARK(BM_OpenEditorUntilPainted)->Unit(benchmark::kMillisecond);

// Journal and book in turn: each change rebuilds and re-measures every row.
void BM_TypeChangeRebuild(benchmark::State& state) {
    HWND owner = bench_modal::HeadlessOwner();
    wordlink::CEditCitation dialog;
    dialog.SetLiterature(Journal());
    bench_modal::WithModal([&] { dialog.DoModal(owner); }, [&](HWND d) {
        HWND types = GetDlgItem(d, wordlink::CEditCitation::kTypeListId);
        int position = 2;
        for (auto _ : state) {
            position = position == 2 ? 6 : 2;
            SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(wordlink::CEditCitation::kTypeListId, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(types));
        }
        state.counters["rows"] = static_cast<double>(dialog.Grid().GetRowCount());
    });
}
BENCHMARK(BM_TypeChangeRebuild)->Unit(benchmark::kMillisecond);

void BM_MeasureRowHeight(benchmark::State& state) {
    HWND owner = bench_modal::HeadlessOwner();
    wordlink::CSelectLiterDlg dialog;
    std::wstring preview;
    while (preview.size() < 2000) preview += L"张三, 李四. 深度学习综述[J]. 计算机学报, 2020, 43(5): 1-20. Smith J. Deep learning. ";
    preview.resize(2000);
    for (int i = 0; i < 20; ++i)
        dialog.m_vecCandidates.push_back({nullptr, L"C:\\学习单元\\文件夹" + std::to_wstring(i), preview});
    bench_modal::WithModal([&] { dialog.DoModal(owner); }, [&](HWND) {
        int height = 0;
        for (auto _ : state) benchmark::DoNotOptimize(height = dialog.MeasureRowHeight());
        state.counters["height"] = height;
    });
}
BENCHMARK(BM_MeasureRowHeight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
