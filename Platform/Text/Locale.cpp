/*
 * Answers locale questions from fixed tables and converts dates between text, DATE values and
 * SYSTEMTIME. The date functions meet in a count of days from 1970-01-01, which kDaysTo1899_12_30
 * shifts to the DATE's day zero, with the time of day as a fraction. GetLocaleInfoW and
 * EnumSystemLocalesW work from the tables and report failures through the thread's last error,
 * while the date functions report them by return value alone. Character case ignores the thread
 * locale, which is only stored and returned here.
 */
#include "Platform/Text/Locale.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>
#include <vector>

#include "Platform/Text/CodePage.h"
#include "Platform/Text/LastError.h"


namespace {

// One row per known locale. Each identifier also needs a row in kLocaleNames, or
// EnumSystemLocalesW would report a locale whose name GetLocaleInfoW cannot give.
struct LocaleCodePages {
    LCID lcid;
    UINT ansi;
    UINT oem;
};

// Default code pages by locale identifier.
const LocaleCodePages kLocales[] = {
    {2052, 936, 936},    // Chinese (PRC)
    {4100, 936, 936},    // Chinese (Singapore)
    {1028, 950, 950},    // Chinese (Taiwan)
    {3076, 950, 950},    // Chinese (Hong Kong SAR)
    {5124, 950, 950},    // Chinese (Macao SAR)
    {1041, 932, 932},    // Japanese
    {1042, 949, 949},    // Korean
    {1054, 874, 874},    // Thai
    {1066, 1258, 1258},  // Vietnamese
    {1033, 1252, 437},   // English (United States)
    {2057, 1252, 850},   // English (United Kingdom)
    {3081, 1252, 850},   // English (Australia)
    {4105, 1252, 850},   // English (Canada)
    {1031, 1252, 850},   // German
    {1036, 1252, 850},   // French
    {1040, 1252, 850},   // Italian
    {1034, 1252, 850},   // Spanish (traditional sort)
    {3082, 1252, 850},   // Spanish
    {1043, 1252, 850},   // Dutch
    {2070, 1252, 850},   // Portuguese (Portugal)
    {1046, 1252, 850},   // Portuguese (Brazil)
    {1053, 1252, 850},   // Swedish
    {1030, 1252, 850},   // Danish
    {1044, 1252, 850},   // Norwegian
    {1035, 1252, 850},   // Finnish
    {1045, 1250, 852},   // Polish
    {1029, 1250, 852},   // Czech
    {1038, 1250, 852},   // Hungarian
    {1051, 1250, 852},   // Slovak
    {1048, 1250, 852},   // Romanian
    {1049, 1251, 866},   // Russian
    {1058, 1251, 866},   // Ukrainian
    {1026, 1251, 866},   // Bulgarian
    {1032, 1253, 737},   // Greek
    {1055, 1254, 857},   // Turkish
    {1037, 1255, 862},   // Hebrew
    {1025, 1256, 720},   // Arabic
    {1061, 1257, 775},   // Estonian
    {1062, 1257, 775},   // Latvian
    {1063, 1257, 775},   // Lithuanian
};

// Names of the locales as LOCALE_SLANGUAGE gives them (in the system's language, Chinese).
struct LocaleName {
    LCID lcid;
    const wchar_t* name;
};
const LocaleName kLocaleNames[] = {
    {2052, L"中文(中华人民共和国)"}, {4100, L"中文(新加坡)"}, {1028, L"中文(台湾)"},
    {3076, L"中文(香港特别行政区)"}, {5124, L"中文(澳门特别行政区)"}, {1041, L"日语(日本)"},
    {1042, L"朝鲜语(韩国)"}, {1054, L"泰语(泰国)"}, {1066, L"越南语(越南)"}, {1033, L"英语(美国)"},
    {2057, L"英语(英国)"}, {3081, L"英语(澳大利亚)"}, {4105, L"英语(加拿大)"}, {1031, L"德语(德国)"},
    {1036, L"法语(法国)"}, {1040, L"意大利语(意大利)"}, {1034, L"西班牙语(西班牙，传统排序)"},
    {3082, L"西班牙语(西班牙，国际排序)"}, {1043, L"荷兰语(荷兰)"}, {2070, L"葡萄牙语(葡萄牙)"},
    {1046, L"葡萄牙语(巴西)"}, {1053, L"瑞典语(瑞典)"}, {1030, L"丹麦语(丹麦)"}, {1044, L"挪威语(博克马尔)(挪威)"},
    {1035, L"芬兰语(芬兰)"}, {1045, L"波兰语(波兰)"}, {1029, L"捷克语(捷克共和国)"}, {1038, L"匈牙利语(匈牙利)"},
    {1051, L"斯洛伐克语(斯洛伐克)"}, {1048, L"罗马尼亚语(罗马尼亚)"}, {1049, L"俄语(俄罗斯)"},
    {1058, L"乌克兰语(乌克兰)"}, {1026, L"保加利亚语(保加利亚)"}, {1032, L"希腊语(希腊)"},
    {1055, L"土耳其语(土耳其)"}, {1037, L"希伯来语(以色列)"}, {1025, L"阿拉伯语(沙特阿拉伯)"},
    {1061, L"爱沙尼亚语(爱沙尼亚)"}, {1062, L"拉脱维亚语(拉脱维亚)"}, {1063, L"立陶宛语(立陶宛)"},
};

// Null means the identifier has no row; the caller must test for it.
const wchar_t* LocaleNameOf(LCID lcid) {
    for (const auto& l : kLocaleNames)
        if (l.lcid == lcid) return l.name;
    return nullptr;
}

// The default and neutral identifiers follow the code page in effect, while the invariant locale
// has fixed pages. On false, ansi and oem are left as they were.
bool FindLocale(LCID lcid, UINT& ansi, UINT& oem) {
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL) {
        ansi = GetACP();
        oem = GetOEMCP();
        return true;
    }
    if (lcid == LOCALE_INVARIANT) {
        ansi = 1252;
        oem = 437;
        return true;
    }
    for (const auto& l : kLocales) {
        if (l.lcid == lcid) {
            ansi = l.ansi;
            oem = l.oem;
            return true;
        }
    }
    return false;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls at the end and January and February
    // belong to the year before. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080,
    // and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, which keeps yoe between 0
    // and 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * month + 2) / 5 gives the days before a month counted from March as 0: 0, 31, 61, 92
    // and so on.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same 400-year eras and March-based years. Day 0 gives doe
// 135080, yoe 369, doy 306 and mp 10, which is 1 January; the year 1969 then gains 1 because the
// month is January or February.
void CivilFromDays(long long z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Works out to -25569. Subtracting it turns a day count from 1970 into the whole part of a DATE,
// and adding it goes back.
const long long kDaysTo1899_12_30 = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February has 28 days in 1900 but 29 in 2000, which the division by 400 lets through.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return kDays[m - 1];
}

// Reads a run of decimal digits (at most 9); false when there is none.
bool ReadNumber(const std::wstring& s, size_t& pos, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (pos < s.size() && s[pos] >= L'0' && s[pos] <= L'9') {
        // Nine digits always fit an int; a tenth makes the read fail instead of overflowing.
        if (digits == 9) return false;
        value = value * 10 + (s[pos] - L'0');
        ++digits;
        ++pos;
    }
    return digits > 0;
}

bool ValidDate(int y, int m, int d) {
    // DaysInMonth must come last, because it indexes its table by a month that the earlier tests
    // have bounded.
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// " H:M" or " H:M:S" (or "T" instead of the blank) up to the end of the text.
bool ReadTime(const std::wstring& s, size_t pos, int& h, int& mi, int& se) {
    h = mi = se = 0;
    // A date without a time means midnight.
    if (pos == s.size()) return true;
    if (s[pos] != L' ' && s[pos] != L'T') return false;
    while (pos < s.size() && s[pos] == L' ') ++pos;
    if (pos < s.size() && s[pos] == L'T') ++pos;
    int digits = 0;
    // An hour alone is not a time: "2020-5-3 12" is refused for want of a colon.
    if (!ReadNumber(s, pos, h, digits) || pos >= s.size() || s[pos] != L':') return false;
    ++pos;
    if (!ReadNumber(s, pos, mi, digits)) return false;
    if (pos < s.size() && s[pos] == L':') {
        ++pos;
        if (!ReadNumber(s, pos, se, digits)) return false;
    }
    return pos == s.size() && h < 24 && mi < 60 && se < 60;
}

// Accepts a four-digit year, a year and month in Chinese form with an optional day, year-first
// dates with "-", "/" or ".", and M/D/Y. A month or day left out becomes 1. The outputs may be
// partly set when it returns false.
bool ParseDate(const std::wstring& s, int& y, int& m, int& d, int& h, int& mi, int& se) {
    size_t pos = 0;
    int a = 0, digitsA = 0;
    h = mi = se = 0;
    if (!ReadNumber(s, pos, a, digitsA)) return false;
    if (pos == s.size()) {  // a bare year
        y = a;
        m = 1;
        d = 1;
        return digitsA == 4 && ValidDate(y, m, d);
    }
    const wchar_t sep = s[pos];
    if (sep == L'年') {
        ++pos;
        int b = 0, digits = 0;
        if (!ReadNumber(s, pos, b, digits) || pos >= s.size() || s[pos] != L'月') return false;
        ++pos;
        y = a;
        m = b;
        d = 1;
        if (pos < s.size()) {
            if (!ReadNumber(s, pos, d, digits) || pos >= s.size() || s[pos] != L'日') return false;
            ++pos;
        }
        return ValidDate(y, m, d) && ReadTime(s, pos, h, mi, se);
    }
    if (sep != L'-' && sep != L'/' && sep != L'.') return false;
    ++pos;
    int b = 0, digitsB = 0;
    if (!ReadNumber(s, pos, b, digitsB)) return false;
    // A second separator that differs from the first lands here too, and ReadTime then refuses it,
    // so "2020-5/3" fails.
    if (pos == s.size() || s[pos] != sep) {  // Y-M or Y/M
        // The first number must be long enough for a year, and "2020.5" is refused, so a decimal
        // number does not pass as a date.
        if (digitsA < 3 || sep == L'.') return false;
        y = a;
        m = b;
        d = 1;
        return ValidDate(y, m, d) && ReadTime(s, pos, h, mi, se);
    }
    ++pos;
    int c = 0, digitsC = 0;
    if (!ReadNumber(s, pos, c, digitsC)) return false;
    // Digit counts decide the order: "2020/5/3" starts with the year and "5/3/2020" with the
    // month, while "5/3/20" and "5-3-2020" are refused.
    if (digitsA >= 3) {
        y = a;
        m = b;
        d = c;
    } else if (digitsC >= 3 && sep == L'/') {  // M/D/Y
        m = a;
        d = b;
        y = c;
    } else {
        return false;
    }
    return ValidDate(y, m, d) && ReadTime(s, pos, h, mi, se);
}

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int chars) {
    UINT ansi = 0, oem = 0;
    // The language is in the low 16 bits of an identifier; the sort order above them is dropped
    // before the lookup.
    if (chars < 0 || (chars > 0 && !data) || !FindLocale(locale & 0xFFFF, ansi, oem)) {
        vemo::platform::SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT value = 0;
    std::wstring text;
    // Only the low 16 bits select the item, and option bits above them are ignored.
    switch (type & 0xFFFF) {
    case LOCALE_SLANGUAGE: {
        const wchar_t* name = LocaleNameOf(locale & 0xFFFF);
        if (!name) {
            vemo::platform::SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return 0;
        }
        text = name;
        break;
    }
    case LOCALE_IDEFAULTANSICODEPAGE: value = ansi; break;
    case LOCALE_IDEFAULTCODEPAGE: value = oem; break;
    case LOCALE_IDEFAULTMACCODEPAGE: value = 10000; break;
    default: vemo::platform::SetLastErrorValue(ERROR_INVALID_PARAMETER); return 0;
    }
    // An empty text means that a numeric item was asked for, which is returned as decimal digits.
    if (text.empty()) text = std::to_wstring(value);
    // The size includes the terminator, so code page 936 needs 4 characters. A buffer that is too
    // small is left untouched.
    const int needed = static_cast<int>(text.size()) + 1;
    if (chars == 0) return needed;
    if (chars < needed) {
        vemo::platform::SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < text.size(); ++i) data[i] = text[i];
    data[text.size()] = 0;
    return needed;
}

BOOL EnumSystemLocalesW(LOCALE_ENUMPROCW proc, DWORD flags) {
    // Both flags are accepted and give the same list.
    if (!proc || (flags != LCID_INSTALLED && flags != LCID_SUPPORTED)) {
        vemo::platform::SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // In ascending identifier order.
    std::vector<LCID> ids;
    for (const auto& l : kLocales) ids.push_back(l.lcid);
    std::sort(ids.begin(), ids.end());
    for (LCID lcid : ids) {
        wchar_t id[9];
        static const wchar_t kHex[] = L"0123456789ABCDEF";
        // Takes four bits at a time from the highest down: 2052 is 0x804 and becomes "00000804".
        for (int i = 0; i < 8; ++i) id[i] = kHex[(lcid >> (28 - 4 * i)) & 0xF];
        id[8] = 0;
        // A callback that returns FALSE ends the walk early, which still counts as success. The id
        // is a local buffer, so the callback must copy what it wants to keep.
        if (!proc(id)) break;
    }
    return TRUE;
}

// The locale and flags arguments are ignored; ParseDate alone decides which forms are accepted.
// *date is written only on success.
HRESULT VarDateFromStr(LPCWSTR text, LCID, ULONG, DATE* date) {
    if (!text || !date) return E_INVALIDARG;
    std::wstring s(text);
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    s = s.substr(b, e - b);
    int y = 0, m = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!ParseDate(s, y, m, d, h, mi, se)) return DISP_E_TYPEMISMATCH;
    const long long days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kDaysTo1899_12_30;
    // For example, 1899-12-29 06:00 is day -1 with fraction 0.25 and is stored as -1.25.
    const double fraction = (h * 3600.0 + mi * 60.0 + se) / 86400.0;
    // Before 30 December 1899 the time still counts forward from midnight of the day.
    *date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return S_OK;
}

INT VariantTimeToSystemTime(DATE date, LPSYSTEMTIME st) {
    if (!st || !std::isfinite(date)) return FALSE;
    // Rounds toward zero because the fraction of a negative DATE still counts forward: -1.25 is
    // day -1 at 06:00, where rounding down would give day -2.
    const double whole = std::trunc(date);
    double fraction = std::fabs(date - whole);
    // Rounds to whole seconds, since a binary fraction seldom holds one exactly. For -1.999999
    // this gives 86400, so the result moves on to day 0 at midnight.
    long long seconds = std::llround(fraction * 86400.0);
    long long days = static_cast<long long>(whole);
    if (seconds >= 86400) {  // rounding reached the next day (later in time for either sign)
        seconds -= 86400;
        days += 1;
    }
    int y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days + kDaysTo1899_12_30, y, m, d);
    // The year is tested before the first write, so *st is unchanged on failure.
    if (y < 100 || y > 9999) return FALSE;
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    // The inner remainder is -6 to 6, so adding 11, which is Thursday's 4 plus 7, keeps the sum
    // positive. Day -25569 gives -5 + 11 = 6, a Saturday, with Sunday as 0.
    st->wDayOfWeek = static_cast<WORD>(((days + kDaysTo1899_12_30) % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    st->wHour = static_cast<WORD>(seconds / 3600);
    st->wMinute = static_cast<WORD>(seconds / 60 % 60);
    st->wSecond = static_cast<WORD>(seconds % 60);
    st->wMilliseconds = 0;
    return TRUE;
}

INT SystemTimeToVariantTime(LPSYSTEMTIME st, DATE* date) {
    if (!st || !date) return FALSE;
    // The fields are unsigned, so upper bounds are enough for the time. wDayOfWeek and
    // wMilliseconds are not read, so parts of a second are dropped.
    if (!ValidDate(st->wYear, st->wMonth, st->wDay) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59)
        return FALSE;
    const long long days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) - kDaysTo1899_12_30;
    const double time = (st->wHour * 3600.0 + st->wMinute * 60.0 + st->wSecond) / 86400.0;
    *date = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    return TRUE;
}

#include <unicode/uchar.h>

namespace vemo::text {

wchar_t ToUpperChar(wchar_t c) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    // ICU's one-to-one mapping does not depend on a locale. A letter whose upper case is two
    // letters, such as "ß", stays as it is.
    return static_cast<wchar_t>(u_toupper(static_cast<UChar32>(c)));
}

wchar_t ToLowerChar(wchar_t c) {
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    return static_cast<wchar_t>(u_tolower(static_cast<UChar32>(c)));
}

}  // namespace vemo::text

namespace {
// Each thread starts with the user default and sees only its own changes.
thread_local LCID t_threadLocale = LOCALE_USER_DEFAULT;
}  // namespace

LCID GetThreadLocale() { return t_threadLocale; }

BOOL SetThreadLocale(LCID locale) {
    // Only zero is refused. Other values are stored without a lookup in kLocales, so
    // GetLocaleInfoW may still reject one later.
    if (!locale) {
        vemo::platform::SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t_threadLocale = locale;
    return TRUE;
}
