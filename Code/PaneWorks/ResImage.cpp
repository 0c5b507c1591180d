/*
 * Loads pictures, icons and GIFs from a resource pack on first use and draws them through GDI and
 * GDI+. Parse just records the item and the pack's reader; EnsureLoaded later reads the bytes,
 * wraps them in a memory stream and lets GDI+ decode them. CResImage keeps a bitmap, from which it
 * derives an icon and a grey copy on demand. Its Draw loads nothing, so EnsureLoaded or GetBitmap
 * has to come first. CResGifImage keeps the GDI+ image and its stream instead, and steps through
 * the frames under its own lock.
 */
#include "Code/PaneWorks/ResImage.h"

#include <algorithm>
#include <cstring>

#include "Code/PaneWorks/DibInfo.h"
#include "Code/PaneWorks/NamedConst.h"
#include "Code/PaneWorks/ResHolder.h"
#include "Code/PaneWorks/ValueText.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/Window/Window.h"

namespace Oru {

// Channels are cut, not rounded: 200 at 0.5 over 101 at 0.5 gives 150.5, stored as 150. The
// weights should add up to at most 1, because a sum above 255 wraps (510 becomes 254). The top
// byte of the result stays 0.
DWORD BlendPixel(DWORD source, double w, DWORD destination, double w2) {
    DWORD out = 0;
    for (int shift : {16, 8, 0}) {
        const double v = ((source >> shift) & 0xFF) * w + ((destination >> shift) & 0xFF) * w2;
        out |= (static_cast<DWORD>(v) & 0xFF) << shift;
    }
    return out;
}

namespace {

// The sum is cut to an integer: (200, 100, 50) gives 60 + 59 + 5.5 = 124.5, so 124.
int Grey(int r, int g, int b) { return static_cast<int>(0.30 * r + 0.59 * g + 0.11 * b); }

// One lock for the loading of all CResImage objects; it is not destroyed, so it stays usable
// during program exit.
std::mutex& ImageLoadLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

}  // namespace

// The result has 32 bits per pixel whatever the input depth; an empty size or another depth gives
// a default-made picture. The input's bits must hold height rows of pitch bytes, as they are read
// without a check.
SDibPixels MakeGreyCopy(const SDibPixels& picture) {
    SDibPixels grey;
    if (picture.width <= 0 || picture.height <= 0) return grey;
    const int bpp = picture.bitsPerPixel;
    if (bpp != 8 && bpp != 24 && bpp != 32) return grey;
    grey.width = picture.width;
    grey.height = picture.height;
    grey.bitsPerPixel = 32;
    grey.pitch = picture.width * 4;
    grey.bits.assign(static_cast<size_t>(grey.pitch) * grey.height, 0);
    for (int y = 0; y < picture.height; ++y) {
        const BYTE* in = picture.bits.data() + static_cast<size_t>(y) * picture.pitch;
        BYTE* out = grey.bits.data() + static_cast<size_t>(y) * grey.pitch;
        for (int x = 0; x < picture.width; ++x, out += 4) {
            int r, g, b, a = 255, v;
            if (bpp == 8) {
                // An index past the end of the palette is taken as black instead of reading beyond
                // it.
                const DWORD rgb = in[x] < picture.palette.size() ? picture.palette[in[x]] : 0;
                r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
                v = Grey(r, g, b);
            } else if (bpp == 24) {
                const BYTE* p = in + x * 3;
                b = p[0], g = p[1], r = p[2];
                v = Grey(r, g, b);
            } else {
                const BYTE* p = in + x * 4;
                b = p[0], g = p[1], r = p[2], a = p[3];
                // Pictures with 32 bits are also lightened, into the range 64 to 255: a grey of 0
                // becomes 64, and 100 becomes 75 + 64 = 139. The highest result, 191 + 64 = 255,
                // still fits the byte.
                v = Grey(r, g, b) * 3 / 4 + 64;
            }
            out[0] = out[1] = out[2] = static_cast<BYTE>(v);
            out[3] = static_cast<BYTE>(a);
        }
    }
    return grey;
}

// ---- images --------------------------------------------------------------------------------

CResImage::~CResImage() { Reset(); }

// The value is "path#count": "btn.png#3" is a strip of three parts. Without "#" the count is 0,
// which GetSubRect answers with the whole picture.
void CResImage::Parse(int id, const wchar_t* value, CResHolder* holder) {
    const std::vector<std::wstring> pieces = SplitText(value ? value : L"", L'#');
    m_path = pieces.empty() ? std::wstring() : pieces[0];
    m_strip = pieces.size() > 1 ? static_cast<unsigned>(ReadDecimal(pieces[1])) : 0;
    m_reader = holder ? holder->Reader() : nullptr;
    m_id = id;
}

bool CResImage::EnsureLoaded() {
    if (m_bitmap) return true;
    if (!m_icon) {
        std::lock_guard<std::mutex> g(ImageLoadLock());
        // Asked again under the lock, since another thread may have loaded the image while this
        // one waited. A failed load leaves both handles null, so the next call tries again.
        if (!m_bitmap && !m_icon) Load();
    }
    return m_bitmap || m_icon;
}

void CResImage::Load() {
    const size_t sys = m_path.find(L"sys:");
    if (sys != std::wstring::npos) {
        const int id = CNamedConstTable::Instance().Lookup(m_path.size() > 4 ? m_path.substr(4) : std::wstring());
        // Only the numbers of the system icons (IDI_APPLICATION .. IDI_WINLOGO).
        if (id >= 32512 && id <= 32517) {
            m_icon = LoadIconW(nullptr, MAKEINTRESOURCEW(id));
            m_systemIcon = m_icon != nullptr;
        }
        return;
    }
    if (!m_reader) return;
    std::vector<BYTE> bytes;
    if (!m_reader->Read(m_path, bytes) || bytes.empty()) return;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
    if (!block) return;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, whose release then frees it. When no stream is made the
    // block is still ours and is freed here.
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return;
    }
    // GDI+ decodes the picture (the formats the platform's GDI+ reads); its first frame
    // becomes the image's 32-bit bitmap.
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    {
        // The inner scope ends the picture before GdiplusShutdown, as GDI+ objects must not
        // outlive it, and before the stream it reads from is released.
        Gdiplus::Image picture(stream);
        if (picture.GetLastStatus() == Gdiplus::Ok) {
            const int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bitmap = dc ? CreateCompatibleBitmap(dc, w, h) : nullptr;
            if (bitmap) {
                HGDIOBJ old = SelectObject(dc, bitmap);
                Gdiplus::Graphics graphics(dc);
                graphics.DrawImage(&picture, 0, 0, w, h);
                // The bitmap has to leave this DC before it is kept: a bitmap can be selected into
                // one DC at a time, and Draw selects it into its own.
                SelectObject(dc, old);
                m_bitmap = bitmap;
                m_width = w;
                m_height = h;
            }
            if (dc) DeleteDC(dc);
        }
    }
    Gdiplus::GdiplusShutdown(token);
    stream->Release();
}

HBITMAP CResImage::GetBitmap() {
    EnsureLoaded();
    return m_bitmap;
}

HICON CResImage::GetIcon() {
    if (m_icon) return m_icon;
    if (!EnsureLoaded()) return nullptr;
    if (!m_icon && m_bitmap) {
        // A picture's icon: its colours with their alpha (the mask plays no part then), made
        // once and kept with the picture.
        HBITMAP mask = CreateBitmap(m_width, m_height, 1, 1, nullptr);
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmMask = mask;
        info.hbmColor = m_bitmap;
        // CreateIconIndirect copies both bitmaps, so the mask can go at once and m_bitmap stays
        // the image's own.
        m_icon = CreateIconIndirect(&info);
        if (mask) DeleteObject(mask);
    }
    return m_icon;
}

// Reads the item's undecoded bytes from the pack again, whether or not the picture is loaded. The
// image keeps no record of the block, so the caller has to free it. System icons have no bytes and
// give null.
HGLOBAL CResImage::GetImageData() {
    if (m_path.find(L"sys:") != std::wstring::npos || !m_reader) return nullptr;
    std::vector<BYTE> bytes;
    if (!m_reader->Read(m_path, bytes) || bytes.empty()) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Wide pictures are cut side by side, square and tall ones top to bottom: part 1 of 3 in a 90 x 20
// picture is {30, 0, 60, 20}. A remainder is left out, so 100 pixels in 3 parts use 99. The first
// test also keeps a count of 0 from reaching the division.
RECT CResImage::GetSubRect(unsigned part) const {
    const LONG w = m_width, h = m_height;
    if (part >= m_strip) return {0, 0, w, h};
    const LONG i = static_cast<LONG>(part);
    if (w > h) {
        const LONG p = w / static_cast<LONG>(m_strip);
        return {p * i, 0, p * (i + 1), h};
    }
    const LONG p = h / static_cast<LONG>(m_strip);
    return {0, p * i, w, p * (i + 1)};
}

namespace {

// The source's pixels blended over the destination by the source's alpha (weights cut to
// integers per channel), through two 32-bit sections of the destination's size.
void BlendBits(HDC hdc, const RECT& d, HDC source, const RECT& s) {
    const int w = d.right - d.left, h = d.bottom - d.top;
    if (w <= 0 || h <= 0) return;
    BITMAPINFO info = TopDown32Info(w, h);
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem) return;
    void* srcBits = nullptr;
    void* dstBits = nullptr;
    HBITMAP srcSection = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &srcBits, nullptr, 0);
    HBITMAP dstSection = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &dstBits, nullptr, 0);
    if (srcSection && dstSection) {
        HGDIOBJ old = SelectObject(mem, srcSection);
        // One DC serves both sections in turn: the source is stretched to the destination's size
        // first, so the loop below can pair pixels by index.
        StretchBlt(mem, 0, 0, w, h, source, s.left, s.top, s.right - s.left, s.bottom - s.top, SRCCOPY);
        SelectObject(mem, dstSection);
        BitBlt(mem, 0, 0, w, h, hdc, d.left, d.top, SRCCOPY);
        const DWORD* in = static_cast<const DWORD*>(srcBits);
        DWORD* out = static_cast<DWORD*>(dstBits);
        for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
            // This comes to alpha / 255. With alpha 128 the weight is about 0.502, and a channel
            // of 200 over 100 gives 100.39 + 49.80, cut to 150.
            const double weight = std::max(0.0, 255.0 * (in[i] >> 24) / 255.0 / 255.0);
            out[i] = BlendPixel(in[i], weight, out[i], 1.0 - weight);
        }
        BitBlt(hdc, d.left, d.top, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    if (srcSection) DeleteObject(srcSection);
    if (dstSection) DeleteObject(dstSection);
    DeleteDC(mem);
}

HBITMAP MakeGreyBitmap(HBITMAP picture, int width, int height) {
    if (!picture || width <= 0 || height <= 0) return nullptr;
    SDibPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.bitsPerPixel = 32;
    pixels.pitch = width * 4;
    pixels.bits.resize(static_cast<size_t>(pixels.pitch) * height);
    BITMAPINFO info = TopDown32Info(width, height);
    HDC screen = CreateCompatibleDC(nullptr);
    if (!screen) return nullptr;
    // The rows arrive as width * 4 bytes without padding, the layout MakeGreyCopy produces, so the
    // result can be copied into the new section in one piece.
    const int rows = GetDIBits(screen, picture, 0, height, pixels.bits.data(), &info, DIB_RGB_COLORS);
    HBITMAP grey = nullptr;
    if (rows == height) {
        const SDibPixels copy = MakeGreyCopy(pixels);
        void* bits = nullptr;
        grey = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (grey && bits) std::memcpy(bits, copy.bits.data(), copy.bits.size());
    }
    DeleteDC(screen);
    return grey;
}

}  // namespace

// The ways of drawing are tried in order: a plain draw uses the icon if there is one, grey comes
// before the transparent colour, and the rest is blended by the picture's alpha.
void CResImage::Draw(HDC hdc, const RECT& dest, const RECT& source, COLORREF transparent, bool grey) {
    // Only the part of the source inside the picture is read.
    RECT s = source;
    // A system icon has no bitmap to be clipped against, so its source rectangle stands as given
    // and sets the drawn size.
    if (!m_icon || m_bitmap) {
        const RECT whole{0, 0, m_width, m_height};
        if (!IntersectRect(&s, &source, &whole)) return;
    }
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    if (!hdc || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (!grey && transparent == CLR_INVALID && m_icon) {
        DrawIconEx(hdc, dest.left, dest.top, m_icon, sw, sh, 0, nullptr, DI_NORMAL);
        return;
    }
    if (!m_bitmap) return;
    // Made once and kept until Reset. It has to happen before m_bitmap is selected below, because
    // GetDIBits needs a bitmap that is in no DC.
    if (grey && !m_grey) m_grey = MakeGreyBitmap(m_bitmap, m_width, m_height);
    if (grey && !m_grey) return;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, grey ? m_grey : m_bitmap);
    if (grey) {
        BlendBits(hdc, dest, mem, s);
    } else if (transparent != CLR_INVALID) {
        TransparentBlt(hdc, dest.left, dest.top, dw, dh, mem, s.left, s.top, sw, sh, transparent);
    } else {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(hdc, dest.left, dest.top, dw, dh, mem, s.left, s.top, sw, sh, blend);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
}

// The grey copy and a picture's icon derive from the bitmap, so they go together with it. Path and
// reader stay, and a later EnsureLoaded can load the image again.
void CResImage::Reset() {
    if (m_grey) {
        DeleteObject(m_grey);
        m_grey = nullptr;
    }
    if (m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
    // System icons are shared: only forgotten; a picture's own icon goes with it.
    if (m_icon && !m_systemIcon) DestroyIcon(m_icon);
    m_icon = nullptr;
    m_systemIcon = false;
}

void CResImage::PoolReset() {
    Reset();
    m_reader.reset();
}

// ---- GIFs ----------------------------------------------------------------------------------

CResGifImage::CResGifImage() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

CResGifImage::~CResGifImage() {
    Release();
    Gdiplus::GdiplusShutdown(m_token);
}

// The image goes before its stream, because GDI+ may still read from the stream while the image
// exists. Callers that can meet other threads hold m_lock.
void CResGifImage::Release() {
    m_image.reset();
    m_delays.clear();
    m_frameCount = 0;
    m_width = m_height = 0;
    if (m_stream) {
        m_stream->Release();
        m_stream = nullptr;
    }
}

void CResGifImage::PoolReset() {
    std::lock_guard<std::mutex> g(m_lock);
    Release();
    m_path.clear();
    m_reader.reset();
    m_id = -1;
}

void CResGifImage::Parse(int id, const wchar_t* value, CResHolder* holder) {
    std::lock_guard<std::mutex> g(m_lock);
    m_path = value ? value : L"";
    m_reader = holder ? holder->Reader() : nullptr;
    m_id = id;
}

bool CResGifImage::EnsureLoaded() {
    std::lock_guard<std::mutex> g(m_lock);
    // The stream, not the image, marks the GIF as loaded: bytes that hold no picture are not read
    // again, while a failed read leaves the stream null and is repeated on the next call.
    if (m_stream) return true;
    std::vector<BYTE> bytes;
    if (!m_reader || !m_reader->Read(m_path, bytes) || bytes.empty()) return false;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
    if (!block) return false;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (CreateStreamOnHGlobal(block, TRUE, &m_stream) != S_OK) {
        GlobalFree(block);
        m_stream = nullptr;
        return false;
    }
    auto image = std::make_unique<Gdiplus::Image>(m_stream);
    if (image->GetLastStatus() != Gdiplus::Ok) return true;  // read, but no picture in it
    if (const UINT dims = image->GetFrameDimensionsCount(); dims > 0) {
        std::vector<GUID> ids(dims);
        if (image->GetFrameDimensionsList(ids.data(), dims) == Gdiplus::Ok) m_frameCount = image->GetFrameCount(&ids[0]);
    }
    if (const UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay); size >= sizeof(Gdiplus::PropertyItem)) {
        // GDI+ puts the item's header and its values into this one buffer, and value points into
        // it, so the delays are copied out before the buffer goes.
        std::vector<BYTE> buffer(size);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
        if (image->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok && item->value) {
            const size_t n = item->length / 4;
            const BYTE* v = static_cast<const BYTE*>(item->value);
            for (size_t i = 0; i < n; ++i) {
                UINT d;
                std::memcpy(&d, v + i * 4, 4);
                m_delays.push_back(d);
            }
        }
    }
    m_width = image->GetWidth();
    m_height = image->GetHeight();
    m_image = std::move(image);
    return true;
}

// Draws one frame, moves index on and returns the milliseconds to wait. The index belongs to the
// caller, so several windows can step through one GIF separately; with three frames, index 2 draws
// the last and comes back as 0.
int CResGifImage::NextFrame(HWND hwnd, HDC hdc, const RECT& rect, int& index) {
    std::lock_guard<std::mutex> g(m_lock);
    // With nothing to animate the caller still gets a usable interval of half a second.
    if (!hwnd || !m_image || m_frameCount == 0) return 500;
    if (index < 0 || static_cast<UINT>(index) >= m_frameCount) index = 0;
    m_image->SelectActiveFrame(&FrameDimensionTime, static_cast<UINT>(index));
    ++index;
    if (hdc) {
        Gdiplus::Graphics graphics(hdc);
        graphics.DrawImage(m_image.get(), rect.left, rect.top, static_cast<INT>(m_width), static_cast<INT>(m_height));
        InvalidateRect(hwnd, &rect, TRUE);
    }
    if (static_cast<UINT>(index) >= m_frameCount) index = 0;
    // A GIF without delays shows each frame for 100 ms.
    const UINT delay = static_cast<size_t>(index) < m_delays.size() ? m_delays[static_cast<size_t>(index)] : 10;
    // GIF delays count hundredths of a second: 5 gives 50 ms, while 0 and 1 are raised to the
    // floor of 20 ms.
    const UINT ms = delay * 10;
    return ms < 20 ? 20 : static_cast<int>(ms);
}

// Draws the frame that NextFrame last made active, whichever caller that was, at the GIF's own
// size.
void CResGifImage::DrawFrame(HDC hdc, int x, int y) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!hdc || !m_image) return;
    Gdiplus::Graphics graphics(hdc);
    graphics.DrawImage(m_image.get(), x, y, static_cast<INT>(m_width), static_cast<INT>(m_height));
}

RECT CResGifImage::GetRect(int) const { return {0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)}; }

}  // namespace Oru
