// Reference files (XML, EndNote, NoteExpress, RIS, BibTeX): the file's code page and format
// told and its records read, as an import does, and the text read once more in a format
// picked by the input's length (a file taken for the wrong format by the user's choice).
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Platform/System/Path.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring path = vemo::platform::WidePath(vemo::fuzz::InputFile(data, size, "references"));
    const unsigned codePage = DetectFileCodePage(path);
    SReferenceReadResult detected;
    ReadReferenceFile(path, codePage, DetectReferenceFormat(path), detected);
    SReferenceReadResult chosen;
    ReadReferenceText(LoadTextFile(path, codePage), static_cast<int>(size % 5), chosen);
    return 0;
}
