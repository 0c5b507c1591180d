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

// The MD5 of a file's bytes is FileMd5HexW of Platform/System/Digest.h.
