// Painting: the backing store of each top-level window, window device contexts over it,
// update rectangles, BeginPaint and EndPaint.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <unordered_map>

#include "Platform/Gdi/Surface.h"
#include "Platform/System/Error.h"
#include "Platform/Window/Display.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::window::detail {

namespace {

namespace gdi = vemo::platform::gdi;

// The window of each context handed out by GetDC, GetWindowDC and BeginPaint.
struct Contexts {
    // In this file it is not held together with the window state's lock, so the two need no fixed
    // order; keep it that way.
    std::mutex lock;
    // Screen contexts are entered with a null window.
    std::unordered_map<HDC, HWND> windows;
};
Contexts& C() {
    // Made on first use and not freed, so windows that paint while the program shuts down still
    // find it.
    static auto* c = new Contexts();
    return *c;
}

RECT Offset(const RECT& r, POINT d) { return RECT{r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y}; }

// Rectangles that do not meet would give a right edge left of the left one: {0, 0, 10, 10} and
// {20, 0, 30, 10} give left 20 and right 10. They are returned as all zeros instead.
RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (Empty(r)) return RECT{0, 0, 0, 0};
    return r;
}

// Empty results are dropped, so a list without entries means that nothing can be drawn.
void IntersectAll(std::vector<RECT>& rs, const RECT& with) {
    std::vector<RECT> out;
    for (const RECT& r : rs) {
        RECT i = Intersection(r, with);
        if (!Empty(i)) out.push_back(i);
    }
    rs.swap(out);
}

// Takes cut out of every rectangle (each splits into at most four).
void SubtractAll(std::vector<RECT>& rs, const RECT& cut) {
    if (Empty(cut)) return;
    std::vector<RECT> out;
    for (const RECT& r : rs) {
        RECT i = Intersection(r, cut);
        if (Empty(i)) {
            out.push_back(r);
            continue;
        }
        // The strips above and below take the full width, those at the sides just the height of
        // the cut, so the pieces do not overlap. Cutting {3, 3, 6, 6} out of {0, 0, 10, 10} leaves
        // {0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 3, 6} and {6, 3, 10, 6}.
        if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    rs.swap(out);
}

// The window with its frame, in coordinates of the top-level window's store.
RECT WindowArea(const Window& w) {
    const POINT o = StoreOriginLocked(w);
    return RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

// w.client is measured from the window's own corner, so adding that corner's place in the store is
// enough.
RECT ClientArea(const Window& w) { return Offset(w.client, StoreOriginLocked(w)); }

// The origin and the clip rectangles are in store coordinates; surface is the store of the
// top-level window, shared by the windows inside it.
struct Place {
    gdi::SurfacePtr surface;
    HWND top = nullptr;
    POINT origin{};
    std::vector<RECT> clip;
};

// Where a context of w draws (S().lock held exclusively: the store may be made or resized).
bool PlaceLocked(const std::shared_ptr<Window>& w, bool whole, Place* out) {
    auto top = TopLevelOfLocked(w);
    const LONG width = top->rect.right - top->rect.left;
    const LONG height = top->rect.bottom - top->rect.top;
    // Checked before the store is touched, so an oversized window leaves the old one as it was.
    if (width > gdi::kMaxSurfaceSide || height > gdi::kMaxSurfaceSide) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The store is made when the first context is asked for, so a window nobody draws in has none.
    if (!top->surface) {
        top->surface = gdi::CreateSurface(std::max<LONG>(width, 0), std::max<LONG>(height, 0));
        if (!top->surface) {
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
    } else {
        // Sizes are brought up to date here, on each request, which is why callers need the
        // exclusive lock even when the store exists.
        gdi::ResizeSurface(top->surface, std::max<LONG>(width, 0), std::max<LONG>(height, 0));
    }
    const RECT area = whole ? WindowArea(*w) : ClientArea(*w);
    out->surface = top->surface;
    out->top = top->hwnd;
    out->origin = POINT{area.left, area.top};
    out->clip = {area};
    // Parts that hang over the edge of the top-level window have no place in the store.
    IntersectAll(out->clip, RECT{0, 0, width, height});
    // Inside every ancestor's client area; siblings above cut out where WS_CLIPSIBLINGS asks.
    for (const Window* m = w.get(); m->parent;) {
        auto p = FindLocked(m->parent);
        if (!p) break;
        IntersectAll(out->clip, ClientArea(*p));
        // The style asked is that of m, which moves up with the walk, so windows lying over an
        // ancestor are cut out as well, if that ancestor clips its siblings.
        if (m->style & WS_CLIPSIBLINGS) {
            for (HWND s : p->children) {
                // Children are listed from the top down, so those before m lie above it and the
                // rest below.
                if (s == m->hwnd) break;
                auto sw = FindLocked(s);
                if (sw && (sw->style & WS_VISIBLE)) SubtractAll(out->clip, WindowArea(*sw));
            }
        }
        m = p.get();
    }
    if (w->style & WS_CLIPCHILDREN) {
        for (HWND c : w->children) {
            auto cw = FindLocked(c);
            if (cw && (cw->style & WS_VISIBLE)) SubtractAll(out->clip, WindowArea(*cw));
        }
    }
    return true;
}

// Makes a context for the window, or for its client area when whole is false, and enters it in the
// table so that TakeContext can check it later. within narrows the clip and uses the context's own
// coordinates; null leaves it alone.
HDC MakeContext(HWND h, bool whole, const RECT* within, HWND* top, RECT* bounds) {
    Place place;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (!PlaceLocked(w, whole, &place)) return nullptr;
    }
    // An empty rectangle here leaves no clip rectangles at all.
    if (within) IntersectAll(place.clip, Offset(*within, place.origin));
    if (top) *top = place.top;
    if (bounds) {
        RECT b{0, 0, 0, 0};
        for (const RECT& r : place.clip) {
            // The first rectangle is taken as it is; merging it with the zeros in b would stretch
            // the bounds to the store's corner.
            if (Empty(b)) b = r;
            else b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom)};
        }
        *bounds = b;
    }
    HDC dc = gdi::CreateSurfaceDC(place.surface, place.origin, place.clip);
    if (!dc) return nullptr;
    std::lock_guard<std::mutex> g(C().lock);
    C().windows[dc] = h;
    return dc;
}

// Fails for a context that is unknown or was made for another window. The entry goes before the
// context is deleted, so a second release of the same handle is refused.
bool TakeContext(HWND h, HDC dc) {
    {
        std::lock_guard<std::mutex> g(C().lock);
        auto it = C().windows.find(dc);
        if (it == C().windows.end() || it->second != h) return false;
        C().windows.erase(it);
    }
    return gdi::DeleteSurfaceDC(dc);
}

// Adds r (client coordinates) to the window's update rectangle; with the children it covers
// when the window does not clip them. Returns the windows whose paint is now pending.
void InvalidateLocked(const std::shared_ptr<Window>& w, const RECT& r, bool erase,
                      std::vector<std::pair<std::shared_ptr<ThreadQueue>, HWND>>* pending, bool allChildren = false) {
    if (w->noRedraw) return;
    RECT c = ClientOf(*w);
    RECT u = Intersection(r, c);
    // An area outside the client area changes nothing, not even the erase flag.
    if (Empty(u)) return;
    // A window whose content UpdateLayeredWindow gives is never painted.
    if (TopLevelOfLocked(w)->layered.updated) return;
    // One rectangle is kept, the bounding box of what was asked for: {0, 0, 10, 10} followed by
    // {20, 20, 30, 30} gives {0, 0, 30, 30}, and the space between is painted as well.
    if (!w->hasUpdate) {
        w->update = u;
    } else {
        w->update.left = std::min(w->update.left, u.left);
        w->update.top = std::min(w->update.top, u.top);
        w->update.right = std::max(w->update.right, u.right);
        w->update.bottom = std::max(w->update.bottom, u.bottom);
    }
    w->hasUpdate = true;
    // One request for erasing is enough; it holds until the update is painted or validated.
    w->erase = w->erase || erase;
    // A hidden window still records its update but is not reported; RepaintShownTree picks it up
    // once it is visible.
    if (VisibleLocked(*w)) pending->emplace_back(w->queue, w->hwnd);
    if ((w->style & WS_CLIPCHILDREN) && !allChildren) return;
    for (HWND ch : w->children) {
        auto cw = FindLocked(ch);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        // The child's window rectangle in this client area, then the part in its client area.
        const RECT inParent = Intersection(u, cw->rect);
        if (Empty(inParent)) continue;
        // Moves from the parent's client area to the child's. For a child at {10, 10, 110, 60}
        // whose client area starts at (2, 2), the part {10, 10, 50, 30} becomes {-2, -2, 38, 18};
        // the nested call cuts off the negative edge, which is frame.
        const POINT d{-(cw->rect.left + cw->client.left), -(cw->rect.top + cw->client.top)};
        InvalidateLocked(cw, Offset(inParent, d), erase, pending, allChildren);
    }
}

}  // namespace

// A null r means the whole client area. The queues are told after the lock is released, and the
// shared pointers collected under it keep them alive until then.
void InvalidateTree(HWND h, const RECT* r, bool erase, bool allChildren) {
    std::vector<std::pair<std::shared_ptr<ThreadQueue>, HWND>> pending;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) return;
        InvalidateLocked(w, r ? *r : ClientOf(*w), erase, &pending, allChildren);
    }
    for (auto& [q, hw] : pending) SetPaintPending(*q, hw, true);
}

// For areas that come into view: their old content is gone, so the background is erased and
// children are included even where the window clips them.
void InvalidateExposed(HWND h, const RECT& r) {
    std::vector<std::pair<std::shared_ptr<ThreadQueue>, HWND>> pending;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) return;
        InvalidateLocked(w, r, true, &pending, true);
    }
    for (auto& [q, hw] : pending) SetPaintPending(*q, hw, true);
}

// Raises the paint flags again for updates recorded while the windows were hidden. Nothing in the
// windows changes, so a shared lock will do.
void RepaintShownTree(HWND h) {
    std::vector<std::pair<std::shared_ptr<ThreadQueue>, HWND>> pending;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        VisitTreeLocked(h, [&](Window& w) {
            if (!VisibleLocked(w)) return false;
            if (w.hasUpdate) pending.emplace_back(w.queue, w.hwnd);
            return true;
        });
    }
    for (auto& [q, hw] : pending) SetPaintPending(*q, hw, true);
}

// Withdraws the paint flags but leaves the update rectangles in place, so RepaintShownTree can
// bring the paints back.
void HoldPaintsInside(HWND h) {
    std::vector<std::pair<std::shared_ptr<ThreadQueue>, HWND>> held;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        VisitTreeLocked(h, [&](Window& w) {
            held.emplace_back(w.queue, w.hwnd);
            return true;
        });
    }
    for (auto& [q, hw] : held) SetPaintPending(*q, hw, false);
}

// PlaceLocked makes a new store at the next request for a context.
void FreeBackingStore(Window& w) { w.surface.reset(); }

namespace {

// The top-level windows whose first frame is to be traced (TraceFirstFrame); `count` lets
// EndPaint pass by without the lock while there are none.
struct FirstFrames {
    std::mutex lock;
    std::vector<HWND> waiting;
    std::atomic<size_t> count{0};
};
FirstFrames& F() {
    static auto* f = new FirstFrames();
    return *f;
}

// Whether the top-level window is shown and it and every shown window inside it have painted.
bool FramePainted(HWND top) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(top);
    if (!w || !w->surface || !VisibleLocked(*w)) return false;
    bool painted = true;
    VisitTreeLocked(top, [&](Window& x) {
        if (!(x.style & WS_VISIBLE)) return false;
        // A window with redrawing switched off does not hold the frame back.
        if (x.hasUpdate && !x.noRedraw) painted = false;
        return painted;
    });
    return painted;
}

// The windows of `waiting` that have their first frame now leave it, the gone ones too; the
// display is told of the painted ones.
void CheckFirstFrames() {
    std::vector<HWND> painted;
    {
        // FramePainted takes the window state's lock while this one is held, so code that holds
        // the window lock must not ask for this one.
        std::lock_guard<std::mutex> g(F().lock);
        auto& waiting = F().waiting;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [&](HWND top) {
                                         if (!FindWindowObject(top)) return true;
                                         if (!FramePainted(top)) return false;
                                         painted.push_back(top);
                                         return true;
                                     }),
                      waiting.end());
        F().count.store(waiting.size(), std::memory_order_relaxed);
    }
    // The display is called after the lock is gone, from a list of its own.
    for (HWND top : painted) TheDisplay().FirstFramePainted(top);
}

}  // namespace

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

HDC GetDC(HWND hWnd) {
    if (!hWnd || hWnd == kDesktop) {
        // The screen's context: nothing drawn on it is seen (the windows' stores are what is
        // shown), but it measures and makes compatible contexts; ReleaseDC(NULL, dc) frees it.
        HDC dc = vemo::platform::gdi::CreateScreenDC();
        if (!dc) return nullptr;
        std::lock_guard<std::mutex> g(C().lock);
        // Entered under null, the window that ReleaseDC then has to be given.
        C().windows[dc] = nullptr;
        return dc;
    }
    return MakeContext(hWnd, false, nullptr, nullptr, nullptr);
}

// Covers the frame too, with (0, 0) at the window's corner. Unlike GetDC it takes null for an
// error.
HDC GetWindowDC(HWND hWnd) {
    if (!hWnd) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return MakeContext(hWnd, true, nullptr, nullptr, nullptr);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    // GetDC enters screen contexts under null whichever way the desktop was named, so the release
    // has to look there too.
    if (hWnd == kDesktop) hWnd = nullptr;
    HWND top = nullptr;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(hWnd)) top = TopLevelOfLocked(w)->hwnd;
    }
    if (!TakeContext(hWnd, hDC)) return 0;
    // What was drawn through the context is not recorded, so the whole window is presented.
    // PlaceLocked refuses sides above kMaxSurfaceSide, so this rectangle covers any store.
    if (top) TheDisplay().Present(top, RECT{0, 0, vemo::platform::gdi::kMaxSurfaceSide, vemo::platform::gdi::kMaxSurfaceSide});
    return 1;
}

namespace {

// A child window's frame as the system draws it: the one-pixel border (WS_BORDER) outside,
// then the sunken client edge or the static edge, in the window's own part of the store.
void DrawChildFrame(HWND h, DWORD style, DWORD exStyle) {
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    RECT r{};
    GetWindowRect(h, &r);
    // The context starts at the window's corner, so the screen rectangle is moved there and keeps
    // its size.
    OffsetRect(&r, -r.left, -r.top);
    if (style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // The edge goes inside the border just drawn, so the rectangle shrinks by one pixel on
        // each side.
        InflateRect(&r, -1, -1);
    }
    if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    ReleaseDC(h, dc);
}

}  // namespace

// Takes the update over from the window, draws the frame parts, then hands out a context clipped
// to the update and has the background erased. The messages and drawing come after the lock is
// released, because they take it again.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *lpPaint = PAINTSTRUCT{};
    RECT update{0, 0, 0, 0};
    bool erase = false;
    std::shared_ptr<ThreadQueue> q;
    bool bars = false, edges = false;
    DWORD style = 0, exStyle = 0;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        bars = (w->style & (WS_VSCROLL | WS_HSCROLL)) != 0;
        style = w->style;
        exStyle = w->exStyle;
        // For child windows that have a border or edge but neither a sizing nor a dialog frame.
        edges = w->parent && !(style & (WS_THICKFRAME | WS_DLGFRAME)) &&
                ((style & WS_BORDER) || (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)));
        if (w->hasUpdate) update = w->update;
        erase = w->hasUpdate && w->erase;
        // Cleared before the painting starts, so an invalidation made while painting counts as a
        // new update and brings another WM_PAINT.
        w->hasUpdate = false;
        w->erase = false;
        q = w->queue;
    }
    SetPaintPending(*q, hWnd, false);
    // The frame's scroll bars and a child's border and edges with every paint (the layer
    // keeps no other frame painting).
    if (bars) DrawScrollBars(hWnd);
    if (edges) DrawChildFrame(hWnd, style, exStyle);
    // Without a pending update the rectangle is empty, and so is the clip.
    HDC dc = MakeContext(hWnd, false, &update, nullptr, nullptr);
    if (!dc) return nullptr;
    lpPaint->hdc = dc;
    lpPaint->rcPaint = update;
    lpPaint->fErase = FALSE;
    // A non-zero answer means the background has been erased. On zero fErase is TRUE and the
    // painter has to do it.
    if (erase) lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return FALSE;
    HWND top = nullptr;
    RECT changed{0, 0, 0, 0};
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(hWnd)) {
            top = TopLevelOfLocked(w)->hwnd;
            // rcPaint is in client coordinates while the display wants the store's. It is worked
            // out before the context goes, under the lock the lookup needs.
            changed = Offset(lpPaint->rcPaint, POINT{ClientArea(*w).left, ClientArea(*w).top});
        }
    }
    if (!TakeContext(hWnd, lpPaint->hdc)) return FALSE;
    // The update alone is presented, not the whole window as in ReleaseDC; if it was empty the
    // display is left alone.
    if (top && !Empty(changed)) TheDisplay().Present(top, changed);
    if (F().count.load(std::memory_order_relaxed) != 0) CheckFirstFrames();
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    // No window given counts as success and invalidates nothing.
    if (!hWnd) return TRUE;
    if (!FindWindowObject(hWnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateTree(hWnd, lpRect, bErase != FALSE);
    return TRUE;
}

// Works with the region's bounding box, so an L-shaped region invalidates its empty corner too. A
// null region means the whole client area.
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    if (!hRgn) return InvalidateRect(hWnd, nullptr, bErase);
    RECT box;
    const int kind = GetRgnBox(hRgn, &box);
    if (kind == ERROR) return FALSE;  // the region's error (ERROR_INVALID_HANDLE) stands
    if (kind != NULLREGION) return InvalidateRect(hWnd, &box, bErase);
    // An empty region invalidates nothing, but a bad window handle is still reported.
    if (hWnd && !FindWindowObject(hWnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The flags are worked through in a fixed order, invalidating, then validating, then painting, so
// one call can mark an area and have it painted before it returns.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void*, UINT flags) {
    if (!hWnd || !FindWindowObject(hWnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // RDW_ALLCHILDREN takes in every child, also those of a window that clips its children.
    if (flags & RDW_INVALIDATE)
        InvalidateTree(hWnd, lprcUpdate, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(hWnd, lprcUpdate);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(hWnd);
        // With the children, they are painted too before the call returns, parents first.
        if (flags & RDW_ALLCHILDREN) {
            // The handles are gathered first and painted after the lock is released, since
            // painting takes it. A child destroyed by an earlier paint just makes its UpdateWindow
            // fail.
            std::vector<HWND> below;
            {
                std::shared_lock<std::shared_mutex> g(S().lock);
                std::vector<HWND> stack{hWnd};
                while (!stack.empty()) {
                    auto w = FindLocked(stack.back());
                    stack.pop_back();
                    if (!w) continue;
                    // A window enters the list before its own children are looked at, which puts
                    // parents first: with children A and B, and C inside A, the order is B, A, C.
                    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
                        below.push_back(*it);
                        stack.push_back(*it);
                    }
                }
            }
            for (HWND child : below) UpdateWindow(child);
        }
    }
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    std::shared_ptr<ThreadQueue> q;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Nothing to validate is a success.
        if (!w->hasUpdate) return TRUE;
        if (lpRect) {
            // With an update of {0, 0, 50, 50}, validating {0, 0, 50, 40} leaves all of it
            // pending, and {0, 0, 60, 60} clears it.
            const RECT& u = w->update;
            // The update region is one rectangle here: only a cover of all of it validates.
            if (lpRect->left > u.left || lpRect->top > u.top || lpRect->right < u.right ||
                lpRect->bottom < u.bottom)
                return TRUE;
        }
        w->hasUpdate = false;
        w->erase = false;
        q = w->queue;
    }
    SetPaintPending(*q, hWnd, false);
    return TRUE;
}

// Just reads the update, which stays pending.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect) *lpRect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    return w->hasUpdate ? TRUE : FALSE;
}

// Sends WM_PAINT straight to the window and returns when it has been handled. Without an update,
// or while hidden, the window gets no message and the call still succeeds.
BOOL UpdateWindow(HWND hWnd) {
    bool paint;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        paint = w->hasUpdate && VisibleLocked(*w);
    }
    // Must be outside the lock: the handler's BeginPaint takes the same lock exclusively and would
    // wait for ever.
    if (paint) SendMessageW(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}


namespace vemo::platform::gdi {

bool SaveWindowSurfacePng(HWND hWnd, const std::wstring& path) {
    Place place;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        // Run for the store, which is made or resized if need be; the clip is not used, so the
        // picture also shows what other windows drew within the client area.
        if (!w || !PlaceLocked(w, false, &place)) return false;
        RECT client = ClientArea(*w);
        // Written with the lock held, so the store cannot be resized or freed halfway.
        return WriteSurfacePng(place.surface, client, path);
    }
}

}  // namespace vemo::platform::gdi

namespace vemo::platform::window {

// Does nothing unless VEMO_UI_TRACE is set to some text and the window exists.
void TraceFirstFrame(HWND top) {
    const char* trace = std::getenv("VEMO_UI_TRACE");
    if (!trace || !*trace || !FindWindowObject(top)) return;
    {
        std::lock_guard<std::mutex> g(F().lock);
        F().waiting.push_back(top);
        // Set while the lock is held so that it matches the list; until it is above 0, EndPaint
        // does not look.
        F().count.store(F().waiting.size(), std::memory_order_relaxed);
    }
    // The window may have painted already, in which case no further EndPaint might come to notice
    // it.
    CheckFirstFrames();
}

}  // namespace vemo::platform::window
