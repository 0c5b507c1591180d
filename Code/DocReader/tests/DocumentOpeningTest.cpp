// The reader view's documents opened in its worker process, on PDF files written here as other
// programs and damaged copies make them: a document whose opening hangs the library is refused
// at the worker's time bound while the window's thread goes on answering, the view keeps the
// sizes and outline the worker read, files that Poppler's own tools open open here with the
// pages those tools count, a picture the library cannot have the memory for is drawn at a lower
// resolution, and a selection's box keeps its line's height beside a word set far larger.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Code/DocReader/ReaderView.h"
#include "Code/DocReader/tests/ViewInWindow.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/NeededTools.h"
#include "tests/support/TestSupport.h"

namespace pdf = vemo::platform::reader::testing;
using docreader::ReaderView;

namespace {

const char kHelvetica[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::string Stream(const std::string& content) {
    return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// Object 3: a Letter page under the page tree 2 showing "Hello page" (content 4, font 5).
std::vector<std::string> HelloObjects(const std::string& pages) {
    return {"<< /Type /Catalog /Pages 2 0 R >>", pages,
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
            Stream("BT /F1 24 Tf 72 700 Td (Hello page) Tj ET"), kHelvetica};
}

// The page of HelloObjects behind a page tree whose first kid is a chain of `depth` page-tree
// nodes, each holding the next twice and none a page: the library walks every path of it
// (two to the power `depth`) before it reaches the page.
bool WriteSharedPageTreePdf(const std::string& path, int depth) {
    std::vector<std::string> objects = HelloObjects("<< /Type /Pages /Kids [6 0 R 3 0 R] /Count 1 >>");
    for (int i = 0; i < depth; ++i) {
        const int next = 7 + i;
        objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids " +
                          (i + 1 < depth ? "[" + std::to_string(next) + " 0 R " + std::to_string(next) + " 0 R]" : "[]") +
                          " /Count 0 >>");
    }
    return pdf::WritePdfObjects(path, objects);
}

// An outline of `depth` levels of two entries each, both entries of a level holding the same
// two entries of the next (2 + 4 + ... entries as a reader walks it).
bool WriteSharedOutlinePdf(const std::string& path, int depth) {
    std::vector<std::string> objects = HelloObjects("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R >>";
    objects.push_back("<< /Type /Outlines /First 7 0 R /Last 8 0 R /Count 2 >>");
    for (int i = 0; i < depth; ++i) {
        const int a = 7 + 2 * i;
        const std::string kids = i + 1 < depth ? " /First " + std::to_string(a + 2) + " 0 R /Last " +
                                                     std::to_string(a + 3) + " 0 R /Count 2"
                                               : "";
        objects.push_back("<< /Title (A" + std::to_string(i) + ") /Dest [3 0 R /Fit] /Next " + std::to_string(a + 1) +
                          " 0 R" + kids + " >>");
        objects.push_back("<< /Title (B" + std::to_string(i) + ") /Dest [3 0 R /Fit] /Prev " + std::to_string(a) + " 0 R" +
                          kids + " >>");
    }
    return pdf::WritePdfObjects(path, objects);
}

// HelloObjects with a classic cross-reference table whose trailer also names a cross-reference
// stream (/XRefStm) encoded with a filter nobody knows, as a writer of hybrid files may leave it.
bool WriteUnknownXrefFilterPdf(const std::string& path) {
    const std::vector<std::string> objects = HelloObjects("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> at;
    for (size_t i = 0; i < objects.size(); ++i) {
        at.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t stream = out.size();
    const std::string rows(7 * 7, '\x01');
    out += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Filter /NoSuchDecode /Length " +
           std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
    const size_t table = out.size();
    out += "xref\n0 6\n0000000000 65535 f \n";
    char line[32];
    for (size_t a : at) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", a);
        out += line;
    }
    out += "trailer\n<< /Size 7 /Root 1 0 R /XRefStm " + std::to_string(stream) + " >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    vemo::test::WriteFile(path, out);
    return true;
}

// A 600 × 800 page covered by a red picture of 100 × 100 pixels drawn 6000 points wide: the
// library scales the whole picture to the page's resolution before it clips it, 8000 × 8000
// pixels at 96 dpi.
bool WriteGiantPicturePdf(const std::string& path) {
    const std::string red = [] {
        std::string s;
        for (int i = 0; i < 100 * 100; ++i) s.append("\xFF\x00\x00", 3);
        return s;
    }();
    return pdf::WritePdfObjects(
        path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R /Resources << /XObject << /Im 5 0 R >> >> >>",
               Stream("q 6000 0 0 6000 0 -5200 cm /Im Do Q"),
               "<< /Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                   std::to_string(red.size()) + " >>\nstream\n" + red + "\nendstream"});
}

class DocumentOpeningTest : public docreader::testing::ViewInWindow {
protected:
    DocumentOpeningTest() : ViewInWindow("document-opening") {}
    // The pages shown drawn, and painted.
    void Draw() {
        RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(60000));
        RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(view.Window());
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(view.Window(), dc);
        return c;
    }

};

// A window of the test's thread that notes, for each message sent or posted to it, whether the
// view's Open had returned by then.
std::atomic<bool> g_openReturned{false};
std::vector<std::pair<UINT, bool>> g_seen;  // the message, and whether Open had returned
constexpr UINT kProbeAsked = WM_APP + 7;

LRESULT CALLBACK ProbeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kProbeAsked || msg == WM_LBUTTONDOWN) {
        g_seen.emplace_back(msg, g_openReturned.load());
        return 1;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(DocumentOpeningTest, ADocumentThatHangsTheLibraryIsRefusedAtTheBoundWhileTheWindowAnswers) {
    ReaderView::SetDrawLimitsForTests(2, docreader::PageDrawer::Limits{}.addressSpace);
    ASSERT_TRUE(WriteSharedPageTreePdf(File("hangs.pdf"), 48));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = L"DocumentOpeningProbe";
    RegisterClassExW(&wc);
    HWND probe = CreateWindowExW(0, wc.lpszClassName, L"p", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(probe);
    g_seen.clear();
    g_openReturned = false;
    // A click waits until the open is over (it cannot start another command meanwhile); a
    // message sent from another thread is answered while the worker still opens the document.
    PostMessageW(probe, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    LRESULT answer = 0;
    std::thread sender([&] { answer = SendMessageW(probe, kProbeAsked, 0, 0); });
    const bool opened = Open(File("hangs.pdf"));
    g_openReturned = true;
    sender.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(answer, 1);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0], std::make_pair(kProbeAsked, false));
    EXPECT_EQ(g_seen[1], std::make_pair(static_cast<UINT>(WM_LBUTTONDOWN), true));
    DestroyWindow(probe);
    // Nothing of the document stays; the next one opens and draws.
    EXPECT_EQ(view.PageCount(), 0);
    ASSERT_TRUE(pdf::WriteTextPdf(File("good.pdf"), 2, pdf::kA4Width, pdf::kA4Height));
    ASSERT_TRUE(Open(File("good.pdf")));
    EXPECT_EQ(view.PageCount(), 2);
}

// The view keeps what its worker read: the outline's entries as the document gives them
// (opened by a path relative to the working folder too), and of an outline whose entries share
// their children (a reader walking it would go on for ever) its first 100,000.
TEST_F(DocumentOpeningTest, TheOutlineIsTheWorkersReadingOfIt) {
    ASSERT_TRUE(pdf::WriteLinkedOutlinePdf(File("linked.pdf")));
    const auto doc = vemo::platform::reader::PdfDocument::Open(vemo::text::Utf8ToWide(File("linked.pdf")));
    ASSERT_TRUE(doc);
    const auto expected = doc->Outline();
    ASSERT_EQ(expected.size(), 7u);
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const bool opened = Open("linked.pdf");
    std::filesystem::current_path(here);
    ASSERT_TRUE(opened);
    const auto got = view.Outline();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].level, expected[i].level) << i;
        EXPECT_EQ(got[i].title, expected[i].title) << i;
        EXPECT_EQ(got[i].page, expected[i].page) << i;
        EXPECT_EQ(got[i].left, expected[i].left) << i;
        EXPECT_EQ(got[i].top, expected[i].top) << i;
    }
    int w = 0, h = 0;
    ASSERT_TRUE(view.PageSize(1, &w, &h));
    EXPECT_EQ(w, 61200);
    EXPECT_EQ(h, 79200);

    ASSERT_TRUE(WriteSharedOutlinePdf(File("shared.pdf"), 30));
    ASSERT_TRUE(Open(File("shared.pdf")));
    const auto shared = view.Outline();
    ASSERT_EQ(shared.size(), 100000u);
    EXPECT_EQ(shared[0].title, L"A0");
    EXPECT_EQ(shared[1].title, L"A1");
    EXPECT_EQ(shared[1].level, 2);
    EXPECT_EQ(shared[1].page, 1);
}

// Files that Poppler's own tools open (pdfinfo counts their pages) open here with those pages,
// drawn: a damaged information dictionary, a cross-reference stream of a filter nobody knows
// beside its table, page trees with loops that the library breaks.
TEST_F(DocumentOpeningTest, FilesPopplersToolsOpenOpenWithTheirPages) {
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> write;
        int pages;
    } cases[] = {
        {"info-unended.pdf",
         [](const std::string& p) {
             auto o = HelloObjects("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
             o.push_back("<< /Title (a title /Author <zz> >> ]] (");
             return pdf::WritePdfObjects(p, o, "/Info 6 0 R");
         },
         1},
        {"info-missing.pdf",
         [](const std::string& p) {
             return pdf::WritePdfObjects(p, HelloObjects("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"), "/Info 9 0 R");
         },
         1},
        {"info-not-a-dictionary.pdf",
         [](const std::string& p) {
             auto o = HelloObjects("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
             o.push_back(Stream("not a dictionary"));
             return pdf::WritePdfObjects(p, o, "/Info 6 0 R");
         },
         1},
        {"xref-unknown-filter.pdf", WriteUnknownXrefFilterPdf, 1},
        {"tree-holds-its-root.pdf",
         [](const std::string& p) { return pdf::WritePdfObjects(p, HelloObjects("<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>")); },
         2},
        {"tree-loops-below.pdf",
         [](const std::string& p) {
             auto o = HelloObjects("<< /Type /Pages /Kids [6 0 R 3 0 R] /Count 2 >>");
             o.push_back("<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>");
             return pdf::WritePdfObjects(p, o);
         },
         2},
        {"tree-page-twice.pdf",
         [](const std::string& p) { return pdf::WritePdfObjects(p, HelloObjects("<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>")); },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write(File(c.name)));
        int status = -1;
        const std::string info = vemo::test::ProgramOutput("/usr/bin/pdfinfo", {File(c.name)}, &status);
        if (!vemo::test::Needs(status == 0 || info.find("Pages:") != std::string::npos, "pdfinfo (poppler-utils)")) continue;
        EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos) << info;
        ASSERT_TRUE(Open(File(c.name)));
        EXPECT_EQ(view.PageCount(), c.pages);
        EXPECT_NE(view.CurrentPageText().find(L"Hello page"), std::wstring::npos);
        Draw();
        EXPECT_GT(view.DrawnScale(1), 0);
    }
}

// The library scales a picture to the page's resolution whole: one it cannot have the memory
// for (past the worker's bound) it would leave out, a blank in its place. The page is drawn at a
// lower resolution instead, the picture in it.
TEST_F(DocumentOpeningTest, APictureThatTakesMoreThanTheWorkersMemoryIsDrawnAtALowerResolution) {
    // 8000 × 8000 pixels, 256 MB, beside the worker's own 100 MB; at half the resolution 64 MB.
    ReaderView::SetDrawLimitsForTests(ReaderView::kDrawSeconds, 300ULL << 20);
    ASSERT_TRUE(WriteGiantPicturePdf(File("giant.pdf")));
    ASSERT_TRUE(Open(File("giant.pdf")));
    Draw();
    EXPECT_GT(view.DrawnScale(1), 0);
    EXPECT_LT(view.DrawnScale(1), 96.0 / 72.0);
    RECT p{};
    ASSERT_TRUE(view.PageRect(1, &p));
    EXPECT_EQ(Pixel(p.left + 300, p.top + 300), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(p.left + 700, p.top + 900), RGB(255, 0, 0));
}

// A scanned page's text layer sets a word in a size far larger than its line's (its box several
// lines tall): the selection's box of that word, and so a highlight of it, keeps its line's
// height; the word's text is selected with the others.
TEST_F(DocumentOpeningTest, ASelectionsBoxKeepsItsLinesHeightBesideAWordSetFarLarger) {
    ASSERT_TRUE(pdf::WritePdfObjects(
        File("scanned.pdf"),
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
         Stream("BT 3 Tr /F1 13 Tf 72 700 Td (alpha beta ) Tj /F1 73 Tf 18 Tz (gamma) Tj /F1 13 Tf 100 Tz ( delta epsilon) Tj "
                "ET BT 3 Tr /F1 13 Tf 72 684 Td (the next line) Tj ET"),
         kHelvetica}));
    ASSERT_TRUE(Open(File("scanned.pdf")));
    ASSERT_TRUE(view.SelectWords(1, L"alpha", 1, L"epsilon"));
    ASSERT_EQ(view.SelectionParts().size(), 1u);
    const auto& part = view.SelectionParts()[0];
    for (const wchar_t* word : {L"alpha", L"beta", L"gamma", L"delta", L"epsilon"})
        EXPECT_NE(part.text.find(word), std::wstring::npos) << vemo::text::WideToUtf8(word);
    EXPECT_EQ(part.text.find(L"next"), std::wstring::npos);
    ASSERT_GE(part.lines.size(), 2u);
    double left = 1e9, right = 0;
    for (const auto& box : part.lines) {
        EXPECT_NEAR(box.top, part.lines[0].top, 0.5);
        EXPECT_NEAR(box.bottom, part.lines[0].bottom, 0.5);
        left = std::min(left, box.left), right = std::max(right, box.right);
    }
    EXPECT_GT(part.lines[0].Height(), 10);
    EXPECT_LT(part.lines[0].Height(), 20);
    // Across every word of the line, as far as its last.
    EXPECT_LT(left, 73);
    EXPECT_GT(right, 200);
}

}  // namespace
