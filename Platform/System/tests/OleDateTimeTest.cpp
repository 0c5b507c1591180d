// COleDateTime: fields to automation dates and back across the whole range (days before 1899
// included), the invalid and null states, the formats, and the present time of the clock.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <time.h>

#include "Platform/System/OleDateTime.h"
#include "Platform/System/Time.h"

TEST(OleDateTime, FieldsAndDatesRoundTrip) {
    const struct {
        int y, m, d, h, mi, s;
        // Whole days count from 1899-12-30, and the fraction is a time of day that runs forward
        // even below zero: -1.25 is day -1 (December 29) plus a quarter of a day, 06:00.
        double date;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},       {1899, 12, 31, 18, 0, 0, 1.75},  {1899, 12, 29, 6, 0, 0, -1.25},
        {1900, 1, 1, 0, 0, 0, 2.0},         {2000, 2, 29, 12, 0, 0, 36585.5}, {100, 1, 1, 0, 0, 0, -657434.0},
        {9999, 12, 31, 23, 59, 59, 2958465.99998843},
    };
    for (const auto& c : cases) {
        COleDateTime t(c.y, c.m, c.d, c.h, c.mi, c.s);
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid);
        // 1e-8 of a day is just under a millisecond, far finer than the seconds the fields carry.
        EXPECT_NEAR(t.m_dt, c.date, 1e-8) << c.y;
        COleDateTime back(t.m_dt);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.m);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetMinute(), c.mi);
        EXPECT_EQ(back.GetSecond(), c.s);
    }
    // The time of day rounds to the second; a negative date's time runs forward as well.
    EXPECT_EQ(COleDateTime(-1.9999999999).Format(L"%Y-%m-%d %H:%M:%S"), L"1899-12-30 00:00:00");
    // The rounding carries into the date: this is December 31 a few microseconds before midnight,
    // so it becomes January 1.
    EXPECT_EQ(COleDateTime(1.9999999999).Format(L"%Y-%m-%d %H:%M:%S"), L"1900-01-01 00:00:00");
    SYSTEMTIME st{};
    ASSERT_TRUE(COleDateTime(2026, 12, 19, 0, 0, 0).GetAsSystemTime(st));
    EXPECT_EQ(st.wDayOfWeek, 6);  // a Saturday
}

TEST(OleDateTime, InvalidNullAndFormats) {
    for (const auto& f : {std::array<int, 6>{2017, 13, 1, 0, 0, 0}, {2017, 2, 29, 0, 0, 0}, {2017, 1, 1, 24, 0, 0},
                          {2017, 1, 1, 0, 60, 0}, {2017, 1, 1, 0, 0, 60}, {99, 1, 1, 0, 0, 0}, {10000, 1, 1, 0, 0, 0},
                          {0, 0, 0, 0, 0, 0}}) {
        COleDateTime t(f[0], f[1], f[2], f[3], f[4], f[5]);
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid) << f[0] << "-" << f[1] << "-" << f[2];
        EXPECT_EQ(t.Format(L"%Y"), L"Invalid DateTime");
        EXPECT_EQ(t.GetYear(), -1);
    }
    COleDateTime none;
    // Null formats to an empty text, while the invalid state above formats to a message.
    none.SetStatus(COleDateTime::null);
    EXPECT_EQ(none.Format(L"%Y"), L"");
    EXPECT_EQ(COleDateTime(1.0e7).Format(L"%Y"), L"Invalid DateTime");  // beyond the year 9999
    const COleDateTime t(2018, 8, 3, 20, 46, 9);
    EXPECT_EQ(t.Format(L"%Y-%m-%d %H:%M:%S"), L"2018-08-03 20:46:09");
    // Day 215 is the 212 days of January to July plus 3. An unknown specifier such as %q is copied
    // as it stands.
    EXPECT_EQ(t.Format(L"%y %I%p %j %a %A %b %B %% %q"), L"18 08PM 215 Fri Friday Aug August % %q");
}

TEST(OleDateTime, CurrentTimeIsTheLocalClock) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // The third field is the day of the week, so this is December 15, 02:03:04.567 UTC, or
    // 10:03:04 at UTC+8.
    const int64_t ms = vemo::platform::UnixMsFromUtcTime(SYSTEMTIME{2026, 12, 0, 15, 2, 3, 4, 567});
    vemo::platform::SetClockForTests([ms] { return ms; });
    EXPECT_EQ(COleDateTime::GetCurrentTime().Format(L"%Y-%m-%d %H:%M:%S"), L"2026-12-15 10:03:04");
    // The clock function would otherwise stay fixed for tests that run later in the same process.
    vemo::platform::SetClockForTests(nullptr);
}
