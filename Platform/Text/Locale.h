#pragma once
// Locale facts and the variant date parser: `GetLocaleInfoW` for the code-page items of a
// locale identifier, and OLE Automation's `VarDateFromStr` / `VariantTimeToSystemTime`.
//
// Locale identifiers are those of the platform (2052 Chinese (PRC), 1028 Chinese (Taiwan),
// 1033 English (US) ...). LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and 0 stand for this
// machine's locale, whose ANSI code page is GetACP().
//
// Date texts understood (blanks around them ignored):
//   Y-M-D, Y/M/D, Y.M.D, each optionally followed by " H:M" or " H:M:S" (also after "T");
//   Y年M月D日 and Y年M月; Y-M and Y/M (the first day of the month); M/D/Y; a year of four
//   digits alone (1 January of it).
// Years are 100 to 9999; months, days and times must exist. Anything else is
// DISP_E_TYPEMISMATCH.

#include "Platform/Base/WinTypes.h"

typedef DWORD LCID;
typedef DWORD LCTYPE;
typedef double DATE;

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_INVARIANT 0x007f

#define LOCALE_SLANGUAGE 0x00000002
#define LOCALE_IDEFAULTCODEPAGE 0x0000000B
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004
#define LOCALE_IDEFAULTMACCODEPAGE 0x00001011

#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#endif
#ifndef DISP_E_OVERFLOW
#define DISP_E_OVERFLOW ((HRESULT)0x8002000AL)
#endif

// The item as decimal text into `data` (with its terminator). `chars` 0 returns the size
// needed; a buffer too small gives 0 and ERROR_INSUFFICIENT_BUFFER; an unknown locale or item
// gives 0 and ERROR_INVALID_PARAMETER.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int chars);

// LOCALE_SLANGUAGE: the locale's language name in the system's language (Chinese), for the
// locales the system supports.

// The supported locales (LCID_INSTALLED and LCID_SUPPORTED are the same here) in ascending
// order, each as its identifier in eight hexadecimal digits ("00000804"), until the callback
// answers FALSE.
#define LCID_INSTALLED 0x00000001
#define LCID_SUPPORTED 0x00000002
typedef BOOL (*LOCALE_ENUMPROCW)(LPWSTR);
BOOL EnumSystemLocalesW(LOCALE_ENUMPROCW proc, DWORD flags);

// The calling thread's locale (LOCALE_USER_DEFAULT until SetThreadLocale changes it; each
// thread its own). SetThreadLocale refuses 0 (FALSE, ERROR_INVALID_PARAMETER).
LCID GetThreadLocale();
BOOL SetThreadLocale(LCID locale);

// Parses `text` into days since 30 December 1899 (the time as the fraction of a day).
HRESULT VarDateFromStr(LPCWSTR text, LCID locale, ULONG flags, DATE* date);

// The calendar date and time of a variant date (the fraction is the time of day whatever the
// sign, rounded to the second); FALSE outside the years 100 to 9999.
INT VariantTimeToSystemTime(DATE date, LPSYSTEMTIME st);
// The variant date of a calendar date and time (milliseconds and the day of the week are not
// read); FALSE for fields that form no date and time of the years 100 to 9999.
INT SystemTimeToVariantTime(LPSYSTEMTIME st, DATE* date);

namespace vemo::text {

// Simple Unicode case mapping of one character (the same whatever the process locale).
wchar_t ToUpperChar(wchar_t c);
wchar_t ToLowerChar(wchar_t c);

}  // namespace vemo::text
