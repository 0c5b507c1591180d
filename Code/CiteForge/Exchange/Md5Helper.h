#pragma once
// MD5 digests (RFC 1321) as 32 upper-case hexadecimal digits; used to make record
// identifiers from texts.

#include <cstddef>
#include <string>

class CMd5Helper {
public:
    CMd5Helper() = default;
    // The digest of the bytes.
    std::wstring Md5Hex(const void* bytes, size_t length) const;
    // 0 (out untouched) for an empty text; else out = the digest of the text's UTF-8 bytes and 1.
    int TextMd5(const std::wstring& text, std::wstring& out) const;
};
