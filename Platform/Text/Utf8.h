#pragma once
// The one UTF-8 encoder and decoder of the process (Unicode.h's WideToUtf8 and Utf8ToWide and
// the code-page conversions of CP_UTF8 use them).

#include <string>
#include <string_view>

namespace vemo::text {

// The one UTF-8 encoder and decoder, appending to `out`. Surrogate code points (U+D800 to
// U+DFFF) travel in their three-byte form with Keep, so a lone surrogate from the wire
// survives, and become U+FFFD with Replace (strict UTF-8, as the code-page conversions want).
// Values above U+10FFFF, invalid and cut sequences become U+FFFD (one per invalid byte when
// decoding). False when anything was replaced.
enum class Utf8Surrogates { Keep, Replace };
bool AppendUtf8(std::wstring_view s, std::string& out, Utf8Surrogates surrogates = Utf8Surrogates::Keep);
bool AppendWideFromUtf8(std::string_view s, std::wstring& out, Utf8Surrogates surrogates = Utf8Surrogates::Keep);

}  // namespace vemo::text
