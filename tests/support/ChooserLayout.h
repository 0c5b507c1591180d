#pragma once
// Where the literature chooser's (LinkAide's template 217) controls and rows are on its client
// area, for UI scripts of tests that drive it in a program of their own (host-linkaide-select,
// Restyler, host-vemolumio-views). Measure runs host-linkaide-select once, cancelled at once, and reads
// the dialog's size (440 x 256 dialog units) from its picture.

#include <cmath>
#include <string>

#include "Platform/Gdi/AtlImage.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace vemo::test::chooser {

struct Layout {
    int cx = 0, cy = 0;  // the dialog's base units

    POINT Dlu(int x, int y) const { return POINT{x * cx / 4, y * cy / 8}; }
    // The centre of the check box of the row'th visible row (0 the first under the header) of
    // an item at depth `level` (0 a unit): the tree list inside its one-pixel edge at (7, 20),
    // its header one row high, rows SM_CYMENU high, 19 pixels of indent per level.
    POINT CheckBox(int row, int level) const {
        const POINT view = Dlu(7, 20);
        const int h = GetSystemMetrics(SM_CYMENU);
        return POINT{view.x + 1 + (level + 1) * 19 + 2 + 8, view.y + 1 + h + row * h + h / 2};
    }
    POINT Ok() const { return Dlu(330 + 25, 235 + 7); }
    POINT SearchField() const { return Dlu(6 + 60, 4 + 7); }
    // A click as a mouse gives it: moved there first (the search field holds the mouse while
    // it is hovered, until the pointer leaves it).
    std::string Click(POINT p) const {
        const std::string at = std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        return "move " + at + "click " + at;
    }
};

inline bool Measure(Layout* out) {
    const auto dir = Root() / "chooser-measure";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    WriteFile(dir / "script.txt", "close\n");
    const auto png = dir / "dialog.png";
    const std::string command = "VEMO_UI_SCRIPT='" + (dir / "script.txt").string() + "' '" +
                                (TestBinDir() / "host-linkaide-select").string() + "' --snap '" + png.string() + "' >/dev/null";
    if (RunProgram("/bin/sh", {"-c", command}) != 0) return false;
    CImage image;
    if (FAILED(image.Load(png.wstring().c_str()))) return false;
    out->cx = static_cast<int>(std::lround(image.GetWidth() * 4.0 / 440));
    out->cy = static_cast<int>(std::lround(image.GetHeight() * 8.0 / 256));
    return out->cx > 0 && out->cy > 0;
}

}  // namespace vemo::test::chooser
