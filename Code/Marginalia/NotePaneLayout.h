#pragma once
// The arithmetic of the page-note pane's layout, without windows: the zoom-scaled insets and
// the fitting of one page band's note windows into the band.
//
// Sizes at zoom 100: left inset 20, right 4, top 20, bottom 3, anchor lift 15, collapsed
// note height 32, gap 5, minimum average height 48, height step 16. With s = zoom / 100 and
// f = (s - 1) / 2 + 1 (single precision), the left and right insets scale with f, the top
// inset, the lift and the collapsed height with s; products are cut toward zero.
//
// ArrangeBand fits the boxes of one band (in layout order) into it. A box's height is its
// content height times s when its page is ready, else the collapsed height. When they do not
// fit with 5 between them, every box higher than a common cap (a multiple of 16 unscaled, or
// 32 when even the collapsed height does not fit) is cut to the cap and marked clipped, the
// space left over is given back to the clipped boxes in their order (whole, or in steps of 16
// scaled), and the boxes are stacked from the band's top. When they fit, they are pushed down
// to keep 5 between each other and then, if the last one overhangs the band, pushed up as a
// block from the band's bottom. A box whose top lies below the band's bottom is hidden. Each
// box is told its content height: its height / s, cut, minus 16.

#include <vector>

#include "Header/Marginalia/MarginaliaExport.h"
#include "Platform/Base/Geometry.h"

namespace note_pane {

inline constexpr int kLeftInset = 20, kRightInset = 4, kTopInset = 20, kBottomInset = 3, kAnchorLift = 15,
                     kCollapsedHeight = 32, kGap = 5, kMinAverageHeight = 48, kHeightStep = 16;

// Zooms outside what a reader shows are taken at its nearest end (10 and 800 per cent).
MARGINALIA_API int UsableZoom(int zoom);

struct Insets {
    int left = 0, right = 0, top = 0, lift = 0, collapsed = 0;
};
MARGINALIA_API Insets InsetsFor(int zoom);

struct BandBox {
    // In: where the window stands now (its top is kept; its bottom is recomputed).
    RECT rect{0, 0, 0, 0};
    int contentHeight = 0;
    bool pageReady = false;
    // Out.
    bool clipped = false;
    bool shown = true;
    int toldHeight = 0;
};

MARGINALIA_API void ArrangeBand(std::vector<BandBox>& boxes, const RECT& band, int zoom);

}  // namespace note_pane
