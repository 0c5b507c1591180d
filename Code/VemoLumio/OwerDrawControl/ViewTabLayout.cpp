/*
 * Places the strip's parts by arithmetic alone, working in spans along and across the strip so
 * that one computation serves both orientations. Layout first cuts the scroll buttons off the
 * area, then settles the tab lengths, then lays the tabs end to end and clamps the offset.
 * ShownRect and EnsureVisibleOffset read that result beside the input it came from, so both must
 * hold the same tabs in the same order. Nothing is kept between calls; the scroll offset comes in
 * with the input and goes out with the result.
 */
#include "Code/VemoLumio/OwerDrawControl/ViewTabLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Platform/Gdi/Gdi.h"

namespace OwerDrawControl::ViewTabLayout {
namespace {

bool Vertical(DWORD style) { return (style & kStyleVertical) != 0; }

// A rectangle seen along the strip: `lo`..`hi` along the tabs, `across0`..`across1` across.
struct Span {
    int lo, hi, across0, across1;
};

Span ToSpan(const RECT& rc, bool vertical) {
    return vertical ? Span{rc.top, rc.bottom, rc.left, rc.right} : Span{rc.left, rc.right, rc.top, rc.bottom};
}

RECT FromSpan(const Span& s, bool vertical) {
    return vertical ? RECT{s.across0, s.lo, s.across1, s.hi} : RECT{s.lo, s.across0, s.hi, s.across1};
}

}  // namespace

bool HasOwnClose(DWORD style, bool pinned) {
    return (style & kStyleCloseEach) != 0 && !(pinned && (style & kStylePinnedNoClose) != 0);
}

// With the default metrics a 50 px text gives 10 + 50 + 8 + 10 = 78; a 16 px image makes it 94, an
// own close button 111. `index` must be in range.
int NaturalLength(const Input& in, int index) {
    const TabInput& tab = in.tabs[static_cast<size_t>(index)];
    const Metrics& m = in.metrics;
    int length = m.endMargin + std::max(0, tab.textExtent) + 2 * m.textSpacing + m.endMargin;
    if (tab.hasImage) length += in.imageExtent;
    if (HasOwnClose(in.style, tab.pinned)) length += kOwnCloseRoom;
    return length;
}

Result Layout(const Input& in) {
    const bool vertical = Vertical(in.style);
    const bool otherEdge = (in.style & kStyleOtherEdge) != 0;
    Result r;
    Span area = ToSpan(in.client, vertical);
    if (!(vertical && otherEdge)) {
        area.lo += 2;
        area.hi -= 2;
    }

    if (in.style & kStyleScroll) {
        Span outer{}, inner{};
        if (!vertical) {
            // On a strip 24 px high, top = (0 + 1 + 24 - 2 - 15) / 2 = 4.
            const int top = (area.across0 + 1 + area.across1 - 2 - kButtonSize) / 2;
            outer = {area.hi - 2 - kButtonSize, area.hi - 2, top, top + kButtonSize};
        } else {
            const int left0 = otherEdge ? area.across0 : area.across0 + 2;
            const int right0 = otherEdge ? area.across1 - 3 : area.across1 - 1;
            const int left = (left0 + right0 - kButtonSize) / 2;
            const int end = area.hi - (otherEdge ? 3 : 2);
            outer = {end - kButtonSize, end, left, left + kButtonSize};
        }
        inner = {outer.lo - kButtonSize, outer.lo, outer.across0, outer.across1};
        r.scrollOuter = FromSpan(outer, vertical);
        r.scrollInner = FromSpan(inner, vertical);
        // The tabs' area ends where the inner button begins: a 300 px wide client leaves 2..266
        // for them.
        area.hi = inner.lo;
    }
    r.area = FromSpan(area, vertical);

    const int n = static_cast<int>(in.tabs.size());
    std::vector<int> lengths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) lengths[static_cast<size_t>(i)] = NaturalLength(in, i);

    const Metrics& m = in.metrics;
    const int room = area.hi - area.lo - 2 * m.indent;
    const int total = std::accumulate(lengths.begin(), lengths.end(), 0);
    if (!(in.style & kStyleScroll) && n > 0 && total > room) {
        const int least = m.LeastTab();
        const bool hasSelected = in.selected >= 0 && in.selected < n;
        const int others = hasSelected ? n - 1 : n;
        const int left = hasSelected ? room - lengths[static_cast<size_t>(in.selected)] : room;
        if (others > 0 && left >= least * others) {
            const int othersSum = total - (hasSelected ? lengths[static_cast<size_t>(in.selected)] : 0);
            std::vector<int> scaled = lengths;
            int narrowest = left;
            for (int i = 0; i < n; ++i) {
                if (i == in.selected) continue;
                int& len = scaled[static_cast<size_t>(i)];
                // With 186 px left for tabs of 150 and 100, they become 112 and 74. The divisor
                // cannot be 0 here, as the others' sum exceeds `left`.
                len = static_cast<int>(std::lround(static_cast<double>(len) * left / othersSum));
                narrowest = std::min(narrowest, len);
            }
            // Scaling 300 and 40 into 100 px would give 88 and 12, so both get 50; the test on
            // `left` above guarantees that this share is at least `least`.
            if (narrowest < least)
                for (int i = 0; i < n; ++i)
                    if (i != in.selected) scaled[static_cast<size_t>(i)] = left / others;
            lengths = scaled;
        } else {
            // Also reached by a lone selected tab wider than the room, which is cut to it.
            std::fill(lengths.begin(), lengths.end(), std::max(0, room / n));
        }
    }

    int pos = area.lo + m.indent;
    r.tabs.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int len = lengths[static_cast<size_t>(i)];
        r.tabs.push_back(FromSpan({pos, pos + len, area.across0, area.across1}, vertical));
        pos += len;
    }

    r.scrollOffset = 0;
    if ((in.style & kStyleScroll) && n > 0) {
        int offset = in.scrollOffset;
        const int lastEnd = pos;
        // With the area ending at 266 and the last tab at 400, an offset of -200 is pulled back to
        // -139. When all tabs fit the sum turns positive, and the next line makes it 0.
        if (lastEnd + offset < area.hi - m.indent) offset = area.hi - m.indent - lastEnd;
        offset = std::min(offset, 0);
        r.scrollOffset = offset;
        r.hiddenBefore = offset < 0;
        r.hiddenAfter = lastEnd + offset > area.hi;
    }
    return r;
}

RECT ShownRect(const Input& in, const Result& r, int index) {
    RECT rc = r.tabs[static_cast<size_t>(index)];
    if ((in.style & kStyleScroll) && !in.tabs[static_cast<size_t>(index)].pinned) {
        if (Vertical(in.style))
            OffsetRect(&rc, 0, r.scrollOffset);
        else
            OffsetRect(&rc, r.scrollOffset, 0);
    }
    return rc;
}

int EnsureVisibleOffset(const Input& in, const Result& r, int index) {
    if (!(in.style & kStyleScroll) || index < 0 || index >= static_cast<int>(r.tabs.size())) return r.scrollOffset;
    if (in.tabs[static_cast<size_t>(index)].pinned) return r.scrollOffset;
    const bool vertical = Vertical(in.style);
    const Span area = ToSpan(r.area, vertical);
    // Scrolled tabs become visible only past the indent and the end of the last pinned tab.
    int visibleStart = area.lo + in.metrics.indent;
    for (size_t i = 0; i < r.tabs.size(); ++i)
        if (in.tabs[i].pinned) visibleStart = std::max(visibleStart, ToSpan(r.tabs[i], vertical).hi);
    const Span shown = ToSpan(ShownRect(in, r, index), vertical);
    int offset = r.scrollOffset;
    // The slack brings part of the neighbouring tab into view too: a tab starting 37 px too early
    // moves the offset by 117. A tab too long for both ends is aligned by its start.
    if (shown.lo < visibleStart)
        offset += visibleStart - shown.lo + kEnsureVisibleSlack;
    else if (shown.hi > area.hi)
        offset -= shown.hi - area.hi + kEnsureVisibleSlack;
    return std::min(offset, 0);
}

COLORREF DarkenGrey(COLORREF grey) {
    const int c[3] = {GetRValue(grey), GetGValue(grey), GetBValue(grey)};
    const int most = std::max({c[0], c[1], c[2]});
    int out[3];
    // A grey of 109 becomes 109 - 43 = 66. The division runs only when some channel exceeds 42, so
    // `most` is not 0.
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] > 42 ? c[i] - static_cast<int>(std::lround(c[i] * 43.0 / most)) : c[i] / 2;
    return RGB(out[0], out[1], out[2]);
}

}  // namespace OwerDrawControl::ViewTabLayout
