#include "Code/DocReader/ReaderView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Header/DocReader/DocReaderIds.h"
#include "Header/Leafscan/Pixmill.h"

namespace docreader {

namespace {

const wchar_t kViewClass[] = L"VemoDocReaderView";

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

double PixelsPerPoint(double zoom) { return zoom * 96.0 / 72.0; }

}  // namespace

ReaderView::ReaderView() = default;

ReaderView::~ReaderView() {
    Destroy();
    Close();
}

HWND ReaderView::Create(HWND parent, const RECT& rc) {
    RegisterViewClass();
    m_hwnd = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, parent, nullptr, nullptr, this);
    return m_hwnd;
}

void ReaderView::Destroy() {
    if (m_hwnd && IsWindow(m_hwnd)) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
    m_hwnd = nullptr;
}

bool ReaderView::Open(const std::wstring& path) {
    Close();
    auto doc = vemo::platform::reader::PdfDocument::Open(path);
    if (!doc) return false;
    std::vector<SIZE> sizes;
    for (int p = 1; p <= doc->PageCount(); ++p) {
        double w = 0, h = 0;
        if (!doc->PageSize(p, &w, &h) || w <= 0 || h <= 0 || w > 200000 || h > 200000) return false;
        sizes.push_back(SIZE{static_cast<LONG>(std::lround(w * 100)), static_cast<LONG>(std::lround(h * 100))});
    }
    m_doc = std::move(doc);
    m_pointsX100 = std::move(sizes);
    m_current = 1;
    m_scrollX = m_scrollY = 0;
    Relayout();
    Changed();
    if (onPageChanged) onPageChanged(m_current);
    return true;
}

void ReaderView::Close() {
    for (auto& [page, bmp] : m_cache) DeleteObject(bmp);
    m_cache.clear();
    m_doc.reset();
    m_pointsX100.clear();
    m_placed.clear();
    m_extent = {0, 0};
    m_selection.clear();
    m_current = 1;
    m_scrollX = m_scrollY = 0;
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

int ReaderView::PageCount() const { return m_doc ? m_doc->PageCount() : 0; }

bool ReaderView::PageSize(int page, int* width, int* height) const {
    if (!m_doc || page < 1 || page > static_cast<int>(m_pointsX100.size())) return false;
    if (width) *width = m_pointsX100[static_cast<size_t>(page - 1)].cx;
    if (height) *height = m_pointsX100[static_cast<size_t>(page - 1)].cy;
    return true;
}

SIZE ReaderView::PagePixels(int page) const {
    const SIZE& s = m_pointsX100[static_cast<size_t>(page - 1)];
    const double k = PixelsPerPoint(m_zoom) / 100.0;
    return SIZE{std::max<LONG>(1, std::lround(s.cx * k)), std::max<LONG>(1, std::lround(s.cy * k))};
}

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
        for (int p = 1; p <= count; p += facing ? 2 : 1) {
            rows.push_back({p});
            if (facing && p + 1 <= count) rows.back().push_back(p + 1);
        }
    } else {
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
    m_extent = {width, y};
    ClampScroll();
}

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

bool ReaderView::PageRect(int page, RECT* rc) const {
    for (const Placed& p : m_placed) {
        if (p.page != page) continue;
        if (rc) *rc = RECT{p.rc.left - m_scrollX, p.rc.top - m_scrollY, p.rc.right - m_scrollX, p.rc.bottom - m_scrollY};
        return true;
    }
    return false;
}

void ReaderView::SetCurrent(int page) {
    if (page == m_current) return;
    m_current = page;
    if (onPageChanged) onPageChanged(page);
}

void ReaderView::Changed() {
    TrimCache();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    if (onDisplayChanged) onDisplayChanged();
}

void ReaderView::UpdateCurrentFromScroll() {
    if (!m_doc || !(m_layout == 1 || m_layout == 3) || m_placed.empty()) return;
    RECT client{};
    if (m_hwnd) GetClientRect(m_hwnd, &client);
    const int middle = m_scrollY + client.bottom / 2;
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

bool ReaderView::GoToPage(int page) {
    if (!m_doc || page < 1 || page > PageCount()) return false;
    if (m_layout == 1 || m_layout == 3) {
        for (const Placed& p : m_placed)
            if (p.page == page) m_scrollY = p.rc.top - kGap;
        ClampScroll();
        SetCurrent(page);
    } else {
        SetCurrent(page);
        m_scrollY = 0;
        Relayout();
    }
    Changed();
    return true;
}

bool ReaderView::SetZoom(double zoom) {
    if (!(zoom > 0) || !std::isfinite(zoom)) return false;
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The current page keeps its place in the window.
    double within = 0;
    RECT before{};
    if (PageRect(m_current, &before) && before.bottom > before.top)
        within = static_cast<double>(-before.top) / (before.bottom - before.top);
    m_zoom = zoom;
    for (auto& [page, bmp] : m_cache) DeleteObject(bmp);
    m_cache.clear();
    Relayout();
    // A view whose top is above the page keeps that distance in pixels (the gap stays a gap).
    for (const Placed& p : m_placed)
        if (p.page == m_current)
            m_scrollY = within < 0 ? p.rc.top - before.top
                                   : p.rc.top + static_cast<int>(std::lround(within * (p.rc.bottom - p.rc.top)));
    ClampScroll();
    Changed();
    return true;
}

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

double ReaderView::FitWidthZoom() const {
    if (!m_doc || !m_hwnd) return 1.0;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    LONG widest = 1;
    for (const SIZE& s : m_pointsX100) widest = std::max(widest, s.cx);
    const double pixels = std::max(1, static_cast<int>(client.right) - 2 * kGap);
    return std::clamp(pixels / (PixelsPerPoint(1.0) * widest / 100.0), kMinZoom, kMaxZoom);
}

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

std::wstring ReaderView::CurrentPageText() const { return m_doc ? m_doc->PageText(m_current) : L""; }

void ReaderView::Redraw() {
    for (auto& [page, bmp] : m_cache) DeleteObject(bmp);
    m_cache.clear();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

HBITMAP ReaderView::PageBitmap(int page) {
    const COLORREF paper = pixmill::Paper();
    if (paper != m_cachePaper) {
        for (auto& [p, bmp] : m_cache) DeleteObject(bmp);
        m_cache.clear();
        m_cachePaper = paper;
    }
    auto it = m_cache.find(page);
    if (it != m_cache.end()) return it->second;
    HBITMAP bmp = pixmill::DrawPage(*m_doc, page, m_zoom);
    if (bmp) m_cache[page] = bmp;
    return bmp;
}

void ReaderView::TrimCache() {
    // The pages near the current one stay drawn.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (std::abs(it->first - m_current) > 4) {
            DeleteObject(it->second);
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}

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
        const RECT r{p.rc.left - m_scrollX, p.rc.top - m_scrollY, p.rc.right - m_scrollX, p.rc.bottom - m_scrollY};
        RECT shown{};
        if (!IntersectRect(&shown, &r, &clip)) continue;
        Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
        HBITMAP bmp = PageBitmap(p.page);
        if (!bmp) {
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(dc, &r, white);
            DeleteObject(white);
            continue;
        }
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(frame);
    DeleteDC(mem);
}

int ReaderView::PageAt(POINT pt) const {
    for (const Placed& p : m_placed)
        if (PtInRect(&p.rc, pt)) return p.page;
    return 0;
}

LRESULT ReaderView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hwnd, &ps);
            Paint(dc, ps.rcPaint);
            EndPaint(m_hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            Relayout();
            UpdateCurrentFromScroll();
            InvalidateRect(m_hwnd, nullptr, FALSE);
            return 0;
        case WM_MOUSEWHEEL: {
            const int notches = static_cast<short>(HIWORD(wp)) / WHEEL_DELTA;
            ScrollBy(-notches * 60);
            return 0;
        }
        case WM_KEYDOWN: {
            RECT client{};
            GetClientRect(m_hwnd, &client);
            switch (wp) {
                case VK_DOWN: ScrollBy(40); break;
                case VK_UP: ScrollBy(-40); break;
                case VK_NEXT:
                    if (m_layout == 1 || m_layout == 3) ScrollBy(client.bottom - 40);
                    else GoToPage(m_current + (m_layout == 2 ? 2 - (m_current - 1) % 2 : 1));
                    break;
                case VK_PRIOR:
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
        case WM_RBUTTONDOWN:
            SetFocus(m_hwnd);
            if (onMouse) onMouse(kReaderEventClick, x, y, msg == WM_LBUTTONDOWN ? 1 : 2);
            if (msg == WM_LBUTTONDOWN) {
                m_selecting = true;
                m_selFrom = POINT{x + m_scrollX, y + m_scrollY};
                SetCapture(m_hwnd);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (onMouse) onMouse(kReaderEventMouseMove, x, y, 0);
            return 0;
        case WM_LBUTTONUP: {
            if (m_selecting) {
                m_selecting = false;
                ReleaseCapture();
                const POINT to{x + m_scrollX, y + m_scrollY};
                const int page = PageAt(m_selFrom);
                m_selection.clear();
                for (const Placed& p : m_placed) {
                    if (p.page != page || !m_doc || (to.x == m_selFrom.x && to.y == m_selFrom.y)) continue;
                    const double k = PixelsPerPoint(m_zoom);
                    const vemo::platform::reader::PageBox box{
                        (std::min(m_selFrom.x, to.x) - p.rc.left) / k, (std::min(m_selFrom.y, to.y) - p.rc.top) / k,
                        (std::max(m_selFrom.x, to.x) - p.rc.left) / k, (std::max(m_selFrom.y, to.y) - p.rc.top) / k};
                    m_selection = m_doc->TextInRect(page, box);
                }
                if (!m_selection.empty() && onSelection) onSelection(1);
            }
            if (onMouse) onMouse(kReaderEventMouseUp, x, y, 1);
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        default:
            return DefWindowProcW(m_hwnd, msg, wp, lp);
    }
}

}  // namespace docreader
