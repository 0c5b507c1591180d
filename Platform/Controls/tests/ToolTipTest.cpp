// Tooltips: mouse tips of watched and relayed tools under a test clock, tracking tips placed
// by their caller, texts asked for on demand, and what the pop-up draws.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Window/InputInjection.h"

namespace vw = vemo::platform::window;
using vemo::platform::controls::ShownToolTip;

namespace {

std::atomic<ULONGLONG> g_now{100000};

struct Notices {
    std::vector<UINT> codes;  // TTN_ codes reaching the tools' window
    std::wstring answer = L"按需文字";
    bool keep = false;  // TTF_DI_SETITEM in the answer
    int asked = 0;
};
Notices* g_notices = nullptr;

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && g_notices) {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        g_notices->codes.push_back(hdr->code);
        if (hdr->code == TTN_GETDISPINFOW) {
            auto* di = reinterpret_cast<NMTTDISPINFOW*>(l);
            ++g_notices->asked;
            di->lpszText = const_cast<LPWSTR>(g_notices->answer.c_str());
            if (g_notices->keep) di->uFlags |= TTF_DI_SETITEM;
        }
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

class ToolTips : public ::testing::Test {
protected:
    void SetUp() override {
        g_notices = &notices;
        vw::SetClockForTests([] { return g_now.load(); });
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"ToolTipTestHost";
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, L"ToolTipTestHost", L"host", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
        button = CreateWindowExW(0, WC_BUTTONW, L"确定", WS_CHILD | WS_VISIBLE, 20, 20, 100, 30, host,
                                 reinterpret_cast<HMENU>(1), nullptr, nullptr);
        tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, host, nullptr, nullptr, nullptr);
        Pump();
    }
    void TearDown() override {
        DestroyWindow(host);
        Pump();
        vw::SetClockForTests(nullptr);
        vemo::platform::controls::SetToolTipObserver(nullptr);
        g_notices = nullptr;
    }
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    static void Advance(ULONGLONG ms) {
        g_now += ms;
        vw::ClockAdvanced();
        Pump();
    }
    static void MoveTo(POINT screen) {
        vw::InjectMouseMove(screen);
        Pump();
    }
    TTTOOLINFOW Tool(UINT flags, UINT_PTR id, LPCWSTR text, RECT rect = {}) const {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = flags;
        ti.hwnd = host;
        ti.uId = id;
        ti.rect = rect;
        ti.lpszText = const_cast<LPWSTR>(text);
        return ti;
    }
    LRESULT Send(UINT m, WPARAM w, const TTTOOLINFOW& ti) const {
        return SendMessageW(tip, m, w, reinterpret_cast<LPARAM>(&ti));
    }
    bool Shown(std::wstring* text = nullptr, POINT* at = nullptr) const { return ShownToolTip(tip, text, at); }
    RECT TipRect() const {
        RECT r{};
        GetWindowRect(tip, &r);
        return r;
    }
    int Count(UINT code) const {
        int n = 0;
        for (UINT c : notices.codes) n += c == code;
        return n;
    }

    Notices notices;
    HWND host = nullptr, button = nullptr, tip = nullptr;
};

}  // namespace

TEST_F(ToolTips, MouseTipShowsAfterTheInitialDelayBelowTheCursorAndPopsLater) {
    ASSERT_TRUE(tip);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), host);
    EXPECT_TRUE(GetWindowLongW(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_TRUE(Send(TTM_ADDTOOLW, 0, Tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), L"确定")));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), static_cast<LRESULT>(GetDoubleClickTime()));

    MoveTo({160, 135});  // over the button (host 100,100; button 20,20..120,50)
    Advance(GetDoubleClickTime() - 1);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(IsWindowVisible(tip));
    Advance(1);
    std::wstring text;
    POINT at{};
    ASSERT_TRUE(Shown(&text, &at));
    EXPECT_EQ(text, L"确定");
    EXPECT_EQ(at.x, 160);
    EXPECT_EQ(at.y, 155);
    const RECT r = TipRect();
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(Count(TTN_SHOW), 1);

    // Sized to its text: a frame, the info colour and dark text.
    EXPECT_GT(r.right - r.left, 20);
    EXPECT_LT(r.right - r.left, 60);
    EXPECT_GT(r.bottom - r.top, 12);
    EXPECT_LT(r.bottom - r.top, 30);
    HDC dc = GetDC(tip);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(118, 118, 118));
    EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_INFOBK));
    int dark = 0;
    for (int y = 0; y < r.bottom - r.top; ++y)
        for (int x = 1; x < r.right - r.left - 1; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
        }
    ReleaseDC(tip, dc);
    EXPECT_GT(dark, 15);

    // Moving within the tool keeps it; the auto-pop delay hides it, and it stays hidden
    // while the mouse stays on the tool.
    MoveTo({165, 136});
    EXPECT_TRUE(Shown());
    Advance(10 * GetDoubleClickTime());
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Count(TTN_POP), 1);
    Advance(10 * GetDoubleClickTime());
    EXPECT_FALSE(Shown());

    // Leaving and coming back shows it again; a click hides it.
    MoveTo({300, 300});
    MoveTo({160, 135});
    Advance(GetDoubleClickTime());
    EXPECT_TRUE(Shown());
    vw::InjectMouseButton({160, 135}, vw::MouseButton::Left, true);
    Pump();
    EXPECT_FALSE(Shown());
    vw::InjectMouseButton({160, 135}, vw::MouseButton::Left, false);
    Advance(2 * GetDoubleClickTime());
    EXPECT_FALSE(Shown()) << "a click keeps the tool quiet";

    // Destroying the tool's window removes its tool.
    DestroyWindow(button);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

// Tools as rectangles of the host with relayed mouse messages: the reshow delay between
// them, a text asked for on demand (and kept with TTF_DI_SETITEM), deactivation, delays set.
TEST_F(ToolTips, RelayedRectangleToolsAskForTextsAndHonourTheirDelays) {
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(300, 0));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(50, 0));
    Send(TTM_ADDTOOLW, 0, Tool(0, 7, L"左边", {0, 200, 100, 300}));
    Send(TTM_ADDTOOLW, 0, Tool(0, 8, LPSTR_TEXTCALLBACKW, {200, 200, 300, 300}));
    auto relay = [&](UINT m, int x, int y) {
        MSG msg{};
        msg.hwnd = host;
        msg.message = m;
        msg.lParam = MAKELPARAM(x, y);
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    };
    relay(WM_MOUSEMOVE, 50, 250);
    Advance(299);
    EXPECT_FALSE(Shown());
    Advance(1);
    std::wstring text;
    POINT at{};
    ASSERT_TRUE(Shown(&text, &at));
    EXPECT_EQ(text, L"左边");
    EXPECT_EQ(at.x, 150);
    EXPECT_EQ(at.y, 370);
    // From one tip to the next tool: the reshow delay; its text from the tools' window.
    relay(WM_MOUSEMOVE, 250, 250);
    EXPECT_FALSE(Shown());
    Advance(50);
    ASSERT_TRUE(Shown(&text));
    EXPECT_EQ(text, L"按需文字");
    EXPECT_EQ(notices.asked, 1);
    TTTOOLINFOW current = Tool(0, 0, nullptr);
    ASSERT_TRUE(Send(TTM_GETCURRENTTOOLW, 0, current));
    EXPECT_EQ(current.uId, 8u);
    EXPECT_EQ(current.lpszText, LPSTR_TEXTCALLBACKW);
    // Off every tool hides it; a kept answer is not asked for again.
    relay(WM_MOUSEMOVE, 150, 250);
    EXPECT_FALSE(Shown());
    notices.keep = true;
    relay(WM_MOUSEMOVE, 250, 250);
    Advance(300);
    relay(WM_MOUSEMOVE, 150, 250);
    notices.answer = L"不再问";
    relay(WM_MOUSEMOVE, 250, 250);
    Advance(300);
    ASSERT_TRUE(Shown(&text));
    EXPECT_EQ(text, L"按需文字");
    EXPECT_EQ(notices.asked, 2);
    // Deactivated: nothing shows; active again: it does.
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(Shown());
    relay(WM_MOUSEMOVE, 50, 250);
    Advance(1000);
    EXPECT_FALSE(Shown());
    SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    relay(WM_MOUSEMOVE, 250, 250);
    Advance(300);
    EXPECT_TRUE(Shown());
    // A deleted tool's tip goes with it.
    Send(TTM_DELTOOLW, 0, Tool(0, 8, nullptr));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    TTHITTESTINFOW hit{};
    hit.hwnd = host;
    hit.pt = POINT{10, 210};
    hit.ti.cbSize = sizeof hit.ti;
    EXPECT_TRUE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, 7u);
}

namespace {
std::vector<std::pair<std::wstring, POINT>> g_observed;
void Observer(HWND, const wchar_t* text, POINT at) { g_observed.emplace_back(text ? text : L"(hidden)", at); }
}  // namespace

// A tracking tip shows at once where its caller puts it, follows TTM_TRACKPOSITION, ignores
// the timers, and tells the observer what it painted and when it hid.
TEST_F(ToolTips, TrackingTipShowsWhereItIsPut) {
    g_observed.clear();
    vemo::platform::controls::SetToolTipObserver(&Observer);
    const TTTOOLINFOW tool = Tool(TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE, reinterpret_cast<UINT_PTR>(host), L"");
    ASSERT_TRUE(Send(TTM_ADDTOOLW, 0, tool));
    Send(TTM_TRACKACTIVATE, TRUE, tool);
    EXPECT_FALSE(Shown()) << "an empty text shows nothing";
    TTTOOLINFOW update = tool;
    update.lpszText = const_cast<LPWSTR>(L"Finish with seven");
    Send(TTM_UPDATETIPTEXTW, 0, update);
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(160, 325));
    Send(TTM_TRACKACTIVATE, TRUE, tool);
    Send(TTM_TRACKACTIVATE, TRUE, tool);  // again: nothing new to tell
    Pump();
    std::wstring text;
    POINT at{};
    ASSERT_TRUE(Shown(&text, &at));
    EXPECT_EQ(text, L"Finish with seven");
    EXPECT_EQ(at.x, 160);
    EXPECT_EQ(at.y, 325);
    EXPECT_EQ(TipRect().left, 160);
    Advance(60000);
    EXPECT_TRUE(Shown()) << "no auto-pop for tracking tips";
    // A new text and place for the shown tip: told once, as painted.
    update.lpszText = const_cast<LPWSTR>(L"第二");
    Send(TTM_UPDATETIPTEXTW, 0, update);
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(10, 20));
    Pump();
    ASSERT_TRUE(Shown(&text, &at));
    EXPECT_EQ(text, L"第二");
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(TipRect().top, 20);
    Send(TTM_TRACKACTIVATE, FALSE, tool);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(IsWindowVisible(tip));
    ASSERT_EQ(g_observed.size(), 3u);
    EXPECT_EQ(g_observed[0].first, L"Finish with seven");
    EXPECT_EQ(g_observed[0].second.y, 325);
    EXPECT_EQ(g_observed[1].first, L"第二");
    EXPECT_EQ(g_observed[1].second.x, 10);
    EXPECT_EQ(g_observed[2].first, L"(hidden)");
    EXPECT_FALSE(ShownToolTip(host, &text, &at)) << "not a tooltip";
}

// A text of 100,000 characters shows in a window no larger than the work area, one line cut
// or wrapped to the maximum width, and reads back whole.
TEST_F(ToolTips, HugeTextStaysInsideTheWorkArea) {
    std::wstring huge;
    for (int i = 0; i < 100000; ++i) huge.push_back(i % 7 == 6 ? L' ' : static_cast<wchar_t>(L'a' + i % 26));
    TTTOOLINFOW tool = Tool(TTF_TRACK, 3, huge.c_str());
    ASSERT_TRUE(Send(TTM_ADDTOOLW, 0, tool));
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(50, 50));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (int maxWidth : {-1, 300}) {
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
        Send(TTM_TRACKACTIVATE, TRUE, tool);
        std::wstring text;
        ASSERT_TRUE(Shown(&text)) << maxWidth;
        EXPECT_EQ(text.size(), huge.size());
        const RECT r = TipRect();
        EXPECT_GE(r.left, work.left);
        EXPECT_LE(r.right, work.right) << maxWidth;
        EXPECT_LE(r.bottom, work.bottom) << maxWidth;
        if (maxWidth > 0) {
            EXPECT_LE(r.right - r.left, 300);
        }
        Pump();  // painted
        Send(TTM_TRACKACTIVATE, FALSE, tool);
    }
    wchar_t small[8];
    tool.lpszText = small;
    Send(TTM_GETTEXTW, 8, tool);
    EXPECT_EQ(std::wstring(small), L"abcdef ") << "cut to the buffer";
}
