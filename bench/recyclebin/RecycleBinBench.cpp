// The literature bin of a user with 1,000 items over 5 units (200 records each, every tenth
// with a full-text path), read from the running data server and shown headless in a 900 x 600
// view host. Target: showing the bin (ShowItem: the units, each unit's bin, every item's
// record or folder, the rows) at most 1 s, the records read in batches: requests, the number
// one showing sends, stays far below the 1,000 rows.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewRecycle.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;

namespace {

// Both constants shape the data and the final check, so 5 * 200 = 1,000 rows are expected when
// either Prepare or the check runs.
constexpr int kUnits = 5, kPerUnit = 200;
const std::wstring kUser = L"bench";

// Fills the bin through the switchboard alone: each unit gets one folder and its records, and then
// all those records are deleted in one call. The first nonzero result ends it with false, and what
// was added by then stays.
bool Prepare(ISwitchboard& sb) {
    for (int u = 0; u < kUnits; ++u) {
        auto unit = std::make_shared<SVunInfo>();
        unit->sVunName = L"单元" + std::to_wstring(u + 1);
        if (sb.AddVun(unit, kUser, 0, 1) != 0) return false;
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = L"文献夹";
        f->sParentGuid = unit->sVunGuid;
        f->sVunGuid = unit->sVunGuid;
        if (sb.AddCategory(f, unit->sVunGuid, kUser, 1) != 0) return false;
        RecordList<SLiteratureInfo> records;
        for (int i = 0; i < kPerUnit; ++i) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = L"回收站里的记录 " + std::to_wstring(u) + L"-" + std::to_wstring(i);
            // The number runs on across units, so no two records share a DOI: unit 2, record 5
            // gives 2 * 200 + 5 = 405.
            r->sDOI = L"10.9000/" + std::to_wstring(u * kPerUnit + i);
            // Multiples of 20 get .caj and the other multiples of 10 get .pdf: record 0 has
            // file0.caj, record 10 has file10.pdf. That makes 20 paths in a unit, ten of each
            // kind.
            if (i % 10 == 0) r->sPath = L"C:\\docs\\file" + std::to_wstring(i) + (i % 20 ? L".pdf" : L".caj");
            records.push_back(r);
        }
        if (sb.AddMultiLiterature(records, unit->sVunGuid, kUser, f->sCategoryGuid, 0) != 0) return false;
        std::vector<std::wstring> guids;
        for (const auto& r : records)
            if (r) guids.push_back(r->sLiterGuid);
        // A null record was skipped above, so it shows up here as a short list and stops the run
        // before the delete.
        if (guids.size() != kPerUnit) return false;
        if (sb.DeleteMultiLiterature(guids, unit->sVunGuid, kUser, f->sCategoryGuid, 1) != 0) return false;
    }
    return true;
}

void ShowLiteratureBin(benchmark::State& state) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"RecycleBinBenchTop";
    // The benchmark library may call this function more than once. A repeated registration fails,
    // but the class from the first call still serves the windows below.
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CGlobalRes::Instance().SetMainWnd(frame);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr,
                               nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    {
        // The inner block ends the container's life before its parent window is destroyed. The
        // view pointer is borrowed from the container and must not be used past the block.
        CWndContainer container;
        container.Create(top, RECT{0, 0, 900, 600});
        auto item = std::make_shared<SItemData>();
        item->nType = eItemRecycleLiterature;
        View::CViewRecycleLiterature* view = nullptr;
        const uint64_t before = ISwitchboard::RequestsSent();
        for (auto _ : state) {
            container.ShowView(item.get(), nullptr);
            view = dynamic_cast<View::CViewRecycleLiterature*>(container.CurrentView().get());
            // UpdateWindow paints any pending area at once, so the painting counts in the
            // iteration's time.
            if (view) UpdateWindow(view->GetHwnd());
        }
        // The count starts after the container is made and is divided by the iterations: 60
        // requests over 3 showings would report 20.
        state.counters["requests"] = benchmark::Counter(static_cast<double>(ISwitchboard::RequestsSent() - before),
                                                        benchmark::Counter::kAvgIterations);
        if (!view || view->GridView()->GetItemCount() != kUnits * kPerUnit)
            state.SkipWithError("the bin's rows are not in the list");
    }
    DestroyWindow(top);
    // The global handle is cleared before the frame goes, so it never names a destroyed window.
    CGlobalRes::Instance().SetMainWnd(nullptr);
    DestroyWindow(frame);
}

BENCHMARK(ShowLiteratureBin)->Name("ShowLiteratureBin/1000")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault(
        "recyclebin", argc, argv,
        [](VaultWithSwitchboard& vault) {
            ZySysUser::Instance().SetUser(kUser);
            RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
            if (!Prepare(vault.sb())) {
                std::fprintf(stderr, "the bin could not be filled\n");
                return false;
            }
            INetCourier::Initialize();
            return true;
        },
        [] { INetCourier::Uninitialize(); });
}
