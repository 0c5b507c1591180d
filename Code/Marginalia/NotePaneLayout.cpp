// The page-note pane's layout and painting: note windows level with their anchors on the
// shown pages, fitted into each page's band, and the bands, frames and connectors drawn into
// the pane's double buffer (Code/Marginalia/NotePaneLayout.h, Code/Marginalia/NotePane.h).

#include "Code/Marginalia/NotePaneLayout.h"

#include <algorithm>
#include <cmath>

#include "Code/Marginalia/NotePane.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/Window.h"

namespace note_pane {

// Places note windows beside the shown pages and paints the pane behind them. LayoutNotes walks
// the pages, takes an item for each live entry, proposes a rectangle level with its anchor and
// hands the page's items to ArrangePageItems. That lets ArrangeBand settle the rectangles as plain
// arithmetic and then moves the windows. DoPaint works from what the last layout left behind
// (bands, items in use, anchors), so its picture is right only after LayoutNotes has run for the
// current scroll position and zoom.
int UsableZoom(int zoom) { return std::clamp(zoom, 10, 800); }

namespace {

int Height(const RECT& r) { return r.bottom - r.top; }

void MoveTo(RECT& r, int top) {
    const int h = Height(r);
    r.top = top;
    r.bottom = top + h;
}

}  // namespace

// The side insets grow at half the rate of the zoom. At zoom 200 s is 2 and f is 1.5, giving left
// 30, right 6, top 40, lift 30 and collapsed 64; at zoom 50 f is 0.75 and left 15, right 3.
Insets InsetsFor(int zoom) {
    const float s = static_cast<float>(UsableZoom(zoom)) / 100.0f;
    const float f = (s - 1.0f) * 0.5f + 1.0f;
    Insets i;
    i.left = static_cast<int>(f * kLeftInset);
    i.right = static_cast<int>(f * kRightInset);
    i.top = static_cast<int>(s * kTopInset);
    i.lift = static_cast<int>(s * kAnchorLift);
    i.collapsed = static_cast<int>(s * kCollapsedHeight);
    return i;
}

// The boxes are not sorted, so the caller passes them in the order they are to stand. An empty
// list returns at once; the later n - 1 and division by n rely on that.
void ArrangeBand(std::vector<BandBox>& boxes, const RECT& band, int zoom) {
    const size_t n = boxes.size();
    if (!n) return;
    const float s = static_cast<float>(static_cast<double>(UsableZoom(zoom)) / 100.0);
    const int c = static_cast<int>(s * kCollapsedHeight);
    const int available = band.bottom - band.top;
    std::vector<int> h(n);
    std::vector<RECT> r(n);
    long long total = 0;
    for (size_t i = 0; i < n; ++i) {
        h[i] = boxes[i].pageReady ? static_cast<int>(static_cast<float>(boxes[i].contentHeight) * s) : c;
        r[i] = boxes[i].rect;
        r[i].bottom = r[i].top + h[i];
        total += h[i];
    }
    std::vector<size_t> clipped;
    // Example at zoom 100: a band of 200 and heights 100, 40 and 90 need 230 plus two gaps, 240,
    // and do not fit. The average is 205 / 3 = 68 less the gap, 63; the added gap makes up for the
    // last box having none below it.
    if (total + kGap * static_cast<long long>(n - 1) > available) {
        int avg = static_cast<int>(static_cast<double>(available + kGap) / static_cast<double>(n)) - kGap;
        int offset = 0, unit = 0;
        if (avg < static_cast<int>(s * kMinAverageHeight)) {
            if (avg < c) {
                // k is how many collapsed boxes fit; offset pushes the stack down so that the k-th
                // ends at the band's bottom. A band of 100 with five boxes at zoom 100 gives k =
                // 105 / 37 = 2 and offset 105 - 10 - 64 = 31: boxes at 31 to 63 and 68 to 100, the
                // third at 105 and not shown.
                const int k = static_cast<int>((available + kGap) / (s * kCollapsedHeight + kGap));
                offset = available + kGap - kGap * k - static_cast<int>(k * (s * kCollapsedHeight));
            }
            unit = kCollapsedHeight;
        } else {
            // Rounds the unscaled average down to a multiple of 16: 63 gives 47 * -0.0625 = -2.94,
            // cut to -2, so 16 * 3 = 48.
            unit = static_cast<int>(kHeightStep * (1 - std::trunc((avg / static_cast<double>(s) - kHeightStep) * -0.0625)));
        }
        const int cap = static_cast<int>(unit * s);
        int remaining = available - offset;
        for (size_t i = 0; i < n; ++i) {
            if (h[i] > cap) {
                r[i].bottom = r[i].top + cap;
                remaining -= cap + kGap;
                clipped.push_back(i);
            } else {
                remaining -= h[i] + kGap;
            }
        }
        remaining += kGap;
        const float step = s * kHeightStep;
        const int q = static_cast<int>(step);
        // Earlier boxes are served first, and j stays put after an erase because the next clipped
        // box moves into its place. In the example 54 is left over: the first box needs 52 and
        // gets its full 100, the remaining 2 is less than a step, and the third box stays at 48.
        for (size_t j = 0; q > 0 && j < clipped.size() && remaining >= q;) {
            const size_t i = clipped[j];
            if (h[i] - cap <= remaining) {
                r[i].bottom = r[i].top + h[i];
                remaining -= h[i] - cap;
                clipped.erase(clipped.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                // Growth comes in whole steps: 54 left with 60 wanted gives 3 * 16 = 48. The box
                // is still short of its full height and stays in clipped.
                const int grow = static_cast<int>(static_cast<int>(remaining / step) * step);
                r[i].bottom += grow;
                remaining -= grow;
                ++j;
            }
        }
        int top = band.top + offset;
        for (size_t i = 0; i < n; ++i) {
            MoveTo(r[i], top);
            top = r[i].bottom + kGap;
        }
    } else {
        // The downward pass has to come first. In a band from 0 to 200, two boxes of 40 at 150 and
        // 160 go to 150 and 195; the last is then pulled back to 160, which forces the first up to
        // 115.
        for (size_t i = 1; i < n; ++i)
            if (r[i].top < r[i - 1].bottom + kGap) MoveTo(r[i], r[i - 1].bottom + kGap);
        if (r[n - 1].bottom > band.bottom) MoveTo(r[n - 1], band.bottom - Height(r[n - 1]));
        for (size_t i = n - 1; i-- > 0;)
            if (r[i].bottom + kGap > r[i + 1].top) MoveTo(r[i], r[i + 1].top - kGap - Height(r[i]));
    }
    for (size_t i = 0; i < n; ++i) {
        boxes[i].clipped = std::find(clipped.begin(), clipped.end(), i) != clipped.end();
        boxes[i].shown = !(r[i].top > band.bottom);
        // Undoes the zoom, as contentHeight is unscaled too: a window 96 high at zoom 200 is told
        // 48 - 16 = 32.
        boxes[i].toldHeight = static_cast<int>(Height(r[i]) / s) - kHeightStep;
        boxes[i].rect = r[i];
    }
}

}  // namespace note_pane

using namespace note_pane;

namespace {

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT ClientRectOf(HWND child, HWND parent) {
    RECT rc{};
    GetWindowRect(child, &rc);
    POINT a{rc.left, rc.top}, z{rc.right, rc.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &z);
    return RECT{a.x, a.y, z.x, z.y};
}

}  // namespace

// Picks the first spare whose page is ready or that already holds this note. Those passed over
// return to the front in their old order, so the next call meets them first again. A new item is
// in neither list, and the caller must add it to m_inUse or lose it.
CNoteItem* CNotePane::TakeItem(const std::wstring& posId) {
    std::vector<CNoteItem*> aside;
    CNoteItem* taken = nullptr;
    while (!m_spare.empty() && !taken) {
        CNoteItem* item = m_spare.front();
        m_spare.erase(m_spare.begin());
        if (item->pageReady || item->note.sPosID == posId) taken = item;
        else aside.push_back(item);
    }
    m_spare.insert(m_spare.begin(), aside.begin(), aside.end());
    if (!taken) {
        taken = new CNoteItem;
        taken->folderCallback = [this](std::wstring& out) { GetNoteRootPath(out); };
        ++m_created;
    }
    return taken;
}

void CNotePane::LayoutNotes() {
    // m_inLayout stops a nested call from rebuilding the lists while they are being walked.
    // Nothing returns between setting and clearing it; a new early exit would have to clear it
    // too, or no later layout would run.
    if (!m_reader || !m_hWnd || !IsWindowVisible(m_hWnd) || m_inLayout) return;
    m_inLayout = 1;
    const Insets in = InsetsFor(m_zoom);
    const float s = static_cast<float>(UsableZoom(m_zoom)) / 100.0f;
    m_byId.clear();
    // Items are handed out afresh below and may come to show another note, so the selection is
    // carried over by id. If its note is on no shown page the id is kept, and the selection
    // returns with the page.
    if (m_selected) m_selectedPos = m_selected->note.sPosID;
    m_selected = nullptr;
    m_spare.insert(m_spare.end(), m_inUse.begin(), m_inUse.end());
    m_inUse.clear();
    m_bands.clear();
    RECT client{};
    GetClientRect(m_hWnd, &client);
    m_pending.clear();
    for (int p = m_firstPage; p <= m_lastPage && p > 0; ++p) {
        RECT page{};
        if (!m_reader.PageRect(p, &page)) continue;
        const int top = page.top - m_vOffset, bottom = page.bottom - m_vOffset;
        if (!(bottom > client.top && top < client.bottom)) continue;
        m_bands[p] = RECT{client.left, top, client.right, bottom};
        const RECT band{client.left + in.left, top + in.top, client.right - in.right, bottom - kBottomInset};
        auto set = m_entries.pages.find(p);
        if (set == m_entries.pages.end()) continue;
        const RECT* previous = nullptr;
        RECT last{};
        std::vector<PlacedItem> items;
        for (const NoteStruct& entry : set->second) {
            if (entry.bRecycled) continue;
            IDispatch* object = FindReaderObject(entry.sPosID);
            RECT shape{};
            if (!object || !m_reader.ScreenBounds(object, &shape)) continue;
            CNoteItem* item = TakeItem(entry.sPosID);
            m_inUse.push_back(item);
            m_byId[entry.sPosID] = item;
            // An object without area still gets an item and room in the band, but ArrangePageItems
            // keeps its window hidden.
            const bool hidden = Empty(shape);
            int itemTop = band.top;
            if (!hidden) {
                POINT corner{shape.right, shape.bottom};
                ScreenToClient(m_hWnd, &corner);
                // The anchor is no part of an entry's order.
                const_cast<NoteStruct&>(entry).ptAnchor = corner;
                itemTop = corner.y - in.lift;
            }
            item->anchor = entry.ptAnchor;
            if (previous && itemTop <= previous->bottom) itemTop = previous->bottom + kGap;
            if (item->note.sTitle != entry.sTitle) item->note.sTitle = entry.sTitle;
            if (item->note.sContent != entry.sContent) item->note.sContent = entry.sContent;
            item->page = p;
            int itemBottom = 0;
            // A different id means the item is new or last held another note. A new one has its
            // window created at collapsed height; a reused one has a ready page, as TakeItem
            // checked, and just loads the note.
            if (item->note.sPosID != entry.sPosID) {
                item->note = entry;
                if (!item->Window()) {
                    itemBottom = itemTop + static_cast<int>(s * kCollapsedHeight);
                    item->Create(m_hWnd, RECT{band.left, itemTop, band.right, itemBottom});
                    if (!item->pageReady) m_pending.push_back(item);
                } else {
                    m_reloading = 1;
                    item->LoadNote();
                    m_reloading = 0;
                    itemBottom = itemTop + static_cast<int>(item->GetContentHeight() * s);
                }
            } else {
                const int height = item->pageReady ? item->GetContentHeight() : kCollapsedHeight;
                if (!item->pageReady) m_pending.push_back(item);
                itemBottom = itemTop + static_cast<int>(height * s);
                if (itemBottom > band.bottom) {
                    itemTop -= itemBottom - band.bottom;
                    itemBottom = band.bottom;
                }
            }
            // Where the window stands now: the band fits it in and moves it once.
            last = RECT{band.left, itemTop, band.right, itemBottom};
            previous = &last;
            items.push_back(PlacedItem{item, last, hidden});
            if (entry.sPosID == m_selectedPos) m_selected = item;
        }
        if (!items.empty()) ArrangePageItems(items, band);
    }
    for (CNoteItem* item : m_spare)
        if (item->Window()) ShowWindow(item->Window(), SW_HIDE);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    m_inLayout = 0;
}

void CNotePane::ArrangePageItems(const std::vector<PlacedItem>& items, const RECT& band) {
    std::vector<BandBox> boxes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        CNoteItem* item = items[i].item;
        boxes[i].pageReady = item->pageReady != 0;
        boxes[i].contentHeight = item->pageReady ? item->GetContentHeight() : 0;
        boxes[i].rect = items[i].rect;
    }
    ArrangeBand(boxes, band, m_zoom);
    for (size_t i = 0; i < items.size(); ++i) {
        CNoteItem* item = items[i].item;
        item->clipped = boxes[i].clipped ? 1 : 0;
        HWND w = item->Window();
        if (!w) continue;
        const RECT& r = boxes[i].rect;
        // Told before the comparison below, because the height for the content can change while
        // the window's rectangle stays the same.
        item->AdjustContent(boxes[i].toldHeight);
        const bool show = boxes[i].shown && !items[i].hidden;
        const RECT now = ClientRectOf(w, m_hWnd);
        if (now.left == r.left && now.top == r.top && now.right == r.right && now.bottom == r.bottom &&
            (IsWindowVisible(w) != FALSE) == show)
            continue;
        SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
}

void CNotePane::DoPaint(HDC dc) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The ground, then the bands of the shown pages over it. Bands run the pane's width, so the
    // ground is filled only in the rows no band covers.
    std::vector<RECT> bands;
    if (m_reader)
        for (int p = m_firstPage; p <= m_lastPage && p > 0; ++p)
            if (auto it = m_bands.find(p); it != m_bands.end() && !Empty(it->second)) bands.push_back(it->second);
    // The sweep below needs the bands by rising top. With a client height of 500 and bands 20 to
    // 200 and 210 to 600 it fills 0 to 20 and 200 to 210; y ends at 600, so no rest remains.
    std::sort(bands.begin(), bands.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    HBRUSH ground = CreateSolidBrush(RGB(204, 200, 184));
    int y = client.top;
    for (const RECT& b : bands) {
        if (b.top > y) {
            const RECT gap{client.left, y, client.right, std::min<LONG>(b.top, client.bottom)};
            if (!Empty(gap)) FillRect(dc, &gap, ground);
        }
        y = std::max<int>(y, b.bottom);
    }
    if (y < client.bottom) {
        const RECT rest{client.left, y, client.right, client.bottom};
        FillRect(dc, &rest, ground);
    }
    DeleteObject(ground);
    if (!m_reader) return;
    HBRUSH bandBrush = CreateSolidBrush(RGB(244, 244, 244));
    for (const RECT& b : bands) FillRect(dc, &b, bandBrush);
    DeleteObject(bandBrush);
    if (m_inUse.empty()) return;
    HPEN frame = CreatePen(PS_SOLID, 1, RGB(255, 162, 162));
    HPEN connector = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    HPEN selected = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, frame);
    // The frame's inside is white; the note window covers all of it but the margin of 1 or 2
    // pixels around the window, which is filled alone.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (CNoteItem* item : m_inUse) {
        HWND w = item->Window();
        if (!w || !IsWindowVisible(w)) break;
        const RECT inside = ClientRectOf(w, m_hWnd);
        const bool isSelected = item == m_selected;
        // RoundRect leaves out the right and bottom edges, so around a window from 100 to 300 the
        // thin frame runs at 98 and 301, one white pixel off on either side. The selected pen is 2
        // wide and straddles its line, hence the smaller distance.
        const int out = isSelected ? 1 : 2;
        const RECT r{inside.left - out, inside.top - out, inside.right + 2, inside.bottom + 2};
        const RECT margins[4] = {{r.left, r.top, r.right, inside.top},
                                 {r.left, inside.bottom, r.right, r.bottom},
                                 {r.left, inside.top, inside.left, inside.bottom},
                                 {inside.right, inside.top, r.right, inside.bottom}};
        for (const RECT& m : margins)
            if (!Empty(m)) FillRect(dc, &m, white);
        SelectObject(dc, isSelected ? selected : frame);
        RoundRect(dc, r.left, r.top, r.right, r.bottom, 6, 6);
        SelectObject(dc, isSelected ? selected : connector);
        MoveToEx(dc, r.left, r.top + 8, nullptr);
        LineTo(dc, 0, item->anchor.y);
    }
    // The pens must be out of the device context before they are deleted; the stock brushes are
    // not deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(frame);
    DeleteObject(connector);
    DeleteObject(selected);
}
