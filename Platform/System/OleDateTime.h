#pragma once
// COleDateTime: a local date and time held as an automation DATE (days since 30 December 1899,
// the time of day as the fraction, whatever the sign of the day) with a status.
//
// - valid: the value is a date and time of the years 100 to 9999; invalid: a value that was
//   set from fields that form no date and time (month outside 1-12, a day the month lacks,
//   hour above 23, minute or second above 59, a year outside 100-9999); null: no value.
// - A default value is 0.0 (30 December 1899, midnight) and valid.
// - Fields are read back to the second; Format knows the conversions of strftime that the
//   programs use (%Y %m %d %H %M %S %y %I %p %j %a %A %b %B %%); any other is copied as it stands.
//   An invalid value formats as "Invalid DateTime", a null one as the empty text.

#include <string>

#include "Platform/Base/WinTypes.h"

typedef double DATE;

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(DATE date) : m_dt(date) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second) {
        SetDateTime(year, month, day, hour, minute, second);
    }
    explicit COleDateTime(const SYSTEMTIME& st) {
        SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    }

    // The present local time (the test clock of Platform/System/Time.h when one is set).
    static COleDateTime GetCurrentTime();

    // 0 and valid when the fields form a date and time; 1 and invalid otherwise (the value
    // is then 0.0).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    DATE m_dt = 0.0;

    // The calendar fields; false (fields untouched) unless valid and inside the years 100-9999.
    bool GetAsSystemTime(SYSTEMTIME& st) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    std::wstring Format(const wchar_t* format) const;

    bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }

private:
    DateTimeStatus m_status = valid;
};
