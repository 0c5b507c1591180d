// Restoring 1,000 items of the literature recycle bin, pasting 1,000 copied records into a
// folder of the list and 500 onto a folder of the tree, as the progress window's worker runs
// them, against the real data server. The
// counters give the time per item (the operations' own share and the data server's requests).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Code/VemoLumio/Views/PasteOperations.h"
#include "Code/VemoLumio/Views/RecycleOperations.h"
#include "bench/BenchOverVault.h"

namespace {

constexpr int kItems = 1000;
const std::wstring kUser = L"bench";
ISwitchboard* g_sb = nullptr;
std::wstring g_unit, g_source;
std::vector<std::wstring> g_records;
int g_folders = 0;

SBatchContext Ctx() { return SBatchContext{*g_sb, kUser, [](int, int) { return 0; }, nullptr}; }

std::wstring NewFolder(const std::wstring& name) {
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = name;
    folder->sVunGuid = g_unit;
    folder->sParentGuid = g_unit;
    return g_sb->AddCategory(folder, g_unit, kUser, 0) == 0 ? folder->sCategoryGuid : L"";
}

void BM_RestoreThousandBinItems(benchmark::State& state) {
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every record of the source folder into the bin.
        if (g_sb->DeleteMultiLiterature(g_records, g_unit, kUser, g_source, 1) != 0) {
            state.SkipWithError("the records could not be put into the bin");
            return;
        }
        RecordList<STrash> bin;
        g_sb->GetMultiRecycleInfo(bin, g_unit, kUser, -1);
        GridKeyMap selection;
        for (const auto& t : bin) selection[g_unit].insert(t->nType == 1 ? t->sCategoryLiteraGuid : t->sCategoryGuid);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const SBatchOutcome out = RestoreSelected(Ctx(), selection);
        spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (out.done != kItems) {
            state.SkipWithError("not every item was restored");
            return;
        }
    }
    state.counters["per_item_ms"] = spent / (static_cast<double>(kItems) * state.iterations());
}
BENCHMARK(BM_RestoreThousandBinItems)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PasteThousandRecords(benchmark::State& state) {
    double spent = 0;
    ClipBrdItems items;
    for (const auto& r : g_records) {
        auto e = std::make_shared<SClipBrdData>();
        e->sLiterGuid = r;
        e->sFolderGuid = g_source;
        e->nType = 4;
        e->sVunGuid = g_unit;
        items.push_back(e);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring target = NewFolder(L"粘贴" + std::to_wstring(++g_folders));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const SPasteResult out = PasteLiterature(Ctx(), items, g_unit, target);
        spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (out.done != kItems) {
            state.SkipWithError("not every record was pasted");
            return;
        }
    }
    state.counters["per_item_ms"] = spent / (static_cast<double>(kItems) * state.iterations());
}
BENCHMARK(BM_PasteThousandRecords)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The tree's paste (operation 7) of 500 copied records onto a folder: the whole paste, which
// the navigation tree's "粘贴" runs, in real time (target: 3 s).
void BM_TreePasteFiveHundredRecords(benchmark::State& state) {
    ClipBrdItems items;
    for (size_t i = 0; i < 500 && i < g_records.size(); ++i) {
        auto e = std::make_shared<SClipBrdData>();
        e->sLiterGuid = g_records[i];
        e->sFolderGuid = g_source;
        e->nType = 4;
        e->sVunGuid = g_unit;
        items.push_back(e);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring target = NewFolder(L"树粘贴" + std::to_wstring(++g_folders));
        state.ResumeTiming();
        const SPasteResult out = PasteItems(Ctx(), items, g_unit, target, [](const std::wstring&) { return kClashMerge; });
        if (out.done != static_cast<int>(items.size())) {
            state.SkipWithError("not every record was pasted");
            return;
        }
    }
}
BENCHMARK(BM_TreePasteFiveHundredRecords)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

bool Prepare(recordvault_test::VaultWithSwitchboard& vault) {
    g_sb = &vault.sb();
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"回收基准";
    if (g_sb->AddVun(unit, kUser, 0, 0) != 0) {
        std::fprintf(stderr, "the unit could not be made\n");
        return false;
    }
    g_unit = unit->sVunGuid;
    g_source = NewFolder(L"来源");
    RecordList<SLiteratureInfo> batch;
    for (int i = 0; i < kItems; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"记录" + std::to_wstring(i);
        r->sDOI = L"10.5555/recycle." + std::to_wstring(i);
        batch.push_back(r);
    }
    if (g_sb->AddMultiLiterature(batch, g_unit, kUser, g_source, 0) != 0 || batch.size() != static_cast<size_t>(kItems)) {
        std::fprintf(stderr, "the records could not be stored\n");
        return false;
    }
    for (const auto& r : batch) g_records.push_back(r->sLiterGuid);
    return true;
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("vemolumio-recycle", argc, argv, Prepare); }
