// The download engine over a data server of its own and the publisher double on loopback: a
// 200 MB file through FileDownload::Download with the progress messages on (target: at least
// 200 MB/s; "engine_cpu_pct" is the share of the process's processor time spent in the engine's
// watchdog thread and progress callback, target at most 5 %); a file the publisher sends at
// 2 KB a second for four seconds, whose progress messages come about one a second (target:
// "progress_per_s" between 0.5 and 2: a download that ends within a second cannot show it);
// and OnReponse on a 1 MB answer page (target: at most 5 ms).
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "Code/FetchHub/FileDownload.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "bench/BenchOverVault.h"
#include "bench/ProcessCpu.h"
#include "tests/webservice/PublisherDouble.h"

namespace {

const wchar_t kUser[] = L"bencher";
// Not owned: Prepare points it at the vault's switchboard, so it is valid only while that vault
// lives.
ISwitchboard* g_sb = nullptr;
std::unique_ptr<vemo::test::PublisherDouble> g_publisher;
// Filled by Prepare and only read by the benchmarks, which find their unit and records through
// these guids.
std::wstring g_unit, g_folder, g_literature, g_slowLiterature;
std::atomic<int> g_progress{0};

// Counts the engine's progress messages (a window of this thread).
LRESULT CALLBACK CountProgress(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == fetchhub::WM_DOWNLOAD_PROGRESS) {
        // The message carries a heap object and this window is its last holder, so it is freed
        // here; without the delete each progress message would leak one.
        delete reinterpret_cast<fetchhub::DownloadProgress*>(lParam);
        ++g_progress;
        return 0;
    }
    // These messages also bring a heap object to free, but they are left out of the count so that
    // progress_per_s reflects progress messages alone.
    if (message == fetchhub::WM_DOWNLOAD_DOWNLOADING) {
        delete reinterpret_cast<SDownloadInfo*>(lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Order matters: the settings and the publisher double come first, then the unit, then the folder
// that needs the unit's guid, then the records that need both. Any add that returns non-zero ends
// the preparation with false.
bool Prepare(recordvault_test::VaultWithSwitchboard& vault) {
    g_sb = &vault.sb();
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
    SetUseIPAccount(1, kUser);
    // VEMO_ROOT must be set, since the path is built straight from getenv. DownloadRecord deletes
    // its files below this same data folder.
    const std::string data = (std::filesystem::path(getenv("VEMO_ROOT")) / "data").string() + "/";
    WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", vemo::text::Utf8ToWide(data).c_str(), SyncroSetIniPath().c_str());
    vemo::test::PublisherDouble::Options options;
    // The keys match the filename= part of the record links added below, which is how each record
    // gets its own kind of answer.
    options.answers = {{"big", "big:200"}, {"slow", "trickle:2048"}};
    g_publisher = std::make_unique<vemo::test::PublisherDouble>(options);
    g_publisher->Install();
    // Every login yields this fixed id, so no real login is part of the measurement. The override
    // is static and outlives the engines; main clears it.
    fetchhub::FileDownload::LoginOverride() = [](bool) { return std::wstring(L"UID-B"); };
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"引擎";
    if (g_sb->AddVun(unit, kUser, 0, 0) != 0) return false;
    g_unit = unit->sVunGuid;
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"夹";
    folder->sVunGuid = folder->sParentGuid = g_unit;
    if (g_sb->AddCategory(folder, g_unit, kUser, 0) != 0) return false;
    auto rec = std::make_shared<SLiteratureInfo>();
    rec->sTitle = L"big";
    rec->sLink = L"http://x/detail.aspx?filename=big&dbname=CJFD2021";
    if (g_sb->AddLiterature(rec, g_unit, kUser, folder->sCategoryGuid, 0, 0) != 0) return false;
    g_literature = rec->sLiterGuid;
    auto slow = std::make_shared<SLiteratureInfo>();
    slow->sTitle = L"slow";
    slow->sLink = L"http://x/detail.aspx?filename=slow&dbname=CJFD2021";
    if (g_sb->AddLiterature(slow, g_unit, kUser, folder->sCategoryGuid, 0, 0) != 0) return false;
    g_slowLiterature = slow->sLiterGuid;
    return true;
}

// Downloads the record's file once per iteration and reports the time, the progress messages
// a second and the processor shares.
void DownloadRecord(benchmark::State& state, const std::wstring& literature, const char* file, int64_t bytes) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = CountProgress;
    wc.lpszClassName = L"EngineBenchCounter";
    RegisterClassExW(&wc);
    HWND counter = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    double seconds = 0, cpuMs = 0, engineMs = 0;
    int messages = 0;
    for (auto _ : state) {
        auto task = std::make_shared<fetchhub::DownloadTask>();
        task->sUser = kUser;
        task->sVunGuid = g_unit;
        task->sLiterGuid = literature;
        task->iUItemID = 1;
        task->isRunning = 1;
        task->iTryTimes = 1;
        fetchhub::FileDownload engine;
        engine.SetNotifyWindow(counter);
        // An empty callback keeps usage reporting out of the measured run.
        engine.m_usage = [](int, const std::wstring&) {};
        g_progress = 0;
        // Both processor readings are taken outside the wall clock interval, so their own cost
        // does not lengthen the measured time.
        const double cpuBefore = ProcessCpuMs(getpid());
        const double engineBefore = fetchhub::FileDownload::EngineCpuMs();
        const auto start = std::chrono::steady_clock::now();
        engine.Download(task);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuMs += ProcessCpuMs(getpid()) - cpuBefore;
        engineMs += fetchhub::FileDownload::EngineCpuMs() - engineBefore;
        // SkipWithError does not leave the loop body: the queue is still drained and the file
        // still removed for this pass.
        if (task->nStatus != fetchhub::kSucceeded) state.SkipWithError("the download failed");
        // Messages still queued when Download returns are counted only once dispatched, so
        // g_progress must be read after this loop. The draining is not part of the measured time.
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        messages += g_progress;
        seconds += took;
        state.SetIterationTime(took);
        // The folder name repeats the unit name and guid from Prepare and must change with them:
        // remove returns false for a missing path without raising an error, so a mismatch would go
        // unnoticed and leave the file for the next pass.
        std::filesystem::remove(std::filesystem::path(getenv("VEMO_ROOT")) / "data" / "bencher" / "Literature" /
                                (vemo::text::WideToUtf8(L"引擎_" + g_unit)) / file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["progress_per_s"] = messages / seconds;
    // Milliseconds over seconds as a percentage: 500 ms of processor time in 2 s gives 500 / 20 =
    // 25.
    state.counters["process_cpu_pct"] = cpuMs / (seconds * 10.0);
    // A share of the processor time, not of the elapsed time: 10 ms out of 400 ms gives 2.5.
    state.counters["engine_cpu_pct"] = cpuMs > 0 ? engineMs * 100.0 / cpuMs : 0;
    DestroyWindow(counter);
}

void BM_Download200MB(benchmark::State& state) { DownloadRecord(state, g_literature, "big.pdf", 200LL << 20); }
BENCHMARK(BM_Download200MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_ProgressOfAFourSecondDownload(benchmark::State& state) {
    // 8192 bytes at 2048 a second make the four seconds; the size is used only for the throughput
    // figure.
    DownloadRecord(state, g_slowLiterature, "slow.pdf", 8192);
}
BENCHMARK(BM_ProgressOfAFourSecondDownload)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_OnReponseOfAOneMegabytePage(benchmark::State& state) {
    std::string page = "<html><body>";
    while (page.size() < (1u << 20)) page += "<p>段落内容 paragraph text of the answer page</p>\n";
    // The message sits behind the megabyte of filler, so a search from the start has to cross the
    // whole page.
    page += " <a id=\"ErrorLab\" class=\"ErrorLab\">文件不存在</a></body></html>";
    auto task = std::make_shared<fetchhub::DownloadTask>();
    task->sUser = kUser;
    fetchhub::FileDownload engine(task);
    engine.m_usage = [](int, const std::wstring&) {};
    for (auto _ : state) {
        // Page and content kind are set again so that each call starts from the same input, as the
        // engine is shared by all passes. The copy of the page falls within the measured time.
        engine.m_szErrorPage = page;
        engine.m_nContentKind = 0;
        SDownloadInfo entry;
        engine.OnReponse(entry, L"", L"UID-B");
        if (entry.sShowText != L"文件不存在") state.SkipWithError("the page was not read");
    }
}
BENCHMARK(BM_OnReponseOfAOneMegabytePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const int rc = RunBenchmarksOverVault("fetchhub-engine", argc, argv, Prepare);
    // Cleared only after the benchmarks have run, since their downloads rely on both the override
    // and the double. The reset also holds when Prepare never created the double.
    fetchhub::FileDownload::LoginOverride() = nullptr;
    g_publisher.reset();
    return rc;
}
