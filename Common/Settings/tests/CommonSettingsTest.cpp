// The settings helpers on private roots, in this process and through host-citeforge-settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Common/Settings/CommonSettings.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

// Switches this process (and the programs it starts) to a fresh root.
class FreshRoot {
public:
    FreshRoot() : m_dir("vemo-settings") { setenv("VEMO_ROOT", m_dir.str().c_str(), 1); }
    ~FreshRoot() {
        setenv("VEMO_ROOT", m_saved.c_str(), 1);
        unsetenv("VEMO_DRIVE_SPACE");
    }

private:
    std::string m_saved = vemo::test::Root().string();
    vemo::test::TempDir m_dir;
};

void SetString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::wstring IniSyncPath() {
    wchar_t buf[2049] = {};
    GetPrivateProfileStringW(L"SyncroSet", L"SyncPath", L"", buf, 2049, SyncroSetIniPath().c_str());
    return buf;
}

std::wstring HostSays(const std::vector<std::string>& args) {
    int status = -1;
    std::string out = vemo::test::ProgramOutput("host-citeforge-settings", args, &status);
    EXPECT_EQ(status, 0);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return vemo::text::Utf8ToWide(out);
}

std::wstring Documents() { return vemo::platform::KnownFolder(CSIDL_PERSONAL); }

}  // namespace

TEST(CommonSettings, ProductKeyAndIniFileNames) {
    FreshRoot root;
    HKEY key = OpenProductKey();
    ASSERT_NE(key, nullptr);
    RegCloseKey(key);
    HKEY check = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ostar\\Vemo Lumio", 0, KEY_READ, &check), ERROR_SUCCESS);
    RegCloseKey(check);
    EXPECT_EQ(SyncroSetIniPath(),
              vemo::platform::KnownFolder(CSIDL_COMMON_DOCUMENTS) + L"\\Ostar\\Vemo Lumio\\SyncroSet.ini");

    // Any sub-key and value of the product key; the default when missing.
    SetString(HKEY_CURRENT_USER, L"software\\Ostar\\Vemo Lumio\\MainSetting", L"Name", L"值");
    EXPECT_EQ(ReadRegistrySyncPath(L"MainSetting", L"Name", L"x"), L"值");
    EXPECT_EQ(ReadRegistrySyncPath(L"MainSetting", L"Other", L"x"), L"x");
    EXPECT_EQ(ReadRegistrySyncPath(), L"");
}

TEST(CommonSettings, SyncPathCases) {
    struct Case {
        const char* name;
        const wchar_t* ini;       // value in the ini file, or null
        const wchar_t* registry;  // registry value, or null
        const char* drives;       // VEMO_DRIVE_SPACE, or null
        std::wstring expected;    // empty: the documents folder + "\Vemo Lumio\"
        std::wstring storedAfter;
    } cases[] = {
        {"ini value", L"D:\\Data", nullptr, nullptr, L"D:\\Data\\", L"D:\\Data"},
        {"ini value with backslash", L"D:\\Data\\", L"E:\\Other", nullptr, L"D:\\Data\\", L"D:\\Data\\"},
        {"registry value only", nullptr, L"D:\\Data", nullptr, L"D:\\Data\\", L"D:\\Data"},
        {"largest non-system drive", nullptr, nullptr, "C=900000000000;D=100000000000;E=200000000000",
         L"E:\\Vemo Lumio\\", L"E:\\Vemo Lumio\\"},
        {"equal drives: the first", nullptr, nullptr, "E=5000;D=5000", L"D:\\Vemo Lumio\\", L"D:\\Vemo Lumio\\"},
        {"not fixed drives do not count", nullptr, nullptr, "D=100;E=removable;F=cdrom", L"D:\\Vemo Lumio\\",
         L"D:\\Vemo Lumio\\"},
        {"only the system drive", nullptr, nullptr, "C=100000000000", L"", L""},
        {"nothing free does not win", nullptr, nullptr, "D=0", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshRoot root;
        if (c.drives) setenv("VEMO_DRIVE_SPACE", c.drives, 1);
        if (c.ini) {
            std::wstring ini = SyncroSetIniPath();
            ASSERT_TRUE(SHCreateDirectoryExW(nullptr, ini.substr(0, ini.find_last_of(L'\\')).c_str(), nullptr) == 0);
            ASSERT_TRUE(WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", c.ini, ini.c_str()));
        }
        if (c.registry) SetString(HKEY_CURRENT_USER, L"software\\Ostar\\Vemo Lumio\\SyncroSet", L"SyncPath", c.registry);
        const std::wstring expected = c.expected.empty() ? Documents() + L"\\Vemo Lumio\\" : c.expected;
        const std::wstring stored = c.storedAfter.empty() ? expected : c.storedAfter;

        EXPECT_EQ(GetSyncPath(), expected);
        // The folder found is kept in the ini file, so it no longer depends on the drives.
        EXPECT_EQ(IniSyncPath(), stored);
        setenv("VEMO_DRIVE_SPACE", "D=1;E=2;F=999999999999", 1);
        EXPECT_EQ(GetSyncPath(), expected);
        EXPECT_EQ(HostSays({"sync-path"}), expected);
    }
}

TEST(CommonSettings, LargestDrive) {
    FreshRoot root;
    std::wstring drive = L"junk";
    EXPECT_FALSE(FindLargestFixedDrive(drive));
    EXPECT_EQ(drive, L"");
    EXPECT_EQ(HostSays({"largest-drive"}), L"");
    setenv("VEMO_DRIVE_SPACE", "d=4294967296;E=4294967297", 1);  // beyond 32 bits
    EXPECT_TRUE(FindLargestFixedDrive(drive));
    EXPECT_EQ(drive, L"E:");
    EXPECT_EQ(HostSays({"largest-drive"}), L"E:");
}

TEST(CommonSettings, SoftwareProbes) {
    FreshRoot root;
    EXPECT_EQ(GetProgIdVersion(L"Word.Application"), 0);  // no ProgID
    EXPECT_EQ(GetIEVersion(), 0);
    SetString(HKEY_CLASSES_ROOT, L"Word.Application\\CLSID", nullptr, L"{000209FF-0000-0000-C000-000000000046}");
    EXPECT_EQ(GetProgIdVersion(L"Word.Application"), 0);  // no CurVer

    struct Case {
        std::wstring curVer;
        int version;
    } cases[] = {
        {L"Word.Application.16", 16},
        {L"Word.Application.8", 8},
        {L"NoDot", 0},
        {std::wstring(19, L'x') + L".Application.1234567", 1234567},    // 39 characters
        {std::wstring(20, L'x') + L".Application.1234567", 0},          // 40 characters
    };
    for (const auto& c : cases) {
        SetString(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", nullptr, c.curVer);
        EXPECT_EQ(GetProgIdVersion(L"Word.Application"), c.version) << vemo::text::WideToUtf8(c.curVer);
    }
    SetString(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", nullptr, L"Word.Application.16");
    EXPECT_EQ(HostSays({"progid-version", "Word.Application"}), L"16");

    SetString(HKEY_LOCAL_MACHINE, L"software\\Microsoft\\Internet Explorer", L"Version", L"9.11.19041.0");
    EXPECT_EQ(GetIEVersion(), 9);
    EXPECT_EQ(HostSays({"ie-version"}), L"9");
    SetString(HKEY_LOCAL_MACHINE, L"software\\Microsoft\\Internet Explorer", L"Version", L"11");
    EXPECT_EQ(GetIEVersion(), 11);
}
