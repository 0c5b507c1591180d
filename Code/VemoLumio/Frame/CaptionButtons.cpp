#include "Code/VemoLumio/Frame/CaptionButtons.h"

namespace frame_caption {

namespace {
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
}  // namespace

int CCaptionButtons::OnMouseMove(POINT p, const RECT rects[3], bool* askLeave) {
    if (askLeave) *askLeave = !m_tracking;
    m_tracking = true;
    int changed = 0;
    for (int b = 0; b < 3; ++b) {
        int& s = m_state[b];
        const int was = s;
        if (Inside(rects[b], p)) {
            if (s != kHot && s != kPressed) s = kHot;
        } else if (s == kHot) {
            s = kNormal;
        }
        if (s != was) changed |= 1 << b;
    }
    return changed;
}

int CCaptionButtons::OnLButtonDown(POINT p, const RECT rects[3]) {
    int changed = 0;
    for (int b = 0; b < 3; ++b) {
        int& s = m_state[b];
        const int was = s;
        if (Inside(rects[b], p))
            s = kPressed;
        else if (s == kHot)
            s = kNormal;
        if (s != was) changed |= 1 << b;
    }
    return changed;
}

int CCaptionButtons::OnLButtonUp(POINT p, const RECT rects[3], int frameSet, bool maximized, UINT* command) {
    UINT cmd = 0;
    if (frameSet == 0) {
        if (Inside(rects[0], p))
            cmd = SC_MINIMIZE;
        else if (Inside(rects[1], p))
            cmd = maximized ? SC_RESTORE : SC_MAXIMIZE;
        else if (Inside(rects[2], p))
            cmd = SC_CLOSE;
    }
    if (command) *command = cmd;
    return ResetAll();
}

int CCaptionButtons::OnMouseLeave() {
    m_tracking = false;
    return ResetAll();
}

int CCaptionButtons::ResetAll() {
    int changed = 0;
    for (int b = 0; b < 3; ++b)
        if (m_state[b] != kNormal) {
            m_state[b] = kNormal;
            changed |= 1 << b;
        }
    return changed;
}

LRESULT CaptionHitTest(POINT client, const RECT& dragArea, int frameSet) {
    if (frameSet != 0) return 0;
    return Inside(dragArea, client) ? HTCAPTION : 0;
}

bool PlaceBesideTaskbar(const RECT& bar, POINT* to) {
    const LONG w = bar.right - bar.left, h = bar.bottom - bar.top;
    if (w <= 0 || h <= 0) return false;
    if (w > h && bar.top <= 0) {
        *to = POINT{0, h};
        return true;
    }
    if (h > w && bar.left <= 0) {
        *to = POINT{w, 0};
        return true;
    }
    return false;
}

void DrawnCaptionMinMax(const RECT& work, POINT* maxSize, POINT* maxPosition) {
    maxSize->x = work.right - work.left;
    maxSize->y = work.bottom - work.top;
    if (maxPosition->x < 0) maxPosition->x = 0;
    if (maxPosition->y < 0) maxPosition->y = 0;
}

}  // namespace frame_caption
