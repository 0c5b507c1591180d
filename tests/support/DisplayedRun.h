#pragma once
// Running a program's windows on a real X server (Xvfb) from a test, and reading back what
// the screen showed.
//
// RunDisplayed starts `program args` on an X server of its own (OnOwnXServer: one 1920x1080x24
// screen) in `dir`, with the UI script `script` (written to dir/script.txt) and its trace in
// dir/trace.txt, stderr in dir/stderr. The script must end with "snap done.png" and a long wait (the program stays
// up while the screen is taken): once dir/done.png exists the whole screen is written to
// dir/root.png, `whileShown` (a shell command, run in dir) runs, and the program is ended.
// The screen is taken anyway when the program ends first or done.png has not come after
// 120 s (a loaded machine can take tens of seconds to start the server and the program); a
// program that has not ended 10 s after its SIGTERM is killed (a line on standard error).
// The result is the run's exit status (0, or 1 when the X server does not start).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Gdi/AtlImage.h"
#include "tests/support/NeededTools.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/TestSupport.h"

namespace vemo::test::displayed {

// Whether a program the displayed tests run is on PATH; where the tools are required its
// absence fails the test (NeededTools.h).
inline bool OnPath(const char* program) {
    return Needs(RunProgram("/bin/sh", {"-c", std::string("command -v ") + program + " >/dev/null"}) == 0,
                 std::string(program) + " is missing");
}

// Whether displayed runs can be made here (Xvfb and ImageMagick's import).
inline bool Available() { return OnPath("Xvfb") && OnPath("import"); }

// The colour (COLORREF) of every pixel of a loaded picture's part, row by row; empty when the
// picture does not hold the part.
inline std::vector<uint32_t> Rgb(CImage& png, int x, int y, int width, int height) {
    std::vector<uint32_t> out;
    if (png.IsNull() || x < 0 || y < 0 || width < 0 || height < 0 || png.GetWidth() < x + width ||
        png.GetHeight() < y + height)
        return out;
    // The rows straight from the picture's bits (GetPixel would go through a context per pixel),
    // through plain pointers (as quick in a test built without optimisation).
    const int bytes = png.GetBPP() / 8;
    if (bytes != 1 && bytes != 3 && bytes != 4) return out;
    RGBQUAD table[256] = {};
    if (bytes == 1) png.GetColorTable(0, 256, table);
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t* o = out.data();
    for (int j = y; j < y + height; ++j) {
        const auto* row = static_cast<const uint8_t*>(png.GetBits()) + static_cast<ptrdiff_t>(j) * png.GetPitch();
        const uint8_t* p = row + static_cast<ptrdiff_t>(x) * bytes;
        const uint8_t* const end = p + static_cast<ptrdiff_t>(width) * bytes;
        if (bytes == 1)
            for (; p != end; ++p) *o++ = RGB(table[*p].rgbRed, table[*p].rgbGreen, table[*p].rgbBlue);
        else
            for (; p != end; p += bytes) *o++ = RGB(p[2], p[1], p[0]);
    }
    return out;
}

// The same of a PNG file; empty when the file is not a picture that holds the part.
inline std::vector<uint32_t> Rgb(const std::filesystem::path& file, int x, int y, int width, int height) {
    CImage png;
    if (FAILED(png.Load(file.wstring().c_str()))) return {};
    return Rgb(png, x, y, width, height);
}

// How many pixels of a picture's part (cut to the picture) are dark (each channel below 90): the
// ink of text and lines on the light faces of windows; -1 when the file is not a picture.
inline int DarkPixels(const std::filesystem::path& file, int left, int top, int right, int bottom) {
    CImage png;
    if (FAILED(png.Load(file.wstring().c_str()))) return -1;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, png.GetWidth());
    bottom = std::min(bottom, png.GetHeight());
    if (right <= left || bottom <= top) return 0;
    int dark = 0;
    for (uint32_t c : Rgb(png, left, top, right - left, bottom - top))
        dark += GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
    return dark;
}
inline int DarkPixels(const std::filesystem::path& file) { return DarkPixels(file, 0, 0, 1 << 15, 1 << 15); }

// Whether two files hold the same bytes (two pictures that one writer made of the same pixels).
inline bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(a, ec);
    if (ec || std::filesystem::file_size(b, ec) != size || ec) return false;
    return ReadFile(a) == ReadFile(b);
}

// How many pixels of the top-left width x height part differ between two pictures; -1 when
// either is not a picture that holds the part.
inline int DifferingPixels(const std::filesystem::path& a, const std::filesystem::path& b, int width, int height) {
    const auto left = Rgb(a, 0, 0, width, height);
    if (left.empty()) return -1;
    // The same file's bytes are the same pixels: only one of them is decoded.
    if (SameBytes(a, b)) return 0;
    const auto right = Rgb(b, 0, 0, width, height);
    if (right.size() != left.size()) return -1;
    int differ = 0;
    for (size_t i = 0; i < left.size(); ++i) differ += left[i] != right[i];
    return differ;
}

// Where the top `rows` rows of a picture appear in a larger one (top-left corner); {-1, -1}
// when nowhere (every third pixel of every third row is compared).
inline std::pair<int, int> FindPicture(const std::filesystem::path& screen, const std::filesystem::path& part, int rows) {
    CImage big, small;
    if (FAILED(big.Load(screen.wstring().c_str())) || FAILED(small.Load(part.wstring().c_str()))) return {-1, -1};
    const int w = small.GetWidth(), h = std::min(rows, small.GetHeight());
    const auto want = Rgb(small, 0, 0, w, h);
    const auto all = Rgb(big, 0, 0, big.GetWidth(), big.GetHeight());
    const int W = big.GetWidth(), H = big.GetHeight();
    if (w <= 0 || h <= 0) return {0, 0};  // an empty part is everywhere
    if (w > W || h > H || all.size() != static_cast<size_t>(W) * H) return {-1, -1};
    // The compared pixels as (offset from the corner in the screen, colour), the one of the
    // rarest colour first: most places of a screen (a window's face is mostly one colour) fail
    // on it at once. Plain pointers: the loop is as quick in a test built without optimisation.
    std::vector<std::pair<ptrdiff_t, uint32_t>> probes;
    std::map<uint32_t, int> seen;
    for (int j = 0; j < h; j += 3)
        for (int i = 0; i < w; i += 3) {
            const uint32_t c = want[static_cast<size_t>(j * w + i)];
            probes.emplace_back(static_cast<ptrdiff_t>(j) * W + i, c);
            ++seen[c];
        }
    size_t rarest = 0;
    for (size_t k = 1; k < probes.size(); ++k)
        if (seen[probes[k].second] < seen[probes[rarest].second]) rarest = k;
    std::swap(probes[0], probes[rarest]);
    const std::pair<ptrdiff_t, uint32_t>* const first = probes.data();
    const std::pair<ptrdiff_t, uint32_t>* const last = first + probes.size();
    const uint32_t* const pixels = all.data();
    for (int y = 0; y + h <= H; ++y)
        for (int x = 0; x + w <= W; ++x) {
            const uint32_t* const corner = pixels + static_cast<ptrdiff_t>(y) * W + x;
            const std::pair<ptrdiff_t, uint32_t>* p = first;
            while (p != last && corner[p->first] == p->second) ++p;
            if (p == last) return {x, y};
        }
    return {-1, -1};
}

namespace detail {

// The screen in an X server's framebuffer file (Xvfb -fbdir: an XWD image of 32-bit pixels) as
// a PNG of its colours. False when the file is no such image or the PNG cannot be written.
inline bool ScreenToPng(const std::filesystem::path& xwd, const std::filesystem::path& png) {
    const std::string in = ReadFile(xwd);
    const auto* d = reinterpret_cast<const uint8_t*>(in.data());
    auto field = [&](int i) {
        const uint8_t* f = d + 4 * i;  // the header's fields are big-endian
        return static_cast<uint32_t>(f[0]) << 24 | static_cast<uint32_t>(f[1]) << 16 | static_cast<uint32_t>(f[2]) << 8 | f[3];
    };
    if (in.size() < 100) return false;
    const uint32_t headerSize = field(0), version = field(1), format = field(2), width = field(4), height = field(5),
                   byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14),
                   greenMask = field(15), blueMask = field(16), colours = field(19);
    const uint64_t pixelsAt = uint64_t{headerSize} + uint64_t{colours} * 12;  // XWDColor entries
    if (version != 7 || format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 1u << 15 ||
        height > 1u << 15 || bytesPerLine < width * 4 || pixelsAt + uint64_t{bytesPerLine} * height > in.size())
        return false;
    auto shiftOf = [](uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++s;
        return mask == 0xFF ? s : -1;
    };
    const int rs = shiftOf(redMask), gs = shiftOf(greenMask), bs = shiftOf(blueMask);
    if (rs < 0 || gs < 0 || bs < 0) return false;
    // Written through the platform's picture (one PNG writer in the suite), rows straight
    // into its bits through plain pointers (as quick in a test built without optimisation;
    // the server's usual layout, blue in the first byte, is the picture's own).
    CImage picture;
    if (!picture.Create(static_cast<int>(width), static_cast<int>(height), 32)) return false;
    const bool bgrx = byteOrder == 0 && rs == 16 && gs == 8 && bs == 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = d + pixelsAt + size_t{y} * bytesPerLine;
        auto* dst = static_cast<uint8_t*>(picture.GetBits()) + static_cast<ptrdiff_t>(y) * picture.GetPitch();
        const uint8_t* const end = src + size_t{width} * 4;
        for (; src != end; src += 4, dst += 4) {
            if (bgrx) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            } else {
                const uint32_t v = byteOrder == 0 ? uint32_t{src[0]} | uint32_t{src[1]} << 8 | uint32_t{src[2]} << 16 | uint32_t{src[3]} << 24
                                                  : uint32_t{src[3]} | uint32_t{src[2]} << 8 | uint32_t{src[1]} << 16 | uint32_t{src[0]} << 24;
                dst[0] = static_cast<uint8_t>(v >> bs);
                dst[1] = static_cast<uint8_t>(v >> gs);
                dst[2] = static_cast<uint8_t>(v >> rs);
            }
            dst[3] = 0xFF;
        }
    }
    const auto partial = png.string() + ".partial.png";
    if (FAILED(picture.Save(std::filesystem::path(partial).wstring().c_str()))) return false;
    std::error_code ec;
    std::filesystem::rename(partial, png, ec);
    return !ec;
}

}  // namespace detail

inline int RunDisplayed(const std::filesystem::path& dir, const std::filesystem::path& program,
                        const std::vector<std::string>& args, const std::string& script,
                        const std::string& whileShown = "") {
    WriteFile(dir / "script.txt", script);
    std::string command = "'" + program.string() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    // The screen: the server's framebuffer, copied while the server stands still (one moment's
    // picture, as a screenshot takes it, without a client reading it pixel by pixel), once what
    // the window drew before done.png has reached the server (it may follow the file by a frame
    // or two): after a fifth of a second, and then until two copies a twentieth apart are the
    // same (at most a second more). It is made into root.png below. A command run while the
    // program is shown may read root.png itself: then it is taken on the display at once.
    const std::string screen =
        whileShown.empty()
            ? "copy() { kill -STOP $VEMO_TEST_XVFB_PID; cp \"$VEMO_TEST_XVFB_SCREEN\" \"$1\"; kill -CONT $VEMO_TEST_XVFB_PID; }\n"
              "sleep 0.2; copy root.xwd\n"
              "n=0; while [ $n -lt 20 ]; do sleep 0.05; copy again.xwd; cmp -s root.xwd again.xwd && break; "
              "mv again.xwd root.xwd; n=$((n+1)); done; rm -f again.xwd\n"
            : "import -window root root.png\n";
    WriteFile(dir / "run.sh",
              "cd '" + dir.string() + "'\n"
              "unset VEMO_HEADLESS VEMO_FAKE_CLOCK\n"
              "VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt " + command + " 2>stderr &\n"
              "pid=$!\n"
              "n=0; while [ ! -e done.png ] && [ $n -lt 2400 ] && kill -0 $pid 2>/dev/null; do sleep 0.05; n=$((n+1)); done\n" +
              screen + whileShown + "\n"
              // Ended: a program that has not gone 10 s after SIGTERM is killed, and says so.
              "kill $pid 2>/dev/null; n=0; while kill -0 $pid 2>/dev/null && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\n"
              "if kill -0 $pid 2>/dev/null; then echo \"RunDisplayed: the program had not ended 10 s after SIGTERM; killed\" >&2; "
              "kill -9 $pid 2>/dev/null; fi\n"
              "wait $pid 2>/dev/null\n"
              "exit 0\n");
    const int rc = RunProgram("/bin/sh", {"-c", OnOwnXServer("sh '" + (dir / "run.sh").string() + "'")});
    std::error_code ec;
    if (std::filesystem::exists(dir / "root.xwd", ec)) {
        if (detail::ScreenToPng(dir / "root.xwd", dir / "root.png")) std::filesystem::remove(dir / "root.xwd", ec);
        else std::fprintf(stderr, "RunDisplayed: the screen in %s is no picture\n", (dir / "root.xwd").c_str());
    }
    return rc;
}

}  // namespace vemo::test::displayed
