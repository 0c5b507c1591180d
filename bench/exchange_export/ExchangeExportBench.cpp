// Citation text of 1,000 records by the default style: the records of a folder read from the
// running data server through the data middle layer, each formatted into a numbered entry.
// Target: at most 200 ms per export, the reads included.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Code/CiteForge/Exchange/ReferenceParser.h"
#include "Code/CiteForge/Transfer/ReferenceExport.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"bench";
std::wstring g_unit, g_folder;

bool Prepare(ISwitchboard& sb) {
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"导出";
    if (sb.AddVun(unit, kUser, 0, 1) != 0) return false;
    g_unit = unit->sVunGuid;
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"千条";
    folder->sParentGuid = g_unit;
    folder->sVunGuid = g_unit;
    if (sb.AddCategory(folder, g_unit, kUser, 1) != 0) return false;
    g_folder = folder->sCategoryGuid;
    RecordList<SLiteratureInfo> records;
    for (int i = 0; i < 1000; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        const std::wstring n = std::to_wstring(i);
        const bool chinese = i % 2 == 0;
        r->sTitle = (chinese ? L"引文格式化的记录" : L"A record for the citation text ") + n;
        r->sAuthors = chinese ? L"张三;李四;王五;" : L"Smith, John;Doe, Jane;Roe, Richard;Poe, Edgar;";
        r->sSource = chinese ? L"计算机学报" : L"Journal of Informetrics";
        r->sStyle = std::to_wstring(1 + i % 11);
        r->sYear = std::to_wstring(1980 + i % 40);
        r->sVolume = std::to_wstring(i % 30);
        r->sPeriod = std::to_wstring(i % 12);
        r->sPage = std::to_wstring(i) + L"-" + std::to_wstring(i + 12);
        r->sPublisher = L"科学出版社";
        r->sPubLocate = L"北京";
        r->sLCID = chinese ? L"2052" : L"1033";
        r->sDOI = L"10.8000/" + n;
        records.push_back(r);
    }
    return sb.AddMultiLiterature(records, g_unit, kUser, g_folder, 0) == 0;
}

void CitationText(benchmark::State& state) {
    citeforge::CReferenceExport exporter(ISwitchboard::Instance(), kUser);
    exporter.SetExportSource(g_unit, g_folder, {}, 0, 3);
    exporter.LoadDefaultStyle();
    for (auto _ : state) {
        const std::wstring text = exporter.BuildExportText(3, eRefFormatCitationText);
        benchmark::DoNotOptimize(text.data());
        if (exporter.RecordsWritten() != 1000) return state.SkipWithError("records are missing");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(CitationText)->Name("CitationText/1000")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("exchange-export", argc, argv, [](VaultWithSwitchboard& vault) {
        if (Prepare(vault.sb())) return true;
        std::fprintf(stderr, "the records could not be stored\n");
        return false;
    });
}
