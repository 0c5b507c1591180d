// Compare reading over two records whose full texts are 300-page PDFs, read from the running
// data server, headless, in a 900 x 600 window. Target: CompareLiterature with the two entries
// until both panes have drawn their page 1, at most 600 ms.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ReadCompare.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

constexpr int kPages = 300;
const std::wstring kUser = L"bench";
LiteratureStructList g_entries;

// Two records in one folder, each with its own 300-page PDF filed where the server keeps it.
bool Prepare(ISwitchboard& sb) {
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"对比";
    if (sb.AddVun(unit, kUser, 0, 1) != 0) return false;
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"全文";
    folder->sParentGuid = unit->sVunGuid;
    folder->sVunGuid = unit->sVunGuid;
    if (sb.AddCategory(folder, unit->sVunGuid, kUser, 1) != 0) return false;
    RecordList<SLiteratureInfo> records;
    for (int i = 0; i < 2; ++i) {
        const std::string source = std::string(getenv("VEMO_ROOT")) + "/source" + std::to_string(i) + ".pdf";
        if (!pdf::WriteTextPdf(source, kPages, pdf::kA4Width, pdf::kA4Height)) return false;
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"三百页的全文之" + std::to_wstring(i + 1);
        r->sPath = vemo::text::Utf8ToWide(source);
        records.push_back(r);
    }
    if (sb.AddMultiLiterature(records, unit->sVunGuid, kUser, folder->sCategoryGuid, 0) != 0) return false;
    RecordList<SLiteratureListInfo> rows;
    if (sb.GetLiteratureListInfo(rows, unit->sVunGuid, kUser, folder->sCategoryGuid) != 0 || rows.size() != 2)
        return false;
    for (const auto& row : rows) {
        auto entry = std::make_shared<SLiteratureStruct>();
        entry->sVunGuid = unit->sVunGuid;
        if (sb.GetLiteratureInfo(entry->spLiterature, unit->sVunGuid, kUser, row->sLiterGuid, -1, -1) != 0 ||
            !entry->spLiterature)
            return false;
        std::string filed = vemo::text::WideToUtf8(entry->spLiterature->sPath);
        std::replace(filed.begin(), filed.end(), '\\', '/');
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(filed).parent_path(), ec);
        const std::string source = std::string(getenv("VEMO_ROOT")) + "/source" + std::to_string(g_entries.size()) + ".pdf";
        if (filed != source && !std::filesystem::copy_file(source, filed, std::filesystem::copy_options::overwrite_existing, ec))
            return false;
        g_entries.push_back(entry);
    }
    return true;
}

void Draw(CReadCompareLiterature& pane) {
    HWND reader = GetWindow(pane.ReaderHost(), GW_CHILD);
    UpdateWindow(reader ? reader : pane.ReaderHost());
}

void CompareUntilBothFirstPagesAreDrawn(benchmark::State& state) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"CompareBenchTop";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr,
                               nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    bool opened = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<View::CReadCompareSplit>();
        view->CreateWindowIn(top, RECT{0, 0, 900, 600});
        state.ResumeTiming();
        view->CompareLiterature(g_entries);
        Draw(view->Left());
        Draw(view->Right());
        state.PauseTiming();
        opened = opened && view->Left().Opened() && view->Right().Opened();
        view.reset();
        state.ResumeTiming();
    }
    if (!opened) state.SkipWithError("a full text did not open");
    DestroyWindow(top);
}

BENCHMARK(CompareUntilBothFirstPagesAreDrawn)->Name("Compare/2x300pages")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault(
        "compare", argc, argv,
        [](VaultWithSwitchboard& vault) {
            ZySysUser::Instance().SetUser(kUser);
            RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
            if (!Prepare(vault.sb())) {
                std::fprintf(stderr, "the records and their full texts could not be stored\n");
                return false;
            }
            INetCourier::Initialize();
            vemo::lumio::InstallReaderEngine();
            return true;
        },
        [] { INetCourier::Uninitialize(); });
}
