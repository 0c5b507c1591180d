#pragma once
// The module of a local server program (a program registered under LocalServer32), under the
// class library's name CAtlExeModuleT<T>. Its object map is that of AtlCom.h (OBJECT_ENTRY_AUTO).
//
// - WinMain(nShowCmd): ParseCommandLine, then (unless a registration switch was handled)
//   PreMessageLoop, RunMessageLoop, PostMessageLoop; answers the program's exit code (an
//   HRESULT of a registration, 0 after the loop, the failure of PreMessageLoop).
// - ParseCommandLine: the switches "RegServer", "UnregServer", "RegServerPerUser" and
//   "UnregServerPerUser", with "-" or "/" and in any case, run the registration (the AppID script
//   of T::UpdateRegistryAppId, every class's script with "MODULE" = the program's path, the type
//   library when the program has one) and answer false: the program ends with the result.
//   Per user, the keys go below HKEY_CURRENT_USER\Software\Classes. "Embedding" and
//   "Automation" are the starter's and start the server; an unknown switch is reported on
//   standard error and ends the program with E_INVALIDARG.
// - PreMessageLoop registers the class objects of the map (REGCLS_MULTIPLEUSE |
//   REGCLS_SUSPENDED) and resumes them; calls from clients are served on the thread that runs
//   WinMain, delivered as messages of a hidden window (so modal loops serve them as well).
// - The lock count (objects and LockServer) is kept with CoAddRefServerProcess; when the last
//   lock goes, a monitor thread waits m_dwTimeOut ms and, unless a new lock came meanwhile, has
//   that thread suspend the class objects and post itself WM_QUIT (a server that no client
//   called in its first 5 s ends so as well); a client whose object was not made by then is
//   refused and starts another server. PostMessageLoop revokes the class objects.
//
// T may define `static HRESULT UpdateRegistryAppId(BOOL)` (DECLARE_REGISTRY_APPID_RESOURCEID).

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cwctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/Registrar.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Process.h"
#include "Platform/System/Resource.h"
#include "Platform/System/Thread.h"
#include "Platform/Window/WindowFunctions.h"

#define DECLARE_REGISTRY_APPID_RESOURCEID(resid, appid)                                 \
    static HRESULT UpdateRegistryAppId(BOOL bRegister) {                                \
        _ATL_REGMAP_ENTRY entries[] = {{L"APPID", appid}, {nullptr, nullptr}};          \
        return _pAtlModule->UpdateRegistryFromResource(resid, bRegister, entries);      \
    }

template <class T>
class CAtlExeModuleT : public CAtlModuleT<T> {
public:
    DWORD m_dwMainThreadID = GetCurrentThreadId();
    DWORD m_dwTimeOut = 500;  // from the last release to WM_QUIT

    ~CAtlExeModuleT() override { StopMonitor(); }

    static HRESULT UpdateRegistryAppId(BOOL) { return S_OK; }

    LONG Lock() override {
        CoAddRefServerProcess();
        const LONG n = CAtlModule::Lock();
        std::lock_guard<std::mutex> g(m_monitorLock);
        m_generation++;
        m_called = true;
        return n;
    }
    LONG Unlock() override {
        CoReleaseServerProcess();
        const LONG n = CAtlModule::Unlock();
        if (n == 0) {
            std::lock_guard<std::mutex> g(m_monitorLock);
            m_idleSince = ++m_generation;
            m_wake.notify_all();
        }
        return n;
    }

    // True when the server is to run; false with *pnRetCode the result of a registration switch
    // (or E_INVALIDARG for an unknown switch).
    bool ParseCommandLine(LPCWSTR lpCmdLine, HRESULT* pnRetCode) {
        *pnRetCode = S_OK;
        int argc = 0;
        LPWSTR* argv = CommandLineToArgvW(lpCmdLine ? lpCmdLine : L"", &argc);
        bool run = true;
        for (int i = 1; argv && i < argc && run; ++i) {
            std::wstring word = argv[i];
            if (word.empty() || (word[0] != L'-' && word[0] != L'/')) continue;
            word.erase(0, 1);
            for (wchar_t& c : word) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
            if (word == L"regserver") *pnRetCode = static_cast<T*>(this)->RegisterServer(TRUE), run = false;
            else if (word == L"unregserver") *pnRetCode = static_cast<T*>(this)->UnregisterServer(TRUE), run = false;
            else if (word == L"regserverperuser") *pnRetCode = PerUser(true), run = false;
            else if (word == L"unregserverperuser") *pnRetCode = PerUser(false), run = false;
            else if (word != L"embedding" && word != L"automation") {
                std::fprintf(stderr, "%ls: unknown switch %ls\n", argv[0], argv[i]);
                *pnRetCode = E_INVALIDARG;
                run = false;
            }
        }
        if (argv) LocalFree(argv);
        return run;
    }

    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE) { return Registration(true, bRegTypeLib); }
    HRESULT UnregisterServer(BOOL bUnRegTypeLib = FALSE) { return Registration(false, bUnRegTypeLib); }

    HRESULT RegisterClassObjects(DWORD dwClsContext, DWORD dwFlags) {
        for (auto* e : vemo::platform::com::detail::ModuleObjectMap()) {
            IUnknown* cf = nullptr;
            HRESULT hr = e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), IID_IUnknown,
                                              reinterpret_cast<void**>(&cf));
            if (FAILED(hr)) return hr;
            DWORD cookie = 0;
            hr = CoRegisterClassObject(*e->pclsid, cf, dwClsContext, dwFlags, &cookie);
            cf->Release();
            if (FAILED(hr)) return hr;
            m_cookies.push_back(cookie);
        }
        return S_OK;
    }
    HRESULT RevokeClassObjects() {
        for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
        m_cookies.clear();
        return S_OK;
    }

    HRESULT PreMessageLoop(int /*nShowCmd*/) {
        m_dwMainThreadID = GetCurrentThreadId();
        StartCallWindow();
        HRESULT hr = static_cast<T*>(this)->RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED);
        if (SUCCEEDED(hr)) hr = CoResumeClassObjects();
        if (SUCCEEDED(hr)) StartMonitor();
        return hr;
    }
    void RunMessageLoop() {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    HRESULT PostMessageLoop() {
        StopMonitor();
        HRESULT hr = static_cast<T*>(this)->RevokeClassObjects();
        vemo::platform::com::SetRemoteCallNotifier({});
        vemo::platform::com::ServeRemoteCalls();  // the ends of connections that closed meanwhile
        if (m_callWindow) DestroyWindow(m_callWindow);
        m_callWindow = nullptr;
        return hr;
    }

    int WinMain(int nShowCmd) {
        HRESULT hr = S_OK;
        if (!static_cast<T*>(this)->ParseCommandLine(GetCommandLineW(), &hr)) return static_cast<int>(hr);
        hr = static_cast<T*>(this)->PreMessageLoop(nShowCmd);
        if (FAILED(hr)) {
            static_cast<T*>(this)->RevokeClassObjects();
            return static_cast<int>(hr);
        }
        static_cast<T*>(this)->RunMessageLoop();
        return static_cast<int>(static_cast<T*>(this)->PostMessageLoop());
    }

private:
    static constexpr UINT kServeMessage = WM_APP + 0x3C0;
    static constexpr UINT kIdleMessage = WM_APP + 0x3C1;  // wParam: the generation idle since

    HRESULT PerUser(bool doRegister) {
        AtlSetPerUserRegistration(true);
        const HRESULT hr = doRegister ? static_cast<T*>(this)->RegisterServer(TRUE)
                                      : static_cast<T*>(this)->UnregisterServer(TRUE);
        AtlSetPerUserRegistration(false);
        return hr;
    }

    HRESULT Registration(bool doRegister, BOOL typeLib) {
        const LCID locale = GetThreadLocale();
        SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
        HRESULT hr = T::UpdateRegistryAppId(doRegister ? TRUE : FALSE);
        for (auto* e : vemo::platform::com::detail::ModuleObjectMap()) {
            if (FAILED(hr)) break;
            hr = e->pfnUpdateRegistry(doRegister ? TRUE : FALSE);
        }
        if (SUCCEEDED(hr) && typeLib && FindResourceW(this->GetModuleInstance(), MAKEINTRESOURCEW(1), L"TYPELIB"))
            hr = vemo::platform::com::detail::RegisterModuleTypeLibrary(*this, doRegister);
        SetThreadLocale(locale);
        return hr;
    }


    // On the main thread, where every client's object is made: a server still idle since
    // `idle` withdraws its classes and ends. An opening served before this took a lock (the
    // server stays); one served after finds the classes withdrawn and is refused, and its
    // client starts another server.
    void EndIfStillIdle(unsigned long long idle) {
        {
            std::lock_guard<std::mutex> g(m_monitorLock);
            if (m_stop || m_generation != idle) return;
        }
        CoSuspendClassObjects();
        PostThreadMessageW(m_dwMainThreadID, WM_QUIT, 0, 0);
    }

    static LRESULT CALLBACK CallWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == kIdleMessage) {
            if (auto* self = reinterpret_cast<CAtlExeModuleT*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                self->EndIfStillIdle(static_cast<unsigned long long>(wp));
            return 0;
        }
        if (msg == kServeMessage) {
            // One call per message: a modal loop that this call ends stops before the next.
            if (vemo::platform::com::ServeOneRemoteCall()) PostMessageW(hwnd, kServeMessage, 0, 0);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    // A message-only window of the main thread: each call that waits posts it a message.
    void StartCallWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &CallWindowProc;
        wc.hInstance = this->GetModuleInstance();
        wc.lpszClassName = L"VemoComServerCalls";
        RegisterClassW(&wc);
        m_callWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(m_callWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        HWND window = m_callWindow;
        vemo::platform::com::SetRemoteCallNotifier([window] { PostMessageW(window, kServeMessage, 0, 0); });
    }

    void StartMonitor() {
        {
            // A server that nobody calls ends as well (after a longer wait at first).
            std::lock_guard<std::mutex> g(m_monitorLock);
            if (this->GetLockCount() == 0) m_idleSince = ++m_generation;
        }
        m_monitor = std::thread([this] {
            std::unique_lock<std::mutex> g(m_monitorLock);
            while (!m_stop) {
                if (m_idleSince == 0 || m_idleSince != m_generation) {
                    m_wake.wait(g);
                    continue;
                }
                const unsigned long long idle = m_idleSince;
                const DWORD wait = m_called ? m_dwTimeOut : std::max<DWORD>(m_dwTimeOut, kFirstWaitMs);
                if (m_wake.wait_for(g, std::chrono::milliseconds(wait),
                                    [&] { return m_stop || m_generation != idle; }))
                    continue;
                // Nothing took a lock while it waited: the server ends, unless an object was
                // made on the main thread meanwhile (see EndIfStillIdle).
                m_idleSince = 0;
                PostMessageW(m_callWindow, kIdleMessage, static_cast<WPARAM>(idle), 0);
            }
        });
    }
    void StopMonitor() {
        {
            std::lock_guard<std::mutex> g(m_monitorLock);
            m_stop = true;
            m_wake.notify_all();
        }
        if (m_monitor.joinable()) m_monitor.join();
    }

    std::vector<DWORD> m_cookies;
    HWND m_callWindow = nullptr;
    std::thread m_monitor;
    std::mutex m_monitorLock;
    std::condition_variable m_wake;
    unsigned long long m_generation = 0;  // counts locks and releases
    unsigned long long m_idleSince = 0;   // the generation of the last release to 0 (0: none)
    bool m_stop = false;
    bool m_called = false;  // a lock was taken since the start
    static constexpr DWORD kFirstWaitMs = 5000;
};
