// OLE pictures over the Gdi decoders.
#include "Platform/Gdi/OlePicture.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/Error.h"

namespace {

namespace d = vemo::platform::gdi::detail;

LONG ToHimetric(int pixels) { return static_cast<LONG>((static_cast<long long>(pixels) * 2540 + 48) / 96); }

class Picture final : public IPicture {
public:
    Picture(HBITMAP bitmap, int width, int height, bool alpha, short type)
        : m_bitmap(bitmap), m_width(width), m_height(height), m_alpha(alpha), m_type(type) {}
    ~Picture() override {
        if (m_bitmap) DeleteObject(m_bitmap);
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPicture)) {
            *ppv = static_cast<IPicture*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }

    HRESULT get_Handle(OLE_HANDLE* h) override {
        if (!h) return E_POINTER;
        *h = static_cast<OLE_HANDLE>(reinterpret_cast<UINT_PTR>(m_bitmap));
        return S_OK;
    }
    HRESULT get_hPal(OLE_HANDLE* h) override {
        if (!h) return E_POINTER;
        *h = 0;
        return S_OK;
    }
    HRESULT get_Type(short* t) override {
        if (!t) return E_POINTER;
        *t = m_type;
        return S_OK;
    }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* w) override {
        if (!w) return E_POINTER;
        *w = ToHimetric(m_width);
        return S_OK;
    }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* h) override {
        if (!h) return E_POINTER;
        *h = ToHimetric(m_height);
        return S_OK;
    }
    HRESULT Render(void* target, LONG x, LONG y, LONG cx, LONG cy, OLE_XSIZE_HIMETRIC xSrc, OLE_YSIZE_HIMETRIC ySrc,
                   OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, const void*) override {
        HDC hdc = static_cast<HDC>(target);
        if (!hdc || cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0) return E_INVALIDARG;
        const double hmW = ToHimetric(m_width), hmH = ToHimetric(m_height);
        // HIMETRIC y runs up from the bottom row: ySrc is the source's lower edge when cySrc < 0.
        const int sx = static_cast<int>(std::lround(xSrc * m_width / hmW));
        const int sw = static_cast<int>(std::lround(cxSrc * m_width / hmW));
        const int top = static_cast<int>(std::lround((hmH - ySrc) * m_height / hmH));
        const int sh = static_cast<int>(std::lround(-cySrc * m_height / hmH));
        HDC memory = CreateCompatibleDC(hdc);
        if (!memory) return E_FAIL;
        HGDIOBJ old = SelectObject(memory, m_bitmap);
        BOOL ok;
        if (sh > 0) {
            ok = Blit(hdc, x, y, cx, cy, memory, sx, top, sw, sh);
        } else {
            // Mirrored top to bottom: row by row from the bottom of the source rectangle.
            ok = TRUE;
            const int rows = -sh;
            for (LONG r = 0; r < cy && ok; ++r) {
                const int src = top - 1 - static_cast<int>(static_cast<long long>(r) * rows / cy);
                ok = Blit(hdc, x, y + r, cx, 1, memory, sx, src, sw, 1);
            }
        }
        SelectObject(memory, old);
        DeleteDC(memory);
        return ok ? S_OK : E_FAIL;
    }
    HRESULT set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT get_KeepOriginalFormat(BOOL* keep) override {
        if (!keep) return E_POINTER;
        *keep = FALSE;
        return S_OK;
    }
    HRESULT put_KeepOriginalFormat(BOOL) override { return S_OK; }
    HRESULT PictureChanged() override { return S_OK; }
    HRESULT get_Attributes(DWORD* attr) override {
        if (!attr) return E_POINTER;
        *attr = m_alpha ? 0x2 /* PICTURE_TRANSPARENT */ : 0;
        return S_OK;
    }

    HBITMAP Bitmap() const { return m_bitmap; }

private:
    BOOL Blit(HDC to, int x, int y, int w, int h, HDC from, int sx, int sy, int sw, int sh) const {
        if (m_alpha) {
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            return AlphaBlend(to, x, y, w, h, from, sx, sy, sw, sh, blend);
        }
        SetStretchBltMode(to, COLORONCOLOR);
        return StretchBlt(to, x, y, w, h, from, sx, sy, sw, sh, SRCCOPY);
    }

    std::atomic<ULONG> m_refs{1};
    HBITMAP m_bitmap;
    int m_width, m_height;
    bool m_alpha;
    short m_type;
};

}  // namespace

HRESULT OleLoadPicture(LPSTREAM stream, LONG size, BOOL, REFIID riid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!stream || size < 0) return E_INVALIDARG;
    std::vector<unsigned char> bytes;
    if (size == 0) {
        if (!d::ReadStream(stream, bytes)) return CTL_E_INVALIDPICTURE;
    } else {
        // The size the caller claims must be there.
        bytes.resize(static_cast<size_t>(size));
        ULONG got = 0;
        if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(size), &got)) || got != static_cast<ULONG>(size))
            return CTL_E_INVALIDPICTURE;
    }
    if (bytes.empty()) return CTL_E_INVALIDPICTURE;
    d::DecodedImage image;
    if (d::DecodeImage(bytes.data(), bytes.size(), image) != d::DecodeResult::Ok) return CTL_E_INVALIDPICTURE;
    HBITMAP bitmap = d::MakeDibSection(image, nullptr);
    if (!bitmap) return E_OUTOFMEMORY;
    const bool icon = image.format == d::ImageFormat::Ico || image.format == d::ImageFormat::Cur;
    auto* picture = new Picture(bitmap, image.width, image.height, image.bpp == 32 && image.alpha,
                                icon ? PICTYPE_ICON : PICTYPE_BITMAP);
    const HRESULT hr = picture->QueryInterface(riid, out);
    picture->Release();
    return hr;
}

namespace vemo::platform::gdi {

HBITMAP PictureBitmap(IPicture* picture) {
    auto* p = dynamic_cast<Picture*>(picture);
    return p ? p->Bitmap() : nullptr;
}

}  // namespace vemo::platform::gdi
