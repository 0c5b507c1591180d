// The document reader as a reader meets it (targets): opening a 300-page PDF and drawing
// page 1 at fit width (≤ 300 ms), turning to the next page (≤ 50 ms), the first page of a
// two-column paper at fit width against pdftoppm drawing it in the same run (≤ 1.5 times
// pdftoppm's; printed as reader_ms, pdftoppm_ms and ratio), the same as a whole process
// (host-docreader-demo against pdftoppm, both started anew: ≤ 1.5 times) and turning its pages (≤ 50 ms),
// selecting a paper's title from its first word to its last through the reader's text worker
// (≤ 10 ms more than the same calls in this process), the window's answers while a page that
// takes seconds is drawn (≤ 100 ms), the full-text type check
// of a 50 MB PDF (≤ 50 ms), the reading toolbar's layout and paint (≤ 2 ms), and loading a note
// package of 10,000 marks (< 1 s; it grows linearly: 8,000 take four fifths of it) and one of
// 200,000 attributes on its root or its list (< 500 ms; 102 s when each name was compared with
// all before it), and painting
// a page of 100,000 highlights (their boxes merged per line and colour). Runs headless
// under a fresh VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/DocReader/Annotations.h"
#include "Code/VemoLumio/Reading/LiteratureToolBar.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"

namespace {

std::string g_dir;
std::wstring g_book, g_big, g_paper, g_slow;
HWND g_frame = nullptr;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
VARIANT Int(LONG v) { return vemo::platform::com::IntVariant(v); }


HRESULT Call(IDispatch* d, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    std::vector<VARIANT> rev(args.rbegin(), args.rend());
    DISPPARAMS p{rev.empty() ? nullptr : rev.data(), nullptr, static_cast<UINT>(rev.size()), 0};
    const HRESULT hr = d->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD, &p, result, nullptr, nullptr);
    for (VARIANT& v : args) VariantClear(&v);
    return hr;
}

// What is queued is handled, then the window is painted at once.
void Paint(HWND h) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The pages drawn in the reader's worker are on the window.
    vemo::platform::window::WaitForPendingPaints(60000);
}

// A PDF of one page and a 50 MB stream nothing refers to, with a correct cross-reference table.
void WriteBigPdf(const std::string& path) {
    const std::string payload(50u << 20, 'A');
    vemo::platform::reader::testing::WritePdfObjects(
        path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
               "<< /Length " + std::to_string(payload.size()) + " >>\nstream\n" + payload + "\nendstream"});
}

// A paper of 12 Letter pages: a title across the page, then two columns of 52 lines each.
void WritePaper(const std::string& path) {
    namespace pdf = vemo::platform::reader::testing;
    std::vector<pdf::TextRun> runs{{150, 80, "Attention over Columns: A Study of Reading Order in Scholarly Papers"},
                                   {220, 100, "A. Author, B. Author and C. Author"}};
    const char* words[] = {"the", "model", "reads", "each", "column", "of", "text", "in", "order", "and",
                           "results", "show", "that", "layout", "matters", "for", "citation"};
    for (int col = 0; col < 2; ++col)
        for (int line = 0; line < 52; ++line) {
            std::string text;
            for (int w = 0; w < 7; ++w) text += std::string(words[(line * 7 + w + col * 3) % 17]) + " ";
            runs.push_back({54.0 + col * 258, 130.0 + line * 12.5, text});
        }
    // One page written, the same page twelve times in the file.
    const std::string one = path + ".one";
    pdf::WriteTextRunsPdf(one, pdf::kLetterWidth, pdf::kLetterHeight, runs);
    std::string command = "pdfunite";
    for (int i = 0; i < 12; ++i) command += " '" + one + "'";
    command += " '" + path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "pdfunite did not write the paper\n");
    std::remove(one.c_str());
}

// Two pages: the first a grey image declared 60000 pixels square with its data cut short (the
// library takes some seconds to draw it), the second a blue square.
void WriteSlowPdf(const std::string& path) {
    const std::string slow = "q 500 0 0 700 50 50 cm /Im1 Do Q", square = "0 0 1 rg 100 100 200 200 re f";
    vemo::platform::reader::testing::WritePdfObjects(
        path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /XObject << /Im1 5 0 R >> >> "
               "/Contents 4 0 R >>",
               "<< /Length " + std::to_string(slow.size()) + " >>\nstream\n" + slow + "\nendstream",
               "<< /Type /XObject /Subtype /Image /Width 60000 /Height 60000 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/Length 0 >>\nstream\n\nendstream",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 7 0 R >>",
               "<< /Length " + std::to_string(square.size()) + " >>\nstream\n" + square + "\nendstream"});
}

struct Reader {
    HWND host = nullptr;
    IDispatch* d = nullptr;
    Reader() {
        host = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_CHILD | WS_VISIBLE, 0, 0, 900, 665, g_frame,
                               nullptr, nullptr, nullptr);
        IUnknown* unk = nullptr;
        AtlAxGetControl(host, &unk);
        if (unk) {
            unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
            unk->Release();
        }
    }
    ~Reader() {
        if (d) d->Release();
        DestroyWindow(host);
    }
    bool Open(const std::wstring& path) {
        VARIANT p = vemo::platform::com::TextVariant(path);
        VARIANT r;
        VariantInit(&r);
        Call(d, kReaderOpen, {p}, &r);
        return r.vt == VT_BOOL && r.boolVal == VARIANT_TRUE;
    }
    float FitWidth() {
        LONG w = 0, h = 0;
        Call(d, kReaderPageSize, {Int(1), vemo::platform::com::OutIntVariant(&w), vemo::platform::com::OutIntVariant(&h)});
        const float zoom = static_cast<float>((900 - 20) / (w / 7200.0 * 96));
        Call(d, kReaderSetZoom, {Int(0), vemo::platform::com::FloatVariant(zoom)});
        return zoom;
    }
};

void BM_OpenAndDrawFirstPageAtFitWidth(benchmark::State& state) {
    for (auto _ : state) {
        Reader r;
        if (!r.d || !r.Open(g_book)) {
            state.SkipWithError("the reader did not open the book");
            return;
        }
        r.FitWidth();
        Paint(r.host);
    }
}
BENCHMARK(BM_OpenAndDrawFirstPageAtFitWidth)->Unit(benchmark::kMillisecond);

void BM_NextPage(benchmark::State& state) {
    Reader r;
    if (!r.d || !r.Open(g_book)) {
        state.SkipWithError("the reader did not open the book");
        return;
    }
    r.FitWidth();
    Paint(r.host);
    int page = 1;
    for (auto _ : state) {
        page = page % 300 + 1;
        Call(r.d, kReaderGoToPage, {Int(page), Int(0)});
        Paint(r.host);
    }
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond);

// The first page of a two-column paper at fit width, from opening to the page on the window
// (the page worker's start included), against pdftoppm drawing the same page at the same
// resolution in its own process, in the same run (target: at most 1.5 times pdftoppm's).
void BM_PaperFirstPageAgainstPdftoppm(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double reader = 0, poppler = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Reader r;
        if (!r.d || !r.Open(g_paper)) {
            state.SkipWithError("the reader did not open the paper");
            return;
        }
        const float zoom = r.FitWidth();
        Paint(r.host);
        const auto t1 = Clock::now();
        char dpi[32];
        std::snprintf(dpi, sizeof dpi, "%.4f", zoom * 96.0);
        const std::string command = "pdftoppm -r " + std::string(dpi) + " -f 1 -l 1 -singlefile '" + g_dir +
                                    "/paper.pdf' '" + g_dir + "/paper-pdftoppm'";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("pdftoppm did not draw the paper (is poppler-utils installed?)");
            return;
        }
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
        reader += a;
        poppler += b;
        ++runs;
    }
    state.counters["reader_ms"] = reader * 1000 / runs;
    state.counters["pdftoppm_ms"] = poppler * 1000 / runs;
    state.counters["ratio"] = reader / poppler;
}
BENCHMARK(BM_PaperFirstPageAgainstPdftoppm)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same first page as a whole process: host-docreader-demo started on the paper until its
// window, the page drawn on it, is written as a PNG file, against pdftoppm started on it until
// it has written the page at the window's resolution (96 dpi) as its own picture file (PPM),
// in the same run (target: at most 1.5 times pdftoppm's; printed as demo_ms, pdftoppm_ms and
// ratio).
void BM_PaperFirstPageWholeProcessAgainstPdftoppm(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string demo = (vemo::bench::TestHostBin() / "host-docreader-demo").string();
    const std::string paper = "'" + g_dir + "/paper.pdf'";
    const std::string ours = "'" + demo + "' " + paper + " --snap '" + g_dir + "/paper-demo.png' >/dev/null";
    const std::string theirs = "pdftoppm -r 96 -f 1 -l 1 -singlefile " + paper + " '" + g_dir + "/paper-pdftoppm'";
    double reader = 0, poppler = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (std::system(ours.c_str()) != 0) {
            state.SkipWithError("host-docreader-demo did not draw the paper");
            return;
        }
        const auto t1 = Clock::now();
        if (std::system(theirs.c_str()) != 0) {
            state.SkipWithError("pdftoppm did not draw the paper (is poppler-utils installed?)");
            return;
        }
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
        reader += a;
        poppler += b;
        ++runs;
    }
    state.counters["demo_ms"] = reader * 1000 / runs;
    state.counters["pdftoppm_ms"] = poppler * 1000 / runs;
    state.counters["ratio"] = reader / poppler;
}
BENCHMARK(BM_PaperFirstPageWholeProcessAgainstPdftoppm)->UseManualTime()->Unit(benchmark::kMillisecond);

// Turning the paper's page at fit width: the next page on the window.
void BM_PaperPageTurn(benchmark::State& state) {
    Reader r;
    if (!r.d || !r.Open(g_paper)) {
        state.SkipWithError("the reader did not open the paper");
        return;
    }
    r.FitWidth();
    Paint(r.host);
    int page = 1;
    for (auto _ : state) {
        page = page % 12 + 1;
        Call(r.d, kReaderGoToPage, {Int(page), Int(0)});
        Paint(r.host);
    }
}
BENCHMARK(BM_PaperPageTurn)->Unit(benchmark::kMillisecond);

// Words selected on the paper's pages in turn, from the title's first word to its last (the
// places of both words found and the text between them read, with its runs, by the reader's
// text worker; the window's thread waits for each), against the same three calls of the
// document in this process (printed as reader_ms, in_process_ms and ratio; target: the worker
// adds at most 10 ms).
void BM_PaperSelectWords(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Reader r;
    if (!r.d || !r.Open(g_paper)) {
        state.SkipWithError("the reader did not open the paper");
        return;
    }
    r.FitWidth();
    Paint(r.host);
    auto doc = vemo::platform::reader::PdfDocument::Open(g_paper);
    if (!doc) {
        state.SkipWithError("the paper did not open here");
        return;
    }
    double reader = 0, here = 0;
    int page = 1, runs = 0;
    for (auto _ : state) {
        page = page % 12 + 1;
        const auto t0 = Clock::now();
        VARIANT ok;
        VariantInit(&ok);
        Call(r.d, kReaderSelectWords,
             {Int(page), vemo::platform::com::TextVariant(L"Attention"), Int(page), vemo::platform::com::TextVariant(L"Papers")},
             &ok);
        const auto t1 = Clock::now();
        if (ok.vt != VT_BOOL || ok.boolVal != VARIANT_TRUE) {
            state.SkipWithError("the words were not selected");
            return;
        }
        const auto from = doc->Find(page, L"Attention", true), to = doc->Find(page, L"Papers", true);
        std::vector<vemo::platform::reader::PageBox> lines;
        if (from.empty() || to.empty() ||
            doc->TextInRect(page, {from[0].left, from[0].top, to[0].right, to[0].bottom}, &lines).empty()) {
            state.SkipWithError("the words are not on the page");
            return;
        }
        const auto t2 = Clock::now();
        reader += std::chrono::duration<double>(t1 - t0).count();
        here += std::chrono::duration<double>(t2 - t1).count();
        ++runs;
    }
    state.counters["reader_ms"] = reader * 1000 / runs;
    state.counters["in_process_ms"] = here * 1000 / runs;
    state.counters["ratio"] = reader / here;
}
BENCHMARK(BM_PaperSelectWords)->Unit(benchmark::kMillisecond);

// While the worker draws a page that takes seconds, the reader's window answers a message
// sent to it (a pointer move; target: the slowest answer ≤ 100 ms, printed as slowest_ms with
// still_drawing, 1 when the page was still being drawn at the end).
void BM_AnswerWhileASlowPageDraws(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Reader r;
    if (!r.d || !r.Open(g_slow)) {
        state.SkipWithError("the reader did not open the slow document");
        return;
    }
    HWND view = GetWindow(r.host, GW_CHILD);
    RedrawWindow(r.host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    double slowest = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SendMessageW(view ? view : r.host, WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["slowest_ms"] = slowest * 1000;
    state.counters["still_drawing"] = vemo::platform::window::WaitForPendingPaints(0) ? 0 : 1;
}
BENCHMARK(BM_AnswerWhileASlowPageDraws)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_CheckDocumentTypeOf50MB(benchmark::State& state) {
    for (auto _ : state) {
        int supported = 0;
        benchmark::DoNotOptimize(CheckDocumentType(g_big, &supported));
    }
}
BENCHMARK(BM_CheckDocumentTypeOf50MB)->Unit(benchmark::kMillisecond);

void BM_ToolbarLayoutAndPaint(benchmark::State& state) {
    CLiteratureToolBar bar;
    bar.Create(g_frame);
    bar.SetPageCount(300);
    bar.SetPage(17);
    bar.SetZoom(150);
    int width = 900;
    for (auto _ : state) {
        width = width == 900 ? 1200 : 900;
        MoveWindow(bar.m_hWnd, 0, 665, width, 35, TRUE);
        Paint(bar.m_hWnd);
    }
    bar.DestroyWindow();
}
BENCHMARK(BM_ToolbarLayoutAndPaint)->Unit(benchmark::kMicrosecond);

// A package of `marks` highlights over 300 pages, as a reader collects them.
std::wstring NotePackageOf(int marks) {
    const std::string path = g_dir + "/notes-" + std::to_string(marks) + ".xml";
    if (!std::filesystem::exists(path)) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Note-Package FileID=\"doi\">"
                          "<NoteItems Author=\"Default\" Guid=\"70C27FCA-B64F-4076-B3D4-FF893F048B06\" Unit=\"PointsM\">";
        for (int i = 0; i < marks; ++i) {
            char id[64];
            std::snprintf(id, sizeof id, "{%08X-1B2C-4D3E-8F90-A1B2C3D4E5F6}", static_cast<unsigned>(i) * 2654435761u);
            xml += std::string("<Item id=\"") + id + "\" Type=\"Highlight\" Color=\"0000E6FF\" IsComment=\"0\" Page=\"" +
                   std::to_string(1 + i % 300) + "\" Rects=\"72,100,300,112;72,114,200,126\" Text=\"marked words\"/>";
        }
        xml += "</NoteItems></Note-Package>";
        std::ofstream(path, std::ios::binary) << xml;
    }
    return W(path);
}

void BM_LoadNotePackage(benchmark::State& state) {
    const std::wstring package = NotePackageOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        docreader::AnnotationStore store;
        if (!store.LoadPackage(package, 300) || store.Count() != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("the package did not load whole");
            return;
        }
    }
}
BENCHMARK(BM_LoadNotePackage)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A package of 200,000 attributes on its root (0) or on its list (1), beside one mark.
void BM_LoadNotePackageOf200000Attributes(benchmark::State& state) {
    const std::string path = g_dir + "/notes-attributes-" + std::to_string(state.range(0)) + ".xml";
    if (!std::filesystem::exists(path)) {
        std::string many;
        for (int i = 0; i < 200000; ++i) many += " a" + std::to_string(i) + "=\"v\"";
        const bool onRoot = state.range(0) == 0;
        std::ofstream(path, std::ios::binary)
            << "<Note-Package" + (onRoot ? many : "") + "><NoteItems Guid=\"G\"" + (onRoot ? "" : many) +
                   "><Item id=\"{A}\" Type=\"Highlight\" Page=\"1\" Rects=\"1,1,5,5\"/></NoteItems></Note-Package>";
    }
    for (auto _ : state) {
        docreader::AnnotationStore store;
        if (!store.LoadPackage(W(path), 300) || store.Count() != 1) {
            state.SkipWithError("the package did not load");
            return;
        }
    }
    state.counters["target_ms"] = 500;
}
BENCHMARK(BM_LoadNotePackageOf200000Attributes)->Arg(0)->Arg(1)->ArgName("root0_list1")->Unit(benchmark::kMillisecond);

// A page that carries 100,000 highlights, three lines of words each, painted at fit width.
void BM_PaintPageOf100000Marks(benchmark::State& state) {
    const std::string path = g_dir + "/notes-one-page.xml";
    if (!std::filesystem::exists(path)) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Note-Package FileID=\"doi\">"
                          "<NoteItems Author=\"Default\" Guid=\"70C27FCA-B64F-4076-B3D4-FF893F048B06\" Unit=\"PointsM\">";
        for (int i = 0; i < 100000; ++i) {
            const int line = i % 60, x = 72 + (i / 60) % 400;
            char item[256];
            std::snprintf(item, sizeof item,
                          "<Item id=\"{%08X-1B2C-4D3E-8F90-A1B2C3D4E5F6}\" Type=\"Highlight\" Color=\"0000E6FF\" "
                          "IsComment=\"0\" Page=\"1\" Rects=\"%d,%d,%d,%d\"/>",
                          static_cast<unsigned>(i), x, 80 + line * 12, x + 40, 90 + line * 12);
            xml += item;
        }
        xml += "</NoteItems></Note-Package>";
        std::ofstream(path, std::ios::binary) << xml;
    }
    Reader r;
    if (!r.d || !r.Open(g_book)) {
        state.SkipWithError("the reader did not open the book");
        return;
    }
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    VARIANT loaded;
    VariantInit(&loaded);
    Call(r.d, kReaderLoadNotes, {vemo::platform::com::TextVariant(W(path)), Int(1), null, Int(1), Int(1)}, &loaded);
    if (loaded.vt != VT_BOOL || loaded.boolVal != VARIANT_TRUE) {
        state.SkipWithError("the package did not load");
        return;
    }
    r.FitWidth();
    for (auto _ : state) Paint(r.host);
}
BENCHMARK(BM_PaintPageOf100000Marks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(
        argc, argv,
        [](const std::string& root) {
            g_dir = root;
            docreader::RegisterReaderControl();
            vemo::lumio::InstallReaderEngine();
            const std::string book = g_dir + "/book.pdf", big = g_dir + "/big.pdf";
            std::string body;
            for (int i = 0; i < 40; ++i) body += "Line " + std::to_string(i) + " of a page of a long document, with enough words.\n";
            vemo::platform::reader::testing::WriteTextPdf(book, 300, vemo::platform::reader::testing::kA4Width,
                                                          vemo::platform::reader::testing::kA4Height, body);
            WriteBigPdf(big);
            WritePaper(g_dir + "/paper.pdf");
            g_paper = W(g_dir + "/paper.pdf");
            WriteSlowPdf(g_dir + "/slow.pdf");
            g_slow = W(g_dir + "/slow.pdf");
            g_book = W(book);
            g_big = W(big);
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = L"ReaderBenchFrame";
            RegisterClassExW(&wc);
            g_frame = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 700, nullptr, nullptr,
                                      nullptr, nullptr);
            return true;
        },
        [] { DestroyWindow(g_frame); });
}
