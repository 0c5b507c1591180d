// The word processor stand-in's fixed-format export with its options, through IDispatch as the
// converter calls it, on a document python-docx wrote (three headings, one a page): each option
// reaches the layout engine's PDF export, and the PDF Poppler reads back shows it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Com/ComPtr.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/Reader.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"
#include "tests/support/NeededTools.h"
#include "tests/support/PythonDocx.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace vemo::platform::word;
using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;

VARIANT Bool(bool on) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

class PdfExport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vemo::test::Needs(FixedFormatExportAvailable(), "LibreOffice (the layout engine)")) GTEST_SKIP();
        if (!vemo::test::Needs(vemo::test::WriteThreeHeadingsDocx(dir / "headings.docx"), "python-docx")) GTEST_SKIP();
        app.Attach(CreateApplication());
        ASSERT_TRUE(app);
    }
    void TearDown() override {
        if (app) {
            CComVariant none;
            (void)InvokeByName(app, L"Quit", DISPATCH_METHOD, {}, &none);
        }
    }
    // ExportAsFixedFormat(target, 17, then `options` in their places from OpenAfterExport on).
    void Export(const fs::path& target, std::vector<VARIANT> options) {
        CComVariant documents, document, done;
        ASSERT_EQ(InvokeByName(app, L"Documents", DISPATCH_PROPERTYGET, {}, &documents), S_OK);
        std::vector<VARIANT> open{TextVariant((dir / "headings.docx").wstring())};
        ASSERT_EQ(InvokeByName(documents.pdispVal, L"Open", DISPATCH_METHOD, open, &document), S_OK);
        VariantClear(&open[0]);
        std::vector<VARIANT> args{TextVariant(target.wstring()), IntVariant(17)};
        args.insert(args.end(), options.begin(), options.end());
        std::wstring why;
        EXPECT_EQ(InvokeByName(document.pdispVal, L"ExportAsFixedFormat", DISPATCH_METHOD, args, &done, &why), S_OK)
            << vemo::text::WideToUtf8(why);
        VariantClear(&args[0]);
        std::vector<VARIANT> close{IntVariant(0)};
        (void)InvokeByName(document.pdispVal, L"Close", DISPATCH_METHOD, close, &done);
    }
    static std::string Info(const fs::path& pdf) { return vemo::test::ProgramOutput("/usr/bin/pdfinfo", {pdf.string()}); }

    fs::path dir = vemo::test::Root();
    CComPtr<IDispatch> app;
};

// The converter's own options (the headings' bookmarks, structure tags): the outline has the
// three headings, each leading to its page, and the PDF is tagged.
TEST_F(PdfExport, TheHeadingsBecomeTheOutlineAndTheStructureIsTagged) {
    const fs::path pdf = dir / "outline.pdf";
    // OpenAfterExport, OptimizeFor, Range, From, To, Item, IncludeDocProps, KeepIRM,
    // CreateBookmarks (1: headings), DocStructureTags, BitmapMissingFonts, UseISO19005_1.
    Export(pdf, {Bool(false), IntVariant(0), IntVariant(0), IntVariant(0), IntVariant(0), IntVariant(0), Bool(true),
                 Bool(true), IntVariant(1), Bool(true), Bool(true), Bool(false)});
    const auto doc = vemo::platform::reader::PdfDocument::Open(pdf.wstring());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->PageCount(), 3);
    const auto outline = doc->Outline();
    ASSERT_EQ(outline.size(), 3u);
    const wchar_t* titles[] = {L"First heading", L"Second heading", L"Third heading"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(outline[i].title, titles[i]);
        EXPECT_EQ(outline[i].page, static_cast<int>(i) + 1);
        EXPECT_EQ(outline[i].level, 1);
    }
    EXPECT_NE(Info(pdf).find("Tagged:          yes"), std::string::npos) << Info(pdf);
}

// PDF/A (ISO 19005-1) without bookmarks: the PDF carries the PDF/A identification in its
// metadata, and no outline (the engine's own default would give the headings one).
TEST_F(PdfExport, PdfAWithoutBookmarks) {
    const fs::path pdf = dir / "archive.pdf";
    Export(pdf, {Bool(false), IntVariant(0), IntVariant(0), IntVariant(0), IntVariant(0), IntVariant(0), Bool(true),
                 Bool(true), IntVariant(0), Bool(false), Bool(true), Bool(true)});
    const auto doc = vemo::platform::reader::PdfDocument::Open(pdf.wstring());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->PageCount(), 3);
    EXPECT_TRUE(doc->Outline().empty());
    const std::wstring xmp = vemo::platform::reader::PdfMetadata(pdf.wstring())[L"XMP"];
    EXPECT_TRUE(xmp.find(L"<pdfaid:part>1</pdfaid:part>") != std::wstring::npos ||
                xmp.find(L"pdfaid:part=\"1\"") != std::wstring::npos)
        << vemo::text::WideToUtf8(xmp);
}

// The pages from 2 to 3 (Range 3, From, To), for the screen: those two pages only.
TEST_F(PdfExport, APageRange) {
    const fs::path pdf = dir / "range.pdf";
    Export(pdf, {Bool(false), IntVariant(1), IntVariant(3), IntVariant(2), IntVariant(3)});
    const auto doc = vemo::platform::reader::PdfDocument::Open(pdf.wstring());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->PageCount(), 2);
    EXPECT_NE(doc->PageText(1).find(L"Second heading"), std::wstring::npos);
    EXPECT_NE(doc->PageText(2).find(L"Third heading"), std::wstring::npos);
}

}  // namespace
