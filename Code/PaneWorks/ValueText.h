#pragma once
// The small text helpers every skin value reader shares: trimming, case, and the C
// library's number readings (atoi, strtol base 16, atof) with their results clamped to the
// 32-bit range instead of overflowing.

#include <string>
#include <vector>

#include "Platform/Text/NoCase.h"

namespace Oru {

std::wstring TrimText(const std::wstring& s);
// ASCII letters only: skin names and keys are ASCII.
std::wstring UpperText(std::wstring s);
std::wstring LowerText(std::wstring s);
// Pieces between separators, empty pieces skipped.
std::vector<std::wstring> SplitText(const std::wstring& s, wchar_t sep);

// Leading white space, one sign, the digits up to the first other character; no digits 0.
int ReadDecimal(const wchar_t* s);
inline int ReadDecimal(const std::wstring& s) { return ReadDecimal(s.c_str()); }
// Hexadecimal digits as strtol base 16 reads them (white space, sign, an optional "0x");
// values beyond 32 bits saturate at 0x100000000 (the callers decide how to narrow).
long long ReadHexValue(const wchar_t* s);
double ReadReal(const wchar_t* s);

// Equal but for the case of A-Z.
inline bool EqualsNoCase(const std::wstring& a, const std::wstring& b) { return vemo::text::EqualsAsciiNoCase(a, b); }

}  // namespace Oru
