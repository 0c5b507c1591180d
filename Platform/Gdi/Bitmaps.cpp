// Bitmaps and DIB sections: compatible bitmaps, DIB sections whose bytes stay the caller's
// (mirrored into a cairo surface around drawing when they cannot be one), and their pixels.
#include <algorithm>
#include <cstring>

#include "Platform/Gdi/Internal.h"
#include "Platform/System/Error.h"

namespace vemo::platform::gdi::detail {

namespace {

constexpr long kMaxSide = 32767;
constexpr long long kMaxPixels = 256LL * 1024 * 1024;

// ERROR_INVALID_PARAMETER for sides outside 1..32767, ERROR_NOT_ENOUGH_MEMORY above 256 M pixels.
bool CheckSize(long w, long h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The product is taken in 64 bits. 16384 by 16384 is exactly the limit and passes; 20000 by
    // 20000, 400 million pixels, does not.
    if (static_cast<long long>(w) * h > kMaxPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

}  // namespace

// Fills the cairo image from the section's own bytes, so that drawing starts from what the caller
// wrote there; Push takes the result back. Only 32-bit pixels carry their fourth byte over, and
// the others become opaque.
void DibStore::Pull(cairo_surface_t* image) {
    const int stride = cairo_image_surface_get_stride(image);
    uint8_t* data = cairo_image_surface_get_data(image);
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const uint8_t* in = Row(y);
        switch (bits) {
            case 32: std::memcpy(out, in, static_cast<size_t>(width) * 4); break;
            // A pixel stored as the bytes 0x10, 0x20, 0x30 (blue first) becomes 0xFF302010.
            case 24:
                for (int x = 0; x < width; ++x)
                    out[x] = 0xFF000000u | (uint32_t{in[3 * x + 2]} << 16) | (uint32_t{in[3 * x + 1]} << 8) | in[3 * x];
                break;
            default:
                for (int x = 0; x < width; ++x) {
                    // One-bit pixels run from the top bit down: x = 10 is bit 5 of byte 1. An
                    // index past the table reads as black.
                    const unsigned index = bits == 8 ? in[x] : (in[x / 8] >> (7 - x % 8)) & 1;
                    const RGBQUAD q = index < colors.size() ? colors[index] : RGBQUAD{0, 0, 0, 0};
                    out[x] = 0xFF000000u | (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
                }
                break;
        }
    }
    // cairo must be told that the pixels were changed directly, or it may draw from what it has
    // cached.
    cairo_surface_mark_dirty(image);
}

// Writes the cairo image back into the section's bytes in the section's own depth. The flush comes
// first so that pending drawing has reached the memory read here.
void DibStore::Push(cairo_surface_t* image) {
    cairo_surface_flush(image);
    const int stride = cairo_image_surface_get_stride(image);
    const uint8_t* data = cairo_image_surface_get_data(image);
    // Picks the table entry with the smallest squared distance over red, green and blue; on a tie
    // the lowest index wins. The start value is above the largest possible distance, 3 * 255 * 255
    // = 195075.
    auto nearest = [&](uint32_t px) {
        unsigned best = 0;
        int bestDistance = 1 << 30;
        for (unsigned i = 0; i < colors.size(); ++i) {
            const int dr = static_cast<int>((px >> 16) & 0xff) - colors[i].rgbRed;
            const int dg = static_cast<int>((px >> 8) & 0xff) - colors[i].rgbGreen;
            const int db = static_cast<int>(px & 0xff) - colors[i].rgbBlue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    };
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* out = Row(y);
        switch (bits) {
            case 32: std::memcpy(out, in, static_cast<size_t>(width) * 4); break;
            case 24:
                for (int x = 0; x < width; ++x) {
                    out[3 * x] = in[x] & 0xff;
                    out[3 * x + 1] = (in[x] >> 8) & 0xff;
                    out[3 * x + 2] = (in[x] >> 16) & 0xff;
                }
                break;
            default:
                // Only pixels whose colour changed get a new index.
                for (int x = 0; x < width; ++x) {
                    // The index already there is turned into its colour and compared without
                    // alpha. This keeps the caller's index where two entries share a colour; a
                    // fresh search would replace it with the lowest one.
                    const unsigned index = bits == 8 ? out[x] : (out[x / 8] >> (7 - x % 8)) & 1;
                    const RGBQUAD q = index < colors.size() ? colors[index] : RGBQUAD{0, 0, 0, 0};
                    const uint32_t was = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
                    if ((in[x] & 0xFFFFFF) == was) continue;
                    const unsigned n = nearest(in[x]);
                    // For 1 bit only the pixel's own bit is replaced: x = 10 clears mask 0x20 in
                    // byte 1 and puts the low bit of n at position 5.
                    if (bits == 8) out[x] = static_cast<uint8_t>(n);
                    else out[x / 8] = static_cast<uint8_t>((out[x / 8] & ~(0x80 >> (x % 8))) | ((n & 1) << (7 - x % 8)));
                }
                break;
        }
    }
}

}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

namespace {

HBITMAP AddBitmap(std::shared_ptr<Bitmap> b) {
    // InsertLocked runs with the table lock held. The bitmap is complete before it enters the
    // table, so no other thread can reach a half-made one through its handle.
    std::lock_guard<std::mutex> g(TableLock());
    return static_cast<HBITMAP>(InsertLocked(std::move(b)));
}

std::shared_ptr<Surface> NewSurface(int w, int h) {
    auto s = std::make_shared<Surface>(w, h);
    // cairo reports a failed allocation through the status of the surface it returns, not through
    // a null pointer.
    if (cairo_surface_status(s->image) != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return s;
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    if (!CheckSize(cx, cy)) return nullptr;
    auto surface = NewSurface(cx, cy);
    if (!surface) return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->surface = std::move(surface);
    return AddBitmap(std::move(b));
}

// Converts the caller's pixels once into a 32-bit surface and does not keep lpBits. The bitmap
// still records the depth that was asked for.
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bits, const void* lpBits) {
    if (planes != 1 || (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!CheckSize(w, h)) return nullptr;
    auto surface = NewSurface(w, h);
    if (!surface) return nullptr;
    if (lpBits) {
        // Rows are padded to 16 bits here, not to the 32 of a DIB: 3 pixels of 24 bits take 9
        // bytes, so the pitch is 10, where CreateDIBSection has 12.
        const size_t pitch = ((static_cast<size_t>(w) * bits + 15) / 16) * 2;
        const auto* in = static_cast<const uint8_t*>(lpBits);
        for (int y = 0; y < h; ++y, in += pitch) {
            uint32_t* out = surface->Row(y);
            for (int x = 0; x < w; ++x) {
                switch (bits) {
                    case 32: std::memcpy(&out[x], in + 4 * x, 4); break;
                    case 24: out[x] = 0xFF000000u | (uint32_t{in[3 * x + 2]} << 16) | (uint32_t{in[3 * x + 1]} << 8) | in[3 * x]; break;
                    case 16: {
                        const unsigned v = in[2 * x] | (in[2 * x + 1] << 8);  // 5-5-5
                        // Each 5-bit part is scaled from 0..31 to 0..255: 31 gives 255 and 16
                        // gives 131.
                        out[x] = 0xFF000000u | (((v >> 10) & 31) * 255 / 31) << 16 | (((v >> 5) & 31) * 255 / 31) << 8 |
                                 ((v & 31) * 255 / 31);
                        break;
                    }
                    case 8: out[x] = 0xFF000000u | in[x] * 0x010101u; break;
                    default: out[x] = ((in[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFFFFu : 0xFF000000u; break;
                }
            }
        }
        cairo_surface_mark_dirty(surface->image);
    }
    auto b = std::make_shared<Bitmap>();
    b->surface = std::move(surface);
    b->bits = static_cast<int>(bits);
    return AddBitmap(std::move(b));
}

HBITMAP CreateBitmapIndirect(const BITMAP* pbm) {
    if (!pbm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // bmWidthBytes is not passed on, so the rows at bmBits must have the 16-bit padding that
    // CreateBitmap works out.
    return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

// Makes a bitmap whose bytes the caller can reach through ppvBits. A top-down 32-bit section
// shares one buffer with cairo; the other layouts keep their bytes in a DibStore, copied by Pull
// and Push.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
    if (ppvBits) *ppvBits = nullptr;
    if (!pbmi || hSection || usage != DIB_RGB_COLORS || pbmi->bmiHeader.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    const int bits = h.biBitCount;
    // INT32_MIN has no positive counterpart in 32 bits, so it is refused before the sign is
    // dropped.
    if ((bits != 1 && bits != 8 && bits != 24 && bits != 32) || h.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const long width = h.biWidth, height = std::labs(static_cast<long>(h.biHeight));
    if (!CheckSize(width, height)) return nullptr;
    const bool bottomUp = h.biHeight > 0;
    auto b = std::make_shared<Bitmap>();
    b->bits = bits;
    b->dibSection = true;
    b->header = h;
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    const size_t pitch = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    try {
        if (bits == 32 && !bottomUp) {
            // The caller's bytes are the surface's.
            std::vector<uint8_t> bytes(pitch * static_cast<size_t>(height), 0);
            cairo_surface_t* image = cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_ARGB32, width, height,
                                                                         static_cast<int>(pitch));
            if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(image);
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            b->surface = std::make_shared<Surface>(image);
            // Moving the vector hands over its buffer without relocating it, so the address cairo
            // was given stays valid. The surface then owns the bytes it draws on.
            b->surface->ownBytes = std::move(bytes);
            b->bitsPointer = b->surface->ownBytes.data();
        } else {
            auto surface = NewSurface(width, height);
            if (!surface) return nullptr;
            auto store = std::make_unique<DibStore>();
            store->bits = bits;
            store->width = width;
            store->height = height;
            store->bottomUp = bottomUp;
            store->pitch = pitch;
            store->bytes.assign(pitch * static_cast<size_t>(height), 0);
            if (bits <= 8) {
                const size_t entries = size_t{1} << bits;
                // A biClrUsed of 0 means a full table. A count above what the depth allows is cut,
                // and entries not given stay black: 16 colours at 8 bits leave 240 black ones.
                const size_t given = h.biClrUsed ? std::min<size_t>(h.biClrUsed, entries) : entries;
                store->colors.assign(entries, RGBQUAD{0, 0, 0, 0});
                for (size_t i = 0; i < given; ++i) store->colors[i] = pbmi->bmiColors[i];
            }
            b->bitsPointer = store->bytes.data();
            surface->dib = std::move(store);
            b->surface = std::move(surface);
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Read before the move, which leaves b empty.
    void* bitsPointer = b->bitsPointer;
    HBITMAP handle = AddBitmap(std::move(b));
    if (handle && ppvBits) *ppvBits = bitsPointer;
    return handle;
}

namespace {

// The colour table of the DIB section selected into the memory context.
template <class F>
UINT WithColorTable(HDC hdc, F fn) {
    // The table lock covers only the lookup; the colours are guarded by the surface's own lock.
    // The shared pointer keeps the surface alive if the bitmap is deleted between the two.
    std::shared_ptr<Surface> surface;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto dc = FindDcLocked(hdc);
        auto bm = dc ? FindAsLocked<Bitmap>(dc->state.bitmap, OBJ_BITMAP) : nullptr;
        if (!bm) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        surface = bm->surface;
    }
    std::lock_guard<std::mutex> sg(surface->lock);
    // Sections without a colour table, as with 24 and 32 bits, give 0 without setting an error.
    if (!surface->dib || surface->dib->colors.empty()) return 0;
    return fn(surface->dib->colors);
}

}  // namespace

UINT SetDIBColorTable(HDC hdc, UINT start, UINT n, const RGBQUAD* colors) {
    if (!colors) return 0;
    return WithColorTable(hdc, [&](std::vector<RGBQUAD>& table) -> UINT {
        // This check also keeps the subtraction below from wrapping. With 256 entries, start 250
        // and n 10, six are copied.
        if (start >= table.size()) return 0;
        const UINT count = std::min<UINT>(n, static_cast<UINT>(table.size()) - start);
        std::copy(colors, colors + count, table.begin() + start);
        return count;
    });
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT n, RGBQUAD* colors) {
    if (!colors) return 0;
    return WithColorTable(hdc, [&](std::vector<RGBQUAD>& table) -> UINT {
        if (start >= table.size()) return 0;
        const UINT count = std::min<UINT>(n, static_cast<UINT>(table.size()) - start);
        // Entries of the caller's array beyond the returned count are left untouched.
        std::copy(table.begin() + start, table.begin() + start + count, colors);
        return count;
    });
}
