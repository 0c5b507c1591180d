#pragma once
// A windowless site for driving the search box without a host window (the tests and the
// benchmark): it gives the GUI font as the ambient font (or none), holds no capture and
// ignores invalidation. It counts no references; it must outlive the box's use of it.

#include "Platform/Controls/AxHost.h"
#include "Platform/Gdi/Gdi.h"

namespace queryfield_testing {

class FontSite final : public IOleInPlaceSiteWindowless {
public:
    explicit FontSite(bool font = true) : m_font(font) {}
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOleInPlaceSiteWindowless)) return E_NOINTERFACE;
        *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetWindow(HWND* h) override {
        if (h) *h = nullptr;
        return E_FAIL;
    }
    HRESULT GetCapture() override { return S_FALSE; }
    HRESULT SetCapture(BOOL) override { return S_OK; }
    HRESULT InvalidateRect(LPCRECT, BOOL) override { return S_OK; }
    HRESULT GetAmbientFont(HFONT* font) override {
        if (!font) return E_POINTER;
        *font = m_font ? static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
        return m_font ? S_OK : S_FALSE;
    }

private:
    bool m_font;
};

}  // namespace queryfield_testing
