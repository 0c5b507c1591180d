// COleDateTime (Platform/System/OleDateTime.h).

#include "Platform/System/OleDateTime.h"

#include <cmath>
#include <cstdio>

#include "Platform/System/Time.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

const long long kEpochDays = DaysFromCivil(1899, 12, 30);

const wchar_t* const kDayNames[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};

std::wstring Number(int value, int width) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%0*d", width, value);
    return buf;
}

}  // namespace

COleDateTime COleDateTime::GetCurrentTime() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return COleDateTime(st);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    const bool ok = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                    day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
                    second >= 0 && second <= 59;
    if (!ok) {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    m_dt = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    m_status = valid;
    return 0;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
    if (m_status != valid || !std::isfinite(m_dt) || std::fabs(m_dt) > 3.0e6) return false;
    long long days = static_cast<long long>(std::trunc(m_dt));
    long long seconds = std::llround(std::fabs(m_dt - static_cast<double>(days)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    int y = 0, m = 0, d = 0;
    CivilFromDays(days + kEpochDays, y, m, d);
    if (y < 100 || y > 9999) return false;
    const long long weekday = ((days + kEpochDays) % 7 + 7 + 4) % 7;  // 1970-01-01 was a Thursday
    st = SYSTEMTIME{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>(weekday);
    st.wHour = static_cast<WORD>(seconds / 3600);
    st.wMinute = static_cast<WORD>(seconds / 60 % 60);
    st.wSecond = static_cast<WORD>(seconds % 60);
    return true;
}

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
    if (m_status == null) return std::wstring();
    SYSTEMTIME st{};
    if (m_status != valid || !GetAsSystemTime(st)) return L"Invalid DateTime";
    std::wstring out;
    for (const wchar_t* p = format ? format : L""; *p; ++p) {
        if (*p != L'%' || !p[1]) {
            out += *p;
            continue;
        }
        const wchar_t c = *++p;
        const int dayOfYear = static_cast<int>(DaysFromCivil(st.wYear, st.wMonth, st.wDay) -
                                               DaysFromCivil(st.wYear, 1, 1)) + 1;
        switch (c) {
            case L'Y': out += Number(st.wYear, 4); break;
            case L'y': out += Number(st.wYear % 100, 2); break;
            case L'm': out += Number(st.wMonth, 2); break;
            case L'd': out += Number(st.wDay, 2); break;
            case L'H': out += Number(st.wHour, 2); break;
            case L'I': out += Number(st.wHour % 12 == 0 ? 12 : st.wHour % 12, 2); break;
            case L'p': out += st.wHour < 12 ? L"AM" : L"PM"; break;
            case L'M': out += Number(st.wMinute, 2); break;
            case L'S': out += Number(st.wSecond, 2); break;
            case L'j': out += Number(dayOfYear, 3); break;
            case L'A': out += kDayNames[st.wDayOfWeek]; break;
            case L'a': out += std::wstring(kDayNames[st.wDayOfWeek], 3); break;
            case L'B': out += kMonthNames[st.wMonth - 1]; break;
            case L'b': out += std::wstring(kMonthNames[st.wMonth - 1], 3); break;
            case L'%': out += L'%'; break;
            default:
                out += L'%';
                out += c;
        }
    }
    return out;
}
