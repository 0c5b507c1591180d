// Shape masks: cairo's rasterisation without anti-aliasing, and the kept masks of round shapes.
#include "Platform/Gdi/Masks.h"

#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

namespace vemo::platform::gdi::detail {

// Draws the path that build adds into an 8-bit alpha surface the size of limit, then copies the
// bytes out. An empty limit gives a mask with no bytes, and a failed surface also zeroes the box,
// so a loop over the box reads nothing.
Mask Rasterize(const RECT& limit, const std::function<void(cairo_t*)>& build, bool fill, bool winding,
               const StrokeStyle& stroke) {
    Mask m;
    m.box = limit;
    const int w = m.box.right - m.box.left, h = m.box.bottom - m.box.top;
    if (w <= 0 || h <= 0) return m;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        m.box = RECT{0, 0, 0, 0};
        return m;
    }
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Moves the corner of limit to surface pixel (0, 0), so build can use its own coordinates:
    // with left = -3, x = 0 lands in column 3.
    cairo_translate(cr, -m.box.left, -m.box.top);
    build(cr);
    if (fill) {
        cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, stroke.width);
        cairo_set_line_cap(cr, stroke.cap);
        cairo_set_line_join(cr, stroke.join);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    // cairo pads its rows, so the stride can exceed w and has to travel with the bytes.
    m.stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    // The bytes belong to the surface and must be copied before it is destroyed.
    m.alpha.assign(data, data + static_cast<size_t>(m.stride) * h);
    cairo_surface_destroy(s);
    return m;
}

void RoundedPath(cairo_t* cr, double l, double t, double r, double b, double rx, double ry) {
    // Radii stop at half the side so that opposite corners at most meet: a 10 x 6 box with radii 8
    // gets 5 and 3, an ellipse.
    rx = std::min(rx, (r - l) / 2);
    ry = std::min(ry, (b - t) / 2);
    // A zero radius would make the scale below singular and put the cairo context in an error
    // state.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    // Each corner is a quarter of the unit circle scaled to the radii. The restore keeps that
    // scale away from the next corner and from the pen of a later stroke.
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // Clockwise from the top right; cairo_arc joins each arc to the previous one with a line,
    // which makes the straight sides.
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

namespace {

// Masks kept: at most this many, each of a shape (with its margin) of at most this many pixels.
constexpr size_t kKeptMasks = 512;
constexpr long kLargestKept = 512L * 512L;

// Holds each argument that can change the mask. Doubles compare exactly, so radii that differ in
// the last bit get separate masks.
struct RoundKey {
    int w, h;
    double rx, ry;
    bool stroke;
    double width, inset;
    int cap, join;
    bool operator==(const RoundKey& o) const {
        return w == o.w && h == o.h && rx == o.rx && ry == o.ry && stroke == o.stroke && width == o.width &&
               inset == o.inset && cap == o.cap && join == o.join;
    }
};
struct RoundKeyHash {
    size_t operator()(const RoundKey& k) const {
        size_t h = std::hash<int>()(k.w) * 31 + std::hash<int>()(k.h);
        h = h * 31 + std::hash<double>()(k.rx);
        h = h * 31 + std::hash<double>()(k.ry);
        h = h * 31 + std::hash<double>()(k.width) + (k.stroke ? 7 : 0);
        return h * 31 + std::hash<double>()(k.inset) + static_cast<size_t>(k.cap * 5 + k.join);
    }
};

// A least recently used cache: index points at nodes of order, whose iterators survive splicing.
// Both change together under lock.
struct KeptMasks {
    std::mutex lock;
    std::list<std::pair<RoundKey, std::shared_ptr<const MaskRuns>>> order;  // most recent first
    std::unordered_map<RoundKey, decltype(order)::iterator, RoundKeyHash> index;
};

// Never destroyed, so it stays usable while other statics are being torn down.
KeptMasks& Kept() {
    static KeptMasks* k = new KeptMasks;
    return *k;
}

}  // namespace

std::shared_ptr<const MaskRuns> RoundMask(int w, int h, double rx, double ry, const StrokeStyle* stroke, double inset) {
    // The margin the rasterisation is made with; the shape sets no pixel in it.
    const int pad = (stroke ? static_cast<int>(std::ceil(stroke->width)) : 1) + 1;
    // For a filled shape pad is 2, so (w + 5) * (h + 5) is compared with 262144: 507 x 507 is
    // still kept, 508 x 508 is not.
    if (w <= 0 || h <= 0 || static_cast<long>(w + 2 * pad + 1) * (h + 2 * pad + 1) > kLargestKept) return nullptr;
    const RoundKey key{w,
                       h,
                       rx,
                       ry,
                       stroke != nullptr,
                       stroke ? stroke->width : 0,
                       inset,
                       stroke ? static_cast<int>(stroke->cap) : 0,
                       stroke ? static_cast<int>(stroke->join) : 0};
    KeptMasks& kept = Kept();
    {
        std::lock_guard<std::mutex> g(kept.lock);
        const auto it = kept.index.find(key);
        if (it != kept.index.end()) {
            kept.order.splice(kept.order.begin(), kept.order, it->second);
            return it->second->second;
        }
    }
    // Rasterised as the shape is at (0, 0), with its margin.
    const RECT limit{-pad, -pad, w + pad + 1, h + pad + 1};
    // Runs without the lock, so a slow drawing does not hold up other threads; the price is the
    // second lookup below.
    const Mask m = Rasterize(
        limit,
        [&](cairo_t* cr) {
            // The radii shrink with the inset to keep the corners concentric: 8 with inset 1
            // becomes 7.
            if (stroke) RoundedPath(cr, inset, inset, w - inset, h - inset, std::max(0.0, rx - inset), std::max(0.0, ry - inset));
            else RoundedPath(cr, 0, 0, w, h, rx, ry);
        },
        !stroke, true, stroke ? *stroke : StrokeStyle{});
    auto runs = std::make_shared<MaskRuns>();
    for (int y = m.box.top; y < m.box.bottom; ++y) {
        const uint8_t* a = m.alpha.data() + static_cast<size_t>(y - m.box.top) * m.stride;
        for (int x = m.box.left; x < m.box.right;) {
            if (a[x - m.box.left] < 128) {
                ++x;
                continue;
            }
            // Runs are half open: bytes 0, 255, 255, 0 starting at x = -2 give the run -1 to 1.
            const int from = x;
            while (x < m.box.right && a[x - m.box.left] >= 128) ++x;
            runs->runs.push_back(MaskRuns::Run{y, from, x});
        }
    }
    std::lock_guard<std::mutex> g(kept.lock);
    const auto it = kept.index.find(key);
    // Another thread may have stored the same key meanwhile. A second node for it would, once
    // evicted, take the index entry of the other with it.
    if (it != kept.index.end()) return it->second->second;
    kept.order.emplace_front(key, runs);
    kept.index[key] = kept.order.begin();
    if (kept.order.size() > kKeptMasks) {
        // The index entry goes first because its key is read from the node that pop_back destroys.
        // One insertion needs at most one eviction, and callers holding the mask keep it alive.
        kept.index.erase(kept.order.back().first);
        kept.order.pop_back();
    }
    return runs;
}

void ForgetRoundMasks() {
    KeptMasks& kept = Kept();
    std::lock_guard<std::mutex> g(kept.lock);
    kept.index.clear();
    kept.order.clear();
}

}  // namespace vemo::platform::gdi::detail
