// The submission service's ShowWindow in the service's own process (its object as the server
// makes it, with its data manager and window registry), from the call until the list of 100
// journals is shown and drawn: its first document complete, the rows rendered, the dialog
// sized, centred, shown and its pending paint done. Target: at most 500 ms. Closing it again
// is not measured.
#include <benchmark/benchmark.h>

#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Server/PaperSubmitObj.h"
#include "bench/BenchInRoot.h"
#include "bench/manuscriptpost_show/ListRoot.h"

namespace {

using namespace show_bench;

CComObject<CPaperSubmitObj>* g_object = nullptr;

struct Ready : CDlgHtmlOper::Observer {
    CDlgHtmlOper* dialog = nullptr;
    void DocumentReady(CDlgHtmlOper& d) override { dialog = &d; }
    void Ended(CDlgHtmlOper&, unsigned) override {}
} g_ready;

// Shows the list, waits for its first complete document and draws what is pending.
CDlgHtmlOper* ShowUntilDrawn() {
    g_ready.dialog = nullptr;
    const std::wstring entry = Entry();
    BSTR id = SysAllocStringLen(entry.data(), static_cast<UINT>(entry.size()));
    VARIANT_BOOL exists = VARIANT_FALSE;
    const HRESULT hr = g_object->ShowWindow(id, VARIANT_FALSE, &exists);
    SysFreeString(id);
    if (FAILED(hr)) return nullptr;
    MSG msg;
    while (!g_ready.dialog && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_ready.dialog) RedrawWindow(g_ready.dialog->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return g_ready.dialog;
}

void CloseAndWait(CDlgHtmlOper* dialog) {
    dialog->CloseDlg(2);
    Pump();
}

void BM_ShowWindowUntilDrawn(benchmark::State& state) {
    for (auto _ : state) {
        CDlgHtmlOper* dialog = ShowUntilDrawn();
        if (!dialog || !dialog->IsWindowVisible()) {
            state.SkipWithError("the list was not shown");
            break;
        }
        state.PauseTiming();
        CloseAndWait(dialog);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowWindowUntilDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

bool Prepare(const std::string& root) {
    if (!PrepareRoot(root)) return false;
    CDlgHtmlOper::SetObserver(&g_ready);
    if (FAILED(CComObject<CPaperSubmitObj>::CreateInstance(&g_object))) return false;
    g_object->AddRef();
    // The first showing waits for the tables and loads the style editor; the page must show
    // the journals.
    CDlgHtmlOper* dialog = ShowUntilDrawn();
    const auto* total = dialog ? dialog->ById(L"ID_TOTAL_COUNT") : nullptr;
    if (!total || total->InnerText() != L"出版物总数: 100" || !dialog->ById(L"row:100")) {
        std::fprintf(stderr, "the list does not show the 100 journals\n");
        return false;
    }
    CloseAndWait(dialog);
    return true;
}

void Finish() {
    CDlgHtmlOper::SetObserver(nullptr);
    if (g_object) g_object->Release();
    g_object = nullptr;
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare, Finish); }
