#include "Code/CiteForge/Exchange/Md5Helper.h"

#include <openssl/evp.h>

#include "Platform/Text/Unicode.h"

std::wstring CMd5Helper::Md5Hex(const void* bytes, size_t length) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(bytes, length, digest, &size, EVP_md5(), nullptr) || size != 16) return std::wstring();
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(32);
    for (unsigned i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

int CMd5Helper::TextMd5(const std::wstring& text, std::wstring& out) const {
    if (text.empty()) return 0;
    const std::string utf8 = vemo::text::WideToUtf8(text);
    if (utf8.empty()) return 0;
    out = Md5Hex(utf8.data(), utf8.size());
    return 1;
}
