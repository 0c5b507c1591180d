// Leafscan, the reader engine library: documents opened and closed by handle, their metadata
// as XML, and the display settings it hands to its image codec, all by ordinal
// (Header/Leafscan/LeafscanEntries.h), areas of pages drawn into device contexts and pages' sizes.
// A document is opened, its metadata read and its areas drawn by a page worker of its own
// (Common/ReaderPages/PageJob.h), never in the calling program, which keeps only what the worker
// answers: a document the worker cannot open within its time and memory bounds is not opened
// (the calling thread serving its window messages while it waits), a page that draws past the
// time bound gives no picture, one that needs more memory than the worker may have is drawn at
// a lower resolution (stretched to the area) or not at all, and the caller lives on.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <string>
#include <tuple>

#include "Common/ReaderPages/PageJob.h"
#include "Common/ReaderPages/WaitServing.h"
#include "Header/Leafscan/Pixmill.h"
#include "Header/Leafscan/LeafscanEntries.h"
#include "Platform/Reader/Document.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

struct Open {
    std::wstring path;
    docreader::OpenedDocument doc;
    std::unique_ptr<docreader::PageJob> pages;  // the worker that opened the document
    std::optional<std::string> metadata;        // read on first use
};

// An area's drawing: its time, the worker's address space; pictures down to an eighth of the
// resolution asked when the worker cannot have the memory for more. The library is loaded and
// freed around each use, so no spare worker waits after it.
docreader::PageDrawer::Limits g_limits{docreader::PageDrawer::DefaultSeconds(30), docreader::PageDrawer::Limits{}.addressSpace,
                                       false};
constexpr double kLowestScaleShare = 1.0 / 8;

std::mutex g_lock;
// The open documents by their handles; a call that waits for a worker outside the lock holds its
// document meanwhile.
std::map<Open*, std::shared_ptr<Open>>& Handles() {
    static auto* h = new std::map<Open*, std::shared_ptr<Open>>;
    return *h;
}

LeafscanHandle OpenPath(const std::wstring& path) {
    docreader::PageDrawer::Limits limits;
    {
        std::lock_guard<std::mutex> g(g_lock);
        limits = g_limits;
    }
    auto pages = std::make_unique<docreader::PageJob>(path, limits);
    docreader::OpenedDocument doc = pages->Open(&docreader::WaitServingWindows);
    if (!doc.Opened()) return nullptr;
    auto o = std::make_shared<Open>(Open{path, std::move(doc), std::move(pages), std::nullopt});
    std::lock_guard<std::mutex> g(g_lock);
    Handles()[o.get()] = o;
    return o.get();
}

// The shown size of the opened document's page in points; false for a page outside or one the
// document cannot give.
bool PageSizeOf(const Open& o, int page, double* width, double* height) {
    if (page < 1 || page > o.doc.PageCount()) return false;
    std::tie(*width, *height) = o.doc.sizes[static_cast<size_t>(page - 1)];
    return *width > 0 && *height > 0;
}

// Draws the area (x, y, width, height: pixels of the page at `zoom` per cent) of the opened
// document's page with the drawing's time and memory bounds and puts it at (x, y) of the
// context, only the part on the page; false when nothing was drawn.
bool DrawArea(Open& o, int page, HDC dc, int zoom, int x, int y, int width, int height) {
    double pw = 0, ph = 0;
    if (!PageSizeOf(o, page, &pw, &ph)) return false;
    const double scale = zoom / 100.0 * 96.0 / 72.0;  // pixels per point
    const long long pageWidth = std::llround(pw * scale), pageHeight = std::llround(ph * scale);
    const long long left = std::max(0, x), top = std::max(0, y);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, pageWidth);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, pageHeight);
    if (right <= left || bottom <= top) return false;
    const int cx = static_cast<int>(right - left), cy = static_cast<int>(bottom - top);
    if (cx > vemo::platform::reader::kMaxRenderSide || cy > vemo::platform::reader::kMaxRenderSide ||
        static_cast<long long>(cx) * cy > vemo::platform::reader::kMaxRenderPixels)
        return false;
    const docreader::PageDrawer::Request r{page, scale, pixmill::Paper(), docreader::PageDrawer::Kind::Draw,
                                           left / scale, top / scale, right / scale, bottom / scale};
    HBITMAP bmp = o.pages->Draw(r, kLowestScaleShare);
    if (!bmp) return false;
    BITMAP info{};
    GetObjectW(bmp, sizeof info, &info);
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, bmp);
    const int l = static_cast<int>(left), t = static_cast<int>(top);
    // A picture drawn at a lower resolution is stretched to the area.
    const bool drawn = info.bmWidth == cx && info.bmHeight == cy
                           ? BitBlt(dc, l, t, cx, cy, src, 0, 0, SRCCOPY) != 0
                           : StretchBlt(dc, l, t, cx, cy, src, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY) != 0;
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(bmp);
    return drawn;
}

void Escape(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

// <Metadata><Entry name="Title">...</Entry>...</Metadata>, the document's information entries,
// as its worker reads them; empty for a handle the engine does not know.
std::string MetadataXml(LeafscanHandle h) {
    std::shared_ptr<Open> o;
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = Handles().find(static_cast<Open*>(h));
        if (it == Handles().end()) return "";
        o = it->second;
        if (o->metadata) return *o->metadata;
    }
    std::string xml = "<Metadata>";
    for (const auto& [key, value] : o->pages->Information(&docreader::WaitServingWindows)) {
        if (key == L"XMP") continue;
        xml += "<Entry name=\"";
        Escape(xml, vemo::text::WideToUtf8(key));
        xml += "\">";
        Escape(xml, vemo::text::WideToUtf8(value));
        xml += "</Entry>";
    }
    xml += "</Metadata>";
    std::lock_guard<std::mutex> g(g_lock);
    o->metadata = xml;
    return xml;
}

}  // namespace

VEMO_ORDINAL_EXPORT(4)(const char* path)->LeafscanHandle {
    if (!path) return nullptr;
    return OpenPath(vemo::text::AnsiToWide(path));
}

VEMO_ORDINAL_EXPORT(143)(const wchar_t* path)->LeafscanHandle {
    if (!path) return nullptr;
    return OpenPath(path);
}

VEMO_ORDINAL_EXPORT(7)(LeafscanHandle h)->void {
    std::shared_ptr<Open> o;  // its worker ended outside the lock
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Handles().find(static_cast<Open*>(h));
    if (it == Handles().end()) return;
    o = std::move(it->second);
    Handles().erase(it);
}

VEMO_ORDINAL_EXPORT(24)(LeafscanHandle h)->int { return static_cast<int>(MetadataXml(h).size()); }

VEMO_ORDINAL_EXPORT(25)(LeafscanHandle h, char* buffer, int size)->int {
    if (!buffer || size <= 0) return 0;
    const std::string xml = MetadataXml(h);
    const int n = static_cast<int>(std::min<size_t>(xml.size(), static_cast<size_t>(size)));
    std::memcpy(buffer, xml.data(), static_cast<size_t>(n));
    return n;
}

VEMO_ORDINAL_EXPORT(21)(DWORD colour)->void { pixmill::SetBackground(colour); }

VEMO_ORDINAL_EXPORT(81)(const char* name, int value)->void {
    if (name) pixmill::SetOption(name, value);
}

VEMO_ORDINAL_EXPORT(33)(LeafscanHandle h, int page, HDC dc, int, int zoom, int x, int y, int width, int height, int, int,
                        int)->int {
    if (!dc || zoom <= 0 || width <= 0 || height <= 0) return 0;
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Handles().find(static_cast<Open*>(h));
    return it != Handles().end() && DrawArea(*it->second, page, dc, zoom, x, y, width, height) ? 1 : 0;
}

// For the tests: an area's drawing time and the page worker's address space from now on (the
// workers of documents open already keep theirs).
extern "C" __attribute__((visibility("default"))) void LeafscanSetDrawLimitsForTests(double seconds,
                                                                                     unsigned long long addressSpace) {
    std::lock_guard<std::mutex> g(g_lock);
    g_limits.seconds = seconds;
    g_limits.addressSpace = addressSpace;
}

VEMO_ORDINAL_EXPORT(34)(LeafscanHandle h, int page, int* width, int* height)->int {
    if (!width || !height) return 0;
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Handles().find(static_cast<Open*>(h));
    double w = 0, ht = 0;
    if (it == Handles().end() || !PageSizeOf(*it->second, page, &w, &ht)) return 0;
    *width = static_cast<int>(std::lround(w * 96.0 / 72.0));
    *height = static_cast<int>(std::lround(ht * 96.0 / 72.0));
    return 1;
}
