// The add-in's style commands in the word processor against the data server: a document of 300
// citation fields citing 200 records, each command a whole run of wordhost (load, command, end)
// less the mean of the runs that only load and end:
//   ChangeStyle to the built-in "APA" through the change-style dialog (the style applied, every
//   mark rewritten as an author-year mark, the list rebuilt in the style's order);
//   RemoveFormat (the copy made from the document's live content and every field of the add-in
//   in it unlinked).
// Targets: ChangeStyle <= 1 s, RemoveFormat <= 300 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Path.h"
#include "bench/BenchOverVault.h"
#include "bench/WordLinkDocument.h"
#include "bench/BuildFolders.h"

namespace {

namespace fs = std::filesystem;
namespace rv = recordvault_test;

const std::wstring kUser = L"基准用户";
constexpr int kCited = 200, kFields = 300;

struct State {
    fs::path root, bin, doc;
    std::wstring unit;
    std::vector<std::wstring> guids;
    double openOnly = 0;  // seconds
};
State g;

using wordlink_bench::Q;
using wordlink_bench::Shell;

// The centre of a control of the change-style dialog as host-wordlink-dialog dumps it.
std::string ClickControl(const std::string& id) {
    std::string out;
    Shell("unset VEMO_UI_SCRIPT; " + Q((g.bin.parent_path() / "test-bin" / "host-wordlink-dialog").string()) + " changestyle --dump 2>/dev/null", &out);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string c; std::getline(cells, c, '\t');) f.push_back(c);
        int l = 0, t = 0, r = 0, b = 0;
        if (f.size() >= 4 && f[0] == "control" && f[1] == id && std::sscanf(f[3].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) == 4)
            return "click " + std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2) + "\n";
    }
    return "";
}

bool Prepare(rv::VaultWithSwitchboard& vault) {
    g.root = getenv("VEMO_ROOT");
    g.bin = vemo::bench::ProductBin();
    g.doc = g.root / "bench.docx";
    if (!wordlink_bench::PlaceAddIn(g.root, g.bin) || !wordlink_bench::SeedLibrary(*vault.get(), kUser, kCited, &g.unit, &g.guids))
        return false;
    // The shipped styles where the installation lays them down.
    const fs::path styles = g.root / "Documents/Ostar/Vemo Lumio/DefaultStyle";
    fs::create_directories(styles);
    for (const char* name : {"国标7714-2005.els", "Vemo标准样式.els", "APA.els"})
        fs::copy_file(vemo::platform::NativePath(citeforge::DefaultStylePath(vemo::text::Utf8ToWide(name))), styles / name);
    if (!wordlink_bench::MakeDocument(g.doc, g.unit, g.guids, kFields, kCited, nullptr)) {
        std::fprintf(stderr, "the document cannot be made\n");
        return false;
    }
    // "APA", the third entry of the built-in list, then OK; and the plain copy's question.
    std::ofstream(g.root / "apa.txt") << ClickControl("240") << "key Down\nkey Down\nkey Return\n" << ClickControl("1");
    std::ofstream(g.root / "yes.txt") << "answer IDYES\n";
    return true;
}

// One wordhost run over the document; its wall time in seconds.
double HostRun(const std::string& commands, const std::string& script = "") {
    return wordlink_bench::HostSeconds(g.bin, g.root, g.doc, commands, script);
}

// The dump lines of a saved document containing `part`.
int LinesWith(const fs::path& file, const std::string& part) {
    std::vector<std::string> lines;
    std::string error;
    vemo::platform::word::DumpFile(file.wstring(), false, &lines, &error);
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

void BM_OpenOnly(benchmark::State& state) {
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double t = HostRun("");
        state.SetIterationTime(t);
        total += t;
        ++runs;
    }
    g.openOnly = runs ? total / runs : 0;
}
BENCHMARK(BM_OpenOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChangeStyleToAuthorYear(benchmark::State& state) {
    // The change must have been made: the saved copy's marks are author-year marks.
    const fs::path changed = g.root / "changed.docx";
    HostRun("--press ChangeStyle --save " + Q(changed.string()), "apa.txt");
    const int marks = LinesWith(changed, "\"result\":\"(Smith");
    if (marks < kFields) state.SkipWithError("the style was not changed");
    state.counters["marks"] = marks;
    for (auto _ : state) state.SetIterationTime(std::max(0.0, HostRun("--press ChangeStyle", "apa.txt") - g.openOnly));
}
BENCHMARK(BM_ChangeStyleToAuthorYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RemoveFormat(benchmark::State& state) {
    // The copy must have been made: the saved copy holds no field of the add-in.
    const fs::path plain = g.root / "plain.docx";
    HostRun("--press RemoveFormat --save " + Q(plain.string()), "yes.txt");
    if (!fs::exists(plain) || LinesWith(plain, "ADDIN VemoSM.") != 0) state.SkipWithError("no plain copy was made");
    for (auto _ : state) state.SetIterationTime(std::max(0.0, HostRun("--press RemoveFormat", "yes.txt") - g.openOnly));
}
BENCHMARK(BM_RemoveFormat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("wordlink_style_commands", argc, argv, Prepare); }
