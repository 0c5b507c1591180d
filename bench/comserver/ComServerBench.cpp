// The test server library comserver-testlib in this process: Invoke by dispatch id through the
// type information (target: at most 1 µs per call; its ratio to the direct vtable call is
// reported), GetIDsOfNames (at most 1 µs), and registering and unregistering the library's two
// classes with its type library (at most 20 ms). Runs under a fresh VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ComPtr.h"
#include "bench/BenchInRoot.h"
#include "tests/support/comserver/TestLib.h"
#include "bench/BuildFolders.h"

namespace {

HMODULE g_library = nullptr;
HRESULT (*g_register)() = nullptr;
HRESULT (*g_unregister)() = nullptr;
ICalc* g_calc = nullptr;
IDispatch* g_dispatch = nullptr;
double g_directNs = 0;

template <class F>
F Entry(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_library, name)));
}

bool Prepare(const std::string&) {
    const std::string dir = vemo::bench::ProductBin().string();
    const std::string path = dir + "/libcomserver-testlib.so";
    g_library = LoadLibraryW(std::wstring(path.begin(), path.end()).c_str());
    if (!g_library) {
        std::fprintf(stderr, "%s cannot be loaded\n", path.c_str());
        return false;
    }
    g_register = Entry<HRESULT (*)()>("DllRegisterServer");
    g_unregister = Entry<HRESULT (*)()>("DllUnregisterServer");
    if (!g_register || FAILED(g_register()) ||
        FAILED(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_ICalc, reinterpret_cast<void**>(&g_calc))) ||
        FAILED(g_calc->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&g_dispatch)))) {
        std::fprintf(stderr, "the test server cannot be registered or made\n");
        return false;
    }
    // The direct call's time, the ratio's base.
    constexpr int kCalls = 5000000;
    LONG sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        g_calc->Add(i, 1, &sum);
        benchmark::DoNotOptimize(sum);
    }
    g_directNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kCalls;
    return true;
}

void BM_DirectVtableCall(benchmark::State& state) {
    LONG sum = 0;
    LONG i = 0;
    for (auto _ : state) {
        g_calc->Add(++i, 2, &sum);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DirectVtableCall);

void BM_InvokeByDispid(benchmark::State& state) {
    VARIANT args[2];
    args[0] = vemo::platform::com::IntVariant(2);
    args[1] = vemo::platform::com::IntVariant(40);
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    long long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g_dispatch->Invoke(51, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.lVal);
        ++calls;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (calls && g_directNs > 0) state.counters["ratio_to_direct"] = ns / static_cast<double>(calls) / g_directNs;
}
BENCHMARK(BM_InvokeByDispid);

void BM_InvokeTwoTextsAndATextResult(benchmark::State& state) {
    VARIANT args[2];
    args[0] = vemo::platform::com::TextVariant(L"参考文献");
    args[1] = vemo::platform::com::TextVariant(L"ADDIN VemoSM.Ref.");
    DISPPARAMS params{args, nullptr, 2, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        g_dispatch->Invoke(52, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        VariantClear(&result);
    }
    VariantClear(&args[0]);
    VariantClear(&args[1]);
}
BENCHMARK(BM_InvokeTwoTextsAndATextResult);

void BM_GetIDsOfNames(benchmark::State& state) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"InsertReferences")};
    const wchar_t* cycle[] = {L"add", L"IsPositive", L"LAST", L"Concat"};
    int k = 0;
    for (auto _ : state) {
        names[0] = const_cast<LPOLESTR>(cycle[k++ & 3]);
        DISPID id = 0;
        g_dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_GetIDsOfNames);

void BM_RegisterAndUnregisterTwoClasses(benchmark::State& state) {
    for (auto _ : state) {
        if (FAILED(g_unregister()) || FAILED(g_register())) state.SkipWithError("registration failed");
    }
}
BENCHMARK(BM_RegisterAndUnregisterTwoClasses)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, Prepare, [] {
        if (g_dispatch) g_dispatch->Release();
        if (g_calc) g_calc->Release();
    });
}
