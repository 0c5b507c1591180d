// The file transfer window and the update check, headless.
// Targets: the window filled with 10,000 rows (each with the size of its file on disk) under
// 1 s (the data server's own read not included); CompareVersion on 10,000 pairs of version texts under 5 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "Code/VemoLumio/Frame/FileTransferDlg.h"
#include "Code/VemoLumio/Frame/UpdateCheck.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Base/Root.h"
#include "Platform/Window/Window.h"
#include "bench/BenchOverVault.h"

namespace {

void BM_FillTransferWindow(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::filesystem::path folder = std::filesystem::path(vemo::platform::RootDir()) / "transfer-files";
    std::filesystem::create_directories(folder);
    RecordList<SFileTransferInfo> records;
    for (int i = 0; i < rows; ++i) {
        auto r = std::make_shared<SFileTransferInfo>();
        r->nId = i + 1;
        r->nAdjunctType = i % 9;
        r->nErrorId = i % 11;
        r->sUserId = L"bench";
        const auto file = folder / ("file" + std::to_string(i) + ".pdf");
        if (i % 2 == 0) std::ofstream(file) << "content";  // half of the files exist
        r->sFilePath = file.wstring();
        r->sTransferTime = L"2026-01-02 03:04:05";
        r->sErrorMsg = L"(500)";
        records.push_back(std::move(r));
    }
    INetCourier::Initialize();
    {
        CFileTransferDlg dlg;
        HWND h = dlg.Create(nullptr);
        if (!h) {
            state.SkipWithError("the window cannot be made");
        } else {
            for (auto _ : state) {
                dlg.ShowRecords(records);
                benchmark::DoNotOptimize(dlg.RowCount());
            }
            DestroyWindow(h);
        }
    }
    INetCourier::Uninitialize();
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FillTransferWindow)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CompareVersion(benchmark::State& state) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (int i = 0; i < 10000; ++i)
        pairs.emplace_back(L"4.0." + std::to_wstring(i % 97) + L"." + std::to_wstring(i), L"4.0." + std::to_wstring(i % 89));
    for (auto _ : state) {
        int sum = 0;
        for (const auto& [a, b] : pairs) sum += CompareVersion(a, b);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}
BENCHMARK(BM_CompareVersion)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault(
        "vemolumio-transfer", argc, argv, [](recordvault_test::VaultWithSwitchboard&) { return true; });
}
