/*
 * Computes MD5 through OpenSSL's EVP calls and returns it as hexadecimal text. Memory and file
 * input share one path: NewMd5 starts a context, EVP_DigestUpdate feeds it, and Finish closes it
 * and formats the bytes. A failure at each step becomes an empty string, and the owning pointer
 * frees the context on every return.
 */
#include "Platform/System/Digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Platform/System/Path.h"

namespace vemo::platform {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// A failed start also yields null, so callers need only test the pointer.
Context NewMd5() {
    Context ctx(EVP_MD_CTX_new());
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ctx.reset();
    return ctx;
}

std::string Finish(EVP_MD_CTX* ctx, HexCase hexCase) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &length) != 1 || length != 16) return std::string();
    const char* hex = hexCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(32);
    // High four bits come first: byte 0x3A becomes "3" then "A".
    for (unsigned i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// Copying char by char is right only for ASCII, which hex digits are.
std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace

std::string Md5Hex(std::string_view bytes, HexCase hexCase) {
    Context ctx = NewMd5();
    if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) return std::string();
    return Finish(ctx.get(), hexCase);
}

std::wstring Md5HexW(std::string_view bytes, HexCase hexCase) {
    return Widen(Md5Hex(bytes, hexCase));
}

std::wstring FileMd5HexW(std::wstring_view path, HexCase hexCase) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(NativePath(path).c_str(), "rb"), &std::fclose);
    if (!file) return std::wstring();
    Context ctx = NewMd5();
    if (!ctx) return std::wstring();
    std::vector<unsigned char> buffer(kFileDigestBuffer);
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), n) != 1) return std::wstring();
        // A short read means end of file or an error; the ferror test after the loop tells them
        // apart, so a partly read file gives no digest.
        if (n < buffer.size()) break;
    }
    if (std::ferror(file.get())) return std::wstring();
    return Widen(Finish(ctx.get(), hexCase));
}

}  // namespace vemo::platform
