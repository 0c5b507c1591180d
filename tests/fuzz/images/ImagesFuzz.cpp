// Image files as the programs decode them (DecodeImage tells the format by the content, as
// host-imgprobe and the skins' images do), and the same bytes as an icon file, one icon image
// and a bare DIB (as resources hold them): refused or decoded, within the layer's limits.
#include <cstdlib>
#include <vector>

#include "Platform/Gdi/ImageCodec.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

namespace d = vemo::platform::gdi::detail;

void Check(d::DecodeResult r, const d::DecodedImage& image) {
    if (r != d::DecodeResult::Ok) return;
    if (!d::ImageSizeAllowed(image.width, image.height) ||
        image.pixels.size() != image.Pitch() * static_cast<size_t>(image.height))
        std::abort();
    d::ToBgra(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    d::DecodedImage any;
    Check(d::DecodeImage(data, size, any), any);
    std::vector<d::DecodedImage> icons;
    if (d::DecodeIconFile(data, size, icons) == d::DecodeResult::Ok)
        for (const d::DecodedImage& icon : icons) Check(d::DecodeResult::Ok, icon);
    d::DecodedImage one, dib;
    Check(d::DecodeIconImage(data, size, one), one);
    Check(d::DecodeDib(data, size, dib), dib);
    return 0;
}
