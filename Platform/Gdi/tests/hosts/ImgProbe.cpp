// host-imgprobe: decodes one image file as the programs do, for tests and for looking at
// files by hand.
//
//   host-imgprobe FILE [--png OUT] [--frame N] [--info]
//
// Prints "FORMAT WIDTH HEIGHT BPP FRAMES [DELAYS...]" (delays of GIF frames in hundredths of a
// second, as the frame-delay property holds them) and, with --png, writes the decoded pixels
// (frame N of a GIF with --frame) as a 32-bit RGBA PNG with straight alpha. Exit codes: 0 done,
// 1 bad arguments or a file that cannot be read or written, 2 "unknown image format: FILE",
// 3 "damaged image: FILE: <reason>", 4 "image too large: FILE: WxH".

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Gdi/AtlImage.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/Path.h"

namespace {

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-imgprobe FILE [--png OUT] [--frame N] [--info]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out && out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    namespace d = vemo::platform::gdi::detail;
    if (argc < 2) return Usage();
    std::string file = argv[1], png;
    long frame = 0;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
        else if (!std::strcmp(argv[i], "--frame") && i + 1 < argc) frame = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--info") != 0) return Usage();
    }
    const std::wstring wfile = vemo::platform::WidePath(file);

    CImage image;
    const HRESULT hr = image.Load(wfile.c_str());
    if (FAILED(hr)) {
        const std::string why = vemo::platform::gdi::LastImageError();
        if (why.rfind("unknown image format", 0) == 0) {
            std::printf("unknown image format: %s\n", file.c_str());
            return 2;
        }
        if (why.rfind("damaged image: ", 0) == 0) {
            std::printf("damaged image: %s: %s\n", file.c_str(), why.c_str() + 15);
            return 3;
        }
        if (why.rfind("image too large: ", 0) == 0) {
            std::printf("image too large: %s: %s\n", file.c_str(), why.c_str() + 17);
            return 4;
        }
        std::fprintf(stderr, "cannot read %s: %s\n", file.c_str(), why.c_str());
        return 1;
    }

    // Format and frames through GDI+.
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    std::vector<unsigned char> bytes;
    DWORD error = 0;
    d::ReadImageFile(wfile.c_str(), bytes, &error);
    const d::ImageFormat format = d::SniffImage(bytes.data(), bytes.size());
    Gdiplus::Image gdip(wfile.c_str());
    UINT frames = 1;
    std::vector<uint32_t> delays;
    if (format == d::ImageFormat::Gif && gdip.GetLastStatus() == Gdiplus::Ok) {
        frames = gdip.GetFrameCount(&FrameDimensionTime);
        const UINT size = gdip.GetPropertyItemSize(PropertyTagFrameDelay);
        if (size) {
            std::vector<unsigned char> buffer(size);
            auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
            if (gdip.GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
                const auto* v = static_cast<const unsigned char*>(item->value);
                for (ULONG i = 0; i + 4 <= item->length; i += 4) {
                    uint32_t delay;
                    std::memcpy(&delay, v + i, 4);
                    delays.push_back(delay);
                }
            }
        }
    }
    std::printf("%s %d %d %d %u", d::ImageFormatName(format), image.GetWidth(), image.GetHeight(), image.GetBPP(),
                frames);
    for (uint32_t delay : delays) std::printf(" %u", delay);
    std::printf("\n");

    int rc = 0;
    if (!png.empty()) {
        if (frame < 0 || static_cast<UINT>(frame) >= frames) {
            std::fprintf(stderr, "no frame %ld\n", frame);
            rc = 1;
        } else if (frame == 0) {
            if (FAILED(image.Save(vemo::platform::WidePath(png).c_str()))) rc = 1;
        } else {
            // Later GIF frames, composed as GDI+ shows them (alpha is 0 or 255 only).
            d::DecodedImage decoded;
            d::DecodeImage(bytes.data(), bytes.size(), decoded);
            d::GifComposer composer(*decoded.gif);
            composer.Select(static_cast<size_t>(frame));
            std::vector<unsigned char> out;
            if (!d::EncodePngBgra(reinterpret_cast<const uint8_t*>(composer.Pixels()), decoded.width, decoded.height,
                                  static_cast<size_t>(decoded.width) * 4, out) ||
                !WriteFile(png, out))
                rc = 1;
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return rc;
}
