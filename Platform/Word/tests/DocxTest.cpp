// .docx files read and written: positions of fields and bookmarks in small fixtures (one
// golden table, through `host-wordctl dump`), round trips of files made by another program, and
// damaged or hostile packages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Word/Docx.h"
#include "Platform/Word/Package.h"
#include "Platform/Word/Word.h"
#include "tests/support/PythonDocx.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NeededTools.h"

namespace {

using namespace vemo::platform::word;
namespace fs = std::filesystem;

// Builds small packages out of XML strings, mostly through MakeDocx, hands them to host-wordctl or
// wordhost as child processes, and checks exit status, dump lines and the parts read back with
// ReadPackage. MakeDocx puts a body between kHead and kTail, and the one-letter and field helpers
// write the runs inside it. Many tests then save the file again and compare the main part with the
// first one, so a fixture has to be spelled the way the save writes it. The later tests push
// sizes, nesting, memory and leftover files to the limits at which a package is refused. Each test
// works in its own temporary directory, and the tests share nothing but the constants and helpers.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body>";
const std::string kTail = "</w:body></w:document>";

std::string R(const std::string& inner) { return "<w:r>" + inner + "</w:r>"; }
// Text goes into the XML as it is, without escaping, so a caller passes valid XML content; the
// document type test relies on this to place an entity reference. The preserve attribute keeps
// leading and trailing spaces significant.
std::string T(const std::string& t) { return R("<w:t xml:space=\"preserve\">" + t + "</w:t>"); }
// Field data sits inside the begin mark itself, as a child of its fldChar. Without data the mark
// is an empty element, which is the form Field uses.
std::string Begin(const std::string& data = "") {
    if (data.empty()) return R("<w:fldChar w:fldCharType=\"begin\"/>");
    return R("<w:fldChar w:fldCharType=\"begin\"><w:fldData>" + data + "</w:fldData></w:fldChar>");
}
std::string Instr(const std::string& code) { return R("<w:instrText xml:space=\"preserve\">" + code + "</w:instrText>"); }
std::string Sep() { return R("<w:fldChar w:fldCharType=\"separate\"/>"); }
std::string End() { return R("<w:fldChar w:fldCharType=\"end\"/>"); }
// Five runs of one child each, ten elements in all: begin, code, separator, result, end. Tests
// that need field data, a split code or a result over several paragraphs put the pieces together
// themselves.
std::string Field(const std::string& code, const std::string& result) {
    return Begin() + Instr(code) + Sep() + T(result) + End();
}

// A package of the minimal parts with that body.
std::string MakeDocx(const fs::path& path, const std::string& body) {
    // New() supplies the minimal parts; p is a copy of them, and Put sets its main part to the
    // given body.
    DocxFile base;
    base.New();
    Package p = base.package();
    p.Put("word/document.xml", kHead + body + kTail);
    std::string error;
    // A failed write is recorded but does not stop the test, because a helper that returns a value
    // cannot use ASSERT. The path comes back either way, and the steps that open it fail after
    // that.
    EXPECT_TRUE(WritePackage(path.string(), p, &error)) << error;
    return path.string();
}

// Standard output of "host-wordctl dump": a JSON line for each field and bookmark, and with text
// set also lines for the paragraphs. A nonzero exit fails the test but still returns what was
// printed.
std::string Dump(const std::string& file, bool text = false) {
    int status = -1;
    std::vector<std::string> args = {"dump", file};
    if (text) args.push_back("--text");
    std::string out = vemo::test::ProgramOutput("host-wordctl", args, &status);
    EXPECT_EQ(status, 0) << file;
    return out;
}

TEST(Docx, GoldenPositionsOfFieldsAndBookmarks) {
    // The dump is compared whole, so a case also fails on a line too many. An empty dump means
    // that the body holds no field and no bookmark the model recognises.
    struct Case {
        const char* name;
        std::string body;
        std::string dump;
    };
    // Positions count characters, and each field mark, paragraph end, tab and drawing takes one.
    // In the first case "ab" is 0 and 1, the begin mark 2, the six characters of the code 3 to 8,
    // the separator 9, the result 10 and the end mark 11. Deleted code takes no position. In the
    // table case the first cell ends at 8, "z" is 9, its cell ends at 10, and one more position
    // closes the row, so the bookmark after it starts at 12.
    const Case cases[] = {
        {"inline field", "<w:p>" + T("ab") + Field(" PAGE ", "1") + "</w:p>",
         R"({"n":1,"type":33,"code":" PAGE ","result":"1","data":"","begin":2,"codeStart":3,"resultEnd":11,"end":11,"nested":0})"
         "\n"},
        {"field in a hyperlink",
         "<w:p><w:hyperlink r:id=\"rId9\">" + T("x") + Field("ADDIN A", "[1]") + "</w:hyperlink></w:p>",
         R"({"n":1,"type":81,"code":"ADDIN A","result":"[1]","data":"","begin":1,"codeStart":2,"resultEnd":13,"end":13,"nested":0})"
         "\n"},
        {"nested fields",
         "<w:p>" + Begin() + Instr(" IF ") + Field(" PAGE ", "2") + Instr(" = 2 ") + Sep() + T("yes") + End() + "</w:p>",
         R"({"n":1,"type":-1,"code":" IF \u0013 PAGE \u00142\u0015 = 2 ","result":"yes","data":"","begin":0,"codeStart":1,"resultEnd":24,"end":24,"nested":0})"
         "\n"
         R"({"n":2,"type":33,"code":" PAGE ","result":"2","data":"","begin":5,"codeStart":6,"resultEnd":14,"end":14,"nested":1})"
         "\n"},
        {"simple fields",
         "<w:p><w:fldSimple w:instr=\" PAGE \">" + T("3") +
             "</w:fldSimple><w:fldSimple w:instr=\"ADDIN S\"><w:fldData>PABMAGkAdABlAHIA\n"
             "YQBsAHMALwA+AA==</w:fldData>" + T("s") + "</w:fldSimple></w:p>",
         R"({"n":1,"type":33,"code":" PAGE ","result":"3","data":"","begin":0,"codeStart":1,"resultEnd":9,"end":9,"nested":0})"
         "\n"
         R"({"n":2,"type":81,"code":"ADDIN S","result":"s","data":"<Literals/>","begin":10,"codeStart":11,"resultEnd":20,"end":20,"nested":0})"
         "\n"},
        {"split code, deleted code ignored",
         "<w:p>" + Begin() + Instr("ADD") + R("<w:delInstrText>OLD</w:delInstrText>") + Instr("IN VemoSM.Bib") + Sep() +
             End() + "</w:p>",
         R"({"n":1,"type":81,"code":"ADDIN VemoSM.Bib","result":"","data":"","begin":0,"codeStart":1,"resultEnd":18,"end":18,"nested":0})"
         "\n"},
        {"field in a table cell",
         "<w:tbl><w:tblPr/><w:tr><w:tc><w:p>" + Field("PAGE", "4") + "</w:p></w:tc><w:tc><w:p>" + T("z") +
             "</w:p></w:tc></w:tr></w:tbl><w:p><w:bookmarkStart w:id=\"0\" w:name=\"after\"/>" + T("q") +
             "<w:bookmarkEnd w:id=\"0\"/></w:p>",
         R"({"n":1,"type":33,"code":"PAGE","result":"4","data":"","begin":0,"codeStart":1,"resultEnd":7,"end":7,"nested":0})"
         "\n"
         R"({"bookmark":"after","start":12,"end":13,"hidden":false})"
         "\n"},
        {"drawing and tab",
         "<w:p>" + T("a") + R("<w:drawing><wp:inline/></w:drawing>") + R("<w:tab/>") + Field(" PAGE ", "5") + "</w:p>",
         R"({"n":1,"type":33,"code":" PAGE ","result":"5","data":"","begin":3,"codeStart":4,"resultEnd":12,"end":12,"nested":0})"
         "\n"},
        {"list field over paragraphs with bookmarks",
         "<w:p>" + Begin("PABMAGkAdABlAHIAYQBsAHMALwA+AA==") + Instr("ADDIN VemoSM.Bib") + Sep() + T("Refs") +
             "</w:p><w:p><w:bookmarkStart w:id=\"1\" w:name=\"_Vemo1\"/>" + T("[1] A") +
             "<w:bookmarkEnd w:id=\"1\"/></w:p><w:p><w:bookmarkStart w:id=\"2\" w:name=\"_Vemo2\"/>" + T("[2] B") +
             "<w:bookmarkEnd w:id=\"2\"/>" + End() + "</w:p>",
         R"({"n":1,"type":81,"code":"ADDIN VemoSM.Bib","result":"Refs\r[1] A\r[2] B","data":"<Literals/>","begin":0,"codeStart":1,"resultEnd":34,"end":34,"nested":0})"
         "\n"
         R"({"bookmark":"_Vemo1","start":23,"end":28,"hidden":true})"
         "\n"
         R"({"bookmark":"_Vemo2","start":29,"end":34,"hidden":true})"
         "\n"},
        {"unbalanced marks are plain runs",
         "<w:p>" + Begin() + Instr("PAGE") + T("t") + "</w:p><w:p>" + Sep() + T("u") +
             "<w:bookmarkStart w:id=\"7\" w:name=\"open\"/></w:p>",
         ""},
    };
    // The files stay on disk until the test ends, because the round trip and both package reads
    // below work on them by path.
    vemo::test::TempDir dir;
    int i = 0;
    for (const Case& c : cases) {
        std::string file = MakeDocx(dir.path() / ("case" + std::to_string(++i) + ".docx"), c.body);
        EXPECT_EQ(Dump(file), c.dump) << c.name;
        // Saved again untouched, the story keeps every element (compared through the XML the
        // model writes from a second load).
        std::string again = (dir.path() / ("again" + std::to_string(i) + ".docx")).string();
        // ASSERT rather than EXPECT: without the second file nothing after this line has anything
        // to compare.
        ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", file, again}), 0) << c.name;
        EXPECT_EQ(Dump(again), c.dump) << c.name;
        Package a, b;
        std::string error;
        ASSERT_TRUE(ReadPackage(file, &a, &error));
        ASSERT_TRUE(ReadPackage(again, &b, &error));
        // The left side is the fixture exactly as MakeDocx put it there, so this is equality of
        // bytes and not of meaning. A change in how the writer spells the head, attributes or
        // empty elements shows up here in every case.
        EXPECT_EQ(a.Find("word/document.xml")->bytes, b.Find("word/document.xml")->bytes) << c.name;
    }
}

// Canonical XML of a file's document part, by Python's canonicalizer.
std::string Canonical(const fs::path& xml) {
    // Canonical form evens out differences that carry no meaning, such as attribute order, quote
    // style and the spelling of empty elements, so two files can be compared by content alone.
    std::string out = vemo::test::ProgramOutput(
        "/usr/bin/python3",
        {"-c", "import sys, xml.etree.ElementTree as E; sys.stdout.write(E.canonicalize(from_file=sys.argv[1]))",
         xml.string()});
    return out;
}

bool HavePythonDocx() {
    // Tries the import in a separate interpreter and throws away its error output; only exit
    // status 0 counts as present. A false result makes the caller skip the test.
    return vemo::test::Needs(std::system("/usr/bin/python3 -c 'import docx' 2>/dev/null") == 0,
                             "python3-docx is missing");
}

// The order of the parts counts as well as their content, because entries are compared index by
// index. Only the main part may change its spelling; the others have to come back byte for byte.
TEST(Docx, AnotherProgramsFileRoundTripsWithEveryPartKept) {
    if (!HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
    vemo::test::TempDir dir;
    fs::path made = dir.path() / "made.docx";
    // A document made by python-docx: styles, settings, a header and footer, a table, a
    // picture, core properties; then a field and a comment-like run added by hand.
    std::string script = std::string(vemo::test::kPythonDocxHead) +
        "d = docx.Document()\n"
        "d.sections[0].header.paragraphs[0].text = 'Header'\n"
        "d.sections[0].footer.paragraphs[0].text = 'Footer'\n"
        "p = d.add_paragraph('Intro ')\n"
        "p.add_run('bold').bold = True\n"
        "t = d.add_table(rows=2, cols=2)\n"
        "t.cell(0, 0).text = 'a'\n"
        "t.cell(1, 1).text = 'b'\n"
        "d.add_picture(sys.argv[1] + '.png', width=Inches(0.5))\n"
        "d.add_paragraph('End')\n"
        "d.save(sys.argv[1])\n"
        // A comment and fields of its own, put into the package as a word processor writes them.
        "import zipfile, shutil\n"
        "W = 'xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"'\n"
        "src = zipfile.ZipFile(sys.argv[1])\n"
        "items = [(i, src.read(i.filename)) for i in src.infolist()]\n"
        "src.close()\n"
        "out = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        "for info, data in items:\n"
        "  if info.filename == 'word/document.xml':\n"
        "    extra = ('<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>Noted </w:t></w:r><w:commentRangeEnd w:id=\"0\"/>'\n"
        "      '<w:r><w:commentReference w:id=\"0\"/></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>'\n"
        "      '<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>'\n"
        "      '<w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>'\n"
        "      '<w:fldSimple w:instr=\" DATE \"><w:r><w:t>today</w:t></w:r></w:fldSimple></w:p>')\n"
        "    data = data.replace(b'<w:sectPr', extra.encode() + b'<w:sectPr', 1)\n"
        "  if info.filename == '[Content_Types].xml':\n"
        "    data = data.replace(b'</Types>', b'<Override PartName=\"/word/comments.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml\"/></Types>')\n"
        "  if info.filename == 'word/_rels/document.xml.rels':\n"
        "    data = data.replace(b'</Relationships>', b'<Relationship Id=\"rIdC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" Target=\"comments.xml\"/></Relationships>')\n"
        "  out.writestr(info, data)\n"
        "out.writestr('word/comments.xml', '<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>'\n"
        "  '<w:comments ' + W + '><w:comment w:id=\"0\" w:author=\"A\"><w:p><w:r><w:t>A comment</w:t></w:r></w:p></w:comment></w:comments>')\n"
        "out.close()\n";
    // With -c, sys.argv[1] is the first argument after the script, here the path the script saves
    // to. It then reopens that file and rewrites it with the comment part, its relationship and
    // content type, and a paragraph put before the first section properties, which makes it the
    // last paragraph of the body.
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/python3", {"-c", script, made.string()}), 0);
    fs::path out = dir.path() / "out.docx";
    ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", made.string(), out.string()}), 0);
    Package a, b;
    std::string error;
    ASSERT_TRUE(ReadPackage(made.string(), &a, &error)) << error;
    ASSERT_TRUE(ReadPackage(out.string(), &b, &error)) << error;
    // The loop below indexes both lists with one counter, so different lengths have to stop the
    // test here.
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].name, b.entries[i].name);
        // The other program spells its XML in its own way, so the main part is compared in
        // canonical form; the parts the model does not take apart need no such allowance.
        if (a.entries[i].name == "word/document.xml") {
            vemo::test::WriteFile(dir.path() / "a.xml", a.entries[i].bytes);
            vemo::test::WriteFile(dir.path() / "b.xml", b.entries[i].bytes);
            std::string ca = Canonical(dir.path() / "a.xml");
            // Had the canonicalizer failed on both files, two empty strings would compare equal
            // and the next check would pass for nothing.
            EXPECT_FALSE(ca.empty());
            EXPECT_EQ(ca, Canonical(dir.path() / "b.xml"));
        } else {
            EXPECT_EQ(a.entries[i].bytes, b.entries[i].bytes) << a.entries[i].name;
        }
    }
    std::string text = vemo::test::ProgramOutput(
        "/usr/bin/python3", {"-c", "import docx,sys; print('|'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))",
                             out.string()});
    // python-docx lists only paragraphs directly in the body, so the table's cells are absent, and
    // the empty entry is the picture's paragraph. Field codes are not text to it, and it passes
    // over runs inside a simple field, so "today" does not appear after "Noted 1".
    EXPECT_EQ(text, "Intro bold||End|Noted 1\n");
    // The document's own fields are fields of the model; the table's cells are paragraphs.
    std::string dump = Dump(out.string(), true);
    // The complex field comes back with type 33, as PAGE does in the golden table. DATE comes back
    // as -1, like IF there, with its code and result still whole.
    EXPECT_NE(dump.find(R"("type":33,"code":" PAGE ","result":"1")"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("type":-1,"code":" DATE ","result":"today")"), std::string::npos) << dump;
    // Paragraphs are numbered from 1 in document order, through the cells too: "Intro bold" is 1
    // and the first cell is 2.
    EXPECT_NE(dump.find(R"({"p":2,"text":"a")"), std::string::npos) << dump;
}

TEST(Docx, BadAndHostilePackagesAreRefusedWithTheFileUntouched) {
    vemo::test::TempDir dir;
    // Returns the path so that a file can be made right inside the table of cases below.
    auto write = [&](const std::string& name, const std::string& bytes) {
        vemo::test::WriteFile(dir.path() / name, bytes);
        return (dir.path() / name).string();
    };
    std::string good = MakeDocx(dir.path() / "good.docx", "<w:p>" + T("ok") + "</w:p>");
    std::string goodBytes = vemo::test::ReadFile(good);
    Package p;
    std::string error;
    ASSERT_TRUE(ReadPackage(good, &p, &error));
    Package noMain = p;
    // Depends on the order in which New() lays out its parts: the main part has to be the third
    // entry. With another order a different part would go missing and the expected reason would
    // not match.
    noMain.entries.erase(noMain.entries.begin() + 2);
    std::string noMainFile = (dir.path() / "nomain.docx").string();
    ASSERT_TRUE(WritePackage(noMainFile, noMain, &error));
    Package badXml = p;
    // The paragraph is left open, so the closing body tag does not match. WritePackage takes it,
    // which shows that it does not parse the parts; the refusal has to come from loading.
    badXml.Put("word/document.xml", kHead + "<w:p>" + kTail);
    std::string badXmlFile = (dir.path() / "badxml.docx").string();
    ASSERT_TRUE(WritePackage(badXmlFile, badXml, &error));
    Package dtd = p;
    // The declaration at the start of kHead is cut off and written anew, because a document type
    // has to stand between the XML declaration and the root element. The body then uses the
    // entity, so a reader that expanded it would pull in a local file.
    dtd.Put("word/document.xml", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
                                     kHead.substr(kHead.find("<w:document")) + "<w:p>" + T("&e;") + "</w:p>" + kTail);
    std::string dtdFile = (dir.path() / "dtd.docx").string();
    ASSERT_TRUE(WritePackage(dtdFile, dtd, &error));
    Package evil = p;
    evil.Put("../escape.xml", "x");
    std::string evilFile = (dir.path() / "evil.docx").string();
    // Goes through the unchecked writer so that the entry name with ".." reaches the reader as it
    // stands, and the refusal tested is the reader's own.
    ASSERT_TRUE(WriteUncheckedPackage(evilFile, evil, "", "", &error));
    std::string ole = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0');
    // The second member is only a part of the expected reason, so the rest of the message may
    // change without breaking the case.
    struct Case {
        std::string file;
        const char* why;
    } cases[] = {
        {write("text.docx", "this is not a zip"), "not a zip"},
        {write("truncated.docx", goodBytes.substr(0, goodBytes.size() / 2)), "truncated"},
        {noMainFile, "no word/document.xml"},
        {badXmlFile, "does not parse"},
        {dtdFile, "document type"},
        {evilFile, "not allowed"},
        {write("old.doc", ole), "binary format"},
    };
    // Each file is tried three ways: dump has to exit with 2, Load has to return false with the
    // reason, and a round trip has to fail as well.
    for (const Case& c : cases) {
        std::string before = vemo::test::ReadFile(c.file);
        int status = -1;
        vemo::test::ProgramOutput("host-wordctl", {"dump", c.file}, &status);
        EXPECT_EQ(status, 2) << c.file;
        DocxFile f;
        std::string why;
        EXPECT_FALSE(f.Load(c.file, &why)) << c.file;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // Input and output are the same path, so a program that opened its output before it had
        // checked the input would destroy the file, and the comparison after this would show it.
        EXPECT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", c.file, c.file}), 2);
        // Compared inside EXPECT_TRUE, so that a mismatch does not print two binary files into the
        // test log.
        EXPECT_TRUE(vemo::test::ReadFile(c.file) == before) << c.file;
    }
}

TEST(Docx, FieldDataIsBase64OfUtf16AndBadDataStaysInTheFile) {
    // The text goes in as UTF-16, low byte first: "<" and "L" are 3C 00 4C 00, and the first three
    // bytes encode as "PABM". Eleven characters make 22 bytes, seven groups of three and one byte
    // over, which gives 32 characters ending in "==".
    EXPECT_EQ(EncodeFieldData(u"<Literals/>"), "PABMAGkAdABlAHIAYQBsAHMALwA+AA==");
    std::u16string back;
    // Spaces at either end and a line break in the middle are skipped, since field data in a file
    // may be wrapped over lines.
    ASSERT_TRUE(DecodeFieldData(" PABMAGkA\r\ndABlAHIAYQBsAHMALwA+AA== ", &back));
    EXPECT_EQ(back, u"<Literals/>");
    // "PABM*" holds a character outside the alphabet, "PAB" is not a whole group of four, and
    // "PA==PA==" goes on after its padding.
    for (const char* bad : {"PABM*", "PAB", "PA==PA==", "AAA="})  // "AAA=" is two bytes: fine
        if (std::string(bad) != "AAA=") EXPECT_FALSE(DecodeFieldData(bad, &back)) << bad;
    vemo::test::TempDir dir;
    std::string file =
        MakeDocx(dir.path() / "bad.docx", "<w:p>" + Begin("%%not base64%%") + Instr("ADDIN X") + Sep() + End() + "</w:p>");
    // Data that does not decode reads as empty in the dump, and the load still succeeds.
    EXPECT_NE(Dump(file).find("\"data\":\"\""), std::string::npos);
    std::string again = (dir.path() / "again.docx").string();
    ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", file, again}), 0);
    Package p;
    std::string error;
    ASSERT_TRUE(ReadPackage(again, &p, &error));
    // The save writes back the text it found, not the empty value the dump shows, so an open and
    // save loses nothing the model could not read.
    EXPECT_NE(p.Find("word/document.xml")->bytes.find("%%not base64%%"), std::string::npos);
}

TEST(Docx, DeeplyNestedWrappersLoadAndWriteBackWithoutCrashing) {
    vemo::test::TempDir dir;
    // Two shapes at once: 20,000 wrappers within one paragraph, and 5,000 tables inside one
    // another, which is 15,000 levels of elements. The text "out" after the wrappers checks that
    // what follows them lands back at paragraph level.
    std::string deep, tables;
    for (int i = 0; i < 20000; ++i) deep += "<w:hyperlink>";
    deep += T("in");
    for (int i = 0; i < 20000; ++i) deep += "</w:hyperlink>";
    for (int i = 0; i < 5000; ++i) tables += "<w:tbl><w:tr><w:tc>";
    tables += "<w:p/>";
    for (int i = 0; i < 5000; ++i) tables += "</w:tc></w:tr></w:tbl>";
    std::string file = MakeDocx(dir.path() / "deep.docx", "<w:p>" + deep + T("out") + "</w:p>" + tables + "<w:p/>");
    std::string again = (dir.path() / "again.docx").string();
    ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", file, again}), 0);
    Package a, b;
    std::string error;
    ASSERT_TRUE(ReadPackage(file, &a, &error));
    ASSERT_TRUE(ReadPackage(again, &b, &error));
    EXPECT_TRUE(a.Find("word/document.xml")->bytes == b.Find("word/document.xml")->bytes);
}

TEST(Docx, ZipBombsAndHugePartsAreRefused) {
    // The same part meets both sides of the limit: WritePackage refuses to make such a file, and
    // ReadPackage refuses one that was made by other means.
    vemo::test::TempDir dir;
    DocxFile base;
    base.New();
    Package p = base.package();
    // 257 MB of zeros deflate to about 250 KB: past the part limit and the ratio.
    p.Put("word/media/zeros.bin", std::string(257u << 20, '\0'));
    std::string file = (dir.path() / "bomb.docx").string();
    std::string error;
    EXPECT_FALSE(WritePackage(file, p, &error));  // not written by the model
    EXPECT_NE(error.find("256 MB"), std::string::npos) << error;
    ASSERT_TRUE(WriteUncheckedPackage(file, p, "", "", &error));
    // Frees the 257 MB held here before the read, and makes sure that p holds nothing left over
    // from the write.
    p.entries.clear();
    EXPECT_FALSE(ReadPackage(file, &p, &error));
    EXPECT_NE(error.find("256 MB"), std::string::npos) << error;
}

}  // namespace

namespace {

// Nesting as deep as a part's size allows, in every place the model keeps or takes apart,
// loads and writes back on a small stack (nothing recurses per level).
TEST(Docx, NestingAsDeepAsThePartAllowsNeedsNoStack) {
    vemo::test::TempDir dir;
    // For tables half as many are used, but each brings three levels, so that case is 300,000
    // deep; content controls bring two each and reach 400,000.
    const int n = 200000;
    // Reserves the whole length first, so the string does not grow by copying: 200,000 times the
    // 13 characters of a hyperlink start tag is 2.6 MB.
    auto repeat = [](const std::string& s, int times) {
        std::string out;
        out.reserve(s.size() * static_cast<std::size_t>(times));
        for (int i = 0; i < times; ++i) out += s;
        return out;
    };
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"inline wrappers", "<w:p>" + repeat("<w:hyperlink>", n) + T("x") + repeat("</w:hyperlink>", n) + "</w:p>"},
        {"inside a kept element",
         "<w:p><w:r><w:drawing>" + repeat("<a:x>", n) + "<a:x/>" + repeat("</a:x>", n) + "</w:drawing></w:r></w:p>"},
        {"content controls", repeat("<w:sdt><w:sdtContent>", n) + "<w:p/>" + repeat("</w:sdtContent></w:sdt>", n)},
        {"tables", repeat("<w:tbl><w:tr><w:tc>", n / 2) + "<w:p/>" + repeat("</w:tc></w:tr></w:tbl>", n / 2) + "<w:p/>"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string in = MakeDocx(dir.path() / ("deep" + std::to_string(i) + ".docx"), c.body);
        const std::string out = (dir.path() / ("out" + std::to_string(i++) + ".docx")).string();
        // The limit is in units of 1024 bytes and is inherited by what the shell starts, so the
        // program gets 1 MB of stack. Spread over 200,000 levels that is about five bytes a level,
        // too little for any recursive call. A shell is needed because ulimit is one of its
        // built-in commands, and the program is named by its full path because the shell starts
        // it.
        const std::string run = "ulimit -s 1024; " + (vemo::test::TestBinDir() / "host-wordctl").string() + " roundtrip " + in + " " + out;
        EXPECT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", run}), 0) << c.what;
        Package a, b;
        std::string error;
        ASSERT_TRUE(ReadPackage(in, &a, &error)) << error;
        ASSERT_TRUE(ReadPackage(out, &b, &error)) << c.what << error;
        EXPECT_TRUE(a.Find("word/document.xml")->bytes == b.Find("word/document.xml")->bytes) << c.what;
    }
}

// Packages beyond what a document holds are refused from their directory, with the reason
// and exit 2, and the file stays as it was: too many parts (a reader of zip files without
// its extension stops at 65,535), a part inflating past the ratio, a main part of more
// elements than the model takes. 10,000 fields nested in one another dump in a line each.
TEST(Docx, OversizedPackagesAreRefusedBeforeTheyAreRead) {
    vemo::test::TempDir dir;
    const std::string many = (dir.path() / "many.docx").string();
    // 65,534 items and the two named parts make 65,536 entries, one more than the count field of a
    // plain zip directory can hold, so Python's zipfile adds the zip64 records.
    const char* script =
        "import zipfile, sys\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED)\n"
        "z.writestr('[Content_Types].xml', '<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>')\n"
        "z.writestr('word/document.xml', '<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:p/></w:body></w:document>')\n"
        "for i in range(65534): z.writestr('customXml/item%d.xml' % i, '')\n"
        "z.close()\n";
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/python3", {"-c", script, many}), 0);
    DocxFile base;
    base.New();
    Package bomb = base.package();
    // 40 MB is well below the limit for one part, and zeros deflate roughly a thousand to one, so
    // the ratio is the only limit this package breaks.
    bomb.Put("word/media/zeros.bin", std::string(40u << 20, '\0'));
    const std::string bombFile = (dir.path() / "bomb.docx").string();
    std::string error;
    ASSERT_TRUE(WriteUncheckedPackage(bombFile, bomb, "", "", &error)) << error;
    // Beside a picture of random bytes, so that it inflates to less than 100 times its size.
    std::string tags = kHead + "<w:p>";
    // Together with the document, body and paragraph elements this makes 2,000,004, just past the
    // 2,000,000 allowed, in about 12 MB of XML.
    for (int i = 0; i < 2000001; ++i) tags += "<w:r/>";
    Package many6m = base.package();
    many6m.Put("word/document.xml", tags + "</w:p>" + kTail);
    std::string noise(1u << 20, '\0');
    unsigned seed = 7;
    // A linear congruential generator with a fixed seed gives the same bytes in every run, and
    // unsigned arithmetic wraps by definition. The top byte is used because the low bits of such a
    // generator repeat after short periods and would deflate.
    for (char& ch : noise) ch = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    many6m.Put("word/media/image1.png", noise);
    const std::string tagsFile = (dir.path() / "tags.docx").string();
    // The checked writer accepts this package, so the count of elements is enforced when the main
    // part is loaded and not when raw parts are written.
    ASSERT_TRUE(WritePackage(tagsFile, many6m, &error)) << error;
    // A package of 570 KB whose main part is six million empty paragraphs (which took 2 GB).
    Package paragraphs = base.package();
    std::string empty = kHead;
    // About 36 MB of XML. With 500 KB of noise beside it the whole stays under 100 to 1, so the
    // number of elements decides and not the ratio.
    for (int i = 0; i < 5990000; ++i) empty += "<w:p/>";
    paragraphs.Put("word/document.xml", empty + kTail);
    paragraphs.Put("word/media/image1.png", noise.substr(0, 500u << 10));
    const std::string paragraphsFile = (dir.path() / "paragraphs.docx").string();
    ASSERT_TRUE(WriteUncheckedPackage(paragraphsFile, paragraphs, "", "", &error)) << error;
    // Within the elements and the ratio, not within the memory a document may take: an element
    // of twelve million attributes (60 MB that took 1.2 GB), and 100 MB of text in one run
    // (10 bytes a character in the model); each beside a picture of random bytes.
    auto beside = [&](const std::string& name, const std::string& body, std::size_t noiseBytes) {
        Package p = base.package();
        p.Put("word/document.xml", kHead + body + kTail);
        p.Put("word/media/image1.png", noise.substr(0, noiseBytes));
        const std::string file = (dir.path() / name).string();
        EXPECT_TRUE(WriteUncheckedPackage(file, p, "", "", &error)) << error;
        return file;
    };
    std::string attributes = "<w:p><w:r><w:rPr";
    // Five bytes for each attribute make 60 MB on a single element. The name repeats, which
    // well-formed XML forbids, so the reason expected below also shows that the memory limit
    // answers before a complaint about duplicates.
    for (int i = 0; i < 12000000; ++i) attributes += " a=\"\"";
    const std::string attributesFile = beside("attributes.docx", attributes + "/></w:r></w:p>", 700u << 10);
    // Assigning a fresh string gives the 60 MB back, where clear() would normally keep the buffer,
    // before the next body of 100 MB is built.
    attributes = std::string();
    // 100 MB of one letter deflates to about a tenth of a megabyte; with 1 MB of noise the package
    // inflates some 92 times, just inside the ratio, and the memory limit is left to refuse it.
    const std::string textFile =
        beside("text.docx", "<w:p><w:r><w:t>" + std::string(100u << 20, 'x') + "</w:t></w:r></w:p>", 1u << 20);
    const struct {
        std::string file;
        const char* why;
    } cases[] = {
        {many, "holds more than 65534 parts"},
        {bombFile, "inflates to more than 100 times its size"},
        {tagsFile, "holds more than 2000000 elements"},
        {paragraphsFile, "holds more than 2000000 elements"},
        {attributesFile, "would take more than the 1024 MB of memory a document may (its elements, attributes and text"},
        {textFile, "would take more than the 1024 MB of memory a document may"},
    };
    for (const auto& c : cases) {
        const std::string before = vemo::test::ReadFile(c.file);
        int status = -1;
        // The shell joins standard error to standard output, because the reason is looked for in
        // the captured text. The file is its own output here too, so a write before the refusal
        // would be noticed.
        const std::string err = vemo::test::ProgramOutput("/bin/sh", {"-c", (vemo::test::TestBinDir() / "host-wordctl").string() +
                                                                               " roundtrip " + c.file + " " + c.file + " 2>&1"},
                                                          &status);
        EXPECT_EQ(status, 2) << c.why;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_TRUE(vemo::test::ReadFile(c.file) == before) << c.why;
    }
    // Such a package is never written either.
    Package tooMany = base.package();
    // The minimal parts are already in the package, so adding 65,534 more goes past the limit.
    for (int i = 0; i < 65534; ++i) tooMany.entries.push_back({"customXml/item" + std::to_string(i) + ".xml", ""});
    EXPECT_FALSE(WritePackage((dir.path() / "written.docx").string(), tooMany, &error));
    EXPECT_NE(error.find("holds more than 65534 parts"), std::string::npos) << error;
    // The refusal must not leave an empty or partial file under the target name.
    EXPECT_FALSE(fs::exists(dir.path() / "written.docx"));

    // 10,000 fields nested in one another's codes, or in one another's results (which dumped
    // 1 GB in 22 s): a line each, the innermost result whole, one holding fields cut.
    std::string inCodes = "<w:p>", inResults = "<w:p>";
    // With all the begins and codes first and the separators after them, each field lies in the
    // code of the one around it. The second body puts the separator before the next begin, which
    // places each field in the result of the one around it.
    for (int i = 0; i < 10000; ++i) inCodes += Begin() + Instr("ADDIN X");
    for (int i = 0; i < 10000; ++i) inCodes += Sep() + T("r") + End();
    for (int i = 0; i < 10000; ++i) inResults += Begin() + Instr("ADDIN X") + Sep() + T("r");
    for (int i = 0; i < 10000; ++i) inResults += End();
    for (const auto& [name, body] : {std::pair{"codes", inCodes}, std::pair{"results", inResults}}) {
        const std::string dump = Dump(MakeDocx(dir.path() / (std::string(name) + ".docx"), body + "</w:p>"));
        EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 10000) << name;
        EXPECT_LT(dump.size(), 100u << 20) << name;
        // The outermost field has depth 0, so the innermost of 10,000 has 9,999.
        EXPECT_NE(dump.find("\"nested\":9999}"), std::string::npos) << name;
        // The search starts two characters from the end to step over the final newline. For
        // "a\nb\n" it starts at index 2, finds the newline at 1 and leaves "b\n". Fields are
        // listed in the order they begin, so the last line is the innermost field.
        const std::string last = dump.substr(dump.rfind('\n', dump.size() - 2) + 1);
        EXPECT_NE(last.find("\"result\":\"r\""), std::string::npos) << name << ": " << last;
    }
    const std::string results = Dump((dir.path() / "results.docx").string());
    const std::string first = results.substr(0, results.find('\n'));
    // The outermost result contains all the other fields, so it is cut and ends with an ellipsis
    // right before the data member; the whole line has to stay below 4096 bytes.
    EXPECT_NE(first.find("\u2026\",\"data\""), std::string::npos) << first.substr(0, 200);
    EXPECT_LT(first.size(), 4096u);
}

// A document the reader takes may grow past what it takes: such a document is not saved (the
// package would not open again), the save says why and the file it would have replaced stays.
TEST(Docx, ADocumentThatWouldNotOpenAgainIsNotSaved) {
    vemo::test::TempDir dir;
    std::string tabs = "<w:p><w:r>";
    // With the document, body, paragraph and run this makes 1,999,987 elements. If a field takes
    // ten, as Field writes it, one more gives 1,999,997 and still fits, while two give 2,000,007
    // and do not.
    for (int i = 0; i < 1999983; ++i) tabs += "<w:tab/>";  // 2,000,000 less a field and a few
    const std::string in = MakeDocx(dir.path() / "full.docx", tabs + "</w:r></w:p>");
    const std::string out = (dir.path() / "out.docx").string();
    // A known content at the target tells a refused save, which leaves it alone, from one that has
    // already replaced or emptied the file.
    vemo::test::WriteFile(out, "kept");
    const std::string host = (vemo::test::BinDir() / "wordhost").string();
    int status = -1;
    const std::string err = vemo::test::ProgramOutput(
        "/bin/sh", {"-c", "'" + host + "' '" + in + "' --no-addins --select 0:0 --add-field 'ADDIN A' '[1]' --add-field 'ADDIN B' '[2]' --save '" +
                              out + "' --quit 2>&1"},
        &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("would hold more than 2000000 elements"), std::string::npos) << err;
    EXPECT_EQ(vemo::test::ReadFile(out), "kept");
    // One field fewer still opens.
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "'" + host + "' '" + in + "' --no-addins --select 0:0 --add-field 'ADDIN A' '[1]' --save '" + out + "' --quit"}), 0);
    DocxFile f;
    std::string error;
    // The reader is the judge: a save that reports success has to produce a package that Load
    // accepts, even three or so elements below the limit.
    EXPECT_TRUE(f.Load(out, &error)) << error;
}

// Parts that deflate past the reader's ratio (text repeated over and over deflates a thousand
// to one) are written so that the package opens again, still compressed: one large part, or
// many small ones.
TEST(Docx, PartsThatDeflatePastTheRatioAreWrittenSoThatThePackageOpensAgain) {
    vemo::test::TempDir dir;
    DocxFile base;
    base.New();
    std::string paragraphs = kHead;
    // 48 bytes for each paragraph make about 19 MB of nearly identical text, far past 100 to 1 if
    // deflated in the ordinary way.
    for (int i = 0; i < 400000; ++i) paragraphs += "<w:p><w:r><w:t>The same words.</w:t></w:r></w:p>";
    Package one = base.package();
    one.Put("word/document.xml", paragraphs + kTail);
    Package many = base.package();
    // About 20 MB of spaces in 100 parts of 200 KB, so no single part is large and the ratio has
    // to be held for the package as a whole.
    for (int i = 0; i < 100; ++i) many.Put("customXml/item" + std::to_string(i) + ".xml", std::string(200u << 10, ' '));
    const struct {
        const char* what;
        const Package& package;
    } cases[] = {{"one part", one}, {"many parts", many}};
    for (const auto& c : cases) {
        const std::string file = (dir.path() / (std::string(c.what) + ".docx")).string();
        std::string error;
        ASSERT_TRUE(WritePackage(file, c.package, &error)) << c.what << ": " << error;
        Package back;
        ASSERT_TRUE(ReadPackage(file, &back, &error)) << c.what << ": " << error;
        ASSERT_EQ(back.entries.size(), c.package.entries.size()) << c.what;
        unsigned long long total = 0;
        for (std::size_t i = 0; i < back.entries.size(); ++i) {
            EXPECT_TRUE(back.entries[i].bytes == c.package.entries[i].bytes) << c.what << ": " << back.entries[i].name;
            total += back.entries[i].bytes.size();
        }
        // Storing the parts uncompressed would satisfy the ratio too; a file below half the total
        // size rules that out.
        EXPECT_LT(fs::file_size(file), total / 2) << c.what << ": kept whole rather than written less compressed";
        // testzip() returns None when every entry inflates and matches its checksum, so the script
        // exits with 0 only for an archive that a reader other than the model's also accepts.
        EXPECT_EQ(vemo::test::RunProgram("/usr/bin/python3", {"-c", "import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)", file}), 0) << c.what;
    }
}

// A save killed before its rename leaves "NAME.saving-PID": the next open or save of that
// document removes it; a temporary of a save under way in a running process stays.
TEST(Docx, TheNextOpenOrSaveRemovesWhatAKilledSaveLeft) {
    vemo::test::TempDir dir;
    const std::string doc = MakeDocx(dir.path() / "doc.docx", "<w:p>" + T("x") + "</w:p>");
    // A process id no process has now: a child that has ended.
    const pid_t gone = fork();
    // _exit ends the child without running the exit handlers or flushing the output buffers it has
    // inherited from the test program.
    if (gone == 0) _exit(0);
    // Until it is waited for, an ended child keeps its process id and would still look like an
    // existing process, so the cleanup would leave its file alone.
    waitpid(gone, nullptr, 0);
    const fs::path stale = doc + ".saving-" + std::to_string(gone);
    // The id of the test itself, which runs throughout, stands for another program in the middle
    // of a save.
    const fs::path running = doc + ".saving-" + std::to_string(getpid());
    // Belongs to a different document in the same directory, so work on doc.docx must not touch
    // it.
    const fs::path other = (dir.path() / "other.docx.saving-1").string();
    for (const auto& f : {stale, running, other}) vemo::test::WriteFile(f, "partial");
    EXPECT_EQ(vemo::test::RunProgram("host-wordctl", {"dump", doc}), 0);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    // Put back so that the round trip below has something to remove again, this time on a run that
    // also saves.
    vemo::test::WriteFile(stale, "partial");
    const std::string copy = (dir.path() / "copy.docx").string();
    // The input does not exist, so the run has to end with 2 before it comes to saving the copy.
    ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", copy + ".missing", copy}), 2);
    ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", doc, doc}), 0);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
}

}  // namespace

namespace {

// Bookmark marks whose numbers do not match stay unmatched through a save: a start without a
// number of its own gets one no mark has (it took 0, the number of a stray end, and the save
// made a bookmark the document did not hold).
TEST(Docx, UnmatchedBookmarkMarksStayUnmatched) {
    vemo::test::TempDir dir;
    // The start mark has "x" for a number and the end mark has 0. If the save replaced "x" by 0
    // the two would pair up, and the second dump would show a bookmark "b".
    const std::string in = MakeDocx(dir.path() / "marks.docx", "<w:p><w:bookmarkStart w:id=\"x\" w:name=\"b\"/>" + T("t") +
                                                                   "<w:bookmarkEnd w:id=\"0\"/></w:p>");
    const std::string out = (dir.path() / "out.docx").string();
    ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", in, out}), 0);
    EXPECT_EQ(Dump(in, true), Dump(out, true));
    // Equal dumps alone would also pass if both files showed the bookmark, so its absence is
    // checked separately.
    EXPECT_EQ(Dump(out).find("bookmark"), std::string::npos) << Dump(out);
}

}  // namespace

namespace {

// Documents of the smallest atoms the model has, a long line of tabs in one run and of runs of
// one character, load and save in address space in proportion to the atoms (the tabs share
// their element, the parsed part gives back what the model has read, the atoms are not moved
// by doubling), and come back as they were. Before, the same runs needed about a third more.
TEST(Docx, LinesOfTinyAtomsLoadAndSaveUnderAMemoryLimit) {
    vemo::test::TempDir dir;
    auto repeat = [](const std::string& s, int times) {
        std::string out;
        out.reserve(s.size() * static_cast<std::size_t>(times));
        for (int i = 0; i < times; ++i) out += s;
        return out;
    };
    // 1.3 million tabs in one run against 650,000 runs with a text element each: both bodies hold
    // about 1.3 million elements, within the 2,000,000 the reader takes, so memory is the only
    // thing under test.
    const std::string tabs = "<w:p><w:r>" + repeat("<w:tab/>", 1300000) + "</w:r></w:p>";
    const std::string runs = "<w:p>" + repeat("<w:r><w:t>a</w:t></w:r>", 650000) + "</w:p>";
    const std::string ctl = (vemo::test::TestBinDir() / "host-wordctl").string();
    const std::string host = (vemo::test::BinDir() / "wordhost").string();
    const struct {
        const char* what;
        const std::string& body;
        int limitMb;  // address space (measured before: 1,257, 1,394 and 1,059 MB)
        std::string command;  // IN and OUT replaced
    } cases[] = {
        {"tabs, host-wordctl roundtrip", tabs, 1075, ctl + " roundtrip IN OUT"},
        {"tabs, wordhost saving", tabs, 1220, host + " IN --no-addins --save OUT --quit"},
        {"runs, host-wordctl dump", runs, 940, ctl + " dump IN --text > /dev/null"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Names the case in the messages of the ASSERT lines below, which do not print it
        // themselves.
        SCOPED_TRACE(c.what);
        const std::string in = MakeDocx(dir.path() / ("tiny" + std::to_string(i) + ".docx"), c.body);
        const std::string out = (dir.path() / ("tiny-out" + std::to_string(i++) + ".docx")).string();
        std::string command = c.command;
        // The first match is the one replaced, so the program's path must not contain "IN", nor
        // the paths put in before the second placeholder "OUT".
        command.replace(command.find("IN"), 2, in);
        if (command.find("OUT") != std::string::npos) command.replace(command.find("OUT"), 3, out);
        // ulimit -v counts in units of 1024 bytes, so 1075 MB becomes 1,100,800. An allocation
        // past it fails in the program, which then cannot end with 0.
        const std::string run = "ulimit -v " + std::to_string(c.limitMb * 1024) + "; " + command;
        ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", run}), 0);
        // The dump case writes no package, so a clean exit under the limit is all it has to show.
        if (!fs::exists(out)) continue;
        Package a, b;
        std::string error;
        ASSERT_TRUE(ReadPackage(in, &a, &error)) << error;
        ASSERT_TRUE(ReadPackage(out, &b, &error)) << error;
        EXPECT_TRUE(a.Find("word/document.xml")->bytes == b.Find("word/document.xml")->bytes);
    }
}

}  // namespace
