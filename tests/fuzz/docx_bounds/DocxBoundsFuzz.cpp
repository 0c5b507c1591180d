// Word-processing documents at the bounds of the package and of the model: the input stands
// for a main part of up to 128 MB (Expanded.h) beside random bytes of its first byte's count
// of 64 KB, in a package written whatever it holds. What loads within the bounds is saved
// (the writer meets the reader's bounds or says why it does not save) and what is saved loads
// again, holding the same fields, bookmarks and paragraphs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Word/Docx.h"
#include "Platform/Word/Package.h"
#include "Platform/Word/Word.h"
#include "tests/fuzz/Expanded.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

using namespace vemo::platform::word;
using vemo::fuzz::Repeated;

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s:\n%.4000s\n", what, text.c_str());
    std::abort();
}

std::string Dump(const std::string& path, std::string* error) {
    std::vector<std::string> lines;
    if (!DumpFile(ToWide(ToU16(path)), true, &lines, error)) return "";
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out.empty() ? "-" : out;
}

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const char* const kTail = "<w:sectPr/></w:body></w:document>";

// An input: the count of 64 KB of random bytes beside the part, then the part's body.
void Add(void (*add)(const uint8_t*, size_t), unsigned char noise, const std::string& body) {
    const std::string input = std::string(1, static_cast<char>(noise)) + kHead + body + kTail;
    add(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

// The hostile documents of the tests: identical paragraphs that deflate past the ratio, an
// element of twelve million attributes, 100 MB of text in one run, empty paragraphs just past
// the element bound, fields nested in one another's results.
extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
    Add(add, 0, Repeated("<w:p><w:r><w:t>The same words.</w:t></w:r></w:p>", 400000));
    Add(add, 11, "<w:p><w:r><w:rPr" + Repeated(" a=\"\"", 4190000) + Repeated(" b=\"\"", 4190000) +
                     Repeated(" c=\"\"", 3700000) + "/></w:r></w:p>");
    Add(add, 16, "<w:p><w:r><w:t>" + Repeated("xxxxxxxxxxxxxxxx", 4190000) + Repeated("xxxxxxxxxxxxxxxx", 2400000) +
                     "</w:t></w:r></w:p>");
    Add(add, 0, Repeated("<w:p/>", 2000064));
    const std::string field = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>ADDIN X</w:instrText></w:r>"
                              "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>r</w:t></w:r>";
    std::string nested = "<w:p>";
    for (int i = 0; i < 100; ++i) nested += field;
    for (int i = 0; i < 100; ++i) nested += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    Add(add, 0, nested + "</w:p>");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    DocxFile base;
    base.New();
    Package p = base.package();
    p.Put("word/document.xml", vemo::fuzz::Expanded(data + 1, size - 1, 128u << 20));
    std::string noise(static_cast<size_t>(data[0]) << 16, '\0');
    unsigned state = 7;
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    if (!noise.empty()) p.Put("word/media/image1.png", std::move(noise));
    const std::string in = vemo::fuzz::InputFile(nullptr, 0, "in.docx");
    std::string error;
    if (!WriteUncheckedPackage(in, p, "", "", &error)) return 0;
    p.entries.clear();
    const std::string first = Dump(in, &error);
    if (first.empty()) return 0;  // refused, with its reason
    const std::string out = vemo::fuzz::InputFile(nullptr, 0, "out.docx");
    if (!RoundTripFile(ToWide(ToU16(in)), ToWide(ToU16(out)), &error)) {
        if (error.empty()) Fail("a save that failed gave no reason", "");
        return 0;
    }
    const std::string second = Dump(out, &error);
    if (second.empty()) Fail("the saved package does not open", error);
    if (second != first) Fail("the saved document reads back otherwise", first.substr(0, 2000) + "\n---- read back:\n" + second.substr(0, 2000));
    return 0;
}
