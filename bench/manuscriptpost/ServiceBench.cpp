// The submission service's tasks and its server: a download from a loopback server (target at
// least 50 MB/s), unpacking a 50 MB archive (at most 2 s), an out-of-process GetNumContainID
// (median at most 200 us), the start of the server program to its first answered call (at
// most 1 s) and the last release to the end of the server (at most 2 s; the server first waits
// for the start-up load of the journal tables, here the 30,000 rows of the table benchmarks). The server is registered in the benchmark's root and started by the activation.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "Code/ManuscriptPost/Data/FileTasks.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Data/ZipFile.h"
#include "Header/ManuscriptPost/IPaperSubmitObj.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "tests/webservice/LoopbackHttpServer.h"
#include "bench/BuildFolders.h"

namespace {

namespace fs = std::filesystem;

// Bytes that do not compress: an archive of them is as large as its files.
std::string Noise(size_t size, unsigned seed) {
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t v = random();
        std::memcpy(&bytes[i], &v, 8);
    }
    return bytes;
}

void BM_LoopbackDownload(benchmark::State& state) {
    const size_t size = 64u << 20;
    vemo::test::LoopbackHttpServer server;
    server.Route("/data.zip", vemo::test::HttpResponse::Answer(200, Noise(size, 1), "application/zip"));
    const std::string file = GetProductDocumentsPathA() + "download\\bench\\data.zip";
    CGlobalConfig::Instance();
    for (auto _ : state) {
        CDownLoadFileTask task;
        task.SetContent(server.Url("/data.zip"), file, "", nullptr, "bench", 0, nullptr);
        if (task.DownLoadFile() != 0) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LoopbackDownload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Unzip50MB(benchmark::State& state) {
    const std::string product = GetProductDocumentsPathA();
    const std::string source = product + "zipsource\\";
    const std::string archive = product + "bench50.zip";
    CZipFile zip;
    zip.SetPaths(archive, source);
    for (int i = 0; i < 10; ++i) {
        const std::string name = source + "part" + std::to_string(i) + ".bin";
        const std::string native = vemo::platform::NativePath(vemo::text::AnsiToWide(name));
        fs::create_directories(fs::path(native).parent_path());
        FILE* f = std::fopen(native.c_str(), "wb");
        const std::string bytes = Noise(5u << 20, static_cast<unsigned>(i + 2));
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        zip.AddFile(name);
    }
    if (!zip.Zip()) {
        state.SkipWithError("the archive was not written");
        return;
    }
    for (auto _ : state) {
        CDownLoadFileTask task;
        task.SetContent("", archive, product + "unzip\\bench\\", nullptr, "bench", 0, nullptr);
        if (!task.UnzipFile()) {
            state.SkipWithError("unpacking failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (50u << 20)));
}
BENCHMARK(BM_Unzip50MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

bool Registered() {
    static const bool done = [] {
        const std::string dir = vemo::bench::ProductBin().string();
        return std::system(("'" + dir + "/ManuscriptPost' -RegServer").c_str()) == 0;
    }();
    return done;
}

IDispatch* Make() {
    IDispatch* d = nullptr;
    return SUCCEEDED(CoCreateInstance(CLSID_PaperSubmitObj, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                      reinterpret_cast<void**>(&d)))
               ? d
               : nullptr;
}

// True while the process runs: an ended one that its parent has not collected yet (a zombie)
// has ended.
bool Running(DWORD pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return false;
    char buf[512] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const char* close = std::strrchr(buf, ')');
    return close && close + 2 < buf + n && close[2] != 'Z';
}

void WaitGone(DWORD pid) {
    while (pid && Running(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// GetNumContainID("", out): true when it answered.
bool Count(IDispatch* d) {
    LONG n = -1;
    VARIANT args[2];
    args[1] = vemo::platform::com::TextVariant(L"");
    args[0].vt = VT_BYREF | VT_I4;
    args[0].plVal = &n;
    DISPPARAMS params{args, nullptr, 2, 0};
    const HRESULT hr = d->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    VariantClear(&args[1]);
    return SUCCEEDED(hr) && n == 0;
}

void BM_OutOfProcessGetNumContainID(benchmark::State& state) {
    IDispatch* d = Registered() ? Make() : nullptr;
    if (!d) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state)
        if (!Count(d)) {
            state.SkipWithError("GetNumContainID failed");
            break;
        }
    const DWORD pid = vemo::platform::com::RemoteProcessId(d);
    d->Release();
    WaitGone(pid);
}
BENCHMARK(BM_OutOfProcessGetNumContainID)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ServerStartToFirstCall(benchmark::State& state) {
    if (!Registered()) {
        state.SkipWithError("not registered");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        IDispatch* d = Make();
        if (!d || !Count(d)) {
            state.SkipWithError("the server does not answer");
            if (d) d->Release();
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const DWORD pid = vemo::platform::com::RemoteProcessId(d);
        d->Release();
        WaitGone(pid);
    }
}
BENCHMARK(BM_ServerStartToFirstCall)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ServerEndAfterLastRelease(benchmark::State& state) {
    if (!Registered()) {
        state.SkipWithError("not registered");
        return;
    }
    for (auto _ : state) {
        IDispatch* d = Make();
        if (!d || !Count(d)) {
            state.SkipWithError("the server does not answer");
            if (d) d->Release();
            break;
        }
        const DWORD pid = vemo::platform::com::RemoteProcessId(d);
        const auto start = std::chrono::steady_clock::now();
        d->Release();
        WaitGone(pid);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ServerEndAfterLastRelease)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
