// The submission service's ShowWindow across processes: this process asks the running service
// (ManuscriptPost, registered in a fresh VEMO_ROOT and started by activation) for the list of
// 100 journals with a window of its own as the asking window, from the call until the dialog is
// shown (its first document complete, the rows rendered, sized and centred). Target: at most
// 500 ms. Closing it again is not measured.
#include <benchmark/benchmark.h>

#include "Header/ManuscriptPost/IPaperSubmitObj.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Dispatch.h"
#include "bench/BenchInRoot.h"
#include "bench/PaperSubmitCalls.h"
#include "bench/manuscriptpost_show/ListRoot.h"

namespace {

using namespace show_bench;

IDispatch* g_service = nullptr;

HRESULT Invoke(DISPID id, std::vector<VARIANT> args) {
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    const HRESULT hr = g_service->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    for (VARIANT& v : args)
        if (v.vt == VT_BSTR) VariantClear(&v);
    return hr;
}

// Shows the list and waits until the dialog is shown; false when it is not.
bool ShowUntilShown() {
    g_dialog = nullptr;
    if (FAILED(bench::ShowWindowModeless(g_service, Entry()))) return false;
    for (;;) {
        Pump();
        if (g_dialog && IsWindowVisible(g_dialog)) return true;
        if (g_dialog && !IsWindow(g_dialog)) return false;
    }
}

// Closes the list and waits until it is gone.
void CloseAndWait() {
    const HWND dialog = g_dialog;
    Invoke(6, {vemo::platform::com::TextVariant(Entry())});
    while (dialog && IsWindow(dialog)) Pump();
}

void BM_ShowWindowAcrossProcesses(benchmark::State& state) {
    for (auto _ : state) {
        if (!ShowUntilShown()) {
            state.SkipWithError("the list was not shown");
            break;
        }
        state.PauseTiming();
        CloseAndWait();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowWindowAcrossProcesses)->Unit(benchmark::kMillisecond)->UseRealTime();

bool Prepare(const std::string& root) {
    if (!PrepareRoot(root)) return false;
    if (Run({BinDir() + "/ManuscriptPost", "-RegServer"}) != 0 ||
        FAILED(CoCreateInstance(CLSID_PaperSubmitObj, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&g_service))) ||
        !g_service) {
        std::fprintf(stderr, "the submission service cannot be registered or made\n");
        return false;
    }
    // The first showing loads the tables and the style editor in the service.
    if (!ShowUntilShown()) {
        std::fprintf(stderr, "the list is not shown\n");
        return false;
    }
    CloseAndWait();
    return true;
}

void Finish() {
    if (!g_service) return;
    g_service->Release();  // the server ends after its last client
    g_service = nullptr;
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare, Finish); }
