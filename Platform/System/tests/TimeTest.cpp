#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>

#include "Platform/System/Error.h"
#include "Platform/System/Time.h"

using namespace vemo::platform;

TEST(Time, TickCountsComeFromTheSourceAndThe32BitOneWraps) {
    ULONGLONG real = GetTickCount64();
    EXPECT_GT(real, 0u);
    ULONGLONG fake = (1ull << 32) + 5;
    SetTickSourceForTests([&] { return fake; });
    EXPECT_EQ(GetTickCount64(), fake);
    EXPECT_EQ(GetTickCount(), 5u);
    fake = 0xFFFFFFFFull;
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() + 10), 9u);  // elapsed arithmetic across the wrap
    SetTickSourceForTests(nullptr);
    EXPECT_GE(GetTickCount64(), real);
}

TEST(Time, LocalAndSystemTimeFollowTheClock) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // 2026-12-15 02:03:04.567 UTC is 10:03:04.567 in Shanghai.
    SYSTEMTIME utc{2026, 12, 0, 15, 2, 3, 4, 567};
    int64_t ms = UnixMsFromUtcTime(utc);
    EXPECT_EQ(ms, 1797300184567LL);
    SetClockForTests([ms] { return ms; });
    SYSTEMTIME st{}, lt{};
    GetSystemTime(&st);
    GetLocalTime(&lt);
    EXPECT_EQ(st.wHour, 2);
    EXPECT_EQ(lt.wHour, 10);
    EXPECT_EQ(lt.wDay, 15);
    EXPECT_EQ(lt.wDayOfWeek, 2);  // a Tuesday
    EXPECT_EQ(lt.wMilliseconds, 567);
    EXPECT_EQ(UnixMsFromLocalTime(lt), ms);
    EXPECT_EQ(UnixTime(), 1797300184);
    SetClockForTests(nullptr);
    EXPECT_GT(UnixTime(), 1700000000);
}

TEST(Time, FileTimeConversions) {
    struct Case {
        SYSTEMTIME st;
        ULONGLONG ft;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0ull},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ull},
        {{2026, 12, 2, 15, 2, 3, 4, 567}, 134417737845670000ull},
    };
    for (const auto& c : cases) {
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.ft);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    }
    SYSTEMTIME bad[] = {{2026, 2, 0, 29, 0, 0, 0, 0}, {2026, 13, 0, 1, 0, 0, 0, 0}, {1600, 1, 0, 1, 0, 0, 0, 0},
                        {2026, 1, 0, 1, 24, 0, 0, 0}};
    for (const auto& b : bad) {
        FILETIME ft;
        EXPECT_FALSE(SystemTimeToFileTime(&b, &ft));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    FILETIME utc = FileTimeFromUnixMs(0), local{}, again{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(UnixMsFromFileTime(local), 8 * 3600 * 1000);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &again));
    EXPECT_EQ(UnixMsFromFileTime(again), 0);
}
