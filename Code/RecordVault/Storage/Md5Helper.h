#pragma once
// MD5 digests (RFC 1321) as 32 upper-case hexadecimal digits.

#include <cstddef>
#include <string>

class CMd5Helper {
public:
    // Empty when no digest could be made.
    std::wstring GetMd5(const void* bytes, size_t count) const;
    // MD5 of the text's UTF-8 bytes; 0 (out unchanged) for an empty text, else 1.
    int GetStringMd5(const std::wstring& text, std::wstring& out) const;
};

// The MD5 of a file's bytes, read through one buffer of kFileMd5Buffer bytes whatever the
// file's size; empty when the file cannot be opened or read to its end.
inline constexpr size_t kFileMd5Buffer = 1 << 20;
std::wstring GetFileMd5(const std::wstring& path);
