/*
 * Checks the private-profile (INI) calls on files under the test root, against exact text, counts
 * and raw bytes. A small wrapper around GetPrivateProfileStringW returns single values and
 * double-terminated lists alike as one string. Reading runs on a fixed fixture; the write test
 * chains its steps on one file, so the bytes expected after a step rest on the steps before it.
 * The remaining tests cover UTF-16 files, the spellings of a path, and two processes writing to
 * one file at the same time.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::wstring IniPath(const char* name) { return W((vemo::test::Root() / name).string()); }

// Reads a value, or a list when section or key is null. For a value the returned count sets the
// length, so a wrong count shows up as wrong text; for a list the buffer is scanned for two
// terminators in a row, and the count is checked apart through ret.
std::wstring Get(const wchar_t* section, const wchar_t* key, const wchar_t* def, const std::wstring& file,
                 DWORD size = 256, DWORD* ret = nullptr) {
    // The fill character tells cells the call left alone from terminators. The two spare cells
    // keep the list branch inside the buffer: its scan stops at size - 1 at the latest and then
    // takes i + 2 = size + 1 characters.
    std::vector<wchar_t> buf(size + 2, L'#');
    DWORD n = GetPrivateProfileStringW(section, key, def, buf.data(), size, file.c_str());
    if (ret) *ret = n;
    if (section && key) return std::wstring(buf.data(), n);
    // A list: everything up to its two closing terminators.
    size_t i = 0;
    while (i + 1 < size && !(buf[i] == 0 && buf[i + 1] == 0)) ++i;
    // Both terminators stay in the result, so expected lists are built with an explicit length; a
    // plain literal would end at its first zero.
    return std::wstring(buf.data(), i + 2);
}

const char kFixture[] =
    "; settings of the product\r\n"
    "[Main]\r\n"
    "Name = Alice   \r\n"
    "Quoted = \"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "  Dup=first\r\n"
    "Dup=second\r\n"
    "Count= 12\r\n"
    "Negative=-5\r\n"
    "Leading=7abc\r\n"
    "Letters=abc\r\n"
    "\r\n"
    "[Other]\r\n"
    "k=v\r\n";

// Names match without case, outer blanks and one pair of quotes go, the first of two equal keys
// wins, and a key that is present but empty gives an empty text, not the default. A default loses
// its trailing blanks too.
TEST(Ini, ReadsValuesDefaultsAndListsAsThePlatformDoes) {
    std::wstring file = IniPath("fixture.ini");
    vemo::test::WriteFile(vemo::test::Root() / "fixture.ini", kFixture);
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* def;
        DWORD size;
        std::wstring text;
        // Characters without the terminator: with size 4, Alice is cut to Ali and the count is 3.
        DWORD ret;
    } cases[] = {
        {L"Main", L"Name", L"d", 64, L"Alice", 5},
        {L"MAIN", L"name", L"d", 64, L"Alice", 5},
        {L"Main", L"Quoted", L"d", 64, L"  spaced  ", 10},
        {L"Main", L"Single", L"d", 64, L"x", 1},
        {L"Main", L"Empty", L"def", 64, L"", 0},
        {L"Main", L"Dup", L"", 64, L"first", 5},
        {L"Main", L"Missing", L"def  ", 64, L"def", 3},
        {L"Main", L"Missing", nullptr, 64, L"", 0},
        {L"Nope", L"Name", L"zz", 64, L"zz", 2},
        {L"Main", L"Name", L"", 4, L"Ali", 3},
        {L"Main", L"Missing", L"default", 4, L"def", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vemo::text::WideToUtf8(std::wstring(c.section) + L"/" + c.key));
        DWORD ret = 0;
        EXPECT_EQ(Get(c.section, c.key, c.def, file, c.size, &ret), c.text);
        EXPECT_EQ(ret, c.ret);
    }
    DWORD ret = 0;
    // 4 + 1 + 5 + 1 + 1 = 12 characters with both terminators; the call's own count leaves out the
    // last one.
    EXPECT_EQ(Get(nullptr, nullptr, nullptr, file, 64, &ret), std::wstring(L"Main\0Other\0\0", 12));
    EXPECT_EQ(ret, 11u);
    EXPECT_EQ(Get(nullptr, nullptr, nullptr, file, 8, &ret), std::wstring(L"Main\0O\0\0", 8));
    EXPECT_EQ(ret, 6u);  // nSize - 2
    EXPECT_EQ(Get(L"other", nullptr, nullptr, file, 64, &ret), std::wstring(L"k\0\0", 3));
    EXPECT_EQ(ret, 2u);
    EXPECT_EQ(Get(L"Main", L"Name", L"d", IniPath("absent.ini")), L"d");

    struct IntCase {
        const wchar_t* key;
        // The result is unsigned, so -5 comes back wrapped. Digits are read up to the first other
        // character (7abc gives 7, abc gives 0), while an empty or missing value gives the default
        // 42.
        UINT value;
    } ints[] = {{L"Count", 12}, {L"Negative", static_cast<UINT>(-5)}, {L"Leading", 7}, {L"Letters", 0},
                {L"Empty", 42}, {L"Missing", 42}};
    for (const auto& c : ints) EXPECT_EQ(GetPrivateProfileIntW(L"Main", c.key, 42, file.c_str()), c.value) << c.key;

    wchar_t section[64];
    DWORD n = GetPrivateProfileSectionW(L"Other", section, 64, file.c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::wstring(section, n + 1), std::wstring(L"k=v\0\0", 5));
}

TEST(Ini, WritesKeepEveryOtherLineAndCreateFilesAndSections) {
    auto path = vemo::test::Root() / "w.ini";
    std::wstring file = W(path.string());
    // Creating the file and the section.
    ASSERT_TRUE(WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", L"D:\\Lumio\\", file.c_str()));
    EXPECT_EQ(vemo::test::ReadFile(path), "[SyncroSet]\r\nSyncPath=D:\\Lumio\\\r\n");

    // A file of someone else's: LF line ends, a comment, a line in another code page, no final
    // line break. Untouched lines keep their bytes.
    const std::string original = "; keep me\n[a]\nx = 1\n; gbk \xD6\xD0\xCE\xC4\n\n[b]\ny=2";
    vemo::test::WriteFile(path, original);
    // The match ignores case and the file's spelling of the key stays, but the blanks around the
    // equals sign go: x = 1 becomes x=10.
    ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"X", L"10", file.c_str()));      // update in place
    // The new key goes after the section's last line with content, ahead of the blank line before
    // [b].
    ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"new", L"n", file.c_str()));     // at the end of the section
    ASSERT_TRUE(WritePrivateProfileStringW(L"b", L"z", L"3", file.c_str()));       // after a last line without break
    ASSERT_TRUE(WritePrivateProfileStringW(L"c", L"k", L"v", file.c_str()));       // new section at the end
    // Added lines end in LF like the rest of this file, and y=2 gets the break it lacked before
    // z=3 follows.
    EXPECT_EQ(vemo::test::ReadFile(path),
              "; keep me\n[a]\nx=10\n; gbk \xD6\xD0\xCE\xC4\nnew=n\n\n[b]\ny=2\nz=3\n[c]\nk=v\n");
    EXPECT_EQ(Get(L"a", L"x", L"", file), L"10");

    ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"new", nullptr, file.c_str()));   // delete a key
    // Header, y and z go together; the blank line above the header counts as part of [a] and
    // stays.
    ASSERT_TRUE(WritePrivateProfileStringW(L"B", nullptr, nullptr, file.c_str()));  // delete a section
    ASSERT_TRUE(WritePrivateProfileStringW(L"gone", L"k", nullptr, file.c_str()));  // nothing to delete
    EXPECT_EQ(vemo::test::ReadFile(path), "; keep me\n[a]\nx=10\n; gbk \xD6\xD0\xCE\xC4\n\n[c]\nk=v\n");

    // A value cannot add lines of its own to the file.
    ASSERT_TRUE(WritePrivateProfileStringW(L"c", L"k", L"http://x/y\r\n[a]\r\nx=evil", file.c_str()));
    // The value was cut at its first line break; a line break in a section name is refused
    // outright instead.
    EXPECT_EQ(Get(L"c", L"k", L"", file), L"http://x/y");
    EXPECT_EQ(Get(L"a", L"x", L"", file), L"10");
    EXPECT_FALSE(WritePrivateProfileStringW(L"c\n[a]", L"k", L"v", file.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Sections as a whole.
    ASSERT_TRUE(WritePrivateProfileSectionW(L"c", L"p=1\0q=2\0", file.c_str()));
    EXPECT_EQ(Get(L"c", nullptr, nullptr, file), std::wstring(L"p\0q\0\0", 5));

    // A read-only file stays as it is.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_FALSE(WritePrivateProfileStringW(L"c", L"p", L"9", file.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Get(L"c", L"p", L"", file), L"1");

    // The folder must exist.
    std::wstring lost = W((vemo::test::Root() / "no" / "such" / "x.ini").string());
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", lost.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Ini, Utf16FilesAreReadAndStayUtf16) {
    auto path = vemo::test::Root() / "u16.ini";
    std::wstring content = L"[用户]\r\n名字=张三\r\n";
    std::u16string u = vemo::text::WideToUtf16(content);
    std::string bytes = "\xFF\xFE";
    for (char16_t c : u) {
        // Low byte first, to match the FF FE mark: 用 is U+7528 and is stored as 28 75.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    vemo::test::WriteFile(path, bytes);
    std::wstring file = W(path.string());
    EXPECT_EQ(Get(L"用户", L"名字", L"", file), L"张三");
    ASSERT_TRUE(WritePrivateProfileStringW(L"用户", L"城市", L"北京", file.c_str()));
    std::string after = vemo::test::ReadFile(path);
    // Without this guard a shorter file would make after.size() - 2 below wrap round to a huge
    // count.
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(after.data()) + 2, (after.size() - 2) / 2),
              L"[用户]\r\n名字=张三\r\n城市=北京\r\n");
}

TEST(Ini, PathsTakeEitherSeparatorDrivesAndBareNames) {
    std::wstring root = W(vemo::test::Root().string());
    std::filesystem::create_directories(vemo::test::Root() / "Ostar" / "Vemo Lumio");
    // The doubled backslash counts as one separator, so the forward-slash path read below names
    // the same file.
    std::wstring back = root + L"\\Ostar\\Vemo Lumio\\\\ConfigUrl.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(L"PelagoIni", L"PelagoIniUrl", L"http://h/PelagoIni.xml", back.c_str()));
    EXPECT_TRUE(std::filesystem::exists(vemo::test::Root() / "Ostar" / "Vemo Lumio" / "ConfigUrl.ini"));
    EXPECT_EQ(Get(L"PelagoIni", L"PelagoIniUrl", L"", root + L"/Ostar/Vemo Lumio/ConfigUrl.ini"), L"http://h/PelagoIni.xml");

    std::filesystem::create_directories(vemo::test::Root() / "drive_c" / "cfg");
    ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", L"C:\\cfg\\a.ini"));
    EXPECT_TRUE(std::filesystem::exists(vemo::test::Root() / "drive_c" / "cfg" / "a.ini"));

    ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"w", L"bare.ini"));
    EXPECT_TRUE(std::filesystem::exists(vemo::test::Root() / "Windows" / "bare.ini"));
}

TEST(Ini, KeysCrossProcessesAndConcurrentWritersLoseNothing) {
    std::wstring file = IniPath("SyncroSet.ini");
    std::string native = vemo::text::WideToUtf8(file);
    // Another program does the write, so the read after it proves that the value went through the
    // file and not through state of one process.
    ASSERT_EQ(vemo::test::RunProgram("host-profile-store", {"ini-set", native, "SyncroSet", "SyncPath", "E:\\数据\\"}), 0);
    EXPECT_EQ(Get(L"SyncroSet", L"SyncPath", L"", file), L"E:\\数据\\");
    ASSERT_TRUE(WritePrivateProfileStringW(L"RecordVault.exe", L"ProcessId", L"4242", file.c_str()));
    auto out = vemo::test::Root() / "pid.txt";
    ASSERT_EQ(vemo::test::RunProgram("host-profile-store",
                                     {"ini-get", native, "recordvault.exe", "processid", out.string()}),
              0);
    EXPECT_EQ(vemo::test::ReadFile(out), "4242");

    const int kEach = 200;
    // The threads merely run the two programs side by side; the contention is between processes.
    // Both are joined before the checks and before the captured locals go.
    std::thread a([&] {
        EXPECT_EQ(vemo::test::RunProgram("host-profile-store", {"ini-many", native, "marks", "a", std::to_string(kEach)}), 0);
    });
    std::thread b([&] {
        EXPECT_EQ(vemo::test::RunProgram("host-profile-store", {"ini-many", native, "marks", "b", std::to_string(kEach)}), 0);
    });
    a.join();
    b.join();
    for (int i = 0; i < kEach; ++i) {
        for (const wchar_t* p : {L"a", L"b"}) {
            std::wstring key = p + std::to_wstring(i);
            // Every key holds its own name (a0=a0 up to b199=b199), so one lost or mixed-up write
            // among the 400 shows here.
            ASSERT_EQ(Get(L"marks", key.c_str(), L"", file), key);
        }
    }
    EXPECT_EQ(Get(L"SyncroSet", L"SyncPath", L"", file), L"E:\\数据\\");
}

}  // namespace
