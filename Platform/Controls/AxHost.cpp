/*
 * Hosts COM controls in windows of the class "AtlAxWin140", whose window text names the control to
 * create. A control either makes a child window of its own or runs windowless, in which case the
 * host passes it mouse input, size, font and painting. A map from host window to control, guarded
 * by g_lock, links the window procedure with AtlAxGetControl; entries are made during WM_CREATE
 * and removed at WM_NCDESTROY. Messages work on copies of an entry, so that a control can call
 * back without meeting a held lock.
 */
#include "Platform/Controls/AxHost.h"

#include "Platform/Controls/AtlControl.h"

#include <map>
#include <mutex>
#include <string>

// {5C1A3F20-7B4E-4E8B-9F1D-2A6B0C9E4D71}
const IID IID_IAxHostedControl = {0x5C1A3F20, 0x7B4E, 0x4E8B, {0x9F, 0x1D, 0x2A, 0x6B, 0x0C, 0x9E, 0x4D, 0x71}};

// {922EADA0-3424-11CF-B670-00AA004CD6D8}
const IID IID_IOleInPlaceSiteWindowless = {0x922EADA0, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};

namespace {

// The site of a windowless control in one host window.
class WindowlessSite final : public IOleInPlaceSiteWindowless {
public:
    explicit WindowlessSite(HWND host) : m_host(host) {}
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOleInPlaceSiteWindowless)) return E_NOINTERFACE;
        *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetWindow(HWND* phwnd) override {
        if (!phwnd) return E_POINTER;
        *phwnd = m_host;
        return S_OK;
    }
    // Both tests are needed: another window can take the capture without this object being told,
    // which leaves m_captured set although the capture is gone.
    HRESULT GetCapture() override { return m_captured && ::GetCapture() == m_host ? S_OK : S_FALSE; }
    HRESULT SetCapture(BOOL capture) override {
        if (capture) {
            ::SetCapture(m_host);
            m_captured = true;
        } else if (m_captured) {
            // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once
            // and a control asking then should hear that it has no capture. The next test keeps a
            // capture that has passed to another window untouched.
            m_captured = false;
            if (::GetCapture() == m_host) ::ReleaseCapture();
        }
        return S_OK;
    }
    HRESULT InvalidateRect(LPCRECT rc, BOOL erase) override {
        ::InvalidateRect(m_host, rc, erase);
        return S_OK;
    }
    // The font is lent, not given: the caller must not delete it. S_FALSE with a null font means
    // that the host was never given one, or was reset to none.
    HRESULT GetAmbientFont(HFONT* font) override {
        if (!font) return E_POINTER;
        *font = m_font;
        return m_font ? S_OK : S_FALSE;
    }
    HFONT m_font = nullptr;

private:
    HWND m_host;
    // The count starts with the creator's reference. It is kept in Hosted::wsite and given back at
    // WM_NCDESTROY; references taken by the control come on top.
    ULONG m_refs = 1;
    bool m_captured = false;
};

// Plain pointers without counting: the map entry owns one reference for each interface, and copies
// only borrow them. `control` is set in both kinds of entry; beside it stand either site and
// window, or windowless, view and wsite.
struct Hosted {
    IUnknown* control = nullptr;
    IAxHostedControl* site = nullptr;
    HWND window = nullptr;
    // A windowless control instead.
    IOleInPlaceObjectWindowless* windowless = nullptr;
    IViewObject* view = nullptr;
    WindowlessSite* wsite = nullptr;
};

// Activates a windowless control in `host` at `rc`; false when `unk` is none.
bool ActivateWindowless(HWND host, IUnknown* unk, const RECT& rc, Hosted* out) {
    IOleObject* object = nullptr;
    if (FAILED(unk->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) return false;
    IOleInPlaceObjectWindowless* windowless = nullptr;
    IViewObject* view = nullptr;
    unk->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&windowless));
    unk->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    // A failed QueryInterface leaves its pointer null, so this one test covers both calls.
    // Whatever was obtained is released, and the control has not been touched yet.
    if (!windowless || !view) {
        if (windowless) windowless->Release();
        if (view) view->Release();
        object->Release();
        return false;
    }
    auto* site = new WindowlessSite(host);
    // The client site is set before the verb, so the control can already reach its host while it
    // activates.
    object->SetClientSite(site);
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, host, &rc);
    object->Release();
    // The references pass to the entry here, so they are not released in this function.
    out->windowless = windowless;
    out->view = view;
    out->wsite = site;
    return true;
}

std::mutex g_lock;
std::map<HWND, Hosted>& Hosts() {
    // Allocated on first use and never deleted, so host windows that go away late in program
    // shutdown still find a valid map. Callers hold g_lock while they use the reference.
    static auto* m = new std::map<HWND, Hosted>;
    return *m;
}

// Failure is silent: the window remains as an empty host, and AtlAxGetControl answers E_FAIL for
// it. COM must already be initialised on the calling thread.
void CreateControl(HWND host, const wchar_t* name, int width, int height) {
    if (!name || !*name) return;
    CLSID clsid{};
    // The text is tried as a class id in braces first, then as a ProgID.
    if (FAILED(CLSIDFromString(name, &clsid)) && FAILED(CLSIDFromProgID(name, &clsid))) return;
    IUnknown* unk = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unk))))
        return;
    // The client area is the window's own rectangle less its frame.
    RECT rc{};
    GetClientRect(host, &rc);
    // With an empty client area the size asked for at creation is used: a window created 200 by
    // 100 gives {0, 0, 200, 100}.
    if (rc.right <= 0 || rc.bottom <= 0) rc = RECT{0, 0, width, height};
    IAxHostedControl* site = nullptr;
    if (FAILED(unk->QueryInterface(IID_IAxHostedControl, reinterpret_cast<void**>(&site)))) {
        Hosted windowless;
        windowless.control = unk;
        {
            // (listed first: the control may look itself up while it activates)
            std::lock_guard<std::mutex> g(g_lock);
            // Holds only `control` for now, which is enough for AtlAxGetControl. The block ends
            // the lock before activation, since std::mutex cannot be locked twice by the same
            // thread.
            Hosts()[host] = windowless;
        }
        if (ActivateWindowless(host, unk, rc, &windowless)) {
            std::lock_guard<std::mutex> g(g_lock);
            Hosts()[host] = windowless;
            return;
        }
        std::lock_guard<std::mutex> g(g_lock);
        // The entry goes before the reference does, so no lookup can return a control that has
        // just been released.
        Hosts().erase(host);
        unk->Release();
        return;
    }
    // Runs without the lock and before the entry exists, so a lookup from inside this call finds
    // nothing yet.
    HWND child = site->CreateControlWindow(host, rc);
    std::lock_guard<std::mutex> g(g_lock);
    Hosts()[host] = Hosted{unk, site, child};
}

// Returns a copy, so the lock is free again before the caller uses it. An unknown window gives an
// entry of null pointers, so callers need only test the pointer they want.
Hosted Find(HWND h) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Hosts().find(h);
    return it == Hosts().end() ? Hosted{} : it->second;
}

LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        const Hosted hosted = Find(h);
        if (hosted.windowless) {
            LRESULT result = 0;
            // Only S_OK means that the control used the message; any other answer sends it on to
            // the default handling.
            if (hosted.windowless->OnWindowMessage(msg, wp, lp, &result) == S_OK) return result;
        }
        return DefWindowProcW(h, msg, wp, lp);
    }
    switch (msg) {
        case WM_PAINT: {
            const Hosted hosted = Find(h);
            // Leaving through DefWindowProcW still validates the window. Returning 0 here without
            // BeginPaint would make WM_PAINT come again and again.
            if (!hosted.view) break;
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(h, &ps);
            RECT rc{};
            GetClientRect(h, &rc);
            // The background is filled here because WM_ERASEBKGND below reports it as done without
            // drawing. The + 1 is the Windows convention for passing a system colour as a brush.
            FillRect(hdc, &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
            const RECTL bounds{rc.left, rc.top, rc.right, rc.bottom};
            hosted.view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hdc, &bounds, nullptr, nullptr, 0);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_SETFONT: {
            const Hosted hosted = Find(h);
            if (hosted.wsite) hosted.wsite->m_font = reinterpret_cast<HFONT>(wp);
            if (hosted.wsite && LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        case WM_GETFONT: {
            const Hosted hosted = Find(h);
            return hosted.wsite ? reinterpret_cast<LRESULT>(hosted.wsite->m_font) : 0;
        }
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
            // The name parameter of the window creation carries the control's class id or ProgID.
            // The window is created even when no control comes of it, since 0 is returned either
            // way.
            CreateControl(h, cs ? cs->lpszName : nullptr, cs ? cs->cx : 0, cs ? cs->cy : 0);
            return 0;
        }
        case WM_SIZE: {
            HWND child = nullptr;
            {
                std::lock_guard<std::mutex> g(g_lock);
                auto it = Hosts().find(h);
                if (it != Hosts().end()) child = it->second.window;
            }
            // Called after the lock is released, because MoveWindow sends messages before it
            // returns. lParam packs the new client size: 0x00C80140 is 320 wide and 200 high.
            if (child && IsWindow(child)) MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
            const Hosted hosted = Find(h);
            if (hosted.windowless) {
                const RECT rc{0, 0, LOWORD(lp), HIWORD(lp)};
                // Position and clip are the same rectangle: the control fills the whole client
                // area.
                hosted.windowless->SetObjectRects(&rc, &rc);
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        }
        case WM_SETFOCUS: {
            HWND child = nullptr;
            {
                std::lock_guard<std::mutex> g(g_lock);
                auto it = Hosts().find(h);
                if (it != Hosts().end()) child = it->second.window;
            }
            if (child && IsWindow(child)) SetFocus(child);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_NCDESTROY: {
            Hosted gone;
            {
                // The entry is taken out under the lock and released outside it, so a control that
                // calls AtlAxGetControl while it shuts down gets E_FAIL rather than a deadlock.
                std::lock_guard<std::mutex> g(g_lock);
                auto it = Hosts().find(h);
                if (it != Hosts().end()) {
                    gone = it->second;
                    Hosts().erase(it);
                }
            }
            if (gone.site) {
                gone.site->HostDestroyed();
                gone.site->Release();
            }
            if (gone.windowless) {
                // Deactivation comes first, while the site and the host's references are still
                // there. Then the client site is cleared so that the control lets go of it, and
                // `control` is released last because it is still needed for the query.
                gone.windowless->InPlaceDeactivate();
                IOleObject* object = nullptr;
                if (SUCCEEDED(gone.control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
                    object->SetClientSite(nullptr);
                    object->Release();
                }
                gone.windowless->Release();
            }
            if (gone.view) gone.view->Release();
            if (gone.wsite) gone.wsite->Release();
            if (gone.control) gone.control->Release();
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

BOOL AtlAxWinInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Lets double clicks arrive as messages of their own; they lie in the mouse range that is
        // offered to windowless controls.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"AtlAxWin140";
        RegisterClassExW(&wc);
    });
    return TRUE;
}

HRESULT AtlAxGetControl(HWND h, IUnknown** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    std::lock_guard<std::mutex> g(g_lock);
    auto it = Hosts().find(h);
    if (it == Hosts().end() || !it->second.control) return E_FAIL;
    // The reference is added while the lock is held, so the entry cannot be removed and released
    // between lookup and AddRef. The caller must release it.
    it->second.control->AddRef();
    *pp = it->second.control;
    return S_OK;
}

namespace {
// Registered when the library loads, as the standard controls are.
const bool g_registered = (AtlAxWinInit(), true);
}  // namespace
