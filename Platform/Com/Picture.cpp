/*
 * Wraps a bitmap or icon handle in a reference-counted object that answers both as IPicture and as
 * IDispatch properties. Creation checks the descriptor and measures the handle once; the getters
 * and Invoke then report the stored figures. Closing, measuring and drawing go through
 * process-wide function pointers that may be null. The size reader has to be set before a picture
 * is made, or its size stays 0, whereas the closer and the renderer are looked up at the moment
 * they are needed. PictureHandle goes the other way, from an interface back to the handle.
 */
#include "Platform/Com/Picture.h"

#include <atomic>

#include "Platform/Com/DispatchWithoutTypeInfo.h"

const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
const IID IID_IPictureDisp = {0x7BF80981, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace {

// Users load the pointer once into a local, so that the null test and the call see the same
// function even if another thread sets a new one in between.
std::atomic<vemo::platform::com::PictureHandleCloser> g_closer{nullptr};
std::atomic<vemo::platform::com::PictureSizeReader> g_sizer{nullptr};
std::atomic<vemo::platform::com::PictureRenderer> g_renderer{nullptr};

// Adding 48, half the divisor, rounds to nearest: 2 pixels give (5080 + 48) / 96 = 53, and 96
// pixels give 2540. The product is formed in long long because it would leave 32 bits above some
// 845,000 pixels.
LONG Himetric(LONG pixels) { return static_cast<LONG>((static_cast<long long>(pixels) * 2540 + 48) / 96); }

// Both bases bring an IUnknown of their own. The one set of overrides below serves both, so the
// two interfaces share a single count.
class Picture : public IPicture, public vemo::platform::com::DispatchWithoutTypeInfo<IPictureDisp> {
public:
    Picture(UINT type, void* handle, bool own) : m_type(type), m_handle(handle), m_own(own) {
        LONG w = 0, h = 0;
        auto sizer = g_sizer.load();
        // Without a handle or a reader, or when the reader returns false, width and height keep
        // their 0.
        if (handle && sizer && sizer(type, handle, &w, &h)) {
            m_width = Himetric(w);
            m_height = Himetric(h);
        }
    }
    ~Picture() {
        auto closer = g_closer.load();
        if (m_own && m_handle && closer) closer(m_type, m_handle);
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown is answered with the IPicture base whichever interface is asked, since COM
        // compares objects by that pointer.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPicture)) {
            *ppv = static_cast<IPicture*>(this);
        } else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IPictureDisp)) {
            *ppv = static_cast<IPictureDisp*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because the members are gone after the delete.
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }

    HRESULT get_Handle(OLE_HANDLE* h) override {
        if (!h) return E_POINTER;
        *h = static_cast<OLE_HANDLE>(reinterpret_cast<ULONG_PTR>(m_handle));
        return S_OK;
    }
    HRESULT get_hPal(OLE_HANDLE* p) override {
        if (!p) return E_POINTER;
        *p = 0;
        return S_OK;
    }
    HRESULT get_Type(short* t) override {
        if (!t) return E_POINTER;
        *t = static_cast<short>(m_type);
        return S_OK;
    }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* w) override {
        if (!w) return E_POINTER;
        *w = m_width;
        return S_OK;
    }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* h) override {
        if (!h) return E_POINTER;
        *h = m_height;
        return S_OK;
    }
    HRESULT Render(void* hdc, LONG x, LONG y, LONG cx, LONG cy, OLE_XSIZE_HIMETRIC xSrc, OLE_YSIZE_HIMETRIC ySrc,
                   OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, const void*) override {
        auto renderer = g_renderer.load();
        // The bounds argument is ignored. The stored size goes along so that the renderer can
        // relate the HIMETRIC source rectangle to the whole picture.
        if (!renderer || !m_handle) return E_NOTIMPL;
        return renderer(m_type, m_handle, hdc, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, m_width, m_height);
    }
    // Accepted and ignored: get_hPal goes on reporting 0.
    HRESULT set_hPal(OLE_HANDLE) override { return S_OK; }
    HRESULT get_KeepOriginalFormat(BOOL* k) override {
        if (!k) return E_POINTER;
        *k = FALSE;
        return S_OK;
    }
    HRESULT put_KeepOriginalFormat(BOOL) override { return S_OK; }
    HRESULT PictureChanged() override { return S_OK; }
    HRESULT get_Attributes(DWORD* a) override {
        if (!a) return E_POINTER;
        *a = 0;
        return S_OK;
    }

    // IPictureDisp
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        static const struct {
            const wchar_t* name;
            DISPID id;
        } table[] = {{L"Handle", 0}, {L"hPal", 2}, {L"Type", 3}, {L"Width", 4}, {L"Height", 5}};
        HRESULT hr = S_OK;
        // The loop goes on after an unknown name, so the caller gets an id for the names that do
        // exist and DISPID_UNKNOWN for the rest. Case is ignored, and a null name counts as
        // unknown.
        for (UINT k = 0; k < count; ++k) {
            ids[k] = DISPID_UNKNOWN;
            for (const auto& e : table)
                if (names[k] && wcscasecmp(names[k], e.name) == 0) ids[k] = e.id;
            if (ids[k] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        // A bit test, because callers may combine the property flag with DISPATCH_METHOD.
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        LONG value;
        switch (id) {
            case 0: value = static_cast<LONG>(reinterpret_cast<ULONG_PTR>(m_handle)); break;
            case 2: value = 0; break;
            case 3: value = static_cast<LONG>(m_type); break;
            case 4: value = m_width; break;
            case 5: value = m_height; break;
            default: return DISP_E_MEMBERNOTFOUND;
        }
        if (result) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = value;
        }
        return S_OK;
    }

    void* handle() const { return m_handle; }
    UINT type() const { return m_type; }

private:
    std::atomic<ULONG> m_refs{1};
    UINT m_type;
    void* m_handle;
    bool m_own;
    LONG m_width = 0, m_height = 0;
};

}  // namespace

HRESULT OleCreatePictureIndirect(LPPICTDESC desc, REFIID riid, BOOL fOwn, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    UINT type = PICTYPE_NONE;
    void* handle = nullptr;
    // A null descriptor gives an empty picture of type PICTYPE_NONE; metafile types are refused.
    if (desc) {
        if (desc->cbSizeofstruct < sizeof(UINT) * 2) return E_INVALIDARG;
        type = desc->picType;
        if (type == PICTYPE_BITMAP) handle = desc->bmp.hbitmap;
        else if (type == PICTYPE_ICON) handle = desc->icon.hicon;
        else if (type != PICTYPE_NONE) return E_INVALIDARG;
    }
    auto* p = new Picture(type, handle, fOwn != FALSE);
    // The object starts with one reference, the query adds the caller's, and the Release drops the
    // first. If riid is not supported, that Release destroys the picture, which also closes an
    // owned handle.
    HRESULT hr = p->QueryInterface(riid, ppv);
    static_cast<IPicture*>(p)->Release();
    return hr;
}

namespace vemo::platform::com {

void SetPictureHandleCloser(PictureHandleCloser closer) { g_closer = closer; }
void SetPictureSizeReader(PictureSizeReader reader) { g_sizer = reader; }
void SetPictureRenderer(PictureRenderer renderer) { g_renderer = renderer; }

// The handle is borrowed: the reference taken here is dropped before returning, so an owned handle
// lasts no longer than the caller's picture. On failure the type is left untouched.
void* PictureHandle(IUnknown* picture, UINT* type) {
    if (!picture) return nullptr;
    IPicture* p = nullptr;
    if (FAILED(picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&p))) || !p) return nullptr;
    OLE_HANDLE h = 0;
    short t = 0;
    p->get_Handle(&h);
    p->get_Type(&t);
    p->Release();
    if (type) *type = static_cast<UINT>(t);
    return reinterpret_cast<void*>(static_cast<ULONG_PTR>(h));
}

}  // namespace vemo::platform::com
