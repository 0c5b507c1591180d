// Text recognition of page pictures through Tesseract: the library libPlatformReaderTesseract.so,
// which the reader loads when it first recognises text (Engines.h).

#include <memory>
#include <string>

#include <tesseract/baseapi.h>

#include "Platform/Reader/Engines.h"
#include "Platform/Text/Unicode.h"

namespace {

std::wstring RecognizeWithTesseract(const unsigned char* pixels, int width, int height, int stride, int dpi) {
    if (!pixels || width < 1 || height < 1) return L"";
    tesseract::TessBaseAPI api;
    // Its warnings go nowhere; simplified Chinese with English, or English alone.
    api.SetVariable("debug_file", "/dev/null");
    if (api.Init(nullptr, "chi_sim+eng", tesseract::OEM_DEFAULT) != 0 &&
        api.Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0)
        return L"";
    api.SetVariable("debug_file", "/dev/null");
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(pixels, width, height, 4, stride);
    api.SetSourceResolution(dpi);
    std::unique_ptr<char[]> text(api.GetUTF8Text());
    api.End();
    if (!text) return L"";
    std::wstring out = vemo::text::Utf8ToWide(text.get());
    // Tesseract ends paragraphs with an empty line and the text with a form feed.
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\f' || out.back() == L' ')) out.pop_back();
    if (!out.empty()) out += L'\n';
    return out;
}

}  // namespace

extern "C" void vemo_reader_recognize_image(const unsigned char* pixels, int width, int height, int stride, int dpi,
                                            std::wstring* text) {
    *text = RecognizeWithTesseract(pixels, width, height, stride, dpi);
}
