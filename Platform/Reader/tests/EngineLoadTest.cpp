// The reader's engines are libraries of their own, loaded at their first use: a program that
// opens no document maps neither Poppler nor Tesseract, and one whose engine cannot be loaded
// sees the document refused (or no text recognised) and is told on stderr which library failed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Reader/Document.h"
#include "Platform/Reader/Reader.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace reader = vemo::platform::reader;
namespace fs = std::filesystem;

namespace {

bool Mapped(const std::string& library) {
    return vemo::test::ReadFile("/proc/self/maps").find("/" + library) != std::string::npos;
}

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// This process has used nothing of the reader before the test: each test of the program runs in
// a process of its own.
TEST(ReaderEngines, LoadOnlyWhenADocumentIsOpenedAndTextRecognised) {
    vemo::test::TempDir dir("reader-engines");
    const std::string pdf = (dir.path() / "a.pdf").string(), text = (dir.path() / "a.txt").string();
    ASSERT_TRUE(reader::testing::WriteTextPdf(pdf, 1, reader::testing::kA4Width, reader::testing::kA4Height, "body"));
    vemo::test::WriteFile(text, "no PDF here, doi 10.1234/abcd\n");

    const auto expectMapped = [](const char* stage, bool poppler, bool tesseract) {
        EXPECT_EQ(Mapped("libpoppler"), poppler) << stage;
        EXPECT_EQ(Mapped("libPlatformReaderPoppler.so"), poppler) << stage;
        EXPECT_EQ(Mapped("libtesseract"), tesseract) << stage;
        EXPECT_EQ(Mapped("liblept"), tesseract) << stage;
    };
    ASSERT_TRUE(Mapped("libPlatformReader.so"));
    expectMapped("at the start", false, false);
    // What needs no engine: a DOI in text, and files refused before the engine sees them.
    EXPECT_EQ(reader::FindDoiInText(L"see doi:10.1234/abcd."), L"10.1234/abcd");
    EXPECT_TRUE(reader::PdfMetadata(W(text)).empty());
    reader::OpenFailure why = reader::OpenFailure::None;
    EXPECT_FALSE(reader::PdfDocument::Open(W(text), &why));
    EXPECT_EQ(why, reader::OpenFailure::NotPdf);
    expectMapped("after files refused", false, false);

    auto doc = reader::PdfDocument::Open(W(pdf), &why);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->PageText(1).substr(0, 6), L"Page 1");
    expectMapped("with a document open", true, false);
    EXPECT_EQ(doc->RecognizeText(1, reader::PageBox{60, 60, 400, 110}), L"Page 1\n");
    expectMapped("after recognition", true, true);
}

// The reader's library copied into a folder of its own (found first by the loader) finds beside
// it only the engines copied with it.
TEST(ReaderEngines, AnEngineThatCannotBeLoadedFailsAsItsDocumentOrTextWould) {
    vemo::test::TempDir dir("reader-engines");
    const std::string pdf = (dir.path() / "a.pdf").string();
    ASSERT_TRUE(reader::testing::WriteTextPdf(pdf, 1, reader::testing::kA4Width, reader::testing::kA4Height));
    struct Case {
        std::vector<std::string> beside;  // the libraries copied beside the reader's; none: as built
        std::vector<std::string> out;
        std::string missing;  // the library stderr names
    };
    const Case cases[] = {
        {{}, {"info 3", "pages 1", "text: Page 1"}, ""},
        {{"libPlatformReader.so"}, {"info 0", "refused: the document is damaged"}, "libPlatformReaderPoppler.so"},
        {{"libPlatformReader.so", "libPlatformReaderPoppler.so"}, {"info 3", "pages 1", "text: "},
         "libPlatformReaderTesseract.so"},
    };
    for (const Case& c : cases) {
        const fs::path lib = dir.path() / ("lib" + std::to_string(&c - cases));
        fs::create_directory(lib);
        for (const std::string& name : c.beside) fs::copy_file(vemo::test::BinDir() / name, lib / name);
        vemo::test::ChildOptions options;
        if (!c.beside.empty()) options.env["LD_LIBRARY_PATH"] = lib.string();
        vemo::test::ChildProcess helper("host-readeropen", {pdf}, options);
        EXPECT_EQ(helper.RemainingLines(), c.out) << c.missing;
        EXPECT_EQ(helper.Wait(), 0);
        const std::string err = helper.ErrorText();
        if (c.missing.empty()) EXPECT_EQ(err, "");
        else EXPECT_NE(err.find(c.missing + ") cannot be loaded"), std::string::npos) << err;
    }
}

}  // namespace
