// The document reader control: one object per host, its window drawing the pages of one PDF
// document through the reader engine's image codec, its dispatch interface and its events
// (Header/DocReader/DocReaderIds.h). Registered under its class id when the library loads.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/DocReader/ReaderView.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/Clipboard.h"

namespace {

using vemo::platform::com::ArgDouble;
using vemo::platform::com::ArgInt;
using vemo::platform::com::ArgText;
using vemo::platform::com::SetOutInt;

VARIANT Int(LONG v) { return vemo::platform::com::IntVariant(v); }

// An empty list of annotations: its count (dispatch id 1) is 0.
class EmptyList : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != 1) return DISP_E_MEMBERNOTFOUND;
        if (result) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = 0;
        }
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
};


class ReaderControl : public IDispatch, public IConnectionPointContainer, public IAxHostedControl {
public:
    ReaderControl() : m_events(static_cast<IDispatch*>(this), this, DIID_IDocReaderEvents) {
        m_view.onPageChanged = [this](int page) { m_events.Fire(kReaderEventPageChanged, {Int(page)}); };
        m_view.onDisplayChanged = [this] { m_events.Fire(kReaderEventDisplayChanged, {}); };
        m_view.onScrolled = [this](int y) { m_events.Fire(kReaderEventScrolled, {Int(y)}); };
        m_view.onSelection = [this](int kind) { m_events.Fire(kReaderEventSelection, {Int(kind)}); };
        m_view.onMouse = [this](int kind, int x, int y, int button) {
            if (kind == kReaderEventClick) m_events.Fire(kind, {Int(x), Int(y), Int(button)});
            else m_events.Fire(kind, {Int(x), Int(y)});
        };
    }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IDocReader))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(riid, IID_IAxHostedControl))
            *ppv = static_cast<IAxHostedControl*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!IsEqualIID(riid, DIID_IDocReaderEvents)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    // IAxHostedControl
    HWND CreateControlWindow(HWND host, const RECT& rc) override { return m_view.Create(host, rc); }
    void HostDestroyed() override {
        m_view.Destroy();
        m_events.DropAll();
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (!params) params = &none;
        if (result) VariantInit(result);
        // Positional argument i (0 the first) of n.
        const UINT n = params->cArgs;
        auto arg = [&](UINT i) -> VARIANT& { return params->rgvarg[n - 1 - i]; };
        auto need = [&](UINT count) { return n >= count; };
        auto setBool = [&](bool b) {
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
            }
        };
        auto setInt = [&](LONG v) {
            if (result) {
                result->vt = VT_I4;
                result->lVal = v;
            }
        };
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        LONG a = 0, b = 0;
        double f = 0;
        std::wstring text;

        switch (id) {
            case kReaderOpen:
                if (!need(1) || !ArgText(arg(0), &text)) return DISP_E_TYPEMISMATCH;
                setBool(m_view.Open(text));
                return S_OK;
            case kReaderClose:
                m_view.Close();
                return S_OK;
            case kReaderPageCount:
                setInt(m_view.PageCount());
                return S_OK;
            case kReaderCurrentPage:
                setInt(m_view.CurrentPage());
                return S_OK;
            case kReaderPageSize: {
                if (!need(3) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                int w = 0, h = 0;
                const bool ok = m_view.PageSize(a, &w, &h);
                SetOutInt(arg(1), ok ? w : 0);
                SetOutInt(arg(2), ok ? h : 0);
                setBool(ok);
                return S_OK;
            }
            case kReaderGoToPage:
                if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                setBool(m_view.GoToPage(a));
                return S_OK;
            case kReaderSetZoom:
                if (!need(2) || !ArgDouble(arg(1), &f)) return DISP_E_TYPEMISMATCH;
                setBool(m_view.SetZoom(f));
                return S_OK;
            case kReaderZoom:
                if (put) {
                    if (!need(1) || !ArgDouble(arg(0), &f)) return DISP_E_TYPEMISMATCH;
                    m_view.SetZoom(f);
                } else if (result) {
                    result->vt = VT_R4;
                    result->fltVal = static_cast<float>(m_view.Zoom());
                }
                return S_OK;
            case kReaderTool:
            case kReaderOpened:
            case kReaderOwnMenu:
            case kReaderPen:
            case kReaderFocusFlag:
                if (put || (id == kReaderFocusFlag && n >= 1)) {
                    if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                    m_props[id] = a;
                    if (id == kReaderTool) m_view.SetTool(a);
                } else {
                    setInt(m_props[id]);
                }
                return S_OK;
            case kReaderPageWindow:
                if (put) {
                    if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                    m_view.SetLayout(a);
                } else {
                    setInt(m_view.Layout());
                }
                return S_OK;
            case kReaderViewExtents: {
                if (!need(4)) return DISP_E_BADPARAMCOUNT;
                const RECT r = m_view.ViewExtents();
                SetOutInt(arg(0), r.left);
                SetOutInt(arg(1), r.top);
                SetOutInt(arg(2), r.right);
                SetOutInt(arg(3), r.bottom);
                return S_OK;
            }
            case kReaderPageRect: {
                if (!need(5) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                RECT r{};
                const bool ok = m_view.PageRect(a, &r);
                SetOutInt(arg(1), r.left);
                SetOutInt(arg(2), r.top);
                SetOutInt(arg(3), r.right);
                SetOutInt(arg(4), r.bottom);
                setBool(ok);
                return S_OK;
            }
            case kReaderScrollPos:
                b = 1;
                if (n >= 1) ArgInt(arg(0), &b);
                setInt(m_view.ScrollPos(b != 0));
                return S_OK;
            case kReaderCopy: {
                const std::wstring sel = m_view.SelectedText();
                if (sel.empty()) return E_FAIL;
                if (!CopyText(sel)) return E_FAIL;
                return S_OK;
            }
            case kReaderPageText:
                if (result) {
                    const std::wstring t = m_view.CurrentPageText();
                    result->vt = VT_BSTR;
                    result->bstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
                }
                return S_OK;
            case kReaderAnnotations:
            case kReaderNoteLists:
                if (result) {
                    result->vt = VT_DISPATCH;
                    result->pdispVal = new EmptyList;
                }
                return S_OK;
            case kReaderObjectAt:
            case kReaderBookmark:
            case kReaderSelectedAnnotation:
            case kReaderLastNoteList:
                if (result) {
                    result->vt = VT_DISPATCH;
                    result->pdispVal = nullptr;
                }
                return S_OK;
            case kReaderOption:
                if (!need(2) || !ArgText(arg(0), &text)) return DISP_E_TYPEMISMATCH;
                if (!ArgInt(arg(1), &a)) a = 0;
                m_view.SetOption(text, a);
                setBool(true);
                return S_OK;
            case kReaderRedraw:
                m_view.Redraw();
                return S_OK;
            case kReaderLoadNotes:
            case kReaderRemoveAnnotation:
                setBool(false);
                return S_OK;
            case kReaderAnnotationXml:
                if (result) {
                    result->vt = VT_BSTR;
                    result->bstrVal = nullptr;
                }
                return S_OK;
            case kReaderMarkCurrent:
            case kReaderCache:
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    ~ReaderControl() { m_events.DropAll(); }

    static bool CopyText(const std::wstring& text) {
        if (!OpenClipboard(nullptr)) return false;
        EmptyClipboard();
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        bool ok = false;
        if (mem) {
            if (auto* p = static_cast<wchar_t*>(GlobalLock(mem))) {
                std::copy(text.begin(), text.end(), p);
                p[text.size()] = 0;
                GlobalUnlock(mem);
                ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
            }
            if (!ok) GlobalFree(mem);
        }
        CloseClipboard();
        return ok;
    }

    std::atomic<ULONG> m_refs{1};
    vemo::platform::com::ConnectionPoint m_events;
    docreader::ReaderView m_view;
    std::map<DISPID, LONG> m_props;
};

IUnknown* MakeReader() { return static_cast<IDispatch*>(new ReaderControl); }

const bool g_registered = (vemo::platform::com::RegisterClassMaker(CLSID_DocReader, &MakeReader), AtlAxWinInit(), true);

}  // namespace

namespace docreader {

bool RegisterReaderControl() { return g_registered; }

}  // namespace docreader
