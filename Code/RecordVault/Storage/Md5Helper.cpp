#include "Code/RecordVault/Storage/Md5Helper.h"

#include <openssl/evp.h>

#include "Platform/Text/Unicode.h"

std::wstring CMd5Helper::GetMd5(const void* bytes, size_t count) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return L"";
    bool ok = EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1 &&
              EVP_DigestUpdate(ctx, bytes, count) == 1 && EVP_DigestFinal_ex(ctx, digest, &len) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok || len != 16) return L"";
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(32);
    for (unsigned i = 0; i < len; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

int CMd5Helper::GetStringMd5(const std::wstring& text, std::wstring& out) const {
    if (text.empty()) return 0;
    std::string utf8 = vemo::text::WideToUtf8(text);
    if (utf8.empty()) return 0;
    std::wstring digest = GetMd5(utf8.data(), utf8.size());
    out = digest;
    return 1;
}
