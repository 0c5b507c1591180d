// The unit updater's unit-file work on a keyed unit of 10,000 literature and 10,000 notes:
// Init up to the owner check with the four loaders, the literature loader alone, Init on a
// unit that needs nothing, and the command-line codec; the upgrade of a version-1 unit and the
// GUID step (to version 14) on 10,000 literature and notes; and the import of 1,000 literature
// and 1,000 notes into a running data server (the pauses at 0 throughout).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "Code/UnitRefresh/OldUnit.h"
#include "Code/UnitRefresh/VunDB.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Common/UnitLayout/UnitCommand.h"
#include "Common/UnitLayout/UnitLayout.h"
#include "bench/BenchInRoot.h"
#include "tests/harness/VaultWithSwitchboard.h"

namespace fs = std::filesystem;
using namespace vemo::unitrefresh;

namespace {

constexpr int kRows = 10000;
std::string g_template;  // the keyed unit, never prepared
std::string g_prepared;  // the same unit once prepared

bool MakeUnit(const std::string& path) {
    vemo::db::CipherDb db;
    if (!db.Open(fs::path(path).wstring(), kUnitFileKey)) return false;
    for (const VunTableLayout& t : VunLayout())
        for (const char* sql : t.statements)
            if (!db.Exec(sql)) return false;
    if (!db.Exec("insert into VersionInfo (ID, VersionNum, VunId, FileType) values (1, 16, "
                 "'0123456789ABCDEF0123456789ABCDEF', 'vun');"))
        return false;
    db.Begin();
    auto lit = db.Prepare("insert into LiteraInfo (pkid, DOI, Title, Author, FilePath, DataType, LiterGuid) "
                          "values (?1, ?2, ?3, 'An Author', ?4, 5, ?2);");
    auto note = db.Prepare("insert into NoteContent (ID, TypeID, Title, Content, PosID, LiterGuid) "
                           "values (?1, 1, ?2, 'some note text', ?3, ?4);");
    for (int i = 1; i <= kRows; ++i) {
        const std::wstring n = std::to_wstring(i);
        lit.Reset();
        lit.Bind(1, static_cast<int64_t>(i)).Bind(2, L"DOI" + n).Bind(3, L"Title " + n).Bind(4, L"/none/" + n + L".pdf");
        if (!lit.Run()) return false;
        note.Reset();
        note.Bind(1, static_cast<int64_t>(i)).Bind(2, L"Note " + n).Bind(3, L"pos" + n).Bind(4, L"DOI" + n);
        if (!note.Run()) return false;
    }
    return db.Commit();
}

std::string Copy(const std::string& from, const char* name) {
    const std::string to = (fs::path(from).parent_path() / name).string();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to;
}

void InitAndLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string unit = Copy(g_template, "init-load.vun");
        state.ResumeTiming();
        CVunDB vun;
        vun.SetImport(false);
        if (vun.Init(fs::path(unit).wstring(), L"", L"alice", {}) != 0) state.SkipWithError("Init failed");
        if (!vun.FillLiteratureFolder() || !vun.FillLiteratureInfo() || !vun.FillNoteInfo() ||
            !vun.FillWebLiteratureInfo())
            state.SkipWithError("a loader failed");
    }
}
BENCHMARK(InitAndLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void LoadLiterature(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string unit = Copy(g_prepared, "load.vun");
        CVunDB vun;
        std::string why;
        if (!vun.OpenPrepared(fs::path(unit).wstring(), why)) state.SkipWithError(why.c_str());
        state.ResumeTiming();
        if (!vun.FillLiteratureInfo() || vun.Literature().size() != kRows) state.SkipWithError("load failed");
    }
}
BENCHMARK(LoadLiterature)->Unit(benchmark::kMillisecond)->Iterations(3);

void InitNothingToDo(benchmark::State& state) {
    const std::string unit = Copy(g_prepared, "ready.vun");
    for (auto _ : state) {
        CVunDB vun;
        vun.SetImport(false);
        if (vun.Init(fs::path(unit).wstring(), L"", L"alice", {}) != 0) state.SkipWithError("Init failed");
    }
}
BENCHMARK(InitNothingToDo)->Unit(benchmark::kMillisecond);

void CommandCodec(benchmark::State& state) {
    const std::wstring path = L"/home/someone/学习单元/" + std::wstring(2000, L'x') + L" & <unit>.vun";
    size_t bytes = 0;
    for (auto _ : state) {
        const std::wstring line = UnitImportCommand(path);
        auto back = ReadUnitImportCommand(line);
        benchmark::DoNotOptimize(back);
        bytes += line.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(CommandCodec);

// The upgrade of an old unit of 10,000 literature (each with a note): from version 1 to 16, and
// the GUID step alone (a unit of version 13, the steps to 14, 15 and 16), per row.
void Upgrade(benchmark::State& state) {
    const int from = static_cast<int>(state.range(0));
    std::string error;
    const std::string old = (fs::path(g_template).parent_path() / ("old" + std::to_string(from) + ".vun")).string();
    if (!WriteOldUnit(fs::path(old).wstring(), from, error, kRows)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string unit = Copy(old, "upgrade.vun");
        state.ResumeTiming();
        CVunDB vun;
        vun.SetImport(false);
        vun.SetPaceMs(0);
        if (vun.Init(fs::path(unit).wstring(), L"", L"alice", {}) != 0) state.SkipWithError("Init failed");
    }
    state.counters["rows"] = 2 * kRows;
    state.counters["per_row"] = benchmark::Counter(2.0 * kRows * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Upgrade)->Arg(1)->Arg(13)->Unit(benchmark::kMillisecond)->Iterations(2);

// 1,000 literature and 1,000 notes imported as a new unit of a running data server.
recordvault_test::VaultWithSwitchboard* g_vault = nullptr;
void Import(benchmark::State& state) {
    if (!g_vault) {
        state.SkipWithError("no data server");
        return;
    }
    std::string error;
    const fs::path folder = fs::path(g_template).parent_path();
    const std::string old = (folder / "import-source.vun").string();
    if (!WriteOldUnit(fs::path(old).wstring(), 15, error, 1000 - 6)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        CVunDB prepare;
        prepare.SetImport(false);
        prepare.Init(fs::path(old).wstring(), L"", L"alice", {});
    }
    const uint64_t before = ISwitchboard::RequestsSent();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string unit = Copy(old, ("import" + std::to_string(++round) + ".vun").c_str());
        state.ResumeTiming();
        CVunDB vun;
        vun.SetPaceMs(0);
        if (vun.Init(fs::path(unit).wstring(), L"", L"alice", {}) != 0) state.SkipWithError("the import failed");
    }
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(ISwitchboard::RequestsSent() - before),
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, [](const std::string& root) {
        g_template = root + "/template.vun";
        if (!MakeUnit(g_template)) {
            std::fprintf(stderr, "the unit of %d literature cannot be made\n", kRows);
            return false;
        }
        g_prepared = Copy(g_template, "prepared.vun");
        CVunDB vun;
        vun.SetImport(false);
        if (vun.Init(fs::path(g_prepared).wstring(), L"", L"alice", {}) != 0) return false;
        vun.FillLiteratureInfo();
        static recordvault_test::VaultWithSwitchboard vault;
        std::string why;
        if (vault.Start(root, &why)) g_vault = &vault;
        else std::fprintf(stderr, "%s\n", why.c_str());
        return true;
    });
}
