#pragma once
// printf-style formatting with the platform's rules: in a wide format "%s" and "%c" take wide
// text ("%S", "%hs", "%hc" narrow; "%ls", "%lc" always wide); in a narrow format "%s" is
// narrow and "%S" wide. Integer sizes: "h", "l", "ll", "I64", "I32", "I", "z". Flags, width,
// precision and "*" as in C. Unknown conversions are copied as they stand. A null string
// argument formats as "(null)".

#include <cstdarg>
#include <string>

namespace vemo::text {

std::wstring FormatW(const wchar_t* fmt, ...);
std::wstring VFormatW(const wchar_t* fmt, va_list args);
std::string FormatA(const char* fmt, ...);
std::string VFormatA(const char* fmt, va_list args);

// As the platform's swprintf_s/_snwprintf: formats into buf of `count` characters (count >= 1),
// always terminated, cut to count - 1 characters. Returns the characters written.
int FormatToBufferW(wchar_t* buf, size_t count, const wchar_t* fmt, ...);

}  // namespace vemo::text
