// The remembered login: stored by one process (host-vemolumio-login), read back by another and by
// the readers of the other deliverables, the earlier password form migrated, and a sealed
// password that another account's key cannot open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Protect.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace vemo::lumio;

std::string Login(const std::vector<std::string>& args, int* status = nullptr) {
    int s = -1;
    std::string out = vemo::test::ProgramOutput("host-vemolumio-login", args, &s);
    if (status) *status = s;
    return out;
}

DWORD PasswordType(std::vector<BYTE>* bytes = nullptr) {
    HKEY key = RegOpenAppSubKey(L"SyncroSet");
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExW(key, L"SyncroPassword", nullptr, &type, nullptr, &size) != ERROR_SUCCESS) type = REG_NONE;
    if (bytes && type != REG_NONE) {
        bytes->resize(size);
        RegQueryValueExW(key, L"SyncroPassword", nullptr, &type, bytes->data(), &size);
    }
    RegCloseKey(key);
    return type;
}

TEST(RememberedLogin, NamesRoundTripBetweenProcessesAndReaders) {
    struct Case {
        const char* name;
        const wchar_t* wide;
    } cases[] = {{"alice", L"alice"}, {"张三", L"张三"}, {"李 四ÿ", L"李 四ÿ"}, {"locallumio", L"locallumio"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        Login({"remember", c.name, "s3cret密码"}, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(Login({"recall"}), std::string(c.name) + "\npassword: yes\n");
        // The same name for this process and for the shared reader of the other programs.
        EXPECT_EQ(ReadSavedLoginName(), c.wide);
        EXPECT_EQ(vemo::switchboard::ShiftUnscramble(RegReadAppString(L"SyncroSet", L"SyncroName", L"")), c.wide);
        // The name is not stored as it stands.
        EXPECT_NE(RegReadAppString(L"SyncroSet", L"SyncroName", L""), c.wide);
        EXPECT_EQ(ReadSavedLoginPassword(), L"s3cret密码");
    }
    // Local use: the name and no password; the empty password is an empty text value.
    Login({"remember", "locallumio"});
    EXPECT_EQ(Login({"recall"}), "locallumio\npassword: no\n");
    EXPECT_EQ(PasswordType(), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(ReadSavedLoginPassword(), L"");
    EXPECT_EQ(PasswordType(), static_cast<DWORD>(REG_SZ));

    int status = -1;
    Login({"forget"}, &status);
    EXPECT_EQ(status, 2);
}

TEST(RememberedLogin, PasswordIsSealedAndNeverStoredInTheClear) {
    SaveLoginPassword(L"pa55word");
    std::vector<BYTE> bytes;
    ASSERT_EQ(PasswordType(&bytes), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(RegReadAppString(L"SyncroSet", L"SyncroPassword", L"").rfind(L"protected:", 0), 0u);
    std::string stored(bytes.begin(), bytes.end());
    EXPECT_EQ(stored.find("pa55word"), std::string::npos);
    EXPECT_EQ(stored.find(std::string("p\0a\0", 4)), std::string::npos);
    EXPECT_EQ(ReadSavedLoginPassword(), L"pa55word");
}

TEST(RememberedLogin, SealedBlockOfTheEarlierFormStaysReadable) {
    // The form this program wrote before: the UTF-16LE units sealed as a REG_BINARY block.
    const std::wstring password = L"早先pw";
    std::vector<uint8_t> units(vemo::text::Utf16Units(password) * 2);
    vemo::text::EncodeUtf16LE(password, units.data());
    DATA_BLOB in{static_cast<DWORD>(units.size()), units.data()};
    DATA_BLOB out{};
    ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    ASSERT_TRUE(RegWriteAppBinary(L"SyncroSet", L"SyncroPassword", out.pbData, out.cbData));
    LocalFree(out.pbData);
    EXPECT_EQ(ReadSavedLoginPassword(), password);
    EXPECT_EQ(GetSyncroPassword(), password);
}

TEST(RememberedLogin, EarlierShiftedPasswordIsReadAndRewrittenSealed) {
    std::wstring earlier = L"abc~xyz19";
    vemo::switchboard::LegacyShiftScramble(earlier, kPathShiftStart, vemo::switchboard::LegacyShift::Store);
    ASSERT_NE(earlier, L"abc~xyz19");
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet", L"SyncroPassword", earlier.c_str()));

    EXPECT_EQ(ReadSavedLoginPassword(), L"abc~xyz19");
    EXPECT_EQ(PasswordType(), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(RegReadAppString(L"SyncroSet", L"SyncroPassword", L"").rfind(L"protected:", 0), 0u);
    EXPECT_EQ(ReadSavedLoginPassword(), L"abc~xyz19");
}

TEST(RememberedLogin, AnotherAccountsKeyCannotOpenThePassword) {
    SaveLoginPassword(L"mine");
    std::vector<BYTE> sealed;
    ASSERT_EQ(PasswordType(&sealed), static_cast<DWORD>(REG_SZ));
    // The same stored block met by another account: its own key, made afresh.
    namespace fs = std::filesystem;
    fs::path keys = fs::path(vemo::platform::RootSubdir("protect"));
    fs::path moved = vemo::test::Root() / "mine.keys";
    fs::rename(keys, moved);
    EXPECT_EQ(ReadSavedLoginPassword(), L"");
    EXPECT_NE(Login({"recall"}).find("password: no"), std::string::npos);
    // The block stays until the next save, and opens again for its own account.
    std::vector<BYTE> after;
    ASSERT_EQ(PasswordType(&after), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(after, sealed);
    fs::remove_all(keys);
    fs::rename(moved, keys);
    EXPECT_EQ(ReadSavedLoginPassword(), L"mine");
}

TEST(RememberedLogin, ValuesOfTheWrongTypeOrLengthReadAsEmpty) {
    DWORD number = 7;
    HKEY key = RegOpenAppSubKey(L"SyncroSet");
    ASSERT_EQ(RegSetValueExW(key, L"SyncroPassword", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    EXPECT_EQ(ReadSavedLoginPassword(), L"");
    const BYTE junk[] = {1, 2, 3};
    ASSERT_EQ(RegSetValueExW(key, L"SyncroPassword", 0, REG_BINARY, junk, 3), ERROR_SUCCESS);
    EXPECT_EQ(ReadSavedLoginPassword(), L"");
    RegCloseKey(key);
    // Nothing read is written back.
    std::vector<BYTE> bytes;
    ASSERT_EQ(PasswordType(&bytes), static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(bytes, std::vector<BYTE>(junk, junk + 3));
}

TEST(RememberedLogin, UnitDatabasePathAndItsStoredForm) {
    std::wstring withUser = GetVunInfoDbPath(L"张三");
    std::wstring bare = GetVunInfoDbPath(L"");
    EXPECT_TRUE(withUser.ends_with(L"/Lumio/张三/VunInfo.db")) << vemo::text::WideToUtf8(withUser);
    EXPECT_EQ(bare, withUser.substr(0, withUser.size() - std::wstring(L"张三/VunInfo.db").size()) + L"VunInfo.db");
    EXPECT_TRUE(bare.find(L"Documents") != std::wstring::npos) << vemo::text::WideToUtf8(bare);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(vemo::text::WideToUtf8(bare)).parent_path()));

    SaveVunInfoPath(L"张三", withUser);
    EXPECT_EQ(vemo::switchboard::ShiftUnscramble(RegReadAppString(L"SyncroSet\\张三", L"VunInfoPath", L"")), withUser);
}

}  // namespace
