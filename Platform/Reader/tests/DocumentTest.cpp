// Documents opened for reading, on PDF files Cairo writes here and on the bad files readers
// meet: page counts and sizes, pages drawn into bitmaps, text, search, refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using vemo::platform::reader::OpenFailure;
using vemo::platform::reader::PageBox;
using vemo::platform::reader::PdfDocument;
namespace pdf = vemo::platform::reader::testing;

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
    // Pixels darker than mid grey inside the rectangle.
    int Ink(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t c = At(x, y);
                if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128) ++n;
            }
        return n;
    }
};

Pixels Read(HBITMAP bmp) {
    Pixels p;
    DIBSECTION ds{};
    if (!bmp || GetObjectW(bmp, sizeof ds, &ds) != sizeof ds) return p;
    p.width = ds.dsBm.bmWidth;
    p.height = ds.dsBm.bmHeight;
    p.argb.resize(static_cast<size_t>(p.width) * p.height);
    const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&p.argb[static_cast<size_t>(y) * p.width], bits + static_cast<size_t>(y) * ds.dsBm.bmWidthBytes,
                    static_cast<size_t>(p.width) * 4);
    return p;
}

class DocumentTest : public ::testing::Test {
protected:
    vemo::test::TempDir dir{"reader-doc"};
    std::string Path(const char* name) const { return (dir.path() / name).string(); }
};

TEST_F(DocumentTest, PageCountAndSizesOfA4AndLetter) {
    ASSERT_TRUE(pdf::WriteTextPdf(Path("a4.pdf"), 3, pdf::kA4Width, pdf::kA4Height, "first line"));
    ASSERT_TRUE(pdf::WriteTextPdf(Path("letter.pdf"), 1, pdf::kLetterWidth, pdf::kLetterHeight));
    OpenFailure why = OpenFailure::Damaged;
    auto a4 = PdfDocument::Open(W(Path("a4.pdf")), &why);
    ASSERT_TRUE(a4);
    EXPECT_EQ(why, OpenFailure::None);
    EXPECT_EQ(a4->PageCount(), 3);
    double w = 0, h = 0;
    ASSERT_TRUE(a4->PageSize(3, &w, &h));
    EXPECT_NEAR(w, pdf::kA4Width, 0.01);
    EXPECT_NEAR(h, pdf::kA4Height, 0.01);
    auto letter = PdfDocument::Open(W(Path("letter.pdf")));
    ASSERT_TRUE(letter);
    ASSERT_TRUE(letter->PageSize(1, &w, &h));
    EXPECT_DOUBLE_EQ(w, 612);
    EXPECT_DOUBLE_EQ(h, 792);
    for (int bad : {0, -1, 4}) EXPECT_FALSE(a4->PageSize(bad, &w, &h)) << bad;
}

TEST_F(DocumentTest, RenderedPageHasInkWhereTheTextIsAndPaperElsewhere) {
    ASSERT_TRUE(pdf::WriteTextPdf(Path("a4.pdf"), 2, pdf::kA4Width, pdf::kA4Height));
    auto doc = PdfDocument::Open(W(Path("a4.pdf")));
    ASSERT_TRUE(doc);
    HBITMAP bmp = doc->RenderPage(1, 96.0 / 72, RGB(255, 255, 255));
    ASSERT_TRUE(bmp);
    Pixels p = Read(bmp);
    DeleteObject(bmp);
    EXPECT_EQ(p.width, 794);
    EXPECT_EQ(p.height, 1123);
    // "Page 1" at 72, 100 points is 96, 133 pixels: its letters stand above the baseline.
    EXPECT_GT(p.Ink(96, 100, 260, 135), 200);
    EXPECT_EQ(p.Ink(0, 300, 794, 1123), 0);
    EXPECT_EQ(p.At(700, 1000), 0xFFFFFFu);

    // Another paper colour, and half the scale.
    bmp = doc->RenderPage(2, 48.0 / 72, RGB(0x20, 0x40, 0x60));
    ASSERT_TRUE(bmp);
    p = Read(bmp);
    DeleteObject(bmp);
    EXPECT_EQ(p.width, 397);
    EXPECT_EQ(p.At(300, 500), 0x204060u);  // 0x00RRGGBB in the DIB

    for (int bad : {0, 3}) EXPECT_EQ(doc->RenderPage(bad, 1.0, 0xFFFFFF), nullptr) << bad;
    EXPECT_EQ(doc->RenderPage(1, 0, 0xFFFFFF), nullptr);
    EXPECT_EQ(doc->RenderPage(1, -1, 0xFFFFFF), nullptr);
    EXPECT_EQ(doc->RenderPage(1, 1000, 0xFFFFFF), nullptr);  // beyond the bitmap limits

    // A part: the heading's corner at 96 dpi, its pixels those of the whole page there; past
    // the page's edge paper; a large part at a large scale.
    const PageBox heading{60, 70, 260, 110};
    bmp = doc->RenderPage(1, 96.0 / 72, RGB(255, 255, 255), &heading);
    ASSERT_TRUE(bmp);
    p = Read(bmp);
    DeleteObject(bmp);
    EXPECT_EQ(p.width, 267);
    EXPECT_EQ(p.height, 53);
    EXPECT_GT(p.Ink(96 - 80, 100 - 93, 260 - 80, 135 - 93), 200);
    HBITMAP whole = doc->RenderPage(1, 96.0 / 72, RGB(255, 255, 255));
    const Pixels all = Read(whole);
    DeleteObject(whole);
    int same = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) same += p.At(x, y) == all.At(x + 80, y + 93);
    EXPECT_EQ(same, p.width * p.height);
    const PageBox edge{500, 800, 700, 900};
    bmp = doc->RenderPage(1, 1.0, RGB(0x20, 0x40, 0x60), &edge);
    ASSERT_TRUE(bmp);
    p = Read(bmp);
    DeleteObject(bmp);
    EXPECT_EQ(p.At(150, 80), 0x204060u);
    const PageBox corner{0, 0, 600, 600};
    bmp = doc->RenderPage(1, 32.0 / 3, RGB(255, 255, 255), &corner);
    ASSERT_TRUE(bmp);
    p = Read(bmp);
    DeleteObject(bmp);
    EXPECT_EQ(p.width, 6400);
    EXPECT_EQ(p.At(5999, 5999), 0xFFFFFFu);
}

TEST_F(DocumentTest, TextOfAPageAndOfARectangleAndSearch) {
    ASSERT_TRUE(pdf::WriteTextPdf(Path("t.pdf"), 2, pdf::kA4Width, pdf::kA4Height,
                                  "alpha beta gamma\nsecond Beta line"));
    auto doc = PdfDocument::Open(W(Path("t.pdf")));
    ASSERT_TRUE(doc);
    const std::wstring text = doc->PageText(2);
    EXPECT_NE(text.find(L"Page 2"), std::wstring::npos) << vemo::text::WideToUtf8(text);
    EXPECT_NE(text.find(L"alpha beta gamma"), std::wstring::npos);
    EXPECT_LT(text.find(L"Page 2"), text.find(L"second Beta line"));
    EXPECT_EQ(doc->PageText(3), L"");

    // The heading's band only.
    EXPECT_EQ(doc->TextInRect(1, PageBox{60, 60, 400, 110}), L"Page 1");
    std::vector<PageBox> lines;
    const std::wstring two = doc->TextInRect(1, PageBox{60, 140, 500, 190}, &lines);
    EXPECT_EQ(two, L"alpha beta gamma\nsecond Beta line");
    // One box a line, from the first word's left to the last word's right.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].left, 72, 1);
    EXPECT_LT(lines[0].bottom, lines[1].top + 1);
    EXPECT_NEAR(lines[1].left, 72, 1);
    EXPECT_GT(lines[0].right, 180);
    EXPECT_EQ(doc->TextInRect(1, PageBox{300, 600, 400, 700}, &lines), L"");
    EXPECT_TRUE(lines.empty());

    // Recognised from the page's picture: the heading's band, and the two lines below it.
    EXPECT_EQ(doc->RecognizeText(1, PageBox{60, 60, 400, 110}), L"Page 1\n");
    EXPECT_EQ(doc->RecognizeText(1, PageBox{60, 140, 500, 190}), L"alpha beta gamma\nsecond Beta line\n");
    EXPECT_EQ(doc->RecognizeText(3, PageBox{}), L"");
    EXPECT_EQ(doc->RecognizeText(1, PageBox{2000, 2000, 2100, 2100}), L"");

    auto any = doc->Find(1, L"beta", false);
    ASSERT_EQ(any.size(), 2u);
    EXPECT_LT(any[0].top, any[1].top);
    EXPECT_NEAR(any[0].bottom, 160, 6);
    EXPECT_EQ(doc->Find(1, L"beta", true).size(), 1u);
    EXPECT_TRUE(doc->Find(1, L"delta", false).empty());
    EXPECT_TRUE(doc->Find(9, L"beta", false).empty());
}

// Chinese, Japanese and Korean text in the standard fonts a PDF may name without embedding
// them: its codes read through the character maps of the system's Poppler data, its glyphs
// drawn in a font of the system. The page's text holds the characters and its drawing their
// ink (without the maps both are blank).
TEST_F(DocumentTest, TextInCjkFontsThatAreNotEmbeddedIsReadAndDrawn) {
    struct Case {
        const char* ordering;
        const char* encoding;
        const char* font;
        std::wstring text;
    } const cases[] = {
        {"GB1", "UniGB-UCS2-H", "STSong-Light", L"中文字体"},
        {"Japan1", "UniJIS-UCS2-H", "KozMinPro-Regular-Acro", L"日本語のかな"},
        {"Korea1", "UniKS-UCS2-H", "HYSMyeongJo-Medium", L"한국어"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordering);
        std::string codes;
        char hex[8];
        for (wchar_t ch : c.text) {
            std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(ch));
            codes += hex;
        }
        // 24-point type from 20 points in, its baseline 50 points above the bottom of a 300 x 100 page.
        const std::string content = "BT /F1 24 Tf 20 50 Td <" + codes + "> Tj ET";
        const std::string font = c.font;
        const std::string path = Path((std::string(c.ordering) + ".pdf").c_str());
        ASSERT_TRUE(pdf::WritePdfObjects(
            path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Resources << /Font << /F1 5 0 R >> >> "
                   "/Contents 4 0 R >>",
                   "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                   "<< /Type /Font /Subtype /Type0 /BaseFont /" + font + " /Encoding /" + c.encoding +
                       " /DescendantFonts [6 0 R] >>",
                   "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /" + font +
                       " /CIDSystemInfo << /Registry (Adobe) /Ordering (" + c.ordering +
                       ") /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>",
                   "<< /Type /FontDescriptor /FontName /" + font +
                       " /Flags 6 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 880 /Descent -120 "
                       "/CapHeight 700 /StemV 80 >>"}));
        auto doc = PdfDocument::Open(W(path));
        ASSERT_TRUE(doc);
        const std::wstring text = doc->PageText(1);
        EXPECT_NE(text.find(c.text), std::wstring::npos) << vemo::text::WideToUtf8(text);
        HBITMAP bmp = doc->RenderPage(1, 1.0, RGB(255, 255, 255));
        ASSERT_TRUE(bmp);
        const Pixels p = Read(bmp);
        DeleteObject(bmp);
        ASSERT_EQ(p.width, 300);
        // Each character a square of ink 24 points wide above the baseline (50 points from the top).
        const int right = 20 + 24 * static_cast<int>(c.text.size());
        for (int i = 0; i < static_cast<int>(c.text.size()); ++i)
            EXPECT_GT(p.Ink(20 + 24 * i, 26, 20 + 24 * (i + 1), 56), 20) << "character " << i;
        EXPECT_EQ(p.Ink(right + 4, 0, 300, 100) + p.Ink(0, 60, 300, 100), 0);
    }
}

// The boxes of a selection follow the text's own lines: on a two-column page and in a table,
// one box a line of a column or a cell, none across the gutter or between cells.
TEST_F(DocumentTest, SelectionBoxesKeepToColumnsAndCells) {
    std::vector<pdf::TextRun> runs;
    for (int i = 0; i < 5; ++i) {
        runs.push_back({72, 100.0 + 16 * i, "left column line " + std::to_string(i + 1)});
        runs.push_back({330, 100.0 + 16 * i, "right column line " + std::to_string(i + 1)});
    }
    const char* cells[3][3] = {{"Name", "Year", "Pages"}, {"Alpha", "2019", "12"}, {"Beta", "2021", "340"}};
    const double cellX[3] = {72, 200, 330};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) runs.push_back({cellX[col], 400.0 + 16 * row, cells[row][col]});
    ASSERT_TRUE(pdf::WriteTextRunsPdf(Path("columns.pdf"), pdf::kLetterWidth, pdf::kLetterHeight, runs));
    auto doc = PdfDocument::Open(W(Path("columns.pdf")));
    ASSERT_TRUE(doc);

    // Each box lies in one column (or cell) and is one line tall.
    auto within = [](const PageBox& b, const double* starts, int n) {
        for (int i = 0; i < n; ++i)
            if (b.left >= starts[i] - 1 && (i + 1 == n || b.right < starts[i + 1])) return true;
        return false;
    };
    std::vector<PageBox> boxes;
    const std::wstring columns = doc->TextInRect(1, PageBox{60, 80, 560, 180}, &boxes);
    ASSERT_EQ(boxes.size(), 10u) << vemo::text::WideToUtf8(columns);
    const double columnX[2] = {72, 330};
    for (const PageBox& b : boxes) {
        EXPECT_TRUE(within(b, columnX, 2)) << b.left << " " << b.right;
        EXPECT_LT(b.Height(), 16);
    }
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NE(columns.find(L"left column line " + std::to_wstring(i)), std::wstring::npos);
        EXPECT_NE(columns.find(L"right column line " + std::to_wstring(i)), std::wstring::npos);
    }
    EXPECT_EQ(columns.find(L"linel"), std::wstring::npos);

    const std::wstring table = doc->TextInRect(1, PageBox{60, 380, 560, 460}, &boxes);
    ASSERT_EQ(boxes.size(), 9u) << vemo::text::WideToUtf8(table);
    for (const PageBox& b : boxes) {
        EXPECT_TRUE(within(b, cellX, 3)) << b.left << " " << b.right;
        EXPECT_LT(b.Height(), 16);
    }
    for (const auto& row : cells)
        for (const char* cell : row) EXPECT_NE(table.find(W(cell)), std::wstring::npos) << cell;
}

// Right-to-left lines come out in reading order, as pdftotext reads them: Hebrew, Arabic with
// its letters joined, and Arabic holding a number and brackets.
TEST_F(DocumentTest, RightToLeftTextComesInReadingOrder) {
    const std::vector<std::string> lines{"שלום עולם טוב", "مرحبا بالعالم الجميل", "في عام 2021 (جديد)"};
    std::vector<pdf::TextRun> runs;
    for (size_t i = 0; i < lines.size(); ++i) runs.push_back({72, 100.0 + 20 * i, lines[i]});
    runs.push_back({72, 300, "left to right"});
    ASSERT_TRUE(pdf::WriteShapedTextPdf(Path("rtl.pdf"), pdf::kLetterWidth, pdf::kLetterHeight, runs));
    auto doc = PdfDocument::Open(W(Path("rtl.pdf")));
    ASSERT_TRUE(doc);
    for (size_t i = 0; i < lines.size(); ++i) {
        const double top = 100.0 + 20 * i - 12;
        EXPECT_EQ(vemo::text::WideToUtf8(doc->TextInRect(1, PageBox{60, top, 500, top + 14})), lines[i]) << i;
    }
    // The two pure lines as pdftotext gives them, its direction marks left out.
    int status = -1;
    std::wstring poppler = W(vemo::test::ProgramOutput("/usr/bin/pdftotext", {"-f", "1", "-l", "1", Path("rtl.pdf"), "-"}, &status));
    ASSERT_EQ(status, 0) << "pdftotext (poppler-utils) is needed";
    std::erase_if(poppler, [](wchar_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); });
    EXPECT_NE(poppler.find(W(lines[0] + "\n" + lines[1] + "\n")), std::wstring::npos) << vemo::text::WideToUtf8(poppler);
    EXPECT_EQ(doc->TextInRect(1, PageBox{60, 100 - 12, 500, 100 + 20 + 2}), W(lines[0] + "\n" + lines[1]));
    EXPECT_EQ(doc->TextInRect(1, PageBox{60, 285, 500, 305}), L"left to right");
}

// Each entry leads to the page of its destination, however the file gives it: a hand-written
// outline of every kind of destination, and the outline Cairo writes.
TEST_F(DocumentTest, TheOutlineLeadsToItsPages) {
    auto lines = [](const PdfDocument& doc) {
        std::vector<std::string> out;
        for (const auto& e : doc.Outline())
            out.push_back(std::to_string(e.level) + " " + std::to_string(e.page) + " " + vemo::text::WideToUtf8(e.title));
        return out;
    };
    const std::vector<std::string> expected{"1 1 Introduction", "2 2 Background", "2 3 Scope", "3 4 方法",
                                            "1 4 Results",      "1 0 Web site",   "1 0 Nowhere"};
    for (bool oldDests : {false, true}) {
        ASSERT_TRUE(pdf::WriteLinkedOutlinePdf(Path("linked.pdf"), oldDests));
        auto linked = PdfDocument::Open(W(Path("linked.pdf")));
        ASSERT_TRUE(linked);
        EXPECT_EQ(lines(*linked), expected) << oldDests;
        EXPECT_EQ(lines(*linked), expected);  // read once, kept
    }

    ASSERT_TRUE(pdf::WriteBookPdf(Path("book.pdf"), {{595, 842}, {842, 595}, {595, 842}, {595, 842}},
                                  {{1, 1, "第一章"}, {2, 2, "1.1"}, {3, 4, "1.1.1"}, {1, 3, "Chapter 2"}}));
    auto book = PdfDocument::Open(W(Path("book.pdf")));
    ASSERT_TRUE(book);
    EXPECT_EQ(lines(*book), (std::vector<std::string>{"1 1 第一章", "2 2 1.1", "3 4 1.1.1", "1 3 Chapter 2"}));
    ASSERT_TRUE(pdf::WriteTextPdf(Path("plain.pdf"), 2, pdf::kA4Width, pdf::kA4Height));
    EXPECT_TRUE(PdfDocument::Open(W(Path("plain.pdf")))->Outline().empty());
}

// Each entry also carries the point of its page that its destination names, as the page is
// shown: each kind of destination, a null coordinate, a point above the page, a turned page, a
// page whose crop box is not at the origin; and the named destinations Cairo writes.
TEST_F(DocumentTest, TheOutlineCarriesEachDestinationsPoint) {
    struct Case {
        const char* dest;  // after the page
        int page;          // 3 turned a quarter, 4 cropped
        const char* expected;  // "page left top"
    } cases[] = {
        {"/XYZ 72 700 0", 3, "3 700 72"},   // turned clockwise: the unturned top is the right side
        {"/XYZ 72 700 0", 1, "1 72 100"},   {"/XYZ null 500 null", 1, "1 -1 300"},
        {"/FitH 250", 1, "1 -1 550"},       {"/FitBH 790", 2, "2 -1 10"},
        {"/Fit", 1, "1 -1 -1"},             {"/FitR 100 200 300 600", 1, "1 100 200"},
        {"/FitV 150", 2, "2 150 -1"},       {"/XYZ 0 900 0", 1, "1 0 0"},
        {"/XYZ 700 -40 0", 2, "2 600 800"}, {"/XYZ 100 700 0", 4, "4 50 100"},
        {"/FitH null", 1, "1 -1 -1"},
    };
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R /Names << /Dests 4 0 R >> >>",
                                     "<< /Type /Pages /Kids [5 0 R 6 0 R 7 0 R 8 0 R] /Count 4 >>", "", "",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Rotate 90 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [50 100 550 800] >>"};
    const int first = static_cast<int>(objects.size()) + 1, count = static_cast<int>(std::size(cases)) + 1;
    std::string names;
    for (int i = 0; i < count; ++i) {
        const int self = first + i;
        std::string link = i + 1 < count ? " /Next " + std::to_string(self + 1) + " 0 R" : "";
        if (i > 0) link += " /Prev " + std::to_string(self - 1) + " 0 R";
        if (i < count - 1) {
            objects.push_back("<< /Title (e" + std::to_string(i) + ") /Parent 3 0 R" + link + " /Dest [" +
                              std::to_string(4 + cases[i].page) + " 0 R " + cases[i].dest + "] >>");
        } else {  // the last through the name tree
            objects.push_back("<< /Title (named) /Parent 3 0 R" + link + " /Dest (low) >>");
            names = "(low) [6 0 R /XYZ 0 120 0]";
        }
    }
    objects[2] = "<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " + std::to_string(first + count - 1) +
                 " 0 R /Count " + std::to_string(count) + " >>";
    objects[3] = "<< /Names [" + names + "] >>";
    ASSERT_TRUE(pdf::WritePdfObjects(Path("points.pdf"), objects));
    auto doc = PdfDocument::Open(W(Path("points.pdf")));
    ASSERT_TRUE(doc);
    const auto outline = doc->Outline();
    ASSERT_EQ(outline.size(), static_cast<size_t>(count));
    auto line = [](const vemo::platform::reader::OutlineItem& e) {
        return std::to_string(e.page) + " " + std::to_string(static_cast<int>(std::lround(e.left))) + " " +
               std::to_string(static_cast<int>(std::lround(e.top)));
    };
    for (int i = 0; i + 1 < count; ++i) EXPECT_EQ(line(outline[static_cast<size_t>(i)]), cases[i].expected) << cases[i].dest;
    EXPECT_EQ(line(outline.back()), "2 0 680");

    // Cairo's named destinations: the point it was given, from the page's top.
    ASSERT_TRUE(pdf::WritePlacedOutlinePdf(Path("placed.pdf"), 3, pdf::kA4Width, pdf::kA4Height,
                                           {{1, 2, 700, "low on two"}, {2, 3, 50.5, "high on three"}}));
    auto placed = PdfDocument::Open(W(Path("placed.pdf")));
    ASSERT_TRUE(placed);
    const auto entries = placed->Outline();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].page, 2);
    EXPECT_NEAR(entries[0].top, 700, 0.01);
    EXPECT_NEAR(entries[0].left, 0, 0.01);
    EXPECT_EQ(entries[1].page, 3);
    EXPECT_NEAR(entries[1].top, 50.5, 0.01);
    EXPECT_EQ(entries[1].level, 2);
}

TEST_F(DocumentTest, BadFilesAreRefusedWithTheirReason) {
    ASSERT_TRUE(pdf::WriteTextPdf(Path("good.pdf"), 4, pdf::kA4Width, pdf::kA4Height, "some text"));
    ASSERT_TRUE(pdf::WriteLoopedPageTreePdf(Path("loop.pdf"), true));
    ASSERT_TRUE(pdf::WriteLockedPdf(Path("locked.pdf")));
    vemo::test::WriteFile(Path("empty.pdf"), "");
    vemo::test::WriteFile(Path("text.pdf"), std::string(2048, 'x') + "%PDF-1.4\n%%EOF\n");
    vemo::test::WriteFile(Path("junk.pdf"), "%PDF-1.4\nthis is no document at all\n%%EOF\n");
    std::filesystem::create_directory(Path("folder.pdf"));
    const struct {
        const char* name;
        OpenFailure why;
    } cases[] = {
        {"missing.pdf", OpenFailure::Missing}, {"folder.pdf", OpenFailure::Missing},
        {"empty.pdf", OpenFailure::Empty},     {"text.pdf", OpenFailure::NotPdf},
        {"locked.pdf", OpenFailure::Locked},   {"junk.pdf", OpenFailure::Damaged},
        {"loop.pdf", OpenFailure::Damaged},  // no page to be found
    };
    for (const auto& c : cases) {
        OpenFailure why = OpenFailure::None;
        EXPECT_EQ(PdfDocument::Open(W(Path(c.name)), &why), nullptr) << c.name;
        EXPECT_EQ(why, c.why) << c.name << ": " << vemo::text::WideToUtf8(vemo::platform::reader::OpenFailureText(why));
    }
    EXPECT_EQ(PdfDocument::Open(L""), nullptr);
    EXPECT_TRUE(PdfDocument::Open(W(Path("good.pdf"))));
}

// Files that other readers open open here too, as far as Poppler repairs them: zeros past the
// end, a trailer that points nowhere at a file's cut end; and a page tree with a loop
// gives the pages it reaches, the lost one refused as a page outside.
TEST_F(DocumentTest, DamagedFilesOpenAsFarAsPopplerReadsThem) {
    ASSERT_TRUE(pdf::WriteTextPdf(Path("good.pdf"), 4, pdf::kA4Width, pdf::kA4Height, "some text"));
    const std::string good = vemo::test::ReadFile(Path("good.pdf"));
    vemo::test::WriteFile(Path("padded.pdf"), good + std::string(4096, '\0'));
    // The trailer points past the end and the file ends there, without "%%EOF".
    const size_t start = good.rfind("startxref");
    ASSERT_NE(start, std::string::npos);
    vemo::test::WriteFile(Path("bad-trailer.pdf"), good.substr(0, start) + "startxref\n99999999\n");
    for (const char* name : {"padded.pdf", "bad-trailer.pdf"}) {
        OpenFailure why = OpenFailure::Damaged;
        auto doc = PdfDocument::Open(W(Path(name)), &why);
        ASSERT_TRUE(doc) << name << ": " << vemo::text::WideToUtf8(vemo::platform::reader::OpenFailureText(why));
        EXPECT_EQ(why, OpenFailure::None);
        EXPECT_EQ(doc->PageCount(), 4) << name;
        EXPECT_NE(doc->PageText(4).find(L"Page 4"), std::wstring::npos) << name;
    }

    ASSERT_TRUE(pdf::WriteLoopedPageTreePdf(Path("loop.pdf")));
    auto doc = PdfDocument::Open(W(Path("loop.pdf")));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->PageCount(), 3);
    double w = 0, h = 0;
    EXPECT_TRUE(doc->PageSize(1, &w, &h));
    EXPECT_EQ(w, 612);
    EXPECT_TRUE(doc->PageSize(2, &w, &h));  // the kid after the loop
    EXPECT_EQ(w, 400);
    EXPECT_FALSE(doc->PageSize(3, &w, &h));
    EXPECT_EQ(doc->RenderPage(3, 1.0, RGB(255, 255, 255)), nullptr);
    EXPECT_EQ(doc->PageText(3), L"");
    HBITMAP second = doc->RenderPage(2, 1.0, RGB(255, 255, 255));
    EXPECT_NE(second, nullptr);
    DeleteObject(second);
}

}  // namespace
