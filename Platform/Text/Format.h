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

// The platform's own printf-style entry points, on the rules above. Each is cut to fit its
// buffer and always terminated.
// wsprintfW: at most 1024 characters including the terminator; returns the characters stored.
int wsprintfW(wchar_t* buf, const wchar_t* fmt, ...);
// swprintf_s / sprintf_s: `count` is the buffer size in characters; returns the characters
// stored, or -1 (with an empty buffer) when buf is null or count is 0.
int swprintf_s(wchar_t* buf, size_t count, const wchar_t* fmt, ...);
int vswprintf_s(wchar_t* buf, size_t count, const wchar_t* fmt, va_list args);
int sprintf_s(char* buf, size_t count, const char* fmt, ...);
int vsprintf_s(char* buf, size_t count, const char* fmt, va_list args);

template <size_t N>
int swprintf_s(wchar_t (&buf)[N], const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = vswprintf_s(buf, N, fmt, args);
    va_end(args);
    return n;
}

template <size_t N>
int sprintf_s(char (&buf)[N], const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = vsprintf_s(buf, N, fmt, args);
    va_end(args);
    return n;
}
