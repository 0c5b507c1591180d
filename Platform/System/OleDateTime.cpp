// COleDateTime (Platform/System/OleDateTime.h) over the automation date conversions of
// Platform/Text/Locale.h.

#include "Platform/System/OleDateTime.h"

#include <cstdio>

#include "Platform/System/Time.h"
#include "Platform/Text/Locale.h"

namespace {

// Makes date values from the local clock or from separate fields and turns them back into fields
// and text. m_status decides whether m_dt counts: SetDateTime sets the two together, and the
// getters and Format read the date through GetAsSystemTime, which refuses every status but valid.
// The name tables are English whatever the locale, indexed from 0 for Sunday and by month number
// less one.
const wchar_t* const kDayNames[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};

// width is a minimum: 7 with width 2 gives "07", while a longer number keeps all its digits.
std::wstring Number(int value, int width) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%0*d", width, value);
    return buf;
}

// Both dates are taken at midnight, so their difference is a whole number of days. For 1 March
// 2024 it is 31 + 29 = 60, giving day 61. A failed conversion gives 0.
int DayOfYear(const SYSTEMTIME& st) {
    SYSTEMTIME first{};
    first.wYear = st.wYear;
    first.wMonth = 1;
    first.wDay = 1;
    SYSTEMTIME day = first;
    day.wMonth = st.wMonth;
    day.wDay = st.wDay;
    DATE a = 0, b = 0;
    if (!SystemTimeToVariantTime(&first, &a) || !SystemTimeToVariantTime(&day, &b)) return 0;
    return static_cast<int>(b - a) + 1;
}

}  // namespace

COleDateTime COleDateTime::GetCurrentTime() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return COleDateTime(st);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Guards the narrowing to WORD, where month 65537 would turn into 1. Whether the date itself
    // is acceptable is left to SystemTimeToVariantTime.
    const bool inRange = year >= 0 && year <= 0xFFFF && month >= 0 && month <= 0xFFFF && day >= 0 && day <= 0xFFFF &&
                         hour >= 0 && hour <= 0xFFFF && minute >= 0 && minute <= 0xFFFF && second >= 0 && second <= 0xFFFF;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    DATE date = 0.0;
    if (!inRange || !SystemTimeToVariantTime(&st, &date)) {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    m_dt = date;
    m_status = valid;
    return 0;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
    if (m_status != valid) return false;
    // Converts into a local first, so st keeps its old contents when the call fails.
    SYSTEMTIME out{};
    if (!VariantTimeToSystemTime(m_dt, &out)) return false;
    st = out;
    return true;
}

// -1 lies outside what a WORD can hold, so failure differs from a real 0 such as midnight's hour.
// The other getters work the same way.
int COleDateTime::GetYear() const {
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wYear : -1;
}
int COleDateTime::GetMonth() const {
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wMonth : -1;
}
int COleDateTime::GetDay() const {
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wDay : -1;
}
int COleDateTime::GetHour() const {
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wHour : -1;
}
int COleDateTime::GetMinute() const {
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wMinute : -1;
}
int COleDateTime::GetSecond() const {
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wSecond : -1;
}

std::wstring COleDateTime::Format(const wchar_t* format) const {
    // A null date gives empty text, while an invalid or unconvertible one gives the fixed message
    // below.
    if (m_status == null) return std::wstring();
    SYSTEMTIME st{};
    if (!GetAsSystemTime(st)) return L"Invalid DateTime";
    std::wstring out;
    for (const wchar_t* p = format ? format : L""; *p; ++p) {
        // A % that ends the format is copied as it is; without the p[1] test the loop would step
        // past the terminator.
        if (*p != L'%' || !p[1]) {
            out += *p;
            continue;
        }
        const wchar_t c = *++p;
        switch (c) {
            case L'Y': out += Number(st.wYear, 4); break;
            case L'y': out += Number(st.wYear % 100, 2); break;
            case L'm': out += Number(st.wMonth, 2); break;
            case L'd': out += Number(st.wDay, 2); break;
            case L'H': out += Number(st.wHour, 2); break;
            // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 01.
            case L'I': out += Number(st.wHour % 12 == 0 ? 12 : st.wHour % 12, 2); break;
            case L'p': out += st.wHour < 12 ? L"AM" : L"PM"; break;
            case L'M': out += Number(st.wMinute, 2); break;
            case L'S': out += Number(st.wSecond, 2); break;
            case L'j': out += Number(DayOfYear(st), 3); break;
            case L'A': out += kDayNames[st.wDayOfWeek]; break;
            case L'a': out += std::wstring(kDayNames[st.wDayOfWeek], 3); break;
            case L'B': out += kMonthNames[st.wMonth - 1]; break;
            case L'b': out += std::wstring(kMonthNames[st.wMonth - 1], 3); break;
            case L'%': out += L'%'; break;
            default:
                // An unknown letter is kept together with its %, so "%Q" comes out unchanged.
                out += L'%';
                out += c;
        }
    }
    return out;
}
