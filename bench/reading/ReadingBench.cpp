// The split reading view over a record whose full text is a 300-page PDF, read from the
// running data server, headless, in a 900 x 600 window. Targets:
//   showing the record (ShowItem) until page 1 is drawn                 at most 300 ms;
//   a page turn with its reading-progress bookkeeping, the page drawn     at most 50 ms;
//   a relayout of the view for a new size                                at most 10 ms;
//   pages turned without a pause for 10 s store the reading progress at most every 2 s:
//   requests, all that the turns sent, at most 12, as each store sends two (the progress and
//   the last-read entry): requests_per_2s at most 2.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "bench/ReadingRecords.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

constexpr int kPages = 300;
const std::wstring kUser = L"bench";
std::wstring g_unit, g_record;

bool Prepare(ISwitchboard& sb) {
    ReadingRecords records;
    if (!records.Begin(sb, kUser)) return false;
    g_unit = records.unit;
    g_record = records.Add(sb, L"三百页的全文", std::string(getenv("VEMO_ROOT")) + "/source.pdf",
                           [](const std::string& path) { return pdf::WriteTextPdf(path, kPages, pdf::kA4Width, pdf::kA4Height); });
    return !g_record.empty();
}

// A split reading view in a shown top-level window.
struct Host {
    HWND top = nullptr;
    std::unique_ptr<View::CViewSplitLiterature> split;
    std::shared_ptr<SItemData> item = std::make_shared<SItemData>();
    Host() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ReadingBenchTop";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr,
                              nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        item->nType = eItemLiterature;
        item->sVunGuid = g_unit;
        item->sObjGuid = g_record;
    }
    ~Host() {
        split.reset();
        DestroyWindow(top);
    }
    void Make() {
        split = std::make_unique<View::CViewSplitLiterature>();
        HWND h = split->Create(top);
        MoveWindow(h, 0, 0, 900, 600, TRUE);
        ShowWindow(h, SW_SHOW);
    }
    View::CViewLiterature& View() { return split->Reading(); }
    // The reader's pages painted (the control's window inside the host).
    void Draw() {
        HWND reader = GetWindow(View().ReaderHost(), GW_CHILD);
        UpdateWindow(reader ? reader : View().ReaderHost());
    }
};

bool Opened(benchmark::State& state, View::CViewLiterature& v) {
    if (v.IsOpened() && v.PageCount() == kPages) return true;
    state.SkipWithError("the record's full text did not open");
    return false;
}

void ShowItemUntilPageOneIsDrawn(benchmark::State& state) {
    Host host;
    for (auto _ : state) {
        state.PauseTiming();
        host.split.reset();
        host.Make();
        state.ResumeTiming();
        host.split->ShowItem(host.item, 0);
        host.Draw();
    }
    Opened(state, host.View());
}

// The record shown and opened at page 1, drawn; false (the state told) when it did not open.
bool OpenAtPageOne(benchmark::State& state, Host& host) {
    host.Make();
    host.split->ShowItem(host.item, 0);
    if (!Opened(state, host.View())) return false;
    host.View().OnPageRequest(1, CLiteratureToolBar::kJumpToPage);
    host.Draw();
    return true;
}

void PageTurn(benchmark::State& state) {
    Host host;
    if (!OpenAtPageOne(state, host)) return;
    View::CViewLiterature& v = host.View();
    for (auto _ : state) {
        const bool back = v.CurrentPage() >= kPages;
        v.OnPageRequest(0, back ? CLiteratureToolBar::kFirstPage : CLiteratureToolBar::kNextPage);
        host.Draw();
    }
}

void ProgressWhileTurningPages(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Host host;
    if (!OpenAtPageOne(state, host)) return;
    View::CViewLiterature& v = host.View();
    uint64_t requests = 0, turns = 0;
    double seconds = 0;
    for (auto _ : state) {
        const uint64_t before = ISwitchboard::RequestsSent();
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(10)) {
            const bool back = v.CurrentPage() >= kPages;
            v.OnPageRequest(0, back ? CLiteratureToolBar::kFirstPage : CLiteratureToolBar::kNextPage);
            host.Draw();
            ++turns;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        requests += ISwitchboard::RequestsSent() - before;
    }
    state.counters["turns"] = static_cast<double>(turns);
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["requests_per_2s"] = seconds > 0 ? static_cast<double>(requests) * 2.0 / seconds : 0;
}

void RelayoutForANewSize(benchmark::State& state) {
    Host host;
    host.Make();
    host.split->ShowItem(host.item, 0);
    View::CViewLiterature& v = host.View();
    if (!Opened(state, v)) return;
    int width = 900;
    for (auto _ : state) {
        width = width == 900 ? 880 : 900;
        v.Relayout(width, 570);
    }
}

BENCHMARK(ShowItemUntilPageOneIsDrawn)->Name("ShowItem/300pages")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PageTurn)->Name("PageTurn/300pages")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProgressWhileTurningPages)
    ->Name("ProgressWhileTurningPages/10s")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RelayoutForANewSize)->Name("Relayout/300pages")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault(
        "reading", argc, argv,
        [](VaultWithSwitchboard& vault) {
            ZySysUser::Instance().SetUser(kUser);
            RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
            if (!Prepare(vault.sb())) {
                std::fprintf(stderr, "the record and its full text could not be stored\n");
                return false;
            }
            INetCourier::Initialize();
            vemo::lumio::InstallReaderEngine();
            return true;
        },
        [] { INetCourier::Uninitialize(); });
}
