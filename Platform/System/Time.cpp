/*
 * Gives wall-clock time, a tick counter and conversions among Unix milliseconds, SYSTEMTIME and
 * FILETIME. Signed milliseconds since 1970 are the common form between the formats, and divisions
 * round down so that times before 1970 fall in the right unit. Local time goes through the C
 * library's time zone, while turning a UTC date into Unix time is plain calendar arithmetic. Tests
 * can replace either clock by a hook, kept behind HookLock() with an atomic flag that spares
 * normal calls the lock.
 */
#include "Platform/System/Time.h"

#include <time.h>

#include <atomic>
#include <mutex>

#include "Platform/System/Error.h"

namespace vemo::platform {

namespace {

std::atomic<bool> g_fakeTicks{false};
std::atomic<bool> g_fakeClock{false};

// Made at first use and never destroyed, as are the two hooks below, so a clock call during static
// destruction still finds them.
std::mutex& HookLock() {
    static auto* m = new std::mutex();
    return *m;
}
std::function<ULONGLONG()>& TickHook() {
    static auto* f = new std::function<ULONGLONG()>();
    return *f;
}
std::function<int64_t()>& ClockHook() {
    static auto* f = new std::function<int64_t()>();
    return *f;
}

constexpr int64_t kEpochDiff100ns = 116444736000000000LL;  // 1601-01-01 to 1970-01-01

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end of its year. For 1970-01-01 y
    // becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The reverse steps: z = 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1, month
// 1 and, as the month is before March, year 1969 + 1.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool Valid(const SYSTEMTIME& t) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. wDayOfWeek is not looked at.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
    unsigned days = kDays[t.wMonth - 1] + (t.wMonth == 2 && IsLeap(t.wYear) ? 1 : 0);
    return t.wDay <= days && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

SYSTEMTIME FromTm(const struct tm& tm, int ms) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    // A leap second may come as 60; it is folded into 59 because Valid takes only 0 to 59.
    st.wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    st.wMilliseconds = static_cast<WORD>(ms);
    return st;
}

void SplitMs(int64_t ms, time_t& seconds, int& rest) {
    int64_t s = ms / 1000;
    int64_t r = ms % 1000;
    // C++ division truncates toward zero, but the rest must be 0 to 999: -1 ms becomes second -1
    // and rest 999.
    if (r < 0) {
        r += 1000;
        --s;
    }
    seconds = static_cast<time_t>(s);
    rest = static_cast<int>(r);
}

int64_t LocalOffsetMs(int64_t utcMs) {
    time_t s;
    int r;
    SplitMs(utcMs, s, r);
    struct tm tm {};
    localtime_r(&s, &tm);
    return static_cast<int64_t>(tm.tm_gmtoff) * 1000;
}

}  // namespace

int64_t UnixTimeMs() {
    if (g_fakeClock.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> g(HookLock());
        // Tested again under the lock, since the hook may have been cleared after the flag was
        // read. It runs with HookLock() held, so a clock hook must not call UnixTimeMs itself.
        if (ClockHook()) return ClockHook()();
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t UnixTime() {
    int64_t ms = UnixTimeMs();
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

SYSTEMTIME UtcTimeFromUnixMs(int64_t ms) {
    time_t s;
    int r;
    SplitMs(ms, s, r);
    struct tm tm {};
    gmtime_r(&s, &tm);
    return FromTm(tm, r);
}

SYSTEMTIME LocalTimeFromUnixMs(int64_t ms) {
    time_t s;
    int r;
    SplitMs(ms, s, r);
    struct tm tm {};
    localtime_r(&s, &tm);
    return FromTm(tm, r);
}

int64_t UnixMsFromUtcTime(const SYSTEMTIME& t) {
    int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
    // 1970-01-02 00:01:00.005 gives (1 * 24 * 60 + 1) * 60000 + 5 = 86460005. The fields are not
    // checked here; SystemTimeToFileTime does that before it calls.
    return ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000 + t.wSecond * 1000 + t.wMilliseconds;
}

int64_t UnixMsFromLocalTime(const SYSTEMTIME& t) {
    struct tm tm {};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    // -1 lets mktime work out from the zone rules whether daylight saving time applies.
    tm.tm_isdst = -1;
    time_t s = mktime(&tm);
    return static_cast<int64_t>(s) * 1000 + t.wMilliseconds;
}

FILETIME FileTimeFromUnixMs(int64_t ms) {
    uint64_t v = static_cast<uint64_t>(ms * 10000 + kEpochDiff100ns);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

int64_t UnixMsFromFileTime(const FILETIME& ft) {
    int64_t v = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    int64_t d = v - kEpochDiff100ns;
    // Rounds down also before 1970: d = -1 gives -10000 / 10000 = -1, not 0.
    return d >= 0 ? d / 10000 : (d - 9999) / 10000;
}

void SetTickSourceForTests(std::function<ULONGLONG()> source) {
    std::lock_guard<std::mutex> g(HookLock());
    TickHook() = std::move(source);
    // An empty source clears the flag, which brings the real clock back.
    g_fakeTicks.store(static_cast<bool>(TickHook()), std::memory_order_release);
}

void SetClockForTests(std::function<int64_t()> unixMs) {
    std::lock_guard<std::mutex> g(HookLock());
    ClockHook() = std::move(unixMs);
    g_fakeClock.store(static_cast<bool>(ClockHook()), std::memory_order_release);
}

}  // namespace vemo::platform

using namespace vemo::platform;

ULONGLONG GetTickCount64() {
    if (g_fakeTicks.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> g(HookLock());
        if (TickHook()) return TickHook()();
    }
    struct timespec ts;
    // CLOCK_BOOTTIME goes on counting while the system is suspended and does not follow changes of
    // the wall clock.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000;
}

// The low 32 bits wrap to 0 after 2^32 ms, about 49.7 days; unsigned subtraction of two readings
// still gives spans shorter than that.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
DWORD timeGetTime() { return static_cast<DWORD>(GetTickCount64()); }

void GetLocalTime(LPSYSTEMTIME time) {
    if (time) *time = LocalTimeFromUnixMs(UnixTimeMs());
}

void GetSystemTime(LPSYSTEMTIME time) {
    if (time) *time = UtcTimeFromUnixMs(UnixTimeMs());
}

void GetSystemTimeAsFileTime(LPFILETIME time) {
    if (time) *time = FileTimeFromUnixMs(UnixTimeMs());
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
    if (!systemTime || !fileTime || !Valid(*systemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = FileTimeFromUnixMs(UnixMsFromUtcTime(*systemTime));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    if (!fileTime || !systemTime || (fileTime->dwHighDateTime & 0x80000000u)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t v = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    int64_t ms = static_cast<int64_t>(v / 10000) - kEpochDiff100ns / 10000;
    // For ms = -1 this gives day -1 and leaves inDay at 86399999, which is 23:59:59.999 on
    // 1969-12-31.
    int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    int64_t inDay = ms - days * 86400000;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    if (y > 30827) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // days % 7 lies in -6 to 6, and 11 (Thursday's 4 plus 7) keeps the sum positive: day -1 gives
    // 10 % 7 = 3, a Wednesday.
    st.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    st.wHour = static_cast<WORD>(inDay / 3600000);
    st.wMinute = static_cast<WORD>(inDay / 60000 % 60);
    st.wSecond = static_cast<WORD>(inDay / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(inDay % 1000);
    *systemTime = st;
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
    if (!fileTime || !localFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t ms = UnixMsFromFileTime(*fileTime);
    *localFileTime = FileTimeFromUnixMs(ms + LocalOffsetMs(ms));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
    if (!localFileTime || !fileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The offset is looked up twice because the first lookup reads local time as UTC. In a zone
    // going from +1 to +2 at 01:00 UTC, local 01:30 first gives +2 and a guess of 23:30 the day
    // before; the offset there is +1, which yields 00:30 UTC.
    int64_t localMs = UnixMsFromFileTime(*localFileTime);
    // The offset that applies at the UTC instant this local time stands for.
    int64_t guess = localMs - LocalOffsetMs(localMs);
    *fileTime = FileTimeFromUnixMs(localMs - LocalOffsetMs(guess));
    return TRUE;
}
