// The settings store across processes: host-inspector-settings writes in one process and reads in
// another of the same root; fixtures are written into the registry by this process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Common/Settings/SettingsStore.h"
#include "Header/Leafscan/Pixmill.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Error.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/Protect.h"
#include "Platform/System/Registry.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

// Drives the settings store from two sides and checks that they agree: Says and Tool run the
// settings program as a child process, while StoreRaw, KeyExists, ValueExists and direct store
// calls work on the same registry root in this process. A typical test plants a stored form or
// runs a set command, reads it back through a new process and compares the printed line. The
// processes share no memory, so a value that was merely cached would not come back. Several tests
// build on what their earlier steps stored, so the order of calls inside a test matters.
struct ToolRun {
    int status = -1;
    std::string out;  // without the final line end
};

// Returns the exit status beside the text and judges neither, so tests of refused input can expect
// 1 or 2. Says is the variant for calls that must succeed.
ToolRun Tool(const std::vector<std::string>& args) {
    ToolRun r;
    r.out = vemo::test::ProgramOutput("host-inspector-settings", args, &r.status);
    // One line end goes and inner ones stay: the users command printing a and b gives "a\nb", and
    // a value that is the empty text gives "".
    if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
    return r;
}

// The tool's one line; the test fails when it did not exit 0.
std::string Says(const std::vector<std::string>& args) {
    // The check does not stop the test; after a failed run the caller still gets whatever was
    // printed, and its own comparison then fails as well.
    ToolRun r = Tool(args);
    EXPECT_EQ(r.status, 0) << args[0];
    return r.out;
}

// Writes the text exactly as given, past the conversions and scrambling of the store's setters,
// which is how a test plants old, odd or damaged forms. A fatal assertion here leaves only this
// helper, not the calling test.
void StoreRaw(const std::wstring& section, const wchar_t* name, const std::wstring& text) {
    ASSERT_TRUE(RegWriteAppString(section, name, text.c_str()));
}

// Opens the key for reading instead of creating it, so asking does not change the answer. Reading
// through the store would not do, because that makes a missing section.
bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (L"software\\Ostar\\Vemo Lumio\\" + path).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Tells a missing value from an empty one, which a text read with an empty default could not. The
// type and bytes are fetched only because the call needs somewhere to put them.
bool ValueExists(const std::wstring& section, const wchar_t* name) {
    DWORD type = 0;
    std::vector<BYTE> bytes;
    return RegReadAppValue(section, name, type, bytes);
}

// This process and the programs it starts on a fresh root for the object's life.
class OtherRoot {
public:
    // Members are initialized before the body runs, so m_saved holds the earlier root by the time
    // the variable changes. Child processes inherit the new value through the environment.
    OtherRoot() : m_dir("vemo-other-root") { setenv("VEMO_ROOT", m_dir.str().c_str(), 1); }
    // The variable goes back before m_dir is destroyed, as members go after the destructor's body,
    // so VEMO_ROOT does not name a directory that is being removed.
    ~OtherRoot() { setenv("VEMO_ROOT", m_saved.c_str(), 1); }

private:
    std::string m_saved = vemo::test::Root().string();
    vemo::test::TempDir m_dir;
};

}  // namespace

TEST(SettingsStore, EveryAccessorRoundTripsAcrossProcesses) {
    // Covers plain ASCII, Chinese, an accented letter, a mix of scripts and the empty text, since
    // text passes through UTF-8, wide characters and in part a scrambled form on its way.
    const char* texts[] = {"proxy.example", "张三", "José", "代理服务器.example", ""};
    // 16777215 is 0xFFFFFF, the largest value of three colour bytes; -7 shows what happens to a
    // sign.
    const char* numbers[] = {"0", "1", "2", "-7", "16777215"};
    struct Accessor {
        const char* name;
        bool perUser;
        bool integer;
    } accessors[] = {
        {"ProxyUse", true, true},          {"ProxyType", true, true},        {"ProxyIP", true, false},
        {"ProxyPort", true, false},        {"ProxyUserName", true, false},   {"SyncroName", false, false},
        {"ShowCompareDlg", false, true},   {"UpdateAllFields", false, true}, {"HighlightNoteSet", false, true},
        {"DelFileTip", false, true},       {"DelFileSet", false, true},      {"BackupSet", false, true},
        {"ForceBkColor", false, true},     {"BkColor", false, true},         {"KnowledgeSet", false, false},
        {"DownUserName", true, false},     {"UseIPAccount", true, true},     {"DownState", true, true},
        {"AutoDownload", true, true},      {"DownCloseSet", true, true},     {"AutoIgnoreDownload", false, true},
    };
    // For each accessor the values overwrite one another in turn, so a set that silently did
    // nothing would show up as the previous value.
    for (const auto& a : accessors) {
        std::vector<std::string> user;
        if (a.perUser) user = {"--user", "张三"};
        // Both branches build a temporary vector of the same type; binding it to a const reference
        // keeps it alive for the whole loop body.
        const auto& values = a.integer ? std::vector<const char*>(std::begin(numbers), std::end(numbers))
                                       : std::vector<const char*>(std::begin(texts), std::end(texts));
        for (const char* v : values) {
            std::string expected = v;
            // The proxy type knows 0, 1 and 2, and another number reads as 3, so both -7 and
            // 16777215 are expected back as 3.
            if (std::string(a.name) == "ProxyType" && expected != "0" && expected != "1" && expected != "2")
                expected = "3";
            // The colour is unsigned with 32 bits, so -7 wraps to 4294967296 - 7 = 4294967289. The
            // other integer settings print it as -7 again.
            if (std::string(a.name) == "BkColor" && expected == "-7") expected = "4294967289";
            std::vector<std::string> set = {"set", a.name, v}, get = {"get", a.name};
            set.insert(set.end(), user.begin(), user.end());
            get.insert(get.end(), user.begin(), user.end());
            // A failed set ends the test at once, since the get after it would only report an
            // older value.
            ASSERT_EQ(Tool(set).status, 0) << a.name << " " << v;
            EXPECT_EQ(Says(get), expected) << a.name << " " << v;
        }
    }
    // Scrambled values are not stored as they stand, and the name form is the one every
    // program's login name reader undoes.
    Says({"set", "ProxyIP", "代理服务器.example", "--user", "张三"});
    EXPECT_NE(Says({"raw", "SyncroSet\\张三\\ProxySetting", "ProxyIP"}), "代理服务器.example");
    Says({"set", "SyncroName", "张三"});
    // The value was written by the child process and is undone here with the shared function,
    // which ties the stored form to that function and not merely to the store's own getter.
    EXPECT_EQ(vemo::switchboard::ShiftUnscramble(RegReadAppString(L"SyncroSet", L"SyncroName", L"")), L"张三");
}

// Pins down how missing, empty and unreadable values differ. A missing BackupSet reads 1 but an
// empty one 0; ProxyUse takes the caller's default 5 only when missing; an empty or non-numeric
// BkColor reads 16777215. Changing a getter's fallback must keep these cases apart.
TEST(SettingsStore, StoredFormsReadWithTheirConversions) {
    struct Case {
        const char* section;
        const wchar_t* value;
        const wchar_t* stored;  // null: missing
        std::vector<std::string> get;
        const char* reads;
    } cases[] = {
        {"SyncroSet\\u\\ProxySetting", L"ProxyType", L"7", {"get", "ProxyType", "--user", "u"}, "3"},
        {"SyncroSet\\u\\ProxySetting", L"ProxyType", L"2", {"get", "ProxyType", "--user", "u"}, "2"},
        {"SyncroSet\\u\\ProxySetting", L"ProxyType", L"x", {"get", "ProxyType", "--user", "u"}, "0"},
        {"SyncroSet\\u\\ProxySetting", L"ProxyUse", nullptr, {"get", "ProxyUse", "--user", "u", "--default", "5"}, "5"},
        {"SyncroSet\\u\\ProxySetting", L"ProxyUse", L"", {"get", "ProxyUse", "--user", "u", "--default", "5"}, "0"},
        {"ContentsSetting", L"BackupSet", nullptr, {"get", "BackupSet"}, "1"},
        {"ContentsSetting", L"BackupSet", L"", {"get", "BackupSet"}, "0"},
        {"BkClr", L"BkColor", L"", {"get", "BkColor"}, "16777215"},
        {"BkClr", L"BkColor", L"blue", {"get", "BkColor"}, "16777215"},
        {"BkClr", L"BkColor", L"255", {"get", "BkColor"}, "255"},
        {"DeleteFileSetting", L"DelFileTip", nullptr, {"get", "DelFileTip"}, "0"},
        {"SyncroSet\\u\\DownloadSetting", L"UseIPAccount", nullptr, {"get", "UseIPAccount", "--user", "u"}, "1"},
        {"SyncroSet\\u\\DownloadSetting", L"UseIPAccount", L"", {"get", "UseIPAccount", "--user", "u"}, "1"},
        {"SyncroSet\\u\\DownloadSetting", L"AutoDownload", nullptr, {"get", "AutoDownload", "--user", "u"}, "0"},
        {"MainSetting", L"HighlightNoteSet", nullptr, {"get", "HighlightNoteSet"}, "1"},
        {"KnowledgeSetting", L"KnowledgeSet", nullptr, {"get", "KnowledgeSet", "--default", "<Knowledges/>"},
         "<Knowledges/>"},
    };
    // Each row puts its own value into the wanted state first, so rows that share a value, such as
    // the three for ProxyType, do not depend on one another.
    for (const auto& c : cases) {
        const std::wstring section = Utf8ToWide(c.section);
        // The null test has to come first: StoreRaw takes a std::wstring, which cannot be built
        // from a null pointer.
        if (c.stored) StoreRaw(section, c.value, c.stored);
        else RegWriteAppString(section, c.value, nullptr);
        EXPECT_EQ(Says(c.get), c.reads) << c.section << " " << WideToUtf8(c.value);
    }
    // A value of another registry type reads as the text its bytes hold: cut values, odd
    // sizes and numbers never reach past the data.
    struct Odd {
        DWORD type;
        // Laid out as the wide characters of this platform, four bytes each with the low byte
        // first. Thus '5',0,0,0,'9',0,0,0 is the text 59, while '7',0,0 is three bytes and holds
        // no whole character.
        std::vector<BYTE> bytes;
        const char* reads;
    } odd[] = {
        {REG_DWORD, {0, 0, 0, 0}, "0"},                         // the empty text
        {REG_BINARY, {}, "0"},
        {REG_BINARY, {'7', 0, 0}, "0"},                         // less than one character
        {REG_SZ, {'5', 0, 0, 0, '9', 0, 0, 0}, "59"},           // no terminator
    };
    for (const auto& o : odd) {
        // Goes to the registry call directly because StoreRaw can neither choose the type nor
        // leave out the terminator.
        HKEY key = RegOpenAppSubKey(L"ContentsSetting");
        ASSERT_EQ(RegSetValueExW(key, L"BackupSet", 0, o.type, o.bytes.data(), static_cast<DWORD>(o.bytes.size())),
                  ERROR_SUCCESS);
        // Closed before the child process reads, so the handle does not outlive the loop pass that
        // opened it.
        RegCloseKey(key);
        EXPECT_EQ(Says({"get", "BackupSet"}), o.reads) << o.type << " " << o.bytes.size();
    }
    // A number far beyond 32 bits is read as the largest one, 4294967295, and not as the 16777215
    // given for text that is no number. The length also shows that the reader is not bound to a
    // small fixed buffer.
    const std::wstring longText(100000, L'9');
    StoreRaw(L"BkClr", L"BkColor", longText);
    EXPECT_EQ(Says({"get", "BkColor"}), "4294967295");
}

TEST(SettingsStore, UsersAreKeptApartAndListed) {
    Says({"set", "ProxyIP", "a.example", "--user", "a"});
    // User b has stored nothing yet, so an empty answer shows that a's address does not leak
    // across.
    EXPECT_EQ(Says({"get", "ProxyIP", "--user", "b"}), "");
    Says({"set", "DownState", "1", "--user", "b"});
    EXPECT_EQ(Says({"get", "DownState", "--user", "a"}), "0");
    EXPECT_EQ(Says({"get", "ProxyIP", "--user", "a"}), "a.example");
    // The names come out sorted, and b is listed although only a download setting was stored for
    // it.
    EXPECT_EQ(Says({"users"}), "a\nb");

    // Reading a value of a missing section makes the section, not the value.
    ASSERT_FALSE(KeyExists(L"SyncroSet\\c\\ProxySetting"));
    EXPECT_EQ(Says({"get", "ProxyPort", "--user", "c"}), "");
    EXPECT_TRUE(KeyExists(L"SyncroSet\\c\\ProxySetting"));
    // Creating the section on a read has a visible effect: c appears in the user list at the end
    // of this test without ever having stored a value.
    EXPECT_FALSE(ValueExists(L"SyncroSet\\c\\ProxySetting", L"ProxyPort"));

    // A name that would reach another key level is refused: nothing written, the default read.
    StoreRaw(L"SyncroSet\\a\\ProxySetting", L"ProxyUse", L"1");
    // The first name would lead back to user a's own keys if it were pasted into a path, which is
    // why a's ProxyUse was set to 1 beforehand.
    for (const char* bad : {"a\\ProxySetting\\..", "..", "x\\y", ""}) {
        // The status is 1 and not 2, because the command line itself is well formed and the
        // refusal concerns the user name.
        EXPECT_EQ(Tool({"set", "ProxyUse", "7", "--user", bad}).status, 1) << bad;
        EXPECT_EQ(Says({"get", "ProxyUse", "--user", bad}), "0") << bad;
    }
    // Still 1, so none of the attempts to store 7 arrived at a's value by a roundabout path.
    EXPECT_EQ(Says({"get", "ProxyUse", "--user", "a"}), "1");
    // No bad name has become a key, neither through the refused set nor through the get, which
    // makes sections for accepted names.
    EXPECT_EQ(Says({"users"}), "a\nb\nc");
}

TEST(SettingsStore, BadArgumentsWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"get", "NoSuchSetting"},
        {"set", "ProxyIP", "x"},                      // per-user without --user
        {"set", "DownState", "one", "--user", "u"},   // not a number
        {"set", "BkColor", "12x"},
        {"get", "ProxyUse", "--user", "u", "--default", "many"},
        {"set-password", "Nothing", "pw"},
        {"check-password", "ProxyPassword", "pw"},    // per-user without --user
        {"down-info", "set", "2017-09-01", "x", "--user", "u"},
        {"down-info", "get"},
        {"size", "12kb"},
        {"frobnicate"},
        {},
    };
    // Each case must be refused before the store is touched. Even the get with the default "many"
    // counts here, since a read that went ahead would create a section for user u.
    for (const auto& args : cases) {
        ToolRun r = Tool(args);
        // The label is put together with care for the last case, which has no words at all and so
        // no args[0] to print.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0] + " " + (args.size() > 1 ? args[1] : ""));
        // The reason goes to standard error, so a caller that reads standard output cannot take it
        // for a value.
        EXPECT_EQ(r.out, "");
    }
    std::set<std::wstring> users;
    EnumSyncroUsers(users);
    // An empty set covers reads and writes alike, as either would have left u in the list. It
    // relies on the test starting with a root that has no users.
    EXPECT_TRUE(users.empty());
    EXPECT_FALSE(ValueExists(L"BkClr", L"BkColor"));
}

// Takes each password through its stored forms in turn: nothing, protected text, a block from
// another root, the earlier scrambled text and a sealed binary block. Each step overwrites the
// value left by the one before, so the steps cannot be reordered freely.
TEST(SettingsStore, PasswordsAreStoredProtectedAndReadInEveryForm) {
    struct Password {
        const char* name;
        std::vector<std::string> user;
        const wchar_t* section;
        const wchar_t* value;
        // The shift used by the earlier scrambled form, which is not the same for all three: 3 for
        // the proxy and login passwords, 7 for the download password.
        int earlierOffset;
    } passwords[] = {
        {"ProxyPassword", {"--user", "张三"}, L"SyncroSet\\张三\\ProxySetting", L"ProxyPassword", 3},
        {"SyncroPassword", {}, L"SyncroSet", L"SyncroPassword", 3},
        {"DownPassword", {"--user", "张三"}, L"SyncroSet\\张三\\DownloadSetting", L"Password", 7},
    };
    const std::string secret = "Pässwort密码9";
    for (const auto& p : passwords) {
        SCOPED_TRACE(p.name);
        // Appends the --user words where the password belongs to a user; SyncroPassword has none,
        // so its arguments pass through unchanged.
        auto with = [&](std::vector<std::string> args) {
            args.insert(args.end(), p.user.begin(), p.user.end());
            return args;
        };
        // Nothing is stored yet, and that is reported as "empty" and not as "differs".
        EXPECT_EQ(Says(with({"check-password", p.name, "x"})), "empty");
        ASSERT_EQ(Tool(with({"set-password", p.name, secret})).status, 0);
        const std::string raw = Says({"raw", WideToUtf8(p.section), WideToUtf8(p.value)});
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the text begins with the marker.
        EXPECT_EQ(raw.rfind("protected:", 0), 0u) << raw;
        // The marker alone does not prove that the rest is protected, so the raw text is also
        // searched for the clear password, the earlier scrambled form and the current shift form.
        std::wstring shifted = Utf8ToWide(secret);
        vemo::switchboard::LegacyShiftScramble(shifted, p.earlierOffset, vemo::switchboard::LegacyShift::Store);
        EXPECT_EQ(raw.find(secret), std::string::npos);
        EXPECT_EQ(raw.find(WideToUtf8(shifted)), std::string::npos);
        EXPECT_EQ(raw.find(WideToUtf8(vemo::switchboard::ShiftScramble(Utf8ToWide(secret)))), std::string::npos);
        EXPECT_EQ(Says(with({"check-password", p.name, secret})), "match");
        // The wrong password lacks just the last character, so a comparison that stopped at a
        // common beginning would be caught.
        EXPECT_EQ(Says(with({"check-password", p.name, "Pässwort密码"})), "differs");
        {
            // Another root holds another key: the block does not open there.
            const std::wstring stored = RegReadAppString(p.section, p.value, L"");
            // The stored text had to be read before this object exists, because from here to the
            // closing brace registry calls use the other root.
            OtherRoot other;
            StoreRaw(p.section, p.value, stored);
            // A block that cannot be opened counts as no password, and the command still exits 0.
            EXPECT_EQ(Says(with({"check-password", p.name, secret})), "empty");
            // ... and is left as it was.
            EXPECT_EQ(RegReadAppString(p.section, p.value, L""), stored);
        }

        // The earlier scrambled form reads once and is kept protected from then on.
        std::wstring earlier = L"early~pw";
        // The scramble works in place, so afterwards the variable holds the stored form and no
        // longer the password.
        vemo::switchboard::LegacyShiftScramble(earlier, p.earlierOffset, vemo::switchboard::LegacyShift::Store);
        StoreRaw(p.section, p.value, earlier);
        EXPECT_EQ(Says(with({"check-password", p.name, "early~pw"})), "match");
        // The check just made was a mere read, yet it has replaced the old text, so reading an old
        // password also writes to the registry.
        EXPECT_EQ(Says({"raw", WideToUtf8(p.section), WideToUtf8(p.value)}).rfind("protected:", 0), 0u);
        // The second check goes through the protected form and shows that the conversion kept the
        // password intact.
        EXPECT_EQ(Says(with({"check-password", p.name, "early~pw"})), "match");

        // The sealed block the login wrote (REG_BINARY of UTF-16LE units) stays readable.
        const std::wstring sealedPassword = L"sealed密码";
        // Wide characters take four bytes here but the block holds 16-bit units, so the buffer is
        // sized by counted units times two and not by the string's own size.
        std::vector<uint8_t> units(vemo::text::Utf16Units(sealedPassword) * 2);
        vemo::text::EncodeUtf16LE(sealedPassword, units.data());
        // The blob only points at the buffer, so the vector must stay alive and unresized until
        // the call has returned.
        DATA_BLOB in{static_cast<DWORD>(units.size()), units.data()};
        DATA_BLOB out{};
        ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
        HKEY key = RegOpenAppSubKey(p.section);
        // Replaces the protected text under the same name by a binary value, so the getter has to
        // tell the forms apart by the registry type as well.
        ASSERT_EQ(RegSetValueExW(key, p.value, 0, REG_BINARY, out.pbData, out.cbData), ERROR_SUCCESS);
        RegCloseKey(key);
        // The output block is allocated by CryptProtectData and belongs to the caller; it may be
        // freed now because the registry call has finished with it.
        LocalFree(out.pbData);
        EXPECT_EQ(Says(with({"check-password", p.name, "sealed密码"})), "match");
    }
    // A password from standard input.
    const std::string bin = (vemo::test::TestBinDir() / "host-inspector-settings").string();
    // The final dash makes the tool read the value from its input, where the line end is not part
    // of the password. The single quotes keep a program path with spaces in one piece.
    ASSERT_EQ(std::system(("printf 'from stdin\\n' | '" + bin + "' set-password SyncroPassword -").c_str()), 0);
    EXPECT_EQ(Says({"check-password", "SyncroPassword", "from stdin"}), "match");
    // The store and the remembered login agree both ways.
    SetSyncroPassword(L"both ways");
    // Set in this process and checked by another, then read back here, so the library call and the
    // command line work on one stored value.
    EXPECT_EQ(Says({"check-password", "SyncroPassword", "both ways"}), "match");
    EXPECT_EQ(GetSyncroPassword(), L"both ways");

    // Nothing under the root (the registry hive, logs, lock files) holds a password in clear,
    // in UTF-8 or in the registry's wide characters.
    Says({"set-password", "DownPassword", secret, "--user", "张三"});
    const std::wstring wide = Utf8ToWide(secret);
    // The plain memory of the wide string, taken as bytes: a search for the UTF-8 form alone would
    // miss a password kept as wide characters.
    const std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(vemo::test::Root())) {
        if (!entry.is_regular_file()) continue;
        // Counted so that an empty or wrong directory cannot let the scan pass without looking at
        // anything.
        ++files;
        const std::string bytes = vemo::test::ReadFile(entry.path());
        EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(wideBytes), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("from stdin"), std::string::npos) << entry.path();
    }
    EXPECT_GT(files, 0);
}

TEST(SettingsStore, DownloadCounterAcrossProcesses) {
    EXPECT_EQ(Says({"down-info", "get", "--user", "alice"}), "date= count=0");
    Says({"down-info", "set", "2017-09-01", "12", "--user", "alice"});
    EXPECT_EQ(Says({"down-info", "get", "--user", "alice"}), "date=2017-09-01 count=12");
    // A count stored for alice must not appear for bob, who still has the empty date and 0.
    EXPECT_EQ(Says({"down-info", "get", "--user", "bob"}), "date= count=0");
    // Stored scrambled: not readable as XML.
    const std::string raw = Says({"raw", "SyncroSet\\alice\\DownloadSetting", "Info"});
    // Looks for the element name and for the angle bracket, so partly readable text would be
    // noticed too.
    EXPECT_EQ(raw.find("DownInfo"), std::string::npos);
    EXPECT_EQ(raw.find('<'), std::string::npos);
    // The getter undoes the scrambling and gives the exact XML that the set command built from the
    // date and the count.
    EXPECT_EQ(GetDownInfoValue(L"alice"), L"<DownInfo Date=\"2017-09-01\">12</DownInfo>");

    struct Case {
        const wchar_t* text;
        const char* reads;
    } cases[] = {
        {L"not xml at all", "date= count=0"},
        {L"<Other Date=\"2017-09-01\">5</Other>", "date= count=0"},
        {L"<DownInfo Date=\"2017-09-02\">many</DownInfo>", "date=2017-09-02 count=0"},
        {L"  <DownInfo Date=\"2017-09-03\">7</DownInfo>\n", "date=2017-09-03 count=7"},
        {L"<DownInfo>3</DownInfo>", "date= count=3"},
        {L"<DownInfo Date=\"2017", "date= count=0"},
    };
    // Date and count are judged separately: "many" loses the count but keeps the date, and a
    // missing Date attribute still leaves the count of 3. Text cut off in the middle yields
    // neither.
    for (const auto& c : cases) {
        SetDownInfoValue(c.text, L"carol");
        EXPECT_EQ(Says({"down-info", "get", "--user", "carol"}), c.reads) << WideToUtf8(c.text);
    }
    // Outputs stay as passed in when nothing parses.
    SetDownInfoValue(L"<Other/>", L"carol");
    // The tool starts from an empty date and 0, so its output cannot show whether a failed parse
    // resets the values or leaves them alone. Starting from "kept" and 41 tells the two apart.
    std::wstring date = L"kept";
    int count = 41;
    ParseDownInfoXml(GetDownInfoValue(L"carol"), date, count);
    EXPECT_EQ(date, L"kept");
    EXPECT_EQ(count, 41);
}

TEST(SettingsStore, TwoProcessesCountingAtOnceLoseNothing) {
    auto count = [] {
        // Four threads in each of two processes compete for one counter, so the lock has to work
        // between threads as well as between processes. This is a non-fatal check because it runs
        // on a thread of its own.
        EXPECT_EQ(vemo::test::RunProgram("host-inspector-settings", {"down-info", "count", "--user", "dora", "--date",
                                                                "2026-12-19", "--times", "50", "--threads", "4"}),
                  0);
    };
    std::thread first(count), second(count);
    // Both must have finished before the count is read, otherwise it could be a value from the
    // middle of the run.
    first.join();
    second.join();
    // Two runs of 50 make 100. Two workers that read the same count and both stored it plus one
    // would leave a smaller sum.
    EXPECT_EQ(Says({"down-info", "get", "--user", "dora"}), "date=2026-12-19 count=100");
    // Another day starts again at one.
    Says({"down-info", "count", "--user", "dora", "--date", "2026-12-20", "--times", "1"});
    EXPECT_EQ(Says({"down-info", "get", "--user", "dora"}), "date=2026-12-20 count=1");
}

TEST(SettingsStore, DownloadFolderFollowsItsState) {
    const std::wstring section = L"SyncroSet\\u\\DownloadSetting";
    // Nothing stored: the caller's state is written back as the default, the default folder.
    EXPECT_EQ(Says({"get", "DownPath", "--user", "u", "--state", "0", "--default", "D:\\Docs\\"}),
              "state=0 path=D:\\Docs\\");
    // An empty state is not the same as a missing one: the caller's 4 comes back unchanged and the
    // path is empty, even though a default folder was passed.
    StoreRaw(section, L"DownPathState", L"");
    EXPECT_EQ(Says({"get", "DownPath", "--user", "u", "--state", "4", "--default", "D:\\Docs\\"}), "state=4 path=");
    StoreRaw(section, L"DownPathState", L"1");
    // The stored state 1 wins over the caller's 0.
    EXPECT_EQ(Says({"get", "DownPath", "--user", "u", "--state", "0", "--default", "D:\\Docs\\"}),
              "state=1 path=D:\\Docs\\");
    Says({"set", "DownPath", "E:\\下载", "--user", "u", "--state", "1"});
    EXPECT_EQ(Says({"get", "DownPath", "--user", "u", "--state", "0", "--default", "D:\\Docs\\"}),
              "state=1 path=E:\\下载");
    // With the state still 1, an empty stored folder falls back to the caller's default, so the
    // folder set a moment ago is gone.
    StoreRaw(section, L"DownPath", L"");
    EXPECT_EQ(Says({"get", "DownPath", "--user", "u", "--state", "0", "--default", "D:\\Docs\\"}),
              "state=1 path=D:\\Docs\\");
}

// The unit changes at 1024 and at 1048576 KB, with two decimals above plain KB: 1536 / 1024 gives
// 1.50MB. The unit is chosen before rounding, so 1048575 KB, which is 1023.999 MB, prints as
// 1024.00MB and not as 1.00GB. A negative size stays in KB.
TEST(SettingsStore, SizeTexts) {
    struct Case {
        const char* kb;
        const char* text;
    } cases[] = {
        {"0", "0KB"},       {"512", "512KB"},        {"1023", "1023KB"},         {"1024", "1.00MB"},
        {"1536", "1.50MB"}, {"1048575", "1024.00MB"}, {"1048576", "1.00GB"},      {"2359296", "2.25GB"},
        {"-5", "-5KB"},     {"9223372036854775807", "8796093022208.00GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(Says({"size", c.kb}), c.text) << c.kb;
}

TEST(SettingsStore, KnowledgeListRoundTripsAndIsCompleted) {
    // Also used as the last case of the loop below, which leaves this very text stored for the
    // final checks.
    const std::string all =
        "<Knowledges><Knowledge IsShow=\"1\">MyLiterature</Knowledge><Knowledge IsShow=\"1\">MyNotes</Knowledge>"
        "<Knowledge IsShow=\"1\">MyKnowledgePoints</Knowledge></Knowledges>";
    // Nothing stored: the three known columns in key order, all shown.
    EXPECT_EQ(Says({"knowledge", "get"}), all);
    struct Case {
        // Plain pointers are enough, as the literals last for the whole program and the string
        // behind all.c_str() outlives the table.
        const char* stored;
        const char* reads;
    } cases[] = {
        // Order and flags kept; the missing column follows, hidden.
        {"<Knowledges><Knowledge IsShow=\"1\">MyKnowledgePoints</Knowledge><Knowledge IsShow=\"0\">MyLiterature"
         "</Knowledge></Knowledges>",
         "<Knowledges><Knowledge IsShow=\"1\">MyKnowledgePoints</Knowledge><Knowledge IsShow=\"0\">MyLiterature"
         "</Knowledge><Knowledge IsShow=\"0\">MyNotes</Knowledge></Knowledges>"},
        // An unknown column is left out; a missing flag reads 0.
        {"<Knowledges><Knowledge IsShow=\"1\">Gone</Knowledge><Knowledge>MyNotes</Knowledge>"
         "<Knowledge IsShow=\"1\">MyLiterature</Knowledge><Knowledge IsShow=\"1\">MyKnowledgePoints</Knowledge>"
         "</Knowledges>",
         "<Knowledges><Knowledge IsShow=\"0\">MyNotes</Knowledge><Knowledge IsShow=\"1\">MyLiterature</Knowledge>"
         "<Knowledge IsShow=\"1\">MyKnowledgePoints</Knowledge></Knowledges>"},
        // Text that does not parse, or another root: an empty list, completed hidden.
        {"<Knowledges><Knowledge", "<Knowledges><Knowledge IsShow=\"0\">MyLiterature</Knowledge><Knowledge IsShow=\"0\">"
                                   "MyNotes</Knowledge><Knowledge IsShow=\"0\">MyKnowledgePoints</Knowledge></Knowledges>"},
        {"<Other/>", "<Knowledges><Knowledge IsShow=\"0\">MyLiterature</Knowledge><Knowledge IsShow=\"0\">"
                     "MyNotes</Knowledge><Knowledge IsShow=\"0\">MyKnowledgePoints</Knowledge></Knowledges>"},
        {all.c_str(), all.c_str()},
    };
    for (const auto& c : cases) {
        // What is stored is the text as given, even when it does not parse; the repair happens in
        // the get that follows.
        ASSERT_EQ(Tool({"knowledge", "set", c.stored}).status, 0);
        EXPECT_EQ(Says({"knowledge", "get"}), c.reads) << c.stored;
    }
    // Kept scrambled.
    EXPECT_EQ(Says({"raw", "KnowledgeSetting", "KnowledgeSet"}).find("Knowledge"), std::string::npos);
    // The getter returns the text of the last case in clear, although the raw value just checked
    // shows no readable column name.
    EXPECT_EQ(GetKnowledgeSet(L""), Utf8ToWide(all));
}

namespace {

// Reads the ini file past the store, so a test can see what was really written and not what
// ReadSyncPath makes of it. A missing entry gives the empty text.
std::wstring IniSyncPath() {
    wchar_t buf[2049] = {};
    GetPrivateProfileStringW(L"SyncroSet", L"SyncPath", L"", buf, 2049, SyncroSetIniPath().c_str());
    return buf;
}

// The store names the file by a Windows path; the file functions of the tests need the native one.
std::filesystem::path MyIniFile() { return vemo::platform::NativePath(GetMyIniPath()); }

}  // namespace

TEST(SettingsStore, SyncPathIsWrittenWithItsBackslashAndFallsBack) {
    Says({"write-sync-path", "E:\\Lib"});
    EXPECT_EQ(IniSyncPath(), L"E:\\Lib\\");
    EXPECT_EQ(Says({"sync-path"}), "E:\\Lib\\");
    // A path that already ends in a backslash does not get a second one.
    Says({"write-sync-path", "E:\\Lib\\"});
    EXPECT_EQ(IniSyncPath(), L"E:\\Lib\\");

    // An empty ini file: the registry's path, kept in the ini file from then on.
    vemo::test::WriteFile(vemo::platform::NativePath(SyncroSetIniPath()), "");
    StoreRaw(L"SyncroSet", L"SyncPath", L"D:\\Data");
    EXPECT_EQ(Says({"sync-path"}), "D:\\Data\\");
    // The ini file receives the registry's text as it stood, without the backslash; that is added
    // when the path is read.
    EXPECT_EQ(IniSyncPath(), L"D:\\Data");

    // Neither: the fixed drive with the most free space.
    vemo::test::WriteFile(vemo::platform::NativePath(SyncroSetIniPath()), "");
    StoreRaw(L"SyncroSet", L"SyncPath", L"");
    // The child process inherits these made-up sizes. C is passed over in spite of its 900, and F
    // with 300 beats D with 100.
    setenv("VEMO_DRIVE_SPACE", "C=900;D=100;F=300", 1);
    EXPECT_EQ(Says({"sync-path"}), "F:\\Vemo Lumio\\");
    // Removed again so that later code in this process, and the programs it starts, see the real
    // drives.
    unsetenv("VEMO_DRIVE_SPACE");
}

TEST(SettingsStore, OptionsFileDataFolderIsReadWithinItsLines) {
    const std::filesystem::path file = vemo::test::Root() / "opts.ini";
    struct Case {
        std::string text;
        const char* reads;
    } cases[] = {
        {"[RecordVault]\r\ndatadir=\"C:\\x\\\"\r\n", "C:\\x\\"},
        {"datadir=C:\\y\n", "C:\\y"},
        {"port=3306\r\n", ""},
        {"", ""},
        {std::string(1100, 'a') + "datadir=\"C:\\far\"\r\n", ""},                      // past the line length
        {std::string(1100, 'a') + "\r\ndatadir=\"C:\\next\"\r\n", "C:\\next"},       // the next line counts
        {"datadir=\"" + std::string(1013, 'b') + "\"\n", nullptr},                    // 1023 characters
    };
    // The lines are read with a length limit. A setting that begins after 1100 other characters of
    // its line is not found, the one on the next line is, and the longest case just fits: 9
    // characters before the value, 1013 of value and the closing quote make 1023.
    for (const auto& c : cases) {
        vemo::test::WriteFile(file, c.text);
        // A null pointer stands for the long value, which is built here and not written into the
        // table.
        const std::string expected = c.reads ? c.reads : std::string(1013, 'b');
        EXPECT_EQ(Says({"my-ini-datadir", file.string()}), expected) << c.text.substr(0, 40);
    }
    // A file that does not exist is no error; it reads like one without the setting.
    EXPECT_EQ(Says({"my-ini-datadir", (vemo::test::Root() / "none.ini").string()}), "");
}

// The file the store writes for a sync path is the one the data server starts on, and a path
// that differs only in letter case leaves it alone.
TEST(SettingsStore, TheDataServerServesTheFolderTheOptionsFileNames) {
    namespace fs = std::filesystem;
    // The space and the Chinese characters test quoting and encoding all the way into the options
    // file and the server.
    const fs::path sync = vemo::test::Root() / "Lib 数据";
    const std::string syncPath = sync.string() + "\\";
    Says({"write-sync-path", syncPath});
    Says({"write-my-ini", syncPath});
    const std::string written = vemo::test::ReadFile(MyIniFile());
    // Compared with the text the library builds for the same path, so the tool adds nothing of its
    // own to the file.
    EXPECT_EQ(written, MyIniText(Utf8ToWide(syncPath)));
    EXPECT_EQ(Says({"my-ini-datadir"}), (sync / "vunlibrary/data").string());

    // Kept because equal content alone would not show whether the file had been written again with
    // the same text.
    const auto before = fs::last_write_time(MyIniFile());
    std::string upper = syncPath;
    // The cast is needed because bytes of UTF-8 text can be negative as char, which toupper must
    // not be given.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Says({"write-my-ini", upper});
    EXPECT_EQ(fs::last_write_time(MyIniFile()), before);
    EXPECT_EQ(vemo::test::ReadFile(MyIniFile()), written);

    // Declared before the server, so it exists when the server starts and is destroyed after it.
    recordvault_test::CloudGateStandIn cloudGate;
    recordvault_test::ChildProcess server;
    const std::string output = (vemo::test::Root() / "vault-output.txt").string();
    ASSERT_TRUE(server.Start(recordvault_test::Program("RecordVault"), {}, output));
    // The result is only kept for now. Asserting at this point would leave the test before the
    // server has been told to stop.
    const bool ready =
        recordvault_test::WaitForMutex(L"Global\\DataSrvDBStart", recordvault_test::kStartDeadline, &server);
    server.Signal(SIGTERM);
    // A server that ignores the signal until the deadline is killed, so the test cannot hang on it
    // or leave it running.
    if (server.Wait(recordvault_test::kDeadline) == -1) server.Kill();
    ASSERT_TRUE(ready) << vemo::test::ReadFile(output);
    EXPECT_TRUE(fs::is_directory(sync / "vunlibrary/data/lumio")) << vemo::test::ReadFile(output);
    // The server has read its options without changing them.
    EXPECT_EQ(vemo::test::ReadFile(MyIniFile()), written);
}

// The forced background reaches the reader engine's option entry, loaded from the engine folder
// under the root; without the engine nothing happens.
TEST(SettingsStore, ReaderBackgroundReachesTheEngine) {
    namespace fs = std::filesystem;
    // Has to come before the engine folder is filled: it shows that the call does nothing harmful
    // without an engine, and the option then answers with the fallback -1.
    ApplyReaderBackground(1);
    EXPECT_EQ(pixmill::Option("ForceBackground", -1), -1);

    wchar_t common[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, common), S_OK);
    const fs::path engine = fs::path(vemo::platform::NativePath(std::wstring(common) + L"\\Ostar\\Bin"));
    fs::create_directories(engine);
    for (const char* name : {"Pixmill.so", "Leafscan.so"})
        fs::create_symlink(fs::absolute(vemo::test::BinDir() / name), engine / name);
    // Going from 1 to 0 and back shows that every call arrives, and that 0 is a set value distinct
    // from the fallback -1.
    for (int force : {1, 0, 1}) {
        ApplyReaderBackground(force);
        EXPECT_EQ(pixmill::Option("ForceBackground", -1), force);
    }
}
