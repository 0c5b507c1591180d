// GDI+ images and drawing over the facility's surfaces.
#include "Platform/Gdi/GdiPlus.h"

#include <cairo.h>

#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/Gdi/GifDecoder.h"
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
    vemo::platform::gdi::detail::GifImage gif;
    std::unique_ptr<vemo::platform::gdi::detail::GifComposer> composer;
};

Image::Image(IStream* stream, BOOL) : m_status(Ok) {
    using vemo::platform::gdi::detail::GifResult;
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
    auto data = std::make_unique<Data>();
    switch (vemo::platform::gdi::detail::DecodeGif(bytes.data(), bytes.size(), data->gif)) {
        case GifResult::Ok: break;
        case GifResult::NotGif: m_status = UnknownImageFormat; return;
        case GifResult::TooLarge: m_status = OutOfMemory; return;
        case GifResult::Damaged: m_status = GenericError; return;
    }
    data->composer = std::make_unique<vemo::platform::gdi::detail::GifComposer>(data->gif);
    m_data = std::move(data);
}

Image::~Image() = default;

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement) {
    return new Image(stream, useEmbeddedColorManagement);
}

Status Image::GetLastStatus() const { return m_status; }

UINT Image::GetWidth() { return m_data ? static_cast<UINT>(m_data->gif.width) : 0; }

UINT Image::GetHeight() { return m_data ? static_cast<UINT>(m_data->gif.height) : 0; }

UINT Image::GetFrameDimensionsCount() { return m_data ? 1 : 0; }

Status Image::GetFrameDimensionsList(GUID* dimensionIDs, UINT count) {
    if (!m_data) return m_status;
    if (!dimensionIDs || count != 1) return InvalidParameter;
    dimensionIDs[0] = FrameDimensionTime;
    return Ok;
}

UINT Image::GetFrameCount(const GUID* dimensionID) {
    if (!m_data || !dimensionID || !IsEqualGUID(*dimensionID, FrameDimensionTime)) return 0;
    return static_cast<UINT>(m_data->gif.frames.size());
}

Status Image::SelectActiveFrame(const GUID* dimensionID, UINT frameIndex) {
    if (!m_data) return m_status;
    if (!dimensionID || !IsEqualGUID(*dimensionID, FrameDimensionTime) || frameIndex >= m_data->gif.frames.size()) {
        return InvalidParameter;
    }
    m_data->composer->Select(frameIndex);
    return Ok;
}

UINT Image::GetPropertyItemSize(PROPID propId) {
    if (!m_data || propId != PropertyTagFrameDelay || !m_data->gif.hasDelays) return 0;
    return static_cast<UINT>(sizeof(PropertyItem) + sizeof(uint32_t) * m_data->gif.frames.size());
}

Status Image::GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer) {
    if (!m_data) return m_status;
    if (!buffer) return InvalidParameter;
    const UINT size = GetPropertyItemSize(propId);
    if (size == 0) return PropertyNotFound;
    if (propSize < size) return InvalidParameter;
    const auto& frames = m_data->gif.frames;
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
    const auto& gif = image->m_data->gif;
    auto* pixels = const_cast<uint32_t*>(image->m_data->composer->Pixels());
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
