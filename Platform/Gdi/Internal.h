#pragma once
// Inside the Gdi facility: surfaces, the object table, device context state and the canvas
// every drawing call writes through.
//
// Locks: the table lock guards every object and every context's state; a drawing call copies
// what it needs (a Snapshot) under it, lets it go, then holds only the target surface's lock
// while it writes pixels. No call takes the table lock while holding a surface lock.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/Region.h"

namespace vemo::platform::gdi::detail {

// ---- Surfaces ----

// The bytes of a DIB section that cannot be a cairo surface themselves (bottom-up rows or
// fewer than 32 bits per pixel); the surface mirrors them around each drawing call.
struct DibStore {
    int bits = 32;
    int width = 0;
    int height = 0;      // rows
    bool bottomUp = false;
    size_t pitch = 0;    // bytes per row, 4-byte aligned
    std::vector<uint8_t> bytes;
    std::vector<RGBQUAD> colors;  // 1- and 8-bit

    uint8_t* Row(int y) { return bytes.data() + pitch * static_cast<size_t>(bottomUp ? height - 1 - y : y); }
    // Copies the bytes into the surface, and after drawing the changed pixels back.
    void Pull(cairo_surface_t* image);
    void Push(cairo_surface_t* image);
};

// A 32-bit image surface (cairo ARGB32) and the lock every drawing call holds. Window stores
// are opaque (raster copies onto them make alpha 0xFF).
struct Surface {
    std::mutex lock;
    cairo_surface_t* image = nullptr;
    bool opaque = false;
    std::unique_ptr<DibStore> dib;       // set for mirrored DIB sections
    std::vector<uint8_t> ownBytes;       // a 32-bit top-down DIB section's own pixels

    Surface(int width, int height);
    Surface(cairo_surface_t* adopted) : image(adopted) {}
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return cairo_image_surface_get_width(image); }
    int Height() const { return cairo_image_surface_get_height(image); }
    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image) +
                                           static_cast<size_t>(y) * cairo_image_surface_get_stride(image));
    }
    // Around direct pixel access: pulls a mirrored DIB in, and pushes it back after.
    void Begin() {
        cairo_surface_flush(image);
        if (dib) dib->Pull(image);
    }
    void End() {
        cairo_surface_mark_dirty(image);
        if (dib) dib->Push(image);
    }
};

// A surface's locked pixels for the length of one call.
class SurfaceAccess {
public:
    explicit SurfaceAccess(Surface& s) : m_s(s), m_g(s.lock) { m_s.Begin(); }
    ~SurfaceAccess() { m_s.End(); }
    SurfaceAccess(const SurfaceAccess&) = delete;
    SurfaceAccess& operator=(const SurfaceAccess&) = delete;

private:
    Surface& m_s;
    std::lock_guard<std::mutex> m_g;
};

// ---- Objects ----

struct Object {
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object() = default;
    DWORD type;
    bool stock = false;
    int selections = 0;  // states of contexts (current or saved) that hold it
};

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    int style = PS_SOLID;  // PS_STYLE_MASK part
    int width = 1;         // at least 1
    COLORREF color = 0;
    DWORD extStyle = 0;    // ExtCreatePen's full style (OBJ_EXTPEN)
    bool dcPen = false;    // DC_PEN: the context's pen colour
};

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    bool dcBrush = false;  // DC_BRUSH: the context's brush colour
    int patternWidth = 0, patternHeight = 0;
    std::vector<uint32_t> pattern;  // BS_PATTERN pixels
};

struct FontData;  // Text.cpp: Pango's description of the font
struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONTW lf{};
    std::shared_ptr<FontData> data;
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    std::shared_ptr<Surface> surface;
    HDC owner = nullptr;  // the memory context it is selected into
    int bits = 32;        // as created
    bool dibSection = false;
    BITMAPINFOHEADER header{};  // DIB sections
    void* bitsPointer = nullptr;
};

struct RegionObject : Object {
    RegionObject() : Object(OBJ_REGION) {}
    Region region;
};

struct PathFigure {
    std::vector<POINT> points;  // logical
    bool closed = false;
};

struct DcState {
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    std::shared_ptr<const Region> clip;  // device coordinates; none when null
    POINT position{0, 0};
};

struct PrinterState;  // Printing.cpp: a printer context's sheet and open document

struct DeviceContext : Object {
    explicit DeviceContext(DWORD t) : Object(t) {}
    std::shared_ptr<PrinterState> printer;  // printer contexts
    std::shared_ptr<Surface> target;
    bool surfaceContext = false;  // made by CreateSurfaceDC
    POINT origin{0, 0};           // device (0, 0) on the surface
    Region visible;               // surface contexts: where they may draw (surface coordinates)
    bool screen = false;          // GetDC(NULL)
    // The clip of the last snapshot and what it was made from.
    std::shared_ptr<const Region> clipCache;
    std::shared_ptr<const Region> clipCacheFrom;
    SIZE clipCacheSize{-1, -1};
    POINT clipCacheOrigin{};
    DcState state;
    std::vector<DcState> saved;
    bool pathOpen = false;
    bool pathReady = false;
    std::vector<PathFigure> path;
};

// A printer context's answer to GetDeviceCaps.
int PrinterCaps(const PrinterState& printer, int index);
// A new printer context (OBJ_DC) drawing on a sheet of its own nobody sees.
HDC AddPrinterContext(std::shared_ptr<PrinterState> printer);
// Drops the open document of a printer context being deleted (outside the table lock).
void DropPrinterDocument(PrinterState& printer);

std::mutex& TableLock();
// Adds the object; its handle encodes index, generation and kind.
HGDIOBJ InsertLocked(std::shared_ptr<Object> object);
void RemoveLocked(HGDIOBJ h);
std::shared_ptr<Object> FindLocked(HGDIOBJ h);
template <class T>
std::shared_ptr<T> FindAsLocked(HGDIOBJ h, DWORD type) {
    auto o = FindLocked(h);
    if (!o || o->type != type) return nullptr;
    return std::static_pointer_cast<T>(o);
}
std::shared_ptr<DeviceContext> FindDcLocked(HDC hdc);
// The stock object i (GetStockObject's numbering).
HGDIOBJ StockLocked(int i);
// The brush of a FillRect-style argument: a brush handle or a system colour index + 1.
std::shared_ptr<Brush> BrushArgLocked(HBRUSH hbr);
// Creates a font object (Text.cpp fills its Pango data lazily).
HFONT CreateFontLocked(const LOGFONTW& lf, bool stock);

// ---- Drawing ----

// What a drawing call needs of a context, copied under the table lock.
struct Snapshot {
    std::shared_ptr<DeviceContext> dc;  // kept alive, not to be read without the table lock
    std::shared_ptr<Surface> surface;
    std::shared_ptr<const Region> clip;  // surface coordinates, within the surface
    POINT offset{};  // logical + offset = surface
    POINT origin{};  // device + origin = surface
    DcState state;
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    std::shared_ptr<Bitmap> bitmap;
};
// False (with ERROR_INVALID_HANDLE) for an unknown context.
std::shared_ptr<const Region> EffectiveClipLocked(DeviceContext& dc);
bool TakeSnapshotLocked(HDC hdc, Snapshot* out);
bool TakeSnapshot(HDC hdc, Snapshot* out);

// Pixel writes of one call on a locked surface, inside the clip.
struct Canvas {
    Surface* surface;
    const Region* clip;
    int width, height;
    uint32_t* Row(int y) const { return surface->Row(y); }
    // Calls f(y, x0, x1) for each clipped run of r (surface coordinates).
    template <class F>
    void Runs(const RECT& r, F f) const {
        for (const RECT& c : clip->rects) {
            if (c.top >= r.bottom) break;
            const LONG top = std::max(c.top, r.top), bottom = std::min(c.bottom, r.bottom);
            const LONG left = std::max(c.left, r.left), right = std::min(c.right, r.right);
            if (top >= bottom || left >= right) continue;
            for (LONG y = top; y < bottom; ++y) f(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right));
        }
    }
    bool Inside(int x, int y) const { return clip->Contains(x, y); }
};

// Locks the snapshot's surface and runs fn on its canvas.
void Draw(const Snapshot& snap, const std::function<void(Canvas&)>& fn);

// 0xAARRGGBB of an opaque COLORREF.
inline uint32_t Pixel(COLORREF c) {
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}
inline COLORREF ColorOf(uint32_t px) { return RGB((px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff); }
// n pixels set to px; n pixels copied between rows that do not overlap, with alpha bits or'ed
// in (0xFF000000 onto an opaque surface). Four at a time.
void FillPixels(uint32_t* row, int n, uint32_t px);
void CopyPixels(uint32_t* to, const uint32_t* from, int n, uint32_t alphaBits);
// A binary raster operation of the pen (or brush) pixel p on the destination pixel d.
uint32_t Rop2(int rop, uint32_t d, uint32_t p);
// The brush's pixel at the device point, false where a hatch brush leaves the background in
// transparent mode (and for the null brush).
bool BrushPixel(const Brush& b, const DcState& st, int dx, int dy, uint32_t* px);
// Fills the rectangle (surface coordinates) with the brush, through the binary operation.
void FillWithBrush(Canvas& c, const RECT& r, const Brush& b, const DcState& st, POINT origin, int rop2);

// ---- The older surface interface of GDI+ ----

struct TargetPlace {
    bool clipped = true;
    POINT origin{};
    std::vector<RECT> clip;
    bool Contains(int x, int y) const;  // surface coordinates
};
// Runs fn with the context's target surface locked. False (fn not called) for an unknown
// context.
bool WithTarget(HDC hdc, const std::function<void(cairo_surface_t*)>& fn);
bool WithTargetAt(HDC hdc, const std::function<void(cairo_surface_t*, const TargetPlace&)>& fn);
// A cairo context on the target with the place's clip and origin applied.
cairo_t* CreateContext(cairo_surface_t* target, const TargetPlace& place);

// ---- Fonts ----

// Runs fn under the text engine's lock with its FcConfig* and the project's fontconfig file.
void WithFontConfig(const std::function<void(void* config, const std::string& projectFile)>& fn);

}  // namespace vemo::platform::gdi::detail
