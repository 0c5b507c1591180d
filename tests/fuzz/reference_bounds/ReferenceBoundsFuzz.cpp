// Reference files of records and fields longer than the readers take: the input stands for a
// file of up to 8 MB (Expanded.h), read whole and a piece at a time in the format it is
// detected in and in one picked by its length. No record with a field longer than a field
// may be is taken, and reading in pieces takes no such record either.
#include <cstdio>
#include <cstdlib>

#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Header/Records/LiteratureInfoFields.h"
#include "Platform/System/Path.h"
#include "tests/fuzz/Expanded.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

using vemo::fuzz::Repeated;

void CheckTaken(const SReferenceReadResult& r, const char* how) {
    for (const auto& rec : r.vecLiterature)
        for (const SLiteratureInfoTextField& f : kLiteratureInfoTextFields)
            if ((rec.get()->*f.member).size() > kMaxReferenceFieldChars) {
                std::fprintf(stderr, "%s took a record whose %s holds %zu characters\n", how, f.name,
                             (rec.get()->*f.member).size());
                std::abort();
            }
}

void Add(void (*add)(const uint8_t*, size_t), const std::string& input) {
    add(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

// The records of the readers' tests: one longer than a record may be, one with a field longer
// than a field may be, between short ones, in each format; and a title never ended.
extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
    const std::string huge = Repeated("x", 1200000), field = Repeated("y", 270000);
    Add(add, "TY  - JOUR\nTI  - Before\nER  - \nTY  - JOUR\nTI  - Huge\nAB  - " + huge + "\nER  - \nTY  - JOUR\nTI  - Long\n"
             "AB  - " + field + "\nER  - \nTY  - JOUR\nTI  - After\nER  - \n");
    Add(add, "TY  - JOUR\r\nTI  - Before\r\nER  - \r\nTY  - JOUR\r\nTI  - " + huge);
    Add(add, "%0 Journal Article\n%T Before\n\n%0 Journal Article\n%T Huge\n%X " + huge + "\n\n%0 Journal Article\n%T Long\n%X " +
             field + "\n" + Repeated("\n", 2000000) + "%0 Journal Article\n%T After\n");
    Add(add, "{Reference Type}: Journal Article\n{Title}: Before\n\n{Reference Type}: Journal Article\n{Title}: Huge\n"
             "{Abstract}: " + huge + "\n\n{Reference Type}: Journal Article\n{Title}: After\n");
    Add(add, "@article{a,\n  title = {Before}\n}\n@article{b,\n  title = {Huge},\n  abstract = {" + huge +
             "}\n}\n@article{c,\n  title = {Long},\n  abstract = {" + field + "}\n}\n@article{d,\n  title = {After}\n}\n");
    Add(add, "<?xml version='1.0' encoding='utf-8'?>\n<VEMONOTE>\n<DATA><Title>Before</Title></DATA>\n<DATA><Title>Huge</Title>"
             "<Summary>" + huge + "</Summary></DATA>\n<!-- " + huge + " -->\n<DATA note=\"" + huge +
             "\"><Title>Huge</Title></DATA>\n<DATA><Title>After</Title></DATA>\n</VEMONOTE>\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = vemo::fuzz::Expanded(data, size, 8u << 20);
    const std::wstring path = vemo::platform::WidePath(
        vemo::fuzz::InputFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "references"));
    const unsigned codePage = DetectFileCodePage(path);
    for (const int format : {DetectReferenceFormat(path), static_cast<int>(size % 5)}) {
        if (format < 0) continue;
        SReferenceReadResult whole;
        ReadReferenceText(LoadTextFile(path, codePage), format, whole);
        CheckTaken(whole, "the whole file");
        SReferenceReadResult pieces;
        ReadReferenceFileInPieces(path, codePage, format, [&](SReferenceReadResult& piece) {
            CheckTaken(piece, "a piece");
            return true;
        }, {}, 65536);
    }
    return 0;
}
