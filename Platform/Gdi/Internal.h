#pragma once
// Inside the Gdi facility: the surfaces behind device contexts.

#include <cairo.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Gdi/Gdi.h"

namespace vemo::platform::gdi::detail {

// A 32-bit image surface (cairo ARGB32, premultiplied) and the lock every drawing call holds.
struct Surface {
    std::mutex lock;
    cairo_surface_t* image = nullptr;

    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return cairo_image_surface_get_width(image); }
    int Height() const { return cairo_image_surface_get_height(image); }
};

// Where a context draws on its target: surface contexts have a logical origin and a clip (in
// surface coordinates); memory contexts draw on the whole bitmap.
struct TargetPlace {
    bool clipped = false;
    POINT origin{};
    std::vector<RECT> clip;
    bool Contains(int x, int y) const;  // surface coordinates
};

// Runs fn with the context's target surface locked. False (fn not called) for an unknown
// context.
bool WithTarget(HDC hdc, const std::function<void(cairo_surface_t*)>& fn);
bool WithTargetAt(HDC hdc, const std::function<void(cairo_surface_t*, const TargetPlace&)>& fn);
// A cairo context on the target with the place's clip and origin applied.
cairo_t* CreateContext(cairo_surface_t* target, const TargetPlace& place);

}  // namespace vemo::platform::gdi::detail
