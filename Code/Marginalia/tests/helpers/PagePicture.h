#pragma once
// Pictures of page areas as the tests check them: the reader engine installed where the
// installer puts it under the test's root, a BMP file read by hand, and Poppler's own drawing
// of a page at 100 % (96 pixels an inch) to compare it with.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/Document.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace marginalia_test {

// The reader engine's libraries linked into "Program Files/Common Files/Ostar/Bin" of the root.
inline void InstallEngine() {
    namespace fs = std::filesystem;
    const fs::path engine = vemo::test::Root() / "Program Files" / "Common Files" / "Ostar" / "Bin";
    fs::create_directories(engine);
    for (const char* lib : {"Leafscan.so", "Pixmill.so"})
        if (!fs::exists(engine / lib)) fs::create_symlink(vemo::test::BinDir() / lib, engine / lib);
}

// The BMP file's size and its pixel at (x, y) as 0xRRGGBB (24-bit files).
struct BmpFile {
    int width = 0, height = 0, bits = 0;
    std::string bytes;
    bool Load(const std::filesystem::path& path) {
        bytes = vemo::test::ReadFile(path);
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
        const auto u32 = [&](size_t at) {
            uint32_t v = 0;
            std::memcpy(&v, bytes.data() + at, 4);
            return v;
        };
        width = static_cast<int>(u32(18));
        height = static_cast<int>(u32(22));
        bits = static_cast<unsigned char>(bytes[28]);
        return u32(10) == 54 && bits == 24 && bytes.size() >= 54 + static_cast<size_t>((width * 3 + 3) / 4 * 4) * height;
    }
    unsigned Pixel(int x, int y) const {
        const size_t stride = static_cast<size_t>((width * 3 + 3) / 4 * 4);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 54 + stride * (height - 1 - y) + x * 3;
        return (unsigned{p[2]} << 16) | (unsigned{p[1]} << 8) | p[0];
    }
};

// Poppler's drawing of the page at 100 %, as 0xRRGGBB rows.
inline std::vector<unsigned> PopplerPage(const std::string& path, int page, int* width, int* height) {
    auto doc = vemo::platform::reader::PdfDocument::Open(vemo::text::Utf8ToWide(path));
    if (!doc) return {};
    HBITMAP bmp = doc->RenderPage(page, 96.0 / 72.0, RGB(255, 255, 255));
    if (!bmp) return {};
    DIBSECTION dib{};
    GetObjectW(bmp, sizeof dib, &dib);
    *width = dib.dsBm.bmWidth;
    *height = dib.dsBm.bmHeight;
    std::vector<unsigned> out(static_cast<size_t>(*width) * *height);
    const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    for (size_t i = 0; i < out.size(); ++i) out[i] = bits[i] & 0xFFFFFF;
    DeleteObject(bmp);
    return out;
}

// Each channel within the tolerance.
inline bool Near(unsigned a, unsigned b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// The pixels of the area at (x, y) of `page` (of width `pw`) that differ from the BMP's beyond
// the tolerance; *dark counts the area's pixels of the page darker than mid grey.
inline int DifferingPixels(const BmpFile& bmp, const std::vector<unsigned>& page, int pw, int x0, int y0, int tolerance,
                           int* dark) {
    int differing = 0;
    *dark = 0;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
            const unsigned want = page[static_cast<size_t>(y + y0) * pw + (x + x0)];
            if (!Near(bmp.Pixel(x, y), want, tolerance)) ++differing;
            if ((want & 0xFF) < 128) ++*dark;
        }
    return differing;
}

}  // namespace marginalia_test
