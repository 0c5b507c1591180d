// Documents in the binary format of older word processors (".doc", ".dot") as LibreOffice
// writes them, through wordhost as a program: opened (converted to the package by the layout
// engine), a citation added, saved as ".doc" and as ".docx", both read back by other readers
// with the citation's text; a binary file that does not convert does not open, and says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Word/Word.h"
#include "tests/support/DocxReadBack.h"
#include "tests/support/NeededTools.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs wordhost (no add-ins) with its standard error in *err; its exit status.
int Host(const std::vector<std::string>& args, std::string* err) {
    const fs::path errFile = vemo::test::Root() / "host.err";
    std::string command = Quote((vemo::test::BinDir() / "wordhost").string()) + " --no-addins";
    for (const std::string& a : args) command += " " + Quote(a);
    int status = -1;
    vemo::test::ProgramOutput("/bin/sh", {"-c", command + " 2>" + Quote(errFile.string())}, &status);
    *err = vemo::test::ReadFile(errFile);
    return status;
}

bool IsBinary(const fs::path& file) { return vemo::test::ReadFile(file).rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0; }

class BinaryDocument : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vemo::test::Needs(vemo::platform::word::FixedFormatExportAvailable(), "LibreOffice (the layout engine)"))
            GTEST_SKIP();
    }
    fs::path dir = vemo::test::Root();
};

TEST_F(BinaryDocument, ADocWrittenByLibreOfficeTakesACitationAndIsSavedAsDocAndDocx) {
    // LibreOffice writes the document from a text file of two paragraphs.
    vemo::test::WriteFile(dir / "essay.txt", "An essay on reading\nIts second paragraph 第二段\n");
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                                           "--convert-to", "doc:MS Word 97", "--outdir", dir.string(),
                                                           (dir / "essay.txt").string()}),
              0);
    ASSERT_TRUE(IsBinary(dir / "essay.doc"));
    const std::string code = "ADDIN VemoSM.Ref.{1A2B3C4D5E6F7a8b9C0D1E2F3A4B5C6D}";
    std::string err;
    // A citation after the first paragraph's words, saved back in place and as a package.
    ASSERT_EQ(Host({(dir / "essay.doc").string(), "--select", "19:19", "--add-field", code, "[1]", "<Literals/>", "--save",
                    "--save", (dir / "essay.docx").string()},
                   &err),
              0)
        << err;
    ASSERT_TRUE(IsBinary(dir / "essay.doc")) << "saved in place as a package";
    ASSERT_FALSE(IsBinary(dir / "essay.docx"));
    const std::vector<std::string> expected{"An essay on reading[1]", "Its second paragraph 第二段"};
    EXPECT_EQ(vemo::test::DocxParagraphs(dir / "essay.docx"), expected);
    EXPECT_EQ(vemo::test::OfficeText(dir / "essay.doc"), expected);
    // The package keeps the citation's field; the binary file its text (the engine's export of
    // that format writes no field it does not know).
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(vemo::platform::word::DumpFile((dir / "essay.docx").wstring(), false, &lines, &error)) << error;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("\"code\":\"" + code + "\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"result\":\"[1]\""), std::string::npos) << lines[0];
}

// A file with the binary format's signature that the engine cannot read does not open: wordhost
// ends with 2 and the reason, and the file stays as it was.
TEST_F(BinaryDocument, ABinaryFileThatDoesNotConvertDoesNotOpen) {
    const std::string bytes = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\x01');
    vemo::test::WriteFile(dir / "broken.doc", bytes);
    std::string err;
    EXPECT_EQ(Host({(dir / "broken.doc").string(), "--save"}, &err), 2);
    EXPECT_NE(err.find("binary format of older word processors and could not be converted"), std::string::npos) << err;
    EXPECT_EQ(vemo::test::ReadFile(dir / "broken.doc"), bytes);
}

}  // namespace
