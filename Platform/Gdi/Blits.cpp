// Blits: the source part is read once into a buffer of the destination's size (pixels
// repeated, or filtered by cairo for HALFTONE and AlphaBlend), then written through the
// raster operation inside the destination's clip. DIB bytes are straight alpha: AlphaBlend
// premultiplies them on the way; the raster operations copy colour as stored.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/Gdi/Internal.h"
#include "Platform/Gdi/Surface.h"
#include "Platform/System/Error.h"

namespace vemo::platform::gdi::detail {

namespace {

// A part of an image, one uint32 per pixel; valid[i] is false where it fell outside its source.
struct Image {
    // Pixels lie row by row without padding, so (x, y) is at y * width + x in both px and valid. A
    // pixel with valid 0 keeps px 0, and blits leave the destination under it untouched.
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    std::vector<uint8_t> valid;
};

// A run of pixels along one axis. The direction is kept apart in flipped, so later code loops
// upwards from start and mirrors only when it picks the source pixel.
struct Span {
    int start, size;  // normalised: size > 0
    bool flipped;
};

// A negative size runs backwards and includes its start pixel: start 10 with size -3 covers 8, 9
// and 10, which gives start 8, size 3, flipped. A size of 0 passes through, so callers test for it
// before using the span, as Resample divides by the destination size.
Span SpanOf(int start, int size) {
    if (size < 0) return Span{start + size + 1, -size, true};
    return Span{start, size, false};
}

// The source part [sx, sx + sw) x [sy, sy + sh) of the locked surface, repeated or filtered to
// a destination of dw x dh, of which only part (destination-relative) is made; flips mirror.
Image Resample(const Surface& src, Span sx, Span sy, int dw, int dh, const RECT& part, bool smooth) {
    Image out;
    out.width = part.right - part.left;
    out.height = part.bottom - part.top;
    out.px.assign(static_cast<size_t>(out.width) * out.height, 0);
    out.valid.assign(static_cast<size_t>(out.width) * out.height, 0);
    const int W = src.Width(), H = src.Height();
    const bool flipX = sx.flipped, flipY = sy.flipped;
    // Equal sizes need no filtering, so a smooth request for a one to one blit takes the exact
    // copy below.
    if (smooth && (sx.size != dw || sy.size != dh)) {
        // Premultiplied while cairo filters; back to stored colour afterwards.
        cairo_surface_t* piece = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sx.size, sy.size);
        cairo_surface_flush(piece);
        auto* pdata = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(piece));
        // Cairo gives the stride in bytes; the pixels are addressed as uint32, hence the division
        // by 4.
        const int pstride = cairo_image_surface_get_stride(piece) / 4;
        for (int y = 0; y < sy.size; ++y) {
            // Coordinates outside the source take the nearest edge pixel, so the filter never
            // mixes in empty pixels there. For the same reason every pixel of the filtered result
            // is valid, unlike in the unfiltered path, where outside pixels stay invalid.
            const int yy = std::clamp(sy.start + (flipY ? sy.size - 1 - y : y), 0, H - 1);
            for (int x = 0; x < sx.size; ++x) {
                const int xx = std::clamp(sx.start + (flipX ? sx.size - 1 - x : x), 0, W - 1);
                pdata[y * pstride + x] = PremultipliedPixel(src.Row(yy)[xx]);
            }
        }
        // Cairo has to be told that the pixels were written behind its back before it reads piece
        // as a pattern.
        cairo_surface_mark_dirty(piece);
        cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
        cairo_t* cr = cairo_create(scaled);
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(piece);
        // Without padding, samples at the rim would mix with the transparency around piece and the
        // result would fade at its edges.
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pat, CAIRO_FILTER_GOOD);
        cairo_matrix_t m;
        // A pattern matrix maps destination to source, hence source size over destination size.
        // The translation added next is applied before the scale: with 100 source pixels on 50 and
        // part.left 10, output column 0 becomes (0 + 10) * 2 = 20 in piece.
        cairo_matrix_init_scale(&m, static_cast<double>(sx.size) / dw, static_cast<double>(sy.size) / dh);
        cairo_matrix_translate(&m, part.left, part.top);
        cairo_pattern_set_matrix(pat, &m);
        cairo_set_source(cr, pat);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_pattern_destroy(pat);
        cairo_surface_flush(scaled);
        const auto* sdata = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(scaled));
        const int sstride = cairo_image_surface_get_stride(scaled) / 4;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                const uint32_t p = sdata[y * sstride + x];
                const uint32_t a = p >> 24;
                // Undoes the premultiplication with rounding: alpha 128 and stored 64 give (64 *
                // 255 + 64) / 128 = 128. Alpha 0 has no colour to recover and gives 0, which also
                // avoids dividing by zero; the cap at 255 keeps a channel from spilling into its
                // neighbour.
                auto u = [&](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; };
                const size_t i = static_cast<size_t>(y) * out.width + x;
                out.px[i] = (a << 24) | (u((p >> 16) & 0xff) << 16) | (u((p >> 8) & 0xff) << 8) | u(p & 0xff);
                out.valid[i] = 1;
            }
        }
        cairo_surface_destroy(scaled);
        cairo_surface_destroy(piece);
        return out;
    }
    // One source pixel per destination pixel across: whole rows are copied.
    const bool sameWidth = !flipX && sx.size == dw;
    for (int y = part.top; y < part.bottom; ++y) {
        // Takes the source row under the centre of the destination row. Four source rows on two
        // give rows 1 and 3; two on four give 0, 0, 1, 1. With equal sizes this is y itself, which
        // is what lets the sameWidth branch copy columns without this formula. As y is below dh,
        // the result stays below sy.size.
        const int oy = static_cast<int>((static_cast<long long>(2 * y + 1) * sy.size) / (2LL * dh));
        const int yy = sy.start + (flipY ? sy.size - 1 - oy : oy);
        // Rows outside the source are left with valid 0 rather than filled.
        if (yy < 0 || yy >= H) continue;
        const uint32_t* row = src.Row(yy);
        if (sameWidth) {
            // Cuts the columns to those that exist in the source. With sx.start -3, a source 5
            // wide and a part of 0 to 10, columns 3 to 8 are copied from source columns 0 to 5
            // (ends excluded), and the others stay invalid.
            const int x0 = std::max(part.left, -sx.start), x1 = std::min(part.right, W - sx.start);
            if (x0 < x1) {
                const size_t i = static_cast<size_t>(y - part.top) * out.width + (x0 - part.left);
                std::memcpy(&out.px[i], row + sx.start + x0, static_cast<size_t>(x1 - x0) * 4);
                std::memset(&out.valid[i], 1, static_cast<size_t>(x1 - x0));
            }
            continue;
        }
        for (int x = part.left; x < part.right; ++x) {
            const int ox = static_cast<int>((static_cast<long long>(2 * x + 1) * sx.size) / (2LL * dw));
            const int xx = sx.start + (flipX ? sx.size - 1 - ox : ox);
            if (xx < 0 || xx >= W) continue;
            const size_t i = static_cast<size_t>(y - part.top) * out.width + (x - part.left);
            out.px[i] = row[xx];
            out.valid[i] = 1;
        }
    }
    return out;
}

// The ternary raster operation (index = bits 16..23 of rop) on pattern, source and destination.
uint32_t Rop3(uint32_t index, uint32_t p, uint32_t s, uint32_t d) {
    // Bit i of index is the result for the input bits p, s, d that spell i in binary (p is 4, s is
    // 2, d is 1). Each set bit adds its term for all 32 bit positions at once. 0xCC has bits 2, 3,
    // 6 and 7 set, exactly those with s set, so the result is s.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((index >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// The source matters when flipping the s bit changes some result, so entries with s set are
// shifted by 2 onto those with s clear and compared. 0xCC gives 0x33 against 0, so it is used;
// 0xF0 gives 0x30 on both sides, so it is not.
bool UsesSource(uint32_t index) { return ((index >> 2) & 0x33) != (index & 0x33); }
// The same test for the pattern, whose bit splits the index into its two halves: 0xF0 compares 15
// with 0 and needs it, 0xCC compares 12 with 12 and does not.
bool UsesPattern(uint32_t index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

// Locks one or two surfaces (in a deadlock-free order) and brings mirrored DIBs in and out.
class TwoSurfaces {
public:
    // When both are the same surface, b is dropped, since locking one mutex twice from the same
    // thread must not happen. The class holds only a reference and a raw pointer, so the caller
    // keeps both surfaces alive until it is destroyed.
    TwoSurfaces(Surface& a, Surface* b) : m_a(a), m_b(b && b != &a ? b : nullptr) {
        if (m_b) std::lock(m_a.lock, m_b->lock);
        else m_a.lock.lock();
        m_a.Begin();
        if (m_b) m_b->Begin();
    }
    ~TwoSurfaces() {
        if (m_b) {
            cairo_surface_flush(m_b->image);  // the source is not written
            m_b->lock.unlock();
        }
        // End has to run while the lock is still held, because it works on the surface's pixels;
        // only then may another thread take them.
        m_a.End();
        m_a.lock.unlock();
    }

private:
    Surface& m_a;
    Surface* m_b;
};

// Sizes may be negative, which mirrors that axis; SpanOf sorts this out in Blit. The source fields
// count only when hasSource is set.
struct BlitArgs {
    int xd, yd, wd, hd;      // logical destination
    bool hasSource = false;
    int xs = 0, ys = 0, ws = 0, hs = 0;  // logical source
};

enum class Mode { Rop, Transparent, Alpha };

// mode decides which of the other fields are read: key for Transparent, blend for Alpha, and rop,
// mask and backRop for Rop.
struct BlitOp {
    Mode mode = Mode::Rop;
    DWORD rop = SRCCOPY;
    uint32_t key = 0;          // Transparent: RGB of the key
    BLENDFUNCTION blend{};     // Alpha
    const Image* mask = nullptr;  // MaskBlt: 1 where the mask pixel is not black
    // The operation where the mask is 0. Unlike rop, it is already the bare index in the low byte.
    DWORD backRop = 0;
};

// x / 255 rounded to the nearest (x up to 255 * 255), as (x + 127) / 255 without a division;
// Div255Quad does the same for four 16-bit lanes at once.
[[gnu::always_inline]] inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }
[[gnu::always_inline]] inline uint64_t Div255Quad(uint64_t t) {
    // No lane can carry into the next: the largest product is 255 * 255 = 65025, and with 128 and
    // the shifted term of 254 added it reaches 65407, still below 65536.
    t += 0x0080008000800080ull;
    return ((t + ((t >> 8) & 0x00FF00FF00FF00FFull)) >> 8) & 0x00FF00FF00FF00FFull;
}
// 0xAARRGGBB as 0x00AA00RR00GG00BB, and back.
[[gnu::always_inline]] inline uint64_t Spread(uint32_t p) {
    // The bits move apart in two steps: 0xAARRGGBB becomes 0x0000AARR0000GGBB, then
    // 0x00AA00RR00GG00BB. Each channel then has 16 bits, room for a product with an 8-bit alpha.
    uint64_t x = p;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}
// Needs every lane to be at most 255, as higher bits would be merged into the neighbouring
// channel.
[[gnu::always_inline]] inline uint32_t Pack(uint64_t x) {
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(x | (x >> 16));
}

// The straight-alpha source pixel sp over dst with the constant alpha sca (and the source's
// own alpha when perPixel); an opaque destination stays opaque. Each channel is
// round(s * a / 255) + round(d * (255 - a) / 255), which never exceeds 255, so the four
// channels are computed side by side; the source's alpha lane counts as 255, which makes the
// result's alpha a + round(dA * (255 - a) / 255).
[[gnu::always_inline]] inline uint32_t Blend(uint32_t sp, uint32_t dst, uint32_t sca, bool perPixel, bool opaque) {
    // The pixel's alpha and the constant alpha are multiplied: 128 with 128 gives 16384 / 255,
    // rounded to 64. Without perPixel the source's alpha byte is ignored and the pixel counts as
    // opaque.
    const uint32_t a8 = Div255((perPixel ? sp >> 24 : 255) * sca);
    if (a8 == 0) return opaque ? dst | 0xFF000000u : dst;
    if (a8 == 255) return sp | 0xFF000000u;
    // With alpha 128, a source channel of 200 over 100 gives 100 + 50 = 150, each product being
    // rounded on its own before the sum.
    const uint32_t r = Pack(Div255Quad(Spread(sp | 0xFF000000u) * a8) + Div255Quad(Spread(dst) * (255 - a8)));
    return opaque ? r | 0xFF000000u : r;
}

// Blend over a run of n pixels, skipping the source pixels that are not valid (valid null:
// all are). The same
// arithmetic four pixels at a time in 16-bit lanes where SSE2 is there: every step stays
// below 65536, and the cases Blend takes apart (alpha 0 and 255) come out of the formula
// alike, so the result is the same to the bit.
void BlendRun(const uint32_t* sp, const uint8_t* valid, uint32_t* dst, int n, uint32_t sca, bool perPixel, bool opaque) {
    // Shared by both loops: the four-pixel loop stops with at most three pixels left and the last
    // loop goes on from there, or does the whole run where SSE2 is missing.
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255);
    const __m128i constantAlpha = _mm_set1_epi16(static_cast<short>(sca));
    // The arguments go from the highest lane down, so the 255s land in lanes 3 and 7, the alpha
    // lanes of the two pixels.
    const __m128i sourceAlphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i opaqueBits = _mm_set1_epi32(opaque ? static_cast<int>(0xFF000000u) : 0);
    auto div255 = [&](__m128i t) {
        t = _mm_add_epi16(t, c128);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    // Two pixels as eight 16-bit lanes.
    auto two = [&](__m128i s, __m128i d) {
        __m128i a = constantAlpha;
        if (perPixel) {
            // Copies each pixel's alpha over its four lanes. This has to come before the alpha
            // lanes of s are set to 255 below, or the real alpha would be lost.
            a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            // The low 16 bits hold the full product, since 255 * 255 fits in them when read as
            // unsigned; the shifts in div255 are logical for the same reason.
            a = div255(_mm_mullo_epi16(a, constantAlpha));
        }
        s = _mm_or_si128(s, sourceAlphaLanes);
        return _mm_add_epi16(div255(_mm_mullo_epi16(s, a)), div255(_mm_mullo_epi16(d, _mm_sub_epi16(c255, a))));
    };
    for (; x + 4 <= n; x += 4) {
        // Reads four valid bytes as one word. A null valid leaves the preset value, so the group
        // is blended at once; a group with any invalid pixel goes one by one through Blend.
        uint32_t allValid = 0x01010101u;
        if (valid) std::memcpy(&allValid, valid + x, 4);
        if (allValid != 0x01010101u) {
            for (int i = x; i < x + 4; ++i)
                if (valid[i]) dst[i] = Blend(sp[i], dst[i], sca, perPixel, opaque);
            continue;
        }
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_packus_epi16(lo, hi), opaqueBits));
    }
#endif
    for (; x < n; ++x)
        if (!valid || valid[x]) dst[x] = Blend(sp[x], dst[x], sca, perPixel, opaque);
}

// The common path of all blits here. It returns false only when a device context cannot be
// resolved; an empty or fully clipped rectangle is a success with nothing drawn. given is a source
// already made at the full destination size, in which case hdcSrc is not looked up.
bool Blit(HDC hdcDest, HDC hdcSrc, const BlitArgs& a, const BlitOp& op, const Image* given = nullptr) {
    Snapshot d, s;
    {
        // Both contexts are captured under one hold of the table lock, so they belong to the same
        // moment. The lock is released before any surface lock is taken.
        std::lock_guard<std::mutex> g(TableLock());
        if (!TakeSnapshotLocked(hdcDest, &d)) return false;
        if (a.hasSource && !given && !TakeSnapshotLocked(hdcSrc, &s)) return false;
    }
    const Span dx = SpanOf(a.xd + d.offset.x, a.wd), dy = SpanOf(a.yd + d.offset.y, a.hd);
    if (dx.size == 0 || dy.size == 0) return true;
    const RECT target{dx.start, dy.start, dx.start + dx.size, dy.start + dy.size};
    RECT visible;
    const RECT clipBox = d.clip->Box();
    if (!IntersectRect(&visible, &target, &clipBox)) return true;
    // Too large a destination to hold a copy of: only its visible part is read.
    const bool smooth = op.mode == Mode::Alpha || (op.mode == Mode::Rop && d.state.stretchMode == HALFTONE);
    const uint32_t index = (op.rop >> 16) & 0xFF;
    // Declared after the snapshots, so it is destroyed first and the surfaces are unlocked while d
    // and s still exist.
    TwoSurfaces locks(*d.surface, a.hasSource && !given ? s.surface.get() : nullptr);
    Image source;
    const Image* src = given;
    // A copy or blend of another surface's pixels one to one reads them where they are.
    const Surface* direct = nullptr;
    POINT directShift{0, 0};  // source pixel = destination pixel + shift
    // Transparent is left out because it has to test each pixel against the key, and a mask
    // because it may choose another operation for each pixel.
    const bool copyOrBlend = (op.mode == Mode::Rop && !op.mask && index == 0xCC) || op.mode == Mode::Alpha;
    if (a.hasSource && !given) {
        Span sx = SpanOf(a.xs + s.offset.x, a.ws), sy = SpanOf(a.ys + s.offset.y, a.hs);
        if (sx.size == 0 || sy.size == 0) return true;
        // Only the relative direction counts: mirroring both source and destination cancels out.
        // The destination is then always written left to right and top to bottom.
        sx.flipped = sx.flipped != dx.flipped;
        sy.flipped = sy.flipped != dy.flipped;
        // Within one surface the rectangles may overlap, and writing would change pixels still to
        // be read, so that case goes through the buffer instead.
        if (copyOrBlend && s.surface != d.surface && !sx.flipped && !sy.flipped && sx.size == dx.size && sy.size == dy.size) {
            direct = s.surface.get();
            // For a source starting at 20 and a target at 100 the shift is -80, so destination
            // column 105 reads source column 25.
            directShift = POINT{sx.start - target.left, sy.start - target.top};
        } else {
            // The visible part relative to the target, as Resample expects it. The scale still
            // comes from the full sizes, so clipping does not move the sampled pixels.
            const RECT part{visible.left - target.left, visible.top - target.top, visible.right - target.left,
                            visible.bottom - target.top};
            source = Resample(*s.surface, sx, sy, dx.size, dy.size, part, smooth);
            src = &source;
        }
    }
    const bool opaque = d.surface->opaque;
    Canvas c{d.surface.get(), d.clip.get(), d.surface->Width(), d.surface->Height()};
    const Brush* brush = d.brush.get();
    const ptrdiff_t visibleWidth = visible.right - visible.left;
    const bool plainCopy = op.mode == Mode::Rop && !op.mask && index == 0xCC && src;
    const uint32_t opaqueBits = opaque ? 0xFF000000u : 0u;
    c.Runs(visible, [&](int y, int x0, int x1) {
        uint32_t* row = c.Row(y);
        if (direct) {
            const int sy0 = y + directShift.y;
            if (sy0 < 0 || sy0 >= direct->Height()) return;
            // Narrows the run to columns the source really has; destination pixels beyond them
            // keep their value, as invalid pixels do in the buffered path.
            const int lo = std::max(x0, -directShift.x), hi = std::min(x1, direct->Width() - directShift.x);
            if (lo >= hi) return;
            const uint32_t* from = direct->Row(sy0) + directShift.x;
            if (op.mode == Mode::Alpha) {
                BlendRun(from + lo, nullptr, row + lo, hi - lo, op.blend.SourceConstantAlpha,
                         (op.blend.AlphaFormat & AC_SRC_ALPHA) != 0, opaque);
            } else if (!opaque) {
                // A destination that is not opaque takes the stored alpha byte together with the
                // colour.
                std::memcpy(row + lo, from + lo, static_cast<size_t>(hi - lo) * 4);
            } else {
                CopyPixels(row + lo, from + lo, hi - lo, opaqueBits);
            }
            return;
        }
        // Resampled sources cover the visible part, given images and masks the whole destination.
        const ptrdiff_t fullBase = static_cast<ptrdiff_t>(y - target.top) * dx.size - target.left;
        // Chosen so that base + x is the buffer index. With visible.left 10 and a width of 20, the
        // third row has base 2 * 20 - 10 = 30, and column 12 reads index 42, its third pixel. In
        // the first row base can be negative, hence the signed type.
        const ptrdiff_t base = given ? fullBase : static_cast<ptrdiff_t>(y - visible.top) * visibleWidth - visible.left;
        if (plainCopy) {
            for (int x = x0; x < x1; ++x) {
                if (src->valid[base + x]) row[x] = src->px[base + x] | opaqueBits;
            }
            return;
        }
        if (op.mode == Mode::Alpha && src) {
            const uint32_t sca = op.blend.SourceConstantAlpha;
            const bool perPixel = (op.blend.AlphaFormat & AC_SRC_ALPHA) != 0;
            BlendRun(&src->px[base + x0], &src->valid[base + x0], row + x0, x1 - x0, sca, perPixel, opaque);
            return;
        }
        for (int x = x0; x < x1; ++x) {
            const size_t fi = static_cast<size_t>(fullBase + x);
            const size_t i = static_cast<size_t>(base + x);
            uint32_t& dst = row[x];
            // Applies to every operation that has a source: where the source has no pixel, the
            // destination stays as it is, even if the operation would also use the pattern.
            if (src && !src->valid[i]) continue;
            const uint32_t sp = src ? src->px[i] : 0;
            switch (op.mode) {
                case Mode::Transparent:
                    // Only the colour bits are compared, so the source's alpha byte never keeps a
                    // pixel from matching the key.
                    if ((sp & 0xFFFFFF) != op.key) dst = opaque ? (sp | 0xFF000000u) : sp;
                    break;
                case Mode::Alpha:
                    dst = Blend(sp, dst, op.blend.SourceConstantAlpha, (op.blend.AlphaFormat & AC_SRC_ALPHA) != 0, opaque);
                    break;
                case Mode::Rop: {
                    uint32_t idx = index;
                    // Pixels beyond the edge of the mask bitmap count as 0 and take backRop. The
                    // mask is indexed with fi because it covers the whole destination, not only
                    // the visible part.
                    if (op.mask) idx = op.mask->valid[fi] && op.mask->px[fi] ? index : (op.backRop & 0xFF);
                    if (idx == 0xCC) {  // SRCCOPY
                        dst = opaque ? (sp | 0xFF000000u) : sp;
                        break;
                    }
                    // Skipped rather than computed, because the general path below would set the
                    // alpha byte to 255.
                    if (idx == 0xAA) break;  // the destination as it is
                    uint32_t pp = 0;
                    if (UsesPattern(idx) && brush) {
                        // The pattern position is taken relative to the context's origin, so the
                        // pattern does not depend on where the blit's rectangle begins. Without a
                        // brush or a brush pixel, the pattern counts as 0, black.
                        if (!BrushPixel(*brush, d.state, x - d.origin.x, y - d.origin.y, &pp)) pp = 0;
                    }
                    // The operation works on colour only. The inversions in Rop3 also turn the
                    // alpha bits, so these are dropped and the result is made opaque.
                    dst = (Rop3(idx, pp, sp, dst) & 0xFFFFFFu) | 0xFF000000u;
                    break;
                }
            }
        }
    });
    return true;
}

// A 1 where the mask bitmap's pixel is not black, of the destination's size.
bool MaskImage(HBITMAP hbm, int xm, int ym, int w, int h, Image* out) {
    // The shared pointer keeps the surface alive after the table lock is released, even if the
    // bitmap is deleted meanwhile.
    std::shared_ptr<Surface> surface;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto bm = FindAsLocked<Bitmap>(hbm, OBJ_BITMAP);
        if (!bm) return false;
        surface = bm->surface;
    }
    SurfaceAccess access(*surface);
    *out = Resample(*surface, Span{xm, w, false}, Span{ym, h, false}, w, h, RECT{0, 0, w, h}, false);
    // Pixels outside the bitmap have px 0 already and remain 0, so they act as black.
    for (uint32_t& p : out->px) p = (p & 0xFFFFFF) ? 1 : 0;
    return true;
}

// The pixels of packed DIB rows (32, 24, 8, 4 or 1 bits with the info's colour table).
bool ReadDib(const void* bits, const BITMAPINFO* bmi, UINT usage, Image* out) {
    // Accepts uncompressed RGB data only and returns false for anything else before out is
    // touched. On success out holds the rows from the top, whichever way the DIB stores them. bits
    // must hold all rows of the header's height.
    if (!bits || !bmi || usage != DIB_RGB_COLORS || bmi->bmiHeader.biCompression != BI_RGB) return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight < -32767 || h.biHeight > 32767) return false;
    const int w = h.biWidth, hh = std::abs(h.biHeight);
    // DIB rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored in 16.
    const size_t pitch = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    out->width = w;
    out->height = hh;
    out->px.assign(static_cast<size_t>(w) * hh, 0);
    out->valid.assign(static_cast<size_t>(w) * hh, 1);
    const auto* base = static_cast<const uint8_t*>(bits);
    // A biClrUsed of 0 means the full table for the depth, such as 256 entries for 8 bits. An
    // index beyond the table gives black.
    const size_t colors = bpp <= 8 ? (h.biClrUsed ? h.biClrUsed : (size_t{1} << bpp)) : 0;
    for (int y = 0; y < hh; ++y) {
        // A positive height means the bottom row comes first, so the rows are turned over here; a
        // negative one means they already start at the top.
        const uint8_t* in = base + pitch * static_cast<size_t>(h.biHeight > 0 ? hh - 1 - y : y);
        uint32_t* o = out->px.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
                // Only this depth brings its own alpha byte, copied as it is; the others are made
                // opaque.
                case 32: std::memcpy(&o[x], in + 4 * x, 4); break;
                case 24: o[x] = 0xFF000000u | (uint32_t{in[3 * x + 2]} << 16) | (uint32_t{in[3 * x + 1]} << 8) | in[3 * x]; break;
                default: {
                    // Within a byte the leftmost pixel is in the highest bits: for 4 bits, x 0 is
                    // the upper half and x 1 the lower; for 1 bit, x 0 is bit 7.
                    unsigned idx = bpp == 8 ? in[x] : bpp == 4 ? (in[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (in[x / 8] >> (7 - x % 8)) & 1;
                    const RGBQUAD q = idx < colors ? bmi->bmiColors[idx] : RGBQUAD{0, 0, 0, 0};
                    o[x] = 0xFF000000u | (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
                    break;
                }
            }
        }
    }
    return true;
}

}  // namespace

}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    const uint32_t index = (rop >> 16) & 0xFF;
    // Whether a source is needed follows from the operation, so fills such as BLACKNESS work with
    // a null hdcSrc. The source takes the destination's size, so nothing is scaled.
    BlitArgs a{x, y, cx, cy, UsesSource(index), x1, y1, cx, cy};
    if (a.hasSource && !hdcSrc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BlitOp op;
    op.rop = rop;
    return Blit(hdc, hdcSrc, a, op) ? TRUE : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    const uint32_t index = (rop >> 16) & 0xFF;
    // There is no source context here, so an operation that depends on one is refused rather than
    // run with a made-up source.
    if (UsesSource(index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BlitOp op;
    op.rop = rop;
    return Blit(hdc, nullptr, BlitArgs{x, y, w, h}, op) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop) {
    const uint32_t index = (rop >> 16) & 0xFF;
    BlitArgs a{xDest, yDest, wDest, hDest, UsesSource(index), xSrc, ySrc, wSrc, hSrc};
    BlitOp op;
    op.rop = rop;
    return Blit(hdcDest, hdcSrc, a, op) ? TRUE : FALSE;
}

BOOL MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc, int ySrc, HBITMAP hbmMask,
             int xMask, int yMask, DWORD rop) {
    BlitOp op;
    // The top byte of a MaskBlt code holds the background operation and the bits below it the
    // foreground one. 0xAACC0020 copies the source where the mask is set (0xCC) and leaves the
    // destination elsewhere (0xAA).
    op.rop = rop & 0x00FFFFFF;
    op.backRop = (rop >> 24) & 0xFF;
    Image mask;
    if (hbmMask) {
        if (!MaskImage(hbmMask, xMask, yMask, width, height, &mask)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        op.mask = &mask;
    }
    const uint32_t index = (op.rop >> 16) & 0xFF;
    // The source is read if either operation needs it, since the mask may choose both within one
    // blit.
    BlitArgs a{xDest, yDest, width, height, UsesSource(index) || UsesSource(op.backRop), xSrc, ySrc, width, height};
    return Blit(hdcDest, hdcSrc, a, op) ? TRUE : FALSE;
}

BOOL TransparentBlt(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs, UINT key) {
    // Negative sizes are refused here, so this call never mirrors, unlike StretchBlt.
    if (wd < 0 || hd < 0 || ws < 0 || hs < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BlitOp op;
    op.mode = Mode::Transparent;
    op.key = Pixel(key) & 0xFFFFFF;
    return Blit(hdcDest, hdcSrc, BlitArgs{xd, yd, wd, hd, true, xs, ys, ws, hs}, op) ? TRUE : FALSE;
}

BOOL AlphaBlend(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs, BLENDFUNCTION ftn) {
    if (wd < 0 || hd < 0 || ws < 0 || hs < 0 || ftn.BlendOp != AC_SRC_OVER) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BlitOp op;
    op.mode = Mode::Alpha;
    op.blend = ftn;
    return Blit(hdcDest, hdcSrc, BlitArgs{xd, yd, wd, hd, true, xs, ys, ws, hs}, op) ? TRUE : FALSE;
}

// Turns the DIB into a temporary surface, scales it to the full destination and hands the result
// to Blit as given. For a bottom-up DIB of 100 rows, ys 10 with hs 20 becomes row 70 counted from
// the top.
int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    Image dib;
    if (!ReadDib(bits, bmi, usage, &dib)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The source rectangle counts rows from the bottom for bottom-up DIBs.
    if (bmi->bmiHeader.biHeight > 0) ys = dib.height - ys - hs;
    auto surface = std::make_shared<Surface>(dib.width, dib.height);
    // Cairo reports a failed allocation through the status of the surface, not through a null
    // pointer, so it is checked before any row is written.
    if (cairo_surface_status(surface->image) != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    for (int y = 0; y < dib.height; ++y)
        std::memcpy(surface->Row(y), dib.px.data() + static_cast<size_t>(y) * dib.width, static_cast<size_t>(dib.width) * 4);
    Snapshot d;
    if (!TakeSnapshot(hdc, &d)) return 0;
    const bool smooth = d.state.stretchMode == HALFTONE;
    // The context's offset is not added here because Blit adds it; doing both would move the image
    // twice.
    const Span dx = SpanOf(xd, wd), dy = SpanOf(yd, hd);
    Span sx = SpanOf(xs, ws), sy = SpanOf(ys, hs);
    if (dx.size == 0 || dy.size == 0 || sx.size == 0 || sy.size == 0) return 0;
    sx.flipped = sx.flipped != dx.flipped;
    sy.flipped = sy.flipped != dy.flipped;
    // Made for the whole destination, not only the visible part, because Blit indexes a given
    // image from the target's corner.
    const Image scaled = Resample(*surface, sx, sy, dx.size, dy.size, RECT{0, 0, dx.size, dy.size}, smooth);
    BlitOp op;
    op.rop = rop;
    // Mirroring is already done in scaled, so the normalised start and positive size are passed;
    // the original negative sizes would describe it a second time.
    if (!Blit(hdc, nullptr, BlitArgs{dx.start, dy.start, dx.size, dy.size, true, 0, 0, dx.size, dy.size}, op, &scaled)) return 0;
    // The result counts source rows, not the destination rows drawn.
    return sy.size;
}

namespace {

// Returns shared ownership, so the surface outlives the table lock and a deletion of the bitmap.
// On failure bits keeps the caller's value.
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP hbm, int* bits) {
    std::lock_guard<std::mutex> g(TableLock());
    auto bm = FindAsLocked<Bitmap>(hbm, OBJ_BITMAP);
    if (!bm) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (bits) *bits = bm->bits;
    return bm->surface;
}

}  // namespace

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage) {
    int stored = 32;
    auto surface = SurfaceOfBitmap(hbm, &stored);
    if (!surface || !bmi || usage != DIB_RGB_COLORS) return 0;
    SurfaceAccess access(*surface);
    const int w = surface->Width(), h = surface->Height();
    BITMAPINFOHEADER& hd = bmi->bmiHeader;
    // Without a buffer this is a query: the header is filled in and the height returned. A depth
    // given by the caller is kept, otherwise the bitmap's own is used, and the positive height
    // describes a bottom-up DIB.
    if (!bits) {
        const WORD want = hd.biBitCount ? hd.biBitCount : static_cast<WORD>(stored);
        hd.biWidth = w;
        hd.biHeight = h;
        hd.biPlanes = 1;
        hd.biBitCount = want;
        hd.biCompression = BI_RGB;
        hd.biSizeImage = static_cast<DWORD>(((static_cast<size_t>(w) * want + 31) / 32) * 4 * h);
        return h;
    }
    const int bpp = hd.biBitCount;
    // Rows are delivered only as 24 or 32 bits and in the bitmap's exact width; there is no
    // conversion to a colour table.
    if ((bpp != 32 && bpp != 24) || hd.biCompression != BI_RGB || hd.biWidth != w) return 0;
    const bool bottomUp = hd.biHeight > 0;
    const size_t pitch = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    const UINT total = static_cast<UINT>(h);
    if (start >= total) return 0;
    // Subtracting is possible only because start is known to be below total, and it avoids the
    // overflow that start + lines could have.
    lines = std::min(lines, total - start);
    auto* out = static_cast<uint8_t*>(bits);
    for (UINT i = 0; i < lines; ++i) {
        // Scan line start + i of the DIB: from the bottom when bottom-up.
        const int y = bottomUp ? h - 1 - static_cast<int>(start + i) : static_cast<int>(start + i);
        const uint32_t* row = surface->Row(y);
        // The first requested line goes to the beginning of the buffer, whatever start is.
        uint8_t* o = out + pitch * i;
        if (bpp == 32) {
            std::memcpy(o, row, static_cast<size_t>(w) * 4);
        } else {
            for (int x = 0; x < w; ++x) {
                o[3 * x] = row[x] & 0xff;
                o[3 * x + 1] = (row[x] >> 8) & 0xff;
                o[3 * x + 2] = (row[x] >> 16) & 0xff;
            }
        }
    }
    return static_cast<int>(lines);
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
    auto surface = SurfaceOfBitmap(hbm, nullptr);
    Image dib;
    if (!surface || !ReadDib(bits, bmi, usage, &dib)) return 0;
    SurfaceAccess access(*surface);
    // Only the common width is copied; columns of a wider bitmap beyond the DIB keep their pixels.
    const int w = std::min(surface->Width(), dib.width), h = surface->Height();
    const bool bottomUp = bmi->bmiHeader.biHeight > 0;
    int done = 0;
    for (UINT i = 0; i < lines && start + i < static_cast<UINT>(std::min(h, dib.height)); ++i) {
        const int line = static_cast<int>(start + i);
        const int y = bottomUp ? h - 1 - line : line;
        const int dibRow = bottomUp ? dib.height - 1 - line : line;
        std::memcpy(surface->Row(y), dib.px.data() + static_cast<size_t>(dibRow) * dib.width, static_cast<size_t>(w) * 4);
        ++done;
    }
    return done;
}

LONG GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID bits) {
    int stored = 32;
    auto surface = SurfaceOfBitmap(hbm, &stored);
    if (!surface || cb < 0) return 0;
    SurfaceAccess access(*surface);
    const int w = surface->Width(), h = surface->Height();
    const int bpp = stored >= 24 ? stored : 32;
    // Rows are padded to 2 bytes here, not to 4 as in a DIB: 3 pixels of 24 bits take 10 bytes
    // instead of 12.
    const size_t pitch = ((static_cast<size_t>(w) * bpp + 15) / 16) * 2;
    if (!bits) return static_cast<LONG>(pitch * h);
    auto* out = static_cast<uint8_t*>(bits);
    size_t done = 0;
    // Only whole rows are written: with a pitch of 10 and cb 25, two rows are copied and 20 is
    // returned. Rows start at the top.
    for (int y = 0; y < h && done + pitch <= static_cast<size_t>(cb); ++y, done += pitch) {
        const uint32_t* row = surface->Row(y);
        uint8_t* o = out + done;
        if (bpp == 32) {
            std::memcpy(o, row, static_cast<size_t>(w) * 4);
        } else {
            for (int x = 0; x < w; ++x) {
                o[3 * x] = row[x] & 0xff;
                o[3 * x + 1] = (row[x] >> 8) & 0xff;
                o[3 * x + 2] = (row[x] >> 16) & 0xff;
            }
        }
    }
    return static_cast<LONG>(done);
}

BOOL GetBitmapDimensionEx(HBITMAP hbm, LPSIZE size) {
    // The lookup serves only to refuse unknown handles; every bitmap found reports 0 by 0. size is
    // written on success alone.
    if (!size || !SurfaceOfBitmap(hbm, nullptr)) return FALSE;
    *size = SIZE{0, 0};
    return TRUE;
}
