// Out-of-process automation against the demonstration server vemo-comdemo, started by the
// activation itself: an Invoke with a BSTR argument and a BSTR out parameter (target: median at
// most 100 µs), activation of the running server's class (at most 5 ms), and the start of the
// server program to its first answered call (at most 500 ms). Runs under a VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Remoting.h"
#include "bench/BenchInRoot.h"

namespace {

// {5E0C7A91-3B2D-4C8E-9F14-6A7B8C9D0E21}
const CLSID kDemo = {0x5E0C7A91, 0x3B2D, 0x4C8E, {0x9F, 0x14, 0x6A, 0x7B, 0x8C, 0x9D, 0x0E, 0x21}};

IDispatch* Make() {
    IDispatch* d = nullptr;
    return SUCCEEDED(CoCreateInstance(kDemo, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d)))
               ? d
               : nullptr;
}

// Waits until the server process has ended (the activation collects it).
void WaitGone(DWORD pid) {
    while (pid && kill(static_cast<pid_t>(pid), 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool Prepare(const std::string&) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? static_cast<size_t>(n) : 0);
    dir = dir.substr(0, dir.rfind('/'));
    const std::string command = "'" + dir + "/vemo-comdemo' -RegServer";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "vemo-comdemo cannot be registered\n");
        return false;
    }
    return true;
}

void BM_StartToFirstCall(benchmark::State& state) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        IDispatch* d = Make();
        VARIANT pid;
        VariantInit(&pid);
        if (!d || FAILED(d->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &none, &pid, nullptr, nullptr))) {
            state.SkipWithError("the server does not answer");
            if (d) d->Release();
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        d->Release();
        WaitGone(static_cast<DWORD>(pid.lVal));
    }
}
BENCHMARK(BM_StartToFirstCall)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ActivateRunning(benchmark::State& state) {
    IDispatch* held = Make();  // keeps the server running
    if (!held) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        IDispatch* d = Make();
        if (!d) {
            state.SkipWithError("activation failed");
            break;
        }
        d->Release();
    }
    const DWORD pid = vemo::platform::com::RemoteProcessId(held);
    held->Release();
    WaitGone(pid);
}
BENCHMARK(BM_ActivateRunning)->Unit(benchmark::kMicrosecond);

void BM_InvokeTextAndOutText(benchmark::State& state) {
    IDispatch* d = Make();
    if (!d) {
        state.SkipWithError("no server");
        return;
    }
    BSTR out = nullptr;
    VARIANT args[2];
    args[1] = vemo::platform::com::TextVariant(L"文献 reference text of some length");
    args[0].vt = VT_BYREF | VT_BSTR;
    args[0].pbstrVal = &out;
    DISPPARAMS params{args, nullptr, 2, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        if (FAILED(d->Invoke(8, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr))) {
            state.SkipWithError("Invoke failed");
            break;
        }
        VariantClear(&result);
    }
    SysFreeString(out);
    VariantClear(&args[1]);
    const DWORD pid = vemo::platform::com::RemoteProcessId(d);
    d->Release();
    WaitGone(pid);
}
BENCHMARK(BM_InvokeTextAndOutText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare); }
