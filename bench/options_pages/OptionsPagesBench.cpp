// The option pages whose settings other processes act on (targets): opening the account page
// with its two data-server requests and CloudGate's total space <= 100 ms (the total is
// CloudGate's configured value; no web round trip is made for it), with the two kinds of
// request alone as the parts; the sync-path move copying a 500 MB folder (a library of 40
// files of 10 MB and a user's folder of 200 files of 0.5 MB) within 1.5 x a plain `cp -r` of
// the same tree in the same run.
#include <benchmark/benchmark.h>

#include <json/json.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "Code/SystemOptions/Options/SetPage.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/Settings/SyncPathMove.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "bench/CloudGateBeside.h"
#include "bench/BuildFolders.h"

namespace {

namespace fs = std::filesystem;
using vemo::text::Utf8ToWide;

fs::path g_root;
CloudGateBeside g_cloudGate;

void BM_AccountPageOpen(benchmark::State& state) {
    HWND owner = CreateWindowExW(0, L"Static", L"owner", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        std::shared_ptr<ICommonSetPage> page = CreateSetPage(owner, 40202);
        wchar_t text[64] = {};
        if (!page || !GetDlgItemTextW(page->GetHwnd(), 1034, text, 64) || std::wstring(text) != L"75%")
            state.SkipWithError("the page did not show the usage");
        DestroyWindow(page->GetHwnd());
    }
    DestroyWindow(owner);
}
BENCHMARK(BM_AccountPageOpen)->Unit(benchmark::kMillisecond);

void BM_DataServerSizes(benchmark::State& state) {
    for (auto _ : state) {
        std::wstring time;
        int used = 0;
        if (ISwitchboard::Instance().GetUserLoginTime(L"bencher", time) || ISwitchboard::Instance().GetAdjunctFileSize(used, L"bencher"))
            state.SkipWithError("the data server did not answer");
    }
}
BENCHMARK(BM_DataServerSizes)->Unit(benchmark::kMillisecond);

void BM_TotalSizeRequest(benchmark::State& state) {
    INetCourier::Initialize();
    for (auto _ : state) {
        int32_t total = 0;
        INetCourier::ResultPtr result = std::make_shared<SWebApiResult>();
        if (INetCourier::Instance().GetTotalSize(total, L"bencher", 0, L"", result) || total != 1048576)
            state.SkipWithError("CloudGate did not answer the total");
    }
    INetCourier::Uninitialize();
}
BENCHMARK(BM_TotalSizeRequest)->Unit(benchmark::kMillisecond);

// ---- the move's copy -------------------------------------------------------------------------

void WriteBytes(const fs::path& file, size_t size, std::mt19937& rng) {
    fs::create_directories(file.parent_path());
    std::string bytes(size, '\0');
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const uint32_t v = rng();
        bytes.replace(i, 4, reinterpret_cast<const char*>(&v), 4);
    }
    std::ofstream(file, std::ios::binary) << bytes;
}

fs::path Source() { return g_root / "old"; }
fs::path Target() { return g_root / "new"; }

// An empty target, with the writes of the copy before on disk (so that neither copy pays for
// the other's write-back).
void Empty(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    sync();
}

void BM_MoveCopies500MB(benchmark::State& state) {
    const std::wstring from = Utf8ToWide(Source().string() + "\\"), to = Utf8ToWide(Target().string() + "\\");
    for (auto _ : state) {
        state.PauseTiming();
        Empty(Target());
        state.ResumeTiming();
        std::wstring error;
        if (MoveSyncData(from, to, [] { return true; }, error) != ESyncMove::Copied) state.SkipWithError("not copied");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (500LL << 20));
}
BENCHMARK(BM_MoveCopies500MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PlainCpR500MB(benchmark::State& state) {
    const std::string command = "cp -r '" + (Source() / "vunlibrary").string() + "' '" + (Source() / "bencher").string() +
                                "' '" + Target().string() + "/'";
    for (auto _ : state) {
        state.PauseTiming();
        Empty(Target());
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (500LL << 20));
}
BENCHMARK(BM_PlainCpR500MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

fs::path Bin() { return vemo::bench::ProductBin(); }
// The test hosts' folder beside it (build/test-bin).
fs::path Hosts() { return Bin().parent_path() / "test-bin"; }

bool Prepare(recordvault_test::VaultWithSwitchboard& vault) {
    g_root = std::getenv("VEMO_ROOT");
    SetSyncroName(L"bencher");
    SetProxyUse(0, L"bencher");  // a user of this machine: the move copies its folder
    // The used size: one record of bencher with 786432 KB of attachments.
    int status = -1;
    const std::string out = CommandOutput("'" + (Hosts() / "host-vemolumio-seed").string() + "' --user bencher --records 1 2>/dev/null", &status);
    if (status != 0) return std::fprintf(stderr, "seeding failed\n"), false;
    Json::Value seed;
    std::istringstream in(out);
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) return std::fprintf(stderr, "no seed\n"), false;
    auto adjunct = std::make_shared<SAdjunctInfo>();
    adjunct->sUserId = L"bencher";
    adjunct->sLiteratureGuid = Utf8ToWide(seed["units"][0]["folders"][0]["records"][0]["guid"].asString());
    adjunct->sFileName = L"a.pdf";
    adjunct->nFileSize = 786432;
    if (vault.sb().AddAdjunctInfo(adjunct, L"bencher") != 0) return std::fprintf(stderr, "no attachment\n"), false;

    // CloudGate with the web service's total of 1048576 KB.
    if (!g_cloudGate.Start(vault, g_root.string(), {{"TotalSize", "1048576"}})) return false;

    // The tree the move copies: "vunlibrary" and the user's folder, 500 MB in all.
    std::mt19937 rng(11);
    for (int i = 0; i < 40; ++i) WriteBytes(Source() / "vunlibrary" / "data" / ("t" + std::to_string(i) + ".ibd"), 10u << 20, rng);
    for (int i = 0; i < 200; ++i)
        WriteBytes(Source() / "bencher" / ("d" + std::to_string(i % 10)) / ("f" + std::to_string(i) + ".pdf"), 512u << 10, rng);
    return true;
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("inspector_pages", argc, argv, Prepare, [] { g_cloudGate.Stop(); }); }
