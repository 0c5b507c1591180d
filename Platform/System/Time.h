#pragma once
// Tick counts, system and local time, and their conversions.
//
// Tick counts are milliseconds since the machine started (equal across processes); the 32-bit
// GetTickCount wraps after 49.7 days. Tests may replace the tick source and the wall clock.

#include <cstdint>
#include <functional>

#include "Platform/Base/WinTypes.h"

DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();

void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
void GetSystemTimeAsFileTime(LPFILETIME time);

// FALSE with ERROR_INVALID_PARAMETER for a date or time outside its range (years 1601-30827).
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
// With the time zone's offset at that instant.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);

namespace vemo::platform {

// Milliseconds and seconds since 1970-01-01 UTC (the test clock when one is set).
int64_t UnixTimeMs();
int64_t UnixTime();

SYSTEMTIME UtcTimeFromUnixMs(int64_t ms);
SYSTEMTIME LocalTimeFromUnixMs(int64_t ms);
int64_t UnixMsFromUtcTime(const SYSTEMTIME& utc);
// A local time that does not exist or exists twice (clock changes) is taken as the time zone
// library resolves it.
int64_t UnixMsFromLocalTime(const SYSTEMTIME& local);

FILETIME FileTimeFromUnixMs(int64_t ms);
int64_t UnixMsFromFileTime(const FILETIME& ft);

// Test hooks; an empty function restores the real source. The tick source returns
// milliseconds for GetTickCount64 (GetTickCount keeps its low 32 bits); the clock returns
// milliseconds since 1970 UTC for every wall-clock reading above.
void SetTickSourceForTests(std::function<ULONGLONG()> source);
void SetClockForTests(std::function<int64_t()> unixMs);

}  // namespace vemo::platform
