// The registrar's scripts run over the registry of the test's root and read back from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Registrar.h"
#include "Platform/System/Registry.h"
#include "tests/support/TestSupport.h"

namespace com = vemo::platform::com;

namespace {

// Every key below `path` of the root, depth first, with its values: "key" lines, then
// "  name=type:data" lines (strings as text, DWORDs in decimal).
void Dump(HKEY root, const std::wstring& path, std::wstring& out) {
    HKEY key = nullptr;
    // A key that cannot be opened adds nothing to the text, so a missing key shows up as missing
    // lines and not as an error.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    out += path + L"\n";
    wchar_t name[512];
    BYTE data[2048];
    for (DWORD i = 0;; ++i) {
        // Both lengths are in-out: each call overwrites them with what it returned. Without the
        // reset, a short name or value would shrink the room for the next one and end the loop
        // early.
        DWORD n = 512, size = sizeof data, type = 0;
        if (RegEnumValueW(key, i, name, &n, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        // The default value has an empty name, so it appears as "  =1:text".
        out += L"  " + std::wstring(name) + L"=" + std::to_wstring(type) + L":";
        if (type == REG_DWORD) out += std::to_wstring(*reinterpret_cast<DWORD*>(data));
        else if (type == REG_SZ) out += reinterpret_cast<wchar_t*>(data);
        else out += std::to_wstring(size) + L" bytes";
        out += L"\n";
    }
    // Names are gathered first so that the key is closed before the recursion, which keeps one
    // handle open at a time however deep the tree is.
    std::vector<std::wstring> subs;
    for (DWORD i = 0;; ++i) {
        DWORD n = 512;
        if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subs.emplace_back(name);
    }
    RegCloseKey(key);
    // At the root the path is empty, and joining with a backslash would give a path that starts
    // with one.
    for (const auto& s : subs) Dump(root, path.empty() ? s : path + L"\\" + s, out);
}

std::wstring Classes() {
    std::wstring out;
    Dump(HKEY_CLASSES_ROOT, L"", out);
    return out;
}

// NoRemove marks shared keys that unregistering leaves, and ForceRemove marks keys that are
// emptied before they are written again. Names may stand in quotes or bare, a doubled quote inside
// a text stands for one, and %NAME% is filled from the replacements. "val" writes a named value,
// while "=" directly after a key sets its default value.
const wchar_t kScript[] = LR"(HKCR
{
    Test.Thing.1 = s 'Thing Class'
    {
        CLSID = s '{11111111-2222-3333-4444-555555555555}'
    }
    NoRemove CLSID
    {
        ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Thing Class'
        {
            'ProgID' = s 'Test.Thing.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove Programmable
            MiscStatus = s '0'
            {
                '1' = s '%OLEMISC%'
            }
            val Count = d 0x20191
            val Quote = s 'it''s'
        }
    }
}
HKCU
{
    NoRemove Software
    {
        NoRemove Vendor
        {
            Test.Thing
            {
                val LoadBehavior = d 3
            }
        }
    }
}
)";

// The second name is in lower case while the script says %OLEMISC%, so this also checks that names
// match regardless of case.
const std::vector<com::Replacement> kReplacements = {{L"MODULE", L"/lib/test thing.so"}, {L"olemisc", L"131473"}};

TEST(Registrar, RegistersTheScriptsKeysAndUnregistersThemAgain) {
    const std::wstring before = Classes();
    ASSERT_EQ(com::RunRegistryScript(kScript, true, kReplacements), S_OK);
    const std::wstring once = Classes();
    // The whole dump is compared, so an extra key or value fails as surely as a missing one. In it
    // type 1 is REG_SZ and type 4 is REG_DWORD. Count comes from 0x20191, which is 2 * 65536 + 401
    // = 131473.
    EXPECT_EQ(once,
              L"\n"
              L"CLSID\n"
              L"CLSID\\{11111111-2222-3333-4444-555555555555}\n"
              L"  =1:Thing Class\n"
              L"  Count=4:131473\n"
              L"  Quote=1:it's\n"
              L"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32\n"
              L"  =1:/lib/test thing.so\n"
              L"  ThreadingModel=1:Apartment\n"
              L"CLSID\\{11111111-2222-3333-4444-555555555555}\\MiscStatus\n"
              L"  =1:0\n"
              L"CLSID\\{11111111-2222-3333-4444-555555555555}\\MiscStatus\\1\n"
              L"  =1:131473\n"
              L"CLSID\\{11111111-2222-3333-4444-555555555555}\\ProgID\n"
              L"  =1:Test.Thing.1\n"
              L"CLSID\\{11111111-2222-3333-4444-555555555555}\\Programmable\n"
              L"Test.Thing.1\n"
              L"  =1:Thing Class\n"
              L"Test.Thing.1\\CLSID\n"
              L"  =1:{11111111-2222-3333-4444-555555555555}\n");
    // Twice is once; a ForceRemove key loses what others put into it at the next run.
    HKEY stray = nullptr;
    // The extra key sits inside the ForceRemove key. If the next run merely wrote over what is
    // there, "Stray" would remain and the dump would differ from the first one.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{11111111-2222-3333-4444-555555555555}\\Stray", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &stray, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stray);
    ASSERT_EQ(com::RunRegistryScript(kScript, true, kReplacements), S_OK);
    EXPECT_EQ(Classes(), once);
    std::wstring user;
    Dump(HKEY_CURRENT_USER, L"Software\\Vendor", user);
    EXPECT_EQ(user, L"Software\\Vendor\nSoftware\\Vendor\\Test.Thing\n  LoadBehavior=4:3\n");

    // Unregistering leaves the shared keys; a key that holds something else stays with it.
    HKEY other = nullptr;
    // The key exists already, so this call opens it. The value put into it is one the script never
    // wrote.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Test.Thing.1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(other, L"Foreign", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    RegCloseKey(other);
    ASSERT_EQ(com::RunRegistryScript(kScript, false, kReplacements), S_OK);
    // The default value and the CLSID subkey of Test.Thing.1 are gone, but "Foreign" keeps the key
    // itself. The CLSID key stays because of NoRemove, without the class key below it.
    EXPECT_EQ(Classes(), L"\nCLSID\nTest.Thing.1\n  Foreign=4:1\n");
    // Dump appends, so the text of the earlier dump has to go first.
    user.clear();
    Dump(HKEY_CURRENT_USER, L"Software\\Vendor", user);
    EXPECT_EQ(user, L"Software\\Vendor\n");
    (void)before;
}

TEST(Registrar, AScriptThatDoesNotParseWritesNothing) {
    const struct {
        const wchar_t* script;
        const wchar_t* reason;
    } cases[] = {
        {L"HKCR\n{\n  A = s 'x'\n  {\n    B = s 'y'\n}\n", L"line 7: \"}\" expected before the end"},
        {L"HKCR\n{\n  A = s 'x'\n}\n}\n", L"line 5: unknown root \"}\""},
        {L"HKXX { A }", L"line 1: unknown root \"HKXX\""},
        {L"HKCR\n{\n  A = q 'x'\n}", L"line 3: unknown value type \"q\""},
        {L"HKCR { A = s 'open }", L"line 1: a text in quotes does not end"},
        {L"HKCR { A = s '%NOPE%' }", L"line 1: no replacement for \"%NOPE%\""},
        {L"HKCR { val = s 'x' }", L"line 1: a name expected"},
        {L"HKCR { A = d 12x }", L"line 1: \"12x\" is not a number"},
        {L"HKCR { A = b 0 }", L"line 1: binary data of an odd number of digits"},
        {L"HKCR { A { B = s 'ok' } = s 'late' }", L"line 1: a key name expected, not \"=\""},
    };
    for (const auto& c : cases) {
        // A valid block goes in front of each broken script. It moves the reported line down by
        // one, and it is what would be written if keys were stored while parsing.
        EXPECT_EQ(com::RunRegistryScript(std::wstring(L"HKCR { Written = s 'first' }\n") + c.script, true, kReplacements),
                  DISP_E_EXCEPTION)
            << c.reason;
        const std::wstring reason = com::LastRegistrarError();
        // The line counts from the script's first line (the written key above is line 1).
        EXPECT_NE(reason.find(c.reason + 8), std::wstring::npos) << reason;
        HKEY k = nullptr;
        // "Written" comes before the error in the text, so its absence shows that the whole script
        // is parsed before the first write.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Written", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND) << c.reason;
    }
}

TEST(Registrar, ValueTypesAndDeleteKeys) {
    // "Gone" gets a subkey so that the Delete in the next script has to remove a tree and not just
    // an empty key.
    ASSERT_EQ(com::RunRegistryScript(L"HKCU { Gone { Deep } }", true, {}), S_OK);
    // With no replacements given, '%%x%%' has to pass as escaped percent signs and be stored as
    // %x%. The binary digits mix upper and lower case, and the script itself sees a backslash and
    // a 0 in the last text, which becomes the zero between two strings.
    ASSERT_EQ(com::RunRegistryScript(
                  L"HKCU { Delete Gone  Kept { val S = s 'a b' val E = e '%%x%%' val D = d 42 val B = b 0aFF val M = m "
                  L"'one\\0two' } }",
                  true, {}),
              S_OK);
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Gone", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Kept", 0, KEY_READ, &k), ERROR_SUCCESS);
    // The bytes are compared raw, so the DWORD 42 is spelled with its low byte first.
    const struct {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> bytes;
    } cases[] = {
        {L"D", REG_DWORD, {42, 0, 0, 0}},
        {L"B", REG_BINARY, {0x0A, 0xFF}},
    };
    for (const auto& c : cases) {
        BYTE data[64];
        DWORD size = sizeof data, type = 0;
        ASSERT_EQ(RegQueryValueExW(k, c.name, nullptr, &type, data, &size), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::vector<BYTE>(data, data + size), c.bytes) << c.name;
    }
    wchar_t text[64] = {};
    DWORD size = sizeof text, type = 0;
    ASSERT_EQ(RegQueryValueExW(k, L"E", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_STREQ(text, L"%x%");
    // The query for E left its own byte count in size; M is longer and would not fit in that.
    size = sizeof text;
    ASSERT_EQ(RegQueryValueExW(k, L"M", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_MULTI_SZ);
    // The nine characters are "one", a zero, "two", its zero and the final zero that closes the
    // list. Comparing by the returned size also checks that closing zero, which a plain string
    // comparison would never reach.
    EXPECT_EQ(std::wstring(text, size / sizeof(wchar_t)), std::wstring(L"one\0two\0\0", 9));
    RegCloseKey(k);
}

}  // namespace
