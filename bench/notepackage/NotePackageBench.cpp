// The note package of a record as its opening meets it (targets): parsing, normalising and
// merging the notes of 1,000 annotations and writing the package to its private file
// (≤ 200 ms), and telling whether a reader annotation carries a comment (≤ 1 ms). Runs
// headless under a fresh VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Reading/NotePackage.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "bench/BenchInRoot.h"

namespace {

namespace com = vemo::platform::com;

std::string g_dir;
HWND g_frame = nullptr;

// 1,000 notes as stored: the first with every level, the others one item each, ARGB colours
// and mixed Type spellings to normalise.
std::vector<std::shared_ptr<SNoteInfo>> Notes() {
    std::vector<std::shared_ptr<SNoteInfo>> out;
    for (int i = 0; i < 1000; ++i) {
        auto n = std::make_shared<SNoteInfo>();
        const std::wstring id = L"{ID-" + std::to_wstring(i) + L"}";
        const std::wstring item = L"<Item id=\"" + id + L"\" Type=\"" + (i % 2 ? L"highlight" : L"UnderLine") +
                                  L"\" Color=\"FF3366CC\" IsComment=\"0\" Page=\"" + std::to_wstring(1 + i % 7) +
                                  L"\" Rects=\"72,150,400,170;72,172,300,190\" Text=\"some marked words of the page\">"
                                  L"<Content>a comment of a few words</Content></Item>";
        n->sComments = i == 0 ? L"<Comments><Note-Package FileID=\"x\"><NoteItems Guid=\"G\" Author=\"A\"><Comment>" + item +
                                    L"</Comment></NoteItems></Note-Package></Comments>"
                              : item;
        n->sPosID = id;
        out.push_back(n);
    }
    return out;
}

void BM_BuildAndWritePackageOf1000(benchmark::State& state) {
    const auto notes = Notes();
    const std::vector<std::shared_ptr<SNoteInfo>> none;
    setenv("TMP", g_dir.c_str(), 1);
    for (auto _ : state) {
        const View::SNotePackage p = View::MergeNotePackage({&notes, &none, &none}, L"10.1/x");
        const std::wstring path = View::WritePrivateTempFile(vemo::text::WideToUtf8(p.xml));
        benchmark::DoNotOptimize(path);
        DeleteFileW(path.c_str());
        if (p.items != 1000) state.SkipWithError("items lost");
    }
}
BENCHMARK(BM_BuildAndWritePackageOf1000)->Unit(benchmark::kMillisecond);

void BM_IsCommentAnnotation(benchmark::State& state) {
    HWND host = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_CHILD | WS_VISIBLE, 0, 0, 900, 665, g_frame,
                                nullptr, nullptr, nullptr);
    IUnknown* unk = nullptr;
    IDispatch* reader = nullptr;
    AtlAxGetControl(host, &unk);
    if (unk) {
        unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&reader));
        unk->Release();
    }
    auto call = [&](DISPID id, std::vector<VARIANT> args, VARIANT* r) {
        std::vector<VARIANT> rev(args.rbegin(), args.rend());
        DISPPARAMS p{rev.empty() ? nullptr : rev.data(), nullptr, static_cast<UINT>(rev.size()), 0};
        reader->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD, &p, r, nullptr, nullptr);
        for (VARIANT& v : args) VariantClear(&v);
    };
    const std::string pdf = g_dir + "/one.pdf";
    vemo::platform::reader::testing::WriteTextPdf(pdf, 1, vemo::platform::reader::testing::kA4Width,
                                                  vemo::platform::reader::testing::kA4Height);
    call(kReaderOpen, {com::TextVariant(vemo::text::Utf8ToWide(pdf))}, nullptr);
    const std::wstring package = View::WritePrivateTempFile(
        "<Note-Package><NoteItems Guid=\"G\"><Item id=\"{C}\" Type=\"Highlight\" IsComment=\"1\" Page=\"1\" "
        "Rects=\"72,150,400,170\"><Content>note</Content></Item></NoteItems></Note-Package>");
    call(kReaderLoadNotes, {com::TextVariant(package)}, nullptr);
    DeleteFileW(package.c_str());
    VARIANT list;
    VariantInit(&list);
    call(kReaderAnnotations, {}, &list);
    VARIANT index = com::IntVariant(0);
    DISPPARAMS p{&index, nullptr, 1, 0};
    VARIANT item;
    VariantInit(&item);
    if (IDispatch* l = com::ArgObject(list))
        l->Invoke(kListItem, IID_IUnknown, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &p, &item, nullptr, nullptr);
    IDispatch* annotation = com::ArgObject(item);
    if (!annotation) state.SkipWithError("no annotation");
    for (auto _ : state) {
        const bool comment = View::IsCommentAnnotation(reader, annotation);
        if (!comment) state.SkipWithError("not a comment");
        benchmark::DoNotOptimize(comment);
    }
    VariantClear(&item);
    VariantClear(&list);
    if (reader) reader->Release();
    DestroyWindow(host);
}
BENCHMARK(BM_IsCommentAnnotation)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(
        argc, argv,
        [](const std::string& root) {
            g_dir = root;
            docreader::RegisterReaderControl();
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = L"NotePackageBenchFrame";
            RegisterClassExW(&wc);
            g_frame = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 700, nullptr,
                                      nullptr, nullptr, nullptr);
            return true;
        },
        [] { DestroyWindow(g_frame); });
}
