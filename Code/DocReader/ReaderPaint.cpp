// The reader view's painting: the pages on the grey ground, each drawn by the engine's image
// codec (a page that cannot be drawn as an error page in its place), and over them the marks,
// the selection, the picture frame, the mark being drawn and the bookmark ribbons.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "Code/DocReader/ReaderView.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Leafscan/Pixmill.h"
#include "Platform/Window/WindowFunctions.h"

namespace docreader {

// The bitmaps go before the repaint is asked for, so the next Paint finds nothing in the cache and
// asks the drawer for the shown pages anew. FALSE leaves the background alone, since Paint fills
// the ground itself.
void ReaderView::Redraw() {
    DropCache();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

// Forgets what is drawn and what is asked, but leaves m_awaited alone: a wait already begun is
// ended by TakeDrawn when its answer comes, or by Close. Clearing it here would leave a
// BeginPendingPaint without its EndPendingPaint.
void ReaderView::DropCache() {
    // The cache owns its bitmaps. An entry with a null bitmap is a page that could not be drawn,
    // and dropping it gives that page another try.
    for (auto& [page, d] : m_cache)
        if (d.bmp) DeleteObject(d.bmp);
    m_cache.clear();
    m_asked.clear();
    RetainAsked();
}

// With page 10 current, pages 6 to 14 are kept. The second test matters at a small zoom, when
// pages farther away than four are on the screen too.
bool ReaderView::Wanted(int page) const {
    if (std::abs(page - m_current) <= 4) return true;
    int first = 0, last = 0;
    return ShownPages(&first, &last) && page >= first && page <= last;
}

// Compares the whole request and not just the page, so a request for the same page at an earlier
// scale or paper colour is let go as well.
void ReaderView::RetainAsked() {
    if (m_drawer)
        m_drawer->Retain([this](const PageDrawer::Request& r) {
            auto it = m_asked.find(r.page);
            return it != m_asked.end() && it->second == r;
        });
}

// Needs a drawer; the callers see to that. The new request replaces an earlier one for the page,
// whose answer then no longer matches in TakeDrawn. Only a shown page begins a paint wait, so
// drawing ahead holds nobody up.
void ReaderView::Ask(int page, double scale, bool shown) {
    const PageDrawer::Request r{page, scale, m_cachePaper};
    m_asked[page] = r;
    // Each request is answered once; the answer, taken on this thread, ends the wait.
    if (m_drawer->Ask(r) && shown) {
        m_awaited.push_back(r);
        vemo::platform::window::BeginPendingPaint();
    }
}

// Three answers: a bitmap, which stays the cache's own; null with waiting set, while the page is
// being drawn; null without waiting, for a page whose drawing failed, which Paint shows as an
// error page.
HBITMAP ReaderView::PageBitmap(int page, bool* waiting) {
    *waiting = false;
    const COLORREF paper = pixmill::Paper();
    if (paper != m_cachePaper) {
        // Pages drawn on the old paper colour are of no use. The new colour must be stored before
        // Ask runs, because Ask copies m_cachePaper into the request.
        DropCache();
        m_cachePaper = paper;
    }
    auto it = m_cache.find(page);
    if (it != m_cache.end()) return it->second.bmp;
    *waiting = true;
    // A page already asked for is not asked again on each repaint. If it was asked ahead it has no
    // wait yet, so one is begun now; the search in m_awaited keeps it to one wait for a request.
    auto asked = m_asked.find(page);
    if (asked == m_asked.end()) {
        // The scale is in pixels per point: zoom 1.5 gives 1.5 * 96 / 72 = 2.
        if (m_drawer) Ask(page, m_zoom * 96.0 / 72.0, true);
        else m_cache[page] = Drawn{};  // nothing can draw it
    } else if (std::find(m_awaited.begin(), m_awaited.end(), asked->second) == m_awaited.end()) {
        m_awaited.push_back(asked->second);  // drawn ahead, shown now
        vemo::platform::window::BeginPendingPaint();
    }
    return nullptr;
}

// Moves finished drawings from the mailbox into the cache, in three steps whose order counts:
// install or retry each result, paint at once, then end the waits. A result that matches no
// current request, such as one from before a zoom, changes nothing but still ends its wait.
void ReaderView::TakeDrawn() {
    std::vector<PageDrawer::Result> mail;
    {
        // The lock is held just for the swap, so the drawer's callback can go on adding results
        // while these are installed.
        std::lock_guard<std::mutex> g(m_mailLock);
        mail.swap(m_mail);
    }
    for (PageDrawer::Result& r : mail) {
        auto it = m_asked.find(r.request.page);
        if (it != m_asked.end() && it->second == r.request && r.outcome != PageDrawer::Outcome::Cancelled) {
            const int page = r.request.page;
            // Erased before the retry below, since Ask writes a new entry for the same page that a
            // later erase would remove.
            m_asked.erase(it);
            const double full = m_zoom * 96.0 / 72.0;
            const bool failed = r.outcome == PageDrawer::Outcome::WorkerDied || r.outcome == PageDrawer::Outcome::Refused;
            // A failed page is tried again at half the scale until that would fall below
            // kLowestScaleShare of the full one. At zoom 1.5 the tries go 2, 1, 0.5 and so on;
            // after the last one an entry without a bitmap is cached.
            if (failed && r.request.scale / 2 >= full * kLowestScaleShare) {
                Ask(page, r.request.scale / 2, true);  // a lower resolution may fit in the limits
            } else {
                Drawn d;
                if (r.outcome == PageDrawer::Outcome::Drawn) {
                    BITMAPINFO bi{};
                    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
                    bi.bmiHeader.biWidth = r.width;
                    // A negative height makes the rows run from the top down, and 32-bit rows have
                    // no padding, so the pixels go over in a single copy.
                    bi.bmiHeader.biHeight = -r.height;
                    bi.bmiHeader.biPlanes = 1;
                    bi.bmiHeader.biBitCount = 32;
                    bi.bmiHeader.biCompression = BI_RGB;
                    void* bits = nullptr;
                    d.bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
                    if (d.bmp && bits) {
                        std::memcpy(bits, r.pixels.data(), r.pixels.size() * sizeof(uint32_t));
                        // Kept so that SelectedPicture can tell a bitmap at the full scale from
                        // one drawn at a lower one.
                        d.scale = r.request.scale;
                    } else if (d.bmp) {
                        DeleteObject(d.bmp);
                        d.bmp = nullptr;
                    }
                }
                // A failure is stored too, with a null bitmap; otherwise each paint would ask for
                // the same page again.
                m_cache[page] = d;
                RECT rc{};
                if (m_hwnd && PageRect(page, &rc)) {
                    // One pixel more on each side takes in the frame that Paint draws just outside
                    // the page.
                    InflateRect(&rc, 1, 1);
                    InvalidateRect(m_hwnd, &rc, FALSE);
                }
            }
        } else if (it != m_asked.end() && it->second == r.request) {
            // Without this a cancelled page would look as if it were still being drawn, and
            // PageBitmap would not ask for it again.
            m_asked.erase(it);  // asked again when it is shown
        }
    }
    // The pages are on the screen before the waits for them end.
    if (m_hwnd) UpdateWindow(m_hwnd);
    // A retry above has already begun its own wait, so the old one ends here without a moment in
    // which nothing is awaited for the page.
    for (const PageDrawer::Result& r : mail) {
        auto it = std::find(m_awaited.begin(), m_awaited.end(), r.request);
        if (it == m_awaited.end()) continue;
        m_awaited.erase(it);
        vemo::platform::window::EndPendingPaint();
    }
}

// Runs after the current page or the placement has changed, as Wanted reads both. A page dropped
// here is asked for again when it is next painted.
void ReaderView::TrimCache() {
    // The pages near the current one, and those shown, stay drawn.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (!Wanted(it->first)) {
            if (it->second.bmp) DeleteObject(it->second.bmp);
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_asked.begin(); it != m_asked.end();) it = Wanted(it->first) ? std::next(it) : m_asked.erase(it);
    RetainAsked();
}

// Draws the ground, then for each page in the clip its frame and either the waiting dots, the
// error page or the bitmap with its marks. Pages outside the clip are skipped before PageBitmap,
// so painting asks only for pages that are to be seen.
void ReaderView::Paint(HDC dc, const RECT& clip) {
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &clip, ground);
    DeleteObject(ground);
    if (!m_doc) return;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    HDC mem = CreateCompatibleDC(dc);
    HPEN frame = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
    HGDIOBJ oldPen = SelectObject(dc, frame);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const Placed& p : m_placed) {
        // Placed rectangles are in document pixels; taking off the scroll gives client pixels. A
        // page at 1200 with the view scrolled to 1000 is drawn at 200.
        const RECT r{p.rc.left - m_scrollX, p.rc.top - m_scrollY, p.rc.right - m_scrollX, p.rc.bottom - m_scrollY};
        RECT shown{};
        if (!IntersectRect(&shown, &r, &clip)) continue;
        // GDI leaves out the right and bottom edge of a rectangle: for a page from 10 to 110 the
        // lines fall on 9 and 110, just outside its pixels.
        Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
        bool waiting = false;
        HBITMAP bmp = PageBitmap(p.page, &waiting);
        if (waiting) {
            PaintWaiting(dc, r);
            continue;
        }
        if (!bmp) {
            PaintErrorPage(dc, r);
            continue;
        }
        HGDIOBJ old = SelectObject(mem, bmp);
        BITMAP bm{};
        GetObjectW(bmp, sizeof bm, &bm);
        // A bitmap of the page's exact size is copied as it is. One from a retry is smaller and is
        // stretched, with HALFTONE averaging the pixels and the old mode put back after.
        if (bm.bmWidth == r.right - r.left && bm.bmHeight == r.bottom - r.top) {
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
        } else {  // drawn at a lower resolution
            const int mode = SetStretchBltMode(dc, HALFTONE);
            StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
            SetStretchBltMode(dc, mode);
        }
        // The bitmap is taken out of the memory DC before the next page, because the cache may
        // delete it later and GDI does not delete a selected bitmap.
        SelectObject(mem, old);
        PaintMarks(dc, p, shown);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(frame);
    DeleteDC(mem);
    // The shown pages drawn, the page after them is drawn ahead.
    int first = 0, last = 0;
    // Waits until nothing is asked for, so that shown pages come first. With pages 3 and 4 of 10
    // shown, page 5 is asked for, unless it is cached or TrimCache would drop it at once.
    if (m_drawer && m_asked.empty() && ShownPages(&first, &last) && last < PageCount() && !m_cache.count(last + 1) &&
        Wanted(last + 1))
        Ask(last + 1, m_zoom * 96.0 / 72.0, false);
}

// Three squares of 6 pixels, 12 apart, in the middle of the page: around x = 100 they cover 85 to
// 91, 97 to 103 and 109 to 115.
void ReaderView::PaintWaiting(HDC dc, const RECT& r) {
    HBRUSH paper = CreateSolidBrush(m_cachePaper == 0xFFFFFFFF ? pixmill::Paper() : m_cachePaper);
    FillRect(dc, &r, paper);
    DeleteObject(paper);
    HBRUSH dot = CreateSolidBrush(kWaitingMark);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = -1; i <= 1; ++i) {
        const RECT d{cx + i * 12 - 3, cy - 3, cx + i * 12 + 3, cy + 3};
        FillRect(dc, &d, dot);
    }
    DeleteObject(dot);
}

// The text mode, colour and font are put back because the same DC goes on to the next pages.
void ReaderView::PaintErrorPage(HDC dc, const RECT& r) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &r, white);
    DeleteObject(white);
    RECT text = r;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, kErrorPageText);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, kErrorPageMessage, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

// Layers from the bottom up: shapes, highlights, comment boxes and the selected mark's frame,
// search hits, selection, picture frame, the mark being drawn, the bookmark ribbon. All of them
// are kept in page points and pass through ToClient, so they follow zoom and scroll.
void ReaderView::PaintMarks(HDC dc, const Placed& p, const RECT& shown) {
    auto tint = [&](const RECT& r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        HGDIOBJ old = SelectObject(dc, b);
        // On white paper the result is the colour itself, and black text stays black, so the text
        // shows through the tint.
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0x00A000C9);  // DPa: paper times colour
        SelectObject(dc, old);
        DeleteObject(b);
    };
    auto visible = [&](const RECT& r) {
        RECT cut{};
        return IntersectRect(&cut, &r, &shown) != FALSE;
    };
    // Highlights are tinted together at the end: per colour, the boxes of one line that touch
    // or overlap become one, one brush a colour (a page of many thousand marks took one brush
    // and one blit each).
    std::map<COLORREF, std::vector<RECT>> highlights;
    auto tintAll = [&] {
        for (auto& [color, rects] : highlights) {
            // The order puts boxes with the same top and bottom next to each other from left to
            // right, which the merge below depends on. Boxes of one line at 10-50, 45-80 and
            // 80-120 become one blit from 10 to 120; one at 130 starts a new run.
            std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) {
                return std::tie(a.top, a.bottom, a.left, a.right) < std::tie(b.top, b.bottom, b.left, b.right);
            });
            HBRUSH b = CreateSolidBrush(color);
            HGDIOBJ old = SelectObject(dc, b);
            for (size_t i = 0; i < rects.size();) {
                RECT run = rects[i++];
                while (i < rects.size() && rects[i].top == run.top && rects[i].bottom == run.bottom &&
                       rects[i].left <= run.right)
                    run.right = std::max(run.right, rects[i++].right);
                PatBlt(dc, run.left, run.top, run.right - run.left, run.bottom - run.top, 0x00A000C9);
            }
            SelectObject(dc, old);
            DeleteObject(b);
        }
        highlights.clear();
    };
    // The empty brush keeps Rectangle and Ellipse from filling over the page.
    auto outline = [&](COLORREF c, int width, auto draw) {
        HPEN pen = CreatePen(PS_SOLID, width, c);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        draw();
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    };
    auto drawShape = [&](MarkType type, COLORREF color, const std::vector<PageBox>& boxes,
                         const std::vector<PagePoint>& points) {
        switch (type) {
            case MarkType::Highlight:
                for (const PageBox& b : boxes) {
                    const RECT r = ToClient(p, b);
                    // Highlights are only collected here; nothing of them is seen until tintAll
                    // runs.
                    if (visible(r)) highlights[color].push_back(r);
                }
                break;
            case MarkType::Underline:
                outline(color, 2, [&] {
                    for (const PageBox& b : boxes) {
                        const RECT r = ToClient(p, b);
                        MoveToEx(dc, r.left, r.bottom, nullptr);
                        LineTo(dc, r.right, r.bottom);
                    }
                });
                break;
            case MarkType::Rectangle:
            case MarkType::Ellipse:
                outline(color, 2, [&] {
                    for (const PageBox& b : boxes) {
                        const RECT r = ToClient(p, b);
                        if (type == MarkType::Rectangle) Rectangle(dc, r.left, r.top, r.right, r.bottom);
                        else Ellipse(dc, r.left, r.top, r.right, r.bottom);
                    }
                });
                break;
            case MarkType::Line:
            case MarkType::Curve: {
                std::vector<POINT> pts;
                for (const PagePoint& q : points) pts.push_back(ToClient(p, q.x, q.y));
                if (pts.size() >= 2) outline(color, 2, [&] { Polyline(dc, pts.data(), static_cast<int>(pts.size())); });
                break;
            }
        }
    };
    std::vector<const Mark*> shownMarks;
    for (const Mark* m : m_notes.OnPage(p.page)) {
        const RECT r = ToClient(p, m->Bounds());
        const RECT around{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4};  // its comment box and frame
        if (!visible(around)) continue;
        drawShape(m->type, m->color, m->boxes, m->points);
        shownMarks.push_back(m);
    }
    tintAll();
    // A second pass, so that comment boxes and the selection frame lie over the tints of
    // neighbouring marks.
    for (const Mark* m : shownMarks) {
        const RECT r = ToClient(p, m->Bounds());
        if (m->isComment) {
            HBRUSH b = CreateSolidBrush(m->color);
            const RECT box{r.right - 4, r.top - 4, r.right + 4, r.top + 4};
            FillRect(dc, &box, b);
            DeleteObject(b);
            outline(RGB(64, 64, 64), 1, [&] { Rectangle(dc, box.left, box.top, box.right, box.bottom); });
        }
        if (SameMarkId(m->id, m_selectedMark))
            outline(kSelectedFrame, 1, [&] { Rectangle(dc, r.left - 3, r.top - 3, r.right + 3, r.bottom + 3); });
    }
    // Pages count from 1, so a page number of 0 matches none and means there is no hit;
    // m_picturePage works the same way below.
    if (m_hitPage == p.page)
        for (const PageBox& b : m_hitBoxes) tint(ToClient(p, b), kHitTint);
    for (const SelectionPart& part : m_selParts)
        if (part.page == p.page)
            for (const PageBox& b : part.lines) tint(ToClient(p, b), kSelectionTint);
    if (m_picturePage == p.page) {
        const RECT r = ToClient(p, m_picture);
        outline(kSelectedFrame, 1, [&] { Rectangle(dc, r.left, r.top, r.right, r.bottom); });
    }
    // The preview is made from the points so far. Taking the least and greatest coordinates lets
    // the drag go in any direction: from (50, 80) to (20, 30) gives the box 20, 30, 50, 80.
    if (m_drawing && m_drawPage == p.page && !m_drawPoints.empty()) {
        const PagePoint a = m_drawPoints.front(), z = m_drawPoints.back();
        const MarkType t = m_tool == kToolLine ? MarkType::Line
                           : m_tool == kToolCurve ? MarkType::Curve
                           : m_tool == kToolEllipse ? MarkType::Ellipse
                                                    : MarkType::Rectangle;
        drawShape(t, DefaultMarkColor(t),
                  {PageBox{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)}},
                  t == MarkType::Line ? std::vector<PagePoint>{a, z} : m_drawPoints);
    }
    // The search needs m_bookmarks in ascending order, which AddBookmark keeps.
    if (std::binary_search(m_bookmarks.begin(), m_bookmarks.end(), p.page)) {
        // The page's right edge at its top; the ribbon hangs from there, 16 pixels wide and 24
        // high whatever the zoom. With the edge at 600 it runs from 570 to 586, its notch at 578.
        const POINT tr = ToClient(p, m_pointsX100[static_cast<size_t>(p.page - 1)].cx / 100.0, 0);
        const POINT ribbon[] = {{tr.x - 30, tr.y}, {tr.x - 14, tr.y}, {tr.x - 14, tr.y + 24}, {tr.x - 22, tr.y + 17},
                                {tr.x - 30, tr.y + 24}};
        HBRUSH b = CreateSolidBrush(kBookmarkColor);
        HGDIOBJ oldBrush = SelectObject(dc, b);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, ribbon, 5);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(b);
    }
}

}  // namespace docreader
