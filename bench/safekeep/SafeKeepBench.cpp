// The backup on a data folder of 200 MB (copy and zip, in the root's own sync path), and the
// look at a backups folder of 50 archives (listing, sorting, checking the newest).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Code/SafeKeep/DbBackup.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Toolbox/ZipHelper.h"
#include "Platform/System/Path.h"
#include "bench/BenchInRoot.h"

namespace fs = std::filesystem;

namespace {

fs::path g_data, g_backups;

// A file of `bytes`: half of it random (as table pages are), half repeated.
void Fill(const fs::path& path, size_t bytes, std::mt19937& random) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::string block(64 * 1024, '\0');
    for (size_t done = 0; done < bytes; done += block.size()) {
        for (size_t i = 0; i < block.size() / 2; ++i) block[i] = static_cast<char>(random());
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
    }
}

void Backup200MB(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(g_backups);
        state.ResumeTiming();
        if (CDbBackup(true).MakeBackupZip() != 1) state.SkipWithError("no archive was made");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 200 * 1024 * 1024);
}
BENCHMARK(Backup200MB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void LookAtFiftyArchives(benchmark::State& state) {
    fs::remove_all(g_backups);
    fs::create_directories(g_backups);
    fs::create_directories(g_data);
    std::ofstream(g_data / "small") << "a small file";
    for (int i = 0; i < 50; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data_202401010%05d.zip", i);
        CZipHelper zip;
        zip.SetZipFilePath((g_backups / name).string(), g_data.string() + "/");
        zip.AddZipFile((g_data / "small").string());
        zip.ZipFile();
    }
    for (auto _ : state) {
        CDbBackup backup(false);
        backup.LoadBackupZipFile();
        backup.CheckLastBackup();
        benchmark::DoNotOptimize(backup.IsBackupDue());
        if (backup.Backups().size() != 50) state.SkipWithError("the archives were not all found");
    }
}
BENCHMARK(LookAtFiftyArchives)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, [](const std::string&) {
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        const std::wstring sync = GetSyncPath();
        g_data = vemo::platform::NativePath(sync + L"vunlibrary\\data");
        g_backups = vemo::platform::NativePath(sync + L"vunlibrary\\backups");
        std::mt19937 random(7);
        Fill(g_data / "ibdata1", 64u << 20, random);
        Fill(g_data / "ib_logfile0", 16u << 20, random);
        for (int i = 0; i < 60; ++i) Fill(g_data / "zy" / ("table" + std::to_string(i) + ".ibd"), 2u << 20, random);
        return true;
    });
}
