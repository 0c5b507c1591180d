#include "Platform/Controls/AxHost.h"

#include <map>
#include <mutex>
#include <string>

// {5C1A3F20-7B4E-4E8B-9F1D-2A6B0C9E4D71}
const IID IID_IAxHostedControl = {0x5C1A3F20, 0x7B4E, 0x4E8B, {0x9F, 0x1D, 0x2A, 0x6B, 0x0C, 0x9E, 0x4D, 0x71}};

namespace {

struct Hosted {
    IUnknown* control = nullptr;
    IAxHostedControl* site = nullptr;
    HWND window = nullptr;
};

std::mutex g_lock;
std::map<HWND, Hosted>& Hosts() {
    static auto* m = new std::map<HWND, Hosted>;
    return *m;
}

void CreateControl(HWND host, const wchar_t* name, int width, int height) {
    if (!name || !*name) return;
    CLSID clsid{};
    if (FAILED(CLSIDFromString(name, &clsid)) && FAILED(CLSIDFromProgID(name, &clsid))) return;
    IUnknown* unk = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unk))))
        return;
    IAxHostedControl* site = nullptr;
    if (FAILED(unk->QueryInterface(IID_IAxHostedControl, reinterpret_cast<void**>(&site)))) {
        unk->Release();
        return;
    }
    // The client area is the window's own rectangle less its frame.
    RECT rc{};
    GetClientRect(host, &rc);
    if (rc.right <= 0 || rc.bottom <= 0) rc = RECT{0, 0, width, height};
    HWND child = site->CreateControlWindow(host, rc);
    std::lock_guard<std::mutex> g(g_lock);
    Hosts()[host] = Hosted{unk, site, child};
}

LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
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
            if (child && IsWindow(child)) MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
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
    it->second.control->AddRef();
    *pp = it->second.control;
    return S_OK;
}

namespace {
// Registered when the library loads, as the standard controls are.
const bool g_registered = (AtlAxWinInit(), true);
}  // namespace
