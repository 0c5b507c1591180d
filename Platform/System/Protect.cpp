/*
 * Seals and opens blocks of bytes with AES-256-GCM under a 32-byte key kept in a file per user id.
 * Both public calls get the key from UserKey, run the same cipher routine in one direction or the
 * other, and wipe their copy of the key once it has run. A sealed block is the magic, the nonce,
 * the tag and then the ciphertext, 4 + 12 + 16 = 32 bytes more than its input. The caller's output
 * blob is filled only on success.
 */
#include "Platform/System/Protect.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr unsigned char kMagic[4] = {'V', 'P', 'D', '1'};

// Held through the whole of UserKey, so threads of this process take turns; the file lock there
// does the same between processes.
std::mutex g_keyLock;

// OpenSSL stays set up until the process is gone. By default it frees its tables and their locks
// in an exit handler, and a thread still in it as the program ends (a page fetched on a thread of
// its own, its transfer starting curl and OpenSSL) then took a lock that was gone. The first
// initialisation decides, so it is made as this library loads, before any program uses OpenSSL.
[[maybe_unused]] const bool g_openSslKeptToTheEnd = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// The user's key, made (under an exclusive lock of the file) when the file is missing or short.
bool UserKey(unsigned char key[kKeyBytes]) {
    std::lock_guard<std::mutex> guard(g_keyLock);
    std::string path = vemo::platform::RootSubdir("protect") + "/user-" + std::to_string(getuid()) + ".key";
    // Opened without O_TRUNC, so a key that is already there survives.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = false;
    if (flock(fd, LOCK_EX) == 0) {
        // The mode given to open counts only for a new file; this brings an existing one to 0600
        // too.
        fchmod(fd, 0600);
        // Read under the lock: of two processes starting together, the second finds the first
        // one's 32 bytes and does not replace them.
        ssize_t got = pread(fd, key, kKeyBytes, 0);
        if (got == static_cast<ssize_t>(kKeyBytes)) {
            ok = true;
        } else if (RAND_bytes(key, kKeyBytes) == 1 && ftruncate(fd, 0) == 0 &&
                   pwrite(fd, key, kKeyBytes, 0) == static_cast<ssize_t>(kKeyBytes)) {
            // A new key counts only once it is on disk, since data sealed under a key lost in a
            // crash could not be opened again.
            ok = fsync(fd) == 0;
        }
        flock(fd, LOCK_UN);
    }
    close(fd);
    return ok;
}

// `tag` is written when encrypting and read when decrypting. Decrypted bytes reach `out` before
// the tag is verified, so after false they must be thrown away.
bool Seal(bool encrypt, const unsigned char* key, const unsigned char* nonce, const DATA_BLOB* aad,
          const unsigned char* in, size_t count, unsigned char* out, unsigned char* tag) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    int len = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce, encrypt ? 1 : 0) == 1;
    // A null output makes this associated data, which has to go in before the body. Null and empty
    // entropy give the same seal.
    if (ok && aad && aad->cbData)
        ok = EVP_CipherUpdate(ctx, nullptr, &len, aad->pbData, static_cast<int>(aad->cbData)) == 1;
    if (ok && count) ok = EVP_CipherUpdate(ctx, out, &len, in, static_cast<int>(count)) == 1;
    // The final step compares the tag when decrypting, so it is set before; when encrypting the
    // tag exists only afterwards.
    if (ok && !encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1;
    if (ok) ok = EVP_CipherFinal_ex(ctx, out + count, &len) == 1;
    if (ok && encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

}  // namespace

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR, DATA_BLOB* entropy, void*, void*, DWORD, DATA_BLOB* dataOut) {
    if (!dataIn || !dataOut || (dataIn->cbData && !dataIn->pbData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    unsigned char key[kKeyBytes];
    if (!UserKey(key)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // 10 bytes of input give a block of 42. The 16 spare bytes allocated below are not reported in
    // cbData.
    size_t total = sizeof(kMagic) + kNonceBytes + kTagBytes + dataIn->cbData;
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, total + 16));
    if (!block) return FALSE;
    unsigned char* nonce = block + sizeof(kMagic);
    unsigned char* tag = nonce + kNonceBytes;
    unsigned char* body = tag + kTagBytes;
    std::memcpy(block, kMagic, sizeof(kMagic));
    // GCM needs a new nonce for every block under one key; the same input sealed twice therefore
    // gives different blocks.
    bool ok = RAND_bytes(nonce, kNonceBytes) == 1 &&
              Seal(true, key, nonce, entropy, dataIn->pbData, dataIn->cbData, body, tag);
    OPENSSL_cleanse(key, sizeof(key));
    if (!ok) {
        LocalFree(block);
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    dataOut->pbData = block;
    dataOut->cbData = static_cast<DWORD>(total);
    return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, void*, void*, DWORD,
                        DATA_BLOB* dataOut) {
    if (description) *description = nullptr;
    if (!dataIn || !dataOut || (dataIn->cbData && !dataIn->pbData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t head = sizeof(kMagic) + kNonceBytes + kTagBytes;
    // The length is tested first so that the comparison stays inside the input. A block of exactly
    // 32 bytes is a sealed empty input.
    if (dataIn->cbData < head || std::memcmp(dataIn->pbData, kMagic, sizeof(kMagic)) != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    unsigned char key[kKeyBytes];
    if (!UserKey(key)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    size_t count = dataIn->cbData - head;
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, count + 16));
    if (!block) return FALSE;
    unsigned char tag[kTagBytes];
    std::memcpy(tag, dataIn->pbData + sizeof(kMagic) + kNonceBytes, kTagBytes);
    bool ok = Seal(false, key, dataIn->pbData + sizeof(kMagic), entropy, dataIn->pbData + head, count, block, tag);
    OPENSSL_cleanse(key, sizeof(key));
    if (!ok) {
        // The cipher may already have written unverified plaintext here.
        OPENSSL_cleanse(block, count);
        LocalFree(block);
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    dataOut->pbData = block;
    dataOut->cbData = static_cast<DWORD>(count);
    return TRUE;
}
