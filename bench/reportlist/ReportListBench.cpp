// The report list view reading a report list file of 1,000 entries (every second document on
// disk, so each row asks for its file's times and size) and showing the rows headless in a
// 900 x 600 view host. Target: reading and showing the list at most 50 ms. Decoding the file
// alone is measured too.
//
// The view's sync folder comes from the data server's client, which runs under a temporary
// VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewThesisProposalList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;

namespace {

constexpr int kEntries = 1000;
const std::wstring kUser = L"bench";
std::vector<BYTE> g_bytes;

bool Prepare() {
    const std::filesystem::path docs = std::filesystem::path(std::getenv("VEMO_ROOT")) / "reports";
    std::filesystem::create_directories(docs);
    std::vector<SReportEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
        const std::filesystem::path p = docs / ("report" + std::to_string(i) + ".docx");
        if (i % 2 == 0) std::ofstream(p, std::ios::binary) << "report";
        entries.push_back({vemo::text::Utf8ToWide(p.string()), 0});
    }
    g_bytes = ReportList::Encode(entries);
    return ReportList::WriteFileBytes(ReportList::FilePath(kUser), g_bytes.data(), g_bytes.size());
}

void DecodeFile(benchmark::State& state) {
    for (auto _ : state) {
        SReportList list = ReportList::Decode(g_bytes.data(), g_bytes.size());
        benchmark::DoNotOptimize(list);
    }
}

void ShowReportList(benchmark::State& state) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"ReportListBenchTop";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr,
                               nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    {
        CWndContainer container;
        container.Create(top, RECT{0, 0, 900, 600});
        auto item = std::make_shared<SItemData>();
        item->nType = eItemThesisReport;
        View::CViewThesisProposalList* view = nullptr;
        for (auto _ : state) {
            container.ShowView(item.get(), nullptr);
            view = dynamic_cast<View::CViewThesisProposalList*>(container.CurrentView().get());
            if (view) UpdateWindow(view->GetHwnd());
        }
        if (!view || view->GridView()->GetItemCount() != kEntries) state.SkipWithError("the entries are not in the list");
    }
    DestroyWindow(top);
}

BENCHMARK(DecodeFile)->Name("DecodeFile/1000")->Unit(benchmark::kMicrosecond);
BENCHMARK(ShowReportList)->Name("ShowReportList/1000")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault(
        "reportlist", argc, argv,
        [](VaultWithSwitchboard&) {
            ZySysUser::Instance().SetUser(kUser);
            RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
            if (!Prepare()) {
                std::fprintf(stderr, "the report list file could not be written\n");
                return false;
            }
            INetCourier::Initialize();
            return true;
        },
        [] { INetCourier::Uninitialize(); });
}
