#pragma once
// The drawn caption of the main frame, without windows: the three caption buttons' states and
// the mouse rules, the hit test, the band's menu region and the sizing rules. The frame feeds
// its mouse messages in and repaints the buttons whose state changed.
//
// Button states: 256 normal, 8 hot, 16 pressed; buttons 0 minimise, 1 maximise/restore,
// 2 close, at regions 0 to 2 of the layout table.
// - Move: a button under the pointer becomes hot unless it is hot or pressed; a hot button not
//   under it becomes normal (a pressed one stays pressed). The first move asks for a leave notice.
// - Down: the button under the pointer becomes pressed, a hot one elsewhere normal. The frame
//   captures the mouse in any case.
// - Up: only the point of release decides (whatever was pressed before): with the drawn caption
//   (F 0) over button 0 SC_MINIMIZE, over 1 SC_RESTORE when maximised else SC_MAXIMIZE, over 2
//   SC_CLOSE; elsewhere, or with the system title bar, nothing. Then every button is normal.
// - Leave: the leave request is over and every button is normal.

#include "Code/VemoLumio/Frame/FrameLayout.h"
#include "Platform/Windows.h"

namespace frame_caption {

enum : int { kNormal = 256, kHot = 8, kPressed = 16 };

class CCaptionButtons {
public:
    int State(int button) const { return m_state[button]; }
    bool Tracking() const { return m_tracking; }

    // Each returns the bit set of the buttons whose state changed (bit b for button b).
    // `rects` are the three buttons' rectangles; `askLeave` is set when a leave notice must be
    // requested now.
    int OnMouseMove(POINT p, const RECT rects[3], bool* askLeave);
    int OnLButtonDown(POINT p, const RECT rects[3]);
    // `command` receives the system command to post (0: none).
    int OnLButtonUp(POINT p, const RECT rects[3], int frameSet, bool maximized, UINT* command);
    int OnMouseLeave();

private:
    int ResetAll();
    int m_state[3] = {kNormal, kNormal, kNormal};
    bool m_tracking = false;
};

// WM_NCHITTEST of the frame: HTCAPTION for a client point in the caption drag area (region 5)
// with the drawn caption (F 0); otherwise 0, meaning the default window procedure answers.
LRESULT CaptionHitTest(POINT client, const RECT& dragArea, int frameSet);

// Where the frame goes after a size change with the drawn caption, given the task bar's
// rectangle: below a bar along the top (wider than high, top not below 0), right of a bar along
// the left (higher than wide, left not right of 0). False when nothing moves (a bar at the
// bottom or right edge, or no bar).
bool PlaceBesideTaskbar(const RECT& taskbar, POINT* to);

// WM_GETMINMAXINFO with the drawn caption: the maximised size is the work area's, and a
// negative maximised position becomes 0.
void DrawnCaptionMinMax(const RECT& workArea, POINT* maxSize, POINT* maxPosition);

}  // namespace frame_caption
