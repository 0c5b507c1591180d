// Leafscan, the reader engine library: documents opened and closed by handle, their metadata
// as XML, and the display settings it hands to its image codec, all by ordinal
// (Header/Leafscan/LeafscanEntries.h), areas of pages drawn into device contexts and pages' sizes.
// Areas are drawn by a page worker of the document's own (Common/ReaderPages/PageJob.h), never in
// the calling program: a page that draws past the time bound gives no picture, one that needs
// more memory than the worker may have is drawn at a lower resolution (stretched to the area)
// or not at all, and the caller lives on.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Common/ReaderPages/PageJob.h"
#include "Header/Leafscan/Pixmill.h"
#include "Header/Leafscan/LeafscanEntries.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/Reader.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

struct Open {
    std::wstring path;
    std::unique_ptr<vemo::platform::reader::PdfDocument> doc;
    std::unique_ptr<docreader::PageJob> pages;  // started by the first area drawn
};

// An area's drawing: its time, the worker's address space; pictures down to an eighth of the
// resolution asked when the worker cannot have the memory for more. The library is loaded and
// freed around each use, so no spare worker waits after it.
docreader::PageDrawer::Limits g_limits{30, docreader::PageDrawer::Limits{}.addressSpace, false};
constexpr double kLowestScaleShare = 1.0 / 8;

std::mutex g_lock;
std::set<Open*>& Handles() {
    static std::set<Open*>* h = new std::set<Open*>;
    return *h;
}

LeafscanHandle OpenPath(const std::wstring& path) {
    auto doc = vemo::platform::reader::PdfDocument::Open(path);
    if (!doc) return nullptr;
    auto* o = new Open{path, std::move(doc)};
    std::lock_guard<std::mutex> g(g_lock);
    Handles().insert(o);
    return o;
}

// Runs `use` on the handle's document under the lock (false for a handle the engine does not know).
template <typename F>
bool WithDocument(LeafscanHandle h, F use) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Handles().find(static_cast<Open*>(h));
    if (it == Handles().end()) return false;
    return use(*(*it)->doc);
}

// Draws the area (x, y, width, height: pixels of the page at `zoom` per cent) of the opened
// document's page with the drawing's time and memory bounds and puts it at (x, y) of the
// context, only the part on the page; false when nothing was drawn.
bool DrawArea(Open& o, int page, HDC dc, int zoom, int x, int y, int width, int height) {
    double pw = 0, ph = 0;
    if (!o.doc->PageSize(page, &pw, &ph)) return false;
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
    if (!o.pages) o.pages = std::make_unique<docreader::PageJob>(o.path, g_limits);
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

// The handle's path, empty for a handle the engine does not know.
std::wstring PathOf(LeafscanHandle h) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Handles().find(static_cast<Open*>(h));
    return it == Handles().end() ? std::wstring() : (*it)->path;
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

// <Metadata><Entry name="Title">...</Entry>...</Metadata>, the document's information entries.
std::string MetadataXml(LeafscanHandle h) {
    const std::wstring path = PathOf(h);
    if (path.empty()) return "";
    std::string xml = "<Metadata>";
    for (const auto& [key, value] : vemo::platform::reader::PdfMetadata(path)) {
        if (key == L"XMP") continue;
        xml += "<Entry name=\"";
        Escape(xml, vemo::text::WideToUtf8(key));
        xml += "\">";
        Escape(xml, vemo::text::WideToUtf8(value));
        xml += "</Entry>";
    }
    return xml + "</Metadata>";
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
    Open* o = static_cast<Open*>(h);
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!Handles().erase(o)) return;
    }
    delete o;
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
    return it != Handles().end() && DrawArea(**it, page, dc, zoom, x, y, width, height) ? 1 : 0;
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
    return WithDocument(h, [&](const vemo::platform::reader::PdfDocument& doc) {
        double w = 0, ht = 0;
        if (!doc.PageSize(page, &w, &ht)) return false;
        *width = static_cast<int>(std::lround(w * 96.0 / 72.0));
        *height = static_cast<int>(std::lround(ht * 96.0 / 72.0));
        return true;
    }) ? 1 : 0;
}
