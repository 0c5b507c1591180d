// The program's registry settings, written here and read back by a second process of the same
// root (through these helpers and through Switchboard's reader of the account), the web-page
// opener and the command-line options.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Settings/CmdLineOptions.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Process.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Reader(const std::vector<std::string>& args) {
    int status = -1;
    std::string out = vemo::test::ProgramOutput("host-vemolumio-settings", args, &status);
    EXPECT_EQ(status, 0);
    return out;
}

bool KeyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

TEST(AppSettings, TextsAreReadBackByAnotherProcessWithTheirDefaults) {
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"ExitProgramSet", L"2"));
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"UIDetailShowSet", L""));
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet", L"SyncPath", L"D:\\文献 库\\"));
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"张三").c_str()));

    EXPECT_EQ(Reader({"text", "MainSetting", "ExitProgramSet", "0"}), "2\n");
    // The empty text is a value: it reads as empty, not as the default.
    EXPECT_EQ(Reader({"text", "MainSetting", "UIDetailShowSet", "0"}), "\n");
    EXPECT_EQ(Reader({"text", "MainSetting", "UIFrameSet", "1"}), "1\n");
    EXPECT_EQ(Reader({"text", "SyncroSet", "SyncPath", ""}), "D:\\文献 库\\\n");
    EXPECT_EQ(Reader({"account"}), "张三\n");

    // Stored as REG_SZ with the terminator, under the program's own key.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\Ostar\\Vemo Lumio\\MainSetting", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"ExitProgramSet", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 2 * sizeof(WCHAR));

    // A null text removes the value again.
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"ExitProgramSet", nullptr));
    EXPECT_EQ(Reader({"text", "MainSetting", "ExitProgramSet", "0"}), "0\n");
    EXPECT_FALSE(RegWriteAppString(L"NoSuchSection", L"X", nullptr));
}

TEST(AppSettings, BinaryValuesAreReadOnlyAtTheirExactSize) {
    const unsigned char placement[44] = {44, 0, 0, 0, 1, 2, 3, 0xFF};
    ASSERT_TRUE(RegWriteAppBinary(L"MainSetting", L"MainWindowRect", placement, sizeof(placement)));
    std::string hex;
    for (unsigned char b : placement) {
        char two[3];
        std::snprintf(two, sizeof(two), "%02x", b);
        hex += two;
    }
    EXPECT_EQ(Reader({"binary", "MainSetting", "MainWindowRect", "44"}), hex + "\n");
    EXPECT_EQ(Reader({"binary", "MainSetting", "MainWindowRect", "40"}), "missing\n");

    unsigned char buffer[48];
    std::memset(buffer, 0x5A, sizeof(buffer));
    EXPECT_FALSE(RegReadAppBinary(L"MainSetting", L"MainWindowRect", buffer, sizeof(buffer)));
    for (unsigned char b : buffer) ASSERT_EQ(b, 0x5A);  // untouched
    EXPECT_FALSE(RegReadAppBinary(L"MainSetting", L"Missing", buffer, 4));
    unsigned char exact[44] = {};
    ASSERT_TRUE(RegReadAppBinary(L"MainSetting", L"MainWindowRect", exact, sizeof(exact)));
    EXPECT_EQ(std::memcmp(exact, placement, sizeof(exact)), 0);

    ASSERT_TRUE(RegWriteAppBinary(L"MainSetting", L"MainWindowRect", nullptr, 0));
    EXPECT_EQ(Reader({"binary", "MainSetting", "MainWindowRect", "44"}), "missing\n");
}

TEST(AppSettings, SectionsAreDeletedOnlyWithoutSubKeysAndUsersAreListed) {
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet\\张三", L"VunInfoPath", L"C:\\a.db"));
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet\\locallumio", L"ExitState", L"x"));
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet", L"SyncroName", L"n"));
    EXPECT_EQ(Reader({"users"}), "locallumio\n张三\n");

    EXPECT_FALSE(RegWriteAppString(L"SyncroSet", nullptr, nullptr));
    EXPECT_TRUE(KeyExists(L"software\\Ostar\\Vemo Lumio\\SyncroSet\\张三"));
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet\\张三", nullptr, nullptr));
    EXPECT_FALSE(KeyExists(L"software\\Ostar\\Vemo Lumio\\SyncroSet\\张三"));
    EXPECT_EQ(Reader({"users"}), "locallumio\n");
    // A section holding only values goes, values and all.
    ASSERT_TRUE(RegWriteAppString(L"DeleteFileSetting", L"DelFileSet", L"1"));
    ASSERT_TRUE(RegWriteAppBinary(L"DeleteFileSetting", nullptr, nullptr, 0));
    EXPECT_FALSE(KeyExists(L"software\\Ostar\\Vemo Lumio\\DeleteFileSetting"));
}

TEST(AppSettings, RegistryRootIsReplacedAndFallsBackWhenEmpty) {
    SetRegistryRoot(L"Maker2", L"Product2");
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"VersionSkip", L"3.3"));
    EXPECT_TRUE(KeyExists(L"software\\Maker2\\Product2\\MainSetting"));
    SetRegistryRoot(L"", L"");
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"VersionSkip", L"0.0"), L"0.0");
    EXPECT_EQ(Reader({"text", "MainSetting", "VersionSkip", "0.0"}), "0.0\n");
}

struct ShellCall {
    std::wstring verb, file, parameters;
    int show;
};

namespace {

// A value stored as raw bytes of a type, as another writer may have left it.
void StoreRaw(const wchar_t* section, const wchar_t* name, DWORD type, const void* bytes, size_t size) {
    HKEY key = RegOpenAppSubKey(section);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(bytes), static_cast<DWORD>(size)), ERROR_SUCCESS);
    RegCloseKey(key);
}

void StoreChars(const wchar_t* section, const wchar_t* name, const std::wstring& chars, size_t extraBytes = 0,
                DWORD type = REG_SZ) {
    std::vector<BYTE> bytes(chars.size() * sizeof(wchar_t) + extraBytes, 0x37);
    std::memcpy(bytes.data(), chars.data(), chars.size() * sizeof(wchar_t));
    StoreRaw(section, name, type, bytes.data(), bytes.size());
}

struct SEdgeCase {
    const char* name;
    std::function<void()> store;   // nothing: the value is missing
    std::vector<std::string> read;  // the reader's arguments
    std::string expected;
};

}  // namespace

// Stored here, read by the second process: every case of the reader's rule.
TEST(AppSettings, TheReaderTakesWhatIsStoredUpToItsFirstZeroAndTheTypedReadersItsNumber) {
    const std::vector<SEdgeCase> cases = {
        {"missing: exactly the default", {}, {"text", "MainSetting", "HighlightNoteSet", "默认"}, "默认\n"},
        {"missing, typed: the caller's default", {}, {"typed", "HighlightNoteSet", "7"}, "7\n"},
        {"missing, typed with a fixed default", {}, {"typed", "UIFrameSet", "0"}, "1\n"},
        {"empty: empty, not the default",
         [] { RegWriteAppString(L"MainSetting", L"UIToolbarSet", L""); }, {"text", "MainSetting", "UIToolbarSet", "1"}, "\n"},
        {"empty, typed: 0 whatever the default", {}, {"typed", "UIToolbarSet", "5"}, "0\n"},
        {"no terminator: all its characters",
         [] { StoreChars(L"MainSetting", L"VersionSkip", L"3.3.1"); }, {"text", "MainSetting", "VersionSkip", "0.0"},
         "3.3.1\n"},
        {"a byte count that is no whole character: the whole characters",
         [] { StoreChars(L"MainSetting", L"ExitProgramSet", L"12", 3); }, {"typed", "ExitProgramSet", "0"}, "12\n"},
        {"fewer bytes than one character: empty",
         [] { StoreChars(L"MainSetting", L"UITabCtrlState", L"", 2); }, {"typed", "UITabCtrlState", "9"}, "0\n"},
        {"an embedded zero ends the text",
         [] { StoreChars(L"MainSetting", L"FloatbarNoteSet", std::wstring(L"4\0" L"5", 3)); },
         {"text", "MainSetting", "FloatbarNoteSet", "1"}, "4\n"},
        {"another type: its bytes as text (a DWORD 0 reads empty)",
         [] {
             const DWORD zero = 0;
             StoreRaw(L"MainSetting", L"UIDetailShowSet", REG_DWORD, &zero, sizeof zero);
         },
         {"typed", "UIDetailShowSet", "3"}, "0\n"},
        {"\"abc\" reads 0", [] { RegWriteAppString(L"MainSetting", L"LiteratureOptimize", L"abc"); },
         {"typed", "LiteratureOptimize", "4"}, "0\n"},
        {"\" 12\" reads 12", [] { RegWriteAppString(L"DeleteFileSetting", L"DelFileTip", L" 12"); },
         {"typed", "DelFileTip", "0"}, "12\n"},
        {"a sign and digits up to the first other character",
         [] { RegWriteAppString(L"DeleteFileSetting", L"DelFileSet", L"-7x9"); }, {"typed", "DelFileSet", "0"},
         "-7\n"},
        {"a nested section", [] { RegWriteAppString(L"SyncroSet\\张三", L"ExitState", L"<Tree/>"); },
         {"text", "SyncroSet\\张三", "ExitState", ""}, "<Tree/>\n"},
        {"an empty colour is white", [] { RegWriteAppString(L"BkClr", L"BkColor", L""); }, {"typed", "BkColor", "0"},
         "16777215\n"},
    };
    for (const SEdgeCase& c : cases) {
        if (c.store) c.store();
        EXPECT_EQ(Reader(c.read), c.expected) << c.name;
    }
    // Reading a section that is not there makes it, empty, and gives the default.
    EXPECT_FALSE(KeyExists(L"software\\Ostar\\Vemo Lumio\\NoSuch\\Deeper"));
    EXPECT_EQ(Reader({"text", "NoSuch\\Deeper", "Value", "缺省"}), "缺省\n");
    EXPECT_TRUE(KeyExists(L"software\\Ostar\\Vemo Lumio\\NoSuch\\Deeper"));
    // A name outside the typed table is refused.
    int status = -1;
    vemo::test::ProgramOutput("host-vemolumio-settings", {"typed", "NoSuchSetting", "0"}, &status);
    EXPECT_EQ(status, 2);
}

TEST(OpenUrlInBrowser, OnlyWebAddressesAndTheFallbackOnNotFoundOrDenied) {
    struct Case {
        const wchar_t* url;
        INT_PTR shellAnswer;
        size_t calls;  // 0 refused, 1 default handler only, 2 with the fallback
    } cases[] = {
        {L"https://example.org/a?b=1", 42, 1},
        {L"HTTP://example.org", SE_ERR_FNF, 2},
        {L"http://example.org", SE_ERR_PNF, 2},
        {L"http://example.org", SE_ERR_ACCESSDENIED, 2},
        {L"http://example.org", SE_ERR_NOASSOC, 1},
        {L"file:///etc/passwd", 42, 0},
        {L"/usr/bin/xterm", 42, 0},
        {L"javascript:alert(1)", 42, 0},
        {L"http://", 42, 0},
        {L"", 42, 0},
    };
    for (const auto& c : cases) {
        std::vector<ShellCall> calls;
        bool handed = OpenUrlInBrowser(c.url, [&](const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                                                  int show) {
            calls.push_back({verb ? verb : L"", file, params, show});
            return calls.size() == 1 ? c.shellAnswer : INT_PTR(42);
        });
        SCOPED_TRACE(std::string(c.url, c.url + std::wcslen(c.url)));
        EXPECT_EQ(handed, c.calls != 0);
        ASSERT_EQ(calls.size(), c.calls);
        if (c.calls >= 1) {
            EXPECT_EQ(calls[0].verb, L"");
            EXPECT_EQ(calls[0].file, c.url);
            EXPECT_EQ(calls[0].parameters, c.url);
            EXPECT_EQ(calls[0].show, 10);  // SW_SHOWDEFAULT
        }
        if (c.calls == 2) {
            EXPECT_EQ(calls[1].verb, L"Open");
            EXPECT_EQ(calls[1].file, L"iexplore.exe");
            EXPECT_EQ(calls[1].parameters, c.url);
            EXPECT_EQ(calls[1].show, 5);  // SW_SHOW
        }
    }
}

TEST(OpenUrlInBrowser, ReachesTheShellOfThePlatform) {
    setenv("VEMO_HEADLESS", "1", 1);
    EXPECT_TRUE(OpenUrlInBrowser(L"https://example.org/x"));
    EXPECT_FALSE(OpenUrlInBrowser(L"file:///etc/passwd"));
    std::string log = vemo::test::ReadFile(vemo::test::Root() / "shell.log");
    EXPECT_NE(log.find("https://example.org/x"), std::string::npos);
    EXPECT_EQ(log.find("passwd"), std::string::npos);
}

struct SplitCase {
    const wchar_t* commandLine;
    const wchar_t* option;
    int count;
    const wchar_t* first;  // Get(option, 0)
};

TEST(CmdLineOptions, SplitsAsThePlatformAndReadsOptions) {
    const SplitCase cases[] = {
        {L"VemoLumio -o a.pdf", L"-o", 1, L"a.pdf"},
        {L"VemoLumio -o a.pdf", L"-c", -1, L""},
        {L"VemoLumio -o -c", L"-o", 0, L""},
        {L"VemoLumio -o -c", L"-c", 0, L""},
        {L"VemoLumio", L"-o", -1, L""},
        {L"", L"-o", -1, L""},
        {L"VemoLumio -o \"C:\\My Files\\文献 1.pdf\"", L"-o", 1, L"C:\\My Files\\文献 1.pdf"},
        // Backslashes: kept unless they stand before a quote; 2n+1 before a quote give n and
        // a literal quote, 2n give n and the quote toggles.
        {L"p -o C:\\a\\b\\", L"-o", 1, L"C:\\a\\b\\"},
        {L"p -o a\\\"b", L"-o", 1, L"a\"b"},
        {L"p -o \"a\\\\\" b", L"-o", 2, L"a\\"},
        {L"p -o a\\\\\\\"b", L"-o", 1, L"a\\\"b"},
        // An unbalanced quote runs to the end of the line.
        {L"p -o \"a b -c", L"-o", 1, L"a b -c"},
        {L"p -o \"a b -c", L"-c", -1, L""},
        {L"p -o \"\"", L"-o", 0, L""},
        // "-5" is a value; "-" alone is a value; later words go to the current option.
        {L"p -n -5 6 7", L"-n", 3, L"-5"},
        {L"p -o - x", L"-o", 2, L"-"},
        {L"p x y -o", L"-o", 0, L""},
        // A repeated option keeps its first list and gathers what follows.
        {L"p -o a -o b c", L"-o", 2, L"a"},
        {L"p -O a", L"-o", -1, L""},
    };
    for (const auto& c : cases) {
        CmdLineOptions options;
        options.ParseCommandLine(c.commandLine);
        SCOPED_TRACE(std::string(c.commandLine, c.commandLine + std::wcslen(c.commandLine)));
        EXPECT_EQ(options.Count(c.option), c.count);
        EXPECT_EQ(options.Has(c.option), c.count >= 0);
        EXPECT_EQ(options.Get(c.option, 0), c.first);
    }
}

TEST(CmdLineOptions, ValuesByIndexAndDefaults) {
    const wchar_t* argv[] = {L"/opt/VemoLumio", L"-o", L"a", L"b", L"-c", L"", L"-d", L"", L"z"};
    CmdLineOptions options;
    options.Parse(9, argv);
    EXPECT_EQ(options.Get(L"-o", 1), L"b");
    EXPECT_EQ(options.Get(L"-o", 2), L"");
    EXPECT_EQ(options.GetOr(L"-o", 2, L"dflt"), L"dflt");
    EXPECT_EQ(options.GetOr(L"-o", -1, L"dflt"), L"dflt");
    EXPECT_EQ(options.GetOr(L"-x", 0, L"dflt"), L"dflt");
    EXPECT_EQ(options.Count(L"-c"), 0);  // its empty value is used up
    EXPECT_EQ(options.Count(L"-d"), 1);
    EXPECT_EQ(options.Get(L"-d", 0), L"z");
    // A second parse starts from an empty table.
    options.Parse(1, argv);
    EXPECT_FALSE(options.Has(L"-o"));
}

}  // namespace
