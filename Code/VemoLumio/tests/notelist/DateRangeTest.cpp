// The time nodes' dates: the date range dialog and its pickers, and the local-day bounds of the
// time kinds, at 07:30 in Shanghai (23:30 of the day before in coordinated universal time).
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "Code/VemoLumio/tests/notelist/NoteListFixture.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/System/Time.h"
#include "tests/support/DisplayedRun.h"

namespace notelist_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

SYSTEMTIME Day(int y, int m, int d) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    return t;
}

class DateRange : public NoteListVault {
protected:
    void SetUp() override {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        SYSTEMTIME local = Day(2026, 3, 5);
        local.wHour = 7;
        local.wMinute = 30;
        now = vemo::platform::UnixMsFromLocalTime(local);
        vemo::platform::SetClockForTests([this] { return now; });
        NoteListVault::SetUp();
    }
    void TearDown() override {
        NoteListVault::TearDown();
        vemo::platform::SetClockForTests({});
    }
    static SYSTEMTIME Picked(HWND picker) {
        SYSTEMTIME t{};
        EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_VALID);
        return t;
    }
    int64_t now = 0;
};

TEST_F(DateRange, PickersOpenOnTheLocalDateAndAStartAfterTheEndIsRefused) {
    Boxes boxes;
    // The clock is 23:30 UTC of the 4th: the dialog shows the 5th.
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    ASSERT_EQ(utc.wDay, 4);
    std::vector<SYSTEMTIME> opened;
    int step = 0;
    DialogAnswer answer([&](HWND dlg) {
        HWND start = GetDlgItem(dlg, CDateTimeDlg::kStart), end = GetDlgItem(dlg, CDateTimeDlg::kEnd);
        opened = {Picked(start), Picked(end)};
        // Start after end, then OK: refused and kept open; then a good range and OK.
        SYSTEMTIME later = Day(2026, 3, 9), earlier = Day(2026, 3, 7);
        SendMessageW(start, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&later));
        SendMessageW(end, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&earlier));
        PostMessageW(dlg, WM_COMMAND, IDOK, 0);
        SetTimer(dlg, 77, 10, [](HWND h, UINT, UINT_PTR id, DWORD) {
            KillTimer(h, id);
            SYSTEMTIME first = Day(2026, 3, 1);
            SendMessageW(GetDlgItem(h, CDateTimeDlg::kStart), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&first));
            PostMessageW(h, WM_COMMAND, IDOK, 0);
        });
        ++step;
    });
    CDateTimeDlg dlg;
    ASSERT_EQ(dlg.DoModal(top), IDOK);
    EXPECT_EQ(step, 1);
    ASSERT_EQ(opened.size(), 2u);
    for (const SYSTEMTIME& t : opened) {
        EXPECT_EQ(t.wYear, 2026);
        EXPECT_EQ(t.wMonth, 3);
        EXPECT_EQ(t.wDay, 5);
    }
    EXPECT_EQ(boxes.Take(), std::vector<std::wstring>{L"按时间段选择|起止时间错误"});
    EXPECT_EQ(dlg.m_start.wDay, 1);
    EXPECT_EQ(dlg.m_end.wDay, 7);
    // Esc cancels; equal dates are a range.
    DialogAnswer escape([](HWND d) { PostMessageW(d, WM_KEYDOWN, VK_ESCAPE, 0); });
    CDateTimeDlg cancelled;
    EXPECT_EQ(cancelled.DoModal(top), IDCANCEL);
    DialogAnswer same([](HWND d) { PostMessageW(d, WM_COMMAND, IDOK, 0); });
    CDateTimeDlg today;
    EXPECT_EQ(today.DoModal(top), IDOK);
    EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(DateRange, ThePickerKeepsRealDatesInsideItsRange) {
    HWND picker = CreateWindowExW(0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 160, 24, top, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(picker);
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy-MM-dd"));
    SYSTEMTIME range[2] = {Day(2020, 1, 1), Day(2030, 12, 31)};
    ASSERT_TRUE(SendMessageW(picker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
    struct Case {
        SYSTEMTIME set;
        bool accepted;
        SYSTEMTIME read;
    } cases[] = {
        {Day(2026, 2, 28), true, Day(2026, 2, 28)},
        {Day(2026, 2, 30), false, Day(2026, 2, 28)},  // no such day: refused, the date stays
        {Day(2019, 6, 1), true, Day(2020, 1, 1)},     // before the range: its start
        {Day(2031, 1, 1), true, Day(2030, 12, 31)},   // after: its end
        {Day(2024, 2, 29), true, Day(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&c.set)) != 0, c.accepted);
        const SYSTEMTIME t = Picked(picker);
        EXPECT_EQ(t.wYear * 10000 + t.wMonth * 100 + t.wDay, c.read.wYear * 10000 + c.read.wMonth * 100 + c.read.wDay);
    }
    // Up on the focused year field of 2024-02-29: 2025 has no 29 February, so the 28th.
    SetFocus(picker);
    SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
    SYSTEMTIME t = Picked(picker);
    EXPECT_EQ(t.wYear * 10000 + t.wMonth * 100 + t.wDay, 20250228);
    // Right to the month, typed "12", then the day typed "31".
    SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(picker, WM_CHAR, L'1', 0);
    SendMessageW(picker, WM_CHAR, L'2', 0);
    SendMessageW(picker, WM_CHAR, L'3', 0);
    SendMessageW(picker, WM_CHAR, L'1', 0);
    t = Picked(picker);
    EXPECT_EQ(t.wYear * 10000 + t.wMonth * 100 + t.wDay, 20251231);
    DestroyWindow(picker);
}

// Where the user clicks in the dialog (its client pixels): the start picker's drop-down
// button, in its calendar the previous month's arrow and a day's cell, and "确定"; read off
// the dialog itself, the calendar dropped and closed again.
struct DialogPlaces {
    POINT button{}, previous{}, day{}, ok{};
};
DialogPlaces PlacesOf(HWND dlg, int row, int column) {
    namespace mc = vemo::platform::controls::monthcal;
    auto inDialog = [dlg](POINT screen) {
        ScreenToClient(dlg, &screen);
        return screen;
    };
    auto centre = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    DialogPlaces at;
    HWND start = GetDlgItem(dlg, CDateTimeDlg::kStart);
    RECT r{};
    GetWindowRect(start, &r);
    at.button = inDialog(POINT{r.right - 6, (r.top + r.bottom) / 2});
    GetWindowRect(GetDlgItem(dlg, IDOK), &r);
    at.ok = inDialog(centre(r));
    SendMessageW(start, WM_KEYDOWN, VK_F4, 0);
    HWND cal = reinterpret_cast<HWND>(SendMessageW(start, DTM_GETMONTHCAL, 0, 0));
    EXPECT_TRUE(cal) << "F4 drops the calendar";
    RECT c{};
    GetWindowRect(cal, &c);
    const POINT origin = inDialog(POINT{c.left, c.top});
    auto there = [&](const RECT& part) { return POINT{origin.x + centre(part).x, origin.y + centre(part).y}; };
    at.previous = there(mc::PrevArrow());
    at.day = there(mc::DayCell(row, column));
    SendMessageW(start, WM_KEYDOWN, VK_ESCAPE, 0);
    return at;
}

// The start picker's calendar, as the user takes it: dropped by its button, a month back,
// 10 February 2026 (February's grid starts on Monday 26 January: row 2, Tuesday) clicked. The
// picker reads back that day and "确定" takes the range from it to today: in process, in the
// views host headless and on a display (its calendar drawn there as headless), the note list
// showing the notes of those days only. (On the display the host ends once the script has
// closed it, its rows written: the screen is taken then.)
TEST_F(DateRange, TheStartPickersCalendarChoosesADayOfThePreviousMonth) {
    DialogPlaces at;
    SYSTEMTIME picked{}, ended{};
    bool dropped = false;
    DialogAnswer answer([&](HWND dlg) {
        at = PlacesOf(dlg, 2, 1);
        HWND start = GetDlgItem(dlg, CDateTimeDlg::kStart);
        RECT field{};
        GetClientRect(start, &field);
        SendMessageW(start, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(field.right - 6, field.bottom / 2));  // its button
        HWND cal = reinterpret_cast<HWND>(SendMessageW(start, DTM_GETMONTHCAL, 0, 0));
        dropped = cal && IsWindowVisible(cal);
        if (!cal) return;
        auto click = [cal](const RECT& r) {
            const LPARAM l = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            SendMessageW(cal, WM_LBUTTONDOWN, MK_LBUTTON, l);
            SendMessageW(cal, WM_LBUTTONUP, 0, l);
        };
        click(vemo::platform::controls::monthcal::PrevArrow());
        click(vemo::platform::controls::monthcal::DayCell(2, 1));
        picked = Picked(start);
        ended = Picked(GetDlgItem(dlg, CDateTimeDlg::kEnd));
        PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    CDateTimeDlg dlg;
    ASSERT_EQ(dlg.DoModal(top), IDOK);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(picked.wYear * 10000 + picked.wMonth * 100 + picked.wDay, 20260210);
    EXPECT_EQ(ended.wYear * 10000 + ended.wMonth * 100 + ended.wDay, 20260305);
    EXPECT_EQ(dlg.m_start.wYear * 10000 + dlg.m_start.wMonth * 100 + dlg.m_start.wDay, 20260210);
    EXPECT_EQ(dlg.m_end.wYear * 10000 + dlg.m_end.wMonth * 100 + dlg.m_end.wDay, 20260305);

    // The same clicks through the views host's dialog.
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    AddNote(unit, L"二月九日", L"2026-02-09 23:59:59");  // the day before the range
    const std::wstring first = AddNote(unit, L"二月十日", L"2026-02-10 00:00:01");
    const std::wstring today = AddNote(unit, L"今早", L"2026-03-05 06:00:00");
    auto at2 = [](POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    auto script = [&](const fs::path& dir) {
        return "wait 1500\nclick " + at2(at.button) + "\nwait 300\nclick " + at2(at.previous) + "\nwait 300\nsnap " +
               (dir / "calendar.png").string() + " 日历\nclick " + at2(at.day) + "\nwait 300\nclick " + at2(at.ok) +
               "\nwait 1000\nclose\n";
    };
    const std::vector<std::string> args{"--user", U(kUser), "--kind", "17", "--unit", U(unit),
                                        "--now", "2026-03-05 07:30:00", "--dump-rows"};
    auto listed = [](const std::string& rows) {
        std::set<std::wstring> out;
        for (const std::string& line : Lines(rows))
            if (line.rfind("note\t", 0) == 0) out.insert(vemo::text::Utf8ToWide(line.substr(5, line.find('\t', 5) - 5)));
        return out;
    };
    const fs::path head = vemo::test::Root() / "head";
    fs::create_directories(head);
    vemo::test::WriteFile(head / "script.txt", script(head));
    setenv("VEMO_UI_SCRIPT", (head / "script.txt").c_str(), 1);
    setenv("VEMO_UI_TRACE", (head / "trace.txt").c_str(), 1);
    // (Double quotes: the displayed run quotes the command once more in single ones.)
    std::string command = "\"" + (vemo::test::TestBinDir() / "host-vemolumio-views").string() + "\"";
    for (const std::string& a : args) command += " \"" + a + "\"";
    int status = -1;
    const std::string rows =
        vemo::test::ProgramOutput("/bin/sh", {"-c", "timeout 120 " + command + " 2>'" + (head / "stderr").string() + "'"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    ASSERT_EQ(status, 0) << rows << vemo::test::ReadFile(head / "trace.txt") << vemo::test::ReadFile(head / "stderr");
    EXPECT_EQ(listed(rows), (std::set<std::wstring>{first, today})) << rows;
    EXPECT_GT(vemo::test::displayed::DarkPixels(head / "calendar.png"), 200) << "the calendar is drawn";

    ASSERT_TRUE(vemo::test::displayed::Available()) << "xvfb-run and imagemagick are needed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, "/bin/sh", {"-c", command + " > rows.txt"},
                                                  script(shown)),
              0);
    EXPECT_EQ(listed(vemo::test::ReadFile(shown / "rows.txt")), (std::set<std::wstring>{first, today}))
        << "rows:\n" << vemo::test::ReadFile(shown / "rows.txt") << vemo::test::ReadFile(shown / "trace.txt")
        << vemo::test::ReadFile(shown / "stderr");
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(head / "calendar.png", shown / "calendar.png",
                                                    vemo::platform::controls::monthcal::kWidth,
                                                    vemo::platform::controls::monthcal::kHeight),
              0);
}

TEST_F(DateRange, TimeNodesUseLocalDayBounds) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring early = AddNote(unit, L"今早", L"2026-03-05 06:00:00");
    const std::wstring lastNight = AddNote(unit, L"昨晚", L"2026-03-04 23:00:00");
    const std::wstring weekAgo = AddNote(unit, L"六天前", L"2026-02-27 00:00:01");
    const std::wstring older = AddNote(unit, L"七天前", L"2026-02-26 23:59:59");
    View::CViewNoteList& v = NewView();
    auto listed = [&] {
        std::set<std::wstring> out;
        for (const auto& [i, item] : v.Items()) out.insert(item->note->sNoteGuid);
        return out;
    };
    ASSERT_EQ(v.ShowItem(Item(13, unit), 0), 0);
    EXPECT_EQ(listed(), (std::set<std::wstring>{early}));
    ASSERT_EQ(v.ShowItem(Item(14, unit), 0), 0);
    EXPECT_EQ(listed(), (std::set<std::wstring>{early, lastNight, weekAgo}));
    ASSERT_EQ(v.ShowItem(Item(15, unit), 0), 0);
    EXPECT_EQ(listed().size(), 4u);
    // The chosen range: its start day from 00:00:00, its end day to 23:59:59.
    View::CViewNoteList::SetDateRangeAnswerForTests(L"2026-02-26", L"2026-03-04");
    ASSERT_EQ(v.ShowItem(Item(17, unit), 0), 0);
    EXPECT_EQ(listed(), (std::set<std::wstring>{lastNight, weekAgo, older}));
    View::CViewNoteList::SetDateRangeAnswerForTests(L"", L"");
}

TEST_F(DateRange, TheDialogIsDrawnByTheTestHost) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    AddNote(unit, L"今早", L"2026-03-05 06:00:00");
    const auto png = vemo::test::Root() / "dialog.png";
    int status = -1;
    const std::string out = vemo::test::ProgramOutput(
        "host-vemolumio-views", {"--user", U(kUser), "--kind", "17", "--unit", U(unit), "--now", "2026-03-05 07:30:00",
                            "--snap-dialog", png.string(), "--dump-rows"},
        &status);
    ASSERT_EQ(status, 0) << out;
    // Without a script the dialog takes its dates (today) once drawn.
    EXPECT_NE(out.find("note\t"), std::string::npos) << out;
    EXPECT_GT(vemo::test::displayed::Rgb(png, 0, 0, 150, 80).size(), 0u);
    EXPECT_GT(vemo::test::displayed::DarkPixels(png), 200);
}

}  // namespace
}  // namespace notelist_test
