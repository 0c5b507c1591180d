// GDI+ images and drawing over the facility's surfaces.
#include "Platform/Gdi/GdiPlus.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/Gdi/GifDecoder.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/Gdi/Internal.h"

// Loads pictures through the image decoders, keeps their pixels as premultiplied 32-bit ARGB and
// draws pictures and vector shapes with cairo, either into such a picture or onto a device
// context. Constructing an image needs a live GdiplusStartup token; a failed construction leaves
// the image without data, and its methods then hand back the stored status or an empty result. A
// GIF is shown through a composer until something wants to write to its pixels, when the frame on
// show becomes a plain still picture. Paths, brushes, clip and transform are only recorded; the
// drawing methods pass a callback to Graphics::Render, which sets up a cairo context from that
// state, runs the callback and stores the status.
const GUID FrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
const GUID FrameDimensionPage = {0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};

namespace Gdiplus {

namespace {

// Streams larger than this are not read (no image of the supported kinds needs more).
constexpr size_t kMaxStreamBytes = size_t{256} << 20;

// Tokens that have been started and not yet shut down. The library counts as started while the set
// is not empty, so several users may start and stop it independently. Numbering begins at 1, which
// keeps 0 free as "no token".
struct Tokens {
    std::mutex lock;
    std::set<ULONG_PTR> live;
    ULONG_PTR next = 1;
};

Tokens& T() {
    // Allocated once and not deleted, so that a shutdown or an image constructor running during
    // static destruction still finds a valid mutex and set.
    static Tokens* t = new Tokens;
    return *t;
}

// Asked by the image and bitmap constructors only: pictures that exist already keep working after
// the last token is gone.
bool Started() {
    std::lock_guard<std::mutex> g(T().lock);
    return !T().live.empty();
}

// Stand in for the hooks that a caller who suppresses the background thread expects to call. There
// is no such thread here, so they do nothing beyond giving back a defined token.
Status WINAPI HookNothing(ULONG_PTR* token) {
    if (token) *token = 0;
    return Ok;
}

void WINAPI UnhookNothing(ULONG_PTR) {}

// Appends from the stream's current position to its end. False means either a failed read or more
// than kMaxStreamBytes; bytes may then hold a part of the data, so the caller must not decode it.
bool ReadAll(IStream* stream, std::vector<unsigned char>& bytes) {
    unsigned char chunk[64 * 1024];
    for (;;) {
        ULONG n = 0;
        if (FAILED(stream->Read(chunk, sizeof chunk, &n))) return false;
        // The end is recognised by the count and not by the result: a stream may report its end
        // with a success code such as S_FALSE, which FAILED does not catch.
        if (n == 0) return true;
        // Checked before the insert, so the buffer never grows past the limit; a stream of exactly
        // 256 MiB is still accepted.
        if (bytes.size() + n > kMaxStreamBytes) return false;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (!token || !input) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    // With the background thread suppressed the caller gets its hooks through output, so output is
    // required in this case and may be null otherwise. These checks come before a token is made,
    // so a failed start leaves nothing to shut down.
    if (input->SuppressBackgroundThread) {
        if (!output) return InvalidParameter;
        output->NotificationHook = HookNothing;
        output->NotificationUnhook = UnhookNothing;
    }
    std::lock_guard<std::mutex> g(T().lock);
    *token = T().next++;
    T().live.insert(*token);
    return Ok;
}

// Erasing a token that is not in the set does nothing, so a repeated shutdown does not end another
// user's session.
void GdiplusShutdown(ULONG_PTR token) {
    std::lock_guard<std::mutex> g(T().lock);
    T().live.erase(token);
}

// The picture behind an Image. Either composer is set (a GIF, whose current frame it supplies) or
// still holds width * height pixels, row by row from the top without padding. Read through
// Pixels(); write through MutablePixels, which first turns the GIF case into the still one.
struct Image::Data {
    vemo::platform::gdi::detail::DecodedImage decoded;
    std::unique_ptr<vemo::platform::gdi::detail::GifComposer> composer;
    std::vector<uint32_t> still;  // premultiplied ARGB of an image that is not a GIF
    int width = 0;
    int height = 0;

    // The pointer belongs to the composer or to still, so do not keep it across SelectActiveFrame
    // or a call of MutablePixels, which may replace the pixels it points to.
    const uint32_t* Pixels() const { return composer ? composer->Pixels() : still.data(); }
};

namespace {

Status StatusOf(vemo::platform::gdi::detail::DecodeResult r) {
    using vemo::platform::gdi::detail::DecodeResult;
    switch (r) {
        case DecodeResult::Ok: return Ok;
        case DecodeResult::Unknown: return UnknownImageFormat;
        case DecodeResult::TooLarge: return OutOfMemory;
        // Leaves the switch instead of returning, so a damaged file and a value outside the
        // enumeration share the final GenericError.
        case DecodeResult::Damaged: break;
    }
    return GenericError;
}

}  // namespace

// Fills a local Data and hands it to m_data only at the very end, so a failure leaves m_data null
// with m_status telling why. The decoder's own message goes to SetImageError, since a Status
// cannot carry the text.
void Image::Decode(const unsigned char* bytes, size_t size) {
    namespace d = vemo::platform::gdi::detail;
    auto data = std::make_unique<Data>();
    const d::DecodeResult r = d::DecodeImage(bytes, size, data->decoded);
    if (r != d::DecodeResult::Ok) {
        d::SetImageError(d::DecodeErrorText(r, data->decoded));
        m_status = StatusOf(r);
        return;
    }
    data->width = data->decoded.width;
    data->height = data->decoded.height;
    if (data->decoded.gif) {
        data->composer = std::make_unique<d::GifComposer>(*data->decoded.gif);
    } else {
        const std::vector<uint8_t> bgra = d::ToBgra(data->decoded);
        data->still.resize(bgra.size() / 4);
        for (size_t i = 0; i < data->still.size(); ++i) {
            const uint32_t a = bgra[4 * i + 3];
            // Rounded division by 255: at alpha 128 a channel of 200 becomes (200 * 128 + 127) /
            // 255 = 100. Alpha 255 keeps the channel as it is and alpha 0 makes it 0, as cairo
            // requires of premultiplied pixels.
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            // ToBgra gives bytes in the order B, G, R, A; the shifts build 0xAARRGGBB in native
            // byte order, which is the layout of CAIRO_FORMAT_ARGB32.
            data->still[i] = (a << 24) | (mul(bgra[4 * i + 2]) << 16) | (mul(bgra[4 * i + 1]) << 8) | mul(bgra[4 * i]);
        }
    }
    m_data = std::move(data);
}

Image::Image(IStream* stream, BOOL) : m_status(Ok) {
    if (!Started()) {
        m_status = GdiplusNotInitialized;
        return;
    }
    if (!stream) {
        m_status = InvalidParameter;
        return;
    }
    std::vector<unsigned char> bytes;
    if (!ReadAll(stream, bytes)) {
        // A stream that fails to read and one that is too long are not told apart: both give
        // OutOfMemory.
        m_status = OutOfMemory;
        return;
    }
    Decode(bytes.data(), bytes.size());
}

Image::Image(const WCHAR* path, BOOL) : m_status(Ok) {
    if (!Started()) {
        m_status = GdiplusNotInitialized;
        return;
    }
    std::vector<unsigned char> bytes;
    DWORD error = 0;
    if (!vemo::platform::gdi::detail::ReadImageFile(path, bytes, &error)) {
        // Only a missing file and lack of memory have a status of their own; other read errors
        // become Win32Error.
        m_status = error == ERROR_FILE_NOT_FOUND ? FileNotFound : error == ERROR_NOT_ENOUGH_MEMORY ? OutOfMemory : Win32Error;
        return;
    }
    Decode(bytes.data(), bytes.size());
}

// Returns an object even when loading fails: the caller checks GetLastStatus and deletes the
// object in either case. FromStream and the Bitmap factories work the same way.
Image* Image::FromFile(const WCHAR* path, BOOL useEmbeddedColorManagement) {
    return new Image(path, useEmbeddedColorManagement);
}

// Describes the source as it was decoded, not the storage, which is 32-bit premultiplied whatever
// this returns. Depths other than 8 and 24 are reported as 32-bit, with or without alpha.
PixelFormat Image::GetPixelFormat() {
    if (!m_data) return PixelFormatUndefined;
    switch (m_data->decoded.bpp) {
        case 8: return PixelFormat8bppIndexed;
        case 24: return PixelFormat24bppRGB;
        default: return m_data->decoded.alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    }
}

// Defaulted here and not in the header because Data is a complete type only from this file's
// definition on, and deleting the owned data needs that.
Image::~Image() = default;

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement) {
    return new Image(stream, useEmbeddedColorManagement);
}

Status Image::GetLastStatus() const { return m_status; }

UINT Image::GetWidth() { return m_data ? static_cast<UINT>(m_data->width) : 0; }

UINT Image::GetHeight() { return m_data ? static_cast<UINT>(m_data->height) : 0; }

UINT Image::GetFrameDimensionsCount() { return m_data ? 1 : 0; }

// An image has exactly one dimension, time for an animated GIF and page otherwise, so a count
// other than 1 is refused to match GetFrameDimensionsCount.
Status Image::GetFrameDimensionsList(GUID* dimensionIDs, UINT count) {
    if (!m_data) return m_status;
    if (!dimensionIDs || count != 1) return InvalidParameter;
    dimensionIDs[0] = m_data->composer ? FrameDimensionTime : FrameDimensionPage;
    return Ok;
}

// Asking for the dimension the image does not have gives 0, not an error. A GIF that was written
// to counts as a still picture from then on: 1 page and 0 time frames.
UINT Image::GetFrameCount(const GUID* dimensionID) {
    if (!m_data || !dimensionID) return 0;
    if (!m_data->composer) return IsEqualGUID(*dimensionID, FrameDimensionPage) ? 1 : 0;
    if (!IsEqualGUID(*dimensionID, FrameDimensionTime)) return 0;
    return static_cast<UINT>(m_data->decoded.gif->frames.size());
}

// Changes which frame the composer supplies, so later reads and DrawImage calls show it; the
// caller advances the animation by calling this again. A still picture accepts frame 0 under any
// non-null dimension and has nothing to switch.
Status Image::SelectActiveFrame(const GUID* dimensionID, UINT frameIndex) {
    if (!m_data) return m_status;
    if (!m_data->composer) return dimensionID && frameIndex == 0 ? Ok : InvalidParameter;
    if (!dimensionID || !IsEqualGUID(*dimensionID, FrameDimensionTime) ||
        frameIndex >= m_data->decoded.gif->frames.size()) {
        return InvalidParameter;
    }
    m_data->composer->Select(frameIndex);
    return Ok;
}

// Size of the whole block the caller must allocate: the PropertyItem plus one 32-bit delay per
// frame, so 10 frames need 40 bytes after the structure. 0 means the image has no such property;
// only the frame delays of a GIF are offered.
UINT Image::GetPropertyItemSize(PROPID propId) {
    if (!m_data || !m_data->composer || propId != PropertyTagFrameDelay || !m_data->decoded.gif->hasDelays) return 0;
    return static_cast<UINT>(sizeof(PropertyItem) + sizeof(uint32_t) * m_data->decoded.gif->frames.size());
}

Status Image::GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer) {
    if (!m_data) return m_status;
    if (!buffer) return InvalidParameter;
    const UINT size = GetPropertyItemSize(propId);
    if (size == 0) return PropertyNotFound;
    if (propSize < size) return InvalidParameter;
    const auto& frames = m_data->decoded.gif->frames;
    // The delays lie directly behind the structure in the caller's one block, and buffer->value
    // points at them. The block therefore has to stay where it is while the item is in use; a
    // bytewise copy would still point into the old one.
    auto* values = reinterpret_cast<unsigned char*>(buffer + 1);
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint32_t delay = frames[i].delay;
        std::memcpy(values + i * sizeof delay, &delay, sizeof delay);
    }
    buffer->id = propId;
    // Counts the delay bytes only, without the structure, unlike the result of
    // GetPropertyItemSize.
    buffer->length = static_cast<ULONG>(sizeof(uint32_t) * frames.size());
    buffer->type = PropertyTagTypeLong;
    buffer->value = values;
    return Ok;
}

// ---- Bitmaps ----

namespace {

// From straight ARGB, as callers give colours, to the stored form. It rounds as Image::Decode
// does, so a pixel set by hand equals a decoded one of the same colour.
uint32_t Premultiply(ARGB c) {
    const uint32_t a = c >> 24;
    auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (mul((c >> 16) & 0xff) << 16) | (mul((c >> 8) & 0xff) << 8) | mul(c & 0xff);
}

// The way back, which is not exact for partly transparent pixels: 200 at alpha 128 is stored as
// 100 and returns as (100 * 255 + 64) / 128 = 199. Alpha 0 has lost its colour and gives 0, which
// also avoids dividing by zero.
ARGB Unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 0) return 0;
    if (a == 255) return p;
    // The limit matters for pixels whose channel exceeds their alpha, as a caller may write
    // through a premultiplied lock: 200 at alpha 100 would give 510 and spill into the next
    // channel.
    auto div = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
    return (a << 24) | (div((p >> 16) & 0xff) << 16) | (div((p >> 8) & 0xff) << 8) | div(p & 0xff);
}

}  // namespace

// The picture's own pixels to write into: a GIF keeps the frame it shows.
static std::vector<uint32_t>& MutablePixels(Image::Data& d);

// State of the one lock a bitmap can have. The caller works on buffer, a converted copy, and not
// on the bitmap's pixels; BitmapData::Scan0 points into it, so it must live until UnlockBits.
struct Bitmap::Lock {
    Rect rect;
    UINT flags = 0;
    PixelFormat format = 0;
    std::vector<uint8_t> buffer;
};

Image::Image() : m_status(Ok) {}

Bitmap::~Bitmap() = default;

Bitmap::Bitmap(IStream* stream, BOOL icm) : Image(stream, icm) {}
Bitmap::Bitmap(const WCHAR* path, BOOL icm) : Image(path, icm) {}

// Creates a fully transparent bitmap. The requested format is not used: storage is 32-bit
// premultiplied, and decoded is filled in so that GetPixelFormat answers 32-bit ARGB.
Bitmap::Bitmap(INT width, INT height, PixelFormat) {
    if (!Started()) {
        m_status = GdiplusNotInitialized;
        return;
    }
    if (!vemo::platform::gdi::detail::ImageSizeAllowed(width, height)) {
        m_status = width <= 0 || height <= 0 ? InvalidParameter : OutOfMemory;
        return;
    }
    auto data = std::make_unique<Data>();
    data->width = width, data->height = height;
    data->decoded.width = width, data->decoded.height = height, data->decoded.bpp = 32, data->decoded.alpha = true;
    data->still.assign(static_cast<size_t>(width) * height, 0);
    m_data = std::move(data);
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL icm) { return new Bitmap(stream, icm); }
Bitmap* Bitmap::FromFile(const WCHAR* path, BOOL icm) { return new Bitmap(path, icm); }

Status Bitmap::GetPixel(INT x, INT y, Color* color) {
    if (!m_data) return m_status;
    if (!color || x < 0 || y < 0 || x >= m_data->width || y >= m_data->height) return InvalidParameter;
    color->SetValue(Unpremultiply(m_data->Pixels()[static_cast<size_t>(y) * m_data->width + x]));
    return Ok;
}

// The first write to a GIF turns it into a still picture of the current frame, which ends its
// animation.
Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
    if (!m_data) return m_status;
    if (x < 0 || y < 0 || x >= m_data->width || y >= m_data->height) return InvalidParameter;
    MutablePixels(*m_data)[static_cast<size_t>(y) * m_data->width + x] = Premultiply(color.GetValue());
    return Ok;
}

// Copies the rectangle, converted to the requested format, into a buffer of its own. The copy is
// filled whatever the flags say; they matter only in UnlockBits. Drawing done on the bitmap in
// between does not show in the buffer, and a write-back overwrites it inside the rectangle.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* out) {
    if (!m_data) return m_status;
    if (!out || m_lock) return m_lock ? WrongState : InvalidParameter;
    const Rect r = rect ? *rect : Rect(0, 0, m_data->width, m_data->height);
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > m_data->width || r.Y + r.Height > m_data->height)
        return InvalidParameter;
    if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB && format != PixelFormat24bppRGB)
        return InvalidParameter;
    auto lock = std::make_unique<Lock>();
    lock->rect = r, lock->flags = flags, lock->format = format;
    const int bpp = format == PixelFormat24bppRGB ? 3 : 4;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and get a stride of 16. With 4
    // bytes per pixel there is no padding.
    const INT stride = ((r.Width * bpp + 3) / 4) * 4;
    lock->buffer.assign(static_cast<size_t>(stride) * r.Height, 0);
    const uint32_t* px = m_data->Pixels();
    for (INT y = 0; y < r.Height; ++y)
        for (INT x = 0; x < r.Width; ++x) {
            const uint32_t p = px[static_cast<size_t>(r.Y + y) * m_data->width + r.X + x];
            uint8_t* o = lock->buffer.data() + static_cast<size_t>(y) * stride + x * bpp;
            // Storage is premultiplied already, so only the straight formats need converting.
            const uint32_t v = format == PixelFormat32bppPARGB ? p : Unpremultiply(p);
            o[0] = v & 0xff, o[1] = (v >> 8) & 0xff, o[2] = (v >> 16) & 0xff;
            if (bpp == 4) o[3] = static_cast<uint8_t>(v >> 24);
        }
    out->Width = static_cast<UINT>(r.Width);
    out->Height = static_cast<UINT>(r.Height);
    out->Stride = stride;
    out->PixelFormat = format;
    out->Scan0 = lock->buffer.data();
    out->Reserved = 0;
    m_lock = std::move(lock);
    return Ok;
}

// Ends the lock and, if it was taken for writing, stores the buffer back. Scan0 has to be the
// pointer LockBits gave; a mismatch returns InvalidParameter and leaves the lock in place, so it
// can still be ended properly.
Status Bitmap::UnlockBits(BitmapData* data) {
    if (!m_data) return m_status;
    if (!m_lock || !data || data->Scan0 != m_lock->buffer.data()) return InvalidParameter;
    if (m_lock->flags & ImageLockModeWrite) {
        const Rect& r = m_lock->rect;
        const int bpp = m_lock->format == PixelFormat24bppRGB ? 3 : 4;
        // Asked for only when writing, because it ends a GIF's animation; a read-only lock leaves
        // the animation intact.
        std::vector<uint32_t>& px = MutablePixels(*m_data);
        for (INT y = 0; y < r.Height; ++y)
            for (INT x = 0; x < r.Width; ++x) {
                const uint8_t* in = m_lock->buffer.data() + static_cast<size_t>(y) * data->Stride + x * bpp;
                // 24-bit data has no alpha, so those pixels come back opaque even where the bitmap
                // was transparent before.
                const uint32_t v = (bpp == 4 ? uint32_t{in[3]} << 24 : 0xFF000000u) | (uint32_t{in[2]} << 16) |
                                   (uint32_t{in[1]} << 8) | in[0];
                px[static_cast<size_t>(r.Y + y) * m_data->width + r.X + x] =
                    m_lock->format == PixelFormat32bppPARGB ? v : Premultiply(v);
            }
    }
    m_lock.reset();
    return Ok;
}

// Lays the picture over the background colour and returns the result as a new DIB section, which
// the caller deletes with DeleteObject. On failure *out is not touched.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) {
    if (!m_data) return m_status;
    if (!out) return InvalidParameter;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = m_data->width;
    // A negative height makes the section top-down, so its rows run in the same order as the
    // stored pixels and one index serves both.
    bmi.bmiHeader.biHeight = -m_data->height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm) return OutOfMemory;
    const uint32_t bg = Premultiply(background.GetValue());
    auto* o = static_cast<uint32_t*>(bits);
    const uint32_t* px = m_data->Pixels();
    for (size_t i = 0; i < static_cast<size_t>(m_data->width) * m_data->height; ++i) {
        // inv is the share of the background that shows through. Half-transparent red (alpha 128,
        // red 128) over opaque white has inv 127: red becomes 128 + 127 = 255, green and blue 127,
        // alpha 255.
        const uint32_t p = px[i], inv = 255 - (p >> 24);
        uint32_t r = 0;
        for (int shift = 0; shift < 32; shift += 8)
            r |= std::min<uint32_t>(255, ((p >> shift) & 0xff) + (((bg >> shift) & 0xff) * inv + 127) / 255) << shift;
        // The sum is premultiplied, while a DIB section holds straight colour, hence the
        // conversion at the end.
        o[i] = Unpremultiply(r);
    }
    *out = bm;
    return Ok;
}

Status Bitmap::GetHICON(HICON__** icon) {
    if (!m_data) return m_status;
    if (!icon) return InvalidParameter;
    std::vector<uint32_t> straight(static_cast<size_t>(m_data->width) * m_data->height);
    // The icon is built from straight alpha, top row first, with width * 4 bytes per row.
    for (size_t i = 0; i < straight.size(); ++i) straight[i] = Unpremultiply(m_data->Pixels()[i]);
    *icon = vemo::platform::gdi::CreateIconFromPixels(reinterpret_cast<const uint8_t*>(straight.data()), m_data->width,
                                                      m_data->height, static_cast<size_t>(m_data->width) * 4);
    return *icon ? Ok : GenericError;
}

// Copies the part of the current frame inside r into a new still bitmap, which the caller deletes.
// A rectangle that is empty or reaches outside gives nullptr; if the new bitmap itself cannot be
// made, the object is returned with its error status.
Bitmap* Bitmap::Clone(const Rect& r, PixelFormat format) {
    if (!m_data || r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > m_data->width ||
        r.Y + r.Height > m_data->height)
        return nullptr;
    auto* copy = new Bitmap(r.Width, r.Height, format);
    if (copy->GetLastStatus() != Ok) return copy;
    const uint32_t* px = m_data->Pixels();
    for (INT y = 0; y < r.Height; ++y)
        std::memcpy(copy->m_data->still.data() + static_cast<size_t>(y) * r.Width,
                    px + static_cast<size_t>(r.Y + y) * m_data->width + r.X, static_cast<size_t>(r.Width) * 4);
    return copy;
}

// Copies the frame before dropping the composer, which owns those pixels. For a picture that is
// still already it costs nothing, so drawing code may call it each time.
static std::vector<uint32_t>& MutablePixels(Image::Data& d) {
    if (d.composer) {
        d.still.assign(d.composer->Pixels(), d.composer->Pixels() + static_cast<size_t>(d.width) * d.height);
        d.composer.reset();
    }
    return d.still;
}

// ---- Paths ----

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
    m_parts.push_back({Part::Line, {x1, y1, x2, y2}});
    return Ok;
}

// Start and sweep are in degrees, measured clockwise from the x axis. An empty box is refused
// because AddPathTo scales by its size, and a scale of 0 would put the cairo context into an error
// state.
Status GraphicsPath::AddArc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
    if (w <= 0 || h <= 0) return InvalidParameter;
    m_parts.push_back({Part::Arc, {x, y, w, h, start, sweep}});
    return Ok;
}

Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
    m_parts.push_back({Part::Bezier, {x1, y1, x2, y2, x3, y3, x4, y4}});
    return Ok;
}

// Two opposite sides are enough: the second line is joined to the end of the first, which gives
// the right side, and closing the figure gives the left one.
Status GraphicsPath::AddRectangle(const RectF& r) {
    StartFigure();
    AddLine(r.X, r.Y, r.X + r.Width, r.Y);
    AddLine(r.X + r.Width, r.Y + r.Height, r.X, r.Y + r.Height);
    return CloseFigure();
}

// If the arc is refused, the start and close marks stay in the path, but they draw nothing, since
// AddPathTo closes only a figure that has begun.
Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) {
    StartFigure();
    const Status st = AddArc(x, y, w, h, 0, 360);
    CloseFigure();
    return st;
}

Status GraphicsPath::StartFigure() {
    m_parts.push_back({Part::Start, {}});
    return Ok;
}

Status GraphicsPath::CloseFigure() {
    m_parts.push_back({Part::Close, {}});
    return Ok;
}

Status GraphicsPath::CloseAllFigures() { return CloseFigure(); }

Status GraphicsPath::Reset() {
    m_parts.clear();
    return Ok;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Replays the recorded parts into cairo's current path. While a figure is open, each new part is
// joined by a straight line to the end of the one before; after Start or Close the next part
// begins afresh.
void AddPathTo(cairo_t* cr, const GraphicsPath& path) {
    bool open = false;  // a figure has begun
    for (const auto& p : path.Parts()) {
        switch (p.kind) {
            case GraphicsPath::Part::Start:
                open = false;
                break;
            case GraphicsPath::Part::Close:
                if (open) cairo_close_path(cr);
                open = false;
                break;
            case GraphicsPath::Part::Line:
                if (!open) {
                    cairo_new_sub_path(cr);
                    cairo_move_to(cr, p.v[0], p.v[1]);
                } else {
                    cairo_line_to(cr, p.v[0], p.v[1]);
                }
                cairo_line_to(cr, p.v[2], p.v[3]);
                open = true;
                break;
            case GraphicsPath::Part::Bezier:
                if (!open) {
                    cairo_new_sub_path(cr);
                    cairo_move_to(cr, p.v[0], p.v[1]);
                } else {
                    cairo_line_to(cr, p.v[0], p.v[1]);
                }
                cairo_curve_to(cr, p.v[2], p.v[3], p.v[4], p.v[5], p.v[6], p.v[7]);
                open = true;
                break;
            case GraphicsPath::Part::Arc: {
                // The ellipse as a scaled circle; angles clockwise from the x axis (y down).
                if (!open) cairo_new_sub_path(cr);
                // Only the points are scaled: cairo stores them transformed, and the restore
                // brings back the old matrix before any stroke, so the pen keeps an even width
                // round the ellipse.
                cairo_save(cr);
                cairo_translate(cr, p.v[0] + p.v[2] / 2.0, p.v[1] + p.v[3] / 2.0);
                cairo_scale(cr, p.v[2] / 2.0, p.v[3] / 2.0);
                // For the box (10, 20, 40, 30), start 0 and sweep 90, the centre is (30, 35) and
                // the arc runs from (50, 35) down to (30, 50).
                const double a0 = p.v[4] * kPi / 180.0, a1 = (p.v[4] + p.v[5]) * kPi / 180.0;
                // The direction has to follow the sign of the sweep: cairo_arc raises an end angle
                // below the start by full turns, so a sweep of -90 would come out as 270 the other
                // way round.
                if (p.v[5] >= 0) cairo_arc(cr, 0, 0, 1, a0, a1);
                else cairo_arc_negative(cr, 0, 0, 1, a0, a1);
                cairo_restore(cr);
                open = true;
                break;
            }
        }
    }
}

// Colours are straight here; cairo premultiplies a source colour itself.
void SetSource(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

// A brush's colour or gradient as the source.
void SetSource(cairo_t* cr, const Brush& brush) {
    const LinearGradientBrush* g = brush.AsLinearGradient();
    if (!g) return SetSource(cr, brush.GetColor());
    // The end points are in the user space current at cairo_set_source, so the gradient moves and
    // turns with the world transform and is anchored to its own line, not to the shape being
    // filled.
    cairo_pattern_t* p = cairo_pattern_create_linear(g->From().X, g->From().Y, g->To().X, g->To().Y);
    for (size_t i = 0; i < g->Colors().size(); ++i) {
        const Color& c = g->Colors()[i];
        cairo_pattern_add_color_stop_rgba(p, g->Positions()[i], c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                          c.GetA() / 255.0);
    }
    // Beyond its ends the gradient starts over: with a line from x = 0 to 100, x = 130 has the
    // colour of x = 30.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, p);
    // Drops this function's reference only; the context holds its own while the pattern is its
    // source.
    cairo_pattern_destroy(p);
}

}  // namespace

// ---- Brushes ----

void LinearGradientBrush::Across(const RectF& r, LinearGradientMode mode) {
    // Turns the mode into the line the colours run along: top to bottom, a diagonal from the top
    // left or the top right corner, or left to right for any other mode.
    switch (mode) {
        case LinearGradientModeVertical:
            m_from = PointF(r.X, r.Y);
            m_to = PointF(r.X, r.Y + r.Height);
            break;
        case LinearGradientModeForwardDiagonal:
            m_from = PointF(r.X, r.Y);
            m_to = PointF(r.X + r.Width, r.Y + r.Height);
            break;
        case LinearGradientModeBackwardDiagonal:
            m_from = PointF(r.X + r.Width, r.Y);
            m_to = PointF(r.X, r.Y + r.Height);
            break;
        default:
            m_from = PointF(r.X, r.Y);
            m_to = PointF(r.X + r.Width, r.Y);
            break;
    }
}

Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions, INT count) {
    // Positions must run from exactly 0 to exactly 1 without falling; two equal ones are allowed
    // and give a hard edge. The checks precede any assignment, so a refused call leaves the brush
    // as it was.
    if (!colors || !positions || count < 2 || positions[0] != 0.0f || positions[count - 1] != 1.0f) return InvalidParameter;
    for (INT i = 1; i < count; ++i) {
        if (positions[i] < positions[i - 1]) return InvalidParameter;
    }
    m_colors.assign(colors, colors + count);
    m_positions.assign(positions, positions + count);
    m_color = colors[0];
    return Ok;
}

// ---- Graphics ----

Graphics::Graphics(HDC hdc) : m_hdc(hdc), m_image(nullptr), m_status(hdc ? Ok : InvalidParameter) {}

// Draws into the image's own pixels. A GIF is made still right here, before any drawing. The image
// is not copied and must outlive the drawing calls.
Graphics::Graphics(Image* image) : m_hdc(nullptr), m_image(image), m_status(image && image->m_data ? Ok : InvalidParameter) {
    if (m_status == Ok) MutablePixels(*image->m_data);
}

Graphics::~Graphics() = default;

Graphics* Graphics::FromHDC(HDC hdc) { return new Graphics(hdc); }
Graphics* Graphics::FromImage(Image* image) { return new Graphics(image); }

Status Graphics::GetLastStatus() const { return m_status; }

// The common path of the drawing methods. It applies transform, clip and smoothing to a fresh
// context, runs draw once before returning, and stores the outcome in m_status. Because it does
// not defer the work, callbacks may capture locals and arguments by reference.
Status Graphics::Render(const std::function<void(void*)>& draw) {
    namespace d = vemo::platform::gdi::detail;
    auto prepare = [&](cairo_t* cr) {
        cairo_matrix_t world;
        cairo_matrix_init(&world, m_world[0], m_world[1], m_world[2], m_world[3], m_world[4], m_world[5]);
        // Multiplied onto the matrix the context already has, not set in its place, so the
        // placement CreateContext gave a device context's target is kept.
        cairo_transform(cr, &world);
        if (m_clipped) {
            // Added after the world transform, so the clip rectangle is read in the same
            // coordinates as the shapes.
            cairo_rectangle(cr, m_clip.X, m_clip.Y, m_clip.Width, m_clip.Height);
            cairo_clip(cr);
        }
        const bool smooth = m_smoothing == SmoothingModeAntiAlias || m_smoothing == SmoothingModeAntiAlias8x8 ||
                            m_smoothing == SmoothingModeHighQuality;
        // Must be set before the callback runs: DrawPath reads it back to choose its pen width.
        cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE);
        draw(cr);
        // An error stays with a cairo context once it occurs, so this one check covers the steps
        // before it.
        return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    };
    if (m_image) {
        if (!m_image->m_data) return m_status = InvalidParameter;
        Image::Data& data = *m_image->m_data;
        std::vector<uint32_t>& px = MutablePixels(data);
        // The surface borrows the vector's memory, so the pixels must not be reallocated until it
        // is destroyed. It is made anew for each call and thus sees what SetPixel or UnlockBits
        // wrote in between.
        cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                                                 CAIRO_FORMAT_ARGB32, data.width, data.height, data.width * 4);
        cairo_t* cr = cairo_create(s);
        const bool ok = prepare(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        cairo_surface_destroy(s);
        return m_status = ok ? Ok : GenericError;
    }
    if (!m_hdc) return m_status = InvalidParameter;
    bool ok = true;
    // The target is available only inside this callback, so the context is created and destroyed
    // within it. A false result means that there was nothing to draw on, which is reported apart
    // from a cairo error.
    const bool drawn = d::WithTargetAt(m_hdc, [&](cairo_surface_t* target, const d::TargetPlace& place) {
        cairo_t* cr = d::CreateContext(target, place);
        ok = prepare(cr);
        cairo_destroy(cr);
    });
    if (!drawn) return m_status = InvalidParameter;
    return m_status = ok ? Ok : GenericError;
}

// The overload the others end in: shows the source rectangle (sx, sy, sw, sh) in dest. An empty
// source or destination draws nothing and is Ok; units other than pixels are refused.
Status Graphics::DrawImage(Image* image, const Rect& dest, INT sx, INT sy, INT sw, INT sh, Unit unit, const void*, void*,
                           void*) {
    if (!image || !image->m_data || unit != UnitPixel) return m_status = InvalidParameter;
    if (dest.Width == 0 || dest.Height == 0 || sw <= 0 || sh <= 0) return m_status = Ok;
    const auto& data = *image->m_data;
    // Drawing a picture into itself draws from a copy.
    std::vector<uint32_t> copy;
    const uint32_t* pixels = data.Pixels();
    // Cairo would otherwise read pixels it has already overwritten, for instance when a picture is
    // shifted within itself.
    if (m_image == image) {
        copy.assign(pixels, pixels + static_cast<size_t>(data.width) * data.height);
        pixels = copy.data();
    }
    const InterpolationMode mode = m_interpolation;
    return Render([&](void* context) {
        auto* cr = static_cast<cairo_t*>(context);
        // The const is cast away only to fit cairo's signature: this surface serves as a source
        // and is not written to.
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32, data.width, data.height,
            data.width * 4);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        // Scaled edges keep the edge pixels' colours instead of fading into nothing.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        // At equal size each pixel maps onto one source pixel, so nearest is used to keep it
        // unfiltered whatever the interpolation mode.
        const bool same = dest.Width == sw && dest.Height == sh;
        cairo_pattern_set_filter(pattern, same || mode == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST
                                                                                            : CAIRO_FILTER_GOOD);
        cairo_matrix_t m;
        // Destination point (dx, dy) shows source point (sx + (dx - X) * sw / W, ...); a negative
        // size mirrors the picture.
        cairo_matrix_init_translate(&m, sx, sy);
        // A pattern matrix leads from destination to source, and the step added last applies
        // first: shift by -X, scale, then shift to sx. With X = 10, W = 20, sx = 5 and sw = 40, x
        // = 20 reads source x = 5 + 10 * 2 = 25.
        cairo_matrix_scale(&m, static_cast<double>(sw) / dest.Width, static_cast<double>(sh) / dest.Height);
        cairo_matrix_translate(&m, -dest.X, -dest.Y);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        // Normalises a mirrored destination: X = 30 with width -20 covers 10 to 30, while the
        // matrix above still runs the source from right to left.
        cairo_rectangle(cr, std::min(dest.X, dest.X + dest.Width), std::min(dest.Y, dest.Y + dest.Height),
                        std::abs(dest.Width), std::abs(dest.Height));
        // Only the source rectangle is drawn: nothing outside it shows at the edges.
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(source);
    });
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    if (!image || !image->m_data) return m_status = InvalidParameter;
    return DrawImage(image, Rect(x, y, width, height), 0, 0, image->m_data->width, image->m_data->height, UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
    if (!image || !image->m_data) return m_status = InvalidParameter;
    return DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, const Rect& dest) { return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height); }

Status Graphics::DrawImage(Image* image, const RectF& d) {
    // Position and size are each rounded to whole pixels, halves away from zero, so this overload
    // cannot place a picture between pixels.
    return DrawImage(image, static_cast<INT>(std::lround(d.X)), static_cast<INT>(std::lround(d.Y)),
                     static_cast<INT>(std::lround(d.Width)), static_cast<INT>(std::lround(d.Height)));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT sx, INT sy, INT sw, INT sh, Unit unit) {
    return DrawImage(image, Rect(x, y, sw, sh), sx, sy, sw, sh, unit);
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
    if (!brush) return m_status = InvalidParameter;
    return Render([&](void* c) {
        auto* cr = static_cast<cairo_t*>(c);
        SetSource(cr, *brush);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    });
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h) {
    return FillRectangle(brush, REAL(x), REAL(y), REAL(w), REAL(h));
}

// The outline follows the pixels x to x + w and y to y + h inclusive: with x = 10, w = 5 and a
// one-pixel pen it spans columns 10 to 15, one more than FillRectangle would fill.
Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h) {
    GraphicsPath path;
    path.AddRectangle(Rect(x, y, w, h));
    return DrawPath(pen, &path);
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    GraphicsPath path;
    path.AddLine(x1, y1, x2, y2);
    return DrawPath(pen, &path);
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
    return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
    if (!brush || !path) return m_status = InvalidParameter;
    return Render([&](void* c) {
        auto* cr = static_cast<cairo_t*>(c);
        AddPathTo(cr, *path);
        cairo_set_fill_rule(cr, path->GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        SetSource(cr, *brush);
        cairo_fill(cr);
    });
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode fillMode) {
    if (!brush || (!points && count > 0) || count < 0) return m_status = InvalidParameter;
    // Fewer than three points enclose no area, so this succeeds without drawing, and points[0]
    // below is known to exist.
    if (count < 3) return m_status = Ok;
    return Render([&](void* c) {
        auto* cr = static_cast<cairo_t*>(c);
        cairo_move_to(cr, points[0].X, points[0].Y);
        for (INT i = 1; i < count; ++i) cairo_line_to(cr, points[i].X, points[i].Y);
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        SetSource(cr, *brush);
        cairo_fill(cr);
    });
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode fillMode) {
    // Only what the conversion loop depends on is checked here; the overload it calls checks the
    // brush.
    if ((!points && count > 0) || count < 0) return m_status = InvalidParameter;
    std::vector<PointF> f;
    for (INT i = 0; i < count; ++i) f.emplace_back(REAL(points[i].X), REAL(points[i].Y));
    return FillPolygon(brush, f.data(), count, fillMode);
}

// Combines m with the world transform. Both arrays hold xx, yx, xy, yy, x0, y0, the argument order
// of cairo_matrix_init. With a world shift of (100, 0) and a turn of 90 degrees, prepending takes
// (10, 0) to (100, 10), since it turns first; appending shifts first and gives (0, 110).
void Graphics::Multiply(const double m[6], MatrixOrder order) {
    cairo_matrix_t a, b, r;
    cairo_matrix_init(&a, m[0], m[1], m[2], m[3], m[4], m[5]);
    cairo_matrix_init(&b, m_world[0], m_world[1], m_world[2], m_world[3], m_world[4], m_world[5]);
    // cairo_matrix_multiply(r, a, b) applies a first, then b.
    if (order == MatrixOrderPrepend) cairo_matrix_multiply(&r, &a, &b);
    else cairo_matrix_multiply(&r, &b, &a);
    const double out[6] = {r.xx, r.yx, r.xy, r.yy, r.x0, r.y0};
    std::copy(out, out + 6, m_world);
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order) {
    const double a = angle * kPi / 180.0;
    // With y pointing down a positive angle turns clockwise: at 90 degrees (1, 0) goes to (0, 1).
    const double m[6] = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
    Multiply(m, order);
    return m_status = Ok;
}

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
    const double m[6] = {1, 0, 0, 1, dx, dy};
    Multiply(m, order);
    return m_status = Ok;
}

Status Graphics::ResetTransform() {
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    std::copy(identity, identity + 6, m_world);
    return m_status = Ok;
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
    if (!pen || !path) return m_status = InvalidParameter;
    return Render([&](void* c) {
        auto* cr = static_cast<cairo_t*>(c);
        // Pixel-centred strokes, as GDI+ draws a one-pixel pen on the pixels of its line.
        cairo_translate(cr, 0.5, 0.5);
        AddPathTo(cr, *path);
        SetSource(cr, pen->GetColor());
        // On the pixel grid a pen covers whole pixels: its width rounded, at least one.
        const bool smooth = cairo_get_antialias(cr) != CAIRO_ANTIALIAS_NONE;
        // A width of 2.4 stays 2.4 when smoothed and becomes 2 on the pixel grid; widths below 1,
        // including 0, give 1 in both cases, so a thin pen remains visible.
        const double width = smooth ? std::max<REAL>(pen->GetWidth(), 1.0f) : std::max(1.0, std::round(static_cast<double>(pen->GetWidth())));
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    });
}

Status Graphics::Clear(const Color& color) {
    return Render([&](void* c) {
        auto* cr = static_cast<cairo_t*>(c);
        // Replaces the pixels instead of blending, so clearing an image to a transparent colour
        // really erases it; with the default operator alpha 0 would change nothing. The paint is
        // still limited to the clip.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        SetSource(cr, color);
        cairo_paint(cr);
    });
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    if (mode == SmoothingModeInvalid) return m_status = InvalidParameter;
    m_smoothing = mode;
    return m_status = Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode == InterpolationModeInvalid) return m_status = InvalidParameter;
    m_interpolation = mode;
    return m_status = Ok;
}

Status Graphics::SetClip(const RectF& r, CombineMode mode) {
    if (mode == CombineModeIntersect && m_clipped) {
        const REAL l = std::max(r.X, m_clip.X), t = std::max(r.Y, m_clip.Y);
        const REAL rr = std::min(r.X + r.Width, m_clip.X + m_clip.Width), b = std::min(r.Y + r.Height, m_clip.Y + m_clip.Height);
        // The current clip (0, 0, 100, 100) and r = (80, 50, 50, 20) give (80, 50, 20, 20).
        // Rectangles that do not meet give a size of 0, not a negative one, and since m_clipped
        // stays true nothing is drawn then.
        m_clip = RectF(l, t, std::max<REAL>(0, rr - l), std::max<REAL>(0, b - t));
    } else {
        m_clip = r;
    }
    m_clipped = true;
    return m_status = Ok;
}

Status Graphics::SetClip(const Rect& r, CombineMode mode) {
    return SetClip(RectF(REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height)), mode);
}

Status Graphics::ResetClip() {
    // The old rectangle stays in m_clip but is ignored while the flag is false; a later
    // intersecting SetClip then takes its rectangle as given.
    m_clipped = false;
    return m_status = Ok;
}

}  // namespace Gdiplus
