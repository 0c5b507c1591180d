// Calls from a server back into its clients, across real processes: host-comdemo started by
// the activation, this process and host-comcall as its clients. Events reach the sinks of two
// clients, an object of the caller is called back on the thread that passed it (while that
// thread waits in its own call, which the object's call into the server re-enters), references
// go when either side ends, and a client's modal dialog paints while its call waits.

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"
#include "Platform/Window/WindowFunctions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using vemo::platform::com::TextVariant;
using vemo::test::ChildProcess;

// {5E0C7A91-3B2D-4C8E-9F14-6A7B8C9D0E21}
const CLSID kDemo = {0x5E0C7A91, 0x3B2D, 0x4C8E, {0x9F, 0x14, 0x6A, 0x7B, 0x8C, 0x9D, 0x0E, 0x21}};
const char* kDemoId = "{5E0C7A91-3B2D-4C8E-9F14-6A7B8C9D0E21}";
// {0F3E2D1C-8B7A-4695-A4B3-C2D1E0F9A8B7}
const IID kEvents = {0x0F3E2D1C, 0x8B7A, 0x4695, {0xA4, 0xB3, 0xC2, 0xD1, 0xE0, 0xF9, 0xA8, 0xB7}};
const char* kEventsId = "{0F3E2D1C-8B7A-4695-A4B3-C2D1E0F9A8B7}";
enum : DISPID {
    kEcho = 1, kPid = 5, kShowBox = 6, kPublish = 7, kFire = 9, kCallBack = 10, kKeep = 11, kCallKept = 12, kTicks = 13
};

IDispatch* MakeDemo() {
    IDispatch* d = nullptr;
    EXPECT_EQ(CoCreateInstance(kDemo, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
    return d;
}

// A call by dispatch id with the arguments in call order: its HRESULT, its answer in *result.
HRESULT Call(IDispatch* d, DISPID id, std::vector<VARIANT> args = {}, VARIANT* result = nullptr) {
    std::vector<VARIANT> last(args.rbegin(), args.rend());
    DISPPARAMS params{last.empty() ? nullptr : last.data(), nullptr, static_cast<UINT>(last.size()), 0};
    return d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

HRESULT CallText(IDispatch* d, DISPID id, const std::wstring& text, std::wstring* answer = nullptr) {
    VARIANT arg = TextVariant(text);
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = Call(d, id, {arg}, &result);
    if (answer) vemo::platform::com::ArgText(result, answer);
    VariantClear(&result);
    VariantClear(&arg);
    return hr;
}

// An object of this process: counts its references and its calls, the thread each call ran
// on, and answers member 0 with "mine:" and its text. With a server set, each call first
// calls the server's Echo (a call into the server while the server waits for this one).
class Mine final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kEvents)
                   ? static_cast<IDispatch*>(this)
                   : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        const ULONG n = --refs;
        if (n == 1) SetEvent(backToOne);
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
        threads.push_back(GetCurrentThreadId());
        std::wstring text;
        if (params && params->cArgs) vemo::platform::com::ArgText(params->rgvarg[params->cArgs - 1], &text);
        texts.push_back(std::to_wstring(id) + L":" + text);
        std::wstring echoed;
        if (server && FAILED(CallText(server, kEcho, L"re-entered " + text, &echoed))) echoed = L"(failed)";
        if (result) *result = TextVariant(L"mine:" + text + (server ? L"/" + echoed : L""));
        return S_OK;
    }

    std::atomic<ULONG> refs{1};
    std::vector<DWORD> threads;
    std::vector<std::wstring> texts;
    IDispatch* server = nullptr;
    HANDLE backToOne = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

// Waits, serving this thread's calls, until the object is held by nobody but the test.
bool BackToOne(Mine& mine) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mine.refs > 1 && std::chrono::steady_clock::now() < until) {
        DWORD index = 0;
        CoWaitForMultipleHandles(0, 100, 1, &mine.backToOne, &index);
    }
    return mine.refs == 1;
}

IConnectionPoint* PointOf(IDispatch* d, REFIID iid, HRESULT* hr) {
    IConnectionPointContainer* container = nullptr;
    *hr = d->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(*hr)) return nullptr;
    IConnectionPoint* point = nullptr;
    *hr = container->FindConnectionPoint(iid, &point);
    container->Release();
    return point;
}

std::string Line(ChildProcess& p) {
    std::string line;
    return p.ReadLine(&line) ? line : "(no line)";
}

class TwoWay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vemo::test::RunProgram((vemo::test::TestBinDir() / "host-comdemo").string(), {"-RegServer"}), 0); }
    void TearDown() override {
        for (pid_t pid : vemo::test::ProgramsOfRoot("host-comdemo"))
            ADD_FAILURE() << "server " << pid << " left running", kill(pid, SIGKILL);
    }
    // Ends a server that published its object (the publication holds it).
    static void EndServer(DWORD pid) {
        kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(vemo::test::ProcessEndsWithin(static_cast<pid_t>(pid), 5000));
    }
};

// The server fires to a sink of this process (served while this thread waits in the very call
// that fires) and to one of host-comcall (idle in its hold, reached through its message loop's
// wait); a sink withdrawn gets no more, a client that died is skipped without a hang.
TEST_F(TwoWay, EventsReachTheSinksOfTwoClients) {
    IDispatch* demo = MakeDemo();
    ASSERT_NE(demo, nullptr);
    const DWORD server = vemo::platform::com::RemoteProcessId(demo);
    ASSERT_EQ(Call(demo, kPublish), S_OK);

    HRESULT hr = S_OK;
    IConnectionPoint* none = PointOf(demo, IID_IDispatch, &hr);
    EXPECT_EQ(hr, CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);
    IConnectionPoint* point = PointOf(demo, kEvents, &hr);
    ASSERT_EQ(hr, S_OK);
    Mine sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_GT(sink.refs, 1u);  // the server holds it

    ChildProcess other("host-comcall", {"--active", "--events", kEventsId, "--until-events", "2", "--hold-ms", "30000", kDemoId});
    EXPECT_EQ(Line(other), "advised hr=0x00000000");
    ASSERT_EQ(CallText(demo, kFire, L"第一"), S_OK);
    ASSERT_EQ(CallText(demo, kFire, L"second"), S_OK);
    EXPECT_EQ(sink.texts, (std::vector<std::wstring>{L"1:第一", L"1:second"}));
    EXPECT_EQ(sink.threads, (std::vector<DWORD>{GetCurrentThreadId(), GetCurrentThreadId()}));
    EXPECT_EQ(Line(other), "event 1 第一");
    EXPECT_EQ(Line(other), "event 1 second");
    EXPECT_EQ(other.Wait(), 0);

    // A client killed while advised: the next event reaches the living sink at once.
    ChildProcess dying("host-comcall", {"--active", "--events", kEventsId, "--hold-ms", "60000", kDemoId});
    EXPECT_EQ(Line(dying), "advised hr=0x00000000");
    dying.Kill();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(CallText(demo, kFire, L"after"), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(sink.texts.back(), L"1:after");

    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_TRUE(BackToOne(sink));  // the server let the sink go
    ASSERT_EQ(CallText(demo, kFire, L"unheard"), S_OK);
    EXPECT_EQ(sink.texts.size(), 3u);
    point->Release();
    demo->Release();
    EndServer(server);
}

// A sink of this process that keeps the number of each Tick event (event 2) and the thread it
// came on; `arrived` says some came (one wait may serve several).
class Ticker final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kEvents)
                   ? static_cast<IDispatch*>(this)
                   : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        LONG index = 0;
        if (id == 2 && params && params->cArgs == 2 && vemo::platform::com::ArgInt(params->rgvarg[1], &index)) {
            ticks.push_back(index);
            threads.push_back(GetCurrentThreadId());
        }
        SetEvent(arrived);
        return S_OK;
    }

    std::atomic<ULONG> refs{1};
    std::vector<LONG> ticks;
    std::vector<DWORD> threads;
    HANDLE arrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

// Events fired back to back, each as soon as the sinks answered the one before, while this
// thread waits for them, calls the server between its waits, or is in such a call, and while
// host-comcall holds its sink in a wait of its own: every event reaches both sinks once, in
// order, this process's on this thread.
TEST_F(TwoWay, EventsFiredBackToBackAllArriveOnceInOrder) {
    IDispatch* demo = MakeDemo();
    ASSERT_NE(demo, nullptr);
    const DWORD server = vemo::platform::com::RemoteProcessId(demo);
    ASSERT_EQ(Call(demo, kPublish), S_OK);
    HRESULT hr = S_OK;
    IConnectionPoint* point = PointOf(demo, kEvents, &hr);
    ASSERT_EQ(hr, S_OK);
    Ticker sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    constexpr LONG kCount = 3000;
    ChildProcess other("host-comcall", {"--active", "--events", kEventsId, "--until-events", std::to_string(kCount),
                                        "--hold-ms", "60000", kDemoId});
    EXPECT_EQ(Line(other), "advised hr=0x00000000");
    // Its lines are read as they come (a full pipe would stop its sink, and with it the ticks).
    std::vector<LONG> otherTicks;
    std::thread reader([&other, &otherTicks] {
        std::string line;
        while (static_cast<LONG>(otherTicks.size()) < kCount && other.ReadLine(&line)) {
            if (line.rfind("event 2 ", 0) == 0) otherTicks.push_back(std::strtol(line.c_str() + 8, nullptr, 10));
        }
    });

    ASSERT_EQ(Call(demo, kTicks, {vemo::platform::com::IntVariant(kCount), vemo::platform::com::IntVariant(0)}), S_OK);
    bool stalled = false;
    for (int round = 0; static_cast<LONG>(sink.ticks.size()) < kCount && !stalled; ++round) {
        if (round % 8 == 7) {
            // A call of this thread while the ticks go on: the ones that come meanwhile are
            // served in its wait.
            std::wstring answer;
            EXPECT_EQ(CallText(demo, kEcho, L"between", &answer), S_OK);
            EXPECT_EQ(answer, L"between");
            continue;
        }
        DWORD index = 0;
        stalled = CoWaitForMultipleHandles(0, 10000, 1, &sink.arrived, &index) != S_OK;
    }
    EXPECT_FALSE(stalled) << "no event came for 10 s after " << sink.ticks.size() << " of " << kCount;
    if (stalled) other.Kill();
    reader.join();
    std::vector<LONG> all(kCount);
    for (LONG i = 0; i < kCount; ++i) all[i] = i + 1;
    EXPECT_EQ(sink.ticks, all);
    EXPECT_EQ(sink.threads, std::vector<DWORD>(sink.ticks.size(), GetCurrentThreadId()));
    EXPECT_EQ(otherTicks, all);
    EXPECT_EQ(other.Wait(), 0);

    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    point->Release();
    demo->Release();
    EndServer(server);
}

// An object passed as an argument is called by the server on the thread that passed it, while
// that thread waits in its call; its own call into the server meanwhile is served (the server's
// main thread waits for the object's answer). Its references go with the call, or, held by the
// server, with the server's end; an object of a client that died answers RPC_E_DISCONNECTED.
TEST_F(TwoWay, AnObjectOfTheCallerIsCalledBackAndReleased) {
    IDispatch* demo = MakeDemo();
    ASSERT_NE(demo, nullptr);
    const DWORD server = vemo::platform::com::RemoteProcessId(demo);
    Mine mine;
    mine.server = demo;
    VARIANT arg = TextVariant(L"abc");
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Call(demo, kCallBack, {vemo::platform::com::LentObjectVariant(&mine), arg}, &result), S_OK);
    std::wstring answer;
    ASSERT_TRUE(vemo::platform::com::ArgText(result, &answer));
    EXPECT_EQ(answer, L"mine:abc/re-entered abc");
    EXPECT_EQ(mine.texts, std::vector<std::wstring>{L"0:abc"});
    EXPECT_EQ(mine.threads, std::vector<DWORD>{GetCurrentThreadId()});
    EXPECT_EQ(mine.refs, 1u);  // released before the call's answer came
    VariantClear(&result);
    VariantClear(&arg);

    // Kept by the server, called later, let go when the server dies.
    mine.server = nullptr;
    ASSERT_EQ(Call(demo, kKeep, {vemo::platform::com::LentObjectVariant(&mine)}), S_OK);
    EXPECT_EQ(mine.refs, 2u);
    EXPECT_EQ(CallText(demo, kCallKept, L"later", &answer), S_OK);
    EXPECT_EQ(answer, L"mine:later");
    ASSERT_EQ(Call(demo, kPublish), S_OK);
    EndServer(server);
    EXPECT_TRUE(BackToOne(mine));
    EXPECT_EQ(Call(demo, kPid), RPC_E_DISCONNECTED);
    demo->Release();

    // The other way: a client that dies holding nothing but its object in the server.
    IDispatch* second = MakeDemo();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Call(second, kPublish), S_OK);
    ChildProcess client("host-comcall", {"--active", "--hold-ms", "60000", kDemoId, "Keep(obj:)", "CallKept(s:x)"});
    EXPECT_EQ(Line(client), "Keep hr=0x00000000 ret= out=");
    EXPECT_EQ(Line(client), "called 0 x");
    EXPECT_EQ(Line(client), "CallKept hr=0x00000000 ret=comcall x out=");
    EXPECT_EQ(CallText(second, kCallKept, L"from here", &answer), S_OK);
    EXPECT_EQ(answer, L"comcall from here");
    EXPECT_EQ(Line(client), "called 0 from here");
    client.Kill();
    EXPECT_EQ(CallText(second, kCallKept, L"gone"), RPC_E_DISCONNECTED);
    const DWORD secondServer = vemo::platform::com::RemoteProcessId(second);
    second->Release();
    EndServer(secondServer);
}

// A dialog template of one blank dialog (no items).
std::vector<WORD> BlankDialog() {
    std::vector<WORD> w(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* t = reinterpret_cast<DLGTEMPLATE*>(w.data());
    t->style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    t->cx = 120;
    t->cy = 60;
    w.insert(w.end(), {0, 0, 0});  // no menu, the dialog class, no title
    return w;
}

std::atomic<COLORREF> g_paint{RGB(255, 0, 0)};
std::atomic<HWND> g_dialog{nullptr};
std::atomic<int> g_boxAnswer{-1};
std::atomic<bool> g_callReturned{false};
constexpr UINT kStartCall = WM_APP + 1;

// The dialog fills itself with g_paint; once shown it calls ShowBox (which waits in the server
// until another call reaches the server) and ends with the box's answer.
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_dialog = dialog;
            PostMessageW(dialog, kStartCall, 0, 0);
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(dialog, &ps);
            RECT all;
            GetClientRect(dialog, &all);
            HBRUSH brush = CreateSolidBrush(g_paint);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            EndPaint(dialog, &ps);
            return TRUE;
        }
        case kStartCall: {
            IDispatch* demo = MakeDemo();
            const INT_PTR answer = demo && CallText(demo, kShowBox, L"请稍候") == S_OK ? 0 : -1;
            g_callReturned = true;
            if (demo) demo->Release();
            EndDialog(dialog, answer);
            return TRUE;
        }
        default: return FALSE;
    }
}

// While the dialog's call waits in the server, the dialog paints what it is asked to and
// answers messages sent to it from another thread; its call then returns as usual.
TEST_F(TwoWay, AModalDialogPaintsWhileItsCallWaits) {
    setenv("VEMO_HEADLESS", "1", 1);
    std::thread ui([] {
        std::vector<WORD> t = BlankDialog();
        g_boxAnswer = static_cast<int>(
            DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, DialogProc, 0));
    });
    const auto marker = vemo::test::Root() / "comdemo-box";
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the dialog's call never reached the server";
    HWND dialog = g_dialog;
    ASSERT_NE(dialog, nullptr);

    // The call waits; the dialog repaints in a new colour and answers a sent message.
    EXPECT_FALSE(g_callReturned);
    g_paint = RGB(0, 128, 255);
    InvalidateRect(dialog, nullptr, TRUE);
    HDC dc = GetDC(dialog);
    COLORREF seen = CLR_INVALID;
    for (int i = 0; i < 500 && (seen = GetPixel(dc, 10, 10)) != RGB(0, 128, 255); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ReleaseDC(dialog, dc);
    EXPECT_EQ(seen, RGB(0, 128, 255));
    EXPECT_EQ(SendMessageW(dialog, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"还在等")), TRUE);
    wchar_t title[32] = {};
    GetWindowTextW(dialog, title, 32);
    EXPECT_EQ(std::wstring(title), L"还在等");
    EXPECT_FALSE(g_callReturned);

    // Another call reaches the server: the box closes, the dialog's call returns.
    IDispatch* demo = MakeDemo();
    ASSERT_NE(demo, nullptr);
    const DWORD server = vemo::platform::com::RemoteProcessId(demo);
    EXPECT_EQ(CallText(demo, kEcho, L"inside"), S_OK);
    ui.join();
    EXPECT_TRUE(g_callReturned);
    EXPECT_EQ(g_boxAnswer, 0);
    demo->Release();
    EXPECT_TRUE(vemo::test::ProcessEndsWithin(static_cast<pid_t>(server), 5000));
}

}  // namespace
