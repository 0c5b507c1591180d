// Scroll bars: thumb geometry and clamping over a table of sizes, extreme values without
// faults, and window 3 of the demo skin driven by the mouse in process (arrows, the track's
// auto-repeat on the timer clock, thumb drags under capture, the wheel) with its pictures;
// the progress bar of the same window painted over a table of ranges and values; its combo
// box with items, the wheel and the drop-down opened and ended by injected clicks; a hosted
// child window placed, shifted and enabled by its out-window control.

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "Code/PaneWorks/CtrlCombox.h"
#include "Code/PaneWorks/CtrlOutWnd.h"
#include "Code/PaneWorks/CtrlProcessBar.h"
#include "Code/PaneWorks/CtrlScrollbar.h"
#include "Code/PaneWorks/UIWindow.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"

using namespace Oru;
using namespace pwtest;
namespace fs = std::filesystem;

namespace {

const fs::path kDemoSkin = DemoSkin();

std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string Thumb(const CCtrlScrollbar& bar) {
    RECT r{};
    if (auto t = bar.Part(3)) t->GetRect(&r, 0);
    return Rect(r);
}

// A bar with its own parts and no window, at (0, top) .. (16, top + length).
std::shared_ptr<CCtrlScrollbar> Bar(int orientation, int length, int range, int page) {
    auto bar = std::make_shared<CCtrlScrollbar>(orientation);
    bar->AttachWindow(nullptr);
    if (orientation == 2)
        bar->SetRect(0, 10, length, 26);
    else
        bar->SetRect(0, 10, 16, 10 + length);
    bar->SetRange(range);
    bar->SetPage(page);
    return bar;
}

}  // namespace

TEST(PaneWorksScrollbars, ThumbGeometryAndClamping) {
    struct {
        int orientation, length, range, page, setPos;
        int pos;
        const char* thumb;
        int trackStart, trackEnd;
    } cases[] = {
        // 216 px, range 1000, page 100: an 18-px thumb at top + 16, track end top + 182.
        {1, 216, 1000, 100, 0, 0, "0,26,16,44", 26, 192},
        {1, 216, 1000, 100, 1800, 900, "0,192,16,210", 26, 192},
        {1, 216, 1000, 100, -900, 0, "0,26,16,44", 26, 192},
        {1, 216, 1000, 100, 450, 450, "0,109,16,127", 26, 192},
        // Horizontal: the thumb runs along x.
        {2, 216, 1000, 100, 900, 900, "182,10,200,26", 16, 182},
        // A bar of at most 48 px keeps a 16-px thumb; one shorter than that has no free track.
        {1, 48, 1000, 100, 500, 500, "0,26,16,42", 26, 26},
        {1, 30, 1000, 100, 500, 500, "0,26,16,42", 26, 26},
        // range = page, and a page above the range: nothing to scroll.
        {1, 216, 300, 300, 50, 0, "0,26,16,210", 26, 26},
        {1, 216, 100, 500, 50, 0, "0,26,16,210", 26, 26},
    };
    for (const auto& c : cases) {
        auto bar = Bar(c.orientation, c.length, c.range, c.page);
        EXPECT_EQ(bar->SetPos(c.setPos), c.pos) << c.length << " " << c.setPos;
        EXPECT_EQ(bar->GetPos(), c.pos);
        EXPECT_EQ(Thumb(*bar), c.thumb) << c.length << " " << c.range << " " << c.page << " " << c.setPos;
        EXPECT_EQ(bar->TrackStart(), c.trackStart);
        EXPECT_EQ(bar->TrackEnd(), c.trackEnd);
        // A drag on a track without free length gives position 0 instead of a fault.
        EXPECT_GE(bar->PosFromThumb(), 0);
        if (bar->TrackEnd() == bar->TrackStart()) EXPECT_EQ(bar->PosFromThumb(), 0);
    }
    // The arrows are squares of the bar's thickness at both ends.
    auto bar = Bar(1, 216, 1000, 100);
    RECT arrow{};
    EXPECT_EQ(Rect(*bar->Part(1)->GetRect(&arrow, 0)), "0,10,16,26");
    EXPECT_EQ(Rect(*bar->Part(2)->GetRect(&arrow, 0)), "0,210,16,226");
}

TEST(PaneWorksScrollbars, ExtremeValuesNeitherFaultNorLeaveTheRange) {
    const int values[] = {INT_MIN, -100000, -1, 0, 1, 100, 30000, INT_MAX};
    const int lengths[] = {0, 16, 48, 49, 32000};
    for (int length : lengths)
        for (int range : values)
            for (int page : values) {
                auto bar = Bar(1, length, range, page);
                std::vector<int> seen;
                bar->SetEventFunction(
                    [&](EVENTTYPE, std::shared_ptr<CCtrlUnit>, UINT w, LPARAM) {
                        seen.push_back(static_cast<int>(w));
                        return 0;
                    },
                    UIEVENT_VSCROLL);
                const long long top = std::max(0LL, static_cast<long long>(range) - page);
                for (int pos : values) {
                    const int got = bar->SetPos(pos);
                    ASSERT_GE(got, 0) << length << " " << range << " " << page << " " << pos;
                    ASSERT_LE(got, top);
                    bar->LineDown();
                    bar->PageUp();
                    ASSERT_GE(bar->PosFromThumb(), 0);
                    ASSERT_LE(bar->GetPos(), top);
                }
                for (int w : seen) ASSERT_TRUE(w >= 0 && w <= top);
            }
}

namespace {

struct Recorder : IUINotifyEventCallback {
    std::vector<std::string> events;
    int OnNotifyEvent(EVENTTYPE e, const std::shared_ptr<ICtrlUnit>& c, UINT w, LPARAM) override {
        events.push_back(std::to_string(static_cast<int>(e)) + " " + std::to_string(c ? c->GetID() : -1) + " " +
                         std::to_string(w));
        return 0;
    }
};

// Window 3 of the demo skin, on the timer clock `now`.
struct ScrollWindow {
    ULONGLONG now = 1000000;
    // Each reading of the clock moves it on by 1 ms (for input given while a popup runs).
    bool ticking = false;
    std::shared_ptr<IUIFactory> factory = IUIFactory::NewUIFactory(0);
    Recorder cb;
    std::shared_ptr<IUIWindow> window;
    HWND hwnd = nullptr;
    ScrollWindow() {
        vemo::platform::window::SetClockForTests([this] { return ticking ? now++ : now; });
        factory->SetSkinFile(kDemoSkin.wstring().c_str());
        window = factory->CreateUIWindow(3, &cb, TRUE);
        if (window) hwnd = window->Create(nullptr, WS_POPUP | WS_VISIBLE, 0, nullptr);
        // The first paint: the parts' hit areas are where they were drawn.
        Advance(0);
    }
    ~ScrollWindow() {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        vemo::platform::window::SetClockForTests({});
    }
    void Mouse(UINT msg, int x, int y, WPARAM w = 0) { SendMessageW(hwnd, msg, w, MAKELPARAM(x, y)); }
    void Advance(ULONGLONG ms) {
        now += ms;
        vemo::platform::window::ClockAdvanced();
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    template <class T>
    std::shared_ptr<T> Find(int id) {
        std::shared_ptr<ICtrlUnit> c;
        window->FindCtrl(c, id);
        return std::dynamic_pointer_cast<T>(c);
    }
    std::vector<COLORREF> Picture() {
        Canvas c(420, 300);
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc()), 0);
        std::vector<COLORREF> px;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 420; ++x) px.push_back(c.At(x, y));
        return px;
    }
};

std::string Ev(int pos) { return std::to_string(static_cast<int>(UIEVENT_VSCROLL)) + " 6100 " + std::to_string(pos); }

// The list view (10, 10) .. (174, 226) of `after` shows `before` moved up by `dy` pixels.
void ExpectMovedUp(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, int dy) {
    for (int y = 11; y + dy < 225; ++y)
        for (int x = 11; x < 173; ++x)
            ASSERT_EQ(after[y * 420 + x], before[(y + dy) * 420 + x]) << x << "," << y << " by " << dy;
}

}  // namespace

TEST(PaneWorksScrollbars, ArrowsStepOnceAndTheTrackPagesOnTheTimer) {
    ScrollWindow w;
    ASSERT_TRUE(w.hwnd);
    auto bar = w.Find<CCtrlScrollbar>(6100);
    ASSERT_TRUE(bar);
    auto wnd = bar->GetWndInfo();
    // A press on the second arrow steps one line with two events, both with the new position,
    // and starts nothing that repeats.
    w.Mouse(WM_MOUSEMOVE, 208, 220);
    w.Mouse(WM_LBUTTONDOWN, 208, 220);
    EXPECT_EQ(w.cb.events, (std::vector<std::string>{Ev(20), Ev(20)}));
    EXPECT_EQ(wnd->TimerCount(), 0u);
    w.Advance(600);
    w.Mouse(WM_LBUTTONUP, 208, 220);
    EXPECT_EQ(bar->GetPos(), 20);
    w.Mouse(WM_LBUTTONDOWN, 208, 12);
    w.Mouse(WM_LBUTTONUP, 208, 12);
    EXPECT_EQ(bar->GetPos(), 0);

    // Held in the track below the thumb: the first page after 150 ms, then every 150 ms until
    // the thumb holds the press point.
    w.cb.events.clear();
    w.Mouse(WM_MOUSEMOVE, 208, 150);
    w.Mouse(WM_LBUTTONDOWN, 208, 150);
    EXPECT_EQ(bar->PageDirection(), 1);
    w.Advance(149);
    EXPECT_EQ(bar->GetPos(), 0);
    w.Advance(1);
    EXPECT_EQ(bar->GetPos(), 100);
    int ticks = 1;
    while (wnd->TimerCount() > 0 && ticks < 20) {
        w.Advance(150);
        ++ticks;
    }
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(bar->GetPos(), 600);
    EXPECT_EQ(Thumb(*bar), "200,136,216,154");
    w.Advance(450);
    EXPECT_EQ(bar->GetPos(), 600);
    w.Mouse(WM_LBUTTONUP, 208, 150);

    // Above the thumb it pages up; letting go stops it at once.
    w.Mouse(WM_LBUTTONDOWN, 208, 40);
    EXPECT_EQ(bar->PageDirection(), 2);
    w.Advance(150);
    EXPECT_EQ(bar->GetPos(), 500);
    w.Mouse(WM_LBUTTONUP, 208, 40);
    EXPECT_EQ(wnd->TimerCount(), 0u);
    w.Advance(600);
    EXPECT_EQ(bar->GetPos(), 500);
}

TEST(PaneWorksScrollbars, TheWheelAndAThumbDragMoveTheList) {
    ScrollWindow w;
    ASSERT_TRUE(w.hwnd);
    auto list = w.Find<CCtrlContainer>(6000);
    ASSERT_TRUE(list && list->VerticalBar());
    auto bar = list->VerticalBar();
    EXPECT_EQ(bar->GetRange(), 800);
    EXPECT_EQ(bar->GetPage(), 216);
    const auto start = w.Picture();
    // The first row is red, the others light blue; the thumb is drawn in the bar.
    EXPECT_EQ(start[15 * 420 + 50], RGB(200, 0, 0));
    EXPECT_EQ(start[35 * 420 + 50], RGB(160, 208, 255));

    // A click gives the list's row the focus; the wheel then scrolls by the line size (7).
    w.Mouse(WM_LBUTTONDOWN, 50, 50);
    w.Mouse(WM_LBUTTONUP, 50, 50);
    w.Mouse(WM_MOUSEWHEEL, 50, 50, MAKEWPARAM(0, static_cast<WORD>(-120)));
    EXPECT_EQ(bar->GetPos(), 7);
    ExpectMovedUp(start, w.Picture(), 7);
    w.Mouse(WM_MOUSEWHEEL, 50, 50, MAKEWPARAM(0, 120));
    EXPECT_EQ(bar->GetPos(), 0);

    // Keys scroll the focused list too.
    SendMessageW(w.hwnd, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(bar->GetPos(), 216);
    SendMessageW(w.hwnd, WM_KEYDOWN, VK_PRIOR, 0);
    SendMessageW(w.hwnd, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(bar->GetPos(), 7);
    SendMessageW(w.hwnd, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(bar->GetPos(), 0);

    // The thumb (26 .. 75 of the track 26 .. 161) dragged down by 45 px: (800 - 216) x 45 / 135.
    EXPECT_EQ(Thumb(*bar), "174,26,190,75");
    w.Mouse(WM_MOUSEMOVE, 182, 40);
    w.Mouse(WM_LBUTTONDOWN, 182, 40);
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_TRUE(bar->GetWndInfo()->captured);
    w.Mouse(WM_MOUSEMOVE, 182, 85);
    EXPECT_EQ(bar->GetPos(), 194);
    // Far beyond the track: the thumb stops at its end.
    w.Mouse(WM_MOUSEMOVE, 182, 400);
    EXPECT_EQ(bar->GetPos(), 584);
    w.Mouse(WM_MOUSEMOVE, 182, 85);
    w.Mouse(WM_LBUTTONUP, 182, 85);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_FALSE(bar->GetWndInfo()->captured);
    EXPECT_EQ(bar->GetPos(), 194);
    ExpectMovedUp(start, w.Picture(), 194);

    // A press on the pushed thumb while the window is already captured is refused and logged.
    LogCapture log;
    RECT thumb{};
    bar->Part(3)->GetRect(&thumb, 0);
    bar->GetWndInfo()->captured = TRUE;
    w.Mouse(WM_MOUSEMOVE, 182, thumb.top + 5);
    w.Mouse(WM_LBUTTONDOWN, 182, thumb.top + 5);
    EXPECT_FALSE(bar->IsDragging());
    bar->GetWndInfo()->captured = FALSE;
    w.Mouse(WM_LBUTTONUP, 182, thumb.top + 5);
    FlushEngineLog();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"3 DUICtrlScrollbar 需要锁定前已经锁定!"}));
    EXPECT_EQ(bar->GetPos(), 194);
}

// The bar (210, 60) .. (410, 76): white back, a green bar framed in black by the fore set.
TEST(PaneWorksProgress, TheBarFillsTheValuesShareOfTheRange) {
    ScrollWindow w;
    ASSERT_TRUE(w.hwnd);
    auto bar = w.Find<CCtrlProcessBar>(6300);
    auto progress = std::dynamic_pointer_cast<ICtrlProcessBar>(bar);
    ASSERT_TRUE(bar && progress);
    EXPECT_EQ(progress->GetPercent(), 50);
    struct {
        int min, max, value, width;  // 0: neither bar nor fore set drawn
    } cases[] = {
        {0, 100, 50, 100}, {0, 100, 4, 0},     {0, 100, 5, 10},      {5, 5, -7, 200},    {50, 150, 100, 100},
        {50, 150, 75, 50}, {0, 100, 150, 200}, {0, 100, -5, 0},      {100, 0, 50, 100},  {100, 0, 150, 0},
        {INT_MIN, INT_MAX, INT_MAX, 200},      {INT_MAX, INT_MIN, 0, 99},
    };
    const COLORREF green = RGB(0, 160, 0), black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    for (const auto& c : cases) {
        progress->SetRange(c.min, c.max);
        progress->SetPercent(c.value);
        int min = 0, max = 0;
        progress->GetRange(&min, &max);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        const auto px = w.Picture();
        auto at = [&](int x) { return px[68 * 420 + x]; };
        const std::string what = std::to_string(c.min) + ".." + std::to_string(c.max) + " at " + std::to_string(c.value);
        if (c.width == 0) {
            EXPECT_EQ(at(211), white) << what;
            EXPECT_EQ(at(212), white) << what;
            continue;
        }
        EXPECT_EQ(at(210), black) << what;
        EXPECT_EQ(at(212), green) << what;
        EXPECT_EQ(at(210 + c.width - 2), green) << what;
        EXPECT_EQ(at(210 + c.width - 1), black) << what;
        if (c.width < 200) EXPECT_EQ(at(210 + c.width + 1), white) << what;
    }
    // Setting the value already shown still asks for a repaint of the bar.
    auto wnd = bar->GetWndInfo();
    wnd->dirty = {0, 0, 0, 0};
    progress->SetPercent(progress->GetPercent());
    EXPECT_EQ(Rect(wnd->dirty), "210,60,410,76");
    // Hidden through its interface, and shown again.
    EXPECT_TRUE(progress->Show(FALSE, TRUE));
    EXPECT_FALSE(progress->Show(FALSE, TRUE));
    EXPECT_EQ(w.Picture()[68 * 420 + 212], RGB(240, 240, 240));
    EXPECT_TRUE(progress->Show(TRUE, TRUE));
}

namespace {

std::string Sel(EVENTTYPE e) { return std::to_string(static_cast<int>(e)) + " 6400 6400"; }

// Top-level windows of class "CUIWindow" of this process (others may share the machine).
int SkinWindows() {
    int n = 0;
    for (HWND h = FindWindowExW(nullptr, nullptr, L"CUIWindow", nullptr); h;
         h = FindWindowExW(nullptr, h, L"CUIWindow", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == GetCurrentProcessId()) ++n;
    }
    return n;
}

std::function<void()> g_whileOpen;

// Runs g_whileOpen once from a timer of the window, that is from inside the popup's loop.
void CALLBACK WhileOpen(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    if (g_whileOpen) g_whileOpen();
}

void Click(HWND hwnd, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    vemo::platform::window::InjectMouseMove(pt);
    vemo::platform::window::InjectMouseButton(pt, vemo::platform::window::MouseButton::Left, true);
    vemo::platform::window::InjectMouseButton(pt, vemo::platform::window::MouseButton::Left, false);
}

}  // namespace

TEST(PaneWorksCombo, ItemsSelectionAndTheWheel) {
    ScrollWindow w;
    ASSERT_TRUE(w.hwnd);
    auto box = w.Find<CCtrlCombox>(6400);
    auto combo = std::dynamic_pointer_cast<ICtrlComBox>(box);
    ASSERT_TRUE(box && combo);
    // "Journal| Book ||Thesis|Report": trimmed, the empty piece dropped; item 0 shown.
    ASSERT_EQ(box->ItemCount(), 4);
    EXPECT_EQ(U(box->Items()[1]->Text()), "Book");
    EXPECT_EQ(U(box->GetText()), "Journal");
    struct {
        int set, sel;
        const char* text;
    } cases[] = {{-3, 0, "Journal"}, {9, 3, "Report"}, {2, 2, "Thesis"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(combo->SetCurSel(c.set));
        EXPECT_EQ(combo->GetCurSel(), c.sel);
        EXPECT_EQ(U(box->GetText()), c.text);
    }
    EXPECT_TRUE(w.cb.events.empty());
    // The wheel steps the selection of the focused combo box with an event each time, also at
    // the end of the list.
    box->SetFocus();
    for (int i = 0; i < 2; ++i) w.Mouse(WM_MOUSEWHEEL, 300, 100, MAKEWPARAM(0, static_cast<WORD>(-120)));
    EXPECT_EQ(combo->GetCurSel(), 3);
    w.Mouse(WM_MOUSEWHEEL, 300, 100, MAKEWPARAM(0, 120));
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(U(box->GetText()), "Thesis");
    EXPECT_EQ(w.cb.events, (std::vector<std::string>(3, Sel(UIEVENT_COMBO_SEL_CHANGE))));

    // Blank lists change nothing; an "@" to a missing string empties the list and keeps the text.
    EXPECT_FALSE(combo->SetItems(L""));
    EXPECT_FALSE(combo->SetItems(L"  "));
    EXPECT_EQ(box->ItemCount(), 4);
    EXPECT_TRUE(combo->SetItems(L"@999"));
    EXPECT_EQ(box->ItemCount(), 0);
    EXPECT_EQ(U(box->GetText()), "Thesis");
    EXPECT_TRUE(combo->SetCurSel(0));
    EXPECT_EQ(combo->GetCurSel(), -1);
    // A press on a combo box without items is taken and opens nothing.
    EXPECT_EQ(SkinWindows(), 1);
    EXPECT_EQ(box->ItemCount(), 0);
    w.Mouse(WM_LBUTTONDOWN, 300, 100);
    w.Mouse(WM_LBUTTONUP, 300, 100);
    EXPECT_EQ(SkinWindows(), 1);
    // New items show the stored selection when it lies inside them.
    combo->SetCurSel(5);
    EXPECT_TRUE(combo->SetItems(L"A|B"));
    EXPECT_EQ(combo->GetCurSel(), -1);
    combo->SetCurSel(1);
    EXPECT_EQ(U(box->GetText()), "B");
}

TEST(PaneWorksCombo, TheDropDownEndsWithARowOrAClickOutside) {
    ScrollWindow w;
    ASSERT_TRUE(w.hwnd);
    auto box = w.Find<CCtrlCombox>(6400);
    ASSERT_TRUE(box);
    w.ticking = true;
    // Opens the list and, once it is up, gives it `then`.
    auto open = [&](std::function<void()> then) {
        g_whileOpen = [then] {
            EXPECT_EQ(SkinWindows(), 2);
            then();
        };
        SetTimer(w.hwnd, 77, 10, &WhileOpen);
        Click(w.hwnd, 300, 100);
        w.Advance(0);
    };
    // The list opens below the combo box (rows of 20 px from y 113); the third row is chosen.
    open([&] { Click(w.hwnd, 300, 163); });
    EXPECT_EQ(box->GetCurSel(), 2);
    EXPECT_EQ(U(box->GetText()), "Thesis");
    EXPECT_EQ(w.cb.events, (std::vector<std::string>{Sel(UIEVENT_COMBO_SEL_CHANGE)}));
    EXPECT_EQ(SkinWindows(), 1);
    EXPECT_EQ(GetActiveWindow(), w.hwnd);
    // The selected row again: no event.
    open([&] { Click(w.hwnd, 300, 163); });
    EXPECT_EQ(w.cb.events.size(), 1u);

    // A click on another window closes the list and keeps the selection.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"ComboTestElsewhere";
    RegisterClassExW(&wc);
    HWND elsewhere = CreateWindowExW(0, L"ComboTestElsewhere", L"", WS_POPUP | WS_VISIBLE, 600, 0, 100, 100, nullptr,
                                     nullptr, nullptr, nullptr);
    ASSERT_TRUE(elsewhere);
    SetActiveWindow(w.hwnd);
    open([] {
        POINT out{650, 50};
        vemo::platform::window::InjectMouseButton(out, vemo::platform::window::MouseButton::Left, true);
        vemo::platform::window::InjectMouseButton(out, vemo::platform::window::MouseButton::Left, false);
    });
    EXPECT_EQ(box->GetCurSel(), 2);
    EXPECT_EQ(w.cb.events.size(), 1u);
    EXPECT_EQ(SkinWindows(), 1);
    DestroyWindow(elsewhere);
    g_whileOpen = nullptr;
}

TEST(PaneWorksOutWnd, TheHostedWindowFollowsTheControl) {
    ScrollWindow w;
    ASSERT_TRUE(w.hwnd);
    auto host = w.Find<CCtrlOutWnd>(6500);
    auto out = std::dynamic_pointer_cast<ICtrlOutWnd>(host);
    ASSERT_TRUE(host && out);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"OutWndTestChild";
    RegisterClassExW(&wc);
    HWND child = CreateWindowExW(0, L"OutWndTestChild", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w.hwnd, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(child);
    auto placed = [&] {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, w.hwnd, reinterpret_cast<POINT*>(&r), 2);
        return Rect(r);
    };
    EXPECT_TRUE(out->SetOutWnd(child));
    EXPECT_EQ(out->GetOutWnd(), child);
    EXPECT_EQ(placed(), "0,0,10,10");
    // The next layout pass puts it on the control; a scroll offset shifts it as drawn.
    host->MarkLayoutDirty(TRUE);
    w.window->PostRelayout(TRUE);
    w.Advance(0);
    EXPECT_EQ(placed(), "210,130,410,210");
    host->SetScrollOffset(0, 30);
    EXPECT_EQ(placed(), "210,100,410,180");
    host->SetScrollOffset(0, 0);
    // Enabling goes to the hosted window alone.
    host->Enable(FALSE);
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(host->IsEnabled());
    host->Enable(TRUE);
    EXPECT_TRUE(IsWindowEnabled(child));
    // A destroyed window is ignored; a clone hosts nothing.
    DestroyWindow(child);
    host->Enable(FALSE);
    host->SetRect(0, 0, 5, 5);
    std::shared_ptr<CCtrlUnit> copy;
    host->Clone(copy, nullptr);
    auto copied = std::dynamic_pointer_cast<ICtrlOutWnd>(copy);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetOutWnd(), nullptr);
}
