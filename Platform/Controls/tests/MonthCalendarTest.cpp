// The date and time picker's drop-down month calendar: dropped by its button and keys, turned
// by its arrows, its title and its keys, a day chosen written back into the picker with the
// notices its parent gets, and what it draws (the chosen day, today framed).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/System/Time.h"
#include "Platform/Window/Window.h"

namespace mc = vemo::platform::controls::monthcal;

namespace {

SYSTEMTIME Day(int y, int m, int d, int h = 0, int mi = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y), t.wMonth = static_cast<WORD>(m), t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h), t.wMinute = static_cast<WORD>(mi);
    return t;
}
int Ymd(const SYSTEMTIME& t) { return t.wYear * 10000 + t.wMonth * 100 + t.wDay; }

// The picker's parent: the notices it gets, in order ("dropdown", "change YYYYMMDD", "closeup").
std::vector<std::string>* g_notices = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && g_notices) {
        const auto* n = reinterpret_cast<const NMHDR*>(l);
        if (n->code == DTN_DROPDOWN) g_notices->push_back("dropdown");
        if (n->code == DTN_CLOSEUP) g_notices->push_back("closeup");
        if (n->code == DTN_DATETIMECHANGE)
            g_notices->push_back("change " + std::to_string(Ymd(reinterpret_cast<const NMDATETIMECHANGE*>(l)->st)));
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

class MonthCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Today is 5 March 2026 (a Thursday), 10:20 local time.
        const int64_t now = vemo::platform::UnixMsFromLocalTime(Day(2026, 3, 5, 10, 20));
        vemo::platform::SetClockForTests([now] { return now; });
        g_notices = &notices;
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = L"MonthCalendarTestParent";
        RegisterClassExW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, L"parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 400, nullptr,
                                 nullptr, nullptr, nullptr);
        picker = CreateWindowExW(0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_RIGHTALIGN, 20, 20,
                                 240, 24, parent, reinterpret_cast<HMENU>(1000), nullptr, nullptr);
        ASSERT_TRUE(picker);
        SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy-MM-dd"));
        SetFocus(picker);
        Reset();
    }
    void TearDown() override {
        DestroyWindow(parent);
        g_notices = nullptr;
        vemo::platform::SetClockForTests({});
    }

    void Reset() {
        const SYSTEMTIME t = Day(2026, 3, 5, 10, 20);
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
        notices.clear();
    }
    SYSTEMTIME Picked() const {
        SYSTEMTIME t{};
        EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_VALID);
        return t;
    }
    HWND Calendar() const { return reinterpret_cast<HWND>(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0)); }
    static void ClickAt(HWND h, POINT p) {
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void DropByButton() { ClickAt(picker, POINT{235, 12}); }
    void Key(UINT vk) { SendMessageW(picker, WM_KEYDOWN, vk, 0); }

    std::vector<std::string> notices;
    HWND parent = nullptr, picker = nullptr;
};

// The button drops the calendar below the picker, its right edge at the picker's; the previous
// month's arrow and a day of that month choose the day, at the time of day the picker had.
TEST_F(MonthCalendarTest, TheButtonDropsItAndADayOfThePreviousMonthIsWrittenBack) {
    EXPECT_EQ(Calendar(), nullptr);
    DropByButton();
    HWND cal = Calendar();
    ASSERT_TRUE(cal);
    EXPECT_TRUE(IsWindowVisible(cal));
    EXPECT_EQ(notices, std::vector<std::string>{"dropdown"});
    RECT field{}, dropped{};
    GetWindowRect(picker, &field);
    GetWindowRect(cal, &dropped);
    EXPECT_EQ(dropped.top, field.bottom);
    EXPECT_EQ(dropped.right, field.right);
    EXPECT_EQ(dropped.right - dropped.left, mc::kWidth);
    EXPECT_EQ(dropped.bottom - dropped.top, mc::kHeight);
    SYSTEMTIME sel{};
    ASSERT_TRUE(SendMessageW(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&sel)));
    EXPECT_EQ(Ymd(sel), 20260305);

    // What it draws: March 2026 from Monday 23 February; the 5th (row 1, Thursday) is both
    // chosen (the selection's colour) and today (framed in red).
    UpdateWindow(cal);
    HDC dc = GetDC(cal);
    const RECT today = mc::DayCell(1, 3);
    EXPECT_EQ(GetPixel(dc, today.left + 1, today.top + 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, today.left + 4, today.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    const RECT other = mc::DayCell(1, 4);
    EXPECT_EQ(GetPixel(dc, other.left + 4, other.top + 2), GetSysColor(COLOR_WINDOW));
    ReleaseDC(cal, dc);

    // February 2026 starts on a Sunday: its grid from Monday 26 January, the 10th on row 2,
    // Tuesday.
    ClickAt(cal, Centre(mc::PrevArrow()));
    ASSERT_TRUE(SendMessageW(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&sel)));
    EXPECT_EQ(Ymd(sel), 20260305) << "turning a page chooses nothing";
    ClickAt(cal, Centre(mc::DayCell(2, 1)));
    EXPECT_FALSE(IsWindowVisible(cal));
    EXPECT_EQ(Calendar(), nullptr);
    EXPECT_EQ(notices, (std::vector<std::string>{"dropdown", "change 20260210", "closeup"}));
    const SYSTEMTIME t = Picked();
    EXPECT_EQ(Ymd(t), 20260210);
    EXPECT_EQ(t.wHour, 10);
    EXPECT_EQ(t.wMinute, 20);
    EXPECT_EQ(t.wDayOfWeek, 2);
}

// The keys while it is down, each run from 5 March 2026: what the picker holds after them and
// what its parent was told.
TEST_F(MonthCalendarTest, KeysMoveTheDayAndEnterOrEscEndIt) {
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        int date;
        std::vector<std::string> said;
    } cases[] = {
        {"a month back, a day back", {VK_F4, VK_PRIOR, VK_LEFT, VK_RETURN}, 20260204,
         {"dropdown", "change 20260204", "closeup"}},
        {"a week on, then Esc", {VK_F4, VK_DOWN, VK_ESCAPE}, 20260305, {"dropdown", "closeup"}},
        {"the month's first day", {VK_F4, VK_HOME, VK_RETURN}, 20260301, {"dropdown", "change 20260301", "closeup"}},
        {"the month's last day", {VK_F4, VK_END, VK_RETURN}, 20260331, {"dropdown", "change 20260331", "closeup"}},
        {"a week back and a month on", {VK_F4, VK_UP, VK_NEXT, VK_RIGHT, VK_RETURN}, 20260327,
         {"dropdown", "change 20260327", "closeup"}},
        {"F4 again closes it as it was", {VK_F4, VK_LEFT, VK_F4}, 20260305, {"dropdown", "closeup"}},
    };
    for (const Case& c : cases) {
        Reset();
        for (UINT vk : c.keys) Key(vk);
        EXPECT_EQ(Ymd(Picked()), c.date) << c.name;
        EXPECT_EQ(notices, c.said) << c.name;
        EXPECT_EQ(Calendar(), nullptr) << c.name;
    }
    // Alt+Down drops it too.
    Reset();
    SendMessageW(picker, WM_SYSKEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(Calendar());
    Key(VK_ESCAPE);
}

// The title shows the year's months, whose arrows go a year back; a month clicked shows its
// days. The today line chooses today; a press outside, or the picker losing the focus, closes
// it with the day as it was; a day before the range's start is not taken.
TEST_F(MonthCalendarTest, YearsTodayOutsidePressesAndTheRange) {
    DropByButton();
    HWND cal = Calendar();
    ClickAt(cal, Centre(mc::Title()));
    ClickAt(cal, Centre(mc::PrevArrow()));       // 2025
    ClickAt(cal, Centre(mc::MonthCell(6)));      // July 2025: from Monday 30 June
    ClickAt(cal, Centre(mc::DayCell(0, 4)));     // Friday 4 July
    EXPECT_EQ(Ymd(Picked()), 20250704);

    Reset();
    DropByButton();
    ClickAt(cal, Centre(mc::NextArrow()));
    ClickAt(cal, Centre(mc::TodayLine()));
    EXPECT_EQ(Ymd(Picked()), 20260305);
    EXPECT_EQ(notices, (std::vector<std::string>{"dropdown", "closeup"})) << "today was the picker's day already";

    Reset();
    DropByButton();
    ClickAt(cal, POINT{-20, 40});
    EXPECT_EQ(Calendar(), nullptr);
    EXPECT_EQ(notices, (std::vector<std::string>{"dropdown", "closeup"}));
    DropByButton();
    SetFocus(parent);
    EXPECT_EQ(Calendar(), nullptr);
    EXPECT_EQ(Ymd(Picked()), 20260305);

    SetFocus(picker);
    SYSTEMTIME range[2] = {Day(2026, 3, 3), Day(2026, 12, 31)};
    SendMessageW(picker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
    Reset();
    Key(VK_F4);
    ClickAt(Calendar(), Centre(mc::DayCell(0, 0)));  // Monday 23 February: before the range
    EXPECT_TRUE(Calendar()) << "a day outside the range is not taken";
    EXPECT_EQ(Ymd(Picked()), 20260305);
    Key(VK_PRIOR);
    Key(VK_RETURN);
    EXPECT_EQ(Ymd(Picked()), 20260303) << "the keys stop at the range's start";
}

}  // namespace
