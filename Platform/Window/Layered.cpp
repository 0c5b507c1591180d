// Layered windows (SetLayeredWindowAttributes, UpdateLayeredWindow) and PrintWindow.

#include "Platform/Window/Layered.h"

#include "Platform/Gdi/Surface.h"
#include "Platform/System/Error.h"
#include "Platform/Window/Display.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/WindowFunctions.h"

namespace vemo::platform::window::detail {

namespace {

// Records how each layered window is to be composed and applies that record to a pixel buffer.
// SetLayeredWindowAttributes and UpdateLayeredWindow both write the window's `layered` record
// under the exclusive state lock, and each refuses a window the other has already marked. They
// tell the display only after releasing the lock. LayeredLookOf hands out a copy of the record, so
// ComposeLayered can work on pixels with no lock held. PrintWindow does not consult the record: it
// copies stored pixels through device contexts.
uint32_t KeyPixel(COLORREF key) { return (uint32_t{GetRValue(key)} << 16) | (uint32_t{GetGValue(key)} << 8) | GetBValue(key); }

// The top-level window of a layered window, null (last error set) when h is no window or not
// layered. S().lock held.
std::shared_ptr<Window> LayeredLocked(HWND h) {
    auto w = FindLocked(h);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!(w->exStyle & WS_EX_LAYERED)) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}


}  // namespace

bool LayeredLookOf(HWND top, Window::Layered* look) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(top);
    if (!w || !(w->exStyle & WS_EX_LAYERED) || !(w->layered.attributes || w->layered.updated)) return false;
    *look = w->layered;
    return true;
}

void ComposeLayered(const Window::Layered& look, std::vector<uint32_t>& pixels) {
    // A COLORREF keeps red in its low byte, a pixel in bits 16 to 23: RGB(255, 128, 0) is
    // 0x000080FF and becomes 0xFF8000.
    const uint32_t key = KeyPixel(look.key);
    if (look.attributes) {
        // Painted content is opaque; only the key colour goes.
        if (!(look.flags & LWA_COLORKEY)) return;
        for (uint32_t& p : pixels)
            if ((p & 0xFFFFFFu) == key) p = 0;
        return;
    }
    for (uint32_t& p : pixels) {
        uint32_t a = 255;
        // ULW_OPAQUE wins when ULW_ALPHA is set too; with neither, a stays 255 and the pixel's own
        // alpha byte is ignored.
        if (look.flags & ULW_OPAQUE) {
            a = 255;
        } else if (look.flags & ULW_ALPHA) {
            // Adding 127 rounds to the nearest value: pixel alpha 128 with constant alpha 128
            // gives (16384 + 127) / 255 = 64. Without perPixel the result is exactly look.alpha.
            a = ((look.perPixel ? p >> 24 : 255) * look.alpha + 127) / 255;
        }
        // The key is compared with the straight colour, so this must come before premultiplying,
        // which changes the colour of translucent pixels.
        if ((look.flags & ULW_COLORKEY) && (p & 0xFFFFFFu) == key) a = 0;
        p = vemo::platform::gdi::PremultipliedPixel((a << 24) | (p & 0xFFFFFFu));
    }
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
    if (dwFlags & ~static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA)) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND top = nullptr;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = LayeredLocked(hwnd);
        if (!w) return FALSE;
        if (w->layered.updated) {
            SetError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Key and alpha are stored even when dwFlags does not select them;
        // GetLayeredWindowAttributes returns them as given, together with the flags that say which
        // count.
        w->layered.attributes = true;
        w->layered.key = crKey;
        w->layered.alpha = bAlpha;
        w->layered.flags = dwFlags;
        top = TopLevelOfLocked(w)->hwnd;
    }
    // The lock is released by now: std::shared_mutex is not recursive, so a display calling
    // LayeredLookOf from here would otherwise deadlock.
    TheDisplay().LayeredChanged(top);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = LayeredLocked(hwnd);
    if (!w) return FALSE;
    // A window composed through UpdateLayeredWindow fails here as well, since only
    // SetLayeredWindowAttributes sets this mark.
    if (!w->layered.attributes) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pcrKey) *pcrKey = w->layered.key;
    if (pbAlpha) *pbAlpha = w->layered.alpha;
    if (pdwFlags) *pdwFlags = w->layered.flags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hWnd, HDC, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc, COLORREF crKey,
                         BLENDFUNCTION* pblend, DWORD dwFlags) {
    const DWORD known = ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE | ULW_EX_NORESIZE;
    // Arguments are checked before any state changes. A blend function is required only with
    // ULW_ALPHA; a given size must be positive in both directions.
    if ((dwFlags & ~known) || (psize && (psize->cx <= 0 || psize->cy <= 0)) ||
        ((dwFlags & ULW_ALPHA) && (!pblend || pblend->BlendOp != AC_SRC_OVER))) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<ThreadQueue> queue;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = LayeredLocked(hWnd);
        if (!w) return FALSE;
        if (w->layered.attributes || !w->TopLevel()) {
            SetError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        w->layered.updated = true;
        w->layered.flags = dwFlags;
        w->layered.key = crKey;
        w->layered.alpha = pblend ? pblend->SourceConstantAlpha : 255;
        w->layered.perPixel = pblend && (pblend->AlphaFormat & AC_SRC_ALPHA);
        // Its content is given from now on: nothing is painted.
        w->hasUpdate = false;
        w->erase = false;
        queue = w->queue;
    }
    // The paint already queued is withdrawn too. The shared_ptr copied under the lock keeps the
    // queue alive here.
    SetPaintPending(*queue, hWnd, false);
    // Moving and sizing come before the copy, so that the rectangle read below already has the new
    // size. A null pptDst keeps the position, a null psize the size.
    if (pptDst || psize) {
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (!pptDst) flags |= SWP_NOMOVE;
        if (!psize) flags |= SWP_NOSIZE;
        if (!SetWindowPos(hWnd, nullptr, pptDst ? pptDst->x : 0, pptDst ? pptDst->y : 0, psize ? psize->cx : 0,
                          psize ? psize->cy : 0, flags))
            return FALSE;
    }
    // Without a source context the stored content stays, and only the settings, position or size
    // change.
    if (hdcSrc) {
        RECT r{};
        GetWindowRect(hWnd, &r);
        HDC dc = GetWindowDC(hWnd);
        if (!dc) return FALSE;
        {
            std::shared_lock<std::shared_mutex> g(S().lock);
            // Looked up again because the lock was released in between and the window may be gone.
            if (auto w = FindLocked(hWnd)) vemo::platform::gdi::SetSurfaceOpaque(w->surface, false);
        }
        const POINT from = pptSrc ? *pptSrc : POINT{0, 0};
        const BOOL copied = BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, hdcSrc, from.x, from.y, SRCCOPY);
        ReleaseDC(hWnd, dc);
        if (!copied) return FALSE;
    }
    TheDisplay().LayeredChanged(hWnd);
    return TRUE;
}

BOOL PrintWindow(HWND hwnd, HDC hdcBlt, UINT nFlags) {
    if (!hdcBlt || (nFlags & ~static_cast<UINT>(PW_CLIENTONLY | PW_RENDERFULLCONTENT))) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD tid = 0;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Only the thread id leaves the locked block: UpdateWindow can run the window procedure,
        // which must be called with no lock held.
        tid = w->tid;
    }
    // The pending paint first, where it can be delivered now.
    if (tid == CurrentThreadId()) UpdateWindow(hwnd);
    RECT r{};
    if (nFlags & PW_CLIENTONLY) GetClientRect(hwnd, &r);
    else {
        GetWindowRect(hwnd, &r);
        // Moved to the origin so that right and bottom serve as width and height below: (100, 50,
        // 400, 250) becomes (0, 0, 300, 200). A client rectangle starts at the origin already.
        OffsetRect(&r, -r.left, -r.top);
    }
    HDC from = (nFlags & PW_CLIENTONLY) ? GetDC(hwnd) : GetWindowDC(hwnd);
    if (!from) return FALSE;
    const BOOL copied = BitBlt(hdcBlt, 0, 0, r.right, r.bottom, from, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, from);
    return copied;
}
