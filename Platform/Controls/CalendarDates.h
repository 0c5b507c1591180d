#pragma once
// Inside the controls: the Gregorian calendar's days as the date and time picker and the month
// calendar count them (SYSTEMTIME fields, day of week 0 Sunday).

#include "Platform/Base/WinTypes.h"

namespace vemo::platform::controls::detail {

inline bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
inline int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : kDays[(m - 1) % 12];
}
inline bool RealDate(const SYSTEMTIME& t) {
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}
// Orders two times by their fields (day of week and milliseconds aside).
inline long long TimeKey(const SYSTEMTIME& t) {
    return ((((static_cast<long long>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 +
           t.wSecond;
}
// Orders two days (the time of day aside).
inline long long DayKey(const SYSTEMTIME& t) { return (static_cast<long long>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay; }
inline SYSTEMTIME MakeDate(int y, int mo, int d) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    return t;
}
// The day of the week (0 Sunday) of a real date.
inline WORD WeekDay(const SYSTEMTIME& t) {
    int y = t.wYear, m = t.wMonth;
    if (m < 3) m += 12, --y;
    const int k = y % 100, j = y / 100;
    const int h = (t.wDay + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 Saturday
    return static_cast<WORD>((h + 6) % 7);
}
// The day `days` days after (before, when negative) the date, its time of day kept.
inline SYSTEMTIME AddDays(SYSTEMTIME t, int days) {
    int y = t.wYear, m = t.wMonth, d = t.wDay + days;
    while (d < 1) {
        if (--m < 1) m = 12, --y;
        d += DaysInMonth(y, m);
    }
    while (d > DaysInMonth(y, m)) {
        d -= DaysInMonth(y, m);
        if (++m > 12) m = 1, ++y;
    }
    t.wYear = static_cast<WORD>(y), t.wMonth = static_cast<WORD>(m), t.wDay = static_cast<WORD>(d);
    t.wDayOfWeek = WeekDay(t);
    return t;
}
// The same day `months` months later (earlier), at most the month's last day.
inline SYSTEMTIME AddMonths(SYSTEMTIME t, int months) {
    const int index = t.wYear * 12 + (t.wMonth - 1) + months;
    t.wYear = static_cast<WORD>(index / 12);
    t.wMonth = static_cast<WORD>(index % 12 + 1);
    if (t.wDay > DaysInMonth(t.wYear, t.wMonth)) t.wDay = static_cast<WORD>(DaysInMonth(t.wYear, t.wMonth));
    t.wDayOfWeek = WeekDay(t);
    return t;
}

}  // namespace vemo::platform::controls::detail
