/*
 * Drive letters are emulated on Linux, and these tests check which drives are listed, their types
 * and their free space. Besides C:, a drive comes from a folder named drive_ and one letter under
 * the test root, or from an entry in VEMO_DRIVE_SPACE. The variable belongs to the whole process,
 * so each test clears it before its first query.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/System/Drives.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::Root;

namespace {

std::vector<std::wstring> DriveList() {
    wchar_t buf[520];
    DWORD n = GetLogicalDriveStringsW(520, buf);
    std::vector<std::wstring> drives;
    // The buffer holds strings one after another, each with its own terminator. For "C:\" the step
    // is 3 + 1 characters, and the walk ends at the count returned or at an empty string.
    for (const wchar_t* p = buf; p < buf + n && *p; p += wcslen(p) + 1) drives.emplace_back(p);
    return drives;
}

ULONGLONG FreeToCaller(const wchar_t* dir) {
    ULARGE_INTEGER avail{}, total{}, free{};
    EXPECT_TRUE(GetDiskFreeSpaceExW(dir, &avail, &total, &free)) << GetLastError();
    EXPECT_GE(total.QuadPart, free.QuadPart);
    return avail.QuadPart;
}

}  // namespace

TEST(Drives, TheWindowsDriveAndTheDriveFoldersInLetterOrder) {
    unsetenv("VEMO_DRIVE_SPACE");
    EXPECT_EQ(DriveList(), std::vector<std::wstring>{L"C:\\"});
    fs::create_directories(Root() / "drive_e");
    fs::create_directories(Root() / "drive_d");
    fs::create_directories(Root() / "drive_long");  // not a drive
    EXPECT_EQ(DriveList(), (std::vector<std::wstring>{L"C:\\", L"D:\\", L"E:\\"}));

    // Too small a buffer: the size needed, with the final terminator.
    wchar_t small[4];
    // Three roots of three characters and a terminator make 12, and the list's final terminator
    // makes 13.
    EXPECT_EQ(GetLogicalDriveStringsW(4, small), 3u * 4u + 1u);

    wchar_t win[MAX_PATH];
    // On success the length excludes the terminator (10); for a short buffer the size needed
    // includes it (11).
    EXPECT_EQ(GetWindowsDirectoryW(win, MAX_PATH), 10u);
    EXPECT_STREQ(win, L"C:\\Windows");
    EXPECT_EQ(GetWindowsDirectoryW(win, 5), 11u);

    struct Case {
        const wchar_t* root;
        UINT type;
    } cases[] = {{L"C:\\", DRIVE_FIXED}, {L"d:", DRIVE_FIXED}, {L"E:/", DRIVE_FIXED},
                 {L"F:\\", DRIVE_NO_ROOT_DIR}, {L"C:\\Windows", DRIVE_NO_ROOT_DIR}, {L"/", DRIVE_NO_ROOT_DIR}};
    // A root is a letter in either case with a slash, a backslash or nothing after the colon; a
    // path below a root is not one.
    for (const auto& c : cases) EXPECT_EQ(GetDriveTypeW(c.root), c.type) << c.root;
    // Asking about a drive never makes it.
    EXPECT_FALSE(fs::exists(Root() / "drive_f"));
}

TEST(Drives, FreeSpaceIsThatOfTheFileSystemUnlessOverridden) {
    unsetenv("VEMO_DRIVE_SPACE");
    struct statvfs vs;
    ASSERT_EQ(statvfs(Root().c_str(), &vs), 0);
    const ULONGLONG real = static_cast<ULONGLONG>(vs.f_bavail) * vs.f_frsize;
    // The values are unsigned, so the larger has to come first in the subtraction; the tolerance
    // is 1 GiB.
    const ULONGLONG c = FreeToCaller(L"C:\\");
    // Other writers share the file system: allow for them.
    EXPECT_LT(c > real ? c - real : real - c, 1ull << 30);

    // Entries end at a semicolon or a comma. D gets 100 GiB and E 200 GiB, G becomes a CD-ROM, H
    // exists with no space left, and the entry for x makes no drive.
    setenv("VEMO_DRIVE_SPACE", "d=107374182400;E=214748364800,G=cdrom;x=junk;H=0", 1);
    EXPECT_EQ(DriveList(), (std::vector<std::wstring>{L"C:\\", L"D:\\", L"E:\\", L"G:\\", L"H:\\"}));
    EXPECT_EQ(FreeToCaller(L"D:\\"), 107374182400ull);
    EXPECT_EQ(FreeToCaller(L"E:\\"), 214748364800ull);
    EXPECT_EQ(FreeToCaller(L"H:"), 0ull);
    EXPECT_EQ(GetDriveTypeW(L"G:\\"), static_cast<UINT>(DRIVE_CDROM));
    EXPECT_EQ(GetDriveTypeW(L"X:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    // A drive of the override holds files like any other.
    HANDLE h = CreateFileW(L"E:\\a.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(fs::exists(Root() / "drive_e" / "a.txt"));

    ULARGE_INTEGER avail{};
    EXPECT_FALSE(GetDiskFreeSpaceExW(L"Q:\\", &avail, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(fs::exists(Root() / "drive_q"));
    EXPECT_FALSE(GetDiskFreeSpaceExW((Root() / "missing").wstring().c_str(), &avail, nullptr, nullptr));
    EXPECT_GT(FreeToCaller(Root().wstring().c_str()), 0ull);
    // Left set, the variable would add its drives to the lists of later tests in this process.
    unsetenv("VEMO_DRIVE_SPACE");
}
