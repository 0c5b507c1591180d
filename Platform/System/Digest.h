#pragma once
// MD5 digests (RFC 1321) as 32 hexadecimal digits, upper-case unless asked otherwise. Every
// function gives an empty text when no digest can be made: the digest is unavailable, or a
// file cannot be opened or read to its end.

#include <cstddef>
#include <string>
#include <string_view>

namespace vemo::platform {

enum class HexCase { Upper, Lower };

std::string Md5Hex(std::string_view bytes, HexCase hexCase = HexCase::Upper);
std::wstring Md5HexW(std::string_view bytes, HexCase hexCase = HexCase::Upper);

// The bytes of a file (a platform path, as Path.h maps it) are read through one buffer of
// kFileDigestBuffer bytes, whatever the file's size.
inline constexpr size_t kFileDigestBuffer = 1 << 20;
std::wstring FileMd5HexW(std::wstring_view path, HexCase hexCase = HexCase::Upper);

}  // namespace vemo::platform
