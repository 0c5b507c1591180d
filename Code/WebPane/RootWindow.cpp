/*
 * Makes the native window around one browser view, keeps the two the same size and tears them down
 * in either order. The manager calls Init, which creates the window and then the view; window
 * messages arrive through WindowProc, and the browser's events through the ClientHandler delegate
 * calls. m_windowDestroyed and m_browserDestroyed record the two ends, and whichever comes second
 * leads to Gone(), which tells the delegate once. The page window is shared state behind
 * g_pageLock, so other code can find it with PageWindow().
 */
#include "Code/WebPane/RootWindow.h"

#include <mutex>

#include "Code/WebPane/MainContext.h"
#include "Common/Log/CxLog.h"
#include "Common/Log/DetailLog.h"
#include "Platform/Window/Window.h"

namespace client {
namespace {

constexpr wchar_t kRootClass[] = L"WebPaneRootWindow";

HWND g_creationParent = nullptr;
std::mutex g_pageLock;
std::weak_ptr<RootWindow> g_page;
HWND g_pageHwnd = nullptr;

}  // namespace

void RootWindow::SetCreationParent(HWND parent) { g_creationParent = parent; }

std::shared_ptr<RootWindow> RootWindow::PageWindow() {
    std::lock_guard<std::mutex> g(g_pageLock);
    return g_page.lock();
}

// g_creationParent is copied when the object is constructed, so a later SetCreationParent affects
// only windows made after it.
RootWindow::RootWindow() : m_parent(g_creationParent) {}

RootWindow::~RootWindow() {
    if (m_handler) m_handler->Detach();
}

void RootWindow::Init(RootWindowDelegate* delegate, const RECT& bounds, const std::string& url, bool activate) {
    // The class is registered on the first Init only; if that fails, each Init returns with m_hwnd
    // null, which CreateRootWindow takes as failure.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &RootWindow::WindowProc;
        wc.lpszClassName = kRootClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        return RegisterClassExW(&wc) != 0;
    }();
    m_delegate = delegate;
    m_start = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    {
        std::lock_guard<std::mutex> g(g_pageLock);
        m_page = m_parent && !g_pageHwnd;
    }
    m_handler = std::make_unique<ClientHandler>(this, url, m_page);
    if (!registered) return;
    // The native window refers to this object only through a raw pointer in GWLP_USERDATA, so the
    // object holds a reference to itself until WM_NCDESTROY.
    m_keep = shared_from_this();
    if (m_parent && IsWindow(m_parent)) {
        // bounds holds edges, not sizes: {10, 20, 810, 520} gives an 800 by 500 child at (10, 20)
        // of the parent.
        CreateWindowExW(0, kRootClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, m_start.left,
                        m_start.top, m_start.right - m_start.left, m_start.bottom - m_start.top, m_parent, nullptr,
                        nullptr, this);
    } else {
        m_parent = nullptr;
        CreateWindowExW(0, kRootClass, L"", (activate ? WS_VISIBLE : 0) | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, this);
        // Created hidden and shown without activation, so the window being typed in keeps the
        // focus.
        if (m_hwnd && !activate) ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    }
    if (!m_hwnd) {
        m_keep.reset();
        return;
    }
    RECT client{};
    GetClientRect(m_hwnd, &client);
    vemo::platform::browser::ViewOptions options;
    options.parent = m_hwnd;
    options.rect = client;
    options.url = url;
    options.context = m_delegate->GetRequestContext(this);
    options.webSecurity = !m_page;  // the retrieval pages make cross-origin requests
    options.queryChannel = m_page;
    options.handler = m_handler.get();
    m_view = vemo::platform::browser::View::Create(options);
    if (!m_view) {
        // No browser: the window goes at once.
        m_browserDestroyed = true;
        // With m_browserDestroyed already set, OnDestroy reports the end inside this call, and
        // m_hwnd is null when it returns.
        DestroyWindow(m_hwnd);
    }
}

LRESULT CALLBACK RootWindow::WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<RootWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
        self->m_hwnd = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return DefWindowProcW(h, msg, wp, lp);
    }
    auto* self = reinterpret_cast<RootWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO for an overlapped window,
    // find no object yet.
    if (!self) return DefWindowProcW(h, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        const LRESULT r = DefWindowProcW(h, msg, wp, lp);
        self->m_hwnd = nullptr;
        auto keep = std::move(self->m_keep);  // may be the last reference
        return r;
    }
    return self->OnMessage(msg, wp, lp);
}

LRESULT RootWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            OnCreate();
            break;
        case WM_MOVE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return 0;
        case WM_SIZE:
            SizeBrowser();
            return 0;
        case WM_CLOSE:
            if (!OnClose()) return 0;
            break;
        case WM_DESTROY:
            OnDestroy();
            break;
        default:
            break;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

void RootWindow::OnCreate() {
    std::lock_guard<std::mutex> g(g_pageLock);
    // Checked again under the lock: m_page was decided in Init, and only one window may be
    // remembered.
    if (m_page && !g_pageHwnd) {
        g_page = shared_from_this();
        g_pageHwnd = m_hwnd;
    }
}

void RootWindow::SizeBrowser() {
    // WM_SIZE also comes during CreateWindowExW, before Init has made the view; Init then reads
    // the client size itself.
    if (!m_view || m_view->Closed()) return;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    m_view->SetRect(RECT{0, 0, client.right, client.bottom});
}

bool RootWindow::OnClose() {
    VEMO_DETAIL_AT(L"RootWindowWtl", L"RootWindowWtl::OnClose", 0, L"RootWindowWtl::OnClose()");
    // The first WM_CLOSE is turned into a browser close; another one that comes while m_closing is
    // set passes through, and DefWindowProcW destroys the window.
    if (m_view && !m_view->Closed() && !m_closing) {
        m_closing = true;
        m_view->Close(false);  // its end destroys this window
        return false;
    }
    return true;
}

void RootWindow::OnDestroy() {
    VEMO_DETAIL_AT(L"RootWindowWtl", L"RootWindowWtl::OnDestroy", 0, L"RootWindowWtl::OnDestroy()");
    {
        std::lock_guard<std::mutex> g(g_pageLock);
        if (g_pageHwnd == m_hwnd) {
            g_pageHwnd = nullptr;
            g_page.reset();
        }
    }
    m_windowDestroyed = true;
    if (m_browserDestroyed) Gone();
}

void RootWindow::OnBrowserWindowDestroyed() {
    VEMO_DETAIL_AT(L"RootWindowWtl", L"RootWindowWtl::OnBrowserWindowDestroyed", 0,
                   L"RootWindowWtl::OnBrowserWindowDestroyed()");
    auto keep = shared_from_this();
    m_view.reset();
    if (m_hwnd && IsWindow(m_hwnd) && !m_windowDestroyed) DestroyWindow(m_hwnd);
    // Set only after DestroyWindow: OnDestroy runs inside that call and, still seeing false,
    // leaves the one report to the line below.
    m_browserDestroyed = true;
    if (m_windowDestroyed) Gone();
}

void RootWindow::Gone() {
    if (m_told) return;
    m_told = true;
    if (m_delegate) m_delegate->OnRootWindowDestroyed(this);
}

void RootWindow::OnBrowserTitle(const std::wstring& title) {
    if (m_hwnd) SetWindowTextW(m_hwnd, title.c_str());
}

void RootWindow::Show(int mode) {
    if (!m_hwnd) return;
    ShowWindow(m_hwnd, mode == 1 ? SW_SHOWMINIMIZED : mode == 2 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(m_hwnd);
}

void RootWindow::Hide() {
    if (m_hwnd) ShowWindow(m_hwnd, SW_HIDE);
}

void RootWindow::SetBounds(int x, int y, int width, int height) {
    if (m_hwnd) SetWindowPos(m_hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
}

void RootWindow::Close(bool force) {
    if (!m_hwnd) return;
    auto keep = shared_from_this();  // the browser's end may drop the last other reference
    if (force) {
        if (m_view && !m_view->Closed()) m_view->Close(true);  // its end destroys the window
        // Closing the view may already have destroyed the window and cleared m_hwnd, hence the
        // second test.
        if (m_hwnd) DestroyWindow(m_hwnd);
    } else {
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
    }
}

std::shared_ptr<vemo::platform::browser::View> RootWindow::GetBrowser() const {
    return m_view && !m_view->Closed() ? m_view : nullptr;
}

}  // namespace client
