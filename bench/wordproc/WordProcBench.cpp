// The word processor stand-in: load and save of a 1 MB document part with 300 fields and 500
// bookmarks, typing with live ranges kept, reading the data of 300 large fields, and one
// automation call across the socket of a published application.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "Platform/Com/Remoting.h"
#include "Platform/System/Sync.h"
#include "Platform/Word/Docx.h"
#include "Platform/Word/Editing.h"
#include "Platform/Word/Objects.h"
#include "bench/BenchInRoot.h"

namespace {

using namespace vemo::platform::word;

std::string g_big;    // 1 MB part, 300 fields, 500 bookmarks
std::string g_data;   // 300 fields of 30,000 characters of data

std::string Part(int fields, int bookmarks, std::size_t dataChars, std::size_t targetBytes) {
    std::string data = EncodeFieldData(std::u16string(dataChars, u'字'));
    std::string body;
    int marks = 0;
    for (int i = 0; i < fields; ++i) {
        body += "<w:p>";
        for (int k = 0; k < 2 && marks < bookmarks; ++k, ++marks)
            body += "<w:bookmarkStart w:id=\"" + std::to_string(marks) + "\" w:name=\"_Vemo" + std::to_string(marks) +
                    "\"/><w:r><w:t>entry " + std::to_string(marks) + "</w:t></w:r><w:bookmarkEnd w:id=\"" +
                    std::to_string(marks) + "\"/>";
        body += "<w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\"/></w:rPr><w:t xml:space=\"preserve\">Some text of the "
                "paragraph before its citation </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"><w:fldData>" + data +
                "</w:fldData></w:fldChar></w:r><w:r><w:instrText xml:space=\"preserve\">ADDIN VemoSM.Ref.{" +
                std::to_string(i) + "}</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr>"
                "<w:vertAlign w:val=\"superscript\"/></w:rPr><w:t>[" + std::to_string(i + 1) +
                "]</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    }
    std::string filler;
    while (body.size() + filler.size() < targetBytes)
        filler += "<w:p><w:r><w:t>A paragraph of plain text that fills the document to its size.</w:t></w:r></w:p>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           body + filler + "</w:body></w:document>";
}

std::string WriteDocx(const std::string& root, const std::string& name, const std::string& xml) {
    DocxFile f;
    f.New();
    Package p = f.package();
    p.Put("word/document.xml", xml);
    std::string path = root + "/" + name, error;
    WritePackage(path, p, &error);
    return path;
}

void BM_Load1MB(benchmark::State& state) {
    for (auto _ : state) {
        DocxFile f;
        std::string error;
        if (!f.Load(g_big, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(f.story().Length());
    }
}
BENCHMARK(BM_Load1MB)->Unit(benchmark::kMillisecond);

void BM_Save1MB(benchmark::State& state) {
    DocxFile f;
    std::string error;
    f.Load(g_big, &error);
    f.story().InsertText(0, u"x");  // modified: the part is written from the story
    std::string out = g_big + ".out.docx";
    for (auto _ : state)
        if (!f.Save(out, &error)) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_Save1MB)->Unit(benchmark::kMillisecond);

// 10,000 TypeText calls of 20 characters with 50 live ranges kept; the time is per call.
void BM_TypeTextWithLiveRanges(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        DocxFile f;
        f.New();
        Story& s = f.story();
        std::vector<LiveRange> ranges(50);
        for (LiveRange& r : ranges) s.Register(&r);
        LiveRange sel;
        s.Register(&sel);
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            int n = PutText(s, sel.start, sel.end, u"twenty characters...");
            sel.start = sel.end = sel.start + n;
        }
        state.PauseTiming();
        for (LiveRange& r : ranges) s.Unregister(&r);
        s.Unregister(&sel);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TypeTextWithLiveRanges)->Unit(benchmark::kMillisecond)->Iterations(3);

// Field.Data of 300 fields of 30,000 characters, through the object model.
void BM_ReadData300Fields(benchmark::State& state) {
    IDispatch* app = CreateApplication();
    auto* a = static_cast<ApplicationObj*>(static_cast<DispatchObject*>(app));
    DocumentObj* doc = a->OpenDocument(g_data);
    if (!doc) {
        state.SkipWithError("the document does not load");
        app->Release();
        return;
    }
    for (auto _ : state) {
        VARIANT fields, field, data;
        VariantInit(&fields);
        // HRESULT dropped: the benchmark measures the calls; a wrong answer shows in its checks.
        (void)InvokeByName(doc, L"Fields", DISPATCH_PROPERTYGET, {}, &fields);
        for (long i = 1; i <= 300; ++i) {
            VariantInit(&field);
            VariantInit(&data);
            // HRESULT dropped: the benchmark measures the calls; a wrong answer shows in its checks.
            (void)InvokeByName(fields.pdispVal, L"Item", DISPATCH_METHOD, {vemo::platform::com::IntVariant(i)}, &field);
            (void)InvokeByName(field.pdispVal, L"Data", DISPATCH_PROPERTYGET, {}, &data);
            if (SysStringLen(data.bstrVal) != 30000) state.SkipWithError("wrong data");
            VariantClear(&data);
            VariantClear(&field);
        }
        VariantClear(&fields);
    }
    app->Release();
}
BENCHMARK(BM_ReadData300Fields)->Unit(benchmark::kMillisecond);

// One Invoke (Application.Version) through the published application's socket.
void BM_CrossProcessInvoke(benchmark::State& state) {
    IDispatch* app = CreateApplication();
    DWORD cookie = 0;
    vemo::platform::com::PublishRunningObject({L"Bench.Word"}, app, &cookie);
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        HANDLE calls = vemo::platform::com::RemoteCallEvent();
        while (!stop) {
            if (WaitForSingleObject(calls, 50) == WAIT_OBJECT_0) vemo::platform::com::ServeRemoteCalls();
        }
    });
    IDispatch* proxy = nullptr;
    if (FAILED(vemo::platform::com::GetRunningObject(L"Bench.Word", &proxy))) {
        state.SkipWithError("not published");
    } else {
        for (auto _ : state) {
            VARIANT v;
            VariantInit(&v);
            // HRESULT dropped: the benchmark measures the calls; a wrong answer shows in its checks.
            (void)InvokeByName(proxy, L"Version", DISPATCH_PROPERTYGET, {}, &v);
            VariantClear(&v);
        }
        proxy->Release();
    }
    stop = true;
    ui.join();
    vemo::platform::com::RevokeRunningObject(cookie);
    app->Release();
}
BENCHMARK(BM_CrossProcessInvoke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, [](const std::string& root) {
        g_big = WriteDocx(root, "big.docx", Part(300, 500, 200, 1u << 20));
        g_data = WriteDocx(root, "data.docx", Part(300, 0, 30000, 0));
        return true;
    });
}
