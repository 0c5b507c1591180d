// Skinned windows of the demo skin: painting and hot/pushed faces, buttons, radio groups,
// check boxes and four-state items through the window's own mouse routing (in process),
// the modal loop with WM_QUIT, releasing a destroyed window's controls, control timers, and
// host-paneworks-demo driven by UI scripts headless and shown under Xvfb.

#include <gtest/gtest.h>

#include "Code/PaneWorks/CheckItems.h"
#include "Code/PaneWorks/CtrlScrollbar.h"
#include "Code/PaneWorks/UIConfig.h"
#include "Code/PaneWorks/UIWindow.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

using namespace Oru;
using namespace pwtest;
namespace fs = std::filesystem;

namespace {

const fs::path kDemoSkin = DemoSkin();

const COLORREF kFace = RGB(208, 208, 208), kHot = RGB(160, 208, 255), kPushed = RGB(0, 96, 192);

struct Recorder : IUINotifyEventCallback {
    std::vector<std::string> events;
    std::function<void()> onInit;
    std::function<void()> onIdle;  // run once, when a modal loop first goes idle
    int OnNotifyEvent(EVENTTYPE e, const std::shared_ptr<ICtrlUnit>& c, UINT w, LPARAM) override {
        events.push_back(std::to_string(static_cast<int>(e)) + " " + std::to_string(c ? c->GetID() : -1) + " " +
                         std::to_string(w));
        return 0;
    }
    void OnInitWindow(const std::shared_ptr<IUIWindow>&) override {
        if (onInit) onInit();
    }
    BOOL OnIdle(int) override {
        if (auto f = std::move(onIdle)) {
            onIdle = nullptr;
            f();
        }
        return FALSE;
    }
};

std::string Ev(EVENTTYPE e, int id, int w) { return std::to_string(static_cast<int>(e)) + " " + std::to_string(id) + " " + std::to_string(w); }

// Window 1 of the demo skin as a top-level popup, painted on request into a canvas.
struct Dialog {
    std::shared_ptr<IUIFactory> factory = IUIFactory::NewUIFactory(0);
    Recorder cb;
    std::shared_ptr<IUIWindow> window;
    HWND hwnd = nullptr;
    Dialog() {
        factory->SetSkinFile(kDemoSkin.wstring().c_str());
        window = factory->CreateUIWindow(1, &cb, TRUE);
        if (window) hwnd = window->Create(nullptr, WS_POPUP | WS_VISIBLE, 0, nullptr);
    }
    ~Dialog() {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    void Mouse(UINT msg, int x, int y) { SendMessageW(hwnd, msg, 0, MAKELPARAM(x, y)); }
    void Click(int x, int y) {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
    }
    COLORREF At(int x, int y) {
        Canvas c(360, 240);
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc()), 0);
        return c.At(x, y);
    }
    template <class T>
    std::shared_ptr<T> Find(int id) {
        std::shared_ptr<ICtrlUnit> c;
        window->FindCtrl(c, id);
        return std::dynamic_pointer_cast<T>(c);
    }
    bool EndPosted(WPARAM* result) {
        MSG m;
        while (PeekMessageW(&m, hwnd, 0, 0, PM_REMOVE))
            if (m.message == UIMessages().endPopWnd) {
                *result = m.wParam;
                return true;
            }
        return false;
    }
};

}  // namespace

TEST(PaneWorksWindows, ButtonsShowTheirFacesAndCommandsEndTheLoop) {
    Dialog d;
    ASSERT_TRUE(d.hwnd);
    RECT client{};
    GetClientRect(d.hwnd, &client);
    EXPECT_EQ(client.right, 360);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(d.At(30, 200), kFace);
    d.Mouse(WM_MOUSEMOVE, 60, 205);
    EXPECT_EQ(d.At(30, 200), kHot);
    d.Mouse(WM_LBUTTONDOWN, 60, 205);
    EXPECT_EQ(d.At(30, 200), kPushed);
    d.Mouse(WM_LBUTTONUP, 60, 205);
    EXPECT_EQ(d.At(30, 200), kHot);
    EXPECT_EQ(d.cb.events, std::vector<std::string>{Ev(UIEVENT_COMMAND, 2001, 2001)});
    WPARAM result = 0;
    ASSERT_TRUE(d.EndPosted(&result));
    EXPECT_EQ(result, 7u);
    // Leaving the window leaves no hot control.
    SendMessageW(d.hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(d.At(30, 200), kFace);
    // A disabled button raises nothing.
    d.cb.events.clear();
    d.Find<CCtrlUnit>(2001)->Enable(FALSE);
    d.Click(60, 205);
    EXPECT_TRUE(d.cb.events.empty());
    // Enter ends with the default button's id.
    SendMessageW(d.hwnd, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(d.EndPosted(&result));
    EXPECT_EQ(result, 2002u);
}

TEST(PaneWorksWindows, RadioGroupCheckBoxAndFourStates) {
    Dialog d;
    ASSERT_TRUE(d.hwnd);
    auto group = d.Find<CCtrlContainerEx>(3000);
    ASSERT_TRUE(group);
    std::shared_ptr<ICtrlUnit> checked;
    group->GetGroupChecked(checked, 1);
    EXPECT_EQ(checked->GetID(), 3001);
    d.Click(60, 88);  // "Book"
    EXPECT_EQ(d.cb.events, std::vector<std::string>{Ev(UIEVENT_CHECK_ITEM_CHANGE, 3000, 3000)});
    group->GetGroupChecked(checked, 1);
    EXPECT_EQ(checked->GetID(), 3002);
    EXPECT_EQ(d.Find<ICtrlCheckItem>(3001)->GetCheck(), 0);
    d.cb.events.clear();
    d.Click(60, 88);
    EXPECT_TRUE(d.cb.events.empty());
    group->GetGroupChecked(checked, 7);
    EXPECT_FALSE(checked);
    // A removed member is no longer in its group or the window.
    std::shared_ptr<ICtrlUnit> book;
    d.window->FindCtrl(book, 3002);
    EXPECT_TRUE(group->RemoveChild(book));
    group->GetGroupChecked(checked, 1);
    EXPECT_FALSE(checked);
    d.window->FindCtrl(book, 3002);
    EXPECT_FALSE(book);

    auto box = d.Find<ICtrlCheckItem>(4001);
    d.Click(200, 56);
    EXPECT_EQ(box->GetCheck(), 1);
    d.Click(200, 56);
    EXPECT_EQ(box->GetCheck(), 0);

    // 0 white (0x200), 1 green (checked), 2 yellow (0x400), 3 grey (no bit).
    auto four = d.Find<ICtrlCheckItem>(4002);
    const COLORREF colours[] = {RGB(0, 160, 0), RGB(255, 200, 0), RGB(128, 128, 128), RGB(255, 255, 255)};
    EXPECT_EQ(d.At(195, 80), RGB(255, 255, 255));
    for (int i = 0; i < 4; ++i) {
        d.Click(320, 88);
        d.Mouse(WM_MOUSEMOVE, 5, 235);
        EXPECT_EQ(four->GetCheck(), (i + 1) % 4);
        EXPECT_EQ(d.At(195, 80), colours[i]) << i;
    }
}

// Radio items made by "repeat" share one id: a click on the second of them checks that one and
// no other, and the group names it.
TEST(PaneWorksWindows, RepeatedRadioItemsSharingAnIdCheckTheOneClicked) {
    vemo::test::TempDir dir;
    vemo::test::WriteFile(dir.path() / "skin.xml", R"(<Root><DrawObjects>
      <DrawRect id="1" fillcolor="255,0,0,0" state="DRAWSTATE_CHECKED"/></DrawObjects>
      <Windows><Window id="1" pos="w=200,h=120">
        <CtrlContainerEx id="10" pos="l=pl,t=pt,r=pr,b=pb" event="UIEVENT_CHECK_ITEM_CHANGE">
          <CtrlCheckUnit id="11" pos="l=pl,t=bb,w=100,h=30" mode="1" groupid="1" repeat="3" draw="@1"/>
        </CtrlContainerEx></Window></Windows></Root>)");
    Recorder cb;
    ShownWindow shown(dir.path() / "skin.xml", 1, &cb);
    HWND h = shown.hwnd;
    ASSERT_TRUE(h);
    auto group = shown.Find<CCtrlContainerEx>(10);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Children().size(), 3u);
    auto checks = [&] {
        std::string s;
        for (const auto& item : group->Children()) s += std::to_string(std::dynamic_pointer_cast<ICtrlCheckItem>(item)->GetCheck());
        return s;
    };
    for (int row : {1, 2, 0}) {
        const int y = row * 30 + 15;
        SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(50, y));
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, y));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(50, y));
        std::string want = "000";
        want[static_cast<size_t>(row)] = '1';
        EXPECT_EQ(checks(), want) << row;
        std::shared_ptr<ICtrlUnit> checked;
        group->GetGroupChecked(checked, 1);
        EXPECT_EQ(checked.get(), static_cast<ICtrlUnit*>(group->Children()[static_cast<size_t>(row)].get())) << row;
    }
    EXPECT_EQ(cb.events.size(), 3u);
}

TEST(PaneWorksWindows, QuitDuringDoModalReachesTheHostLoop) {
    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(kDemoSkin.wstring().c_str());
    Recorder cb;
    cb.onInit = [] { PostQuitMessage(5); };
    auto window = factory->CreateUIWindow(1, &cb, TRUE);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->DoModal(nullptr, WS_POPUP, 0, nullptr), 5);
    EXPECT_FALSE(window->GetHWND());
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // A window id the skin lacks gives nothing.
    EXPECT_FALSE(factory->CreateUIWindow(99, &cb, TRUE));
}

// A window that cannot be created (its parent is gone) answers -1 from each way of showing
// it and leaves the active window enabled; a modal window disables that owner only while it
// runs. Input to a disabled window does nothing.
TEST(PaneWorksWindows, CreationFailuresAnswerMinusOneAndOwnersStayEnabled) {
    Dialog owner;
    ASSERT_TRUE(owner.hwnd);
    SetActiveWindow(owner.hwnd);
    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(kDemoSkin.wstring().c_str());
    Recorder cb;
    auto window = factory->CreateUIWindow(2, &cb, TRUE);
    ASSERT_TRUE(window);
    HWND gone = window->Create(nullptr, WS_POPUP, 0, nullptr);
    ASSERT_TRUE(gone);
    DestroyWindow(gone);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    EXPECT_EQ(window->DoModal(gone, child, 0, nullptr), -1);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    EXPECT_EQ(window->DoModalPopup(gone, child, 0, nullptr), -1);
    EXPECT_EQ(window->ShowPopup(gone, child, 0, nullptr, FALSE), -1);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    EXPECT_FALSE(window->GetHWND());

    // Shown modally it disables the owner until its loop ends, then enables it again.
    BOOL enabledWhileModal = TRUE;
    cb.onIdle = [&] {
        enabledWhileModal = IsWindowEnabled(owner.hwnd);
        window->EndModal(0, 5002, 0, nullptr);
    };
    EXPECT_EQ(window->DoModal(nullptr, WS_POPUP, 0, nullptr), 5002);
    EXPECT_FALSE(enabledWhileModal);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));

    EnableWindow(owner.hwnd, FALSE);
    owner.cb.events.clear();
    owner.Click(60, 205);
    SendMessageW(owner.hwnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(owner.cb.events.empty());
    WPARAM result = 0;
    EXPECT_FALSE(owner.EndPosted(&result));
    EXPECT_EQ(owner.At(30, 200), kFace);
}

// A modal popup ends with 0 on a press for another window, on a press whose cursor lies
// outside it, and when another window comes to the foreground; a command in it ends it with
// the command's result.
TEST(PaneWorksWindows, AModalPopupEndsOnClicksOutsideIt) {
    Dialog other;
    ASSERT_TRUE(other.hwnd);
    MoveWindow(other.hwnd, 600, 0, 360, 240, TRUE);
    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(kDemoSkin.wstring().c_str());
    Recorder cb;
    auto popup = factory->CreateUIWindow(1, &cb, TRUE);
    ASSERT_TRUE(popup);
    const RECT at{10, 10, 370, 250};
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        int result;
    } cases[] = {
        {"press on another window", [&](HWND) { PostMessageW(other.hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5)); }, 0},
        {"press with the cursor outside",
         [&](HWND h) {
             SetCursorPos(500, 400);
             PostMessageW(h, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
         },
         0},
        {"another window in front", [&](HWND) { SetForegroundWindow(other.hwnd); }, 0},
        {"the OK button",
         [&](HWND h) {
             SetCursorPos(at.left + 60, at.top + 205);
             PostMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(60, 205));
             PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 205));
             PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(60, 205));
         },
         7},
    };
    for (const Case& c : cases) {
        cb.events.clear();
        cb.onIdle = [&] { c.act(popup->GetHWND()); };
        EXPECT_EQ(popup->DoModalPopup(nullptr, WS_POPUP, 0, &at), c.result) << c.what;
        EXPECT_FALSE(popup->GetHWND()) << c.what;
    }
    EXPECT_EQ(cb.events, std::vector<std::string>{Ev(UIEVENT_COMMAND, 2001, 2001)});
}

// A popup whose window goes, closed itself or destroyed with its owner, ends its loop with -1,
// shown as a menu or modally.
TEST(PaneWorksWindows, PopupLoopsEndWhenTheirWindowOrItsOwnerGoes) {
    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(kDemoSkin.wstring().c_str());
    Recorder cb;
    auto popup = factory->CreateUIWindow(2, &cb, TRUE);
    ASSERT_TRUE(popup);
    const struct {
        const char* what;
        bool modal;
        bool ownerGoes;
    } cases[] = {
        {"menu closed", false, false},
        {"menu's owner closed", false, true},
        {"modal popup's owner closed", true, true},
    };
    for (const auto& c : cases) {
        Dialog owner;
        ASSERT_TRUE(owner.hwnd);
        SetActiveWindow(owner.hwnd);
        SetForegroundWindow(owner.hwnd);
        cb.onInit = [&] { PostMessageW(c.ownerGoes ? owner.hwnd : popup->GetHWND(), WM_CLOSE, 0, 0); };
        const RECT at{40, 40, 0, 0};
        const int result = c.modal ? popup->DoModalPopup(owner.hwnd, WS_POPUP, 0, &at)
                                   : popup->ShowPopup(owner.hwnd, WS_POPUP, 0, &at, FALSE);
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_FALSE(popup->GetHWND()) << c.what;
        EXPECT_EQ(IsWindow(owner.hwnd) != FALSE, !c.ownerGoes) << c.what;
    }
}

TEST(PaneWorksWindows, ADestroyedWindowReleasesItsControlsAndTimersAreKeyedByControl) {
    std::weak_ptr<ICtrlUnit> button;
    std::weak_ptr<CUIWndInfo> state;
    {
        Dialog d;
        ASSERT_TRUE(d.hwnd);
        std::shared_ptr<ICtrlUnit> b;
        d.window->FindCtrl(b, 2001);
        button = b;
        auto ok = std::dynamic_pointer_cast<CCtrlUnit>(b), cancel = d.Find<CCtrlUnit>(2003);
        state = ok->GetWndInfo();
        auto wnd = ok->GetWndInfo();
        EXPECT_EQ(ok->SetTimer(1, 1000), 1);
        EXPECT_EQ(cancel->SetTimer(1, 1000), 1);
        EXPECT_EQ(ok->SetTimer(1, 500), 1);
        EXPECT_EQ(wnd->TimerCount(), 2u);
        ok->KillTimer(1);
        EXPECT_EQ(wnd->TimerCount(), 1u);
        // The id map outlives the handle; the host still finds its controls.
        DestroyWindow(d.hwnd);
        EXPECT_EQ(wnd->TimerCount(), 0u);
        std::shared_ptr<ICtrlUnit> again;
        d.window->FindCtrl(again, 2001);
        EXPECT_TRUE(again);
    }
    EXPECT_TRUE(button.expired());
    // The window state went back to its pool, emptied.
    EXPECT_TRUE(state.expired());
}

TEST(PaneWorksDemo, ScriptedRunsEndWithTheResultsOfTheirInput) {
    vemo::test::TempDir dir;
    struct {
        std::vector<std::string> args;
        std::string script;
        std::string out;
        int rc;
    } cases[] = {
        {{"--window", "1"}, "move 60 205\nclick 60 205\n",
         "tooltip \"Finish with seven\" 60,225\nevent UIEVENT_COMMAND 2001 2001 0\nresult 7\n", 7},
        {{"--window", "1", "--notify", "window"}, "click 60 205\n",
         "tooltip \"Finish with seven\" 60,225\nwm_command 2001\nresult 7\n", 7},
        {{"--window", "1", "--notify", "none"}, "key Return\n", "result 2002\n", 210},
        {{"--window", "1", "--notify", "none"}, "key Escape\n", "result 0\n", 0},
        {{"--window", "1", "--print", "3000.GetGroupChecked=1", "--print", "4002.GetCheck"},
         "click 60 120\nclick 60 120\nclick 320 88\nclick 320 88\nclick 280 205\n",
         "event UIEVENT_CHECK_ITEM_CHANGE 3000 3000 0\nevent UIEVENT_COMMAND 2003 2003 0\n"
         "print 3000.GetGroupChecked=1 3003\nprint 4002.GetCheck 2\nresult 0\n",
         0},
        {{"--window", "1", "--keep-open"}, "click 346 14\nclick 280 205\n",
         "event UIEVENT_COMMAND 1003 1003 0\nevent UIEVENT_COMMAND 2003 2003 0\nresult 0\n", 0},
        {{"--window", "1", "--call", "2003.Enable=0", "--print", "2003.IsEnabled"}, "click 280 205\nkey Escape\n",
         "print 2003.IsEnabled 0\nresult 0\n", 0},
        {{"--window", "99"}, "", "result -1\n", 255},
        {{"--window", "2", "--mode", "showpopup", "--notify", "none"}, "click 80 80\n", "result 5002\n", 0x8A},
        // A click on the owner is dropped; one on another window dismisses the popup.
        {{"--window", "2", "--mode", "showpopup", "--notify", "none"}, "click 20 300\nclick 700 50\n", "result -1\n",
         255},
        // Closing the owner (the active window) takes the popup with it; Esc closes the popup.
        {{"--window", "1", "--mode", "showpopup"}, "close\n", "result -1\n", 255},
        {{"--window", "2", "--mode", "showpopup", "--notify", "none"}, "key Escape\n", "result 0\n", 0},
    };
    for (const auto& c : cases) {
        int rc = -1;
        EXPECT_EQ(RunDemo(dir.path(), c.args, c.script, &rc), c.out) << c.script << vemo::test::ReadFile(dir.path() / "stderr");
        EXPECT_EQ(rc, c.rc) << c.script;
    }
    // The close box with --keep-open left the window up until Cancel; OnClose agreeing ends
    // the loop with its result.
    int rc = -1;
    EXPECT_EQ(RunDemo(dir.path(), {"--window", "1"}, "click 346 14\n", &rc), "event UIEVENT_COMMAND 1003 1003 0\nresult 0\n");
}

// --png writes the window once, after its first paint: the picture a snap takes before any
// input, not the hot face the later hover shows.
TEST(PaneWorksDemo, PngWritesTheFirstPaint) {
    vemo::test::TempDir dir;
    int rc = -1;
    EXPECT_EQ(RunDemo(dir.path(), {"--window", "1", "--notify", "none", "--png", "first.png"},
                      "snap start.png\nmove 280 205\nsnap hot.png\nkey Escape\n", &rc),
              "result 0\n");
    const auto first = vemo::test::displayed::Rgb(dir.path() / "first.png", 0, 0, 360, 240);
    const auto start = vemo::test::displayed::Rgb(dir.path() / "start.png", 0, 0, 360, 240);
    const auto hot = vemo::test::displayed::Rgb(dir.path() / "hot.png", 0, 0, 360, 240);
    ASSERT_EQ(first.size(), 360u * 240u);
    EXPECT_EQ(first, start);
    EXPECT_EQ(first[200 * 360 + 250], kFace);
    ASSERT_EQ(hot.size(), first.size());
    EXPECT_EQ(hot[200 * 360 + 250], kHot);
}

TEST(PaneWorksDemo, ShownUnderXvfbLikeHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir;
    const fs::path shown = dir.path() / "shown", headless = dir.path() / "headless";
    fs::create_directories(shown);
    fs::create_directories(headless);
    const std::string input = "move 60 205\nclick 60 120\n";
    // Through a shell, so that what the program prints is kept in out.txt.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, "/bin/sh",
                  {"-c", "exec " + (vemo::test::TestBinDir() / "host-paneworks-demo").string() + " --window 1 --keep-open >out.txt"},
                  input + "snap snap.png\nsnap done.png\nwait 600000\n", "true"),
              0);
    int rc = -1;
    const std::string printed =
        RunDemo(headless, {"--window", "1", "--keep-open"}, input + "snap snap.png\nclose\nclick 280 205\n", &rc);
    EXPECT_EQ(rc, 0);
    // The same input gave the same events on the display (the headless run goes on to Cancel).
    const std::string events = "tooltip \"Finish with seven\" 60,225\nevent UIEVENT_CHECK_ITEM_CHANGE 3000 3000 0\n";
    EXPECT_EQ(vemo::test::ReadFile(shown / "out.txt"), events);
    EXPECT_EQ(printed, events + "event UIEVENT_COMMAND 2003 2003 0\nresult 0\n");
    // The window's pixels on the screen, at the place the trace names.
    const auto trace = vemo::test::ReadFile(shown / "trace.txt");
    ASSERT_FALSE(trace.empty());
    const auto drawn = vemo::test::displayed::Rgb(headless / "snap.png", 0, 0, 360, 240);
    const auto snapped = vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 360, 240);
    ASSERT_EQ(drawn.size(), 360u * 240u);
    EXPECT_EQ(snapped, drawn);
    // Shown undecorated at the skin's size: the screen holds the same pixels where the trace
    // says the window is.
    const std::string first = trace.substr(0, trace.find('\n'));
    ASSERT_EQ(first.rfind("shown\t", 0), 0u) << first;
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(first.substr(first.rfind('\t') + 1).c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << first;
    EXPECT_EQ(r - l, 360);
    EXPECT_EQ(b - t, 240);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", l, t, 360, 240), drawn);
    EXPECT_EQ(drawn[200 * 360 + 30], kFace);
    EXPECT_EQ(drawn[200 * 360 + 140], kFace);
}

// The rectangle of the tooltip window the trace shows with the text; false without one.
bool TipWindow(const std::string& trace, const std::string& text, RECT* r) {
    const std::string key = "\ttooltips_class32\t" + text + "\t";
    const size_t at = trace.find(key);
    return at != std::string::npos &&
           std::sscanf(trace.c_str() + at + key.size(), "%d,%d,%d,%d", &r->left, &r->top, &r->right, &r->bottom) == 4;
}

// A control's tip is a tooltip window of the platform owned by the skinned window: framed, in
// the info colour, holding the text, at the place printed, gone with the window; on a display
// the screen shows it there.
TEST(PaneWorksDemo, HoverTipsAreTooltipWindowsHeadlessAndShown) {
    vemo::test::TempDir dir;
    int rc = -1;
    EXPECT_EQ(RunDemo(dir.path(), {"--window", "1"}, "move 60 205\nsnap tip.png Finish with seven\nkey Escape\n", &rc),
              "tooltip \"Finish with seven\" 60,225\nresult 0\n")
        << vemo::test::ReadFile(dir.path() / "stderr");
    const std::string trace = vemo::test::ReadFile(dir.path() / "trace.txt");
    RECT r{};
    ASSERT_TRUE(TipWindow(trace, "Finish with seven", &r)) << trace;
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, 225);
    const int w = r.right - r.left, h = r.bottom - r.top;
    ASSERT_GT(w, 60);
    ASSERT_GT(h, 10);
    const auto tip = vemo::test::displayed::Rgb(dir.path() / "tip.png", 0, 0, w, h);
    ASSERT_EQ(tip.size(), static_cast<size_t>(w * h));
    EXPECT_EQ(tip[0], static_cast<uint32_t>(RGB(118, 118, 118)));
    EXPECT_EQ(tip[static_cast<size_t>(w) * 2 + 2], static_cast<uint32_t>(RGB(255, 255, 225)));
    int dark = 0;
    for (uint32_t p : tip) dark += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
    EXPECT_GT(dark, 30) << "the text";
    EXPECT_NE(trace.find("destroyed\t", trace.find("\ttooltips_class32\t")), std::string::npos) << trace;

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = dir.path() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, "/bin/sh",
                  {"-c", "exec " + (vemo::test::TestBinDir() / "host-paneworks-demo").string() + " --window 1 >out.txt"},
                  "move 60 205\nwait 300\nsnap done.png\nwait 600000\n", "true"),
              0);
    const std::string shownTrace = vemo::test::ReadFile(shown / "trace.txt");
    ASSERT_TRUE(TipWindow(shownTrace, "Finish with seven", &r)) << shownTrace;
    EXPECT_NE(vemo::test::ReadFile(shown / "out.txt").find("tooltip \"Finish with seven\" " + std::to_string(r.left) + "," +
                                                          std::to_string(r.top) + "\n"),
              std::string::npos);
    const auto screen = vemo::test::displayed::Rgb(shown / "root.png", r.left, r.top, w, h);
    ASSERT_EQ(screen.size(), static_cast<size_t>(w * h));
    EXPECT_EQ(screen, tip) << "the screen shows what was drawn headless";
}

// A GIF control plays on control timers of its window when asked by "WM_DUI_PLAYGIF_NOTIFY",
// pauses on its first frame, and stops with its window.
TEST(PaneWorksWindows, GifControlsAnimateOnTheWindowThread) {
    vemo::test::TempDir dir;
    fs::copy_file(Fixtures() / "anim.gif", dir.path() / "anim.gif");
    const fs::path skin = dir.path() / "gif.xml";
    vemo::test::WriteFile(skin, "<Root><ResourcePack><Pack id=\"1\" respath=\"" + dir.str() + R"(">
        <GifImage id="1" val="anim.gif"/></Pack></ResourcePack>
        <DrawObjects><DrawGif id="1" gifimage="@1"/></DrawObjects>
        <Windows><Window id="1" pos="w=100,h=60"><CtrlUnit id="5" draw="@1" pos="l=pl,t=pt,w=16,h=16"/></Window></Windows></Root>)");
    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(W(skin.string()).c_str());
    auto window = factory->CreateUIWindow(1, nullptr, TRUE);
    ASSERT_TRUE(window);
    HWND h = window->Create(nullptr, WS_POPUP | WS_VISIBLE, 0, nullptr);
    ASSERT_TRUE(h);
    std::shared_ptr<ICtrlUnit> c;
    window->FindCtrl(c, 5);
    auto gif = std::dynamic_pointer_cast<CCtrlUnit>(c);
    auto wnd = gif->GetWndInfo();
    EXPECT_EQ(SendMessageW(h, WM_DUI_PLAYGIF_NOTIFY, 1, 5), 1);
    EXPECT_EQ(wnd->TimerCount(), 1u);
    // The first control timer of a fresh window has system id 1001.
    // Three frames: each tick shows one and the cursor wraps.
    for (UINT expected : {1u, 2u, 0u}) {
        SendMessageW(h, WM_TIMER, 1001, 0);
        EXPECT_EQ(gif->Animation().frame, expected);
    }
    EXPECT_EQ(wnd->TimerCount(), 1u);
    SendMessageW(h, WM_DUI_PLAYGIF_NOTIFY, 0, 5);
    EXPECT_TRUE(gif->Animation().paused);
    EXPECT_EQ(gif->Animation().frame, 0u);
    EXPECT_EQ(wnd->TimerCount(), 0u);
    SendMessageW(h, WM_DUI_PLAYGIF_NOTIFY, 1, 5);
    EXPECT_EQ(wnd->TimerCount(), 1u);
    SendMessageW(h, WM_DUI_PLAYGIF_NOTIFY, 1, 0);  // id 0 names nothing
    DestroyWindow(h);
    EXPECT_EQ(wnd->TimerCount(), 0u);
}

// The wheel scrolls the container of the focused control, wherever the cursor is.
TEST(PaneWorksWindows, TheWheelGoesToTheFocusedControlsContainer) {
    vemo::test::TempDir dir;
    const fs::path skin = dir.path() / "wheel.xml";
    vemo::test::WriteFile(skin, R"(<Root><DrawObjects><DrawRect id="1" fillcolor="255,255,0,0"/></DrawObjects>
        <Windows><Window id="1" pos="w=200,h=100">
          <CtrlContainer id="10" pos="l=pl,t=pt,w=90,h=100" layout="1" linesize="20">
            <CtrlUnit id="11" draw="@1" pos="l=pl,t=bb,w=60,h=80"/><CtrlUnit id="12" draw="@1" pos="l=pl,t=bb,w=60,h=80"/>
          </CtrlContainer>
          <CtrlContainer id="20" pos="l=pl+100,t=pt,w=90,h=100" layout="1">
            <CtrlUnit id="21" draw="@1" pos="l=pl,t=bb,w=60,h=80"/><CtrlUnit id="22" draw="@1" pos="l=pl,t=bb,w=60,h=80"/>
          </CtrlContainer></Window></Windows></Root>)");
    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(W(skin.string()).c_str());
    auto window = factory->CreateUIWindow(1, nullptr, TRUE);
    ASSERT_TRUE(window);
    HWND h = window->Create(nullptr, WS_POPUP | WS_VISIBLE, 0, nullptr);
    ASSERT_TRUE(h);
    std::shared_ptr<ICtrlUnit> c;
    window->FindCtrl(c, 10);
    auto left = std::dynamic_pointer_cast<CCtrlContainer>(c);
    window->FindCtrl(c, 20);
    auto right = std::dynamic_pointer_cast<CCtrlContainer>(c);
    ASSERT_TRUE(left && right && left->VerticalBar() && right->VerticalBar());
    SendMessageW(h, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(150, 50));
    SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(150, 50));
    EXPECT_EQ(left->VerticalBar()->GetPos(), 20);
    EXPECT_EQ(right->VerticalBar()->GetPos(), 0);
    SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, 0), MAKELPARAM(150, 50));
    EXPECT_EQ(left->VerticalBar()->GetPos(), 0);
    DestroyWindow(h);
}

// Window 3 of the demo skin: the wheel, a thumb drag and an arrow press move the scrolled
// list and the scroll bars the same way headless and shown under Xvfb; the progress bar shows.
TEST(PaneWorksDemo, ScrollBarsWorkHeadlessAndShown) {
    vemo::test::TempDir dir;
    const fs::path shown = dir.path() / "shown", headless = dir.path() / "headless";
    fs::create_directories(shown);
    fs::create_directories(headless);
    const std::string input = "click 50 50\nwheel 50 50 -120\nsnap wheel.png\ndrag 182 40 182 85\nclick 208 222\n";
    const std::vector<std::string> args = {"--window", "3", "--print", "6000.VPos", "--print", "6100.GetPos",
                                           "--print", "6100.GetThumb"};
    int rc = -1;
    const std::string printed = RunDemo(headless, args, input + "snap snap.png\nkey Escape\n", &rc);
    EXPECT_EQ(rc, 0);
    // 7 by the wheel (the line size); the drag then moves the thumb from 27 to 72 of the track
    // 26 .. 161: (800 - 216) x 46 / 135.
    EXPECT_EQ(printed,
              "event UIEVENT_VSCROLL 6100 20 0\nevent UIEVENT_VSCROLL 6100 20 0\nprint 6000.VPos 198\n"
              "print 6100.GetPos 20\nprint 6100.GetThumb 200,29,216,47 track 26,192\nresult 0\n")
        << vemo::test::ReadFile(headless / "stderr");
    const auto wheel = vemo::test::displayed::Rgb(headless / "wheel.png", 0, 0, 420, 300);
    const auto done = vemo::test::displayed::Rgb(headless / "snap.png", 0, 0, 420, 300);
    ASSERT_EQ(done.size(), 420u * 300u);
    // The first (red) row moved up by 7 after the wheel and out of the view after the drag.
    EXPECT_EQ(wheel[12 * 420 + 50], RGB(200, 0, 0));
    EXPECT_NE(wheel[24 * 420 + 50], RGB(200, 0, 0));
    EXPECT_NE(done[12 * 420 + 50], RGB(200, 0, 0));
    // The progress bar at 50 of 0 .. 100 fills 100 of its 200 pixels.
    EXPECT_EQ(done[68 * 420 + 305], RGB(0, 160, 0));
    EXPECT_EQ(done[68 * 420 + 315], RGB(255, 255, 255));

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    std::string cmd = "exec " + (vemo::test::TestBinDir() / "host-paneworks-demo").string();
    for (const auto& a : args) cmd += " " + a;
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, "/bin/sh", {"-c", cmd + " >out.txt"},
                                                  input + "snap snap.png\nsnap done.png\nwait 600000\n", "true"),
              0);
    EXPECT_EQ(vemo::test::ReadFile(shown / "out.txt"), "event UIEVENT_VSCROLL 6100 20 0\nevent UIEVENT_VSCROLL 6100 20 0\n");
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "wheel.png", 0, 0, 420, 300), wheel);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 420, 300), done);
    const auto trace = vemo::test::ReadFile(shown / "trace.txt");
    const std::string first = trace.substr(0, trace.find('\n'));
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(first.substr(first.rfind('\t') + 1).c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << first;
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", l, t, 420, 300), done);
}

// The list's scroll bar wears the hot look while its thumb is dragged, all of it: arrow and
// track as well as the thumb. A move from the thumb to where no control is repaints the whole
// bar back to its plain look (not only the thumb's rectangle).
TEST(PaneWorksDemo, ScrollBarDropsItsHotLookWithThePointer) {
    vemo::test::TempDir dir;
    int rc = -1;
    EXPECT_EQ(RunDemo(dir.path(), {"--window", "3"},
                      "snap start.png\ndrag 182 40 182 85\nsnap dragged.png\nmove 300 280\nsnap left.png\nkey Escape\n", &rc),
              "result 0\n")
        << vemo::test::ReadFile(dir.path() / "stderr");
    const auto start = vemo::test::displayed::Rgb(dir.path() / "start.png", 0, 0, 420, 300);
    const auto dragged = vemo::test::displayed::Rgb(dir.path() / "dragged.png", 0, 0, 420, 300);
    const auto left = vemo::test::displayed::Rgb(dir.path() / "left.png", 0, 0, 420, 300);
    ASSERT_EQ(start.size(), 420u * 300u);
    ASSERT_EQ(dragged.size(), start.size());
    ASSERT_EQ(left.size(), start.size());
    // The up arrow (y 12) and the track below the thumb in both places (y 200).
    for (const int y : {12, 200}) {
        EXPECT_NE(dragged[y * 420 + 176], start[y * 420 + 176]) << y;
        EXPECT_EQ(left[y * 420 + 176], start[y * 420 + 176]) << y;
    }
}

// The combo box of window 3: a press opens the drop-down as a second top-level window just
// below it (on the display too), a row ends it with that row's text shown, the wheel steps on.
TEST(PaneWorksDemo, TheComboDropDownChoosesAndShows) {
    vemo::test::TempDir dir;
    const fs::path shown = dir.path() / "shown", headless = dir.path() / "headless";
    fs::create_directories(shown);
    fs::create_directories(headless);
    int rc = -1;
    const std::string printed = RunDemo(
        headless, {"--window", "3", "--print", "6400.GetCurSel", "--print", "6400.GetText"},
        "click 300 100\nclick 300 163\nwheel 300 100 -120\nwheel 300 100 -120\nsnap snap.png\nkey Escape\n", &rc);
    EXPECT_EQ(printed, "event UIEVENT_COMBO_SEL_CHANGE 6400 6400 0\nevent UIEVENT_COMBO_SEL_CHANGE 6400 6400 0\n"
                       "event UIEVENT_COMBO_SEL_CHANGE 6400 6400 0\nprint 6400.GetCurSel 3\nprint 6400.GetText Report\n"
                       "result 0\n")
        << vemo::test::ReadFile(headless / "stderr");
    // Four rows of 20 px, one pixel narrower than the box on each side, overlapping its bottom.
    const std::string trace = vemo::test::ReadFile(headless / "trace.txt");
    EXPECT_NE(trace.find("CUIWindow\t\t211,113,409,193\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("destroyed\t"), std::string::npos);

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, "/bin/sh",
                  {"-c", "exec " + (vemo::test::TestBinDir() / "host-paneworks-demo").string() + " --window 3 >out.txt"},
                  "click 300 100\nsnap done.png\nwait 600000\n", "true"),
              0);
    const std::string shownTrace = vemo::test::ReadFile(shown / "trace.txt");
    const std::string first = shownTrace.substr(0, shownTrace.find('\n'));
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(first.substr(first.rfind('\t') + 1).c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << first;
    // The open list on the screen: its grey frame and white inside over the window's grey.
    const auto screen = vemo::test::displayed::Rgb(shown / "root.png", l + 200, t + 100, 220, 100);
    ASSERT_EQ(screen.size(), 220u * 100u);
    auto at = [&](int x, int y) { return screen[(y - 100) * 220 + (x - 200)]; };
    EXPECT_EQ(at(210, 150), RGB(240, 240, 240));
    EXPECT_EQ(at(211, 150), RGB(160, 160, 160));
    EXPECT_EQ(at(400, 150), RGB(255, 255, 255));
    EXPECT_EQ(at(408, 150), RGB(160, 160, 160));
    EXPECT_EQ(at(300, 192), RGB(160, 160, 160));
    EXPECT_EQ(at(300, 195), RGB(240, 240, 240));
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// An open list closes at a press anywhere outside it. A press on another control of the
// dialog goes on to that control (the scroll bar's arrow steps as it does with the list shut),
// one on the combo box itself only closes the list, one beside the controls is nothing more;
// a row's place afterwards chooses nothing. Closing the dialog with the list open ends it.
TEST(PaneWorksDemo, APressOutsideTheOpenListClosesItAndReachesItsControl) {
    vemo::test::TempDir dir;
    const std::vector<std::string> args{"--window", "3", "--print", "6400.GetCurSel", "--print", "6100.GetPos"};
    int rc = -1;
    const std::string arrowAlone = RunDemo(dir.path(), args, "click 208 220\nkey Escape\n", &rc);
    ASSERT_NE(arrowAlone.find("event UIEVENT_VSCROLL 6100"), std::string::npos) << arrowAlone;
    const std::string untouched = "print 6400.GetCurSel 0\nprint 6100.GetPos 0\nresult 0\n";
    const struct {
        const char* what;
        std::string script;
        std::string out;
    } cases[] = {
        {"the scroll bar's arrow", "click 300 100\nclick 208 220\nkey Escape\n", arrowAlone},
        {"the combo box again", "click 300 100\nclick 300 100\nclick 300 163\nkey Escape\n", untouched},
        {"the dialog beside its controls", "click 300 100\nclick 50 280\nclick 300 163\nkey Escape\n", untouched},
        {"the dialog closed", "click 300 100\nclose\n", untouched},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir.path() / "trace.txt");
        EXPECT_EQ(RunDemo(dir.path(), args, c.script, &rc), c.out) << c.what << vemo::test::ReadFile(dir.path() / "stderr");
        EXPECT_EQ(rc, 0) << c.what;
        // The list was shown once (after the dialog) and is gone.
        const std::string trace = vemo::test::ReadFile(dir.path() / "trace.txt");
        EXPECT_EQ(Count(trace, "shown\t#"), 2) << c.what << trace;
        EXPECT_NE(trace.find("destroyed\t#"), std::string::npos) << c.what << trace;
    }
}

// On the display: a press on the scroll bar closes the list and steps the bar; the list also
// closes when another program takes the focus (the program has no foreground window then).
TEST(PaneWorksDemo, TheOpenListClosesOnADisplayAtAPressOrWhenTheFocusGoes) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir;
    const fs::path pressed = dir.path() / "pressed", left = dir.path() / "left";
    fs::create_directories(pressed);
    fs::create_directories(left);
    const std::string demo = "exec " + (vemo::test::TestBinDir() / "host-paneworks-demo").string() + " --window 3 >out.txt";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(pressed, "/bin/sh", {"-c", demo},
                                                  "click 300 100\nclick 208 220\nsnap done.png\nwait 600000\n", "true"),
              0);
    EXPECT_EQ(vemo::test::ReadFile(pressed / "out.txt"), "event UIEVENT_VSCROLL 6100 20 0\nevent UIEVENT_VSCROLL 6100 20 0\n")
        << vemo::test::ReadFile(pressed / "stderr");
    EXPECT_NE(vemo::test::ReadFile(pressed / "trace.txt").find("destroyed\t"), std::string::npos);

    // Another program's window comes up and takes the focus while the list is open.
    const std::string probe = (vemo::test::TestBinDir() / "host-uiprobe").string();
    const std::string other =
        "printf 'wait 600000\\n' > other.txt\n"
        "VEMO_UI_SCRIPT=other.txt '" + probe + "' --title other 2>other-stderr &\n"
        "other=$!\n"
        "n=0; while ! grep -q destroyed trace.txt && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
        "{ kill $other; wait $other; } 2>/dev/null\n";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(left, "/bin/sh", {"-c", demo}, "click 300 100\nsnap done.png\nwait 600000\n",
                                                  other),
              0);
    ASSERT_NE(vemo::test::ReadFile(left / "other-stderr").find("display gtk"), std::string::npos)
        << vemo::test::ReadFile(left / "other-stderr");
    const std::string trace = vemo::test::ReadFile(left / "trace.txt");
    EXPECT_EQ(Count(trace, "shown\t#"), 2) << trace;
    EXPECT_NE(trace.find("destroyed\t#"), std::string::npos) << trace;
    EXPECT_EQ(vemo::test::ReadFile(left / "out.txt"), "");
}

// --outwnd: the host's child window lands on control 6500 at the first layout, is disabled
// through the control, and shows in the window's picture.
TEST(PaneWorksDemo, AnOutWindowTakesItsControlsPlace) {
    vemo::test::TempDir dir;
    int rc = -1;
    const std::string printed = RunDemo(dir.path(),
                                        {"--window", "3", "--outwnd", "6500", "--call", "6500.Enable=0", "--print",
                                         "6500.IsEnabled"},
                                        "snap snap.png\nkey Escape\n", &rc);
    EXPECT_EQ(printed,
              "outwnd 0,0,10,10 visible=1 enabled=1\noutwnd 0,0,10,10 visible=0 enabled=0\n"
              "outwnd 210,130,410,210 visible=0 enabled=0\noutwnd 210,130,410,210 visible=1 enabled=0\n"
              "print 6500.IsEnabled 1\nresult 0\n")
        << vemo::test::ReadFile(dir.path() / "stderr");
    const auto px = vemo::test::displayed::Rgb(dir.path() / "snap.png", 0, 0, 420, 300);
    ASSERT_EQ(px.size(), 420u * 300u);
    EXPECT_EQ(px[131 * 420 + 211], RGB(0, 96, 192));
    EXPECT_EQ(px[209 * 420 + 409], RGB(0, 96, 192));
    EXPECT_EQ(px[211 * 420 + 300], RGB(240, 240, 240));
}
