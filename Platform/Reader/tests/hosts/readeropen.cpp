// host-readeropen PDF: reads the PDF through the reader as a program does, on standard
// output: "info N" (the number of its metadata entries), then "pages N" and "text: T" (the text
// recognised in the top band of its first page, line breaks as spaces), or "refused: REASON".
// Exit 0.

#include <cstdio>
#include <string>

#include "Platform/Reader/Document.h"
#include "Platform/Reader/Reader.h"
#include "Platform/Text/Unicode.h"

namespace reader = vemo::platform::reader;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::wstring path = vemo::text::Utf8ToWide(argv[1]);
    std::printf("info %zu\n", reader::PdfMetadata(path).size());
    reader::OpenFailure why = reader::OpenFailure::None;
    auto doc = reader::PdfDocument::Open(path, &why);
    if (!doc) {
        std::printf("refused: %s\n", vemo::text::WideToUtf8(reader::OpenFailureText(why)).c_str());
        return 0;
    }
    std::printf("pages %d\n", doc->PageCount());
    std::string text = vemo::text::WideToUtf8(doc->RecognizeText(1, reader::PageBox{60, 60, 400, 110}));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    std::printf("text: %s\n", text.c_str());
    return 0;
}
