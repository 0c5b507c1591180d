// The add-in's editing commands in the word processor against a data server of 10,000 records:
// a document of 300 citation fields citing 200 of them. Measured, each as a whole run of
// wordhost (load, command, end) against a run that only loads and ends:
//   UpdateRef (the library's 10,000 records fetched and matched, every field rewritten, the
//   list rebuilt: at most 500 ms beyond the loading run, printed beside it), with the data
//   server's own share measured apart (LibraryRequests: the same requests from this process,
//   with the data server's processor time for them);
//   EditRef in place (one record's title changed through the dialogs in a document the run has
//   just numbered) against the numbering run alone;
//   InsertReferences of 20 DOIs into the running word processor, called from this process
//   across the automation boundary.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/WordLinkX64/CitationData.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"
#include "bench/BenchOverVault.h"
#include "bench/ProcessCpu.h"
#include "bench/WordLinkDocument.h"
#include "bench/BuildFolders.h"

namespace {

namespace fs = std::filesystem;
namespace rv = recordvault_test;
using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;
using vemo::platform::word::InvokeByName;

const std::wstring kUser = L"基准用户";
constexpr int kLibrary = 10000, kCited = 200, kFields = 300;

struct State {
    fs::path root, bin, doc;
    std::wstring unit;
    std::vector<std::wstring> guids, dois;
    long firstFieldEnd = 0;
    std::string editScript;
    pid_t server = 0;
};
State g;

using wordlink_bench::Q;
using wordlink_bench::Shell;

// The centre of a control or list row of a host-wordlink-dialog dump ("control ID" / "row ID N").
std::map<std::string, std::pair<int, int>> DialogPoints(const std::string& args) {
    std::string out;
    Shell("unset VEMO_UI_SCRIPT; " + Q((g.bin.parent_path() / "test-bin" / "host-wordlink-dialog").string()) + " " + args + " --dump 2>/dev/null", &out);
    std::map<std::string, std::pair<int, int>> points;
    std::map<std::string, std::vector<int>> lists;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string c; std::getline(cells, c, '\t');) f.push_back(c);
        if (f.size() < 4) continue;
        int l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(f[3].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) continue;
        if (f[0] == "control") {
            lists[f[1]] = {l, t};
            points.emplace("control " + f[1], std::make_pair((l + r) / 2, (t + b) / 2));
            // A field grid's first row (the record's title), below its header.
            points.emplace("first " + f[1], std::make_pair(l + 150, t + 30));
        } else if (f[0] == "row" && lists.count(f[1])) {
            points.emplace("row " + f[1] + " " + f[2], std::make_pair(lists[f[1]][0] + 2 + 60, lists[f[1]][1] + 2 + (t + b) / 2));
        }
    }
    return points;
}

std::string Click(const std::map<std::string, std::pair<int, int>>& p, const std::string& what, const char* how = "") {
    const auto it = p.find(what);
    if (it == p.end()) return "";
    return "click " + std::to_string(it->second.first) + " " + std::to_string(it->second.second) + (*how ? " " : "") + how + "\n";
}

bool Prepare(rv::VaultWithSwitchboard& vault) {
    g.root = getenv("VEMO_ROOT");
    g.server = vault.server().Pid();
    g.bin = vemo::bench::ProductBin();
    g.doc = g.root / "bench.docx";
    if (!wordlink_bench::PlaceAddIn(g.root, g.bin) || !wordlink_bench::SeedLibrary(*vault.get(), kUser, kLibrary, &g.unit, &g.guids))
        return false;
    for (int i = kCited; i < kCited + 20; ++i) g.dois.push_back(wordlink_bench::Record(i).sDOI);
    if (!wordlink_bench::MakeDocument(g.doc, g.unit, g.guids, kFields, kCited, &g.firstFieldEnd)) {
        std::fprintf(stderr, "the document cannot be made\n");
        return false;
    }
    // The edit: the first field's record, its title in the record dialog.
    const std::string field = "--docx " + Q(g.doc.string()) + " --field 2";
    const auto cite = DialogPoints("citations " + field), record = DialogPoints("record " + field);
    g.editScript = Click(cite, "row 249 0") + Click(cite, "control 3") + Click(record, "first 250") +
                   "key ctrl+a\ntype Edited title\n" + Click(record, "control 1") + Click(cite, "control 1");
    std::ofstream(g.root / "edit.txt") << g.editScript;
    return true;
}

// One wordhost run over the document; its wall time in seconds.
double HostRun(const std::string& commands, const std::string& script = "") {
    return wordlink_bench::HostSeconds(g.bin, g.root, g.doc, commands, script);
}

void BM_OpenOnly(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(HostRun(""));
}
BENCHMARK(BM_OpenOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpdateRef(benchmark::State& state) {
    // The floor of the same run: the word processor loading the document and ending.
    double open = 1e9, update = 1e9;
    for (int i = 0; i < 2; ++i) open = std::min(open, HostRun(""));
    for (auto _ : state) {
        const double seconds = HostRun("--press UpdateRef");
        update = std::min(update, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["open_only_ms"] = open * 1000;
    state.counters["beyond_loading_ms"] = (update - open) * 1000;
    state.counters["target_beyond_ms"] = 500;
}
BENCHMARK(BM_UpdateRef)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibraryRequests(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const double cpu0 = ProcessCpuMs(g.server);
    for (auto _ : state) {
        std::vector<std::shared_ptr<SVunInfo>> units;
        sb.GetAllVun(units, kUser, -1);
        size_t n = 0;
        for (const auto& u : units) {
            std::vector<std::shared_ptr<SLiteratureInfo>> records;
            sb.GetLiteratureOfCategory(records, u->sVunGuid, kUser, L"", -1, -1);
            n += records.size();
        }
        state.counters["records"] = static_cast<double>(n);
    }
    // The data server's processor time for one round of the requests.
    state.counters["server_cpu_ms"] = (ProcessCpuMs(g.server) - cpu0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LibraryRequests)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NumberedOnly(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(HostRun("--press UpdateRef --select " + std::to_string(g.firstFieldEnd - 1)));
}
BENCHMARK(BM_NumberedOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NumberedThenEditRefInPlace(benchmark::State& state) {
    // The edit must have been made: the saved document holds the new title.
    const fs::path edited = g.root / "edited.docx";
    HostRun("--press UpdateRef --select " + std::to_string(g.firstFieldEnd - 1) + " --press EditRef --save " + Q(edited.string()),
            "edit.txt");
    std::vector<std::string> lines;
    std::string error;
    vemo::platform::word::DumpFile(edited.wstring(), false, &lines, &error);
    int changed = 0;
    for (const auto& line : lines) changed += line.find("Edited title") != std::string::npos;
    if (changed < 2) state.SkipWithError("the record was not edited");
    state.counters["fields"] = changed;
    for (auto _ : state)
        state.SetIterationTime(HostRun("--press UpdateRef --select " + std::to_string(g.firstFieldEnd - 1) + " --press EditRef",
                                       "edit.txt"));
}
BENCHMARK(BM_NumberedThenEditRefInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertReferencesCrossProcess(benchmark::State& state) {
    const fs::path copy = g.root / "insert.docx";
    fs::copy_file(g.doc, copy, fs::copy_options::overwrite_existing);
    std::string xml = "<VunUuids><VunUuid id=\"" + vemo::text::WideToUtf8(g.unit) + "\">";
    for (const auto& d : g.dois) xml += "<DOI>" + vemo::text::WideToUtf8(d) + "</DOI>";
    xml += "</VunUuid></VunUuids>";
    const std::string host = "unset VEMO_UI_SCRIPT; " + Q((g.bin / "wordhost").string()) + " " + Q(copy.string()) +
                             " --select 2 --automation >/dev/null 2>&1 & echo $!";
    std::string pid;
    Shell(host, &pid);
    IDispatch* object = nullptr;
    for (int i = 0; i < 1500 && !object; ++i) {
        IDispatch* app = nullptr;
        if (SUCCEEDED(vemo::platform::com::GetRunningObject(L"Word.Application", &app)) && app) {
            VARIANT addIns = wordlink_bench::Call(app, L"COMAddIns");
            VARIANT addIn = wordlink_bench::Call(addIns.pdispVal, L"Item", {TextVariant(L"VemoReferenceAddinX64.Connect")});
            VARIANT obj = wordlink_bench::Call(addIn.pdispVal, L"Object");
            if (obj.vt == VT_DISPATCH && obj.pdispVal) object = obj.pdispVal;
            else VariantClear(&obj);
            VariantClear(&addIn);
            VariantClear(&addIns);
            app->Release();
        }
        if (!object) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!object) {
        state.SkipWithError("the word processor does not serve");
    } else {
        for (auto _ : state) {
            VARIANT result;
            VariantInit(&result);
            const HRESULT hr = InvokeByName(object, L"InsertReferences", DISPATCH_METHOD, {TextVariant(vemo::text::Utf8ToWide(xml))}, &result);
            if (FAILED(hr)) state.SkipWithError("InsertReferences failed");
            VariantClear(&result);
        }
        object->Release();
    }
    Shell("kill " + pid + " 2>/dev/null; wait " + pid + " 2>/dev/null");
}
BENCHMARK(BM_InsertReferencesCrossProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("wordlink_edit", argc, argv, Prepare); }
