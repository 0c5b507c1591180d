/*
 * Keeps the state of the reader window and changes it on window messages, host calls and finished
 * drawings. Open gets the page sizes from a worker, Relayout places the pages in document pixels,
 * and the scroll offsets turn those into client pixels; marks and selections are kept in page
 * points, with ToPage and ToClient between the two. Drawn pages arrive through a locked mailbox
 * and a posted message, so the drawer's callback never touches the cache. Zoom and layout changes
 * run Relayout before Changed, because trimming the cache reads the new placement.
 */
#include "Code/DocReader/ReaderView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <mutex>

#include "Common/ReaderPages/WaitServing.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Leafscan/Pixmill.h"
#include "Platform/System/OleDateTime.h"
#include "Platform/System/Files.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/WindowFunctions.h"

namespace docreader {

namespace {

const wchar_t kViewClass[] = L"VemoDocReaderView";

// The lock and the store below are function statics, built at first use, so no order of start-up
// between source files matters.
std::mutex& DrawLimitsLock() {
    static std::mutex m;
    return m;
}

// One set of limits for all views in the process. It is read and written under DrawLimitsLock, and
// readers take a copy.
PageDrawer::Limits& DrawLimitsStore() {
    static PageDrawer::Limits limits{PageDrawer::DefaultSeconds(ReaderView::kDrawSeconds), PageDrawer::Limits{}.addressSpace};
    return limits;
}

// The view's pointer travels as the creation parameter and is stored at WM_NCCREATE. Messages
// before that, and those after WM_NCDESTROY or Destroy has cleared it, find no view and go to the
// default procedure.
LRESULT CALLBACK ViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* view = reinterpret_cast<ReaderView*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    if (view && msg != WM_NCCREATE && msg != WM_NCDESTROY) return view->Handle(msg, wp, lp);
    return DefWindowProcW(h, msg, wp, lp);
}

// Registered once for the process, however many views are created. No background brush is given,
// as Paint covers the whole clip itself.
void RegisterViewClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = kViewClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassExW(&wc);
    });
}

// A point is 1/72 inch and zoom 1 means 96 pixels an inch: a page 612 points wide takes 816 pixels
// at zoom 1 and 1224 at zoom 1.5.
double PixelsPerPoint(double zoom) { return zoom * 96.0 / 72.0; }

}  // namespace

ReaderView::ReaderView() = default;

// The window goes first, so no message reaches the view while Close takes its state apart, and the
// drawer's callback finds no window to post to.
ReaderView::~ReaderView() {
    Destroy();
    Close();
}

HWND ReaderView::Create(HWND parent, const RECT& rc) {
    RegisterViewClass();
    // The first document's pages need not wait for the worker's start.
    PageDrawer::StartSpare(DrawLimits().addressSpace);
    m_hwnd = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, parent, nullptr, nullptr, this);
    return m_hwnd;
}

// The stored pointer is cleared before the window is destroyed, so the messages sent during
// destruction do not come back into Handle. IsWindow covers a parent that has already destroyed
// its children.
void ReaderView::Destroy() {
    if (m_hwnd && IsWindow(m_hwnd)) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
    m_hwnd = nullptr;
}

// Nothing of the new document is stored until it has opened and at least one page has a usable
// size, so a failed open leaves the view closed. Then come the sizes, the drawer, the worker
// handed over to it, the placement and the calls to the host.
bool ReaderView::Open(const std::wstring& path) {
    Close();
    // Windows are served while the worker opens the file, so Close or a second Open can run inside
    // this one, and both raise the counter. If this call holds 6, an inner Open closes (7) and
    // starts (8); back here 6 is not 8, and the call leaves the newer state alone.
    const unsigned opening = ++m_opening;
    // The worker that opens it draws its pages after, the document still open there.
    auto opener = std::make_unique<PageJob>(path, DrawLimits());
    OpenedDocument doc = opener->Open(&WaitServingWindows);
    // Closed, or another document opened, while this one was opened.
    if (opening != m_opening) return false;
    if (!doc.Opened()) {
        OutputDebugStringW((L"the reader does not open " + path + L": " + vemo::platform::reader::OpenFailureText(doc.why) + L"\n").c_str());
        return false;
    }
    // The pages the document cannot give stay empty until a readable neighbour lends its size.
    std::vector<SIZE> sizes(doc.sizes.size(), SIZE{0, 0});
    for (size_t i = 0; i < doc.sizes.size(); ++i) {
        const auto [w, h] = doc.sizes[i];
        // Sizes are kept in hundredths of a point, so 595.28 becomes 59528. The upper bound keeps
        // the product at 20,000,000, well inside a LONG, and a size that is not a number fails the
        // first comparisons.
        if (w > 0 && h > 0 && w <= 200000 && h <= 200000)
            sizes[i] = SIZE{static_cast<LONG>(std::lround(w * 100)), static_cast<LONG>(std::lround(h * 100))};
    }
    const auto readable = std::find_if(sizes.begin(), sizes.end(), [](const SIZE& s) { return s.cx > 0; });
    if (readable == sizes.end()) return false;
    // Pages before the first readable one take its size, later ones that of the last readable page
    // before them: unreadable, A4, unreadable, A5 becomes A4, A4, A4, A5.
    SIZE lend = *readable;
    for (SIZE& s : sizes) {
        if (s.cx > 0) lend = s;
        else s = lend;
    }
    m_doc = std::move(doc);
    m_path = path;
    m_pointsX100 = std::move(sizes);
    // The callback holds this view's pointer, so the drawer has to be gone before the view is;
    // Close resets it, and the destructor calls Close.
    m_drawer = std::make_unique<PageDrawer>(
        path,
        [this](PageDrawer::Result&& r) {
            {
                std::lock_guard<std::mutex> g(m_mailLock);
                m_mail.push_back(std::move(r));
            }
            // Posted after the lock is released and not sent, so the callback does not wait for
            // the window. One message may collect several results, and a later one then finds the
            // mailbox empty.
            if (m_hwnd) PostMessageW(m_hwnd, kMsgPageDrawn, 0, 0);
        },
        DrawLimits());
    opener->HandWorkerTo(*m_drawer);
    opener.reset();
    // Set before Relayout, which picks the visible row from m_current in the layouts that show a
    // page or spread at a time.
    m_current = 1;
    m_scrollX = m_scrollY = 0;
    Relayout();
    Changed();
    if (onPageChanged) onPageChanged(m_current);
    return true;
}

// Also works with nothing open, and Open calls it first. Raising the counter makes an Open that is
// still waiting for its worker give up.
void ReaderView::Close() {
    ++m_opening;
    // The worker ends with the document; what it still owed is answered in the mailbox.
    m_drawer.reset();
    m_reader.reset();
    // Cleared before TakeDrawn, so that no late result matches: nothing is put in the cache and no
    // retry is asked of a drawer that is gone. TakeDrawn then only ends the waits.
    m_asked.clear();
    TakeDrawn();
    // Ends the waits that got no answer, so each BeginPendingPaint has its EndPendingPaint.
    for (size_t i = 0; i < m_awaited.size(); ++i) vemo::platform::window::EndPendingPaint();
    m_awaited.clear();
    DropCache();
    m_doc.reset();
    m_path.clear();
    m_pointsX100.clear();
    m_placed.clear();
    m_extent = {0, 0};
    m_selParts.clear();
    m_selKind = 0;
    m_picturePage = 0;
    m_hitPage = 0;
    m_hitBoxes.clear();
    m_selectedMark.clear();
    m_notes.Clear();
    m_bookmarks.clear();
    m_drawing = false;
    m_current = 1;
    m_scrollX = m_scrollY = 0;
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

int ReaderView::PageCount() const { return m_doc ? m_doc->PageCount() : 0; }

// The sizes are given in hundredths of a point and do not change with the zoom. Either pointer may
// be null.
bool ReaderView::PageSize(int page, int* width, int* height) const {
    if (!m_doc || page < 1 || page > static_cast<int>(m_pointsX100.size())) return false;
    if (width) *width = m_pointsX100[static_cast<size_t>(page - 1)].cx;
    if (height) *height = m_pointsX100[static_cast<size_t>(page - 1)].cy;
    return true;
}

// The page must be between 1 and the page count; there is no check here. At least one pixel each
// way keeps a tiny page from becoming an empty rectangle that could be neither hit nor drawn.
SIZE ReaderView::PagePixels(int page) const {
    const SIZE& s = m_pointsX100[static_cast<size_t>(page - 1)];
    const double k = PixelsPerPoint(m_zoom) / 100.0;
    return SIZE{std::max<LONG>(1, std::lround(s.cx * k)), std::max<LONG>(1, std::lround(s.cy * k))};
}

// Layouts 1 and 3 place all pages in one long column, 2 and 4 only the current row; 2 and 3 put
// two pages in a row. Rectangles are in document pixels, without the scroll, so scrolling needs no
// new layout. It must run again after a change of zoom, layout or window size, and outside layouts
// 1 and 3 after a change of page.
void ReaderView::Relayout() {
    m_placed.clear();
    m_extent = {0, 0};
    if (!m_doc) return;
    RECT client{};
    if (m_hwnd) GetClientRect(m_hwnd, &client);
    const int cw = client.right;
    const int count = PageCount();
    const bool facing = m_layout == 2 || m_layout == 3;
    const bool continuous = m_layout == 1 || m_layout == 3;
    // The rows: one page each, or a spread of two.
    std::vector<std::vector<int>> rows;
    if (continuous) {
        // Five pages in spreads give the rows 1-2, 3-4 and 5.
        for (int p = 1; p <= count; p += facing ? 2 : 1) {
            rows.push_back({p});
            if (facing && p + 1 <= count) rows.back().push_back(p + 1);
        }
    } else {
        // Goes back to the left page of the spread: page 4 gives 4 - 3 % 2 = 3, and page 3 stays
        // 3.
        const int first = facing ? m_current - (m_current - 1) % 2 : m_current;
        rows.push_back({first});
        if (facing && first + 1 <= count) rows.back().push_back(first + 1);
    }
    int widest = 0;
    for (const auto& row : rows) {
        int w = 0;
        for (int p : row) w += PagePixels(p).cx;
        w += kGap * static_cast<int>(row.size() - 1);
        widest = std::max(widest, w);
    }
    // At least the window's width, so that narrow rows are centred in it: in 1000 pixels a page
    // 800 wide starts at 100. Wider rows set the width themselves, with a gap on either side.
    const int width = std::max(cw, widest + 2 * kGap);
    int y = kGap;
    for (const auto& row : rows) {
        int w = 0, h = 0;
        for (int p : row) {
            w += PagePixels(p).cx;
            h = std::max<int>(h, PagePixels(p).cy);
        }
        w += kGap * static_cast<int>(row.size() - 1);
        int x = std::max(kGap, (width - w) / 2);
        for (int p : row) {
            const SIZE s = PagePixels(p);
            m_placed.push_back(Placed{p, RECT{x, y, x + s.cx, y + s.cy}});
            x += s.cx + kGap;
        }
        y += h + kGap;
    }
    // The height takes in the gap below the last row. The scroll is clamped last because it is
    // measured against this extent.
    m_extent = {width, y};
    ClampScroll();
}

// A document 3000 pixels high in a window of 800 scrolls to 2200 at most. When it fits, the upper
// bound is 0 and the view returns to the start.
void ReaderView::ClampScroll() {
    RECT client{};
    if (m_hwnd) GetClientRect(m_hwnd, &client);
    m_scrollY = std::clamp<int>(m_scrollY, 0, std::max<int>(0, m_extent.cy - client.bottom));
    m_scrollX = std::clamp<int>(m_scrollX, 0, std::max<int>(0, m_extent.cx - client.right));
}

RECT ReaderView::ViewExtents() const {
    RECT client{};
    if (m_hwnd) GetClientRect(m_hwnd, &client);
    return RECT{m_scrollX, m_scrollY, m_scrollX + client.right, m_scrollY + client.bottom};
}

// In client pixels, and possibly outside the window. False means that the layout does not place
// the page, as for pages away from the current row in layouts 2 and 4.
bool ReaderView::PageRect(int page, RECT* rc) const {
    for (const Placed& p : m_placed) {
        if (p.page != page) continue;
        if (rc) *rc = RECT{p.rc.left - m_scrollX, p.rc.top - m_scrollY, p.rc.right - m_scrollX, p.rc.bottom - m_scrollY};
        return true;
    }
    return false;
}

// The same lookup in document pixels, with no scroll taken off.
bool ReaderView::PageDocRect(int page, RECT* rc) const {
    for (const Placed& p : m_placed) {
        if (p.page != page) continue;
        if (rc) *rc = p.rc;
        return true;
    }
    return false;
}

// The lowest and highest page that overlap the window vertically; a page that only touches its
// edge does not count. Both pointers are written without a check.
bool ReaderView::ShownPages(int* first, int* last) const {
    if (!m_doc || m_placed.empty()) return false;
    const RECT view = ViewExtents();
    int lo = 0, hi = 0;
    for (const Placed& p : m_placed) {
        if (p.rc.bottom <= view.top || p.rc.top >= view.bottom) continue;
        if (!lo || p.page < lo) lo = p.page;
        hi = std::max(hi, p.page);
    }
    // The window may show nothing but a gap, or have no height; the current page then stands for
    // the shown ones.
    if (!lo) lo = hi = m_current;
    *first = lo;
    *last = hi;
    return true;
}

// The member is set before the host is told, so a call back into the view sees the new page.
// Repainting is left to the caller.
void ReaderView::SetCurrent(int page) {
    if (page == m_current) return;
    m_current = page;
    if (onPageChanged) onPageChanged(page);
}

// The last step after a change of page, zoom or layout. TrimCache reads the current page and the
// placement, so both must be up to date by now.
void ReaderView::Changed() {
    TrimCache();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    if (onDisplayChanged) onDisplayChanged();
}

// The current page is the first that ends, its gap included, below the middle of the window.
// Scrolled to 900 in a window 600 high, the middle is 1200: a page ending at 1300 is current, one
// ending at 1000 with a small gap is not.
void ReaderView::UpdateCurrentFromScroll() {
    if (!m_doc || !(m_layout == 1 || m_layout == 3) || m_placed.empty()) return;
    RECT client{};
    if (m_hwnd) GetClientRect(m_hwnd, &client);
    const int middle = m_scrollY + client.bottom / 2;
    // Stays the answer when the middle lies below every page.
    int page = m_placed.back().page;
    for (const Placed& p : m_placed) {
        if (p.rc.bottom + kGap > middle) {
            page = p.page;
            break;
        }
    }
    // Within a spread the page turned to stays current.
    if (m_layout == 3 && (m_current - 1) / 2 == (page - 1) / 2) return;
    SetCurrent(page);
}

// In the continuous layouts the pages are already placed and the view just scrolls. In the others
// the current page is changed first, since Relayout places the row that holds it.
bool ReaderView::GoToPage(int page) {
    if (!m_doc || page < 1 || page > PageCount()) return false;
    if (m_layout == 1 || m_layout == 3) {
        for (const Placed& p : m_placed)
            if (p.page == page) m_scrollY = p.rc.top - kGap;
        ClampScroll();
        // Set outright and not worked out from the scroll: near the end of the document the clamp
        // can leave the page below the middle of the window.
        SetCurrent(page);
    } else {
        SetCurrent(page);
        m_scrollY = 0;
        Relayout();
    }
    Changed();
    return true;
}

// The place is in points from the page's top left corner. A negative coordinate means that it is
// not given, and GoToPage's position stands for that direction. A top of 72 points at zoom 1 lands
// 96 pixels down the page.
bool ReaderView::GoToPlace(int page, double left, double top) {
    if (!GoToPage(page)) return false;
    const Placed* p = PlacedOf(page);
    if (!p || !(left >= 0 || top >= 0)) return true;
    const double k = PixelsPerPoint(m_zoom);
    if (top >= 0) m_scrollY = p->rc.top + static_cast<int>(std::lround(top * k));
    if (left >= 0) m_scrollX = p->rc.left + static_cast<int>(std::lround(left * k));
    // The page stays the current one though its point may stand high in the window, as after
    // GoToPage.
    ClampScroll();
    Changed();
    return true;
}

bool ReaderView::SetZoom(double zoom) {
    // Written as a negated comparison so that a value that is not a number is refused too.
    if (!(zoom > 0) || !std::isfinite(zoom)) return false;
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The current page keeps its place in the window.
    double within = 0;
    RECT before{};
    // Measured before the zoom and the placement change. A page 1000 pixels high whose top is at
    // -250 gives 0.25; at twice the zoom it is 2000 high and the view is scrolled to 500 below its
    // top.
    if (PageRect(m_current, &before) && before.bottom > before.top)
        within = static_cast<double>(-before.top) / (before.bottom - before.top);
    m_zoom = zoom;
    // All bitmaps were drawn at the old scale. This comes after m_zoom is set and before Changed
    // asks for a repaint.
    DropCache();
    Relayout();
    // A view whose top is above the page keeps that distance in pixels (the gap stays a gap).
    for (const Placed& p : m_placed)
        if (p.page == m_current)
            m_scrollY = within < 0 ? p.rc.top - before.top
                                   : p.rc.top + static_cast<int>(std::lround(within * (p.rc.bottom - p.rc.top)));
    ClampScroll();
    Changed();
    // The zoom is often a float's value (1.3 is 1.29999995): its percent is taken with a
    // little allowance, so that the percent a host gave comes back unchanged.
    if (onZoomPercent) onZoomPercent(static_cast<int>(std::floor(m_zoom * 100 + 1e-3)));
    return true;
}

std::vector<vemo::platform::reader::OutlineItem> ReaderView::Outline() const {
    return m_doc ? m_doc->outline : std::vector<vemo::platform::reader::OutlineItem>{};
}

// The scroll starts at 0, which suits the layouts with one row; the continuous ones then bring the
// current page to the top, so a change of layout keeps the reader's page.
void ReaderView::SetLayout(int layout) {
    if (layout < 1 || layout > 4 || layout == m_layout) return;
    m_layout = layout;
    m_scrollY = 0;
    Relayout();
    if (m_layout == 1 || m_layout == 3) {
        for (const Placed& p : m_placed)
            if (p.page == m_current) m_scrollY = p.rc.top - kGap;
        ClampScroll();
    }
    Changed();
}

// Goes by the widest page of the whole document, so the zoom does not change from page to page.
double ReaderView::FitWidthZoom() const {
    if (!m_doc || !m_hwnd) return 1.0;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    LONG widest = 1;
    for (const SIZE& s : m_pointsX100) widest = std::max(widest, s.cx);
    // A spread is two pages and a gap wide.
    const bool facing = m_layout == 2 || m_layout == 3;
    // A single page has a gap on either side, a spread a third one between its pages. With 1632
    // pixels left and a page of 612 points, 816 pixels at zoom 1, the result is 2 for one page and
    // 1 for a spread.
    const double pixels = std::max(1, static_cast<int>(client.right) - (facing ? 3 : 2) * kGap);
    const double across = PixelsPerPoint(1.0) * widest / 100.0 * (facing ? 2 : 1);
    return std::clamp(pixels / across, kMinZoom, kMaxZoom);
}

double ReaderView::FitPageZoom() const {
    if (!m_doc || !m_hwnd) return 1.0;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    LONG tallest = 1;
    for (const SIZE& s : m_pointsX100) tallest = std::max(tallest, s.cy);
    const double pixels = std::max(1, static_cast<int>(client.bottom) - 2 * kGap);
    // The smaller zoom of the two, so the page fits in both directions. A tallest page of 792
    // points is 1056 pixels at zoom 1; with 528 pixels to fill, the height allows 0.5.
    return std::clamp(std::min(FitWidthZoom(), pixels / (PixelsPerPoint(1.0) * tallest / 100.0)), kMinZoom, kMaxZoom);
}

// Returns false when the clamp leaves the position as it was, at either end, and the host then
// hears nothing. Otherwise the current page is brought up to date before the host is told, so its
// callbacks read a matching page and position.
bool ReaderView::ScrollBy(int dy) {
    const int before = m_scrollY;
    m_scrollY += dy;
    ClampScroll();
    if (m_scrollY == before) return false;
    UpdateCurrentFromScroll();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    if (onScrolled) onScrolled(m_scrollY);
    if (onDisplayChanged) onDisplayChanged();
    return true;
}

bool ReaderView::ScrollTo(bool vertical, int position) {
    // Vertical moves go through ScrollBy, which also follows the current page and calls
    // onScrolled. The horizontal branch does neither.
    if (vertical) return ScrollBy(position - m_scrollY);
    const int before = m_scrollX;
    m_scrollX = position;
    ClampScroll();
    if (m_scrollX == before) return false;
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    if (onDisplayChanged) onDisplayChanged();
    return true;
}

// Made at the first need for text and kept for later calls. Close drops it, so the next document
// gets a reader for its own path.
PageJob& ReaderView::TextReader() const {
    if (!m_reader) m_reader = std::make_unique<PageJob>(m_path, ReadLimits());
    return *m_reader;
}

std::wstring ReaderView::CurrentPageText() const { return m_doc ? TextReader().PageText(m_current) : L""; }

std::vector<PageBox> ReaderView::Find(int page, const std::wstring& text) const {
    return m_doc && page >= 1 && page <= PageCount() ? TextReader().Find(page, text, false) : std::vector<PageBox>{};
}

// Returns a BITMAPINFOHEADER followed by 32-bit rows from the bottom up, at the size the selection
// has on the screen. The result is empty when there is no picture selection or a step fails.
std::vector<BYTE> ReaderView::SelectedPicture() {
    std::vector<BYTE> dib;
    const Placed* p = m_picturePage ? PlacedOf(m_picturePage) : nullptr;
    if (!p || !m_doc) return dib;
    const double k = PixelsPerPoint(m_zoom);
    int x = static_cast<int>(std::lround(m_picture.left * k)), y = static_cast<int>(std::lround(m_picture.top * k));
    const int cx = std::max(1, static_cast<int>(std::lround(m_picture.Width() * k)));
    const int cy = std::max(1, static_cast<int>(std::lround(m_picture.Height() * k)));
    // The page's picture at the zoom: the one shown, else (still drawn, or drawn at a lower
    // resolution) the part drawn for the copy by a worker of its own, within the view's limits
    // (at a lower resolution too when it needs more memory, then stretched to its size).
    HBITMAP page = nullptr, own = nullptr;
    int sx = cx, sy = cy;  // the source's part
    auto drawn = m_cache.find(m_picturePage);
    // Comparing the doubles for equality works here because the scale in the request and k come
    // from the same expression on the same zoom.
    if (drawn != m_cache.end() && drawn->second.bmp && drawn->second.scale == k) {
        page = drawn->second.bmp;
    } else {
        PageJob job(m_path, DrawLimits());
        PageDrawer::Request r{m_picturePage, k, pixmill::Paper(), PageDrawer::Kind::Draw,
                              m_picture.left, m_picture.top, m_picture.right, m_picture.bottom};
        page = own = job.Draw(r, kLowestScaleShare);
        BITMAP bm{};
        // The worker may have had to draw at a lower scale, so the source size is read from the
        // bitmap itself. This bitmap holds just the selected box, hence the origin 0, 0.
        if (page && GetObjectW(page, sizeof bm, &bm)) sx = bm.bmWidth, sy = bm.bmHeight;
        x = y = 0;
    }
    if (!page) return dib;
    // Deletes only a bitmap drawn for this call, on each way out. In the other case own is null,
    // and the page's bitmap stays with the cache.
    struct Own {
        HBITMAP bmp;
        ~Own() {
            if (bmp) DeleteObject(bmp);
        }
    } ownGuard{own};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = cy;  // bottom-up, as pictures on the clipboard are
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP part = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!part) return dib;
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, page), oldTo = SelectObject(to, part);
    if (sx == cx && sy == cy) BitBlt(to, 0, 0, cx, cy, from, x, y, SRCCOPY);
    else StretchBlt(to, 0, 0, cx, cy, from, x, y, sx, sy, SRCCOPY);
    // Both bitmaps are deselected before the bits are read: GetDIBits requires that its bitmap is
    // not selected into a DC.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    // A selection of 100 by 50 pixels takes 40 bytes of header and 20000 of pixels. The cast makes
    // the product a size_t before it can overflow an int.
    dib.resize(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(cx) * cy * 4);
    std::memcpy(dib.data(), &bi.bmiHeader, sizeof(BITMAPINFOHEADER));
    if (!GetDIBits(to, part, 0, static_cast<UINT>(cy), dib.data() + sizeof(BITMAPINFOHEADER), &bi, DIB_RGB_COLORS))
        dib.clear();
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(part);
    return dib;
}

std::wstring ReaderView::RecognizeText() const {
    if (!m_doc) return L"";
    PageDrawer::Limits limits = DrawLimits();
    // Changes this copy only; the limits shared by the views stay as they are.
    limits.seconds *= kRecognizeShare;
    PageJob job(m_path, limits);
    PageDrawer::Request r{m_picturePage ? m_picturePage : m_current, 0, 0, PageDrawer::Kind::Recognize};
    // A picture selection is never empty; no selection reads the whole page.
    if (m_picturePage) r.left = m_picture.left, r.top = m_picture.top, r.right = m_picture.right, r.bottom = m_picture.bottom;
    // Runs in a job of its own and not in the view's drawer. A failure gives the same empty string
    // as a page without text.
    PageDrawer::Result got = job.Run(r);
    return got.outcome == PageDrawer::Outcome::Drawn ? got.text : L"";
}

// The first line that is not blank, trimmed and cut to 100 characters. The text "\r\n  Title \r\n"
// gives "Title": the first line is only a carriage return, which counts as white space.
std::wstring ReaderView::FirstLine(int page) const {
    if (!m_doc) return L"";
    const std::wstring text = page >= 1 && page <= PageCount() ? TextReader().PageText(page) : L"";
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find(L'\n', from);
        if (end == std::wstring::npos) end = text.size();
        size_t a = from, z = end;
        while (a < z && std::iswspace(text[a])) ++a;
        while (z > a && std::iswspace(text[z - 1])) --z;
        if (z > a) return text.substr(a, std::min<size_t>(z - a, 100));
        from = end + 1;
    }
    return L"";
}

// Takes document pixels, so callers add the scroll first. A point in a gap gives 0.
int ReaderView::PageAt(POINT pt) const {
    for (const Placed& p : m_placed)
        if (PtInRect(&p.rc, pt)) return p.page;
    return 0;
}

// The pointer goes into m_placed and holds only until the next Relayout or Close; callers that may
// turn the page look it up again.
const ReaderView::Placed* ReaderView::PlacedOf(int page) const {
    for (const Placed& p : m_placed)
        if (p.page == page) return &p;
    return nullptr;
}

// From client pixels to points on the page, held inside the page, so a drag that ends beyond the
// edge counts as ending on it. At zoom 1.5 a point 100 pixels from the page's left edge is at 50
// points.
PagePoint ReaderView::ToPage(const Placed& p, POINT client) const {
    const double k = PixelsPerPoint(m_zoom);
    const SIZE& s = m_pointsX100[static_cast<size_t>(p.page - 1)];
    const double x = (client.x + m_scrollX - p.rc.left) / k, y = (client.y + m_scrollY - p.rc.top) / k;
    return PagePoint{std::clamp(x, 0.0, s.cx / 100.0), std::clamp(y, 0.0, s.cy / 100.0)};
}

// The way back from ToPage, but without its limits: the result may lie outside the window.
POINT ReaderView::ToClient(const Placed& p, double x, double y) const {
    const double k = PixelsPerPoint(m_zoom);
    return POINT{static_cast<LONG>(std::lround(p.rc.left - m_scrollX + x * k)),
                 static_cast<LONG>(std::lround(p.rc.top - m_scrollY + y * k))};
}

RECT ReaderView::ToClient(const Placed& p, const PageBox& b) const {
    const POINT a = ToClient(p, b.left, b.top), z = ToClient(p, b.right, b.bottom);
    // At least one pixel each way, so that a very thin box still shows when tinted.
    return RECT{a.x, a.y, std::max(z.x, a.x + 1), std::max(z.y, a.y + 1)};
}

// 0 is no selection, 1 text, 2 a picture, 3 a mark. The host is told even when the kind is the
// same, so callers that want only changes compare first.
void ReaderView::SetSelectionKind(int kind) {
    m_selKind = kind;
    if (onSelection) onSelection(kind);
}

// Makes the stored mark from the drag. The curve keeps all its points; the other tools keep the
// first and the last, as the preview does.
void ReaderView::FinishDrawing(POINT client) {
    m_drawing = false;
    InvalidateRect(m_hwnd, nullptr, FALSE);
    const Placed* p = PlacedOf(m_drawPage);
    if (!p || m_drawPoints.empty()) return;
    const PagePoint end = ToPage(*p, client);
    if (m_tool == kToolCurve) m_drawPoints.push_back(end);
    else m_drawPoints = {m_drawPoints.front(), end};
    Mark m;
    m.page = m_drawPage;
    m.type = m_tool == kToolLine ? MarkType::Line
             : m_tool == kToolCurve ? MarkType::Curve
             : m_tool == kToolEllipse ? MarkType::Ellipse
                                      : MarkType::Rectangle;
    m.color = DefaultMarkColor(m.type);
    if (m.type == MarkType::Line || m.type == MarkType::Curve) {
        m.points = m_drawPoints;
    } else {
        const PagePoint a = m_drawPoints.front(), b = m_drawPoints.back();
        m.boxes = {PageBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}};
    }
    m_drawPoints.clear();
    m.time = COleDateTime::GetCurrentTime().Format(L"%Y-%m-%d %H:%M:%S");
    // With m_pen set, a rectangle becomes a comment of its own kind; the other shapes stay plain
    // marks.
    if (m_pen && m.type == MarkType::Rectangle) {
        m.isComment = true;
        m.commentKind = kKindRectangle;
    }
    const PageBox bounds = m.Bounds();
    const double k = PixelsPerPoint(m_zoom);
    if (std::max(bounds.Width(), bounds.Height()) * k < 3) return;
    // The reference is handed on at once, before another Add can move the stored marks.
    const Mark& kept = m_notes.Add(std::move(m));
    if (onAnnotation) onAnnotation(0, kept);
}

// Finds the mark under a point, the last one in the page's order first, so that a newer mark wins
// over one beneath it. The page is written even when no mark is hit, and is 0 off the pages.
const Mark* ReaderView::MarkAt(POINT client, int* page) const {
    const POINT doc{client.x + m_scrollX, client.y + m_scrollY};
    const int on = PageAt(doc);
    if (page) *page = on;
    const Placed* p = on ? PlacedOf(on) : nullptr;
    if (!p) return nullptr;
    const double k = PixelsPerPoint(m_zoom);
    const double x = (doc.x - p->rc.left) / k, y = (doc.y - p->rc.top) / k;
    // In points, so that the margin stays the same on the screen: at zoom 1.5 it is 2 points.
    const double slack = 4 / k;  // 4 pixels
    auto nearSegment = [&](const PagePoint& a, const PagePoint& b) {
        const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
        // The nearest place on the segment, kept between its ends. For a segment from (0, 0) to
        // (10, 0) and the point (12, 1), t is 1 and the distance is taken to (10, 0), about 2.2. A
        // segment of no length is treated as its first point.
        const double t = len > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len, 0.0, 1.0) : 0.0;
        return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)) <= slack;
    };
    const std::vector<const Mark*> marks = m_notes.OnPage(on);
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        const Mark& m = **it;
        for (const PageBox& b : m.boxes)
            if (x >= b.left - slack && x <= b.right + slack && y >= b.top - slack && y <= b.bottom + slack) return &m;
        for (size_t i = 1; i < m.points.size(); ++i)
            if (nearSegment(m.points[i - 1], m.points[i])) return &m;
    }
    return nullptr;
}

// One part for each page that gave text, joined with a line break.
std::wstring ReaderView::SelectedText() const {
    std::wstring text;
    for (const SelectionPart& part : m_selParts) {
        if (!text.empty()) text += L"\r\n";
        text += part.text;
    }
    return text;
}

// Turns each selected part into a mark of its own and uses the selection up. The marks are all
// stored before the host hears of the first, so a callback sees the complete set.
std::vector<std::wstring> ReaderView::MarkParts(const std::function<void(Mark&)>& make) {
    std::vector<std::wstring> ids;
    const std::vector<SelectionPart> parts = std::move(m_selParts);
    // A moved-from vector may still hold something, so it is emptied outright.
    m_selParts.clear();
    // Taken once, so the marks made from one selection carry the same time.
    const std::wstring time = COleDateTime::GetCurrentTime().Format(L"%Y-%m-%d %H:%M:%S");
    for (const SelectionPart& part : parts) {
        Mark m;
        m.page = part.page;
        m.boxes = part.lines;
        m.text = part.text;
        m.time = time;
        make(m);
        ids.push_back(m_notes.Add(std::move(m)).id);
    }
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    // (the store may move its marks as each is added: each is found again by its id)
    for (const std::wstring& id : ids)
        if (const Mark* kept = m_notes.Find(id); kept && onAnnotation) onAnnotation(0, *kept);
    SetSelectionKind(0);
    return ids;
}

// Only highlights and underlines can be made from text. A selection over several pages gives
// several marks, and the one on the first page is returned.
const Mark* ReaderView::MarkSelection(MarkType type, COLORREF color) {
    if (m_selParts.empty() || (type != MarkType::Highlight && type != MarkType::Underline)) return nullptr;
    const std::vector<std::wstring> ids = MarkParts([&](Mark& m) {
        m.type = type;
        // CLR_INVALID has to be tested before the mask, which would turn it into white.
        m.color = color == CLR_INVALID ? DefaultMarkColor(type) : (color & 0xFFFFFF);
    });
    return ids.empty() ? nullptr : m_notes.Find(ids.front());
}

const Mark* ReaderView::MarkSelectionForNote(int kind, COLORREF color) {
    if (m_selParts.empty() || (kind != kKindNote && kind != kKindKnowledgePoint && kind != kKindHighlight)) return nullptr;
    const std::vector<std::wstring> ids = MarkParts([&](Mark& m) {
        m.type = MarkType::Highlight;
        m.color = color == CLR_INVALID ? DefaultMarkColor(MarkType::Highlight) : (color & 0xFFFFFF);
        m.isComment = true;
        // The note kind is stored as 0; the other two keep their own numbers.
        m.commentKind = kind == kKindNote ? 0 : kind;
    });
    // The mark on the last page, unlike MarkSelection, which returns the first.
    return ids.empty() ? nullptr : m_notes.Find(ids.back());
}

// Takes document pixels and fills m_selParts, one part for each page with text. The caller
// repaints and reports the selection. A start outside the pages leaves it empty.
void ReaderView::SelectText(POINT from, POINT to) {
    m_selParts.clear();
    int first = PageAt(from), last = PageAt(to);
    if (!first) return;
    // An end outside the pages counts as on the first one, where ToPage then holds it to the
    // page's edge.
    if (!last || !PlacedOf(last)) last = first;
    const bool down = last > first || (last == first && to.y >= from.y);
    // After this the start is the upper point or the earlier page, so the loop below can run
    // forwards.
    if (!down) std::swap(from, to), std::swap(first, last);
    const Placed* a = PlacedOf(first);
    const Placed* z = PlacedOf(last);
    if (!a || !z) return;
    const PagePoint start = ToPage(*a, POINT{from.x - m_scrollX, from.y - m_scrollY});
    const PagePoint end = ToPage(*z, POINT{to.x - m_scrollX, to.y - m_scrollY});
    const double left = std::min(start.x, end.x), right = std::max(start.x, end.x);
    for (int page = first; page <= last; ++page) {
        if (!PlacedOf(page)) continue;  // (a page the layout does not show between them)
        const double height = m_pointsX100[static_cast<size_t>(page - 1)].cy / 100.0;
        // From page 2 to page 4, page 2 is taken from the start down to its bottom, page 3 in full
        // height and page 4 from its top to the end. The left and right bounds are the same on
        // each page.
        PageBox box{left, page == first ? start.y : 0, right, page == last ? end.y : height};
        if (first == last) box = PageBox{left, std::min(start.y, end.y), right, std::max(start.y, end.y)};
        SelectionPart part;
        part.page = page;
        part.text = TextReader().TextInRect(page, box, &part.lines);
        if (part.text.empty()) continue;
        m_selParts.push_back(std::move(part));
    }
}

// Selects between two words for the host, from the first match of firstWord to the first match of
// lastWord that does not lie before it. A call that fails leaves the present selection as it was.
bool ReaderView::SelectWords(int firstPage, const std::wstring& firstWord, int lastPage, const std::wstring& lastWord) {
    if (!m_doc || firstPage < 1 || lastPage > PageCount() || lastPage < firstPage) return false;
    const std::vector<PageBox> starts = TextReader().Find(firstPage, firstWord, true);
    std::vector<PageBox> ends = TextReader().Find(lastPage, lastWord, true);
    if (starts.empty() || ends.empty()) return false;
    const PageBox from = starts.front();
    // Drops the matches above the first word, and those left of it on the same line. With the
    // first word at 100 to 140, a match at 20 to 60 on that line goes, while the word itself stays
    // and may be both start and end.
    if (firstPage == lastPage)
        ends.erase(std::remove_if(ends.begin(), ends.end(),
                                  [&](const PageBox& b) { return b.bottom <= from.top || (b.top < from.bottom && b.right <= from.left); }),
                   ends.end());
    if (ends.empty()) return false;
    const PageBox to = ends.front();
    std::vector<SelectionPart> parts;
    const double left = std::min(from.left, to.left), right = std::max(from.right, to.right);
    for (int page = firstPage; page <= lastPage; ++page) {
        const double height = m_pointsX100[static_cast<size_t>(page - 1)].cy / 100.0;
        SelectionPart part;
        part.page = page;
        part.text = TextReader().TextInRect(
            page, PageBox{left, page == firstPage ? from.top : 0, right, page == lastPage ? to.bottom : height}, &part.lines);
        if (!part.text.empty()) parts.push_back(std::move(part));
    }
    if (parts.empty()) return false;
    m_selParts = std::move(parts);
    // One thing is selected at a time, so the picture and the chosen mark give way to the text.
    m_picturePage = 0;
    m_selectedMark.clear();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    SetSelectionKind(1);
    // Reported as the release of the left button at the end of the selection, as if it had been
    // made by hand. If the layout does not place the last page there is no point to give, and the
    // call is left out.
    if (const Placed* p = PlacedOf(lastPage); p && onMouse) {
        const POINT end = ToClient(*p, to.right, to.bottom);
        onMouse(kReaderEventMouseUp, end.x, end.y, 1);
    }
    return true;
}

// Prints pages first to last, the whole range once for each copy. The range is cut to the
// document, and an empty one is refused before a print job is started.
bool ReaderView::Print(HDC printer, int first, int last, int copies, bool exactSize, const std::wstring& output) const {
    if (!m_doc || !printer) return false;
    first = std::max(1, first);
    last = std::min(PageCount(), last);
    if (first > last || copies < 1) return false;
    const std::wstring title = m_path.substr(m_path.find_last_of(L"\\/") + 1);
    DOCINFOW di{};
    di.cbSize = sizeof di;
    di.lpszDocName = title.c_str();
    di.lpszOutput = output.empty() ? nullptr : output.c_str();
    if (StartDocW(printer, &di) <= 0) return false;
    const double dpi = GetDeviceCaps(printer, LOGPIXELSX);
    const int width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
    // The worker prints each page into a PDF file of its own, written by Cairo, which is
    // drawn onto the sheet here.
    PageJob job(m_path, DrawLimits());
    wchar_t tempDir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tempDir);
    // The process number and the view's address keep two programs, or two views of one, from
    // writing to the same file. It is used again for each page and deleted at the end, whether or
    // not the printing worked.
    const std::wstring pagePath = std::wstring(tempDir) + L"vemo-print-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(reinterpret_cast<uintptr_t>(this)) + L".pdf";
    bool ok = true;
    for (int copy = 0; ok && copy < copies; ++copy) {
        for (int page = first; ok && page <= last; ++page) {
            const std::string pdf = job.PrintedPage(page);
            ok = !pdf.empty() && !vemo::platform::ReplaceFileAtomically(std::wstring_view(pagePath), pdf);
            const auto printed = ok ? vemo::platform::reader::PdfDocument::Open(pagePath) : nullptr;
            double w = 0, h = 0;
            // StartPage stands last in the chain, so no sheet is begun for a page that could not
            // be made or read.
            ok = printed && printed->PageSize(1, &w, &h) && w > 0 && h > 0 && StartPage(printer) > 0;
            if (!ok) break;
            // Points to device pixels: 612 points at 600 dots an inch are 5100.
            double cx = w * dpi / 72, cy = h * dpi / 72;
            if (!exactSize) {
                // The smaller ratio keeps the proportions, and small pages are enlarged as well. A
                // page of 5100 by 6600 on an area of 4800 by 6600 is scaled by 0.94.
                const double fit = std::min(width / cx, height / cy);
                cx *= fit;
                cy *= fit;
            }
            // Centred in the printable area. At exact size a larger page gives a negative start
            // and runs over on both sides alike.
            const LONG left = std::lround((width - cx) / 2), top = std::lround((height - cy) / 2);
            const RECT area{left, top, static_cast<LONG>(left + std::lround(cx)),
                            static_cast<LONG>(top + std::lround(cy))};
            ok = printed->PrintPage(printer, 1, area);
            // EndPage stands first in the condition, so the sheet is ended even when drawing on it
            // failed.
            ok = EndPage(printer) > 0 && ok;
        }
    }
    DeleteFileW(pagePath.c_str());
    if (!ok) {
        // Drops the whole job, the sheets already finished included, since a failure ends both
        // loops.
        AbortDoc(printer);
        return false;
    }
    return EndDoc(printer) > 0;
}

bool ReaderView::LoadNotes(const std::wstring& path) {
    if (!m_doc || !m_notes.LoadPackage(path, PageCount())) return false;
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    return true;
}

bool ReaderView::RemoveMark(const std::wstring& id, int integer) {
    const Mark* m = m_notes.Find(id);
    if (!m) return false;
    // Found out before the removal, after which m must not be used. The two pointers are compared,
    // not the strings, so it does not matter how the ids are written.
    const bool selected = m_notes.Find(m_selectedMark) == m;
    if (!m_notes.Remove(id, integer)) return false;
    if (selected) m_selectedMark.clear();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    return true;
}

bool ReaderView::SetMarkColor(const std::wstring& id, COLORREF color) {
    if (!m_notes.SetColor(id, color)) return false;
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    return true;
}

// An empty rectangle means that there is no such mark, that its page is not placed, or that there
// is no window.
RECT ReaderView::MarkScreenRect(const std::wstring& id) const {
    const Mark* m = m_notes.Find(id);
    const Placed* p = m ? PlacedOf(m->page) : nullptr;
    if (!p || !m_hwnd) return RECT{0, 0, 0, 0};
    RECT r = ToClient(*p, m->Bounds());
    POINT a{r.left, r.top}, z{r.right, r.bottom};
    ClientToScreen(m_hwnd, &a);
    ClientToScreen(m_hwnd, &z);
    return RECT{a.x, a.y, z.x, z.y};
}

// The boxes stay tinted until the next call or until the document closes. An empty list turns to
// the page and takes the old tints away.
bool ReaderView::ShowHit(int page, const std::vector<PageBox>& boxes) {
    if (!GoToPage(page)) return false;
    m_hitPage = page;
    m_hitBoxes = boxes;
    if (!boxes.empty()) {
        // The box around all parts of the hit, so that one broken over two lines is brought into
        // view as a whole.
        PageBox all = boxes.front();
        for (const PageBox& b : boxes)
            all = PageBox{std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                          std::max(all.bottom, b.bottom)};
        ScrollToBox(page, all);
    }
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    return true;
}

void ReaderView::ScrollToBox(int page, const PageBox& box) {
    // Turning the page places the pages anew in the layouts with one row, so the pointer is
    // fetched after it.
    if (!PlacedOf(page)) GoToPage(page);
    const Placed* p = PlacedOf(page);
    if (!p) return;
    RECT client{};
    if (m_hwnd) GetClientRect(m_hwnd, &client);
    const RECT r = ToClient(*p, box);
    // Scrolls only when the box is cut off above or below. In a window 900 high its top then comes
    // to 300, unless the end of the document stops it sooner.
    if (r.top < 0 || r.bottom > client.bottom) ScrollTo(true, m_scrollY + r.top - client.bottom / 3);
}

bool ReaderView::ScrollToMark(const std::wstring& id) {
    const Mark* m = m_notes.Find(id);
    if (!m) return false;
    ScrollToBox(m->page, m->Bounds());
    return true;
}

// A mark whose id is already in the store is not added twice: the stored one is returned as it is.
const Mark* ReaderView::AddMarkFromXml(const std::wstring& xml) {
    Mark m;
    if (!m_doc || !MarkFromItemXml(xml, PageCount(), &m)) return nullptr;
    if (const Mark* known = m_notes.Find(m.id)) return known;
    // Copied because the mark is moved into the store on the next line.
    const std::wstring id = m.id;
    m_notes.Add(std::move(m));
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    return m_notes.Find(id);
}

bool ReaderView::SelectMark(const std::wstring& id) {
    const Mark* m = m_notes.Find(id);
    if (!m) return false;
    // Keeps the id as the store writes it, not as the caller did. The kind is set directly below,
    // so onSelection is not called for a selection that the host makes itself.
    m_selectedMark = m->id;
    m_selKind = 3;
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    return true;
}

const Mark* ReaderView::SelectedMark() const { return m_selectedMark.empty() ? nullptr : m_notes.Find(m_selectedMark); }

// Page 0 means the current one. A page that already has a bookmark still gives true, so added
// tells the page and not whether anything changed.
bool ReaderView::AddBookmark(int page, int* added) {
    if (page == 0) page = CurrentPage();
    if (!m_doc || page < 1 || page > PageCount()) return false;
    if (std::find(m_bookmarks.begin(), m_bookmarks.end(), page) == m_bookmarks.end()) {
        // Inserted in its place, 5 between 2 and 7, because PaintMarks searches the list by
        // halves.
        m_bookmarks.insert(std::upper_bound(m_bookmarks.begin(), m_bookmarks.end(), page), page);
        if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    }
    if (added) *added = page;
    return true;
}

void ReaderView::SetDrawLimitsForTests(double seconds, unsigned long long addressSpace) {
    std::lock_guard<std::mutex> g(DrawLimitsLock());
    DrawLimitsStore() = PageDrawer::Limits{seconds, addressSpace};
}

PageDrawer::Limits ReaderView::DrawLimits() {
    std::lock_guard<std::mutex> g(DrawLimitsLock());
    return DrawLimitsStore();
}

// Reading text may take kReadSeconds at most, or less when the drawing limit is shorter; the
// memory limit is the same.
PageDrawer::Limits ReaderView::ReadLimits() {
    PageDrawer::Limits limits = DrawLimits();
    limits.seconds = std::min(limits.seconds, kReadSeconds);
    return limits;
}

int ReaderView::DrawWorker() const { return m_drawer ? m_drawer->WorkerProcess() : 0; }

int ReaderView::DrawWorkersStarted() const { return m_drawer ? m_drawer->WorkersStarted() : 0; }

// Gives 0 both for a page not drawn yet and for one whose drawing failed.
double ReaderView::DrawnScale(int page) const {
    auto it = m_cache.find(page);
    return it != m_cache.end() && it->second.bmp ? it->second.scale : 0;
}

LRESULT ReaderView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    // The casts keep the sign: while the mouse is captured it may be left of or above the window,
    // where a low word of 0xFFFB means -5.
    const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
    switch (msg) {
        case kMsgPageDrawn:
            TakeDrawn();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hwnd, &ps);
            Paint(dc, ps.rcPaint);
            EndPaint(m_hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Tells the system that the background is done, so the window is not cleared before
            // Paint and does not flicker.
            return 1;
        case WM_SIZE:
            // A new width centres the rows anew and a new height moves the scroll's limit; the
            // page in the middle may then be another one.
            Relayout();
            UpdateCurrentFromScroll();
            InvalidateRect(m_hwnd, nullptr, FALSE);
            return 0;
        case WM_MOUSEWHEEL: {
            const int delta = static_cast<short>(HIWORD(wp));
            const int before = m_current;
            if (onWheel) onWheel(delta);
            // The host hears of the wheel first. If it turned the page, the view does not scroll
            // as well; if not, one notch towards the user (-120) moves it 60 pixels down.
            if (m_current == before) ScrollBy(-(delta / WHEEL_DELTA) * 60);
            return 0;
        }
        case WM_KEYDOWN: {
            RECT client{};
            GetClientRect(m_hwnd, &client);
            switch (wp) {
                case VK_DOWN: ScrollBy(40); break;
                case VK_UP: ScrollBy(-40); break;
                case VK_NEXT:
                    // Continuous layouts move by the window's height less 40 pixels, so some lines
                    // stay in sight. In layout 2 the step leads to the left page of the next
                    // spread: from page 3 it is 2, from page 4 it is 1, and both give 5.
                    if (m_layout == 1 || m_layout == 3) ScrollBy(client.bottom - 40);
                    else GoToPage(m_current + (m_layout == 2 ? 2 - (m_current - 1) % 2 : 1));
                    break;
                case VK_PRIOR:
                    // In layout 2 two pages back always lies in the spread before; from page 2 the
                    // result would be 0 and is raised to 1.
                    if (m_layout == 1 || m_layout == 3) ScrollBy(-(client.bottom - 40));
                    else GoToPage(std::max(1, m_current - (m_layout == 2 ? 2 : 1)));
                    break;
                case VK_HOME: GoToPage(1); break;
                case VK_END: GoToPage(PageCount()); break;
                default: break;
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            SetFocus(m_hwnd);
            // The host is told of the press before the view acts on it. The right button goes no
            // further than this.
            if (onMouse) onMouse(kReaderEventClick, x, y, msg == WM_LBUTTONDOWN ? 1 : 2);
            if (msg != WM_LBUTTONDOWN || !m_doc) return 0;
            if (m_tool == kToolZoomIn || m_tool == kToolZoomOut) {
                if (SetZoom(m_tool == kToolZoomIn ? m_zoom * kZoomToolStep : m_zoom / kZoomToolStep) && onUserZoom)
                    onUserZoom();
                return 0;
            }
            const POINT at{x, y};
            const bool shapeTool =
                m_tool == kToolLine || m_tool == kToolCurve || m_tool == kToolRectangle || m_tool == kToolEllipse;
            const int page = PageAt(POINT{x + m_scrollX, y + m_scrollY});
            if (shapeTool) {
                if (!page) return 0;
                m_drawing = true;
                m_drawPage = page;
                m_drawPoints = {ToPage(*PlacedOf(page), at)};
                // With the mouse captured, moves and the release still arrive when the drag leaves
                // the window.
                SetCapture(m_hwnd);
                return 0;
            }
            int hitPage = 0;
            if (const Mark* hit = MarkAt(at, &hitPage)) {
                m_selectedMark = hit->id;
                m_selParts.clear();
                m_picturePage = 0;
                InvalidateRect(m_hwnd, nullptr, FALSE);
                // A copy, because the callbacks may change the store and with it the mark that hit
                // points to.
                const Mark chosen = *hit;
                if (m_selKind != 3) SetSelectionKind(3);
                if (onAnnotationChosen) onAnnotationChosen(chosen);
                return 0;
            }
            if (!m_selectedMark.empty() || !m_selParts.empty()) InvalidateRect(m_hwnd, nullptr, FALSE);
            m_selectedMark.clear();
            m_selecting = true;
            // Kept in document pixels, so the start stays on its spot if the view scrolls during
            // the drag.
            m_selFrom = POINT{x + m_scrollX, y + m_scrollY};
            SetCapture(m_hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (m_drawing) {
                if (const Placed* p = PlacedOf(m_drawPage)) {
                    const PagePoint pt = ToPage(*p, POINT{x, y});
                    // The curve collects each point of the way. The other tools hold two: the
                    // first move adds the end and later moves replace it.
                    if (m_tool == kToolCurve || m_drawPoints.size() < 2) m_drawPoints.push_back(pt);
                    else m_drawPoints.back() = pt;
                    // Past the limit new points of a curve are dropped, while those already taken
                    // stay.
                    if (m_drawPoints.size() > kMaxParts) m_drawPoints.pop_back();
                    InvalidateRect(m_hwnd, nullptr, FALSE);
                }
            }
            if (onMouse) onMouse(kReaderEventMouseMove, x, y, 0);
            return 0;
        case WM_LBUTTONUP: {
            if (m_drawing) {
                ReleaseCapture();
                FinishDrawing(POINT{x, y});
            } else if (m_selecting) {
                m_selecting = false;
                ReleaseCapture();
                const POINT to{x + m_scrollX, y + m_scrollY};
                const int page = PageAt(m_selFrom);
                // Remembered before the selection is cleared, because an old one has to be painted
                // away even if the new drag selects nothing.
                const bool hadSome = !m_selParts.empty() || m_picturePage;
                m_selParts.clear();
                m_picturePage = 0;
                // A release on the very spot of the press is a click: it selects nothing and
                // leaves the old selection cleared.
                if (const Placed* p = PlacedOf(page); p && (to.x != m_selFrom.x || to.y != m_selFrom.y)) {
                    if (m_tool == kToolImage || m_tool == kToolRecognize) {
                        const PagePoint a = ToPage(*p, POINT{m_selFrom.x - m_scrollX, m_selFrom.y - m_scrollY});
                        const PagePoint z = ToPage(*p, POINT{to.x - m_scrollX, to.y - m_scrollY});
                        const PageBox box{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
                        // Both sides need 3 pixels on the screen, so a picture selection has some
                        // width and height wherever it is used later.
                        if (box.Width() * PixelsPerPoint(m_zoom) >= 3 && box.Height() * PixelsPerPoint(m_zoom) >= 3) {
                            m_picturePage = page;
                            m_picture = box;
                        }
                    } else {
                        SelectText(m_selFrom, to);
                    }
                }
                if (hadSome || !m_selParts.empty() || m_picturePage) InvalidateRect(m_hwnd, nullptr, FALSE);
                // New text or a new picture is reported each time, as its content differs though
                // the kind does not. No selection is reported only when there was one before.
                if (!m_selParts.empty()) SetSelectionKind(1);
                else if (m_picturePage) SetSelectionKind(2);
                else if (m_selKind != 0) SetSelectionKind(0);
            }
            // Comes after the selection or the mark is finished, so the host can read it from this
            // callback.
            if (onMouse) onMouse(kReaderEventMouseUp, x, y, 1);
            return 0;
        }
        case WM_GETDLGCODE:
            // In a dialog the arrow keys would otherwise move the focus to another control and not
            // reach WM_KEYDOWN here.
            return DLGC_WANTARROWS;
        default:
            return DefWindowProcW(m_hwnd, msg, wp, lp);
    }
}

}  // namespace docreader
