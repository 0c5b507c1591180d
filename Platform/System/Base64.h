#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding): one encoder and the three readings that
// stored texts and peers rely on.
//
// - Base64Encode: without line breaks, or with Base64Lines::Mime a CR LF pair after every 76
//   output characters of full groups (the padded final group is never followed by CR LF).
// - Base64DecodeStrict: whole groups of four alphabet characters, the last of which may end in
//   one or two "="; anything else is refused (false, `bytes` empty). An empty text is valid and
//   holds no bytes. With `skipWhiteSpace`, spaces, tabs, CR and LF anywhere are passed over
//   first.
// - Base64DecodeGroups: tolerant groups of four: CR and LF anywhere are passed over; "=" as the
//   third or fourth character of a group ends it early; other characters outside the alphabet
//   count as 0; a short last group of two or three characters gives the whole bytes it holds,
//   a single last character none.
// - Base64DecodeStream: every character outside the alphabet ("=" and line breaks included) is
//   passed over and the six-bit values are joined into bytes as they come.
// - Base64DecodeFixed: the reading of texts that count their groups from their length: a text
//   of L characters (L >= 3) is read in (L + 1) / 4 groups of four, the fourth character of
//   the last group of a text of 4k + 3 characters reading as 0, as does every character outside
//   the alphabet ("=", blanks, anything beyond ASCII); one or two characters after the last
//   group are ignored. Each group writes three bytes into `bytes`, which must hold L bytes. The
//   result is 3 * groups, less 2 when the second-last character is "=", else less 1 when the
//   last is; 0 for fewer than three characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace vemo::platform {

enum class Base64Lines { None, Mime };

std::string Base64Encode(std::string_view bytes, Base64Lines lines = Base64Lines::None);
inline std::string Base64Encode(const void* bytes, size_t n, Base64Lines lines = Base64Lines::None) {
    return Base64Encode(std::string_view(static_cast<const char*>(bytes), n), lines);
}

[[nodiscard]] bool Base64DecodeStrict(std::string_view text, std::string& bytes, bool skipWhiteSpace = false);
std::string Base64DecodeGroups(std::string_view text);
std::string Base64DecodeStream(std::string_view text);
size_t Base64DecodeFixed(std::wstring_view text, unsigned char* bytes);

}  // namespace vemo::platform
