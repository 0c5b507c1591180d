#pragma once
// The regions of the main frame's client area, by region code, for a client width R, the
// title-bar setting F (1: the system's title bar; 0: the frame draws its own caption) and the
// toolbar setting T (1: the toolbar and the side window are shown). The frame's creation, its
// relayout, its painting and its mouse handling all take their rectangles from here.
//
//   0, 1, 2  minimise, maximise/restore and close button: top 2, from the right edge leftwards
//            (close 3 pixels inside the edge)
//   3        login-state strip: from R - buttons - 260 to R - buttons - 5; y 5..25 (F 1) or
//            9..29 (F 0)
//   4        logo (3, 3)-(35, 35)
//   5        caption drag area: x 487 to R - buttons - 3, y 0..32
//   6        menu bar (7, 2)-(522, 22) (F 1) or (37, 8)-(552, 28) (F 0)
//   7        toolbar: x 0 to R - 280, top 29 (F 1) or 38 (F 0), 53 high; empty when T is 0
//   8        tab area: below y 91 (T 1) or 38 (T 0), 9 less when F is 1, to the client bottom
//   9        band: y 0 to 116 (T 1) or 63 (T 0), 9 less when F is 1, full width
//   20       side window: x R - 280 to R, as the toolbar's top and height; empty when T is 0
//   21       tab header: the tab area's top, 25 high
// Any other code gives the empty rectangle.

#include "Platform/Windows.h"

namespace frame_layout {

enum ERegion {
    kMinimizeButton = 0,
    kMaximizeButton = 1,
    kCloseButton = 2,
    kLoginState = 3,
    kLogo = 4,
    kCaptionDrag = 5,
    kMenuBar = 6,
    kToolbar = 7,
    kTabArea = 8,
    kBand = 9,
    kSideWindow = 20,
    kTabHeader = 21,
};

// The measured sizes of the three caption buttons (minimise, maximise, close); 0 until the
// frame measured them from the skin.
struct SCaptionButtons {
    SIZE size[3] = {{0, 0}, {0, 0}, {0, 0}};
};

constexpr int kTabHeaderHeight = 25;
constexpr int kSideWindowWidth = 280;

RECT GetLayoutRect(int code, int clientWidth, int clientHeight, int frameSet, int toolbarSet,
                   const SCaptionButtons& buttons);

}  // namespace frame_layout
