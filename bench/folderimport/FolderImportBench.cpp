// The folder import's cost per file without its pause after each file (the import of a
// 200-file tree in this process, as the import window's worker runs it), and the export of the
// full texts of 500 selected records into an empty folder (one views-host run per iteration,
// its folder picker answered by a UI script).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/RecordVaultProcess.h"

namespace fs = std::filesystem;

namespace {

// Measures the folder import inside this process and the full-text export in a separate views
// program, both against one data server. The setup passed in main runs first: it creates the user,
// the unit and a folder of records whose files lie where the server expects them, and fills the
// globals used below. Each import gets a new source tree and a new target folder, and each export
// an empty output folder, so no iteration meets the results of another. File creation and counting
// are kept out of the library's timing.
std::string g_root, g_unit, g_folder;
ISwitchboard* g_sb = nullptr;
const std::wstring kUser = L"bench";
constexpr int kExported = 500;

// Makes a folder directly under the unit and returns the GUID that AddCategory fills in, or an
// empty string if the server refuses. It needs g_sb and g_unit to be set.
std::wstring NewFolder(const std::wstring& name) {
    auto f = std::make_shared<SLiteratureFolder>();
    f->sCategoryName = name;
    f->sParentGuid = vemo::text::Utf8ToWide(g_unit);
    f->nMask = -1;
    return g_sb->AddCategory(f, vemo::text::Utf8ToWide(g_unit), kUser, 1) == 0 ? f->sCategoryGuid : L"";
}

void BM_FolderImportPerFile(benchmark::State& state) {
    CGlobalRes& res = CGlobalRes::Instance();
    // Takes away the wait after each file, which would otherwise outweigh the work being measured.
    res.SetFolderImportPauseForTests(0);
    int run = 0, files = 0;
    double elapsedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = fs::path(g_root) / ("tree" + std::to_string(run));
        for (int i = 0; i < 200; ++i) {
            // Both remainders come from the same index, so only four leaf folders arise: d0/e0,
            // d1/e1, d2/e0 and d3/e1, with 50 files each.
            const fs::path sub = dir / ("d" + std::to_string(i % 4)) / ("e" + std::to_string(i % 2));
            fs::create_directories(sub);
            // Run and index go into both name and content, so no two files of the benchmark are
            // alike. The temporary stream closes at the end of the statement, so the file is
            // complete before the import reads it.
            std::ofstream(sub / ("f" + std::to_string(run) + "_" + std::to_string(i) + ".txt")) << "file " << run << i;
        }
        // The run number is raised only here, after the tree was named, so folder and tree of one
        // iteration bear the same number.
        const std::wstring target = NewFolder(L"导入" + std::to_wstring(run++));
        // Stays 1 during the whole import; the import is given its address.
        volatile LONG running = 1;
        std::atomic<int> reports{0};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The progress callback counts its calls and returns 0 through the comma operator. The
        // count must reach 200 just like the import's own result, one report per file.
        const int imported = res.ImportLiteratureFromFolder(
            vemo::text::Utf8ToWide(g_unit), target, vemo::platform::WidePath(dir.string()),
            [&](int, int) { return ++reports, 0; }, &running, 1);
        if (imported != 200 || reports != 200) {
            state.SkipWithError("the import missed files");
            return;
        }
        elapsedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Two iterations make 400 files, so 1,200 ms in all would be shown as 3 ms per file; the
        // library's own figure is for a whole tree of 200.
        files += imported;
    }
    // Beyond the pause after each file, which the program keeps at 40 ms.
    if (files > 0) state.counters["ms_per_file"] = elapsedMs / files;
}
BENCHMARK(BM_FolderImportPerFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ExportFiveHundredFullTexts(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each iteration, since the check afterwards counts everything it finds
        // there.
        const fs::path out = fs::path(g_root) / ("export" + std::to_string(run++));
        fs::create_directories(out);
        const fs::path script = fs::path(g_root) / "export-script.txt";
        // Written anew each time, because the answer to the folder picker names this iteration's
        // folder. The file is closed before the program starts.
        std::ofstream(script) << "answer " << out.string() << "\n";
        setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
        state.ResumeTiming();
        recordvault_test::ChildProcess views;
        // The wait is reached only if the start succeeded, and only exit code 0 within two minutes
        // counts as success.
        const bool ok = views.Start(recordvault_test::Program("host-vemolumio-views"),
                                    {"--user", vemo::text::WideToUtf8(kUser), "--unit", g_unit, "--folder", g_folder,
                                     "--select", "all", "--command", "32920"},
                                    g_root + "/views-output.txt") &&
                        views.Wait(std::chrono::milliseconds(120000)) == 0;
        state.PauseTiming();
        unsetenv("VEMO_UI_SCRIPT");
        size_t copied = 0;
        // Adds 1 for a regular file and 0 for anything else, so subfolders do not raise the count.
        for (const auto& e : fs::directory_iterator(out)) copied += e.is_regular_file();
        state.ResumeTiming();
        if (!ok || copied != kExported) {
            state.SkipWithError("the export failed (see views-output.txt)");
            return;
        }
    }
}
BENCHMARK(BM_ExportFiveHundredFullTexts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("folderimport", argc, argv, [](recordvault_test::VaultWithSwitchboard& vault) {
        g_root = getenv("VEMO_ROOT");
        g_sb = &vault.sb();
        ZySysUser::Instance().SetUser(kUser);
        RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"基准单元";
        if (vault.sb().AddVun(v, kUser, 0, 1) != 0) {
            std::fprintf(stderr, "the unit could not be made\n");
            return false;
        }
        // Kept as UTF-8 because the views program takes it on its command line; NewFolder turns it
        // back for the server. It must be set before the NewFolder call below.
        g_unit = vemo::text::WideToUtf8(v->sVunGuid);
        const std::wstring folder = NewFolder(L"全文");
        g_folder = vemo::text::WideToUtf8(folder);
        // 500 records whose full texts lie in the unit's folder of the sync tree.
        const fs::path src = fs::path(g_root) / "fulltexts";
        fs::create_directories(src);
        // The calls may run side by side: each works on a file and a record named by its own index
        // and only reads what it shares with the others.
        return ForEachInParallel(kExported, [&](int i) {
            const fs::path file = src / ("paper" + std::to_string(i) + ".pdf");
            // About 20 KB each, with the index near the end so that the contents differ.
            std::ofstream(file) << "%PDF-1.4\n" << std::string(20000, 'x') << i << "\n%%EOF\n";
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = L"题" + std::to_wstring(i);
            r->sPath = vemo::platform::WidePath(file.string());
            if (vault.sb().AddLiterature(r, v->sVunGuid, kUser, folder, 0, 1) != 0) return false;
            // The server files the path under the unit's folder of the sync tree: the file goes there.
            std::shared_ptr<SLiteratureInfo> stored;
            // Reads the record back because the path the server stored, not the one sent, tells
            // where the file has to lie.
            if (vault.sb().GetLiteratureInfo(stored, v->sVunGuid, kUser, r->sLiterGuid, 512, 0) != 0 || !stored)
                return false;
            const fs::path at(vemo::platform::NativePath(stored->sPath));
            std::error_code ec;
            fs::create_directories(at.parent_path(), ec);
            fs::copy_file(file, at, fs::copy_options::overwrite_existing, ec);
            // The copy resets the error code, so it alone decides: a folder that could not be made
            // shows up as a failed copy.
            return !ec;
        });
    });
}
