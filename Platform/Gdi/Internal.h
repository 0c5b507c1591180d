#pragma once
// Inside the Gdi facility: the surfaces behind device contexts.

#include <cairo.h>

#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GlobalMemory.h"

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

// Runs fn with the context's target surface locked. False (fn not called) for an unknown
// context.
bool WithTarget(HDC hdc, const std::function<void(cairo_surface_t*)>& fn);

// Sets the size of a moveable block that is not locked (new bytes are zero). False for other
// blocks, unless the size does not grow.
bool ResizeGlobal(HGLOBAL hMem, SIZE_T bytes);
// True for a live block.
bool IsGlobal(HGLOBAL hMem);

}  // namespace vemo::platform::gdi::detail
