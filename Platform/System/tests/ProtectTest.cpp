/*
 * Seals short texts with CryptProtectData, opens them again with CryptUnprotectData, and checks
 * what makes opening fail: altered bytes, missing entropy or a missing key file. Seal and Open
 * wrap the two calls, copying the output into a std::string before LocalFree releases the buffer.
 * The key-file test seals once first, so that the file is there to inspect.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Protect.h"

namespace {

std::string Seal(const std::string& text, DATA_BLOB* entropy = nullptr) {
    std::string in = text;
    DATA_BLOB data{static_cast<DWORD>(in.size()), reinterpret_cast<BYTE*>(in.data())};
    DATA_BLOB out{};
    EXPECT_TRUE(CryptProtectData(&data, L"desc", entropy, nullptr, nullptr, 0, &out));
    std::string sealed(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return sealed;
}

bool Open(std::string sealed, std::string& text, DATA_BLOB* entropy = nullptr) {
    DATA_BLOB data{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
    DATA_BLOB out{};
    // A non-null start value lets the check after the call show that null was really stored, not
    // just left there.
    LPWSTR description = reinterpret_cast<LPWSTR>(1);
    if (!CryptUnprotectData(&data, &description, entropy, nullptr, nullptr, 0, &out)) return false;
    EXPECT_EQ(description, nullptr);
    text.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return true;
}

}  // namespace

TEST(Protect, SealedDataOpensOnlyUnchangedAndWithItsEntropy) {
    std::string sealed = Seal("proxy password 代理");
    EXPECT_EQ(sealed.find("proxy password"), std::string::npos);
    EXPECT_NE(Seal("proxy password 代理"), sealed);  // a new nonce each time
    std::string text;
    ASSERT_TRUE(Open(sealed, text));
    EXPECT_EQ(text, "proxy password 代理");
    ASSERT_TRUE(Open(Seal(""), text));
    EXPECT_EQ(text, "");

    std::string changed = sealed;
    changed.back() ^= 1;
    EXPECT_FALSE(Open(changed, text));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_FALSE(Open("not sealed at all, not at all", text));

    std::string salt = "salt";
    // The length 4 leaves out the terminator of "salt". The blob points into salt, which must stay
    // unchanged for both calls.
    DATA_BLOB entropy{4, reinterpret_cast<BYTE*>(salt.data())};
    std::string salted = Seal("x", &entropy);
    EXPECT_FALSE(Open(salted, text));
    ASSERT_TRUE(Open(salted, text, &entropy));
    EXPECT_EQ(text, "x");

    DATA_BLOB out{};
    EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Protect, TheKeyFileIsTheUsersAlone) {
    Seal("k");
    std::string key = vemo::platform::RootSubdir("protect") + "/user-" + std::to_string(getuid()) + ".key";
    struct stat st {};
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // Another key (a copied block on another account) cannot open the data.
    std::string sealed = Seal("secret");
    // This same process sealed the data a moment ago, so the failure below also shows that no key
    // remembered in memory opens it once the file is gone.
    std::filesystem::remove(key);
    std::string text;
    EXPECT_FALSE(Open(sealed, text));
}
