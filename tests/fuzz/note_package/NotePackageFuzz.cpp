// Note packages as the reader loads them (AnnotationStore::LoadPackage on a document of five
// pages), then written back: what is written is well-formed XML to a strict parser, and reads
// back to the same text.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Code/DocReader/Annotations.h"
#include "Platform/Text/Unicode.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/WellFormedXml.h"

namespace {

std::string Saved(const uint8_t* data, size_t size, const char* name) {
    const std::wstring path = vemo::text::Utf8ToWide(vemo::fuzz::InputFile(data, size, name));
    docreader::AnnotationStore store;
    if (!store.LoadPackage(path, 5)) return "";
    for (const docreader::Mark* m : store.All()) docreader::MarkToItemXml(*m);
    return store.PackageXml();
}

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s:\n%.4000s\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string saved = Saved(data, size, "package.xml");
    if (saved.empty()) return 0;
    if (!vemo::fuzz::WellFormedXml(saved)) Fail("what was written is not well-formed", saved);
    const std::string again =
        Saved(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), "saved.xml");
    if (again != saved) Fail("what was written reads back otherwise", saved + "\n---- read back and written:\n" + again);
    return 0;
}
