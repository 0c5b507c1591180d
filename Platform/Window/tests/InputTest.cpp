// The input model, headless: routing, hit tests and WM_SETCURSOR, activation on clicks,
// double clicks, capture, leave tracking, disabled windows, the order of the queue's stages,
// keys and characters, moving and sizing by the frame, hover, the dialog manager's keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "Platform/System/SysInfo.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace vw = vemo::platform::window;

namespace {

// Checks the window layer's input handling by injecting mouse and key events, pumping the thread's
// queue and comparing what the windows received. The window procedure shared by most test windows
// appends each message of a chosen set to one global log, and the tests clear that log just before
// the step they examine. Two more globals steer that procedure: a forced hit-test answer and a
// minimum track size. The fixture replaces the clock with a counter the tests advance by hand, so
// double clicks, timers and hover need no real waiting. Injected input shows up in the log only
// after a pump, so the order is clear, inject, pump, compare.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
// Real hit-test codes are small numbers from -2 upwards, so -100 cannot be mistaken for one.
LRESULT g_hit = -100;  // -100: the default hit test
// Given to windows that use Proc through WM_GETMINMAXINFO. SetUp does not reset it, so a test that
// changes it must put it back to 0,0.
POINT g_minTrack{0, 0};

// The tests compare whole message sequences, so a message added here appears in the expected lists
// of each test that provokes it. Messages outside the list, such as WM_GETMINMAXINFO, are handled
// but leave no trace.
const std::vector<UINT> kRecorded = {WM_NCHITTEST,   WM_SETCURSOR,   WM_MOUSEACTIVATE, WM_ACTIVATE,     WM_NCACTIVATE,
                                     WM_ACTIVATEAPP, WM_SETFOCUS,    WM_KILLFOCUS,     WM_MOUSEMOVE,    WM_LBUTTONDOWN,
                                     WM_LBUTTONUP,   WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,    WM_MOUSEWHEEL,
                                     WM_CAPTURECHANGED, WM_MOUSELEAVE, WM_KEYDOWN,     WM_KEYUP,        WM_CHAR,
                                     WM_IME_CHAR,    WM_COMMAND,     WM_USER,          WM_PAINT,        WM_TIMER,
                                     WM_SYSKEYDOWN,  WM_MOUSEHOVER};

// Records first and answers afterwards, so a message sent from inside DefWindowProcW lands in the
// log after the one that caused it. WM_IME_CHAR followed by its WM_CHAR is an example.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (std::find(kRecorded.begin(), kRecorded.end(), m) != kRecorded.end()) g_seen.push_back({h, m, w, l});
    // With a forced answer such as HTCAPTION, every point of the window counts as caption,
    // whatever its styles would give.
    if (m == WM_NCHITTEST && g_hit != -100) return g_hit;
    if (m == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = g_minTrack;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Gives the class the shared Proc and the I-beam cursor, which the first test expects to see set
// by WM_SETCURSOR. The style decides whether the class asks for double clicks.
void Register(LPCWSTR name, UINT style) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = Proc;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

// Runs until the queue is empty, including messages that the dispatched ones post.
// TranslateMessage is needed for WM_CHAR: without it the key tests would see only key downs and
// ups.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Keeps the order of arrival but drops the interleaving with other windows, so a test can state
// one sequence per window even when activation passes between two of them.
std::vector<UINT> MessagesOf(HWND h) {
    std::vector<UINT> out;
    for (const Seen& s : g_seen) {
        if (s.hwnd == h) out.push_back(s.msg);
    }
    return out;
}

// Moves to the point before pressing, so the log may hold a WM_MOUSEMOVE and its hit test as well
// as the button messages. Tests that need an exact sequence inject the button alone.
void Click(POINT p, vw::MouseButton b = vw::MouseButton::Left) {
    vw::InjectMouseMove(p);
    vw::InjectMouseButton(p, b, true);
    vw::InjectMouseButton(p, b, false);
}

class InputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Register(L"InputPlain", 0);
        Register(L"InputDbl", CS_DBLCLKS);
    }
    // Each test starts at the same time with an empty log and the default hit test. The clock
    // function captures this fixture object, so it must not outlive it.
    void SetUp() override {
        m_now = 1000000;
        vw::SetClockForTests([this] { return m_now.load(); });
        g_seen.clear();
        g_hit = -100;
    }
    // Windows go first and their last messages are pumped while the test clock is still in place.
    // The clock is then taken away, because the function holds a pointer to a fixture about to be
    // destroyed.
    void TearDown() override {
        for (HWND h : m_windows) DestroyWindow(h);
        Pump();
        vw::SetClockForTests(nullptr);
    }
    // Creates an unowned window and leaves its destruction to TearDown. The default SW_SHOW also
    // activates it, so the last window made this way holds the focus; SW_SHOWNOACTIVATE leaves the
    // activation where it was.
    HWND Top(LPCWSTR cls, int x, int y, int w, int h, DWORD style = WS_POPUP, int show = SW_SHOW) {
        HWND hwnd = CreateWindowExW(0, cls, L"", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(hwnd, show);
        m_windows.push_back(hwnd);
        return hwnd;
    }
    // Changes only the number the clock returns and dispatches nothing. Time has a visible effect
    // once the queue is read again.
    void Advance(ULONGLONG ms) { m_now += ms; }

    std::atomic<ULONGLONG> m_now{0};
    std::vector<HWND> m_windows;
};

}  // namespace

TEST_F(InputTest, AClickIntoAnInactiveWindowActivatesItAfterHitTestAndBeforeTheCursor) {
    HWND a = Top(L"InputPlain", 0, 0, 100, 100);
    HWND b = Top(L"InputPlain", 200, 0, 100, 100, WS_POPUP, SW_SHOWNOACTIVATE);
    Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    g_seen.clear();
    // The button is injected without a move, so the sequence below starts with the hit test for
    // the press itself.
    vw::InjectMouseButton(POINT{250, 40}, vw::MouseButton::Left, true);
    Pump();
    EXPECT_EQ(MessagesOf(b), (std::vector<UINT>{WM_NCHITTEST, WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE,
                                                 WM_SETFOCUS, WM_SETCURSOR, WM_LBUTTONDOWN}));
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}));
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetForegroundWindow(), b);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));  // the class cursor
    // The press is the last message logged for either window, so back() is WM_LBUTTONDOWN. The
    // popup has no frame and starts at 200,0, hence screen 250,40 becomes client 50,40.
    const Seen& down = g_seen.back();
    EXPECT_EQ(GET_X_LPARAM(down.lParam), 50);  // client coordinates
    EXPECT_EQ(GET_Y_LPARAM(down.lParam), 40);
    EXPECT_EQ(down.wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));

    // In the active window: hit test and cursor before every mouse message, no activation.
    g_seen.clear();
    vw::InjectMouseButton(POINT{250, 40}, vw::MouseButton::Left, false);
    vw::InjectMouseMove(POINT{251, 41});
    Pump();
    EXPECT_EQ(MessagesOf(b), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP, WM_NCHITTEST, WM_SETCURSOR,
                                                 WM_MOUSEMOVE}));
}

// A modal window's end: the active owned window destroyed gives the activation back to its
// owner (enabled again before), so keys and the next commands reach the owner; a disabled
// owner is not activated, and destroying an inactive window leaves the activation alone.
TEST_F(InputTest, DestroyingTheActiveOwnedWindowActivatesItsOwner) {
    HWND owner = Top(L"InputPlain", 0, 0, 100, 100);
    HWND other = Top(L"InputPlain", 300, 0, 100, 100, WS_POPUP, SW_SHOWNOACTIVATE);
    // The first pass enables the owner before the modal window goes, the second leaves it disabled
    // and expects no active window at all.
    for (bool enabledAgain : {true, false}) {
        HWND modal = CreateWindowExW(0, L"InputPlain", L"", WS_POPUP, 100, 0, 100, 100, owner, nullptr, nullptr, nullptr);
        EnableWindow(owner, FALSE);
        ShowWindow(modal, SW_SHOW);
        Pump();
        ASSERT_EQ(GetActiveWindow(), modal);
        if (enabledAgain) EnableWindow(owner, TRUE);
        g_seen.clear();
        DestroyWindow(modal);
        Pump();
        EXPECT_EQ(GetActiveWindow(), enabledAgain ? owner : nullptr);
        if (enabledAgain) EXPECT_EQ(GetFocus(), owner);
    }
    // The second pass left the owner disabled and nothing active. Both are restored so that the
    // last check can tell an untouched activation from a missing one.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
    // Owned by the other window and never activated: if destroying it handed on the activation
    // regardless, the other window would become active instead of the owner.
    HWND idle = CreateWindowExW(0, L"InputPlain", L"", WS_POPUP, 100, 0, 100, 100, other, nullptr, nullptr, nullptr);
    ShowWindow(idle, SW_SHOWNOACTIVATE);
    DestroyWindow(idle);
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskAndWithinTimeAndDistance) {
    HWND dbl = Top(L"InputDbl", 0, 200, 100, 100);
    HWND plain = Top(L"InputPlain", 200, 200, 100, 100);
    struct Case {
        HWND hwnd;
        POINT second;
        ULONGLONG after;
        UINT want;
    };
    // The first click is at 10,210 for the double-click class. A second one 2 pixels away in each
    // direction after 499 ms still pairs with it; 501 ms on the same spot, or 3 pixels away after
    // 10 ms, gives a plain press. The other class gets a plain press even at once.
    const std::vector<Case> cases = {
        {dbl, {12, 212}, 499, WM_LBUTTONDBLCLK}, {dbl, {10, 210}, 501, WM_LBUTTONDOWN},
        {dbl, {13, 210}, 10, WM_LBUTTONDOWN},    {plain, {210, 210}, 10, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        const POINT first = c.hwnd == dbl ? POINT{10, 210} : POINT{210, 210};
        // Separates the cases: without the pause, this first click could pair with the last click
        // of the case before.
        Advance(1000);
        Click(first);
        Pump();
        Advance(c.after);
        // Only the second click stays in the log. It holds a single press, so finding
        // WM_LBUTTONDOWN also means that no double click was reported for it.
        g_seen.clear();
        Click(c.second);
        Pump();
        auto got = MessagesOf(c.hwnd);
        EXPECT_NE(std::find(got.begin(), got.end(), c.want), got.end()) << c.second.x << " after " << c.after;
    }
}

TEST_F(InputTest, CaptureTakesTheMouseOutsideTheWindowWithSignedCoordinates) {
    HWND a = Top(L"InputPlain", 400, 400, 100, 100);
    HWND other = Top(L"InputPlain", 0, 400, 100, 100);
    Pump();
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    g_seen.clear();
    vw::InjectMouseMove(POINT{50, 390});  // left of and above the window, over another
    Pump();
    EXPECT_TRUE(MessagesOf(other).empty());
    ASSERT_EQ(MessagesOf(a), (std::vector<UINT>{WM_MOUSEMOVE}));  // no hit test under capture
    // 50 - 400 = -350 and 390 - 400 = -10. GET_X_LPARAM sign-extends the 16-bit half; LOWORD would
    // read the same bits as 65186.
    EXPECT_EQ(GET_X_LPARAM(g_seen.back().lParam), -350);
    EXPECT_EQ(GET_Y_LPARAM(g_seen.back().lParam), -10);
    g_seen.clear();
    EXPECT_TRUE(ReleaseCapture());
    // No pump comes before this check: WM_CAPTURECHANGED is sent from inside ReleaseCapture, not
    // queued.
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_CAPTURECHANGED}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, LeaveIsReportedOnceAndDisabledWindowsGetNoInput) {
    HWND a = Top(L"InputPlain", 600, 0, 100, 100);
    HWND b = Top(L"InputPlain", 800, 0, 100, 100);
    // Puts the mouse inside the window before tracking is asked for, so that the next move is a
    // real leave.
    vw::InjectMouseMove(POINT{650, 50});
    Pump();
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, a, 0};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    g_seen.clear();
    vw::InjectMouseMove(POINT{850, 50});
    Pump();
    // A second move outside the tracked window: the request was used up by the first leave, so the
    // count stays at one.
    vw::InjectMouseMove(POINT{860, 50});
    Pump();
    auto got = MessagesOf(a);
    EXPECT_EQ(std::count(got.begin(), got.end(), static_cast<UINT>(WM_MOUSELEAVE)), 1);

    EnableWindow(b, FALSE);  // it had the focus: WM_KILLFOCUS
    EXPECT_EQ(GetFocus(), nullptr);
    g_seen.clear();
    Click(POINT{870, 50});
    vw::InjectMouseWheel(POINT{870, 50}, -120);
    Pump();
    // Not even a hit test arrives while the window is disabled, for the clicks as for the wheel.
    EXPECT_TRUE(MessagesOf(b).empty());
    EnableWindow(b, TRUE);
    Click(POINT{870, 50});
    Pump();
    EXPECT_FALSE(MessagesOf(b).empty());
}

// The work is set up in exactly the reverse of the expected order, timer first and posted message
// last, so the result cannot come from the order of arrival.
TEST_F(InputTest, PostedThenInputThenPaintThenTimers) {
    HWND a = Top(L"InputPlain", 0, 600, 100, 100);
    Pump();
    SetTimer(a, 7, 10, nullptr);
    // The timer's period is 10 ms, so at 20 ms it is already due when the loop starts and still
    // has to wait for the other stages.
    Advance(20);
    InvalidateRect(a, nullptr, FALSE);
    vw::InjectMouseMove(POINT{10, 610});
    vw::InjectMouseMove(POINT{11, 611});  // coalesced with the one before
    PostMessageW(a, WM_USER, 0, 0);
    DWORD status = GetQueueStatus(QS_ALLINPUT);
    EXPECT_NE(HIWORD(status) & QS_MOUSEMOVE, 0u);
    EXPECT_NE(HIWORD(status) & QS_POSTMESSAGE, 0u);
    std::vector<UINT> order;
    MSG msg;
    // Four turns suffice because the two moves come out as one. Each message is dispatched, since
    // WM_PAINT would be returned again for as long as the window's update region is not validated.
    for (int i = 0; i < 4 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    KillTimer(a, 7);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(InputTest, QuitInsideANestedLoopReachesTheOuterLoop) {
    HWND a = Top(L"InputPlain", 0, 800, 50, 50);
    Pump();
    PostMessageW(a, WM_USER, 0, 0);
    MSG msg;
    int outerQuit = -1;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_USER) {
            // A modal loop that ends on WM_QUIT posts it again for the loop around it.
            PostQuitMessage(42);
            MSG inner;
            while (GetMessageW(&inner, nullptr, 0, 0)) DispatchMessageW(&inner);
            // GetMessageW removes the WM_QUIT it answers 0 for, so without this post the outer
            // loop would wait on an empty queue. The exit code travels in wParam: 42 from the
            // inner message goes into the new one.
            PostQuitMessage(static_cast<int>(inner.wParam));
            continue;
        }
        DispatchMessageW(&msg);
    }
    // The message that ended the loop is still in msg, and it is the reposted WM_QUIT.
    outerQuit = static_cast<int>(msg.wParam);
    EXPECT_EQ(outerQuit, 42);
}

TEST_F(InputTest, KeysCharactersInputMethodAndAccelerators) {
    HWND a = Top(L"InputPlain", 1000, 0, 100, 100);
    Pump();
    ASSERT_EQ(GetFocus(), a);
    g_seen.clear();
    vw::InjectKey('A', true);
    vw::InjectKey('A', false);
    vw::InjectKey(VK_CONTROL, true);
    vw::InjectKey('A', true);
    vw::InjectKey('A', false);
    vw::InjectKey(VK_CONTROL, false);
    vw::InjectImeChar(0x4E2D);
    vw::InjectImeChar(0x20000);
    Pump();
    std::vector<std::pair<UINT, WPARAM>> chars;
    for (const Seen& s : g_seen) {
        if (s.msg == WM_CHAR || s.msg == WM_IME_CHAR) chars.emplace_back(s.msg, s.wParam);
    }
    // A without Shift gives 'a'; with Ctrl it gives the control character 1, and the Ctrl key
    // alone gives none. Each input method character comes as WM_IME_CHAR and then, through
    // DefWindowProcW, as WM_CHAR. 0x20000, beyond 16 bits, stays one message with the whole code
    // point rather than two surrogates.
    EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{
                         {WM_CHAR, 'a'}, {WM_CHAR, 1}, {WM_IME_CHAR, 0x4E2D}, {WM_CHAR, 0x4E2D},
                         {WM_IME_CHAR, 0x20000}, {WM_CHAR, 0x20000}}));
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);

    // The program's accelerator table 128 holds Ctrl+A for 4001 (tests/accelerators.vrc).
    EXPECT_EQ(LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129)), nullptr);
    HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    ASSERT_NE(table, nullptr);
    g_seen.clear();
    vw::InjectKey(VK_CONTROL, true);
    vw::InjectKey('A', true);
    MSG msg;
    int translated = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Asked before dispatch: a translated key has already become a WM_COMMAND and must not
        // also reach the window as a key. The press of Ctrl alone matches no entry and is
        // dispatched, so the count ends at one.
        if (TranslateAcceleratorW(a, table, &msg)) {
            ++translated;
            continue;
        }
        DispatchMessageW(&msg);
    }
    // Released only after the loop, so that Ctrl still counts as held while the A is translated.
    vw::InjectKey('A', false);
    vw::InjectKey(VK_CONTROL, false);
    Pump();
    DestroyAcceleratorTable(table);
    EXPECT_EQ(translated, 1);
    auto it = std::find_if(g_seen.begin(), g_seen.end(), [](const Seen& s) { return s.msg == WM_COMMAND; });
    ASSERT_NE(it, g_seen.end());
    EXPECT_EQ(LOWORD(it->wParam), 4001);
    // A high word of 1 marks a command from an accelerator; a menu choice carries 0.
    EXPECT_EQ(HIWORD(it->wParam), 1);
}

TEST_F(InputTest, CaptionDragMovesAndBorderDragStopsAtTheMinimumTrackSize) {
    HWND a = Top(L"InputPlain", 100, 1000, 300, 200, WS_POPUP | WS_THICKFRAME);
    Pump();
    g_hit = HTCAPTION;
    // All three events are queued before the pump. From press to release the mouse goes 40 right
    // and 20 up, so the window goes from 100,1000 to 140,980. The last move alone would have given
    // 130,1020, which shows that the release point counts.
    vw::InjectMouseButton(POINT{200, 1050}, vw::MouseButton::Left, true);
    vw::InjectMouseMove(POINT{230, 1070});
    vw::InjectMouseButton(POINT{240, 1030}, vw::MouseButton::Left, false);
    Pump();
    RECT r{};
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 980);
    EXPECT_EQ(r.right - r.left, 300);

    // The bottom right corner dragged far up and left: the size stops at the minimum.
    g_hit = -100;
    g_minTrack = POINT{200, 150};
    // The default hit test is back, and 2 pixels inside the corner lies on the sizing frame.
    // Following the mouse, the window would shrink to about 12 by 12 pixels; the minimum from
    // WM_GETMINMAXINFO holds it at 200 by 150, with the left edge unmoved.
    vw::InjectMouseButton(POINT{r.right - 2, r.bottom - 2}, vw::MouseButton::Left, true);
    vw::InjectMouseMove(POINT{r.left + 10, r.top + 10});
    vw::InjectMouseButton(POINT{r.left + 10, r.top + 10}, vw::MouseButton::Left, false);
    Pump();
    RECT s{};
    GetWindowRect(a, &s);
    EXPECT_EQ(s.left, r.left);
    EXPECT_EQ(s.right - s.left, 200);
    EXPECT_EQ(s.bottom - s.top, 150);
    g_minTrack = POINT{0, 0};
}

TEST_F(InputTest, HoverIsReportedOnceAfterTheMouseRestsForTheHoverTime) {
    HWND a = Top(L"InputPlain", 1200, 0, 100, 100);
    vw::InjectMouseMove(POINT{1250, 50});
    Pump();
    TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER, a, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    g_seen.clear();
    // A move before the time is up starts it again.
    Advance(300);
    // Moving by a single pixel is enough. At the first check 600 ms have passed since tracking
    // began but only 300 since this move, so nothing is reported; 100 ms later the rest has lasted
    // 400 ms and the hover comes.
    vw::InjectMouseMove(POINT{1251, 50});
    Pump();
    Advance(300);
    // The tests' clock moves without any event, so the window layer is told of the new time before
    // the queue is pumped.
    vw::ClockAdvanced();
    Pump();
    const auto hovers = [a] {
        int n = 0;
        for (const Seen& s : g_seen) n += s.hwnd == a && s.msg == WM_MOUSEHOVER;
        return n;
    };
    EXPECT_EQ(hovers(), 0);
    Advance(100);
    vw::ClockAdvanced();
    Pump();
    ASSERT_EQ(hovers(), 1);
    // The reference points into g_seen and is read before the next pump, which may add entries and
    // move the storage.
    const Seen& hover = *std::find_if(g_seen.begin(), g_seen.end(), [](const Seen& s) { return s.msg == WM_MOUSEHOVER; });
    EXPECT_EQ(GET_X_LPARAM(hover.lParam), 51);
    EXPECT_EQ(GET_Y_LPARAM(hover.lParam), 50);
    // Reported once: tracking ends with it.
    Advance(1000);
    vw::ClockAdvanced();
    Pump();
    EXPECT_EQ(hovers(), 1);
}

namespace {

// Control ids of the dialog's WM_COMMAND messages, in order. SetUp leaves it alone; the test
// clears it before its first key.
std::vector<int> g_commands;

// Takes the place of the dialog's window procedure, so everything must go on to DefDlgProcW, which
// keeps the default button id that DM_SETDEFID and DM_GETDEFID work on.
LRESULT CALLBACK CommandsProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) g_commands.push_back(LOWORD(w));
    return DefDlgProcW(h, m, w, l);
}

// A push button's answer to WM_GETDLGCODE.
LRESULT CALLBACK ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // This answer is what lets Enter on the focused control choose that control; the other
    // controls use Proc and do not claim to be push buttons.
    if (m == WM_GETDLGCODE) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

// The dialog manager's keys: Tab and Shift+Tab through the tab stops (hidden and disabled
// ones skipped), Enter for the focused push button or else the default button, Escape for
// IDCANCEL; a control that wants every key keeps them.
TEST_F(InputTest, DialogKeysMoveTheFocusAndChooseTheButtons) {
    Register(L"InputButton", 0);
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ButtonProc;
        wc.lpszClassName = L"InputPushButton";
        RegisterClassExW(&wc);
    }
    HWND dlg = CreateDialogParamW(nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(dlg);
    m_windows.push_back(dlg);
    SetWindowLongPtrW(dlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CommandsProc));
    // The id serves twice: as the child's identifier, passed in the menu argument, and as its row,
    // 20 pixels per id, so the controls do not overlap.
    const auto child = [dlg](LPCWSTR cls, int id, DWORD style) {
        return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, id * 20, 50, 20, dlg,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    // Tab follows the order of creation. Of ids 10 to 14, 11 is disabled, 12 hidden and 13 no tab
    // stop, which leaves 10 and 14 as the whole round.
    HWND first = child(L"InputButton", 10, WS_TABSTOP);
    child(L"InputButton", 11, WS_TABSTOP | WS_DISABLED);
    HWND hidden = child(L"InputButton", 12, WS_TABSTOP);
    ShowWindow(hidden, SW_HIDE);
    child(L"InputButton", 13, 0);  // no tab stop
    HWND button = child(L"InputPushButton", 14, WS_TABSTOP);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(first);
    // Builds the key message by hand for the window focused at that moment and gives it straight
    // to the dialog manager, past the queue. It therefore does not change the key state.
    const auto press = [dlg](UINT vk) {
        MSG msg{GetFocus(), WM_KEYDOWN, vk, 1, 0, {}};
        return IsDialogMessageW(dlg, &msg);
    };
    g_commands.clear();
    EXPECT_TRUE(press(VK_TAB));
    EXPECT_EQ(GetFocus(), button);
    EXPECT_TRUE(press(VK_TAB));
    EXPECT_EQ(GetFocus(), first);  // round again
    // Shift has to be held in the real key state, so it is injected and pumped instead of going
    // through press.
    vw::InjectKey(VK_SHIFT, true);
    Pump();
    EXPECT_TRUE(press(VK_TAB));
    EXPECT_EQ(GetFocus(), button);
    vw::InjectKey(VK_SHIFT, false);
    Pump();

    EXPECT_TRUE(press(VK_RETURN));  // the focused push button
    SetFocus(first);
    EXPECT_TRUE(press(VK_RETURN));  // no default button: IDOK
    SendMessageW(dlg, DM_SETDEFID, 14, 0);
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELONG(14, DC_HASDEFID));
    EXPECT_TRUE(press(VK_RETURN));  // the default button
    EXPECT_TRUE(press(VK_ESCAPE));
    // 14 from the focused push button, IDOK while there is no default, 14 again once it is the
    // default although the focus is on id 10, then IDCANCEL from Escape.
    EXPECT_EQ(g_commands, (std::vector<int>{14, IDOK, 14, IDCANCEL}));

    // Keys of a window outside the dialog are not its.
    HWND outside = Top(L"InputPlain", 0, 900, 20, 20);
    MSG msg{outside, WM_KEYDOWN, VK_TAB, 1, 0, {}};
    EXPECT_FALSE(IsDialogMessageW(dlg, &msg));
}

TEST_F(InputTest, ADoubleClickOnTheCaptionMaximisesAndRestoresWhereTheStylesHaveAMaximiseBox) {
    struct Case {
        DWORD style;
        bool maximises;
    };
    const Case cases[] = {
        {WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX, true},
        {WS_POPUP | WS_THICKFRAME | WS_SYSMENU, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximises ? "with a maximise box" : "without");
        HWND a = Top(L"InputPlain", 100, 300, 300, 200, c.style);
        Pump();
        RECT before{};
        GetWindowRect(a, &before);
        g_hit = HTCAPTION;
        // The first double click should maximise and the second restore. Without the maximise box,
        // both passes expect an unzoomed window.
        for (bool maximised : {true, false}) {
            // Two presses on the caption at one place within the double-click time (the class asks
            // for no double clicks: the frame's come all the same).
            Advance(1000);
            RECT r{};
            GetWindowRect(a, &r);
            // Taken from the current rectangle, since the first pass may have moved the window's
            // corner by maximising it.
            const POINT p{r.left + 150, r.top + 20};
            Click(p);
            Pump();
            Advance(100);
            Click(p);
            Pump();
            EXPECT_EQ(IsZoomed(a) != FALSE, c.maximises && maximised);
        }
        RECT after{};
        GetWindowRect(a, &after);
        EXPECT_TRUE(EqualRect(&after, &before)) << after.left << "," << after.top << " " << after.right - after.left;
        // The forced caption must not carry over to the next window. This one is destroyed here,
        // and as the latest entry it is popped so that TearDown does not destroy it a second time.
        g_hit = -100;
        DestroyWindow(a);
        m_windows.pop_back();
    }
}

TEST_F(InputTest, AModalWindowsEndGivesTheKeysBackToTheOwnersFocusedChild) {
    // As a modal loop runs one: the owner disabled, its focused child remembered, the modal window
    // shown, then hidden before the owner is enabled again, the focus given back, the owner
    // activated.
    HWND owner = Top(L"InputPlain", 0, 0, 300, 300);
    HWND child = CreateWindowExW(0, L"InputPlain", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 30, owner, nullptr, nullptr,
                                 nullptr);
    SetFocus(child);
    EnableWindow(owner, FALSE);
    EXPECT_EQ(GetFocus(), child) << "a window inside a disabled one keeps the focus";
    // Must be read before the modal window is shown, because showing it takes the focus away from
    // the child.
    const HWND remembered = GetFocus();
    HWND modal = CreateWindowExW(0, L"InputPlain", L"", WS_POPUP, 50, 50, 100, 100, owner, nullptr, nullptr, nullptr);
    ShowWindow(modal, SW_SHOW);
    Pump();
    ASSERT_EQ(GetActiveWindow(), modal);
    EnableWindow(modal, FALSE);
    // The owner is still disabled at this point, so hiding the active window leaves none active.
    SetWindowPos(modal, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetActiveWindow(), nullptr) << "a disabled owner is not activated";
    EnableWindow(owner, TRUE);
    SetFocus(remembered);
    // Activating the owner must keep the focus on the child just restored, not move it to the
    // owner itself; the checks below depend on that.
    SetActiveWindow(owner);
    DestroyWindow(modal);
    Pump();
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), child);
    g_seen.clear();
    vw::InjectKey('N', true);
    vw::InjectKey('N', false);
    Pump();
    // WM_CHAR comes before WM_KEYUP although both key events were injected together:
    // TranslateMessage posts the character, and posted messages leave the queue ahead of waiting
    // input.
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}
