// Image decoding (a 1280x800 PNG with alpha, a 1280x800 JPEG), PNG encoding of a 1280x800
// picture of a window both ways (the bytes written as a counter), CImage::Draw of a 1280x800
// 32-bit picture into a back buffer, a nine-grid of a 30x30 picture into 200x40, and
// FindResourceW + LockResource after the first lookup of a module.
//
// Targets: PNG under 15 ms, JPEG under 10 ms, Draw under 3 ms, nine-grid under 50 us,
// FindResourceW + LockResource under 2 us.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Gdi/AtlImage.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

namespace d = vemo::platform::gdi::detail;

namespace {

constexpr int kW = 1280, kH = 800;

// A picture with smooth gradients and some detail, as photos and skins have.
std::vector<uint8_t> Picture(bool alpha) {
    std::vector<uint8_t> bgra(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = bgra.data() + (static_cast<size_t>(y) * kW + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / kW);
            p[1] = static_cast<uint8_t>(y * 255 / kH);
            p[2] = static_cast<uint8_t>(128 + 127 * std::sin((x + y) / 40.0));
            p[3] = alpha ? static_cast<uint8_t>((x / 5 + y / 7) % 256) : 255;
        }
    return bgra;
}

const std::vector<unsigned char>& PngBytes() {
    static const std::vector<unsigned char> png = [] {
        std::vector<unsigned char> out;
        const auto bgra = Picture(true);
        d::EncodePngBgra(bgra.data(), kW, kH, static_cast<size_t>(kW) * 4, out);
        return out;
    }();
    return png;
}

// A 1280x800 JPEG: the file VEMO_BENCH_JPEG names, else one ImageMagick writes once.
std::vector<unsigned char> JpegBytes() {
    std::string path;
    if (const char* given = std::getenv("VEMO_BENCH_JPEG")) {
        path = given;
    } else {
        path = "/tmp/vemo-bench-imaging.jpg";
        const std::string cmd = "convert -size 1280x800 plasma:fractal -seed 7 -quality 90 " + path + " 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return {};
    }
    std::vector<unsigned char> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

void BM_DecodePngWithAlpha(benchmark::State& state) {
    const auto& png = PngBytes();
    for (auto _ : state) {
        d::DecodedImage image;
        benchmark::DoNotOptimize(d::DecodePng(png.data(), png.size(), image));
    }
}
BENCHMARK(BM_DecodePngWithAlpha)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
    const auto jpeg = JpegBytes();
    if (jpeg.empty()) {
        state.SkipWithError("no JPEG: set VEMO_BENCH_JPEG or install imagemagick");
        return;
    }
    for (auto _ : state) {
        d::DecodedImage image;
        benchmark::DoNotOptimize(d::DecodeJpeg(jpeg.data(), jpeg.size(), image));
    }
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

// A picture of a window: flat faces, a list of ruled rows, and short strokes as text makes.
std::vector<uint8_t> WindowPicture() {
    std::vector<uint8_t> bgra(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = bgra.data() + (static_cast<size_t>(y) * kW + x) * 4;
            uint8_t shade = x < 240 ? 236 : 255;                        // the tree's face, the list's
            if (y < 60) shade = 222;                                    // the toolbar
            if (y >= 60 && y % 24 == 0) shade = 210;                    // the rows' rules
            if (y % 24 > 7 && y % 24 < 17 && (x * 7 + y / 24 * 13) % 11 < 4) shade = 40;  // text
            p[0] = p[1] = p[2] = shade;
            p[3] = 255;
        }
    return bgra;
}

// 0: the smallest file (each row filter tried, zlib's default level); 1: the quick encoding
// of pictures of the screen.
void BM_EncodeWindowPng(benchmark::State& state) {
    const auto effort = state.range(0) ? d::PngEffort::Quick : d::PngEffort::Smallest;
    const auto bgra = WindowPicture();
    std::vector<unsigned char> out;
    for (auto _ : state) {
        d::EncodePngBgra(bgra.data(), kW, kH, static_cast<size_t>(kW) * 4, out, effort);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EncodeWindowPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

CImage& Loaded() {
    static CImage image;
    if (image.IsNull()) {
        const auto& png = PngBytes();
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, png.size());
        std::memcpy(GlobalLock(h), png.data(), png.size());
        GlobalUnlock(h);
        IStream* s = nullptr;
        CreateStreamOnHGlobal(h, TRUE, &s);
        image.Load(s);
        s->Release();
    }
    return image;
}

void BM_DrawAlphaIntoBackBuffer(benchmark::State& state) {
    CImage& image = Loaded();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP back = CreateCompatibleBitmap(dc, kW, kH);
    HGDIOBJ old = SelectObject(dc, back);
    for (auto _ : state) benchmark::DoNotOptimize(image.Draw(dc, 0, 0));
    SelectObject(dc, old);
    DeleteObject(back);
    DeleteDC(dc);
}
BENCHMARK(BM_DrawAlphaIntoBackBuffer)->Unit(benchmark::kMillisecond);

void BM_NineGrid30Into200x40(benchmark::State& state) {
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC r = FindResourceW(program, MAKEINTRESOURCEW(1), L"png");
    if (!r) {
        state.SkipWithError("no nine-grid picture among the program's resources");
        return;
    }
    const DWORD size = SizeofResource(program, r);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(h), LockResource(LoadResource(program, r)), size);
    GlobalUnlock(h);
    IStream* s = nullptr;
    CreateStreamOnHGlobal(h, TRUE, &s);
    CImage nine;
    nine.Load(s);
    s->Release();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP back = CreateCompatibleBitmap(dc, 200, 40);
    HGDIOBJ old = SelectObject(dc, back);
    const int e = 5, sw = nine.GetWidth(), sh = nine.GetHeight();
    const int xs[4] = {0, e, sw - e, sw}, ys[4] = {0, e, sh - e, sh};
    const LONG xd[4] = {0, e, 200 - e, 200}, yd[4] = {0, e, 40 - e, 40};
    // The source surface stays selected, as the skin engine keeps its pictures' contexts.
    HDC src = nine.GetDC();
    for (auto _ : state) {
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                StretchBlt(dc, xd[c], yd[row], xd[c + 1] - xd[c], yd[row + 1] - yd[row], src, xs[c], ys[row],
                           xs[c + 1] - xs[c], ys[row + 1] - ys[row], SRCCOPY);
    }
    nine.ReleaseDC();
    SelectObject(dc, old);
    DeleteObject(back);
    DeleteDC(dc);
}
BENCHMARK(BM_NineGrid30Into200x40)->Unit(benchmark::kMicrosecond);

void BM_FindAndLockResource(benchmark::State& state) {
    HMODULE program = GetModuleHandleW(nullptr);
    FindResourceW(program, MAKEINTRESOURCEW(3), L"png");  // the first lookup reads the section
    for (auto _ : state) {
        HRSRC r = FindResourceW(program, MAKEINTRESOURCEW(3), L"png");
        benchmark::DoNotOptimize(LockResource(LoadResource(program, r)));
    }
}
BENCHMARK(BM_FindAndLockResource);

}  // namespace

BENCHMARK_MAIN();
