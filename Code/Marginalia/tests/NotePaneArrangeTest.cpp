// The page-note pane's layout arithmetic without windows: the zoom-scaled insets, and the
// fitting of one band's note windows (heights that fit, overflow cut to caps that are
// multiples of 16, space given back in steps of 16, windows pushed below the band hidden, the
// fit branch pushing down and then up as a block).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Code/Marginalia/NotePaneLayout.h"

namespace {

using note_pane::ArrangeBand;
using note_pane::BandBox;
using note_pane::InsetsFor;

TEST(NotePaneInsets, ScaleWithTheZoom) {
    struct Case {
        int zoom, left, right, top, lift, collapsed;
    };
    const Case cases[] = {
        {100, 20, 4, 20, 15, 32}, {150, 25, 5, 30, 22, 48}, {125, 22, 4, 25, 18, 40}, {50, 15, 3, 10, 7, 16},
        {800, 90, 18, 160, 120, 256},
    };
    for (const Case& c : cases) {
        const auto in = InsetsFor(c.zoom);
        EXPECT_EQ(in.left, c.left) << c.zoom;
        EXPECT_EQ(in.right, c.right) << c.zoom;
        EXPECT_EQ(in.top, c.top) << c.zoom;
        EXPECT_EQ(in.lift, c.lift) << c.zoom;
        EXPECT_EQ(in.collapsed, c.collapsed) << c.zoom;
    }
    // Zooms no reader shows are taken at the nearest end (10 and 800 per cent).
    for (auto [zoom, end] : {std::pair{0, 10}, {-20, 10}, {10000, 800}}) {
        EXPECT_EQ(InsetsFor(zoom).left, InsetsFor(end).left) << zoom;
        EXPECT_EQ(InsetsFor(zoom).collapsed, InsetsFor(end).collapsed) << zoom;
    }
}

struct In {
    int top, content;
    bool ready = true;
};
struct Out {
    int top, bottom;
    bool clipped, shown;
};

std::vector<Out> Arrange(const std::vector<In>& items, int bandTop, int bandBottom, int zoom = 100) {
    std::vector<BandBox> boxes;
    for (const In& i : items) {
        BandBox b;
        b.rect = RECT{20, i.top, 256, i.top + 1};
        b.contentHeight = i.content;
        b.pageReady = i.ready;
        boxes.push_back(b);
    }
    ArrangeBand(boxes, RECT{20, bandTop, 256, bandBottom}, zoom);
    std::vector<Out> out;
    for (const BandBox& b : boxes) {
        EXPECT_EQ(b.rect.left, 20);
        EXPECT_EQ(b.rect.right, 256);
        out.push_back({b.rect.top, b.rect.bottom, b.clipped, b.shown});
    }
    return out;
}

void ExpectBoxes(const std::vector<Out>& got, const std::vector<Out>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].top, want[i].top) << what << " #" << i;
        EXPECT_EQ(got[i].bottom, want[i].bottom) << what << " #" << i;
        EXPECT_EQ(got[i].clipped, want[i].clipped) << what << " #" << i;
        EXPECT_EQ(got[i].shown, want[i].shown) << what << " #" << i;
    }
}

TEST(NotePaneArrange, BoxesThatFitKeepTheirHeightsAndFiveBetweenThem) {
    struct Case {
        const char* what;
        std::vector<In> items;
        int bandTop, bandBottom, zoom;
        std::vector<Out> want;
    };
    const Case cases[] = {
        {"apart: left where they are", {{50, 40}, {200, 60}}, 20, 500, 100, {{50, 90, false, true}, {200, 260, false, true}}},
        {"overlapping: pushed down", {{50, 40}, {60, 60}, {70, 10}}, 20, 500, 100,
         {{50, 90, false, true}, {95, 155, false, true}, {160, 170, false, true}}},
        // The last one overhangs the band: pushed up to the bottom, then the others above it.
        {"overhanging: up as a block", {{300, 100}, {330, 100}}, 20, 480, 100,
         {{275, 375, false, true}, {380, 480, false, true}}},
        {"a page not ready: the collapsed height", {{50, 400, false}}, 20, 500, 100, {{50, 82, false, true}}},
        {"zoom 150: heights scaled", {{50, 40}, {60, 20, false}}, 20, 500, 150,
         {{50, 110, false, true}, {115, 163, false, true}}},
    };
    for (const Case& c : cases) ExpectBoxes(Arrange(c.items, c.bandTop, c.bandBottom, c.zoom), c.want, c.what);
}

TEST(NotePaneArrange, BoxesThatDoNotFitAreCutToCapsInStepsOfSixteen) {
    struct Case {
        const char* what;
        std::vector<In> items;
        int bandTop, bandBottom, zoom;
        std::vector<Out> want;
    };
    const Case cases[] = {
        // 300 available, three boxes: average (305 / 3) - 5 = 96, a multiple of 16: the cap.
        // 200 and 150 are cut to 96; 20 leaves 300 - 96 - 96 - 20 - 10 = 78 over, given back to
        // the first clipped box in steps of 16: 64 more (160).
        {"caps and give-back", {{10, 200}, {20, 150}, {30, 20}}, 0, 300, 100,
         {{0, 160, true, true}, {165, 261, true, true}, {266, 286, false, true}}},
        // Enough space comes back to give the first box all of it (it is no longer clipped); the
        // rest, 74, goes to the second in steps of 16.
        {"given back whole", {{10, 110}, {20, 200}, {30, 10}}, 0, 300, 100,
         {{0, 110, false, true}, {115, 275, true, true}, {280, 290, false, true}}},
        // Average 70 / 4 - 5 = 13, below even the collapsed height: the cap is 32 and the boxes
        // that fit (k = 75 / 37 = 2) are stacked from an offset; the others fall below the
        // band and are hidden.
        {"below the collapsed height", {{0, 100}, {0, 100}, {0, 100}, {0, 100}}, 0, 70, 100,
         {{1, 33, true, true}, {38, 70, true, true}, {75, 107, true, false}, {112, 144, true, false}}},
        // Average 33 is at least the collapsed height but under 48: the cap is 32.
        {"under the minimum average", {{0, 100}, {0, 100}, {0, 100}}, 0, 110, 100,
         {{0, 32, true, true}, {37, 69, true, true}, {74, 106, true, true}}},
        // Zoom 150: average 130, 130 / 1.5 = 86.7 rounds down to 80 unscaled, a cap of 120; the
        // 135 left over goes to the first box in steps of 24 (120 more).
        {"zoom 150", {{0, 200}, {0, 100}, {0, 10}}, 0, 400, 150,
         {{0, 240, true, true}, {245, 365, true, true}, {370, 385, false, true}}},
    };
    for (const Case& c : cases) ExpectBoxes(Arrange(c.items, c.bandTop, c.bandBottom, c.zoom), c.want, c.what);
}

TEST(NotePaneArrange, EachBoxIsToldItsContentHeightAndNoZoomDividesByZero) {
    std::vector<BandBox> boxes(2);
    boxes[0].rect = RECT{0, 10, 100, 11};
    boxes[0].contentHeight = 80;
    boxes[0].pageReady = true;
    boxes[1].rect = RECT{0, 20, 100, 21};
    boxes[1].pageReady = false;
    ArrangeBand(boxes, RECT{0, 0, 100, 500}, 150);
    EXPECT_EQ(boxes[0].toldHeight, 120 / 1.5 - 16);
    EXPECT_EQ(boxes[1].toldHeight, 48 / 1.5 - 16);
    for (int zoom : {0, -5, 10000}) {
        std::vector<BandBox> many(50);
        for (BandBox& b : many) b.contentHeight = 1000, b.pageReady = true;
        ArrangeBand(many, RECT{0, 0, 100, 300}, zoom);
        for (const BandBox& b : many) EXPECT_GE(b.rect.bottom, b.rect.top) << zoom;
    }
}

}  // namespace
