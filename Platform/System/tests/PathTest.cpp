/*
 * Checks how Windows-style and Linux paths become native ones, and how the Win32, C runtime and
 * shell helpers cut, join and test them. Most tests loop over a table of inputs and exact results;
 * single calls then pin down small buffers, error codes and files on disk. The test that changes
 * the current directory puts it back at its end, because that directory belongs to the whole
 * process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

namespace sfs = std::filesystem;
using vemo::platform::NativePath;

std::string R() { return vemo::test::Root().string(); }
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// Runs of separators shrink to one. A drive is a single letter and a colon, so ab:c passes
// unchanged, and E:rel, with no separator after the drive, is still taken from the drive's root.
TEST(Path, NativePathMapsSeparatorsAndDrives) {
    struct {
        std::wstring in;
        std::string out;
    } cases[] = {
        {L"", ""},
        {L"a\\b/c", "a/b/c"},
        {L"\\\\a\\\\\\b//c\\", "/a/b/c/"},
        {L"/home/user/资料\\x.pdf", "/home/user/资料/x.pdf"},
        {L"C:\\Program Files\\Ostar", R() + "/drive_c/Program Files/Ostar"},
        {L"d:/dovviewer.log", R() + "/drive_d/dovviewer.log"},
        {L"E:", R() + "/drive_e"},
        {L"E:rel\\x", R() + "/drive_e/rel/x"},
        {L"ab:c", "ab:c"},
    };
    for (const auto& c : cases) EXPECT_EQ(NativePath(c.in), c.out) << vemo::text::WideToUtf8(c.in);
    EXPECT_TRUE(sfs::is_directory(vemo::test::Root() / "drive_c"));  // a drive's root is always there
}

TEST(Path, FullPathNamesAreNormalised) {
    std::string cwd = sfs::current_path().string();
    struct {
        // Drive paths come out with backslashes and keep the case of their letter, other paths
        // come out with forward slashes, and going up from a root stays at the root.
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"C:\\a\\..\\b\\.\\c.txt", L"C:\\b\\c.txt"},
        {L"C:/a//b/", L"C:\\a\\b\\"},
        {L"c:\\..\\..", L"c:\\"},
        {L"/x/./y/../z", L"/x/z"},
        {L"\\x\\y", L"/x/y"},
        {L"sub\\f.txt", W(cwd) + L"/sub/f.txt"},
    };
    for (const auto& c : cases) {
        wchar_t buf[MAX_PATH];
        LPWSTR part = nullptr;
        DWORD n = GetFullPathNameW(c.in.c_str(), MAX_PATH, buf, &part);
        EXPECT_EQ(std::wstring(buf), c.out);
        EXPECT_EQ(n, c.out.size());
    }
    wchar_t small[4];
    // The path has 12 characters and so needs 13 cells; on success the count leaves the terminator
    // out.
    EXPECT_EQ(GetFullPathNameW(L"C:\\abc\\d.txt", 4, small, nullptr), 13u);  // the size needed, terminator in
    wchar_t buf[MAX_PATH];
    LPWSTR part = nullptr;
    GetFullPathNameW(L"C:\\abc\\d.txt", MAX_PATH, buf, &part);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, L"d.txt");

    ASSERT_TRUE(SetCurrentDirectoryW(W(R()).c_str()));
    wchar_t cur[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, cur);
    // The system reports the directory with links resolved, hence canonical on the expected side.
    EXPECT_EQ(std::wstring(cur, n), W(sfs::canonical(R()).string()));
    EXPECT_EQ(GetCurrentDirectoryW(1, cur), n + 1);
    EXPECT_FALSE(SetCurrentDirectoryW(L"no\\such\\dir"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    SetCurrentDirectoryW(W(cwd).c_str());
}

TEST(Path, SplitPath) {
    struct {
        const wchar_t* in;
        // The extension starts at the last dot of the final component, so .bashrc is all extension
        // with an empty name; the folder part keeps its closing separator.
        const wchar_t *drive, *dir, *name, *ext;
    } cases[] = {
        {L"C:\\dir\\sub\\file.name.txt", L"C:", L"\\dir\\sub\\", L"file.name", L".txt"},
        {L"/home/u/.bashrc", L"", L"/home/u/", L"", L".bashrc"},
        {L"noext", L"", L"", L"noext", L""},
        {L"D:", L"D:", L"", L"", L""},
        {L"a\\b/", L"", L"a\\b/", L"", L""},
    };
    for (const auto& c : cases) {
        wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        ASSERT_EQ(_wsplitpath_s(c.in, drive, _MAX_DRIVE, dir, _MAX_DIR, name, _MAX_FNAME, ext, _MAX_EXT), 0);
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }
    // The name starts as zz to show that a failed call empties it: longname needs 9 cells and has
    // 4.
    wchar_t name[4] = L"zz", ext[8];
    EXPECT_EQ(_wsplitpath_s(L"C:\\longname.txt", nullptr, 0, nullptr, 0, name, 4, ext, 8), ERANGE);
    EXPECT_STREQ(name, L"");
    // A null buffer must come with size 0; the 3 is what makes this call fail.
    EXPECT_EQ(_wsplitpath_s(L"x", nullptr, 3, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
}

TEST(Path, ShellPathHelpers) {
    struct {
        const wchar_t* in;
        const wchar_t* removed;  // PathRemoveFileSpecW
        // FALSE when there is nothing left to cut, as with a bare drive root.
        BOOL changed;
        const wchar_t* file;  // PathFindFileNameW
        const wchar_t* ext;   // PathFindExtensionW
    } cases[] = {
        {L"C:\\a\\b.txt", L"C:\\a", TRUE, L"b.txt", L".txt"},
        {L"C:\\a", L"C:\\", TRUE, L"a", L""},
        {L"C:\\", L"C:\\", FALSE, L"C:\\", L""},
        {L"C:\\dir.d\\", L"C:\\dir.d", TRUE, L"dir.d\\", L""},
        {L"/srv/x.tar.gz", L"/srv", TRUE, L"x.tar.gz", L".gz"},
        {L"/x", L"/", TRUE, L"x", L""},
        {L"name", L"", TRUE, L"name", L""},
    };
    for (const auto& c : cases) {
        wchar_t buf[MAX_PATH];
        wcscpy(buf, c.in);
        EXPECT_EQ(PathRemoveFileSpecW(buf), c.changed) << vemo::text::WideToUtf8(c.in);
        EXPECT_STREQ(buf, c.removed);
        EXPECT_STREQ(PathFindFileNameW(c.in), c.file);
        EXPECT_STREQ(PathFindExtensionW(c.in), c.ext);
    }
    wchar_t p[MAX_PATH] = L"C:\\a";
    // The leading backslash of the added part does not restart the path at the root; it becomes
    // the one separator of the join.
    ASSERT_TRUE(PathAppendW(p, L"\\b\\c.txt"));
    EXPECT_STREQ(p, L"C:\\a\\b\\c.txt");
    PathRemoveExtensionW(p);
    EXPECT_STREQ(p, L"C:\\a\\b\\c");
    EXPECT_NE(PathAddBackslashW(p), nullptr);
    EXPECT_STREQ(p, L"C:\\a\\b\\c\\");
    wchar_t l[MAX_PATH] = L"/tmp/x";
    PathAddBackslashW(l);
    EXPECT_STREQ(l, L"/tmp/x/");  // a Linux path keeps its separator
    // MAX_PATH - 1 characters and the terminator fill the buffer exactly, so neither call below
    // has room for one more.
    std::wstring longer(MAX_PATH - 1, L'a');
    wchar_t full[MAX_PATH];
    wcscpy(full, longer.c_str());
    EXPECT_EQ(PathAddBackslashW(full), nullptr);
    EXPECT_FALSE(PathAppendW(full, L"b"));

    vemo::test::WriteFile(vemo::test::Root() / "exists.txt", "1");
    std::wstring file = W(R()) + L"\\exists.txt";
    EXPECT_TRUE(PathFileExistsW(file.c_str()));
    EXPECT_FALSE(PathFileExistsW((file + L"x").c_str()));
    // Blanks and dots ending the last component are no part of its name; quotes are.
    EXPECT_TRUE(PathFileExistsW((file + L" ").c_str()));
    EXPECT_TRUE(PathFileExistsW((file + L" . ").c_str()));
    EXPECT_FALSE(PathFileExistsW((L"\"" + file + L"\" ").c_str()));
    EXPECT_FALSE(PathFileExistsW((file + L"x ").c_str()));
    // A directory gives 16, the directory attribute, and not 1, so callers must not compare the
    // result with TRUE.
    EXPECT_EQ(PathIsDirectoryW(W(R()).c_str()), 16);
    EXPECT_EQ(PathIsDirectoryW(file.c_str()), FALSE);
    EXPECT_EQ(_waccess(file.c_str(), 0), 0);
    EXPECT_EQ(_waccess((file + L"x").c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);
    // 6 asks for reading and writing together (4 + 2).
    EXPECT_EQ(_access(vemo::text::WideToUtf8(file).c_str(), 6), 0);
}

TEST(Path, TempFileNames) {
    std::wstring dir = W(R());
    wchar_t name[MAX_PATH];
    // Number 0 makes the call pick a free number and create the file. The prefix is cut to three
    // characters, so NEWLY gives NEW.
    UINT a = GetTempFileNameW(dir.c_str(), L"NEWLY", 0, name);
    ASSERT_NE(a, 0u);
    std::wstring first = name;
    EXPECT_EQ(first.rfind(dir + L"/NEW", 0), 0u);  // the separator of the folder given
    EXPECT_EQ(first.substr(first.size() - 4), L".tmp");
    EXPECT_TRUE(sfs::exists(NativePath(first)));
    // The first file still exists, so this call has to come up with another name.
    UINT b = GetTempFileNameW(dir.c_str(), L"NEW", 0, name);
    ASSERT_NE(b, 0u);
    EXPECT_NE(std::wstring(name), first);
    EXPECT_EQ(GetTempFileNameW(dir.c_str(), L"x", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::wstring(name), dir + L"/x1A2B.tmp");
    ASSERT_EQ(GetTempFileNameW(L"C:\\Temp", L"x", 0x1A2B, name), 0x1A2Bu);
    EXPECT_STREQ(name, L"C:\\Temp\\x1A2B.tmp");
    EXPECT_FALSE(sfs::exists(NativePath(name)));  // a given number only makes the name
    // Picking a number includes creating the file, so a missing folder fails here.
    EXPECT_EQ(GetTempFileNameW((dir + L"\\none").c_str(), L"x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

}  // namespace
