// host-comcall [--context inproc|local|all] [--active] [--pid] [--hold-ms N] [--caller-window]
//              [--events IID] [--until-events N] CLSID|PROGID CALL...
// Makes one object of the class (or, with --active, takes the running object GetActiveObject
// gives) and runs the calls on it in order. A CALL is NAME(ARG,...) or #DISPID(ARG,...), an ARG
// s:TEXT, i:N, b:0|1, d:X, out:s|i|b (an out parameter) or obj: (this program's own object,
// which answers a call of any member by printing "called DISPID ARG,..." and returning
// "comcall " and the text of its first argument). Per call one line
//   NAME hr=0xXXXXXXXX ret=VALUE out=VALUE,...
// and, for DISP_E_EXCEPTION, "error source=… description=…". --pid prints "pid N" first (the
// process serving the object); --hold-ms keeps the object that long before releasing it,
// serving the calls that come meanwhile. --events advises a sink of that event interface on
// the object's connection point before the calls and prints "advised hr=0xXXXXXXXX", then
// "event DISPID ARG,..." for each event; --until-events ends the hold once that many came.
// --caller-window makes a top-level window of this program first (not shown; its loop runs on a
// thread of its own), puts its handle in decimal in place of every "{hwnd}" of the calls'
// arguments and prints "message NAME WPARAM LPARAM" for each registered message it receives
// (by the name it was registered under) and "copydata CODE TEXT" for each WM_COPYDATA (its
// data word and its bytes, a zero byte written as "\0" and a backslash as "\\") while the
// calls run and the object is held.
// Exit 0 unless the object could not be made (its HRESULT on standard error, exit 1); 2 on bad
// arguments.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/DispatchWithoutTypeInfo.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/RegisteredNames.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

int Usage() {
    std::fprintf(stderr,
                 "usage: host-comcall [--context inproc|local|all] [--active] [--pid] [--hold-ms N] [--caller-window] "
                 "CLSID|PROGID CALL...\n");
    return 2;
}

// Standard output is written by the calls and by the caller window's thread: whole lines.
std::mutex g_out;

void PrintLine(const std::string& line) {
    std::lock_guard<std::mutex> g(g_out);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The caller's window: a hidden top-level window whose thread prints the registered messages
// it gets.
class CallerWindow {
public:
    bool Start() {
        m_thread = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> g(m_lock);
        m_changed.wait(g, [this] { return m_started; });
        return m_window != nullptr;
    }
    HWND Window() const { return m_window; }
    void Stop() {
        if (!m_thread.joinable()) return;
        if (m_window) PostMessageW(m_window, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    ~CallerWindow() { Stop(); }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg >= 0xC000 && msg <= 0xFFFF) {
            const std::wstring name = vemo::platform::window::RegisteredMessageName(msg);
            if (!name.empty()) {
                PrintLine("message " + WideToUtf8(name) + " " + std::to_string(static_cast<unsigned long long>(wp)) +
                          " " + std::to_string(static_cast<long long>(lp)));
                return 0;
            }
        }
        if (msg == WM_COPYDATA && lp) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            std::string text;
            const char* bytes = static_cast<const char*>(cds->lpData);
            for (DWORD i = 0; bytes && i < cds->cbData; ++i) {
                if (bytes[i] == '\0') text += "\\0";
                else if (bytes[i] == '\\') text += "\\\\";
                else text += bytes[i];
            }
            PrintLine("copydata " + std::to_string(static_cast<unsigned long long>(cds->dwData)) + " " + text);
            return 1;
        }
        if (msg == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    void Run() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = L"VemoComCallCaller";
        RegisterClassW(&wc);
        HWND window = CreateWindowExW(0, wc.lpszClassName, L"host-comcall", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                      nullptr, nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_window = window;
            m_started = true;
        }
        m_changed.notify_all();
        if (!window) return;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    }

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_started = false;
    HWND m_window = nullptr;
};

std::string WithWindow(std::string text, HWND window) {
    if (!window) return text;
    const std::string handle = std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    for (size_t at = 0; (at = text.find("{hwnd}", at)) != std::string::npos; at += handle.size())
        text.replace(at, 6, handle);
    return text;
}

std::string Value(const VARIANT& v) {
    const VARIANT* p = &v;
    while (p->vt == (VT_BYREF | VT_VARIANT)) p = p->pvarVal;
    const bool ref = (p->vt & VT_BYREF) != 0;
    switch (p->vt & ~VT_BYREF) {
        case VT_BSTR: {
            BSTR b = ref ? *p->pbstrVal : p->bstrVal;
            return b ? WideToUtf8(std::wstring(b, SysStringLen(b))) : "";
        }
        case VT_I4: return std::to_string(ref ? *p->plVal : p->lVal);
        case VT_I2: return std::to_string(ref ? *p->piVal : p->iVal);
        case VT_BOOL: return (ref ? *p->pboolVal : p->boolVal) ? "1" : "0";
        case VT_R8: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", ref ? *p->pdblVal : p->dblVal);
            return buf;
        }
        case VT_DISPATCH: return "(object)";
        case VT_NULL: return "(null)";
        default: return "";
    }
}

// The arguments of a call: split at the commas that begin another typed argument.
std::vector<std::string> SplitArgs(const std::string& inner) {
    std::vector<std::string> args;
    if (inner.empty()) return args;
    static const char* kPrefixes[] = {"s:", "i:", "b:", "d:", "out:", "obj:"};
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != ',') continue;
        for (const char* p : kPrefixes)
            if (inner.compare(i + 1, std::strlen(p), p) == 0) {
                args.push_back(inner.substr(start, i - start));
                start = i + 1;
                break;
            }
    }
    args.push_back(inner.substr(start));
    return args;
}

std::string Values(const DISPPARAMS* params) {
    std::string text;
    const UINT count = params ? params->cArgs : 0;
    for (UINT k = 0; k < count; ++k) text += (k ? "," : "") + Value(params->rgvarg[count - 1 - k]);
    return text;
}

// This program's object: the sink of --events and the object obj: passes.
class Answerer final : public vemo::platform::com::DispatchWithoutTypeInfo<> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, events)
                   ? static_cast<IDispatch*>(this)
                   : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }  // lives as long as the program
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    explicit Answerer(bool sink) : m_sink(sink) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
        const bool event = m_sink;
        PrintLine(std::string(event ? "event " : "called ") + std::to_string(id) + " " + Values(params));
        if (event) {
            if (++m_events >= untilEvents && untilEvents > 0) SetEvent(done);
        } else if (result) {
            std::wstring first;
            if (params && params->cArgs) vemo::platform::com::ArgText(params->rgvarg[params->cArgs - 1], &first);
            *result = vemo::platform::com::TextVariant(L"comcall " + first);
        }
        return S_OK;
    }

    IID events = IID_NULL;
    long untilEvents = 0;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);

private:
    std::atomic<ULONG> m_refs{1};
    bool m_sink;
    long m_events = 0;
};
Answerer g_answerer(true);  // the sink
Answerer g_object(false);

struct OutSlot {
    char kind = 0;
    LONG i = 0;
    VARIANT_BOOL b = VARIANT_FALSE;
    BSTR s = nullptr;
};

// Runs one call; false on a call that does not parse.
bool RunCall(IDispatch* object, const std::string& call) {
    const std::size_t open = call.find('('), close = call.rfind(')');
    if (open == std::string::npos || close != call.size() - 1 || open == 0) return false;
    const std::string name = call.substr(0, open);
    std::vector<std::string> args = SplitArgs(call.substr(open + 1, close - open - 1));
    std::vector<VARIANT> values(args.size());
    std::vector<OutSlot> outs(args.size());
    for (std::size_t k = 0; k < args.size(); ++k) {
        VARIANT& v = values[args.size() - 1 - k];  // DISPPARAMS holds them last first
        VariantInit(&v);
        const std::string& a = args[k];
        const std::string rest = a.size() > 2 ? a.substr(2) : "";
        if (a.rfind("s:", 0) == 0) v = vemo::platform::com::TextVariant(Utf8ToWide(rest));
        else if (a.rfind("i:", 0) == 0) v.vt = VT_I4, v.lVal = std::strtol(rest.c_str(), nullptr, 10);
        else if (a.rfind("b:", 0) == 0) v.vt = VT_BOOL, v.boolVal = rest == "1" ? VARIANT_TRUE : VARIANT_FALSE;
        else if (a.rfind("d:", 0) == 0) v.vt = VT_R8, v.dblVal = std::strtod(rest.c_str(), nullptr);
        else if (a == "out:s") outs[k].kind = 's', v.vt = VT_BYREF | VT_BSTR, v.pbstrVal = &outs[k].s;
        else if (a == "out:i") outs[k].kind = 'i', v.vt = VT_BYREF | VT_I4, v.plVal = &outs[k].i;
        else if (a == "out:b") outs[k].kind = 'b', v.vt = VT_BYREF | VT_BOOL, v.pboolVal = &outs[k].b;
        else if (a == "obj:") v = vemo::platform::com::LentObjectVariant(&g_object), outs[k].kind = 'o';
        else return false;
    }
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = S_OK;
    if (name[0] == '#') {
        id = static_cast<DISPID>(std::strtol(name.c_str() + 1, nullptr, 10));
    } else {
        std::wstring wide = Utf8ToWide(name);
        LPOLESTR names[1] = {wide.data()};
        hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    if (SUCCEEDED(hr)) {
        DISPPARAMS params{values.empty() ? nullptr : values.data(), nullptr, static_cast<UINT>(values.size()), 0};
        hr = object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &result, &excep, nullptr);
    }
    std::string outText;
    bool first = true;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (!outs[k].kind || outs[k].kind == 'o') continue;
        if (!first) outText += ",";
        first = false;
        outText += Value(values[args.size() - 1 - k]);
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    PrintLine(name + " hr=" + code + " ret=" + Value(result) + " out=" + outText);
    if (hr == DISP_E_EXCEPTION) {
        auto text = [](BSTR b) { return b ? WideToUtf8(std::wstring(b, SysStringLen(b))) : std::string(); };
        PrintLine("error source=" + text(excep.bstrSource) + " description=" + text(excep.bstrDescription));
    }
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    VariantClear(&result);
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (outs[k].kind) SysFreeString(outs[k].s);
        else VariantClear(&values[args.size() - 1 - k]);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD context = CLSCTX_ALL;
    bool active = false, showPid = false, callerWindow = false, events = false;
    long holdMs = 0;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string opt = argv[i];
        if (opt == "--context" && i + 1 < argc) {
            const std::string c = argv[++i];
            if (c == "inproc") context = CLSCTX_INPROC_SERVER;
            else if (c == "local") context = CLSCTX_LOCAL_SERVER;
            else if (c == "all") context = CLSCTX_ALL;
            else return Usage();
        } else if (opt == "--active") active = true;
        else if (opt == "--pid") showPid = true;
        else if (opt == "--caller-window") callerWindow = true;
        else if (opt == "--hold-ms" && i + 1 < argc) holdMs = std::strtol(argv[++i], nullptr, 10);
        else if (opt == "--until-events" && i + 1 < argc) g_answerer.untilEvents = std::strtol(argv[++i], nullptr, 10);
        else if (opt == "--events" && i + 1 < argc) {
            if (FAILED(IIDFromString(Utf8ToWide(argv[++i]).c_str(), &g_answerer.events))) return Usage();
            events = true;
        }
        else return Usage();
    }
    if (i >= argc) return Usage();
    const std::wstring cls = Utf8ToWide(argv[i++]);
    CLSID clsid;
    HRESULT hr = cls.size() && cls[0] == L'{' ? CLSIDFromString(cls.c_str(), &clsid) : CLSIDFromProgID(cls.c_str(), &clsid);
    IDispatch* object = nullptr;
    if (SUCCEEDED(hr)) {
        if (active) {
            IUnknown* unk = nullptr;
            hr = GetActiveObject(clsid, nullptr, &unk);
            if (SUCCEEDED(hr)) {
                hr = unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object));
                unk->Release();
            }
        } else {
            hr = CoCreateInstance(clsid, nullptr, context, IID_IDispatch, reinterpret_cast<void**>(&object));
        }
    }
    if (FAILED(hr) || !object) {
        std::fprintf(stderr, "host-comcall: 0x%08X\n", static_cast<unsigned>(FAILED(hr) ? hr : E_NOINTERFACE));
        return 1;
    }
    if (showPid) {
        DWORD pid = vemo::platform::com::RemoteProcessId(object);
        PrintLine("pid " + std::to_string(static_cast<unsigned>(pid ? pid : GetCurrentProcessId())));
    }
    CallerWindow caller;
    if (callerWindow && !caller.Start()) {
        std::fprintf(stderr, "host-comcall: the caller window cannot be made\n");
        object->Release();
        return 1;
    }
    DWORD cookie = 0;
    if (events) {
        const HRESULT advised = AtlAdvise(object, &g_answerer, g_answerer.events, &cookie);
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(advised));
        PrintLine(std::string("advised hr=") + text);
    }
    int code = 0;
    for (; i < argc; ++i)
        if (!RunCall(object, WithWindow(argv[i], caller.Window()))) {
            std::fprintf(stderr, "host-comcall: the call %s does not parse\n", argv[i]);
            code = 2;
            break;
        }
    if (holdMs > 0) {
        DWORD index = 0;
        CoWaitForMultipleHandles(COWAIT_DISPATCH_CALLS | COWAIT_DISPATCH_WINDOW_MESSAGES, static_cast<DWORD>(holdMs), 1,
                                 &g_answerer.done, &index);
    }
    if (cookie) AtlUnadvise(object, g_answerer.events, cookie);
    object->Release();
    caller.Stop();
    return code;
}
