// The style editor in this process, headless: opening it on the shipped style until its first
// page has painted (target: at most 300 ms), a page switch with the left page's save and the
// new page's load (at most 20 ms: between "常规" and "缺失项设置", both filled once, then a
// save and a show per switch), and the font-name cache's first call (at most 300 ms) and its
// later ones (at most 1 ms). The library is registered in a fresh VEMO_ROOT and made by ProgID.
// The template editor's eleven boxes loaded from and saved into the shipped style's Chinese
// numeric template (at most 50 ms), the preview of the shipped style (at most 50 ms) and the
// full-width mapping of 1 MB of text (at most 10 ms), in this process with the editor's own
// code and resources.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Code/ShapeCraft/EditFormView.h"
#include "Code/ShapeCraft/FontNames.h"
#include "Code/ShapeCraft/Preview.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/ShapeCraft/IStyleEditObj.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Window/WindowFunctions.h"
#include "bench/BenchInRoot.h"
#include "bench/ModalDialog.h"
#include "bench/BuildFolders.h"

namespace {

IStyleEditObj* g_editor = nullptr;
BSTR g_path = nullptr;

bool Prepare(const std::string&) {
    const std::string dir = vemo::bench::ProductBin().string();
    HMODULE library = LoadLibraryW(std::wstring(dir.begin(), dir.end()).append(L"/libShapeCraft.so").c_str());
    auto registerServer = library ? reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
                                  : nullptr;
    CLSID clsid{};
    if (!registerServer || FAILED(registerServer()) || FAILED(CLSIDFromProgID(kStyleEditObjProgId, &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IStyleEditObj, reinterpret_cast<void**>(&g_editor)))) {
        std::fprintf(stderr, "the style editor cannot be registered or made\n");
        return false;
    }
    const std::wstring style = citeforge::DefaultStylePath(L"国标7714-2005.els");
    if (style.empty()) {
        std::fprintf(stderr, "the shipped style is not built\n");
        return false;
    }
    g_path = SysAllocString(style.c_str());
    return true;
}

void Open(std::function<void(HWND)> inside) {
    bench_modal::WithModal(
        [] {
            BSTR result = nullptr;
            g_editor->ShowEditDlg(&result, g_path, 0);
            SysFreeString(result);
        },
        std::move(inside));
}

void BM_OpenToFirstPaintedPage(benchmark::State& state) {
    for (auto _ : state) {
        Open([](HWND editor) { UpdateWindow(editor); });
    }
}
BENCHMARK(BM_OpenToFirstPaintedPage)->Unit(benchmark::kMillisecond);

HTREEITEM Item(HWND tree, const std::wstring& label) {
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        wchar_t text[64] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        if (label == text) return item;
    }
    return nullptr;
}

void BM_PageSwitch(benchmark::State& state) {
    Open([&state](HWND editor) {
        HWND tree = GetDlgItem(editor, 201);
        HTREEITEM pages[2] = {Item(tree, L"缺失项设置"), Item(tree, L"常规")};
        if (!pages[0] || !pages[1]) {
            state.SkipWithError("no tree items");
            return;
        }
        for (HTREEITEM p : pages) SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(p));
        int i = 0;
        for (auto _ : state) {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(pages[i++ & 1]));
            UpdateWindow(editor);
        }
        // The page shown is the last one asked for (each switch really happened).
        HWND shown = nullptr;
        for (HWND c = GetWindow(editor, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t cls[16] = {};
            GetClassNameW(c, cls, 16);
            if (std::wstring(cls) == L"#32770" && IsWindowVisible(c)) shown = c;
        }
        wchar_t text[16] = {};
        if (shown && GetDlgItem(shown, 218)) GetWindowTextW(GetDlgItem(shown, 218), text, 16);
        const bool general = ((i - 1) & 1) == 1;
        if (!shown || (text[0] != 0) != general) state.SkipWithError("the pages did not switch");
    });
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond);

// The process's first call: the font families are listed once, so only one iteration counts.
void BM_FontNamesFirstCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(shapecraft::GetFontNames(shapecraft::kChineseFonts | shapecraft::kWesternFonts));
}
BENCHMARK(BM_FontNamesFirstCall)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FontNamesCached(benchmark::State& state) {
    shapecraft::GetFontNames(shapecraft::kChineseFonts | shapecraft::kWesternFonts);
    for (auto _ : state) benchmark::DoNotOptimize(shapecraft::GetFontNames(shapecraft::kChineseFonts | shapecraft::kWesternFonts));
}
BENCHMARK(BM_FontNamesCached)->Unit(benchmark::kMicrosecond);

literalstyle::Style ShippedStyle() {
    literalstyle::Style style;
    citeforge::ReadStyleFile(std::wstring(g_path, SysStringLen(g_path)), style);
    return style;
}

void BM_TemplateLoadAndSave(benchmark::State& state) {
    literalstyle::Style style = ShippedStyle();
    HWND host = CreateWindowExW(0, L"Static", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 480, 640, nullptr, nullptr, nullptr, nullptr);
    CWnd parent;
    parent.Attach(host);
    using shapecraft::CEditFormView;
    auto* view = static_cast<CEditFormView*>(RUNTIME_CLASS(CEditFormView)->CreateObject());
    view->SetStyle(&style);
    literalstyle::ReferenceList* chinese = &*style.mutable_reference_list()->begin();
    view->SetLists(chinese, nullptr);
    const RECT r{0, 0, 460, 600};
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, &parent, 59649)) {
        state.SkipWithError("the view cannot be made");
        parent.Detach();
        DestroyWindow(host);
        return;
    }
    view->SendMessage(WM_INITIALUPDATE);
    const std::string before = style.SerializeAsString();
    for (auto _ : state) {
        view->LoadTemplate(TRUE);
        view->SaveTemplate(TRUE);
    }
    if (style.SerializeAsString() != before) state.SkipWithError("the round trip changed the style");
    parent.Detach();
    DestroyWindow(host);
}
BENCHMARK(BM_TemplateLoadAndSave)->Unit(benchmark::kMillisecond);

void BM_PreviewOfShippedStyle(benchmark::State& state) {
    literalstyle::Style style = ShippedStyle();
    size_t runs = 0;
    for (auto _ : state) runs = shapecraft::BuildPreview(style).size();
    if (runs < 10) state.SkipWithError("the preview is empty");
}
BENCHMARK(BM_PreviewOfShippedStyle)->Unit(benchmark::kMillisecond);

void BM_HalfWidthOfOneMegabyte(benchmark::State& state) {
    // 1 MB of UTF-8: Chinese text with full-width punctuation and letters.
    std::wstring text;
    while (text.size() * 3 < (1u << 20)) text += L"参考文献（ＡＢＣ），著录规则：「题名」　";
    for (auto _ : state) benchmark::DoNotOptimize(shapecraft::ToHalfWidth(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_HalfWidthOfOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("VEMO_HEADLESS", "1", 1);
    return RunBenchmarksInRoot(argc, argv, Prepare);
}
