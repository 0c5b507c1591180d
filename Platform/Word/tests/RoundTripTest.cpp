// Golden round trips of small documents laid out as other programs write them: content
// controls around rows and cells, a body that ends in a content control, WordprocessingML
// under another prefix or the default namespace, a pretty-printed part, several bodies and
// nesting past what the model takes apart. An untouched load and save writes the part back
// as it was; the paragraphs are in the model; a new last paragraph (where the add-in puts its
// reference list) lands after the body's last block, where readers expect the document's end.

#include <gtest/gtest.h>

#include "Platform/Com/ComPtr.h"
#include "Platform/Word/Docx.h"
#include "Platform/Word/Package.h"
#include "Platform/Word/Word.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace vemo::platform::word;
namespace fs = std::filesystem;

const char* kMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string Head(const std::string& prefix) {
    const std::string p = prefix.empty() ? "" : prefix + ":";
    const std::string decl = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + p + "document " + decl + "=\"" + kMain +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><" + p + "body>";
}
std::string Tail(const std::string& prefix) {
    const std::string p = prefix.empty() ? "" : prefix + ":";
    return "</" + p + "body></" + p + "document>";
}
std::string P(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
std::string Control(const std::string& content, const std::string& props = "<w:sdtPr><w:id w:val=\"7\"/></w:sdtPr>") {
    return "<w:sdt>" + props + "<w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
}

// Replaces every "w:" of a body written with that prefix by another ("" for none).
std::string WithPrefix(std::string body, const std::string& prefix) {
    const std::string to = prefix.empty() ? "" : prefix + ":";
    for (const char* from : {"<w:", "</w:", " w:"}) {
        const std::string f = from, t = f.substr(0, f.size() - 2) + to;
        for (std::size_t at = 0; (at = body.find(f, at)) != std::string::npos; at += t.size()) body.replace(at, f.size(), t);
    }
    return body;
}

std::string Write(const fs::path& path, const std::string& documentXml) {
    DocxFile base;
    base.New();
    Package p = base.package();
    p.Put("word/document.xml", documentXml);
    std::string error;
    EXPECT_TRUE(WritePackage(path.string(), p, &error)) << error;
    return path.string();
}

std::string Part(const std::string& file) {
    Package p;
    std::string error;
    EXPECT_TRUE(ReadPackage(file, &p, &error)) << error;
    const PackageEntry* e = p.Find("word/document.xml");
    return e ? e->bytes : "";
}

// The model's paragraphs, as `host-wordctl dump --text` prints them, and the number of its fields.
std::string Paragraphs(const std::string& file, int* fields = nullptr) {
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(DumpFile(std::wstring(file.begin(), file.end()), true, &lines, &error)) << error;
    std::string out;
    if (fields) *fields = 0;
    for (const std::string& l : lines)
        if (fields && l.rfind("{\"n\":", 0) == 0) ++*fields;
        else if (l.rfind("{\"p\":", 0) == 0) {
            const std::size_t a = l.find("\"text\":\"") + 8;
            out += l.substr(a, l.find('"', a) - a) + "|";
        }
    return out;
}

struct Case {
    const char* what;
    std::string xml;
    std::string paragraphs;  // the model's paragraphs, as `host-wordctl dump --text` prints them
    int fields = 0;          // the model's fields
};

std::vector<Case> Cases() {
    const std::string field = "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>"
                              "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar "
                              "w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar "
                              "w:fldCharType=\"end\"/></w:r></w:p>";
    // A field in a cell of a row inside a control: in the model's text, positions and fields.
    const std::string rowControls =
        "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/>"
        "<w:gridCol w:w=\"4000\"/></w:tblGrid>" +
        Control("<w:tr>" + Control("<w:tc>" + P("one") + "</w:tc>") + "<w:tc>" + field + "</w:tc></w:tr>") +
        "<w:customXml w:element=\"rows\"><w:tr><w:tc>" + P("three") + "</w:tc><w:tc>" + P("four") +
        "</w:tc></w:tr></w:customXml></w:tbl>" + P("after");
    std::string pretty =
        "\n  <w:p>\n    <w:pPr>\n      <w:jc w:val=\"center\"/>\n    </w:pPr>\n    <w:r>\n      <w:rPr>\n        <w:b/>\n"
        "      </w:rPr>\n      <w:t>Title</w:t>\n    </w:r>\n  </w:p>\n  <w:tbl>\n    <w:tblPr/>\n    <w:tblGrid>\n"
        "      <w:gridCol/>\n    </w:tblGrid>\n    <w:tr>\n      <w:tc>\n        <w:p>\n          <w:r>\n"
        "            <w:t>cell</w:t>\n          </w:r>\n        </w:p>\n      </w:tc>\n    </w:tr>\n  </w:tbl>\n"
        "  <w:sdt>\n    <w:sdtPr>\n      <w:id w:val=\"1\"/>\n    </w:sdtPr>\n    <w:sdtContent>\n      <w:p>\n"
        "        <w:r>\n          <w:t>in control</w:t>\n        </w:r>\n      </w:p>\n    </w:sdtContent>\n  </w:sdt>\n"
        "  <w:sectPr>\n    <w:pgSz w:w=\"11906\" w:h=\"16838\"/>\n  </w:sectPr>\n";
    std::string deep = P("before");
    for (int i = 0; i < 70; ++i) deep += "<w:sdt><w:sdtContent>";
    deep += P("deep");
    for (int i = 0; i < 70; ++i) deep += "</w:sdtContent></w:sdt>";
    std::string onlyDeep;
    for (int i = 0; i < 70; ++i) onlyDeep += "<w:customXml w:element=\"x\">";
    onlyDeep += P("all kept");
    for (int i = 0; i < 70; ++i) onlyDeep += "</w:customXml>";
    const std::string sect = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    return {
        {"row and cell content controls", Head("w") + rowControls + Tail("w"), "one|a\\u0013 PAGE \\u00141\\u0015|three|four|after|", 1},
        {"a body ending in a content control",
         Head("w") + P("text") + Control(P("choice"), "<w:sdtPr><w:comboBox><w:listItem w:value=\"a\"/></w:comboBox></w:sdtPr>") +
             sect + Tail("w"),
         "text|choice|"},
        {"another prefix", Head("ns0") + WithPrefix(field + Control(P("c")) + sect, "ns0") + Tail("ns0"), "a\\u0013 PAGE \\u00141\\u0015|c|", 1},
        {"the default namespace", Head("") + WithPrefix(field + sect, "") + Tail(""), "a\\u0013 PAGE \\u00141\\u0015|", 1},
        {"pretty-printed", Head("w") + pretty + Tail("w"), "Title|cell|in control|"},
        {"several bodies", Head("w") + P("first") + "</w:body><w:body>" + P("second") + sect + Tail("w"), "second|"},
        {"nesting past the model", Head("w") + deep + Tail("w"), "before|"},
        {"only content past the model", Head("w") + onlyDeep + sect + Tail("w"), "|"},
    };
}

TEST(RoundTrip, UntouchedDocumentsComeBackAsTheyWereWithTheirParagraphsInTheModel) {
    vemo::test::TempDir dir;
    int n = 0;
    for (const Case& c : Cases()) {
        const std::string in = Write(dir.path() / ("in" + std::to_string(n) + ".docx"), c.xml);
        const std::string out = (dir.path() / ("out" + std::to_string(n++) + ".docx")).string();
        ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", in, out}), 0) << c.what;
        EXPECT_EQ(Part(out), c.xml) << c.what;
        int fields = -1;
        EXPECT_EQ(Paragraphs(in, &fields), c.paragraphs) << c.what;
        EXPECT_EQ(fields, c.fields) << c.what;
    }
}

TEST(RoundTrip, ANewLastParagraphFollowsTheBodysLastBlockAndEditsKeepThePrefix) {
    vemo::test::TempDir dir;
    CComPtr<IDispatch> app;
    app.Attach(CreateApplication());
    int n = 0;
    for (const Case& c : Cases()) {
        const std::string in = Write(dir.path() / ("in" + std::to_string(n) + ".docx"), c.xml);
        const std::string out = (dir.path() / ("out" + std::to_string(n++) + ".docx")).string();
        // As the add-in makes the place of its list: Paragraphs.Add, then text in the new
        // last paragraph.
        VARIANT docs, doc, paragraphs, added, range, none;
        for (VARIANT* v : {&docs, &doc, &paragraphs, &added, &range, &none}) VariantInit(v);
        ASSERT_EQ(InvokeByName(app, L"Documents", DISPATCH_PROPERTYGET, {}, &docs), S_OK);
        ASSERT_EQ(InvokeByName(docs.pdispVal, L"Open", DISPATCH_METHOD, {vemo::platform::com::TextVariant(std::wstring(in.begin(), in.end()))}, &doc), S_OK)
            << c.what;
        ASSERT_EQ(InvokeByName(doc.pdispVal, L"Paragraphs", DISPATCH_PROPERTYGET, {}, &paragraphs), S_OK);
        ASSERT_EQ(InvokeByName(paragraphs.pdispVal, L"Add", DISPATCH_METHOD, {}, &added), S_OK);
        ASSERT_EQ(InvokeByName(added.pdispVal, L"InsertAfter", DISPATCH_METHOD, {vemo::platform::com::TextVariant(L"LIST")}, &none), S_OK)
            << c.what;
        ASSERT_EQ(InvokeByName(doc.pdispVal, L"SaveAs2", DISPATCH_METHOD,
                               {vemo::platform::com::TextVariant(std::wstring(out.begin(), out.end()))}, &none),
                  S_OK);
        VariantClear(&none);
        // HRESULT dropped: closing the document is not what this test checks.
        (void)InvokeByName(doc.pdispVal, L"Close", DISPATCH_METHOD, {}, &none);
        for (VARIANT* v : {&docs, &doc, &paragraphs, &added, &range, &none}) VariantClear(v);

        const std::string xml = Part(out);
        const std::string prefix = std::string(c.what) == "another prefix" ? "ns0:" : std::string(c.what) == "the default namespace" ? "" : "w:";
        const std::size_t list = xml.find("<" + prefix + "t>LIST</" + prefix + "t>");
        ASSERT_NE(list, std::string::npos) << c.what << "\n" << xml;
        // After every block of the last body, before its section properties, in a paragraph
        // of the body itself.
        const std::size_t lastBody = xml.rfind("<" + prefix + "body>");
        const std::string after = xml.substr(list);
        EXPECT_EQ(after.find("</" + prefix + "sdt>"), std::string::npos) << c.what << "\n" << after;
        EXPECT_EQ(after.find("</" + prefix + "tbl>"), std::string::npos) << c.what;
        EXPECT_EQ(after.find("</" + prefix + "customXml>"), std::string::npos) << c.what;
        EXPECT_GT(list, lastBody) << c.what;
        if (c.xml.find("sectPr") != std::string::npos) EXPECT_NE(after.find("sectPr"), std::string::npos) << c.what;
        // What the document held is all still there.
        for (const char* kept : {"one", "four", "choice", "Title", "in control", "first", "second", "deep", "all kept"})
            if (c.xml.find(std::string(">") + kept + "<") != std::string::npos)
                EXPECT_NE(xml.find(std::string(">") + kept + "<"), std::string::npos) << c.what << ": " << kept;
        // No element of the main namespace under a prefix the part did not use.
        if (prefix != "w:") EXPECT_EQ(xml.find("<w:"), std::string::npos) << c.what << "\n" << xml;
    }
}

// Readers of the format see the same text in the written files (python-docx reads the main
// namespace by its URI), and the package's entries carry the date of the save.
TEST(RoundTrip, AnotherReaderSeesTheTextOfTheWrittenFiles) {
    vemo::test::TempDir dir;
    int n = 0;
    for (const Case& c : Cases()) {
        if (std::string(c.what) == "several bodies" || std::string(c.what).find("nesting") != std::string::npos ||
            std::string(c.what).find("past") != std::string::npos)
            continue;  // python-docx reads the first body and only body-level paragraphs
        const std::string in = Write(dir.path() / ("in" + std::to_string(n) + ".docx"), c.xml);
        const std::string out = (dir.path() / ("out" + std::to_string(n++) + ".docx")).string();
        ASSERT_EQ(vemo::test::RunProgram("host-wordctl", {"roundtrip", in, out}), 0) << c.what;
        const char* script =
            "import docx, sys\n"
            "def read(f):\n"
            "  d = docx.Document(f)\n"
            "  return [t.text for t in d.element.body.iter(docx.oxml.ns.qn('w:t'))]\n"
            "import zipfile, datetime\n"
            "today = datetime.date.today().timetuple()[:3]\n"
            "dated = all(i.date_time[:3] == today for i in zipfile.ZipFile(sys.argv[2]).infolist())\n"
            "print(read(sys.argv[1]) == read(sys.argv[2]) and len(read(sys.argv[1])) > 0 and dated)\n";
        EXPECT_EQ(vemo::test::ProgramOutput("/usr/bin/python3", {"-c", script, in, out}), "True\n") << c.what;
    }
}

}  // namespace
