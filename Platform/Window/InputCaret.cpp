// The input model's caret (one per thread, blinking by a thread timer, drawn over the window's
// pixels by the display) and its input-method contexts (where the composition window goes).

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "Platform/Window/Display.h"
#include "Platform/Window/DisplayedImage.h"
#include "Platform/Window/InputInternal.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/SharedInternal.h"

using namespace vemo::platform::window::detail;

namespace vemo::platform::window::detail {

namespace {

// The caret's rectangle in its top-level window's store (S().lock held); none while its window
// or one around it is hidden: what is painted where it stood then is another window's.
bool CaretStoreRectLocked(const Caret& c, HWND* top, RECT* r) {
    auto w = FindLocked(c.hwnd);
    if (!w || !VisibleLocked(*w)) return false;
    const POINT o = StoreOriginLocked(*w);
    const LONG x = o.x + w->client.left + c.pos.x, y = o.y + w->client.top + c.pos.y;
    *r = RECT{x, y, x + c.width, y + c.height};
    // Not outside the window's client area.
    r->left = std::max(r->left, o.x + w->client.left);
    r->top = std::max(r->top, o.y + w->client.top);
    r->right = std::min(r->right, o.x + w->client.right);
    r->bottom = std::min(r->bottom, o.y + w->client.bottom);
    *top = TopLevelOfLocked(w)->hwnd;
    return r->right > r->left && r->bottom > r->top;
}

// Tells the display where the thread's caret is now drawn (and no longer drawn).
void PublishCaret() {
    const Caret& c = ThreadCaret();
    const DWORD tid = CurrentThreadId();
    HWND oldTop = nullptr, newTop = nullptr;
    RECT oldRect{}, newRect{};
    bool hadOld = false, hasNew = false;
    {
        std::shared_lock<std::shared_mutex> sg(S().lock);
        std::lock_guard<std::mutex> g(G().lock);
        auto it = G().carets.find(tid);
        if (it != G().carets.end()) {
            hadOld = it->second.on && CaretStoreRectLocked(it->second, &oldTop, &oldRect);
            G().carets.erase(it);
        }
        if (c.hwnd && c.hidden == 0) {
            G().carets[tid] = c;
            hasNew = c.on && CaretStoreRectLocked(c, &newTop, &newRect);
        }
    }
    if (hadOld) TheDisplay().Present(oldTop, oldRect);
    if (hasNew) TheDisplay().Present(newTop, newRect);
}

void CALLBACK CaretBlink(HWND, UINT, UINT_PTR id, DWORD) {
    Caret& c = ThreadCaret();
    if (c.timer != id || !c.hwnd || c.hidden != 0) {
        KillTimer(nullptr, id);
        return;
    }
    c.on = !c.on;
    PublishCaret();
}

void StopBlink(Caret& c) {
    if (c.timer) KillTimer(nullptr, c.timer);
    c.timer = 0;
}

// Visible and on from now, blinking.
void RestartBlink(Caret& c) {
    c.on = true;
    c.timer = SetTimer(nullptr, c.timer, GetCaretBlinkTime(), CaretBlink);
}

}  // namespace

bool CaretOfWindowGone(HWND h) {
    Caret& c = ThreadCaret();
    if (c.hwnd != h) return false;
    StopBlink(c);
    c = Caret{};
    PublishCaret();
    return true;
}

}  // namespace vemo::platform::window::detail

namespace vemo::platform::window {

bool ReadDisplayedPixels(HWND top, const RECT& part, std::vector<uint32_t>* pixels) {
    using namespace vemo::platform::window::detail;
    RECT r = part;
    std::vector<RECT> carets;
    vemo::platform::gdi::SurfacePtr store;
    {
        std::shared_lock<std::shared_mutex> sg(S().lock);
        auto w = FindLocked(top);
        if (!w || !w->TopLevel() || !w->surface) return false;
        store = w->surface;
        const SIZE size = vemo::platform::gdi::SurfaceSize(store);
        r = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, size.cx),
                 std::min<LONG>(r.bottom, size.cy)};
        if (r.right <= r.left || r.bottom <= r.top) {
            pixels->clear();
            return true;
        }
        std::lock_guard<std::mutex> g(G().lock);
        for (auto& [tid, c] : G().carets) {
            HWND ctop = nullptr;
            RECT cr{};
            if (c.on && CaretStoreRectLocked(c, &ctop, &cr) && ctop == top) carets.push_back(cr);
        }
    }
    if (!vemo::platform::gdi::ReadSurfacePixels(store, r, pixels)) return false;
    const LONG width = r.right - r.left;
    for (const RECT& c : carets) {
        for (LONG y = std::max(c.top, r.top); y < std::min(c.bottom, r.bottom); ++y) {
            for (LONG x = std::max(c.left, r.left); x < std::min(c.right, r.right); ++x) {
                uint32_t& px = (*pixels)[static_cast<size_t>(y - r.top) * width + (x - r.left)];
                px ^= 0x00FFFFFFu;  // inverted, as a caret is
            }
        }
    }
    return true;
}

}  // namespace vemo::platform::window

BOOL CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight) {
    if (!Alive(hWnd)) return FALSE;
    Caret& c = ThreadCaret();
    StopBlink(c);
    c = Caret{hWnd, nWidth > 0 ? nWidth : 1, nHeight > 0 ? nHeight : 1, POINT{0, 0}, 1};
    PublishCaret();
    return TRUE;
}

BOOL DestroyCaret() {
    Caret& c = ThreadCaret();
    if (!c.hwnd) return FALSE;
    StopBlink(c);
    c = Caret{};
    PublishCaret();
    return TRUE;
}

BOOL ShowCaret(HWND hWnd) {
    Caret& c = ThreadCaret();
    if (!c.hwnd || (hWnd && hWnd != c.hwnd) || c.hidden == 0) return FALSE;
    if (--c.hidden == 0) RestartBlink(c);
    PublishCaret();
    return TRUE;
}

BOOL HideCaret(HWND hWnd) {
    Caret& c = ThreadCaret();
    if (!c.hwnd || (hWnd && hWnd != c.hwnd)) return FALSE;
    if (c.hidden++ == 0) StopBlink(c);
    PublishCaret();
    return TRUE;
}

BOOL SetCaretPos(int X, int Y) {
    Caret& c = ThreadCaret();
    if (!c.hwnd) return FALSE;
    c.pos = POINT{X, Y};
    if (c.hidden == 0) RestartBlink(c);
    PublishCaret();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT lpPoint) {
    if (!lpPoint || !ThreadCaret().hwnd) return FALSE;
    *lpPoint = ThreadCaret().pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }

// ---- Input-method contexts ------------------------------------------------------------------

namespace {

struct Imm {
    std::mutex lock;
    std::unordered_map<HIMC, COMPOSITIONFORM> forms;
};
Imm& I() {
    static auto* i = new Imm();
    return *i;
}

}  // namespace

HIMC ImmGetContext(HWND hWnd) { return Alive(hWnd) ? static_cast<HIMC>(reinterpret_cast<uintptr_t>(hWnd)) : 0; }
BOOL ImmReleaseContext(HWND, HIMC hIMC) { return hIMC ? TRUE : FALSE; }

BOOL ImmSetCompositionWindow(HIMC hIMC, LPCOMPOSITIONFORM lpCompForm) {
    if (!hIMC || !lpCompForm) return FALSE;
    {
        std::lock_guard<std::mutex> g(I().lock);
        I().forms[hIMC] = *lpCompForm;
    }
    // Shown where the program puts it: its point (or the caret) in the window's client area.
    HWND h = reinterpret_cast<HWND>(hIMC);
    POINT p = lpCompForm->ptCurrentPos;
    if (!(lpCompForm->dwStyle & (CFS_POINT | CFS_FORCE_POSITION | CFS_RECT)) && ThreadCaret().hwnd == h) p = ThreadCaret().pos;
    if (Alive(h) && ClientToScreen(h, &p))
        TheDisplay().CompositionAt(h, p, ThreadCaret().hwnd == h ? ThreadCaret().height : 16);
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC hIMC, LPCOMPOSITIONFORM lpCompForm) {
    if (!hIMC || !lpCompForm) return FALSE;
    std::lock_guard<std::mutex> g(I().lock);
    auto it = I().forms.find(hIMC);
    if (it == I().forms.end()) return FALSE;
    *lpCompForm = it->second;
    return TRUE;
}
