// host-comdemo: a small local server for the tests of out-of-process activation. Class
// "Vemo.ComDemo" (registered with -RegServer and the other switches of the exe module) with
// dispatch members:
//   1 Echo(s) -> s           2 Add(i, i, out i)        3 Fail() -> DISP_E_EXCEPTION "示例失败"
//   4 Wait(ms) -> i          5 Pid() -> i              6 ShowBox(text) -> i
//   7 Publish()              (RegisterActiveObject of this object under the class id)
//   8 Mirror(v, out v) -> v  (the value given, also written into the out parameter: a
//                            VARIANT* takes it as it is, a typed one when the types agree)
//   9 Fire(s)                (event 1 Said(s) to every sink of the object's connection point)
//  10 CallBack(obj, s) -> v  (obj's member 0 called with s: its answer, its HRESULT)
//  11 Keep(obj)              (the object held until the next Keep or the end of this one)
//  12 CallKept(s) -> v       (the kept object called as CallBack calls; E_POINTER without one)
//  13 Ticks(n, ms)           (answers at once; then, on the main thread, event 2 Tick(i, t) n
//                            times, one every ms (0: each as soon as the sinks had the last):
//                            i counts from 1, t is the steady clock in µs as it is fired)
// The events' interface is {0F3E2D1C-8B7A-4695-A4B3-C2D1E0F9A8B7}.
// Wait sleeps on the main thread and answers 0 when it ran there with no other call running
// (1 off the main thread, 2 when another call was running). ShowBox shows a modal message box;
// without a script's answer the box's loop serves the calls that come and is answered (IDOK)
// once one was served or after 10 s; it answers the number of calls served meanwhile. While
// the box is open VEMO_ROOT/comdemo-box exists.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/Window/AtlExeModule.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/DispatchWithoutTypeInfo.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/System/Process.h"
#include "Platform/Window/WindowFunctions.h"

// {5E0C7A91-3B2D-4C8E-9F14-6A7B8C9D0E21}
const CLSID CLSID_ComDemo = {0x5E0C7A91, 0x3B2D, 0x4C8E, {0x9F, 0x14, 0x6A, 0x7B, 0x8C, 0x9D, 0x0E, 0x21}};
// {0F3E2D1C-8B7A-4695-A4B3-C2D1E0F9A8B7}
const IID DIID_ComDemoEvents = {0x0F3E2D1C, 0x8B7A, 0x4695, {0xA4, 0xB3, 0xC2, 0xD1, 0xE0, 0xF9, 0xA8, 0xB7}};

namespace {

class CComDemoModule : public CAtlExeModuleT<CComDemoModule> {
public:
    DECLARE_REGISTRY_APPID_RESOURCEID(100, L"{C3A9D2E4-71B6-4F08-9E5D-2B4A6C8E0F13}")
    HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) override {
        return registrar->AddReplacement(L"APPID", L"{C3A9D2E4-71B6-4F08-9E5D-2B4A6C8E0F13}");
    }
};
CComDemoModule _AtlModule;

long g_calls = 0;     // calls begun on the main thread
int g_running = 0;    // calls running now (nested ones inside a modal loop included)

struct Member {
    const wchar_t* name;
    DISPID id;
    int args;  // -1: not checked here
};
const Member kMembers[] = {{L"Echo", 1, 1},     {L"Add", 2, 3},      {L"Fail", 3, 0},     {L"Wait", 4, 1},
                           {L"Pid", 5, 0},      {L"ShowBox", 6, 1},  {L"Publish", 7, 0},  {L"Mirror", 8, 2},
                           {L"Fire", 9, 1},     {L"CallBack", 10, 2}, {L"Keep", 11, 1},   {L"CallKept", 12, 1},
                           {L"Ticks", 13, 2}};

class CComDemo;
// The ticks under way (Ticks): one object's at a time.
struct Ticking {
    CComDemo* object = nullptr;  // a reference while ticks are left
    LONG left = 0, fired = 0;
    UINT ms = 0;
    UINT_PTR timer = 0;
} g_ticks;
void CALLBACK TickProc(HWND, UINT, UINT_PTR, DWORD);

// Calls member 0 of the object with the text: its HRESULT, its answer in *out.
HRESULT CallObject(IDispatch* object, const std::wstring& text, VARIANT* out) {
    if (!object) return E_POINTER;
    VARIANT arg = vemo::platform::com::TextVariant(text);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    const HRESULT hr = object->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, &params, out, nullptr, nullptr);
    VariantClear(&arg);
    return hr;
}

// The box's answer: its loop serves calls until one was served or 10 s passed.
int BoxResponder(HWND, const std::wstring&, const std::wstring&, UINT type) {
    const std::string marker = vemo::platform::RootDir() + "/comdemo-box";
    if (FILE* f = std::fopen(marker.c_str(), "w")) std::fclose(f);
    const long before = g_calls;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_calls == before && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    std::remove(marker.c_str());
    return vemo::platform::window::DefaultMessageBoxAnswer(type);
}

class CComDemo : public CComObjectRootEx<CComSingleThreadModel>,
                   public CComCoClass<CComDemo, &CLSID_ComDemo>,
                   public vemo::platform::com::DispatchWithoutTypeInfo<>,
                   public ISupportErrorInfo,
                   public IConnectionPointContainer {
public:
    CComDemo() : m_events(static_cast<IDispatch*>(this), this, DIID_ComDemoEvents) {}

    DECLARE_REGISTRY_RESOURCEID(101)
    DECLARE_NOT_AGGREGATABLE(CComDemo)

    BEGIN_COM_MAP(CComDemo)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    void FinalRelease() {
        m_events.DropAll();
        if (m_kept) m_kept->Release();
        if (m_published) RevokeActiveObject(m_published, nullptr);
    }

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return IsEqualIID(riid, IID_IDispatch) ? S_OK : S_FALSE; }
    // One connection point, never fired.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!IsEqualIID(riid, DIID_ComDemoEvents)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    // One tick: event 2 with its number and the time it is fired.
    void Tick(LONG index) {
        const double now = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
        VARIANT stamp;
        VariantInit(&stamp);
        stamp.vt = VT_R8;
        stamp.dblVal = now;
        m_events.Fire(2, {vemo::platform::com::IntVariant(index), stamp});
    }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return vemo::platform::com::IdsOfNamesIgnoringCase(kMembers, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT*) override {
        const Member* member = nullptr;
        for (const Member& m : kMembers)
            if (m.id == id) member = &m;
        if (!member) return DISP_E_MEMBERNOTFOUND;
        const UINT count = params ? params->cArgs : 0;
        if (static_cast<int>(count) != member->args) return DISP_E_BADPARAMCOUNT;
        const bool onMain = GetCurrentThreadId() == _AtlModule.m_dwMainThreadID;
        const bool overlapped = g_running > 0;
        if (onMain) ++g_calls;
        ++g_running;
        const HRESULT hr = Run(id, count ? params->rgvarg : nullptr, count, result, excep, onMain, overlapped);
        --g_running;
        return hr;
    }

private:
    // args are last first, as DISPPARAMS holds them.
    HRESULT Run(DISPID id, VARIANT* args, UINT count, VARIANT* result, EXCEPINFO* excep, bool onMain, bool overlapped) {
        using namespace vemo::platform::com;
        VARIANT ignored;
        VariantInit(&ignored);
        VARIANT* out = result ? result : &ignored;
        LONG a = 0, b = 0;
        std::wstring text;
        switch (id) {
            case 1:
                if (!ArgText(args[0], &text)) return DISP_E_TYPEMISMATCH;
                *out = TextVariant(text);
                break;
            case 2:
                if (!ArgInt(args[2], &a) || !ArgInt(args[1], &b) || !(args[0].vt & VT_BYREF)) return DISP_E_TYPEMISMATCH;
                if (!SetOutInt(args[0], a + b)) return DISP_E_TYPEMISMATCH;
                break;
            case 3:
                if (excep) {
                    *excep = EXCEPINFO{};
                    excep->scode = E_FAIL;
                    excep->bstrSource = SysAllocString(L"Vemo.ComDemo");
                    excep->bstrDescription = SysAllocString(L"示例失败");
                }
                SetThreadError(L"示例失败", L"Vemo.ComDemo", IID_IDispatch);
                return DISP_E_EXCEPTION;
            case 4:
                if (!ArgInt(args[0], &a) || a < 0) return DISP_E_TYPEMISMATCH;
                std::this_thread::sleep_for(std::chrono::milliseconds(a));
                *out = IntVariant((onMain ? 0 : 1) + (overlapped ? 2 : 0));
                break;
            case 5: *out = IntVariant(static_cast<LONG>(GetCurrentProcessId())); break;
            case 6: {
                if (!ArgText(args[0], &text)) return DISP_E_TYPEMISMATCH;
                const long before = g_calls;
                MessageBoxW(nullptr, text.c_str(), L"Vemo.ComDemo", MB_OK);
                *out = IntVariant(static_cast<LONG>(g_calls - before));
                break;
            }
            case 7:
                if (!m_published) {
                    const HRESULT hr = RegisterActiveObject(static_cast<IDispatch*>(this), CLSID_ComDemo,
                                                            ACTIVEOBJECT_STRONG, &m_published);
                    if (FAILED(hr)) return hr;
                }
                break;
            case 9: {
                if (!ArgText(args[0], &text)) return DISP_E_TYPEMISMATCH;
                VARIANT said = TextVariant(text);
                m_events.Fire(1, {said});
                VariantClear(&said);
                break;
            }
            case 10:
                if (!ArgText(args[0], &text)) return DISP_E_TYPEMISMATCH;
                return CallObject(ArgObject(args[1]), text, out);
            case 11: {
                IDispatch* object = ArgObject(args[0]);
                if (object) object->AddRef();
                if (m_kept) m_kept->Release();
                m_kept = object;
                break;
            }
            case 12:
                if (!ArgText(args[0], &text)) return DISP_E_TYPEMISMATCH;
                return CallObject(m_kept, text, out);
            case 13:
                if (!ArgInt(args[1], &a) || !ArgInt(args[0], &b) || a < 0 || b < 0) return DISP_E_TYPEMISMATCH;
                if (g_ticks.object) return E_UNEXPECTED;  // ticks of another call are under way
                if (a == 0) break;
                AddRef();
                g_ticks = Ticking{this, a, 0, static_cast<UINT>(b), 0};
                g_ticks.timer = SetTimer(nullptr, 0, g_ticks.ms, TickProc);
                break;
            case 8: {
                VARIANT& in = args[1];
                VARIANT& back = args[0];
                if (!(back.vt & VT_BYREF)) return DISP_E_TYPEMISMATCH;
                const VARTYPE to = back.vt & ~VT_BYREF;
                if (to == VT_VARIANT) {
                    VariantClear(back.pvarVal);
                    VariantCopy(back.pvarVal, &in);
                } else if (to != in.vt) {
                    return DISP_E_TYPEMISMATCH;
                } else if (to == VT_BSTR) {
                    SysFreeString(*back.pbstrVal);
                    *back.pbstrVal = SysAllocStringLen(in.bstrVal, SysStringLen(in.bstrVal));
                } else if (to == VT_I4) {
                    *back.plVal = in.lVal;
                } else if (to == VT_BOOL) {
                    *back.pboolVal = in.boolVal;
                } else if (to == VT_R8) {
                    *back.pdblVal = in.dblVal;
                } else {
                    return DISP_E_TYPEMISMATCH;
                }
                VariantCopy(out, &in);
                break;
            }
        }
        (void)count;
        VariantClear(&ignored);
        return S_OK;
    }

    vemo::platform::com::ConnectionPoint m_events;
    DWORD m_published = 0;
    IDispatch* m_kept = nullptr;
};

OBJECT_ENTRY_AUTO(CLSID_ComDemo, CComDemo)

// The next tick is timed once the sinks have had this one (the timer does not run meanwhile).
void CALLBACK TickProc(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, g_ticks.timer);
    g_ticks.timer = 0;
    CComDemo* object = g_ticks.object;
    if (!object) return;
    object->Tick(++g_ticks.fired);
    // Without a pause, each tick follows once the sinks have had the one before.
    while (g_ticks.ms == 0 && g_ticks.left > 1) object->Tick(++g_ticks.fired), --g_ticks.left;
    if (--g_ticks.left > 0) {
        g_ticks.timer = SetTimer(nullptr, 0, g_ticks.ms, TickProc);
        return;
    }
    g_ticks.object = nullptr;
    object->Release();
}

}  // namespace

int main() {
    vemo::platform::window::SetMessageBoxResponder(BoxResponder);
    return _AtlModule.WinMain(SW_SHOWNORMAL);
}
