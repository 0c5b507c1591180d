#include "Code/VemoLumio/Frame/FrameLayout.h"

namespace frame_layout {

RECT GetLayoutRect(int code, int R, int clientHeight, int F, int T, const SCaptionButtons& b) {
    const int wMin = b.size[0].cx, wMax = b.size[1].cx, wClose = b.size[2].cx;
    const int buttons = wClose + wMax + wMin;
    const int toolbarTop = F == 1 ? 29 : 38;
    const int lift = F == 1 ? 9 : 0;
    RECT r{0, 0, 0, 0};
    switch (code) {
        case kMinimizeButton:
            r = {R - buttons - 3, 2, R - buttons - 3 + wMin, 2 + b.size[0].cy};
            break;
        case kMaximizeButton:
            r = {R - wClose - wMax - 3, 2, R - wClose - 3, 2 + b.size[1].cy};
            break;
        case kCloseButton:
            r = {R - wClose - 3, 2, R - 3, 2 + b.size[2].cy};
            break;
        case kLoginState:
            r = {R - buttons - 260, F == 1 ? 5 : 9, R - buttons - 5, F == 1 ? 25 : 29};
            break;
        case kLogo:
            r = {3, 3, 35, 35};
            break;
        case kCaptionDrag:
            r = {487, 0, R - (buttons + 3), 32};
            break;
        case kMenuBar:
            r = F == 1 ? RECT{7, 2, 522, 22} : RECT{37, 8, 552, 28};
            break;
        case kToolbar:
            if (T == 1) r = {0, toolbarTop, R - kSideWindowWidth, toolbarTop + 53};
            break;
        case kTabArea:
            r = {0, (T == 1 ? 91 : 38) - lift, R, clientHeight};
            break;
        case kBand:
            r = {0, 0, R, (T == 1 ? 116 : 63) - lift};
            break;
        case kSideWindow:
            if (T == 1) r = {R - kSideWindowWidth, toolbarTop, R, toolbarTop + 53};
            break;
        case kTabHeader: {
            const int top = (T == 1 ? 91 : 38) - lift;
            r = {0, top, R, top + kTabHeaderHeight};
            break;
        }
        default:
            break;
    }
    return r;
}

}  // namespace frame_layout
