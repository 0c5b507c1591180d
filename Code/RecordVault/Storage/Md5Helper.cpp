#include "Code/RecordVault/Storage/Md5Helper.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Code/RecordVault/Storage/StoragePaths.h"

#include "Platform/Text/Unicode.h"

namespace {

struct DigestDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

// The digest of what the context was fed, as upper-case hexadecimal; empty on failure.
std::wstring Finish(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &len) != 1 || len != 16) return L"";
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(32);
    for (unsigned i = 0; i < len; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace

std::wstring CMd5Helper::GetMd5(const void* bytes, size_t count) const {
    Digest ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 || EVP_DigestUpdate(ctx.get(), bytes, count) != 1)
        return L"";
    return Finish(ctx.get());
}

std::wstring GetFileMd5(const std::wstring& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(NativeFilePath(path).c_str(), "rb"), &std::fclose);
    if (!f) return L"";
    Digest ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return L"";
    std::vector<unsigned char> buffer(kFileMd5Buffer);
    for (;;) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), f.get());
        if (n > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), n) != 1) return L"";
        if (n < buffer.size()) break;
    }
    if (std::ferror(f.get())) return L"";
    return Finish(ctx.get());
}

int CMd5Helper::GetStringMd5(const std::wstring& text, std::wstring& out) const {
    if (text.empty()) return 0;
    std::string utf8 = vemo::text::WideToUtf8(text);
    if (utf8.empty()) return 0;
    std::wstring digest = GetMd5(utf8.data(), utf8.size());
    out = digest;
    return 1;
}
