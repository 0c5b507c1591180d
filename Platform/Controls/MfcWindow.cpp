// Our MFC bases: module states, window objects and their binding, device contexts, the
// application object, and the control container's event sinks (Afx.h).
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "Platform/Controls/Afx.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/System/Error.h"
#include "Platform/System/Process.h"

CString& CString::Trim() {
    const size_t b = find_first_not_of(L" \t\r\n");
    if (b == npos) {
        clear();
        return *this;
    }
    const size_t e = find_last_not_of(L" \t\r\n");
    *this = CString(substr(b, e - b + 1));
    return *this;
}

// ---- Module states -----------------------------------------------------------------------

namespace {

thread_local AFX_MODULE_STATE* t_state = nullptr;

struct Registry {
    std::mutex lock;
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<std::wstring, WNDPROC> classProcs;  // AfxRegisterClass'd classes, upper case
    std::vector<CWinApp*> apps;
};
Registry& R() {
    static Registry* r = new Registry;
    return *r;
}

// Temporary objects of windows and contexts without one, per thread.
thread_local std::unordered_map<HWND, std::unique_ptr<CWnd>> t_tempWnds;
thread_local std::unordered_map<HDC, std::unique_ptr<CDC>> t_tempDcs;
// The object CWnd::CreateEx is making on this thread (bound on the window's first message).
thread_local CWnd* t_creating = nullptr;

std::wstring Upper(LPCWSTR s) {
    std::wstring u = s ? s : L"";
    for (wchar_t& c : u) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return u;
}

std::wstring ClassOf(HWND h) {
    wchar_t name[256] = {};
    GetClassNameW(h, name, 256);
    return Upper(name);
}

// The class procedure of classes registered by AfxRegisterClass: binds the object being made.
LRESULT CALLBACK AfxStartProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WNDPROC original = nullptr;
    {
        std::lock_guard<std::mutex> g(R().lock);
        auto it = R().classProcs.find(ClassOf(h));
        if (it != R().classProcs.end()) original = it->second;
    }
    if (CWnd* creating = t_creating) {
        t_creating = nullptr;
        creating->BindPermanent(h, original ? original : DefWindowProcW);
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc));
        return CWnd::AfxWndProc(h, m, w, l);
    }
    return original ? CallWindowProcW(original, h, m, w, l) : DefWindowProcW(h, m, w, l);
}

}  // namespace

AFX_MODULE_STATE* AfxGetAppModuleState() {
    static AFX_MODULE_STATE state{};
    return &state;
}
AFX_MODULE_STATE* AfxGetModuleState() { return t_state ? t_state : AfxGetAppModuleState(); }

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(t_state) { t_state = state; }
AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_state = m_previous; }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
void AfxSetResourceHandle(HINSTANCE instance) { AfxGetModuleState()->m_hCurrentResourceHandle = instance; }

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
    HINSTANCE own = AfxGetResourceHandle();
    if (own && FindResourceW(own, name, type)) return own;
    return nullptr;  // the program
}

BOOL AfxRegisterClass(WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::wstring key = Upper(wc->lpszClassName);
    {
        std::lock_guard<std::mutex> g(R().lock);
        if (R().classProcs.count(key)) return TRUE;
        R().classProcs[key] = wc->lpfnWndProc ? wc->lpfnWndProc : DefWindowProcW;
    }
    WNDCLASSW ours = *wc;
    ours.lpfnWndProc = AfxStartProc;
    if (!RegisterClassW(&ours) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        std::lock_guard<std::mutex> g(R().lock);
        R().classProcs.erase(key);
        return FALSE;
    }
    return TRUE;
}

BOOL AfxEnableControlContainer() { return AtlAxWinInit(); }

// ---- Device contexts -----------------------------------------------------------------------

CDC* CDC::FromHandle(HDC hdc) {
    if (!hdc) return nullptr;
    auto& slot = t_tempDcs[hdc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = hdc;
    }
    return slot.get();
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) { m_hDC = BeginPaint(m_hWnd, &m_ps); }
CPaintDC::~CPaintDC() { EndPaint(m_hWnd, &m_ps); }
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) { m_hDC = ::GetDC(m_hWnd); }
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, m_hDC); }

namespace MFC {

CMemDC::CMemDC(CDC& dc, const CRect& rect) : m_target(dc) { Make(rect); }
CMemDC::CMemDC(CDC& dc, CWnd* wnd) : m_target(dc) {
    CRect r;
    wnd->GetClientRect(&r);
    Make(r);
}

void CMemDC::Make(const CRect& rect) {
    m_rect = rect;
    m_rect.NormalizeRect();
    const int w = std::max(1, m_rect.Width()), h = std::max(1, m_rect.Height());
    m_hDC = ::CreateCompatibleDC(m_target.m_hDC);
    m_bitmap = ::CreateCompatibleBitmap(m_target.m_hDC, w, h);
    if (!m_hDC || !m_bitmap) return;
    m_oldBitmap = ::SelectObject(m_hDC, m_bitmap);
    // Logical coordinates as on the target: the rectangle's corner is the bitmap's origin.
    ::SetWindowOrgEx(m_hDC, m_rect.left, m_rect.top, nullptr);
    ::BitBlt(m_hDC, m_rect.left, m_rect.top, w, h, m_target.m_hDC, m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, ::GetCurrentObject(m_target.m_hDC, OBJ_FONT));
    ::SetTextColor(m_hDC, ::GetTextColor(m_target.m_hDC));
    ::SetBkColor(m_hDC, ::GetBkColor(m_target.m_hDC));
    ::SetBkMode(m_hDC, ::GetBkMode(m_target.m_hDC));
}

CMemDC::~CMemDC() {
    if (m_hDC && m_bitmap) {
        ::BitBlt(m_target.m_hDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left, m_rect.top,
                 SRCCOPY);
        ::SelectObject(m_hDC, m_oldBitmap);
    }
    if (m_hDC) ::DeleteDC(m_hDC);
    if (m_bitmap) ::DeleteObject(m_bitmap);
    m_hDC = nullptr;
}

}  // namespace MFC

// ---- Window objects ---------------------------------------------------------------------------

CWnd::~CWnd() {
    DisconnectControlSinks();
    if (m_hWnd && m_permanent) {
        // The object goes first: its window is destroyed without it.
        HWND h = m_hWnd;
        UnsubclassWindow();
        if (::IsWindow(h) && !(::GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND h) {
    if (!h) return nullptr;
    std::lock_guard<std::mutex> g(R().lock);
    auto it = R().permanent.find(h);
    return it == R().permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND h) {
    if (!h) return nullptr;
    if (CWnd* p = FromHandlePermanent(h)) return p;
    auto& slot = t_tempWnds[h];
    if (!slot || slot->m_hWnd != h) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = h;
    }
    return slot.get();
}

BOOL CWnd::Attach(HWND h) {
    if (!h || m_hWnd) return FALSE;
    m_hWnd = h;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (m_permanent) {
        std::lock_guard<std::mutex> g(R().lock);
        R().permanent.erase(h);
        m_permanent = false;
    }
    m_hWnd = nullptr;
    return h;
}

void CWnd::BindPermanent(HWND h, WNDPROC super) {
    m_hWnd = h;
    m_pfnSuper = super;
    m_permanent = true;
    std::lock_guard<std::mutex> g(R().lock);
    R().permanent[h] = this;
}

BOOL CWnd::SubclassWindow(HWND h) {
    if (!h || !::IsWindow(h) || FromHandlePermanent(h)) return FALSE;
    auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC));
    BindPermanent(h, old);
    ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    HWND h = m_hWnd;
    if (!h) return nullptr;
    if (m_pfnSuper && ::IsWindow(h)) ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void*) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
    CWnd* previous = t_creating;
    t_creating = this;
    HWND h = ::CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, param);
    t_creating = previous;
    if (!h) return FALSE;
    if (m_hWnd != h) SubclassWindow(h);  // a class of another kind: bound once made
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) {
    if (!dc) return 0;
    HDC h = dc->m_hDC;
    t_tempDcs.erase(h);
    return ::ReleaseDC(m_hWnd, h);
}

void CWnd::GetWindowText(CString& text) const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(m_hWnd, buf.data(), n + 1);
    buf.resize(std::wcslen(buf.c_str()));
    text = CString(buf);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    const DWORD old = GetStyle(), now = (old & ~remove) | add;
    if (old == now) return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
    RECT me, around;
    ::GetWindowRect(m_hWnd, &me);
    if (owner) ::GetWindowRect(owner, &around);
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    const int w = me.right - me.left, h = me.bottom - me.top;
    POINT at{around.left + (around.right - around.left - w) / 2, around.top + (around.bottom - around.top - h) / 2};
    if (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &at);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

IUnknown* CWnd::GetControlUnknown() {
    IUnknown* unknown = nullptr;
    if (FAILED(AtlAxGetControl(m_hWnd, &unknown)) || !unknown) return nullptr;
    unknown->Release();  // the host keeps its reference for the window's life
    return unknown;
}

LRESULT CALLBACK CWnd::AfxWndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    CWnd* self = FromHandlePermanent(h);
    if (!self) return ::DefWindowProcW(h, m, w, l);
    MSG msg{h, m, w, l, 0, {0, 0}};
    const MSG* previous = self->m_pCurrentMsg;
    self->m_pCurrentMsg = &msg;
    const LRESULT r = self->WindowProc(m, w, l);
    self->m_pCurrentMsg = previous;
    if (m == WM_NCDESTROY) {
        self->DisconnectControlSinks();
        self->Detach();
        self->m_pfnSuper = nullptr;
        self->PostNcDestroy();  // may delete the object
    }
    return r;
}

LRESULT CWnd::CallWindowProcOfObject(UINT m, WPARAM w, LPARAM l) { return WindowProc(m, w, l); }

LRESULT CWnd::WindowProc(UINT m, WPARAM w, LPARAM l) {
    // A child's notice goes to the child's object first.
    if (HWND child = vemo::platform::controls::ReflectionTarget(m_hWnd, m, w, l)) {
        CWnd* c = FromHandlePermanent(child);
        LRESULT r = 0;
        if (c && c != this && c->OnWndMsg(OCM__BASE + m, w, l, &r)) return r;
    }
    LRESULT r = 0;
    if (OnWndMsg(m, w, l, &r)) return r;
    return DefWindowProc(m, w, l);
}

LRESULT CWnd::DefWindowProc(UINT m, WPARAM w, LPARAM l) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, m, w, l);
    return ::DefWindowProcW(m_hWnd, m, w, l);
}

LRESULT CWnd::Default() {
    const MSG* msg = m_pCurrentMsg;
    return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL CWnd::OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CWnd::OnEventSink(UINT, DISPID, DISPPARAMS*) { return FALSE; }

// ---- The control container's event sinks -------------------------------------------------

struct AFX_EVENTSINK : IDispatch {
    CWnd* owner = nullptr;
    UINT id = 0;
    IUnknown* control = nullptr;  // referenced while advised
    IID iid{};
    DWORD cookie = 0;
    std::atomic<ULONG> refs{1};

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, iid)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        const ULONG n = --refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (owner) owner->OnEventSink(id, dispid, params ? params : &none);
        return S_OK;
    }

protected:
    ~AFX_EVENTSINK() override = default;
};

void CWnd::ConnectControlSinks() {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        IUnknown* control = nullptr;
        if (FAILED(AtlAxGetControl(child, &control)) || !control) continue;
        IID iid = IID_IDispatch;
        IProvideClassInfo2* info = nullptr;
        if (SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info))) && info) {
            GUID source{};
            if (SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source))) iid = source;
            info->Release();
        }
        auto* sink = new AFX_EVENTSINK;
        sink->owner = this;
        sink->id = static_cast<UINT>(::GetDlgCtrlID(child));
        sink->iid = iid;
        HRESULT hr = AtlAdvise(control, static_cast<IDispatch*>(sink), iid, &sink->cookie);
        if (FAILED(hr) && !IsEqualIID(iid, IID_IDispatch)) {
            sink->iid = IID_IDispatch;
            hr = AtlAdvise(control, static_cast<IDispatch*>(sink), IID_IDispatch, &sink->cookie);
        }
        if (FAILED(hr)) {
            control->Release();
            sink->Release();
            continue;
        }
        sink->control = control;
        m_sinks.emplace_back(sink, [](AFX_EVENTSINK* s) {
            if (s->control) {
                AtlUnadvise(s->control, s->iid, s->cookie);
                s->control->Release();
                s->control = nullptr;
            }
            s->owner = nullptr;
            s->Release();
        });
    }
}

void CWnd::DisconnectControlSinks() { m_sinks.clear(); }

// ---- The application -----------------------------------------------------------------------

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName) {
    m_hInstance = vemo::platform::ModuleHandleOfAddress(this);
    std::lock_guard<std::mutex> g(R().lock);
    R().apps.push_back(this);
}

CWinApp::~CWinApp() {
    std::lock_guard<std::mutex> g(R().lock);
    R().apps.erase(std::remove(R().apps.begin(), R().apps.end(), this), R().apps.end());
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(msg)) return TRUE;
    }
    return FALSE;
}

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) m_nExitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Idle: the temporary objects of the thread go.
            t_tempWnds.clear();
            t_tempDcs.clear();
        }
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) m_nExitCode = static_cast<int>(msg.wParam);
    return m_nExitCode;
}

CWinApp* AfxGetApp() {
    std::lock_guard<std::mutex> g(R().lock);
    HINSTANCE module = AfxGetModuleState()->m_hCurrentInstanceHandle;
    HINSTANCE program = GetModuleHandleW(nullptr);
    CWinApp* programs = nullptr;
    for (CWinApp* app : R().apps) {
        if (module && app->m_hInstance == module) return app;
        if (app->m_hInstance == program) programs = app;
    }
    return programs ? programs : (R().apps.empty() ? nullptr : R().apps.front());
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

int AfxWinMain() {
    CWinApp* app = nullptr;
    {
        std::lock_guard<std::mutex> g(R().lock);
        HINSTANCE program = GetModuleHandleW(nullptr);
        for (CWinApp* a : R().apps) {
            if (a->m_hInstance == program) app = a;
        }
        if (!app && !R().apps.empty()) app = R().apps.back();
    }
    if (!app) return -1;
    // The command line after the program's name (quoted or not).
    LPWSTR line = GetCommandLineW();
    if (line) {
        bool quoted = false;
        while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
            if (*line == L'"') quoted = !quoted;
            ++line;
        }
        while (*line == L' ' || *line == L'\t') ++line;
    }
    app->m_lpCmdLine = line;
    // Without a message loop when InitInstance fails.
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}

void AfxPostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    return MessageBoxW(main ? main->m_hWnd : nullptr, text, app && app->m_pszAppName ? app->m_pszAppName : L"", type);
}
