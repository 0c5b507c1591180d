// The search box control: a windowless control that draws a rounded frame, a grey prompt and a
// search glass or clear button with GDI+, around an "Edit" child of its container window that
// shows while the user types.
//
// The container's window procedure is replaced while controls are active in it, so that the
// edit box's notifications (WM_COMMAND to its parent) come back to the edit box, where the
// control hears them. Containers are subclassed once, however many controls are active in
// them: each keeps its first procedure and a count of active controls, and gets it back when
// the last one deactivates.

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Header/QueryField/IQueryField.h"
#include "Platform/Controls/AtlControl.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/Stream.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Gdi/GdiText.h"
#include "Platform/Gdi/ImageResource.h"
#include "Platform/Text/Unicode.h"

namespace {

constexpr int kButtonWidth = 20;
constexpr UINT kImageStrip = 201;
constexpr DWORD kHover = 1, kEditing = 2;
constexpr COLORREF kPromptColour = RGB(129, 129, 129);
constexpr wchar_t kDefaultPrompt[] = L"查询编辑框";
constexpr DWORD kStreamVersion = 0x0E00;

class CQueryFieldModule : public CAtlDllModuleT<CQueryFieldModule> {
public:
    HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) override {
        return registrar->AddReplacement(L"APPID", L"{DF06A1D9-7586-4A38-A967-0454E14C0043}");
    }
};
CQueryFieldModule _AtlModule;

// A container's first window procedure and the number of controls active in it.
struct Container {
    WNDPROC oldProc = nullptr;
    int active = 0;
};
std::map<HWND, Container>& g_mapOldProc() {
    static auto* m = new std::map<HWND, Container>;
    return *m;
}

LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = g_mapOldProc().find(h);
    if (it == g_mapOldProc().end()) return DefWindowProcW(h, msg, wp, lp);
    const WNDPROC old = it->second.oldProc;
    if (msg == WM_COMMAND && lp != 0) ::SendMessageW(reinterpret_cast<HWND>(lp), WM_COMMAND, wp, lp);
    return CallWindowProcW(old, h, msg, wp, lp);
}

void SubclassContainer(HWND container) {
    Container& c = g_mapOldProc()[container];
    if (c.active++ == 0)
        c.oldProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ContainerProc)));
}

void ReleaseContainer(HWND container) {
    auto it = g_mapOldProc().find(container);
    if (it == g_mapOldProc().end() || --it->second.active > 0) return;
    if (::IsWindow(container)) ::SetWindowLongPtrW(container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.oldProc));
    g_mapOldProc().erase(it);
}

std::wstring WindowText(HWND h) {
    const int n = ::GetWindowTextLengthW(h);
    std::wstring text(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
    const int got = ::GetWindowTextW(h, text.data(), n + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}


// A rounded rectangle: four sides joined by quarter arcs of diameter 2r.
void RoundRect(Gdiplus::GraphicsPath& path, int x, int y, int w, int h, int r) {
    const int d = 2 * r;
    path.AddArc(x, y, d, d, 180.0f, 90.0f);
    path.AddLine(x + r, y, x + w - r, y);
    path.AddArc(x + w - d, y, d, d, 270.0f, 90.0f);
    path.AddLine(x + w, y + r, x + w, y + h - r);
    path.AddArc(x + w - d, y + h - d, d, d, 0.0f, 90.0f);
    path.AddLine(x + w - r, y + h, x + r, y + h);
    path.AddArc(x, y + h - d, d, d, 90.0f, 90.0f);
    path.AddLine(x, y + h - r, x, y + r);
    path.CloseFigure();
}

class CSearchEdit;
std::map<HWND, std::pair<CSearchEdit*, WNDPROC>>& EditOwners() {
    static auto* m = new std::map<HWND, std::pair<CSearchEdit*, WNDPROC>>;
    return *m;
}

class CSearchEdit : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CSearchEdit, &CLSID_QueryField>,
                    public IDispatchImpl<IQueryField, &IID_IQueryField, &LIBID_QueryFieldLib, 1, 0>,
                    public IOleControlImpl<CSearchEdit>,
                    public IOleObjectImpl<CSearchEdit>,
                    public IOleInPlaceActiveObjectImpl<CSearchEdit>,
                    public IViewObjectExImpl<CSearchEdit>,
                    public IOleInPlaceObjectWindowlessImpl<CSearchEdit>,
                    public ISupportErrorInfoImpl<&IID_IQueryField>,
                    public IQuickActivateImpl<CSearchEdit>,
                    public IDataObjectImpl<CSearchEdit>,
                    public IProvideClassInfo2Impl<&CLSID_QueryField, &DIID__ISearchEditEvents, &LIBID_QueryFieldLib>,
                    public IConnectionPointContainer,
                    public IPersistStreamInit,
                    public IPersistStorageImpl<CSearchEdit>,
                    public ISpecifyPropertyPagesImpl<CSearchEdit> {
public:
    CSearchEdit() : m_events(static_cast<IQueryField*>(this), this, DIID__ISearchEditEvents) {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
    }
    ~CSearchEdit() {
        m_strip.reset();
        Gdiplus::GdiplusShutdown(m_gdiplus);
    }

    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)
    DECLARE_REGISTRY_RESOURCEID(102)
    DECLARE_AGGREGATABLE(CSearchEdit)

    BEGIN_COM_MAP(CSearchEdit)
    COM_INTERFACE_ENTRY(IQueryField)
    COM_INTERFACE_ENTRY2(IDispatch, IQueryField)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY2(IViewObject2, IViewObjectEx)
    COM_INTERFACE_ENTRY2(IViewObject, IViewObjectEx)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY2(IOleInPlaceObject, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
    COM_INTERFACE_ENTRY(IOleControl)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(IPersistStreamInit)
    COM_INTERFACE_ENTRY(IPersistStorage)
    COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
    COM_INTERFACE_ENTRY(IQuickActivate)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    HRESULT FinalConstruct() {
        m_strip = vemo::platform::gdi::LoadImageResource(_AtlModule.GetModuleInstance(), kImageStrip, L"PNG");
        return S_OK;
    }
    void FinalRelease() {
        InPlaceDeactivate();
        m_events.DropAll();
    }

    // (the windowless control has no window of its own)
    HWND m_hWnd = nullptr;
    void HostDestroyed() { InPlaceDeactivate(); }
    HWND CreateControlWindow(HWND, const RECT&) { return nullptr; }

    // --- connection points
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!IsEqualIID(riid, DIID__ISearchEditEvents)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    // --- persistence (IPersistStorage keeps the stream's form in its "Contents")
    HRESULT GetClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = CLSID_QueryField;
        return S_OK;
    }
    HRESULT IsDirty() override { return m_bDirty ? S_OK : S_FALSE; }
    HRESULT InitNew() override { return S_OK; }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
        if (!size) return E_POINTER;
        size->QuadPart = 4 + 8 + 4 + 2 + 4 + 2 * (vemo::text::Utf16Units(m_strPrompt) + 1);
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        if (!stream) return E_POINTER;
        std::string bytes;
        auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
        const DWORD version = kStreamVersion;
        const ULONG cx = static_cast<ULONG>(m_sizeExtent.cx), cy = static_cast<ULONG>(m_sizeExtent.cy);
        put(&version, 4);
        put(&cx, 4);
        put(&cy, 4);
        const VARTYPE vbool = VT_BOOL, vbstr = VT_BSTR;
        const VARIANT_BOOL enabled = m_bEnabled ? VARIANT_TRUE : VARIANT_FALSE;
        put(&vbool, 2);
        put(&enabled, 2);
        put(&vbstr, 2);
        std::vector<uint8_t> text(2 * vemo::text::Utf16Units(m_strPrompt) + 2, 0);
        vemo::text::EncodeUtf16LE(m_strPrompt, text.data());
        const ULONG cb = static_cast<ULONG>(text.size());
        put(&cb, 4);
        put(text.data(), text.size());
        ULONG written = 0;
        const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        if (FAILED(hr)) return hr;
        if (written != bytes.size()) return STG_E_MEDIUMFULL;
        if (clearDirty) m_bDirty = false;
        return S_OK;
    }
    HRESULT Load(IStream* stream) override {
        if (!stream) return E_POINTER;
        auto get = [stream](void* p, ULONG n) {
            ULONG got = 0;
            return SUCCEEDED(stream->Read(p, n, &got)) && got == n;
        };
        DWORD version = 0;
        ULONG cx = 0, cy = 0;
        if (!get(&version, 4) || version > kStreamVersion || !get(&cx, 4) || !get(&cy, 4)) return E_FAIL;
        VARTYPE vt = 0;
        VARIANT_BOOL enabled = VARIANT_TRUE;
        if (!get(&vt, 2) || vt != VT_BOOL || !get(&enabled, 2)) return E_FAIL;
        ULONG cb = 0;
        if (!get(&vt, 2) || vt != VT_BSTR || !get(&cb, 4) || cb % 2 != 0 || cb > (1u << 24)) return E_FAIL;
        std::vector<uint8_t> units(cb);
        if (cb && !get(units.data(), cb)) return E_FAIL;
        std::wstring prompt = vemo::text::DecodeUtf16LE(units.data(), cb / 2, true);
        m_sizeExtent = SIZEL{static_cast<LONG>(cx), static_cast<LONG>(cy)};
        m_bEnabled = enabled != VARIANT_FALSE;
        m_strPrompt = std::move(prompt);
        m_bDirty = false;
        Invalidate(nullptr);
        return S_OK;
    }

    // --- activation
    HRESULT DoVerb(LONG verb, MSG*, IUnknown*, LONG, HWND parent, LPCRECT pos) override {
        if (!m_hWndContainer && parent && ::IsWindow(parent)) {
            wchar_t cls[256] = {};
            ::GetClassNameW(parent, cls, 256);
            std::wstring lower(cls);
            for (auto& c : lower) c = static_cast<wchar_t>(towlower(c));
            m_hWndContainer = lower.find(L"atlaxwinlic") != std::wstring::npos ? ::GetParent(parent) : parent;
        }
        if (verb != OLEIVERB_INPLACEACTIVATE) return S_OK;
        if (!parent || !::IsWindow(parent) || !pos || !m_hWndContainer) return E_INVALIDARG;
        if (m_edit) return S_OK;  // one activation at a time
        m_rcPos = *pos;
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWndContainer, WM_GETFONT, 0, 0));
        if (!font) font = AmbientFont();
        if (font) {
            HDC dc = ::GetDC(m_hWndContainer);
            HGDIOBJ old = ::SelectObject(dc, font);
            SIZE size{};
            ::GetTextExtentPoint32W(dc, L"A", 1, &size);
            ::SelectObject(dc, old);
            ::ReleaseDC(m_hWndContainer, dc);
            m_nEditHeight = size.cy + 2;
        }
        const RECT rc = EditRect(m_rcPos);
        m_edit = ::CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"Edit", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, rc.left,
                                   rc.top, rc.right - rc.left, rc.bottom - rc.top, parent, nullptr, nullptr, nullptr);
        if (!m_edit) return E_FAIL;
        ::SendMessageW(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        m_editFont = font;
        const WNDPROC editOld =
            reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
        EditOwners()[m_edit] = {this, editOld};
        SubclassContainer(m_hWndContainer);
        m_subclassed = true;
        return S_OK;
    }

    HRESULT InPlaceDeactivate() override {
        if (m_edit) {
            HWND edit = m_edit;
            EditOwners().erase(edit);
            if (::DestroyWindow(edit) || !::IsWindow(edit)) m_edit = nullptr;
        }
        if (m_subclassed) {
            ReleaseContainer(m_hWndContainer);
            m_subclassed = false;
        }
        ReleaseCapture();
        return S_OK;
    }

    HRESULT SetObjectRects(LPCRECT pos, LPCRECT) override {
        if (!pos) return E_POINTER;
        m_rcPos = *pos;
        if (m_edit) {
            const RECT rc = EditRect(m_rcPos);
            ::SetWindowPos(m_edit, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                           SWP_NOACTIVATE | SWP_NOZORDER);
        }
        return S_OK;
    }

    HRESULT OnWindowMessage(UINT msg, WPARAM, LPARAM lp, LRESULT* result) override {
        const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (result) *result = 0;
        if (msg == WM_LBUTTONDOWN) {
            OnLButtonDown(pt);
            return S_OK;
        }
        if (msg == WM_MOUSEMOVE) {
            OnMouseMove(pt);
            return S_OK;
        }
        return S_FALSE;
    }

    // --- drawing
    HRESULT DrawInto(HDC hdc, const RECTL& bounds) {
        ATL_DRAWINFO di{};
        di.cbSize = sizeof di;
        di.dwDrawAspect = DVASPECT_CONTENT;
        di.hdcDraw = hdc;
        di.prcBounds = &bounds;
        return OnDraw(di);
    }

    HRESULT OnDraw(ATL_DRAWINFO& di) {
        if (!di.prcBounds) return S_FALSE;
        const RECTL& b = *di.prcBounds;
        const int w = b.right - b.left, h = b.bottom - b.top;
        if (w <= 0 || h <= 0) return S_OK;
        HFONT font = nullptr;
        std::wstring prompt;
        if (m_edit) {
            font = m_editFont;
            if (!::IsWindowVisible(m_edit)) prompt = m_strPrompt;
        } else {
            font = AmbientFont();
            if (!font) return S_FALSE;
            prompt = m_strPrompt.empty() ? std::wstring(kDefaultPrompt) : m_strPrompt;
        }
        Gdiplus::Bitmap bitmap(w + 1, h + 1, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&bitmap);
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            if (!m_edit) {
                Gdiplus::Color face;
                face.SetFromCOLORREF(::GetSysColor(COLOR_BTNFACE));
                g.Clear(face);
            }
            const bool lit = (m_dwState & (kHover | kEditing)) != 0;
            const BYTE r = lit ? 135 : 192, gr = lit ? 206 : 192, bl = lit ? 235 : 192;
            Gdiplus::GraphicsPath outer, inner;
            RoundRect(outer, 0, 0, w, h, 4);
            RoundRect(inner, 2, 2, w - 4, h - 4, 2);
            Gdiplus::SolidBrush glow(Gdiplus::Color(64, r, gr, bl)), white(Gdiplus::Color(255, 255, 255, 255));
            g.FillPath(&glow, &outer);
            g.FillPath(&white, &inner);
            Gdiplus::Pen pen(Gdiplus::Color(255, r, gr, bl), 1.0f);
            g.DrawPath(&pen, &inner);
            if (m_nImage >= 0 && m_strip) {
                const int side = static_cast<int>(m_strip->GetHeight());
                const int frames = side > 0 ? static_cast<int>(m_strip->GetWidth()) / side : 0;
                if (m_nImage < frames)
                    g.DrawImage(m_strip.get(), Gdiplus::Rect(w - kButtonWidth, (h - 16) / 2, 16, 16), m_nImage * side, 0,
                                side, side, Gdiplus::UnitPixel);
            }
        }
        {
            Gdiplus::Graphics target(di.hdcDraw);
            target.DrawImage(&bitmap, b.left, b.top);
        }
        if (!prompt.empty()) {
            RECT text{b.left + 6, b.top, b.left + w - kButtonWidth, b.top + h};
            HGDIOBJ old = font ? ::SelectObject(di.hdcDraw, font) : nullptr;
            const int mode = ::SetBkMode(di.hdcDraw, TRANSPARENT);
            const COLORREF colour = ::SetTextColor(di.hdcDraw, kPromptColour);
            ::DrawTextW(di.hdcDraw, prompt.c_str(), static_cast<int>(prompt.size()), &text,
                        DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
            ::SetTextColor(di.hdcDraw, colour);
            ::SetBkMode(di.hdcDraw, mode);
            if (old) ::SelectObject(di.hdcDraw, old);
        }
        return S_OK;
    }

    // --- IQueryField
    HRESULT put_Enabled(VARIANT_BOOL enabled) override {
        m_bEnabled = enabled != VARIANT_FALSE;
        m_bDirty = true;
        Invalidate(nullptr);
        SendOnDataChange();
        return S_OK;
    }
    HRESULT get_Enabled(VARIANT_BOOL* pbool) override {
        if (!pbool) return E_POINTER;
        *pbool = m_bEnabled ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Prompt(BSTR* prompt) override {
        if (!prompt) return S_FALSE;
        *prompt = SysAllocStringLen(m_strPrompt.data(), static_cast<UINT>(m_strPrompt.size()));
        return *prompt ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT put_Prompt(BSTR prompt) override {
        m_strPrompt.assign(prompt ? prompt : L"", SysStringLen(prompt));
        Invalidate(nullptr);
        return S_OK;
    }
    HRESULT get_EditText(BSTR* text) override {
        if (!m_edit) return S_OK;
        if (!text) return S_FALSE;
        const std::wstring t = WindowText(m_edit);
        *text = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT put_EditText(BSTR text) override {
        if (!m_edit) return S_OK;
        const std::wstring t(text ? text : L"", SysStringLen(text));
        if (!t.empty()) {
            SetFocus();
            ::SetWindowTextW(m_edit, t.c_str());
            return S_OK;
        }
        ::SetWindowTextW(m_edit, L"");
        if (m_nImage < 0) BackToIdle();
        return S_OK;
    }
    HRESULT SetFocus() override {
        if (m_edit && !::IsWindowVisible(m_edit)) OpenEdit();
        return S_OK;
    }
    HRESULT SetStyle(VARIANT_BOOL show) override {
        m_bShowSearchImg = show != VARIANT_FALSE;
        if (m_bShowSearchImg) {
            if (m_nImage == -1 && (!m_edit || !::IsWindowVisible(m_edit))) m_nImage = 0;
        } else if (m_nImage == 0) {
            m_nImage = -1;
        }
        return S_OK;
    }
    HRESULT GetWnd(ULONG* hWnd) override {
        if (!hWnd) return E_POINTER;
        *hWnd = static_cast<ULONG>(reinterpret_cast<uintptr_t>(m_edit));
        return S_OK;
    }
    HRESULT SetLimitText(ULONG n) override {
        if (m_edit) ::SendMessageW(m_edit, EM_LIMITTEXT, n, 0);
        return S_OK;
    }

private:
    static LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto it = EditOwners().find(h);
        if (it == EditOwners().end()) return DefWindowProcW(h, msg, wp, lp);
        CSearchEdit* self = it->second.first;
        const WNDPROC old = it->second.second;
        if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
            self->OnEditChange();
            return 0;
        }
        if (msg == WM_COMMAND && HIWORD(wp) == EN_KILLFOCUS) self->OnEditKillFocus();
        if (msg == WM_NCDESTROY) EditOwners().erase(h);
        return CallWindowProcW(old, h, msg, wp, lp);
    }

    IOleInPlaceSiteWindowless* Site() {
        IOleInPlaceSiteWindowless* site = nullptr;
        if (m_spClientSite)
            m_spClientSite->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site));
        return site;
    }
    HFONT AmbientFont() {
        HFONT font = nullptr;
        if (IOleInPlaceSiteWindowless* site = Site()) {
            site->GetAmbientFont(&font);
            site->Release();
        }
        return font;
    }
    void Invalidate(const RECT* rc) {
        if (IOleInPlaceSiteWindowless* site = Site()) {
            site->InvalidateRect(rc ? rc : &m_rcPos, TRUE);
            site->Release();
        }
    }
    bool HoldsCapture() {
        IOleInPlaceSiteWindowless* site = Site();
        const bool held = site && site->GetCapture() == S_OK;
        if (site) site->Release();
        return held;
    }
    void Capture(bool take) {
        if (IOleInPlaceSiteWindowless* site = Site()) {
            site->SetCapture(take ? TRUE : FALSE);
            site->Release();
        }
    }
    void ReleaseCapture() { Capture(false); }

    RECT EditRect(const RECT& pos) const {
        const int top = pos.top + (pos.bottom - pos.top - m_nEditHeight) / 2 + 1;
        return RECT{pos.left + 6, top, pos.left + 6 + (pos.right - pos.left - 26), top + m_nEditHeight};
    }
    RECT ButtonRect() const { return RECT{m_rcPos.right - kButtonWidth, m_rcPos.top, m_rcPos.right, m_rcPos.bottom}; }

    void OpenEdit() {
        m_nImage = -1;
        ::ShowWindow(m_edit, SW_SHOW);
        ::SetFocus(m_edit);
        m_dwState |= kEditing;
        Invalidate(nullptr);
    }
    void BackToIdle() {
        m_nImage = m_bShowSearchImg ? 0 : -1;
        ::ShowWindow(m_edit, SW_HIDE);
        m_dwState &= ~(kHover | kEditing);
        Invalidate(nullptr);
    }

    void OnLButtonDown(POINT pt) {
        if (!m_edit) return;
        if (!::IsWindowVisible(m_edit)) {
            OpenEdit();
            return;
        }
        const RECT button = ButtonRect();
        if (::PtInRect(&button, pt) && m_nImage > 0) {
            m_nImage = m_bShowSearchImg ? 0 : -1;
            ::SetWindowTextW(m_edit, L"");
            ::ShowWindow(m_edit, SW_HIDE);
            m_dwState &= ~kEditing;
            Invalidate(nullptr);
            m_events.Fire(DISPID_QUERYFIELD_ONCLEAR, {});
        }
    }

    void OnMouseMove(POINT pt) {
        const RECT button = ButtonRect();
        if (m_edit && ::IsWindowVisible(m_edit)) {
            RECT er{};
            ::GetWindowRect(m_edit, &er);
            ::MapWindowPoints(nullptr, ::GetParent(m_edit), reinterpret_cast<POINT*>(&er), 2);
            if (::PtInRect(&er, pt)) {
                ReleaseCapture();
                if (m_nImage == 2) {
                    m_nImage = 1;
                    Invalidate(&button);
                }
                return;
            }
        }
        if (::PtInRect(&m_rcPos, pt)) {
            if (!HoldsCapture()) Capture(true);
            if (!(m_dwState & (kHover | kEditing))) {
                m_dwState |= kHover;
                Invalidate(nullptr);
            }
        } else {
            ReleaseCapture();
            if (m_dwState & kHover) {
                m_dwState &= ~kHover;
                Invalidate(nullptr);
            }
        }
        const bool inButton = ::PtInRect(&button, pt) != FALSE;
        if (inButton && m_nImage == 1) {
            m_nImage = 2;
            Invalidate(&button);
        } else if (!inButton && m_nImage == 2) {
            m_nImage = 1;
            Invalidate(&button);
        }
    }

    void OnEditChange() {
        const std::wstring text = WindowText(m_edit);
        if ((m_nImage < 0 && !text.empty()) || (m_nImage >= 1 && text.empty())) {
            m_nImage = text.empty() ? -1 : 1;
            Invalidate(nullptr);
        }
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BSTR;
        arg.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        m_events.Fire(DISPID_QUERYFIELD_ONENCHANGE, {arg});
        VariantClear(&arg);
    }

    void OnEditKillFocus() {
        if (m_nImage < 0) BackToIdle();
    }

    vemo::platform::com::ConnectionPoint m_events;
    ULONG_PTR m_gdiplus = 0;
    std::unique_ptr<Gdiplus::Image> m_strip;
    HWND m_edit = nullptr;
    HFONT m_editFont = nullptr;
    HWND m_hWndContainer = nullptr;
    bool m_subclassed = false;
    RECT m_rcPos{};
    int m_nEditHeight = 18;
    DWORD m_dwState = 0;
    int m_nImage = 0;
    bool m_bShowSearchImg = true;
    std::wstring m_strPrompt;
    bool m_bEnabled = true;
    bool m_bDirty = false;
};

OBJECT_ENTRY_AUTO(CLSID_QueryField, CSearchEdit)

}  // namespace

STDAPI_(BOOL) DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
    _AtlModule.m_hInstance = hInstance;
    return _AtlModule.DllMain(dwReason, lpReserved);
}
STDAPI DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _AtlModule.DllGetClassObject(rclsid, riid, ppv); }
STDAPI DllRegisterServer() {
    HRESULT hr = _AtlModule.UpdateRegistryFromResource(101, TRUE);
    if (SUCCEEDED(hr)) hr = _AtlModule.DllRegisterServer();
    return hr;
}
STDAPI DllUnregisterServer() {
    const HRESULT hr = _AtlModule.DllUnregisterServer();
    _AtlModule.UpdateRegistryFromResource(101, FALSE);
    return hr;
}
// "user" (any case) registers for the current user alone; a failed registration is undone.
STDAPI DllInstall(BOOL bInstall, LPCWSTR cmdLine) {
    return vemo::platform::com::InstallServer(bInstall, cmdLine, &DllRegisterServer, &DllUnregisterServer);
}
