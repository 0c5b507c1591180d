// The engines' libraries, loaded beside this one at their first use (Engines.h).

#include "Platform/Reader/Engines.h"

#include <cstdio>

#include "Platform/System/SysInfo.h"

namespace vemo::platform::reader::detail {

namespace {

// The entry of the engine's library beside this one; null, said on stderr, when the library
// cannot be loaded or lacks the entry.
template <typename Entry>
Entry EngineEntry(const char* library, const char* symbol, const char* what) {
    std::string error;
    auto entry = reinterpret_cast<Entry>(
        vemo::platform::EntryOfLibraryBeside(reinterpret_cast<const void*>(&LoadedPdfEngine), library, symbol, &error));
    if (!entry) std::fprintf(stderr, "Reader: %s (%s) cannot be loaded: %s\n", what, library, error.c_str());
    return entry;
}

}  // namespace

PdfEngine* LoadedPdfEngine() {
    static PdfEngine* const engine = [] {
        auto entry = EngineEntry<decltype(&vemo_reader_pdf_engine)>("libPlatformReaderPoppler.so",
                                                                   "vemo_reader_pdf_engine", "the PDF engine");
        return entry ? entry() : nullptr;
    }();
    return engine;
}

std::wstring RecognizeImage(const unsigned char* pixels, int width, int height, int stride, int dpi) {
    static const auto recognize = EngineEntry<decltype(&vemo_reader_recognize_image)>(
        "libPlatformReaderTesseract.so", "vemo_reader_recognize_image", "the text recognition");
    std::wstring text;
    if (recognize) recognize(pixels, width, height, stride, dpi, &text);
    return text;
}

}  // namespace vemo::platform::reader::detail
