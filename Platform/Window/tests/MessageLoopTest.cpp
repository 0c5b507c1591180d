// Window objects with message maps, the message loop, the module, hidden dialogs.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/Window/WindowImpl.h"

namespace {

// A hidden notification window as the servers use it: one posted message, in order.
class CNotifyWnd : public CWindowImpl<CNotifyWnd> {
public:
    DECLARE_WND_CLASS(L"CTestNotifyWnd")

    BEGIN_MSG_MAP(CNotifyWnd)
        MESSAGE_HANDLER(WM_USER + 10001, OnPostedNotify)
        MESSAGE_RANGE_HANDLER(WM_APP, WM_APP + 9, OnRange)
        MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
        COMMAND_ID_HANDLER(IDOK, OnOk)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    LRESULT OnPostedNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        // Takes ownership of the int the sender allocated with new, so it is freed when the
        // handler returns. A zero lParam gives a null pointer and is recorded as -1.
        std::unique_ptr<int> payload(reinterpret_cast<int*>(lParam));
        kinds.push_back(static_cast<int>(wParam));
        values.push_back(payload ? *payload : -1);
        return 1;
    }
    // The map passes only WM_APP to WM_APP + 9 here, so the result is 0 to 9.
    LRESULT OnRange(UINT uMsg, WPARAM, LPARAM, BOOL&) { return uMsg - WM_APP; }
    LRESULT OnSetText(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        ++setTexts;
        bHandled = FALSE;  // the default procedure still stores the text
        return 0;
    }
    // Packs both halves of wParam into one result: the code is the high word and the id the low
    // word, so code 2 with IDOK (1) gives 2 * 1000 + 1 = 2001.
    LRESULT OnOk(WORD code, WORD id, HWND, BOOL&) { return code * 1000 + id; }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        destroyed = true;
        bHandled = FALSE;
        return 0;
    }
    // Keeps the handle from the argument, because m_hWnd is already null when the test looks after
    // DestroyWindow.
    void OnFinalMessage(HWND h) override { finalFor = h; }

    std::vector<int> kinds, values;
    int setTexts = 0;
    bool destroyed = false;
    HWND finalFor = nullptr;
};

TEST(WindowImpl, MessageMapHandlersAndTheDefaultProcedure) {
    CNotifyWnd w;
    HWND h = w.Create(nullptr, CWindow::rcDefault, L"CNotifyWnd", WS_POPUP, WS_EX_NOACTIVATE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(w.m_hWnd, h);
    EXPECT_EQ(FindWindowW(L"CTestNotifyWnd", L"CNotifyWnd"), h);
    EXPECT_FALSE(w.IsWindowVisible());
    EXPECT_EQ(w.GetExStyle(), static_cast<DWORD>(WS_EX_NOACTIVATE));

    // Ownership of each int goes along with its message; OnPostedNotify has to run once per
    // message to free it.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.PostMessage(WM_USER + 10001, 64 + i, reinterpret_cast<LPARAM>(new int(i))));
    // The null window filter takes every message of this thread, and each must return the 1 of
    // OnPostedNotify, so a stray message in the queue would fail the check too.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) EXPECT_EQ(DispatchMessageW(&msg), 1);
    EXPECT_EQ(w.kinds, (std::vector<int>{64, 65, 66}));
    EXPECT_EQ(w.values, (std::vector<int>{0, 1, 2}));

    EXPECT_EQ(w.SendMessage(WM_APP + 3), 3);
    EXPECT_EQ(w.SendMessage(WM_COMMAND, MAKELONG(IDOK, 2), 0), 2001);
    EXPECT_EQ(w.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, 0), 0), 0);  // not in the map
    // The text travels as WM_SETTEXT: OnSetText counts it, then clears bHandled so that the text
    // can be read back below.
    EXPECT_TRUE(w.SetWindowText(L"renamed"));
    EXPECT_EQ(w.setTexts, 1);
    wchar_t buf[16];
    w.GetWindowText(buf, 16);
    EXPECT_EQ(std::wstring(buf), L"renamed");

    w.DestroyWindow();
    EXPECT_TRUE(w.destroyed);
    EXPECT_EQ(w.finalFor, h);
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(h));
}

class CounterIdle : public CIdleHandler {
public:
    BOOL OnIdle() override {
        ++calls;
        return FALSE;
    }
    int calls = 0;
};

class EatFilter : public CMessageFilter {
public:
    // TRUE ends the handling of the message before dispatch, which is why WM_USER + 1 is missing
    // from g_dispatched.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message != WM_USER + 1) return FALSE;
        ++eaten;
        return TRUE;
    }
    int eaten = 0;
};

std::vector<UINT> g_dispatched;
LRESULT CALLBACK LoopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Messages below WM_USER, among them those sent during creation, go to the default procedure;
    // answering 0 to WM_NCCREATE would make CreateWindowExW fail.
    if (m >= WM_USER) {
        g_dispatched.push_back(m);
        // The wParam of the message becomes the exit code that Run returns, 7 in the test.
        if (m == WM_USER + 3) PostQuitMessage(static_cast<int>(w));
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

TEST(MessageLoop, IdleHandlersFiltersAndTheExitCode) {
    CAppModule module;
    ASSERT_EQ(module.Init(nullptr, reinterpret_cast<HINSTANCE>(0x400000)), S_OK);
    EXPECT_EQ(vemo::platform::window::ModuleInstance(), reinterpret_cast<HINSTANCE>(0x400000));
    CMessageLoop loop;
    EXPECT_TRUE(module.AddMessageLoop(&loop));
    CMessageLoop other;
    EXPECT_FALSE(module.AddMessageLoop(&other));  // one loop per thread
    EXPECT_EQ(module.GetMessageLoop(), &loop);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = LoopProc;
    wc.lpszClassName = L"LoopWnd";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // A message-only window is never shown, so no painting or input mixes with the posted
    // messages.
    HWND h = CreateWindowExW(0, L"LoopWnd", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

    CounterIdle idle;
    EatFilter filter;
    loop.AddIdleHandler(&idle);
    loop.AddMessageFilter(&filter);
    // Idle when the queue empties: first at the start, then after each message.
    struct Poster : CIdleHandler {
        HWND h;
        int step = 0;
        BOOL OnIdle() override {
            // Turn one posts two messages: the filter eats the first and LoopProc records the
            // second. The queue is then empty, so turn two posts WM_USER + 3 with 7, which quits
            // the loop before a third turn.
            switch (step++) {
                case 0: PostMessageW(h, WM_USER + 1, 0, 0); PostMessageW(h, WM_USER + 2, 0, 0); break;
                case 1: PostMessageW(h, WM_USER + 3, 7, 0); break;
                default: break;
            }
            return FALSE;
        }
    } poster;
    poster.h = h;
    loop.AddIdleHandler(&poster);
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_EQ(filter.eaten, 1);
    EXPECT_EQ(g_dispatched, (std::vector<UINT>{WM_USER + 2, WM_USER + 3}));
    // Once at the start, once after the two posted messages were handled.
    EXPECT_EQ(idle.calls, 2);

    EXPECT_TRUE(loop.RemoveIdleHandler(&idle));
    EXPECT_FALSE(loop.RemoveIdleHandler(&idle));
    EXPECT_TRUE(module.RemoveMessageLoop());
    EXPECT_EQ(module.GetMessageLoop(), nullptr);
    DestroyWindow(h);
    module.Term();
}

// The hidden record-compare dialog of the web-access program: hides itself, ticks every
// 50 ms and ends its timer on the second tick.
std::atomic<ULONGLONG> g_now{5000};

class CCompareDlg : public CDialogImpl<CCompareDlg> {
public:
    // CDialogImpl reads the id of the dialog template from this name.
    enum { IDD = 129 };

    BEGIN_MSG_MAP(CCompareDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
        initParam = lParam;
        ShowWindow(SW_HIDE);
        SetTimer(1, 50);
        return TRUE;
    }
    LRESULT OnTimer(UINT, WPARAM id, LPARAM, BOOL&) {
        // The id is tested first, so other timers do not raise the count, and the equality lets
        // the quit message be posted only once.
        if (id == 1 && ++ticks == 2) {
            KillTimer(1);
            PostQuitMessage(3);
        }
        return 0;
    }
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&) {
        DestroyWindow();
        return 0;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
        destroyed = true;
        return 0;
    }

    LPARAM initParam = 0;
    int ticks = 0;
    bool destroyed = false;
};

TEST(Dialog, HiddenDialogWithATimerInTheMessageLoop) {
    vemo::platform::window::SetClockForTests([] { return g_now.load(); });
    CCompareDlg dlg;
    HWND h = dlg.Create(nullptr, 42);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(dlg.m_hWnd, h);
    // WM_INITDIALOG is handled inside Create, so its lParam is already stored here.
    EXPECT_EQ(dlg.initParam, 42);
    EXPECT_FALSE(dlg.IsWindowVisible());
    wchar_t cls[16];
    GetClassNameW(h, cls, 16);
    EXPECT_EQ(std::wstring(cls), L"#32770");
    HICON icon = LoadIconW(reinterpret_cast<HINSTANCE>(0x400000), MAKEINTRESOURCEW(128));
    EXPECT_EQ(dlg.SetIcon(icon, TRUE), nullptr);
    EXPECT_EQ(dlg.GetIcon(TRUE), icon);

    // Each idle turn moves the clock by one period.
    struct ClockIdle : CIdleHandler {
        BOOL OnIdle() override {
            // The time must move before ClockAdvanced is called, since the installed clock reads
            // g_now. From 5000 it goes to 5050 and 5100, one 50 ms period for each of the two
            // ticks.
            g_now += 50;
            vemo::platform::window::ClockAdvanced();
            return FALSE;
        }
    } clock;
    CMessageLoop loop;
    loop.AddIdleHandler(&clock);
    EXPECT_EQ(loop.Run(), 3);
    EXPECT_EQ(dlg.ticks, 2);

    // Closing a dialog goes through IDCANCEL.
    SendMessageW(h, WM_CLOSE, 0, 0);
    // The default dialog handling of WM_CLOSE posts IDCANCEL instead of sending it, so the queue
    // has to be drained before OnCancel destroys the window.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_TRUE(dlg.destroyed);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(h));
    // Takes out the clock lambda installed at the start, so that it does not stay in force after
    // this test.
    vemo::platform::window::SetClockForTests(nullptr);
}

}  // namespace
