// Word-processing documents as the word processor stand-in loads them: the input is the main
// part (word/document.xml) of a package that is otherwise a new document's, or a whole package
// when it begins as a zip does. What loads is dumped, saved, loaded again and dumped again: the
// saved package opens, and the model holds the same fields, bookmarks and paragraphs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Word/Docx.h"
#include "Platform/Word/Package.h"
#include "Platform/Word/Word.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

using namespace vemo::platform::word;

std::wstring Wide(const std::string& s) { return ToWide(ToU16(s)); }

// A target has no return value for a finding, so it aborts and the run sees the process die. The
// text is cut at 4000 bytes to keep the report readable.
[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s:\n%.4000s\n", what, text.c_str());
    std::abort();
}

// An empty result means only that the file did not load. A document that loads but dumps no lines
// gives "-", so the caller can tell the two apart.
std::string Dump(const std::string& path, std::string* error) {
    std::vector<std::string> lines;
    if (!DumpFile(Wide(path), true, &lines, error)) return "";
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out.empty() ? "-" : out;
}

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const char* const kTail = "</w:body></w:document>";

// Wraps the body in the head and tail, so a seed has to spell out only what goes inside w:body.
void Add(void (*add)(const uint8_t*, size_t), const std::string& body) {
    const std::string xml = kHead + body + kTail;
    add(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
}

}  // namespace

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
    // A whole complex field: begin, instruction, separate, result, end.
    const std::string field = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
                              "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
                              "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    Add(add, "<w:p><w:r><w:t xml:space=\"preserve\">text </w:t></w:r>" + field + "</w:p><w:sectPr/>");
    Add(add, "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink>"
             "<w:bookmarkEnd w:id=\"0\"/><w:fldSimple w:instr=\" DATE \"><w:r><w:t>d</w:t></w:r></w:fldSimple></w:p>");
    Add(add, "<w:tbl><w:tblPr/><w:tblGrid/><w:sdt><w:sdtPr/><w:sdtContent><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p>"
             "</w:tc></w:tr></w:sdtContent></w:sdt></w:tbl><w:p/>");
    Add(add, "\n  <w:p>\n    <w:r>\n      <w:t>pretty</w:t>\n    </w:r>\n  </w:p>\n  <w:sdt>\n    <w:sdtContent>\n"
             "      <w:p/>\n    </w:sdtContent>\n  </w:sdt>\n");
    // Forty fields are begun before the first one is separated and ended, so each sits inside the
    // instruction of the one before it, 40 deep.
    std::string nested = "<w:p>";
    for (int i = 0; i < 40; ++i) nested += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>ADDIN X</w:instrText></w:r>";
    for (int i = 0; i < 40; ++i)
        nested += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>r</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    Add(add, nested + "</w:p>");
    // Nesting of plain elements, with the one paragraph 80 levels down.
    std::string deep;
    for (int i = 0; i < 80; ++i) deep += "<w:customXml>";
    deep += "<w:p/>";
    for (int i = 0; i < 80; ++i) deep += "</w:customXml>";
    Add(add, deep);
    // The same namespace under another prefix, which a reader matching on the literal "w:" would
    // miss. It is handed over directly because kHead binds w.
    const std::string prefixed = "<?xml version=\"1.0\"?><ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/"
                                 "wordprocessingml/2006/main\"><ns0:body><ns0:p><ns0:r><ns0:t>n</ns0:t></ns0:r></ns0:p>"
                                 "</ns0:body></ns0:document>";
    add(reinterpret_cast<const uint8_t*>(prefixed.data()), prefixed.size());
}

// Up to the first dump a refusal is a normal end and returns 0. Once the document has loaded, a
// failure to save it, to open the saved copy or to read the same content back is a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in;
    // A zip's first entry begins with the letters PK. The size is tested first, as the input may
    // be shorter than two bytes.
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        in = vemo::fuzz::InputFile(data, size, "in.docx");
    } else {
        // The other parts come from a new document, so mutations are spent on the main part
        // instead of on breaking the zip around it.
        DocxFile base;
        base.New();
        Package p = base.package();
        p.Put("word/document.xml", std::string(reinterpret_cast<const char*>(data), size));
        in = vemo::fuzz::InputFile(nullptr, 0, "in.docx");
        std::string error;
        // A package that cannot be written says nothing about the reader, so the case ends without
        // a finding.
        if (!WritePackage(in, p, &error)) return 0;
    }
    std::string error;
    const std::string first = Dump(in, &error);
    if (first.empty()) return 0;  // refused, with its reason
    // Passing no bytes creates an empty file and yields its path, which the save then takes as its
    // target.
    const std::string out = vemo::fuzz::InputFile(nullptr, 0, "out.docx");
    if (!RoundTripFile(Wide(in), Wide(out), &error)) Fail("a document that loads is not saved", error);
    const std::string second = Dump(out, &error);
    // Dump gives at least "-" for a file that loads, so empty here means that the saved copy was
    // refused.
    if (second.empty()) Fail("the saved package does not open", error);
    // Compares the dumps and not the files, since saving may change the bytes of a package without
    // changing what the model holds.
    if (second != first) Fail("the saved document reads back otherwise", first + "\n---- read back:\n" + second);
    return 0;
}
