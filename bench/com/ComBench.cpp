// Out-of-process automation against the demonstration server host-comdemo, started by the
// activation itself: an Invoke with a BSTR argument and a BSTR out parameter (target: median at
// most 100 µs, and at most twice a bare echo of as many bytes between two processes over a
// Unix socket, measured in the same run: the ratio is printed at the end), an event from the
// server to a sink of this process (from its firing to the sink's call; target: median at most
// 100 µs), a call with an object of this process as its argument that the server calls back
// once (at most 250 µs), activation of the running server's class (at most 5 ms), and the start
// of the server program to its first answered call (at most 500 ms). Runs under a VEMO_ROOT of
// its own.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Sync.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"

namespace {

// {5E0C7A91-3B2D-4C8E-9F14-6A7B8C9D0E21}
const CLSID kDemo = {0x5E0C7A91, 0x3B2D, 0x4C8E, {0x9F, 0x14, 0x6A, 0x7B, 0x8C, 0x9D, 0x0E, 0x21}};

// Each sample's seconds, by benchmark, for the medians printed at the end beside their targets.
std::vector<double> g_invokeTimes, g_echoTimes, g_eventTimes, g_callBackTimes, g_activateTimes, g_startTimes;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
    const std::string command = "'" + (vemo::bench::TestHostBin() / "host-comdemo").string() + "' -RegServer";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "host-comdemo cannot be registered\n");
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
        const double took = SecondsSince(start);
        g_startTimes.push_back(took);
        state.SetIterationTime(took);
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
        const auto start = std::chrono::steady_clock::now();
        IDispatch* d = Make();
        if (!d) {
            state.SkipWithError("activation failed");
            break;
        }
        g_activateTimes.push_back(SecondsSince(start));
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
        const auto start = std::chrono::steady_clock::now();
        if (FAILED(d->Invoke(8, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr))) {
            state.SkipWithError("Invoke failed");
            break;
        }
        g_invokeTimes.push_back(SecondsSince(start));
        VariantClear(&result);
    }
    SysFreeString(out);
    VariantClear(&args[1]);
    const DWORD pid = vemo::platform::com::RemoteProcessId(d);
    d->Release();
    WaitGone(pid);
}
BENCHMARK(BM_InvokeTextAndOutText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same request and answer sizes as the Invoke above (a frame head and the texts), echoed by
// a child process over a Unix socket pair: what the transport itself costs.
void BM_LoopbackEcho(benchmark::State& state) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    constexpr std::size_t kRequest = 190, kAnswer = 300;
    const pid_t child = fork();
    if (child == 0) {
        close(pair[0]);
        std::vector<char> in(kRequest), out(kAnswer, 'x');
        for (;;) {
            std::size_t got = 0;
            while (got < kRequest) {
                const ssize_t n = recv(pair[1], in.data() + got, kRequest - got, 0);
                if (n <= 0) _exit(0);
                got += static_cast<std::size_t>(n);
            }
            if (send(pair[1], out.data(), kAnswer, MSG_NOSIGNAL) != static_cast<ssize_t>(kAnswer)) _exit(0);
        }
    }
    close(pair[1]);
    std::vector<char> request(kRequest, 'r'), answer(kAnswer);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (send(pair[0], request.data(), kRequest, MSG_NOSIGNAL) != static_cast<ssize_t>(kRequest)) {
            state.SkipWithError("the echo ended");
            break;
        }
        std::size_t got = 0;
        while (got < kAnswer) {
            const ssize_t n = recv(pair[0], answer.data() + got, kAnswer - got, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        g_echoTimes.push_back(SecondsSince(start));
    }
    close(pair[0]);
    waitpid(child, nullptr, 0);
}
BENCHMARK(BM_LoopbackEcho)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An object of this process: as a sink it keeps, for each event in turn, the time from its
// firing (its second argument, the steady clock in µs) to its call, and signals `arrived` (one
// wait of this thread may serve several events: the signal says only that some came); as an
// argument it answers at once.
class Sink final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id == 2 && params && params->cArgs == 2 && params->rgvarg[0].vt == VT_R8) {
            const double now =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
            latencies.push_back((now - params->rgvarg[0].dblVal) / 1e6);
            SetEvent(arrived);
        } else if (result) {
            *result = vemo::platform::com::IntVariant(1);
        }
        return S_OK;
    }
    std::vector<double> latencies;  // called on this thread only, while it waits
    HANDLE arrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);

private:
    std::atomic<ULONG> m_refs{1};
};

// {0F3E2D1C-8B7A-4695-A4B3-C2D1E0F9A8B7}
const IID kDemoEvents = {0x0F3E2D1C, 0x8B7A, 0x4695, {0xA4, 0xB3, 0xC2, 0xD1, 0xE0, 0xF9, 0xA8, 0xB7}};

void BM_EventToSink(benchmark::State& state) {
    IDispatch* d = Make();
    Sink sink;
    DWORD cookie = 0;
    if (!d || FAILED(AtlAdvise(d, &sink, kDemoEvents, &cookie))) {
        state.SkipWithError("no server to advise");
        if (d) d->Release();
        return;
    }
    // The ticks one after another, each as soon as the sink answered the last.
    VARIANT args[2] = {vemo::platform::com::IntVariant(0), vemo::platform::com::IntVariant(static_cast<LONG>(state.max_iterations))};
    DISPPARAMS params{args, nullptr, 2, 0};
    if (FAILED(d->Invoke(13, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr))) {
        state.SkipWithError("Ticks failed");
    } else {
        std::size_t next = 0;
        for (auto _ : state) {
            DWORD index = 0;
            bool came = true;
            while (came && sink.latencies.size() <= next)
                came = CoWaitForMultipleHandles(0, 5000, 1, &sink.arrived, &index) == S_OK;
            if (!came) {
                state.SkipWithError("no event came");
                break;
            }
            g_eventTimes.push_back(sink.latencies[next]);
            state.SetIterationTime(sink.latencies[next++]);
        }
    }
    AtlUnadvise(d, kDemoEvents, cookie);
    const DWORD pid = vemo::platform::com::RemoteProcessId(d);
    d->Release();
    WaitGone(pid);
}
BENCHMARK(BM_EventToSink)->UseManualTime()->Iterations(1000)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_CallWithCallerObject(benchmark::State& state) {
    IDispatch* d = Make();
    if (!d) {
        state.SkipWithError("no server");
        return;
    }
    Sink object;
    VARIANT args[2];
    args[1] = vemo::platform::com::LentObjectVariant(&object);
    args[0] = vemo::platform::com::TextVariant(L"called back");
    DISPPARAMS params{args, nullptr, 2, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        const auto start = std::chrono::steady_clock::now();
        if (FAILED(d->Invoke(10, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr))) {
            state.SkipWithError("CallBack failed");
            break;
        }
        g_callBackTimes.push_back(SecondsSince(start));
        VariantClear(&result);
    }
    VariantClear(&args[0]);
    const DWORD pid = vemo::platform::com::RemoteProcessId(d);
    d->Release();
    WaitGone(pid);
}
BENCHMARK(BM_CallWithCallerObject)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// One line per case: its median beside its target, "missed" when it is over.
void PrintMedian(const char* what, const std::vector<double>& seconds, double scale, const char* unit, double target) {
    if (seconds.empty()) {
        std::printf("%s: no samples (target <= %g %s)\n", what, target, unit);
        return;
    }
    const double median = Median(seconds) * scale;
    std::printf("%s: median %.1f %s of %zu (target <= %g %s)%s\n", what, median, unit, seconds.size(), target, unit,
                median <= target ? "" : " missed");
}

void PrintFigures() {
    PrintMedian("Invoke with texts in and out", g_invokeTimes, 1e6, "us", 100);
    if (!g_invokeTimes.empty() && !g_echoTimes.empty()) {
        const double call = Median(g_invokeTimes) * 1e6, echo = Median(g_echoTimes) * 1e6;
        std::printf("Invoke with texts in and out: median %.1f us; bare loopback echo: median %.1f us; ratio %.2f (target <= 2)\n",
                    call, echo, call / echo);
    }
    PrintMedian("An event from the server to this process's sink", g_eventTimes, 1e6, "us", 100);
    PrintMedian("A call with an object of this process, called back once", g_callBackTimes, 1e6, "us", 250);
    PrintMedian("Activation of the running server's class", g_activateTimes, 1e3, "ms", 5);
    PrintMedian("Start of the server to its first answered call", g_startTimes, 1e3, "ms", 500);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare, PrintFigures); }
