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
// 120 s (a loaded machine can take tens of seconds to start the server and the program).
// The result is the run's exit status (0, or 1 when the X server does not start).

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// The colour (COLORREF) of every pixel of a PNG's part, row by row; empty when the file is not
// a picture that holds the part.
inline std::vector<uint32_t> Rgb(const std::filesystem::path& file, int x, int y, int width, int height) {
    std::vector<uint32_t> out;
    CImage png;
    if (FAILED(png.Load(file.wstring().c_str())) || png.GetWidth() < x + width || png.GetHeight() < y + height)
        return out;
    // The rows straight from the picture's bits (GetPixel would go through a context per pixel).
    const int bytes = png.GetBPP() / 8;
    if (bytes != 1 && bytes != 3 && bytes != 4) return out;
    RGBQUAD table[256] = {};
    if (bytes == 1) png.GetColorTable(0, 256, table);
    for (int j = y; j < y + height; ++j) {
        const auto* row = static_cast<const uint8_t*>(png.GetBits()) + static_cast<ptrdiff_t>(j) * png.GetPitch();
        for (int i = x; i < x + width; ++i) {
            const uint8_t* p = row + static_cast<ptrdiff_t>(i) * bytes;
            out.push_back(bytes == 1 ? RGB(table[*p].rgbRed, table[*p].rgbGreen, table[*p].rgbBlue) : RGB(p[2], p[1], p[0]));
        }
    }
    return out;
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
    for (uint32_t c : Rgb(file, left, top, right - left, bottom - top))
        dark += GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
    return dark;
}
inline int DarkPixels(const std::filesystem::path& file) { return DarkPixels(file, 0, 0, 1 << 15, 1 << 15); }

// How many pixels of the top-left width x height part differ between two pictures; -1 when
// either is not a picture that holds the part.
inline int DifferingPixels(const std::filesystem::path& a, const std::filesystem::path& b, int width, int height) {
    const auto left = Rgb(a, 0, 0, width, height), right = Rgb(b, 0, 0, width, height);
    if (left.empty() || right.size() != left.size()) return -1;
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
    const auto want = Rgb(part, 0, 0, w, h);
    const auto all = Rgb(screen, 0, 0, big.GetWidth(), big.GetHeight());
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

inline int RunDisplayed(const std::filesystem::path& dir, const std::filesystem::path& program,
                        const std::vector<std::string>& args, const std::string& script,
                        const std::string& whileShown = "") {
    WriteFile(dir / "script.txt", script);
    std::string command = "'" + program.string() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    WriteFile(dir / "run.sh",
              "cd '" + dir.string() + "'\n"
              "unset VEMO_HEADLESS VEMO_FAKE_CLOCK\n"
              "VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt " + command + " 2>stderr &\n"
              "pid=$!\n"
              "n=0; while [ ! -e done.png ] && [ $n -lt 2400 ] && kill -0 $pid 2>/dev/null; do sleep 0.05; n=$((n+1)); done\n"
              "import -window root root.png\n" +
              whileShown + "\n"
              "{ kill $pid; wait $pid; } 2>/dev/null\n"
              "exit 0\n");
    return RunProgram("/bin/sh", {"-c", OnOwnXServer("sh '" + (dir / "run.sh").string() + "'")});
}

}  // namespace vemo::test::displayed
