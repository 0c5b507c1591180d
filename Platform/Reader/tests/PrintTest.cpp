// Printer contexts and the file printer, with a document's pages drawn on them as vectors:
// the order of the document calls, the file as Poppler's own tools read it back (its text,
// no page a picture), and a document dropped or refused leaving the file as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using vemo::platform::reader::PdfDocument;
namespace pdf = vemo::platform::reader::testing;

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

class PrintTest : public ::testing::Test {
protected:
    vemo::test::TempDir dir{"reader-print"};
    std::string Path(const char* name) const { return (dir.path() / name).string(); }
    void TearDown() override { unsetenv("VEMO_PRINT_TO"); }

    static HDC FilePrinter() { return CreateDCW(L"WINSPOOL", VEMO_FILE_PRINTER_NAME, nullptr, nullptr); }

    // Prints the pages of the document, each fitted to the printable area's width, into
    // `output`; the outcome of EndDoc.
    static int PrintPages(const PdfDocument& doc, HDC printer, const std::string& output) {
        const std::wstring out = W(output);
        DOCINFOW di{sizeof di, L"Columns", out.c_str(), nullptr, 0};
        if (StartDocW(printer, &di) <= 0) return SP_ERROR;
        const int width = GetDeviceCaps(printer, HORZRES);
        for (int page = 1; page <= doc.PageCount(); ++page) {
            double w = 0, h = 0;
            EXPECT_TRUE(doc.PageSize(page, &w, &h));
            EXPECT_GT(StartPage(printer), 0);
            EXPECT_TRUE(doc.PrintPage(printer, page, RECT{0, 0, width, static_cast<LONG>(width * h / w)}));
            EXPECT_GT(EndPage(printer), 0);
        }
        return EndDoc(printer);
    }

    // The lines of `pdfimages -list` after its two heading lines: one per picture.
    static std::string Pictures(const std::string& file) {
        int status = -1;
        const std::string list = vemo::test::ProgramOutput("/usr/bin/pdfimages", {"-list", file}, &status);
        EXPECT_EQ(status, 0) << "pdfimages (poppler-utils) is needed";
        std::istringstream in(list);
        std::string line, pictures;
        for (int n = 0; std::getline(in, line); ++n)
            if (n >= 2) pictures += line + "\n";
        return pictures;
    }
};

// The file printer's sheet: A4 at 600 dots per inch, all of it printable.
TEST_F(PrintTest, TheFilePrintersContextIsAnA4SheetAt600Dpi) {
    HDC printer = FilePrinter();
    ASSERT_TRUE(printer);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 4961);
    EXPECT_EQ(GetDeviceCaps(printer, VERTRES), 7016);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), 4961);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(printer, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(printer, VERTSIZE), 297);
    EXPECT_TRUE(DeleteDC(printer));
    // The default printer is the file printer; no other is known headless.
    printer = CreateDCW(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 4961);
    DeleteDC(printer);
    EXPECT_EQ(CreateDCW(L"WINSPOOL", L"Office Laser", nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr), nullptr);
}

// Two columns of text printed page after page: the file holds both columns as text (in
// Poppler's reading, column after column) and not one picture.
TEST_F(PrintTest, TwoColumnPagesPrintAsTextNotPictures) {
    std::vector<pdf::TextRun> runs;
    for (int line = 0; line < 20; ++line) {
        runs.push_back({72, 120.0 + line * 16, "left column line " + std::to_string(line)});
        runs.push_back({320, 120.0 + line * 16, "right column line " + std::to_string(line)});
    }
    ASSERT_TRUE(pdf::WriteTextRunsPdf(Path("columns.pdf"), pdf::kLetterWidth, pdf::kLetterHeight, runs));
    auto doc = PdfDocument::Open(W(Path("columns.pdf")));
    ASSERT_TRUE(doc);
    HDC printer = FilePrinter();
    ASSERT_GT(PrintPages(*doc, printer, Path("printed.pdf")), 0);
    DeleteDC(printer);

    auto back = PdfDocument::Open(W(Path("printed.pdf")));
    ASSERT_TRUE(back);
    double w = 0, h = 0;
    ASSERT_TRUE(back->PageSize(1, &w, &h));
    EXPECT_NEAR(w, pdf::kA4Width, 0.5);
    EXPECT_NEAR(h, pdf::kA4Height, 0.5);
    int status = -1;
    const std::string text = vemo::test::ProgramOutput("/usr/bin/pdftotext", {Path("printed.pdf"), "-"}, &status);
    ASSERT_EQ(status, 0) << "pdftotext (poppler-utils) is needed";
    const size_t left = text.find("left column line 19"), right = text.find("right column line 0");
    ASSERT_NE(left, std::string::npos) << text;
    ASSERT_NE(right, std::string::npos) << text;
    EXPECT_LT(left, right) << "the columns are read one after the other";
    EXPECT_EQ(Pictures(Path("printed.pdf")), "");
}

// The document calls out of their order are refused; a document dropped (by AbortDoc, by
// EndDoc inside a page, by DeleteDC) or that cannot start leaves the file as it was.
TEST_F(PrintTest, CallsOutOfOrderAreRefusedAndADroppedDocumentWritesNothing) {
    ASSERT_TRUE(pdf::WriteTextPdf(Path("one.pdf"), 1, pdf::kA4Width, pdf::kA4Height));
    auto doc = PdfDocument::Open(W(Path("one.pdf")));
    ASSERT_TRUE(doc);
    const std::string out = Path("out.pdf");
    vemo::test::WriteFile(out, "earlier");
    const std::wstring wout = W(out);
    DOCINFOW di{sizeof di, L"Doc", wout.c_str(), nullptr, 0};

    HDC printer = FilePrinter();
    EXPECT_EQ(StartPage(printer), SP_ERROR);
    EXPECT_EQ(EndPage(printer), SP_ERROR);
    EXPECT_EQ(EndDoc(printer), SP_ERROR);
    EXPECT_FALSE(doc->PrintPage(printer, 1, RECT{0, 0, 100, 100})) << "outside a page";
    ASSERT_GT(StartDocW(printer, &di), 0);
    EXPECT_EQ(StartDocW(printer, &di), SP_ERROR) << "a document is open";
    EXPECT_EQ(EndPage(printer), SP_ERROR);
    ASSERT_GT(StartPage(printer), 0);
    EXPECT_EQ(StartPage(printer), SP_ERROR);
    EXPECT_FALSE(doc->PrintPage(printer, 2, RECT{0, 0, 100, 100})) << "a page outside the document";
    EXPECT_TRUE(doc->PrintPage(printer, 1, RECT{0, 0, 100, 100}));
    EXPECT_EQ(EndDoc(printer), SP_ERROR) << "inside a page: dropped";
    EXPECT_EQ(vemo::test::ReadFile(out), "earlier");
    EXPECT_EQ(EndDoc(printer), SP_ERROR) << "no document open any more";

    ASSERT_GT(StartDocW(printer, &di), 0);
    ASSERT_GT(StartPage(printer), 0);
    ASSERT_GT(EndPage(printer), 0);
    EXPECT_GT(AbortDoc(printer), 0);
    EXPECT_EQ(AbortDoc(printer), SP_ERROR);
    EXPECT_EQ(vemo::test::ReadFile(out), "earlier");

    ASSERT_GT(StartDocW(printer, &di), 0);
    ASSERT_GT(StartPage(printer), 0);
    EXPECT_TRUE(DeleteDC(printer));
    EXPECT_EQ(vemo::test::ReadFile(out), "earlier");

    // Without lpszOutput the file printer writes where VEMO_PRINT_TO says, and without it
    // the document cannot start.
    printer = FilePrinter();
    DOCINFOW nowhere{sizeof nowhere, L"Doc", nullptr, nullptr, 0};
    unsetenv("VEMO_PRINT_TO");
    EXPECT_EQ(StartDocW(printer, &nowhere), SP_ERROR);
    setenv("VEMO_PRINT_TO", out.c_str(), 1);
    ASSERT_GT(StartDocW(printer, &nowhere), 0);
    ASSERT_GT(StartPage(printer), 0);
    EXPECT_TRUE(doc->PrintPage(printer, 1, RECT{0, 0, 4961, 7016}));
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    auto back = PdfDocument::Open(wout);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PageCount(), 1);
    EXPECT_EQ(back->PageText(1).substr(0, 6), L"Page 1");
    // Nothing is left beside the file.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().filename() == "one.pdf" || e.path().filename() == "out.pdf") << e.path();
}

// A page as printed is a PDF file of its own, of the page's size, whose text is the page's.
TEST_F(PrintTest, APageAsPdfKeepsItsSizeAndText) {
    ASSERT_TRUE(pdf::WriteTextPdf(Path("two.pdf"), 2, pdf::kLetterWidth, pdf::kLetterHeight, "a line of text"));
    auto doc = PdfDocument::Open(W(Path("two.pdf")));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->PageAsPdf(3), "");
    const std::string bytes = doc->PageAsPdf(2);
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
    vemo::test::WriteFile(dir.path() / "page.pdf", bytes);
    auto page = PdfDocument::Open(W(Path("page.pdf")));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageCount(), 1);
    double w = 0, h = 0;
    ASSERT_TRUE(page->PageSize(1, &w, &h));
    EXPECT_NEAR(w, pdf::kLetterWidth, 0.5);
    EXPECT_NEAR(h, pdf::kLetterHeight, 0.5);
    EXPECT_EQ(page->PageText(1), doc->PageText(2));
    EXPECT_EQ(Pictures(Path("page.pdf")), "");
}

}  // namespace
