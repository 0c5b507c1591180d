#pragma once
// Unicode transforms between the in-process wide text (UTF-32 wchar_t) and the UTF-16LE of
// the wire and the UTF-8 of files, names and the network. Code-page conversions of other
// encodings are in Platform/Text/CodePage.h.
//
// Lone surrogates survive a round trip: a lone surrogate code unit on the wire becomes the
// same value as one wchar_t, and back. Values above U+10FFFF are written as U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemo::text {

// Number of UTF-16 code units of a wide text.
size_t Utf16Units(std::wstring_view s);

// Writes the UTF-16LE bytes of s to out (2 * Utf16Units(s) bytes); returns the bytes written.
size_t EncodeUtf16LE(std::wstring_view s, uint8_t* out);

// Reads `units` UTF-16LE code units; stops at the first zero unit when stopAtZero.
std::wstring DecodeUtf16LE(const uint8_t* p, size_t units, bool stopAtZero = false);

std::u16string WideToUtf16(std::wstring_view s);
std::wstring Utf16ToWide(std::u16string_view s);

// UTF-8; invalid input bytes become U+FFFD.
std::string WideToUtf8(std::wstring_view s);
std::wstring Utf8ToWide(std::string_view s);

}  // namespace vemo::text
