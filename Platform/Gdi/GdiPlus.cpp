// GDI+ images and drawing over the facility's surfaces.
#include "Platform/Gdi/GdiPlus.h"

#include <cairo.h>

#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/Gdi/GifDecoder.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/Gdi/Internal.h"

const GUID FrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
const GUID FrameDimensionPage = {0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};

namespace Gdiplus {

namespace {

// Streams larger than this are not read (no image of the supported kinds needs more).
constexpr size_t kMaxStreamBytes = size_t{256} << 20;

struct Tokens {
    std::mutex lock;
    std::set<ULONG_PTR> live;
    ULONG_PTR next = 1;
};

Tokens& T() {
    static Tokens* t = new Tokens;
    return *t;
}

bool Started() {
    std::lock_guard<std::mutex> g(T().lock);
    return !T().live.empty();
}

Status WINAPI HookNothing(ULONG_PTR* token) {
    if (token) *token = 0;
    return Ok;
}

void WINAPI UnhookNothing(ULONG_PTR) {}

bool ReadAll(IStream* stream, std::vector<unsigned char>& bytes) {
    unsigned char chunk[64 * 1024];
    for (;;) {
        ULONG n = 0;
        if (FAILED(stream->Read(chunk, sizeof chunk, &n))) return false;
        if (n == 0) return true;
        if (bytes.size() + n > kMaxStreamBytes) return false;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (!token || !input) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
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

void GdiplusShutdown(ULONG_PTR token) {
    std::lock_guard<std::mutex> g(T().lock);
    T().live.erase(token);
}

struct Image::Data {
    vemo::platform::gdi::detail::DecodedImage decoded;
    std::unique_ptr<vemo::platform::gdi::detail::GifComposer> composer;
    std::vector<uint32_t> still;  // premultiplied ARGB of an image that is not a GIF
    int width = 0;
    int height = 0;

    const uint32_t* Pixels() const { return composer ? composer->Pixels() : still.data(); }
};

namespace {

Status StatusOf(vemo::platform::gdi::detail::DecodeResult r) {
    using vemo::platform::gdi::detail::DecodeResult;
    switch (r) {
        case DecodeResult::Ok: return Ok;
        case DecodeResult::Unknown: return UnknownImageFormat;
        case DecodeResult::TooLarge: return OutOfMemory;
        case DecodeResult::Damaged: break;
    }
    return GenericError;
}

}  // namespace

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
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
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
        m_status = error == ERROR_FILE_NOT_FOUND ? FileNotFound : error == ERROR_NOT_ENOUGH_MEMORY ? OutOfMemory : Win32Error;
        return;
    }
    Decode(bytes.data(), bytes.size());
}

Image* Image::FromFile(const WCHAR* path, BOOL useEmbeddedColorManagement) {
    return new Image(path, useEmbeddedColorManagement);
}

PixelFormat Image::GetPixelFormat() {
    if (!m_data) return PixelFormatUndefined;
    switch (m_data->decoded.bpp) {
        case 8: return PixelFormat8bppIndexed;
        case 24: return PixelFormat24bppRGB;
        default: return m_data->decoded.alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    }
}

Image::~Image() = default;

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement) {
    return new Image(stream, useEmbeddedColorManagement);
}

Status Image::GetLastStatus() const { return m_status; }

UINT Image::GetWidth() { return m_data ? static_cast<UINT>(m_data->width) : 0; }

UINT Image::GetHeight() { return m_data ? static_cast<UINT>(m_data->height) : 0; }

UINT Image::GetFrameDimensionsCount() { return m_data ? 1 : 0; }

Status Image::GetFrameDimensionsList(GUID* dimensionIDs, UINT count) {
    if (!m_data) return m_status;
    if (!dimensionIDs || count != 1) return InvalidParameter;
    dimensionIDs[0] = m_data->composer ? FrameDimensionTime : FrameDimensionPage;
    return Ok;
}

UINT Image::GetFrameCount(const GUID* dimensionID) {
    if (!m_data || !dimensionID) return 0;
    if (!m_data->composer) return IsEqualGUID(*dimensionID, FrameDimensionPage) ? 1 : 0;
    if (!IsEqualGUID(*dimensionID, FrameDimensionTime)) return 0;
    return static_cast<UINT>(m_data->decoded.gif->frames.size());
}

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
    auto* values = reinterpret_cast<unsigned char*>(buffer + 1);
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint32_t delay = frames[i].delay;
        std::memcpy(values + i * sizeof delay, &delay, sizeof delay);
    }
    buffer->id = propId;
    buffer->length = static_cast<ULONG>(sizeof(uint32_t) * frames.size());
    buffer->type = PropertyTagTypeLong;
    buffer->value = values;
    return Ok;
}

Graphics::Graphics(HDC hdc) : m_hdc(hdc), m_status(hdc ? Ok : InvalidParameter) {}

Graphics::~Graphics() = default;

Graphics* Graphics::FromHDC(HDC hdc) { return new Graphics(hdc); }

Status Graphics::GetLastStatus() const { return m_status; }

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    if (!image || !image->m_data || !m_hdc) return m_status = InvalidParameter;
    if (width == 0 || height == 0) return m_status = Ok;
    const auto& gif = *image->m_data;
    auto* pixels = const_cast<uint32_t*>(gif.Pixels());
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, gif.width);
    if (stride != gif.width * 4) return m_status = GenericError;
    bool failed = false;
    const bool drawn = vemo::platform::gdi::detail::WithTargetAt(m_hdc, [&](cairo_surface_t* target, const vemo::platform::gdi::detail::TargetPlace& place) {
        cairo_surface_t* source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                      CAIRO_FORMAT_ARGB32, gif.width, gif.height, stride);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        // Scaled edges keep the edge pixels' colours instead of fading into nothing.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, width == gif.width && height == gif.height ? CAIRO_FILTER_NEAREST
                                                                                     : CAIRO_FILTER_GOOD);
        cairo_t* cr = vemo::platform::gdi::detail::CreateContext(target, place);
        cairo_translate(cr, x, y);
        // A negative size mirrors the picture, as in GDI+.
        cairo_scale(cr, static_cast<double>(width) / gif.width, static_cast<double>(height) / gif.height);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, 0, 0, gif.width, gif.height);
        cairo_fill(cr);
        failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(source);
    });
    if (drawn && failed) return m_status = GenericError;
    return m_status = drawn ? Ok : InvalidParameter;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
    if (!image || !image->m_data) return m_status = InvalidParameter;
    return DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

}  // namespace Gdiplus
