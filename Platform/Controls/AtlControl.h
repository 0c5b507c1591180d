#pragma once
// The class library's full ActiveX control: CComControl<T> gives a control class its own
// child window (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) whose WM_PAINT calls
// T::OnDraw(ATL_DRAWINFO&) with the window's bounds, and answers the layer's ActiveX host
// (IAxHostedControl, Platform/Controls/AxHost.h) whatever the class's COM map lists.
//
// The OLE control interfaces a control class lists in its COM map, with the defaults a host
// needs and no more: IOleControlImpl, IOleObjectImpl (GetMiscStatus from
// DECLARE_OLEMISC_STATUS; DoVerb of an in-place verb makes the window in the given parent and
// rectangle; Close destroys it), IOleInPlaceObjectWindowlessImpl (GetWindow, SetObjectRects
// moves the window, InPlaceDeactivate destroys it), IOleInPlaceActiveObjectImpl,
// IViewObjectExImpl (Draw calls OnDraw on the given DC and bounds), IQuickActivateImpl
// (QuickActivate sets the client site, advises the container's event sink on the default
// source interface and its property-notify sink when the control has that point, and answers
// the misc and view status), IDataObjectImpl (GetData asks T::IDataObject_GetData, which
// offers no format by default; DAdvise, DUnadvise and EnumDAdvise keep data-advise sinks that
// SendOnDataChange tells), IPersistStorageImpl (the control's IPersistStreamInit in a stream
// "Contents" of the storage), ISpecifyPropertyPagesImpl (no pages) and IProvideClassInfo2Impl
// (the coclass's type information from the registered library). The extent (m_sizeExtent,
// HIMETRIC) is two inches square at first, as the class library makes it, and IOleObject,
// IViewObject2 and IQuickActivate all answer it. Methods not named here answer E_NOTIMPL.
//
// For server libraries that link Platform::Controls (and so Window and Gdi).

#include <vector>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ClassInfo.h"
#include "Platform/Com/Storage.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Controls/TextServ.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/WindowImpl.h"

#define OLEMISC_RECOMPOSEONRESIZE 0x1
#define OLEMISC_ONLYICONIC 0x2
#define OLEMISC_INSERTNOTREPLACE 0x4
#define OLEMISC_STATIC 0x8
#define OLEMISC_CANTLINKINSIDE 0x10
#define OLEMISC_CANLINKBYOLE1 0x20
#define OLEMISC_ISLINKOBJECT 0x40
#define OLEMISC_INSIDEOUT 0x80
#define OLEMISC_ACTIVATEWHENVISIBLE 0x100
#define OLEMISC_RENDERINGISDEVICEINDEPENDENT 0x200
#define OLEMISC_INVISIBLEATRUNTIME 0x400
#define OLEMISC_ALWAYSRUN 0x800
#define OLEMISC_ACTSLIKEBUTTON 0x1000
#define OLEMISC_ACTSLIKELABEL 0x2000
#define OLEMISC_NOUIACTIVATE 0x4000
#define OLEMISC_ALIGNABLE 0x8000
#define OLEMISC_SIMPLEFRAME 0x10000
#define OLEMISC_SETCLIENTSITEFIRST 0x20000

#define DVASPECT_CONTENT 1
#define OLEIVERB_PRIMARY 0
#define OLEIVERB_SHOW (-1)
#define OLEIVERB_OPEN (-2)
#define OLEIVERB_HIDE (-3)
#define OLEIVERB_UIACTIVATE (-4)
#define OLEIVERB_INPLACEACTIVATE (-5)
#define OLECLOSE_SAVEIFDIRTY 0
#define OLECLOSE_NOSAVE 1
#define VIEWSTATUS_OPAQUE 1
#define VIEWSTATUS_SOLIDBKGND 2
#define HITRESULT_OUTSIDE 0
#define HITRESULT_HIT 3

extern const IID IID_IOleControl;
extern const IID IID_IOleObject;
extern const IID IID_IOleWindow;
extern const IID IID_IOleInPlaceObject;
extern const IID IID_IOleInPlaceObjectWindowless;
extern const IID IID_IOleInPlaceActiveObject;
extern const IID IID_IViewObject;
extern const IID IID_IViewObject2;
extern const IID IID_IViewObjectEx;
extern const IID IID_IQuickActivate;
extern const IID IID_ISpecifyPropertyPages;
extern const IID IID_IAdviseSink;
extern const IID IID_IEnumSTATDATA;
extern const IID IID_IPropertyNotifySink;

#define ADVF_NODATA 1
#define ADVF_PRIMEFIRST 2
#define ADVF_ONLYONCE 4
#define DATA_E_FORMATETC DV_E_FORMATETC
#define OLE_E_NOCONNECTION ((HRESULT)0x80040004L)

struct IOleControl : IUnknown {
    virtual HRESULT GetControlInfo(void* pCI) = 0;
    virtual HRESULT OnMnemonic(MSG* pMsg) = 0;
    virtual HRESULT OnAmbientPropertyChange(DISPID dispID) = 0;
    virtual HRESULT FreezeEvents(BOOL bFreeze) = 0;
};

struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IUnknown* pClientSite) = 0;
    virtual HRESULT GetClientSite(IUnknown** ppClientSite) = 0;
    virtual HRESULT Close(DWORD dwSaveOption) = 0;
    virtual HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IUnknown* pActiveSite, LONG lindex, HWND hwndParent,
                           LPCRECT lprcPosRect) = 0;
    virtual HRESULT GetUserClassID(CLSID* pClsid) = 0;
    virtual HRESULT SetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;
};

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* phwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL fEnterMode) = 0;
};

struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    virtual HRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) = 0;
    virtual HRESULT GetDropTarget(IDropTarget** ppDropTarget) = 0;
};

struct IOleInPlaceActiveObject : IOleWindow {
    virtual HRESULT TranslateAccelerator(MSG* lpmsg) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT EnableModeless(BOOL fEnable) = 0;
};

struct IViewObject : IUnknown {
    // Draws the object into hdcDraw within lprcBounds (the other arguments are not used).
    virtual HRESULT Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, void* ptd, HDC hdcTargetDev, HDC hdcDraw,
                         LPCRECTL lprcBounds, LPCRECTL lprcWBounds, BOOL (*pfnContinue)(ULONG_PTR),
                         ULONG_PTR dwContinue) = 0;
};
struct IViewObject2 : IViewObject {
    virtual HRESULT GetExtent(DWORD dwDrawAspect, LONG lindex, void* ptd, LPSIZEL lpsizel) = 0;
};
struct IViewObjectEx : IViewObject2 {
    virtual HRESULT GetViewStatus(DWORD* pdwStatus) = 0;
    virtual HRESULT QueryHitPoint(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint,
                                  DWORD* pHitResult) = 0;
};

// What a container hands a control in one call (the members this layer's controls read).
typedef struct tagQACONTAINER {
    ULONG cbSize;
    IUnknown* pClientSite;
    IUnknown* pAdviseSink;
    IUnknown* pPropertyNotifySink;
    IUnknown* pUnkEventSink;
    DWORD dwAmbientFlags;
    ULONG colorFore;
    ULONG colorBack;
    void* pFont;
    void* pUndoMgr;
    DWORD dwAppearance;
    LONG lcid;
    HPALETTE hpal;
    void* pBindHost;
    void* pOleControlSite;
    void* pServiceProvider;
} QACONTAINER;

// What the control answers: its misc and view status and the cookies of the sinks advised.
typedef struct tagQACONTROL {
    ULONG cbSize;
    DWORD dwMiscStatus;
    DWORD dwViewStatus;
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    DWORD dwPointerActivationPolicy;
} QACONTROL;

struct IQuickActivate : IUnknown {
    virtual HRESULT QuickActivate(QACONTAINER* pQaContainer, QACONTROL* pQaControl) = 0;
    virtual HRESULT SetContentExtent(LPSIZEL pSizel) = 0;
    virtual HRESULT GetContentExtent(LPSIZEL pSizel) = 0;
};

typedef struct tagCAUUID {
    ULONG cElems;
    GUID* pElems;  // CoTaskMemAlloc'ed, the caller frees it
} CAUUID;

struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT GetPages(CAUUID* pPages) = 0;
};

struct IAdviseSink : IUnknown {
    virtual void OnDataChange(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) = 0;
    virtual void OnViewChange(DWORD dwAspect, LONG lindex) = 0;
    virtual void OnRename(IUnknown* pmk) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};

typedef struct tagSTATDATA {
    FORMATETC formatetc;
    DWORD advf;
    IAdviseSink* pAdvSink;
    DWORD dwConnection;
} STATDATA;

struct IEnumSTATDATA : IUnknown {
    virtual HRESULT Next(ULONG celt, STATDATA* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATDATA** ppenum) = 0;
};


typedef struct tagATL_DRAWINFO {
    UINT cbSize;
    DWORD dwDrawAspect;
    LONG lindex;
    void* ptd;
    HDC hicTargetDev;
    HDC hdcDraw;
    LPCRECTL prcBounds;  // in device units
    LPCRECTL prcWBounds;
    BOOL bOptimize;
    BOOL bZoomed;
    BOOL bRectInHimetric;
    SIZEL ZoomNum;
    SIZEL ZoomDen;
} ATL_DRAWINFO;

// The control's window and drawing; T derives from it beside its root and co-class.
template <class T, class WinBase = CWindowImpl<T>>
class CComControl : public WinBase, public IAxHostedControl {
public:
    BEGIN_MSG_MAP(CComControl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    END_MSG_MAP()

    virtual HRESULT OnDraw(ATL_DRAWINFO& /*di*/) { return S_OK; }

    // The window in `parent` at `pos`.
    HWND CreateControlWindow(HWND hWndParent, const RECT& rcPos) override {
        if (this->m_hWnd) return this->m_hWnd;
        RECT rc = rcPos;
        return WinBase::Create(hWndParent, &rc, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    }
    void HostDestroyed() override {
        if (this->m_hWnd && ::IsWindow(this->m_hWnd)) ::DestroyWindow(this->m_hWnd);
        this->m_hWnd = nullptr;
    }
    HRESULT _ControlQueryInterface(REFIID iid, void** ppv) {
        if (!IsEqualIID(iid, IID_IAxHostedControl)) return E_NOINTERFACE;
        auto* face = static_cast<IAxHostedControl*>(this);
        face->AddRef();
        *ppv = face;
        return S_OK;
    }
    // The control's drawing of itself into a DC within bounds (what IViewObject::Draw does).
    HRESULT DrawInto(HDC hdc, const RECTL& bounds) {
        ATL_DRAWINFO di{};
        di.cbSize = sizeof di;
        di.dwDrawAspect = DVASPECT_CONTENT;
        di.lindex = -1;
        di.hdcDraw = hdc;
        di.prcBounds = &bounds;
        return static_cast<T*>(this)->OnDraw(di);
    }

    HRESULT FireViewChange() {
        if (this->m_hWnd) ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
        return S_OK;
    }

    BOOL m_bWindowOnly = TRUE;

protected:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(this->m_hWnd, &ps);
        RECT rc{};
        ::GetClientRect(this->m_hWnd, &rc);
        const RECTL bounds{rc.left, rc.top, rc.right, rc.bottom};
        DrawInto(hdc, bounds);
        ::EndPaint(this->m_hWnd, &ps);
        return 0;
    }
    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
        RECT rc{};
        ::GetClientRect(this->m_hWnd, &rc);
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
        return 1;
    }
};

template <class T>
class IOleControlImpl : public IOleControl {
public:
    HRESULT GetControlInfo(void*) override { return E_NOTIMPL; }
    HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(DISPID) override { return S_OK; }
    HRESULT FreezeEvents(BOOL) override { return S_OK; }
};

template <class T>
class IOleObjectImpl : public IOleObject {
public:
    HRESULT SetClientSite(IUnknown* site) override {
        if (site) site->AddRef();
        if (m_spClientSite) m_spClientSite->Release();
        m_spClientSite = site;
        return S_OK;
    }
    HRESULT GetClientSite(IUnknown** pp) override {
        if (!pp) return E_POINTER;
        *pp = m_spClientSite;
        if (m_spClientSite) m_spClientSite->AddRef();
        return S_OK;
    }
    HRESULT Close(DWORD) override {
        static_cast<T*>(this)->HostDestroyed();
        return S_OK;
    }
    HRESULT DoVerb(LONG verb, MSG*, IUnknown*, LONG, HWND parent, LPCRECT pos) override {
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_SHOW &&
            verb != OLEIVERB_PRIMARY)
            return E_NOTIMPL;
        if (!parent || !pos) return E_INVALIDARG;
        return static_cast<T*>(this)->CreateControlWindow(parent, *pos) ? S_OK : E_FAIL;
    }
    HRESULT GetUserClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = T::GetObjectCLSID();
        return S_OK;
    }
    HRESULT SetExtent(DWORD, SIZEL* size) override {
        if (!size) return E_POINTER;
        m_sizeExtent = *size;
        return S_OK;
    }
    HRESULT GetExtent(DWORD, SIZEL* size) override {
        if (!size) return E_POINTER;
        *size = m_sizeExtent;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override {
        if (!status) return E_POINTER;
        *status = T::_kOleMisc;
        return S_OK;
    }

    // The control's extent in HIMETRIC: two inches square until a container sets it.
    SIZEL m_sizeExtent{5080, 5080};

protected:
    ~IOleObjectImpl() {
        if (m_spClientSite) m_spClientSite->Release();
    }
    IUnknown* m_spClientSite = nullptr;
};

template <class T>
class IOleInPlaceObjectWindowlessImpl : public IOleInPlaceObjectWindowless {
public:
    HRESULT GetWindow(HWND* phwnd) override {
        if (!phwnd) return E_POINTER;
        *phwnd = static_cast<T*>(this)->m_hWnd;
        return *phwnd ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override {
        static_cast<T*>(this)->HostDestroyed();
        return S_OK;
    }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT pos, LPCRECT) override {
        if (!pos) return E_POINTER;
        if (HWND h = static_cast<T*>(this)->m_hWnd)
            ::MoveWindow(h, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }
    HRESULT GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }
};

template <class T>
class IOleInPlaceActiveObjectImpl : public IOleInPlaceActiveObject {
public:
    HRESULT GetWindow(HWND* phwnd) override {
        if (!phwnd) return E_POINTER;
        *phwnd = static_cast<T*>(this)->m_hWnd;
        return *phwnd ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
};

template <class T>
class IViewObjectExImpl : public IViewObjectEx {
public:
    HRESULT Draw(DWORD aspect, LONG, void*, void*, HDC, HDC hdcDraw, LPCRECTL bounds, LPCRECTL, BOOL (*)(ULONG_PTR),
                 ULONG_PTR) override {
        if (aspect != DVASPECT_CONTENT) return E_NOTIMPL;
        if (!hdcDraw || !bounds) return E_INVALIDARG;
        return static_cast<T*>(this)->DrawInto(hdcDraw, *bounds);
    }
    HRESULT GetExtent(DWORD aspect, LONG, void*, LPSIZEL size) override {
        if (!size) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
        *size = static_cast<T*>(this)->m_sizeExtent;
        return S_OK;
    }
    HRESULT GetViewStatus(DWORD* status) override {
        if (!status) return E_POINTER;
        *status = VIEWSTATUS_SOLIDBKGND | VIEWSTATUS_OPAQUE;
        return S_OK;
    }
    HRESULT QueryHitPoint(DWORD, LPCRECT bounds, POINT pt, LONG, DWORD* hit) override {
        if (!bounds || !hit) return E_POINTER;
        *hit = ::PtInRect(bounds, pt) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
};

template <class T>
class IQuickActivateImpl : public IQuickActivate {
public:
    // The container's site, sinks and ambient facts in one call, as the class library does it:
    // the site set, the event sink advised on the default source interface (from the
    // control's IProvideClassInfo2) and the property-notify sink on its point when the control
    // has one (a cookie 0 where a sink was not advised), the misc and view status answered.
    HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) override {
        if (!container || !control) return E_POINTER;
        if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) return E_INVALIDARG;
        T* self = static_cast<T*>(this);
        const ULONG size = control->cbSize;
        *control = QACONTROL{};
        control->cbSize = size;
        HRESULT hr = self->SetClientSite(container->pClientSite);
        if (FAILED(hr)) return hr;
        if (container->pUnkEventSink) {
            IProvideClassInfo2* info = nullptr;
            GUID source = GUID_NULL;
            if (SUCCEEDED(self->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info))) && info) {
                info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source);
                info->Release();
            }
            if (!IsEqualGUID(source, GUID_NULL))
                AtlAdvise(static_cast<IQuickActivate*>(this), container->pUnkEventSink, source, &control->dwEventCookie);
        }
        if (container->pPropertyNotifySink)
            AtlAdvise(static_cast<IQuickActivate*>(this), container->pPropertyNotifySink, IID_IPropertyNotifySink,
                      &control->dwPropNotifyCookie);
        self->GetMiscStatus(DVASPECT_CONTENT, &control->dwMiscStatus);
        self->GetViewStatus(&control->dwViewStatus);
        return S_OK;
    }
    HRESULT SetContentExtent(LPSIZEL size) override {
        if (!size) return E_POINTER;
        static_cast<T*>(this)->m_sizeExtent = *size;
        return S_OK;
    }
    HRESULT GetContentExtent(LPSIZEL size) override {
        if (!size) return E_POINTER;
        *size = static_cast<T*>(this)->m_sizeExtent;
        return S_OK;
    }
};

// The data-advise sinks of a control. T may define
//   HRESULT IDataObject_GetData(FORMATETC*, STGMEDIUM*)
// to render a format (the default renders none: DATA_E_FORMATETC).
template <class T>
class IDataObjectImpl : public IDataObject {
public:
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_POINTER;
        *medium = STGMEDIUM{};
        return static_cast<T*>(this)->IDataObject_GetData(format, medium);
    }
    HRESULT IDataObject_GetData(FORMATETC*, STGMEDIUM*) { return DATA_E_FORMATETC; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    // ADVF_PRIMEFIRST tells the sink at once; ADVF_ONLYONCE lets it go after its first notice;
    // ADVF_NODATA gives it an empty medium.
    HRESULT DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink, DWORD* connection) override {
        if (!format || !sink || !connection) return E_POINTER;
        *connection = 0;
        sink->AddRef();
        STATDATA entry{*format, advf, sink, ++m_nextConnection};
        entry.formatetc.ptd = nullptr;
        *connection = entry.dwConnection;
        m_dataSinks.push_back(entry);
        if (advf & ADVF_PRIMEFIRST) Tell(entry.dwConnection);
        return S_OK;
    }
    HRESULT DUnadvise(DWORD connection) override {
        for (auto it = m_dataSinks.begin(); it != m_dataSinks.end(); ++it)
            if (it->dwConnection == connection) {
                IAdviseSink* sink = it->pAdvSink;
                m_dataSinks.erase(it);
                sink->Release();
                return S_OK;
            }
        return OLE_E_NOCONNECTION;
    }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override {
        if (!out) return E_POINTER;
        *out = new Enumerator(m_dataSinks, 0);
        return S_OK;
    }
    // Tells every data-advise sink that the data changed.
    HRESULT SendOnDataChange(DWORD = 0) {
        std::vector<DWORD> connections;
        for (const STATDATA& d : m_dataSinks) connections.push_back(d.dwConnection);
        for (DWORD c : connections) Tell(c);
        return S_OK;
    }

protected:
    ~IDataObjectImpl() {
        for (STATDATA& d : m_dataSinks) d.pAdvSink->Release();
    }

private:
    void Tell(DWORD connection) {
        auto it = m_dataSinks.begin();
        while (it != m_dataSinks.end() && it->dwConnection != connection) ++it;
        if (it == m_dataSinks.end()) return;
        STATDATA entry = *it;
        entry.pAdvSink->AddRef();
        if (entry.advf & ADVF_ONLYONCE) {
            m_dataSinks.erase(it);
            entry.pAdvSink->Release();
        }
        STGMEDIUM medium{};
        if (!(entry.advf & ADVF_NODATA) && FAILED(GetData(&entry.formatetc, &medium))) medium = STGMEDIUM{};
        entry.pAdvSink->OnDataChange(&entry.formatetc, &medium);
        if (medium.tymed != TYMED_NULL) ReleaseStgMedium(&medium);
        entry.pAdvSink->Release();
    }

    // A copy of the list as it stood, each sink held while the enumerator lives.
    class Enumerator final : public IEnumSTATDATA {
    public:
        Enumerator(const std::vector<STATDATA>& list, size_t at) : m_list(list), m_at(at) {
            for (STATDATA& d : m_list) d.pAdvSink->AddRef();
        }
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            if (!ppv) return E_POINTER;
            *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumSTATDATA) ? this : nullptr;
            if (!*ppv) return E_NOINTERFACE;
            AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return ++m_refs; }
        ULONG Release() override {
            const ULONG n = --m_refs;
            if (n == 0) delete this;
            return n;
        }
        // Each STATDATA handed out holds a reference to its sink, which the caller releases.
        HRESULT Next(ULONG count, STATDATA* out, ULONG* fetched) override {
            if (!out || (count > 1 && !fetched)) return E_POINTER;
            ULONG n = 0;
            for (; n < count && m_at < m_list.size(); ++n, ++m_at) {
                out[n] = m_list[m_at];
                out[n].pAdvSink->AddRef();
            }
            if (fetched) *fetched = n;
            return n == count ? S_OK : S_FALSE;
        }
        HRESULT Skip(ULONG count) override {
            m_at = std::min(m_list.size(), m_at + count);
            return m_at < m_list.size() || count == 0 ? S_OK : S_FALSE;
        }
        HRESULT Reset() override {
            m_at = 0;
            return S_OK;
        }
        HRESULT Clone(IEnumSTATDATA** out) override {
            if (!out) return E_POINTER;
            *out = new Enumerator(m_list, m_at);
            return S_OK;
        }

    private:
        ~Enumerator() {
            for (STATDATA& d : m_list) d.pAdvSink->Release();
        }
        std::atomic<ULONG> m_refs{1};
        std::vector<STATDATA> m_list;
        size_t m_at;
    };

    std::vector<STATDATA> m_dataSinks;
    DWORD m_nextConnection = 0;
};

// Persistence in a storage through the control's own IPersistStreamInit: the properties go
// to and come from the storage's stream "Contents", in the stream's own form.
template <class T>
class IPersistStorageImpl : public IPersistStorage {
public:
    HRESULT GetClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = T::GetObjectCLSID();
        return S_OK;
    }
    HRESULT IsDirty() override {
        return WithStream([](IPersistStreamInit* s) { return s->IsDirty(); });
    }
    HRESULT InitNew(IStorage* storage) override {
        if (!storage) return E_POINTER;
        return WithStream([](IPersistStreamInit* s) { return s->InitNew(); });
    }
    HRESULT Load(IStorage* storage) override {
        if (!storage) return E_POINTER;
        IStream* contents = nullptr;
        HRESULT hr = storage->OpenStream(L"Contents", nullptr, STGM_DIRECT | STGM_SHARE_EXCLUSIVE, 0, &contents);
        if (FAILED(hr)) return hr;
        hr = WithStream([contents](IPersistStreamInit* s) { return s->Load(contents); });
        contents->Release();
        return hr;
    }
    HRESULT Save(IStorage* storage, BOOL) override {
        if (!storage) return E_POINTER;
        IStream* contents = nullptr;
        HRESULT hr = storage->CreateStream(L"Contents", STGM_DIRECT | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE,
                                           0, 0, &contents);
        if (FAILED(hr)) return hr;
        hr = WithStream([contents](IPersistStreamInit* s) { return s->Save(contents, TRUE); });
        contents->Release();
        return hr;
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

private:
    template <class F>
    HRESULT WithStream(F f) {
        IPersistStreamInit* stream = nullptr;
        if (FAILED(static_cast<T*>(this)->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&stream))) ||
            !stream)
            return E_NOTIMPL;
        const HRESULT hr = f(stream);
        stream->Release();
        return hr;
    }
};

// No property pages.
template <class T>
class ISpecifyPropertyPagesImpl : public ISpecifyPropertyPages {
public:
    HRESULT GetPages(CAUUID* pages) override {
        if (!pages) return E_POINTER;
        pages->cElems = 0;
        pages->pElems = nullptr;
        return S_OK;
    }
};

namespace atl_detail {
// The default source dispinterface of a coclass, when it has one.
template <const IID* psrcid>
struct SourceIid {
    static HRESULT Get(GUID* guid) {
        *guid = *psrcid;
        return S_OK;
    }
};
template <>
struct SourceIid<nullptr> {
    static HRESULT Get(GUID*) { return E_FAIL; }
};
}  // namespace atl_detail

// The coclass's type information (pcoclsid in library plibid) and its default source
// dispinterface (psrcid, may be null).
template <const CLSID* pcoclsid, const IID* psrcid, const GUID* plibid, WORD wMajor = 1, WORD wMinor = 0>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
    HRESULT GetClassInfo(ITypeInfo** pptinfo) override { return _tih.GetTypeInfo(0, LOCALE_USER_DEFAULT, pptinfo); }
    HRESULT GetGUID(DWORD kind, GUID* pGUID) override {
        if (!pGUID) return E_POINTER;
        *pGUID = GUID_NULL;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
        return atl_detail::SourceIid<psrcid>::Get(pGUID);
    }

protected:
    inline static CComTypeInfoHolder _tih{pcoclsid, plibid, wMajor, wMinor};
};

namespace vemo::platform::com {

// What a control that shows only a text draws in OnDraw: the text centred on the middle of the
// bounds with its baseline there, clipped to the bounds; with frame, the bounds framed first
// with the context's pen and brush. The context's clip and text alignment are restored.
inline void DrawCentredText(HDC dc, const RECT& bounds, const wchar_t* text, bool frame = false) {
    if (!dc || !text) return;
    HRGN old = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = old && GetClipRgn(dc, old) == 1;
    HRGN clip = CreateRectRgnIndirect(&bounds);
    const bool clipped = clip && SelectClipRgn(dc, clip) != ERROR;
    if (frame) Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    const UINT align = SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutW(dc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, text, static_cast<int>(wcslen(text)));
    SetTextAlign(dc, align);
    if (clipped) SelectClipRgn(dc, hadClip ? old : nullptr);
    if (clip) DeleteObject(clip);
    if (old) DeleteObject(old);
}

}  // namespace vemo::platform::com
