#include "Platform/Reader/Document.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <cairo-pdf.h>
#include <cairo.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/PrintJobs.h"
#include "Platform/Reader/Engines.h"
#include "Platform/Reader/ReaderInternal.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::reader {

namespace {

// The reasons a file is refused before Poppler sees it. Whatever follows the header is
// Poppler's to judge: it reads files cut short or padded past their end as far as it can
// repair them, as other readers do.
OpenFailure CheckFile(const std::string& native) {
    struct stat st {};
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return OpenFailure::Missing;
    if (st.st_size == 0) return OpenFailure::Empty;
    if (!detail::LooksLikePdf(native)) return OpenFailure::NotPdf;
    return OpenFailure::None;
}

// The PDF library failed inside one call. It throws nothing of its own, only the standard
// library's exceptions (no memory for a page's image or text among them): the failure goes to
// the debug output and the call answers as for a document or page it cannot use, so one bad
// page leaves the others, and the program, as they were.
void LibraryFailed(const char* call, int page, const std::exception& e) {
    const std::string where = page > 0 ? " on page " + std::to_string(page) : std::string();
    OutputDebugStringA(("the PDF library failed in " + std::string(call) + where + ": " + e.what() + "\n").c_str());
}

// A line of text as it stands on the page, left to right, in the order it is read: unchanged
// without right-to-left characters, else through the inverse of the bidirectional algorithm,
// the line read right to left when most of its letters are. Poppler's characters are those
// the text means (a bracket is the one read, whichever way it is drawn), so none is mirrored.
std::wstring LogicalOrder(const std::wstring& visual) {
    int rtl = 0, ltr = 0;
    for (wchar_t c : visual) {
        const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
        if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) ++rtl;
        else if (d == U_LEFT_TO_RIGHT) ++ltr;
    }
    if (rtl == 0) return visual;
    const std::u16string units = vemo::text::WideToUtf16(visual);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status),
                                                  &ubidi_close);
    if (U_FAILURE(status)) return visual;
    ubidi_setInverse(bidi.get(), true);
    ubidi_setPara(bidi.get(), units.data(), static_cast<int32_t>(units.size()), rtl > ltr ? 1 : 0, nullptr, &status);
    std::u16string logical(units.size() * 2 + 8, u'\0');
    const int32_t n = ubidi_writeReordered(bidi.get(), logical.data(), static_cast<int32_t>(logical.size()),
                                           UBIDI_REMOVE_BIDI_CONTROLS, &status);
    if (U_FAILURE(status)) return visual;
    logical.resize(static_cast<size_t>(n));
    return vemo::text::Utf16ToWide(logical);
}

bool Quarter(const detail::PageShape& shape) { return shape.quarterTurns % 2 != 0; }

// A destination's point on the page as the page is shown: its crop box's top-left corner the
// origin, y downward, the page's /Rotate applied (a quarter turn makes the destination's
// top a distance across), kept inside the page; -1 for a coordinate it does not give.
void ShownPoint(const detail::PageShape& shape, const detail::DestPoint& at, OutlineItem* item) {
    const double w = shape.width, h = shape.height;
    // Across and down the unturned page.
    const bool hasX = std::isfinite(at.x), hasY = std::isfinite(at.y);
    const double ux = at.x, uy = h - at.y;
    double sx = -1, sy = -1;
    bool shownX = false, shownY = false;
    switch (shape.quarterTurns) {
        case 1:  // turned 90 degrees clockwise
            shownX = hasY, sx = h - uy, shownY = hasX, sy = ux;
            break;
        case 2:
            shownX = hasX, sx = w - ux, shownY = hasY, sy = h - uy;
            break;
        case 3:  // 270
            shownX = hasY, sx = uy, shownY = hasX, sy = w - ux;
            break;
        default:
            shownX = hasX, sx = ux, shownY = hasY, sy = uy;
            break;
    }
    const bool quarter = Quarter(shape);
    const double across = quarter ? h : w, down = quarter ? w : h;
    item->left = shownX && std::isfinite(sx) ? std::clamp(sx, 0.0, across) : -1;
    item->top = shownY && std::isfinite(sy) ? std::clamp(sy, 0.0, down) : -1;
}

// A run of words set far larger than their line (in a scanned page's text layer a word's size
// may be anything: a box several lines tall) takes the height of the run its line continues it
// with: one less than half as tall, within its height, that ends or starts less than its own
// height before or after it across the page; the nearest such run.
void KeepLineHeights(std::vector<PageBox>& runs) {
    const std::vector<PageBox> as = runs;
    for (size_t i = 0; i < runs.size(); ++i) {
        const PageBox& tall = as[i];
        const PageBox* line = nullptr;
        double nearest = 0;
        for (size_t j = 0; j < as.size(); ++j) {
            const PageBox& r = as[j];
            if (j == i || !(r.Height() > 0) || r.Height() * 2 > tall.Height() || r.top < tall.top || r.bottom > tall.bottom)
                continue;
            const double gap = r.left >= tall.right ? r.left - tall.right : tall.left >= r.right ? tall.left - r.right : 0;
            if (gap >= r.Height() || (line && gap >= nearest)) continue;
            line = &as[j];
            nearest = gap;
        }
        if (line) runs[i].top = line->top, runs[i].bottom = line->bottom;
    }
}

// The paper colour (COLORREF 0x00BBGGRR) as the engine's opaque 0xAARRGGBB.
uint32_t PaperPixel(DWORD paper) {
    return 0xFF000000u | ((paper & 0xFF) << 16) | (paper & 0xFF00) | ((paper >> 16) & 0xFF);
}

}  // namespace

struct PdfDocument::Impl {
    std::unique_ptr<detail::EngineDocument> doc;  // the engine's, used under the reader lock
    int pages = 0;
    std::optional<std::vector<OutlineItem>> outline;  // read on first use
};

bool LoadPdfLibrary() { return detail::LoadedPdfEngine() != nullptr; }

const wchar_t* OpenFailureText(OpenFailure why) {
    switch (why) {
        case OpenFailure::None: return L"opened";
        case OpenFailure::Missing: return L"the file does not exist";
        case OpenFailure::Empty: return L"the file is empty";
        case OpenFailure::NotPdf: return L"the file is not a PDF document";
        case OpenFailure::Damaged: return L"the document is damaged";
        case OpenFailure::Locked: return L"the document is locked with a password";
        case OpenFailure::NoPages: return L"the document has no pages";
    }
    return L"the document cannot be opened";
}

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PdfDocument::~PdfDocument() {
    std::lock_guard<std::mutex> lock(detail::ReaderLock());
    m_impl->doc.reset();
}

std::unique_ptr<PdfDocument> PdfDocument::Open(const std::wstring& path, OpenFailure* why) {
    OpenFailure dummy;
    OpenFailure& reason = why ? *why : dummy;
    const std::string native = path.empty() ? std::string() : vemo::platform::NativePath(path);
    reason = native.empty() ? OpenFailure::Missing : CheckFile(native);
    if (reason != OpenFailure::None) return nullptr;
    // Without its engine no document can be read (the loader said why).
    detail::PdfEngine* engine = detail::LoadedPdfEngine();
    if (!engine) {
        reason = OpenFailure::Damaged;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    try {
        std::lock_guard<std::mutex> lock(detail::ReaderLock());
        impl->doc = engine->Load(native, &reason);
        if (!impl->doc) return nullptr;
        const int count = impl->doc->PageCount();
        if (count <= 0) {
            reason = OpenFailure::NoPages;
            impl->doc.reset();
            return nullptr;
        }
        impl->pages = count;
        // Pages a damaged page tree loses are left to the caller; a document without one page
        // to show is damaged.
        bool any = false;
        detail::PageShape shape;
        for (int p = 1; p <= count && !any; ++p) any = impl->doc->Shape(p, &shape);
        if (!any) {
            reason = OpenFailure::Damaged;
            impl->doc.reset();
            return nullptr;
        }
    } catch (const std::exception& e) {
        LibraryFailed("Open", 0, e);
        reason = OpenFailure::Damaged;
        if (impl->doc) {
            std::lock_guard<std::mutex> lock(detail::ReaderLock());
            impl->doc.reset();
        }
        return nullptr;
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

int PdfDocument::PageCount() const { return m_impl->pages; }

std::vector<OutlineItem> PdfDocument::Outline() const {
    std::lock_guard<std::mutex> lock(detail::ReaderLock());
    if (!m_impl->outline) {
        try {
            std::vector<detail::DestPoint> points;
            std::vector<OutlineItem> items = m_impl->doc->Outline(&points);
            detail::PageShape shape;
            for (size_t i = 0; i < items.size() && i < points.size(); ++i)
                if (items[i].page > 0 && m_impl->doc->Shape(items[i].page, &shape)) ShownPoint(shape, points[i], &items[i]);
            m_impl->outline = std::move(items);
        } catch (const std::exception& e) {
            LibraryFailed("Outline", 0, e);
            return {};
        }
    }
    return *m_impl->outline;
}

bool PdfDocument::PageSize(int page, double* width, double* height) const {
    std::lock_guard<std::mutex> lock(detail::ReaderLock());
    detail::PageShape shape;
    if (!m_impl->doc->Shape(page, &shape)) return false;
    double w = shape.width, h = shape.height;
    if (Quarter(shape)) std::swap(w, h);
    if (!std::isfinite(w) || !std::isfinite(h)) return false;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

HBITMAP PdfDocument::RenderPage(int page, double scale, DWORD paper, const PageBox* part) const {
    if (!(scale > 0) || !std::isfinite(scale)) return nullptr;
    double w = 0, h = 0;
    if (!PageSize(page, &w, &h)) return nullptr;
    double px = 0, py = 0, pw = std::round(w * scale), ph = std::round(h * scale);
    if (part) {
        if (!std::isfinite(part->left) || !std::isfinite(part->top) || !std::isfinite(part->right) ||
            !std::isfinite(part->bottom) || std::fabs(part->left) > 1e6 || std::fabs(part->top) > 1e6)
            return nullptr;
        px = std::round(part->left * scale), py = std::round(part->top * scale);
        pw = std::max(1.0, std::round(part->Width() * scale)), ph = std::max(1.0, std::round(part->Height() * scale));
    }
    if (pw < 1 || ph < 1 || pw > kMaxRenderSide || ph > kMaxRenderSide || pw * ph > static_cast<double>(kMaxRenderPixels) ||
        std::fabs(px) > kMaxRenderSide * 8.0 || std::fabs(py) > kMaxRenderSide * 8.0)
        return nullptr;
    const int cx = static_cast<int>(pw), cy = static_cast<int>(ph);

    const uint32_t ground = PaperPixel(paper);
    detail::Picture img;
    {
        std::lock_guard<std::mutex> lock(detail::ReaderLock());
        try {
            img = m_impl->doc->Render(page, scale * 72.0, static_cast<int>(px), static_cast<int>(py), cx, cy, ground);
        } catch (const std::exception& e) {
            LibraryFailed("RenderPage", page, e);
            return nullptr;
        }
    }
    if (!img.pixels) return nullptr;

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits) {
        if (bmp) DeleteObject(bmp);
        return nullptr;
    }
    // The renderer's image may be smaller than asked at the page's edge: the rest is paper.
    auto* out = static_cast<uint32_t*>(bits);
    const int rows = std::min(cy, img.height), cols = std::min(cx, img.width);
    uint32_t drawn = 0;  // every pixel the renderer gave, or-ed
    for (int y = 0; y < cy; ++y) {
        uint32_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(cx);
        int x = 0;
        if (y < rows) {
            const auto* src = reinterpret_cast<const uint32_t*>(img.pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(img.stride));
            for (; x < cols; ++x) {
                drawn |= src[x];
                row[x] = src[x] | 0xFF000000u;
            }
        }
        for (; x < cx; ++x) row[x] = ground;
    }
    // A renderer that could not have the memory for its picture answers one of zeros, not even
    // its paper (which is opaque) drawn: no page.
    if (rows > 0 && cols > 0 && drawn == 0) {
        OutputDebugStringA(("the PDF library drew nothing of page " + std::to_string(page) + ": out of memory\n").c_str());
        DeleteObject(bmp);
        return nullptr;
    }
    return bmp;
}

std::wstring PdfDocument::PageText(int page) const {
    std::lock_guard<std::mutex> lock(detail::ReaderLock());
    try {
        std::wstring text = m_impl->doc->Text(page);
        std::wstring out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r') {
                if (i + 1 < text.size() && text[i + 1] == L'\n') continue;
                out += L'\n';
            } else if (text[i] != L'\f') {
                out += text[i];
            }
        }
        if (!out.empty() && out.back() != L'\n') out += L'\n';
        return out;
    } catch (const std::exception& e) {
        LibraryFailed("PageText", page, e);
        return L"";
    }
}

std::wstring PdfDocument::TextInRect(int page, const PageBox& box, std::vector<PageBox>* lines) const {
    if (lines) lines->clear();
    std::lock_guard<std::mutex> lock(detail::ReaderLock());
    std::wstring out;
    try {
        // A word continues the run of the word before it when it sits on the run's line (its
        // middle within the run's height, or the run's middle within its own) and starts after
        // that word, less than a line's height to its right. Otherwise a run begins: one further
        // along the same line (the next cell of a table row, the next column) follows a space
        // in the text, one on another line a line break. Poppler gives a line's words in the
        // order they stand, so a line holding right-to-left text is put back in reading order.
        PageBox run{}, prev{};
        bool any = false, spaceAfter = false;
        std::wstring line;  // the line's words as they stand on the page, left to right
        for (const detail::PageWord& t : m_impl->doc->Words(page)) {
            const PageBox& b = t.box;
            if (b.right <= box.left || b.left >= box.right || b.bottom <= box.top || b.top >= box.bottom) continue;
            bool sameLine = false, continues = false;
            if (any) {
                const double mid = (b.top + b.bottom) / 2, runMid = (run.top + run.bottom) / 2;
                sameLine = (mid >= run.top && mid <= run.bottom) || (runMid >= b.top && runMid <= b.bottom);
                const double height = std::max(run.Height(), b.Height());
                continues = sameLine && b.left >= prev.left && b.left - prev.right < height;
                if (continues) {
                    if (spaceAfter) line += L' ';
                } else if (sameLine && b.left >= prev.right) {
                    line += L' ';
                } else {
                    out += LogicalOrder(line) + L'\n';
                    line.clear();
                }
            }
            line += t.text;
            if (continues) {
                run = PageBox{std::min(run.left, b.left), std::min(run.top, b.top), std::max(run.right, b.right),
                              std::max(run.bottom, b.bottom)};
                if (lines) lines->back() = run;
            } else {
                run = b;
                if (lines) lines->push_back(run);
            }
            prev = b;
            any = true;
            spaceAfter = t.spaceAfter;
        }
        out += LogicalOrder(line);
        if (lines) KeepLineHeights(*lines);
    } catch (const std::exception& e) {
        LibraryFailed("TextInRect", page, e);
        if (lines) lines->clear();
        return L"";
    }
    return out;
}

std::wstring PdfDocument::RecognizeText(int page, const PageBox& box) const {
    double w = 0, h = 0;
    if (!PageSize(page, &w, &h)) return L"";
    PageBox area = box.Width() > 0 && box.Height() > 0 ? box : PageBox{0, 0, w, h};
    area = PageBox{std::max(0.0, area.left), std::max(0.0, area.top), std::min(w, area.right), std::min(h, area.bottom)};
    if (!(area.Width() >= 1 && area.Height() >= 1)) return L"";
    double scale = 300.0 / 72.0;
    const double most = std::sqrt(static_cast<double>(kMaxRenderPixels) / (area.Width() * area.Height()));
    scale = std::min({scale, most, kMaxRenderSide / area.Width(), kMaxRenderSide / area.Height()});
    const int x = static_cast<int>(std::floor(area.left * scale)), y = static_cast<int>(std::floor(area.top * scale));
    const int cx = std::max(1, static_cast<int>(std::ceil(area.Width() * scale)));
    const int cy = std::max(1, static_cast<int>(std::ceil(area.Height() * scale)));
    detail::Picture img;
    {
        std::lock_guard<std::mutex> lock(detail::ReaderLock());
        try {
            img = m_impl->doc->Render(page, scale * 72.0, x, y, cx, cy, 0xFFFFFFFFu);
        } catch (const std::exception& e) {
            LibraryFailed("RecognizeText", page, e);
            return L"";
        }
    }
    if (!img.pixels || img.width < 1 || img.height < 1) return L"";
    return detail::RecognizeImage(img.pixels.get(), img.width, img.height, img.stride,
                                  static_cast<int>(std::lround(scale * 72.0)));
}

std::vector<PageBox> PdfDocument::Find(int page, const std::wstring& text, bool matchCase) const {
    std::vector<PageBox> found;
    if (text.empty()) return found;
    std::lock_guard<std::mutex> lock(detail::ReaderLock());
    try {
        m_impl->doc->Find(page, text, matchCase, &found);
    } catch (const std::exception& e) {
        LibraryFailed("Find", page, e);  // the hits found so far are answered
    }
    return found;
}

std::string PdfDocument::PageAsPdf(int page) const {
    double w = 0, h = 0;
    if (!PageSize(page, &w, &h)) return std::string();
    std::string bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* to, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(to)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes, w, h);
    cairo_t* cr = cairo_create(surface);
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(detail::ReaderLock());
        try {
            ok = m_impl->doc->DrawVectors(page, cr);
        } catch (const std::exception& e) {
            LibraryFailed("PageAsPdf", page, e);
        }
    }
    cairo_show_page(cr);
    ok = ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? bytes : std::string();
}

bool PdfDocument::PrintPage(HDC printer, int page, const RECT& area) const {
    double w = 0, h = 0;
    if (!PageSize(page, &w, &h) || w <= 0 || h <= 0 || area.right <= area.left || area.bottom <= area.top) return false;
    bool ok = false;
    const bool onPage = vemo::platform::gdi::printing::WithPrinterPage(printer, [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
        cairo_clip(cr);
        cairo_translate(cr, area.left, area.top);
        cairo_scale(cr, (area.right - area.left) / w, (area.bottom - area.top) / h);
        std::lock_guard<std::mutex> lock(detail::ReaderLock());
        try {
            ok = m_impl->doc->DrawVectors(page, cr);
        } catch (const std::exception& e) {
            LibraryFailed("PrintPage", page, e);
        }
        cairo_restore(cr);
    });
    return onPage && ok;
}

}  // namespace vemo::platform::reader
