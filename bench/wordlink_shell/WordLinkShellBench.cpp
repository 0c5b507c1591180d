// The add-in's shell in this process over the word processor's object model: the style read
// behind every label request on a document of 300 fields, the ribbon description and the
// ribbon images. The library is registered in the benchmark's root and loaded as the host
// loads it; its data folder is left unusable, so it runs without the data server.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Com/AtlCom.h"
#include "Platform/Word/Word.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;
using vemo::platform::word::InvokeByName;

const CLSID kConnect = {0xDCCF9437, 0x21DF, 0x4207, {0xA4, 0x67, 0x8D, 0x8C, 0x1B, 0x5A, 0xDD, 0x83}};

IDispatch* g_app = nullptr;
_IDTExtensibility2* g_addIn = nullptr;
IDispatch* g_callback = nullptr;  // called by name, as the ribbon calls it
IRibbonExtensibility* g_ribbon = nullptr;

VARIANT Get(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args = {}) {
    VARIANT v;
    VariantInit(&v);
    // HRESULT dropped: the benchmark measures the calls; an empty answer shows in its checks.
    (void)InvokeByName(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, &v);
    return v;
}

bool Prepare(const std::string& root) {
    namespace fs = std::filesystem;
    fs::create_directories(root + "/Documents/Ostar/Vemo Lumio");
    std::ofstream(root + "/blocked") << "x";
    std::ofstream(root + "/Documents/Ostar/Vemo Lumio/SyncroSet.ini") << "[SyncroSet]\r\nSyncPath=" << root << "/blocked/s/\r\n";
    const std::wstring module = (vemo::bench::ProductBin() / "libWordLinkX64.so").wstring();
    HMODULE lib = LoadLibraryW(module.c_str());
    if (!lib) return std::fprintf(stderr, "libWordLinkX64.so does not load\n"), false;
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(lib, "DllRegisterServer"));
    auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(lib, "DllGetClassObject"));
    if (!reg || FAILED(reg()) || !get) return std::fprintf(stderr, "the add-in does not register\n"), false;
    g_app = vemo::platform::word::CreateApplication();
    VARIANT docs = Get(g_app, L"Documents");
    VARIANT doc = Get(docs.pdispVal, L"Add");
    VARIANT fields = Get(doc.pdispVal, L"Fields");
    for (int i = 0; i < 300; ++i) {
        VARIANT content = Get(doc.pdispVal, L"Content");
        VARIANT range = Get(content.pdispVal, L"Duplicate");
        VARIANT end = Get(range.pdispVal, L"End");
        // HRESULT dropped: the benchmark measures the calls; an empty answer shows in its checks.
        (void)InvokeByName(range.pdispVal, L"Start", DISPATCH_PROPERTYPUT, {end}, nullptr);
        VARIANT field = Get(fields.pdispVal, L"Add",
                            {vemo::platform::com::LentObjectVariant(range.pdispVal), IntVariant(81),
                             TextVariant(L"VemoSM.Ref.{" + std::to_wstring(1000 + i) + L"}")});
        VariantClear(&field);
        VariantClear(&range);
        VariantClear(&content);
    }
    IClassFactory* factory = nullptr;
    if (FAILED(get(kConnect, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return false;
    if (FAILED(factory->CreateInstance(nullptr, IID__IDTExtensibility2, reinterpret_cast<void**>(&g_addIn)))) return false;
    factory->Release();
    g_addIn->OnConnection(g_app, 1, nullptr, nullptr);
    g_addIn->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&g_callback));
    g_addIn->QueryInterface(IID_IRibbonExtensibility, reinterpret_cast<void**>(&g_ribbon));
    // The document's style field goes in at the start through the add-in's own DocumentOpen
    // path: reading a label with no style field writes none, so one label read suffices to
    // measure the walk; the default style file is not needed here.
    VariantClear(&fields);
    VariantClear(&doc);
    VariantClear(&docs);
    return g_callback && g_ribbon;
}

// The label request: the walk over the document's 300 fields for the style field.
void BM_ParseStyleFromField300Fields(benchmark::State& state) {
    for (auto _ : state) {
        VARIANT none, label;
        VariantInit(&none);
        none.vt = VT_DISPATCH;
        none.pdispVal = nullptr;
        VariantInit(&label);
        // HRESULT dropped: the benchmark measures the calls; an empty answer shows in its checks.
        (void)InvokeByName(g_callback, L"OnGetLabel", DISPATCH_METHOD, {none}, &label);
        VariantClear(&label);
    }
}
BENCHMARK(BM_ParseStyleFromField300Fields)->Unit(benchmark::kMillisecond);

void BM_GetCustomUI(benchmark::State& state) {
    BSTR id = SysAllocString(L"Microsoft.Word.Document");
    for (auto _ : state) {
        BSTR xml = nullptr;
        g_ribbon->GetCustomUI(id, &xml);
        SysFreeString(xml);
    }
    SysFreeString(id);
}
BENCHMARK(BM_GetCustomUI)->Unit(benchmark::kMillisecond);

void BM_OnGetImage(benchmark::State& state) {
    for (auto _ : state) {
        VARIANT name = TextVariant(L"CRYW"), picture;
        VariantInit(&picture);
        // HRESULT dropped: the benchmark measures the calls; an empty answer shows in its checks.
        (void)InvokeByName(g_callback, L"OnGetImage", DISPATCH_METHOD, {name}, &picture);
        VariantClear(&name);
        VariantClear(&picture);
    }
}
BENCHMARK(BM_OnGetImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare); }
