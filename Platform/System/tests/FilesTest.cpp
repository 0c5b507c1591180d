/*
 * Win32 file calls run against real files under the test root, and their results and last errors
 * are compared with what Windows programs expect. The standard filesystem library and the Put and
 * Slurp helpers prepare and inspect the files, so a call is not judged only by its own siblings.
 * Paths go in with forward slashes through W and with backslashes through Back, since both
 * spellings have to work. The last error is read directly after the call it belongs to, before
 * another call can replace it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

namespace sfs = std::filesystem;
using vemo::test::Root;

// Creates missing parent folders too: the tests below write files several levels deep without
// making the folders first.
void Put(const sfs::path& p, const std::string& bytes) { vemo::test::WriteFile(p, bytes); }
std::string Slurp(const sfs::path& p) { return vemo::test::ReadFile(p); }

// Keeps the forward slashes of the Linux path; Back is the variant with backslashes.
std::wstring W(const sfs::path& p) { return vemo::text::Utf8ToWide(p.string()); }
// The same path written the platform's way, with backslashes.
std::wstring Back(const sfs::path& p) {
    std::wstring w = W(p);
    std::replace(w.begin(), w.end(), L'/', L'\\');
    return w;
}

// Closes the handle at the end of the scope, also when an ASSERT leaves the test early. One object
// owns one handle: a copy would close it a second time, and code that closes it by hand has to
// store INVALID_HANDLE_VALUE afterwards.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE v) : h(v) {}
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// Runs each disposition against a missing and an existing file. CREATE_ALWAYS and OPEN_ALWAYS
// succeed on an existing file and still report ERROR_ALREADY_EXISTS, which is how a caller learns
// that the file was there.
TEST(Files, CreateFileDispositionsAndTheirResults) {
    struct Case {
        DWORD disposition;
        bool present;
        bool opens;
        DWORD error;
        std::string contentAfter;  // for files that were there with "old"
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        // The counter gives each case a file of its own, so what one disposition leaves behind
        // cannot count as present in the next.
        sfs::path p = Root() / ("d" + std::to_string(n++) + ".bin");
        if (c.present) Put(p, "old");
        // A marker no case expects: a successful open has to reset the last error to ERROR_SUCCESS
        // itself, and a value left from before would show.
        SetLastError(12345);
        Handle f(CreateFileW(Back(p).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_EQ(f.h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        // A refused open changes nothing: CREATE_NEW leaves the existing file in place, and
        // OPEN_EXISTING or TRUNCATE_EXISTING does not create a missing one.
        EXPECT_EQ(sfs::exists(p), c.present || c.opens);
        if (sfs::exists(p)) {
            EXPECT_EQ(Slurp(p), c.contentAfter);
        }
    }
    // A missing folder on the way gives ERROR_PATH_NOT_FOUND, while a missing file in an existing
    // folder gave ERROR_FILE_NOT_FOUND in the table.
    Handle lost(CreateFileW(Back(Root() / "nowhere" / "x.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(lost.h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A folder exists but cannot be opened as a file, so the error is about access and not about a
    // missing name.
    Handle folder(CreateFileW(W(Root()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(folder.h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Two handles to one file in the same process compete for the same byte, so a lock has to belong
// to the handle and not to the process. Both opens share reading and writing, which leaves the
// lock alone to decide.
TEST(Files, AnExclusiveLockExcludesEveryOtherHandleUntilReleased) {
    const std::wstring path = W(Root() / "lock.bin");
    Handle a(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, 0, nullptr));
    Handle b(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, 0, nullptr));
    ASSERT_NE(a.h, INVALID_HANDLE_VALUE);
    ASSERT_NE(b.h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(LockFileEx(a.h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, nullptr));
    // LOCKFILE_FAIL_IMMEDIATELY matters here: a waiting request would block this thread, the only
    // one that can release the first lock.
    EXPECT_FALSE(LockFileEx(b.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    EXPECT_FALSE(LockFileEx(b.h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr));  // shared
    ASSERT_TRUE(UnlockFileEx(a.h, 0, 1, 0, nullptr));
    EXPECT_TRUE(LockFileEx(b.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr));
    // Closing the handle releases its lock.
    CloseHandle(b.h);
    // Keeps the destructor from closing the same handle again.
    b.h = INVALID_HANDLE_VALUE;
    // This succeeds only if closing the other handle really gave up its lock, as no unlock was
    // called for it.
    EXPECT_TRUE(LockFileEx(a.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr));
    EXPECT_FALSE(LockFileEx(INVALID_HANDLE_VALUE, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, nullptr));
}

// One handle carries a single file position through the whole test, so each step starts where the
// one before stopped.
TEST(Files, ReadWriteSeekAndSize) {
    sfs::path p = Root() / "rw.bin";
    Handle f(CreateFileW(Back(p).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_NE(f.h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(f.h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    char buf[16] = {};
    // The write left the position at 11; without going back, the read would start at the end and
    // return nothing.
    EXPECT_EQ(SetFilePointer(f.h, 0, nullptr, FILE_BEGIN), 0u);
    ASSERT_TRUE(ReadFile(f.h, buf, 5, &done, nullptr));
    EXPECT_EQ(std::string(buf, done), "hello");
    // Five back from the end of 11 bytes is position 6, the "w" of "world".
    EXPECT_EQ(SetFilePointer(f.h, -5, nullptr, FILE_END), 6u);
    // Asks for 16 bytes with 5 left: a short read is a success, and only the count tells how much
    // of the buffer is valid.
    ASSERT_TRUE(ReadFile(f.h, buf, 16, &done, nullptr));
    EXPECT_EQ(std::string(buf, done), "world");
    ASSERT_TRUE(ReadFile(f.h, buf, 16, &done, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(done, 0u);
    // The position is 11, so this would land at -89; the seek is refused.
    EXPECT_EQ(SetFilePointer(f.h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));

    // Beyond 4 GiB: the high parts of positions and sizes.
    LARGE_INTEGER far, pos;
    // 5 GiB + 3 splits into a high part of 1 (4 GiB) and a low part of 0x40000003 (1 GiB + 3), the
    // two halves checked below.
    far.QuadPart = (5ll << 30) + 3;
    ASSERT_TRUE(SetFilePointerEx(f.h, far, &pos, FILE_BEGIN));
    EXPECT_EQ(pos.QuadPart, far.QuadPart);
    // The file ends at the current position, so this extends it from 11 bytes to 5 GiB + 3, and
    // the same call further down cuts it to 5.
    ASSERT_TRUE(SetEndOfFile(f.h));
    DWORD high = 0;
    EXPECT_EQ(GetFileSize(f.h, &high), 0x40000003u);
    EXPECT_EQ(high, 1u);
    // With a pointer for the high part the distance is a 64-bit value, here 0 and 5.
    LONG moveHigh = 0;
    EXPECT_EQ(SetFilePointer(f.h, 5, &moveHigh, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(f.h));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(f.h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    EXPECT_TRUE(FlushFileBuffers(f.h));

    // The first handle is still open with share mode 0, and this open is expected to succeed all
    // the same. The access asked for at opening then limits the handle: writing through a read
    // handle is refused.
    Handle reader(CreateFileW(W(p).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(reader.h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(reader.h, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The steps build on each other: the content a file has from one step is what shows whether the
// next call replaced it or left it alone.
TEST(Files, CopyMoveDeleteAndAttributes) {
    sfs::path a = Root() / "a.txt", b = Root() / "b.txt";
    Put(a, "alpha");
    // TRUE as the last argument means "fail if the target exists"; there is no target yet, so the
    // copy is made.
    ASSERT_TRUE(CopyFileW(Back(a).c_str(), Back(b).c_str(), TRUE));
    EXPECT_EQ(Slurp(b), "alpha");
    // A copy carries over the time of the last write instead of getting the current time.
    EXPECT_EQ(sfs::last_write_time(a), sfs::last_write_time(b));
    // The source now differs from the earlier copy, so a refused copy is visible as "alpha" and a
    // done one as "beta".
    Put(a, "beta");
    EXPECT_FALSE(CopyFileW(W(a).c_str(), W(b).c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(Slurp(b), "alpha");
    ASSERT_TRUE(CopyFileW(W(a).c_str(), W(b).c_str(), FALSE));
    EXPECT_EQ(Slurp(b), "beta");
    // Opening the target for replacement would empty the source before it is read, hence the check
    // of the content afterwards.
    EXPECT_FALSE(CopyFileW(W(a).c_str(), W(a).c_str(), FALSE));  // onto itself: refused, data kept
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Slurp(a), "beta");
    EXPECT_FALSE(CopyFileW(W(a).c_str(), W(Root() / "no" / "c.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(CopyFileW(W(Root() / "none.txt").c_str(), W(b).c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // MoveFileW never replaces; MoveFileExW replaces files, never folders.
    Put(a, "one");
    Put(b, "two");
    EXPECT_FALSE(MoveFileW(W(a).c_str(), W(b).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Slurp(a), "one");
    EXPECT_EQ(Slurp(b), "two");
    ASSERT_TRUE(MoveFileExW(Back(a).c_str(), Back(b).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
    EXPECT_FALSE(sfs::exists(a));
    EXPECT_EQ(Slurp(b), "one");
    sfs::create_directories(Root() / "dir");
    // MOVEFILE_REPLACE_EXISTING does not extend to a folder as the target, not even an empty one.
    EXPECT_FALSE(MoveFileExW(W(b).c_str(), W(Root() / "dir").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(MoveFileW(W(Root() / "dir").c_str(), W(Root() / "dir2").c_str()));
    EXPECT_TRUE(sfs::is_directory(Root() / "dir2"));

    // Attributes.
    Put(Root() / ".hidden", "");
    struct {
        sfs::path p;
        DWORD attributes;
    } attrs[] = {{b, FILE_ATTRIBUTE_NORMAL},
                 {Root() / "dir2", FILE_ATTRIBUTE_DIRECTORY},
                 {Root() / ".hidden", FILE_ATTRIBUTE_HIDDEN}};
    // A leading dot in the name is what makes a file hidden, and FILE_ATTRIBUTE_NORMAL stands
    // alone when nothing else applies.
    for (const auto& c : attrs) EXPECT_EQ(GetFileAttributesW(Back(c.p).c_str()), c.attributes) << c.p;
    EXPECT_EQ(GetFileAttributesW(W(Root() / "none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(W(Root() / "none" / "x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(W(b).c_str(), GetFileExInfoStandard, &data));
    // The file holds "one" since the replacing move, hence 3 bytes.
    EXPECT_EQ(data.nFileSizeLow, 3u);

    // On Linux removing a file depends on its folder's permissions and not on its own, so
    // DeleteFileW has to refuse a read-only file by itself. The attribute must be cleared again
    // before the delete below can succeed.
    ASSERT_TRUE(SetFileAttributesW(W(b).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(W(b).c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileW(W(b).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    Handle w(CreateFileW(W(b).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(w.h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileAttributesW(W(b).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(W(b).c_str()));
    EXPECT_FALSE(DeleteFileW(W(b).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Folders are left to RemoveDirectoryW; DeleteFileW refuses even an empty one.
    EXPECT_FALSE(DeleteFileW(W(Root() / "dir2").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Files, FoldersAndShellDirectoryCreation) {
    sfs::path d = Root() / "f";
    ASSERT_TRUE(CreateDirectoryW(Back(d).c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(Back(d).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // CreateDirectoryW makes only the last level, and here the parent is missing.
    // SHCreateDirectoryExW below makes the levels in between as well.
    EXPECT_FALSE(CreateDirectoryW(Back(Root() / "x" / "y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    Put(d / "file", "1");
    EXPECT_FALSE(RemoveDirectoryW(W(d).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // The name exists but is a file, so the error differs from that of a missing path.
    EXPECT_FALSE(RemoveDirectoryW(W(d / "file").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    sfs::remove(d / "file");
    EXPECT_TRUE(RemoveDirectoryW(W(d).c_str()));

    // The order of the rows counts: the first creates the folders that the second, with a trailing
    // backslash, then finds in place. A relative path is refused outright, and a drive path lands
    // in that drive's folder under the test root.
    struct {
        std::wstring path;
        int result;
    } cases[] = {
        {Back(Root() / "p" / "q" / "r"), ERROR_SUCCESS},
        {Back(Root() / "p" / "q" / "r") + L"\\", ERROR_ALREADY_EXISTS},
        {Back(Root() / "a.txt"), ERROR_FILE_EXISTS},
        {Back(Root() / "a.txt" / "sub"), ERROR_PATH_NOT_FOUND},
        {L"relative\\dir", ERROR_BAD_PATHNAME},
        {L"D:\\data\\lumio", ERROR_SUCCESS},
    };
    // Has to exist before the loop, as two rows expect a file in the way: once as the target
    // itself and once as a parent.
    Put(Root() / "a.txt", "");
    for (const auto& c : cases) EXPECT_EQ(SHCreateDirectoryExW(nullptr, c.path.c_str(), nullptr), c.result) << c.path.size();
    EXPECT_TRUE(sfs::is_directory(Root() / "p" / "q" / "r"));
    EXPECT_TRUE(sfs::is_directory(Root() / "drive_d" / "data" / "lumio"));
}

// Collects the matches in the order the search returns them, a folder as "sub/" and a file with
// its size as "a.txt:5". The error is the one that ended the search, so a complete listing gives
// ERROR_NO_MORE_FILES and a search without a match the error of the first call.
std::vector<std::string> Find(const std::wstring& pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(pattern.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return names;
    }
    do {
        std::string n = vemo::text::WideToUtf8(d.cFileName);
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) n += "/";
        else n += ":" + std::to_string(d.nFileSizeLow);
        names.push_back(n);
    } while (FindNextFileW(h, &d));
    // Read before FindClose, which may set a last error of its own.
    if (error) *error = GetLastError();
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST(Files, FindFirstFileWithWildcards) {
    sfs::path d = Root() / "find";
    // Each file contains its own name, so the size expected is the length of the name: 5 for
    // "a.txt", 7 for ".hidden".
    for (const char* f : {"a.txt", "B.TXT", "c.doc", "noext", ".hidden"}) Put(d / f, f);
    sfs::create_directories(d / "sub");
    using V = std::vector<std::string>;
    // The comparison includes the order, which ignores case: B.TXT stands between a.txt and c.doc,
    // where a plain byte order would put it before both.
    const V all = {"./", "../", ".hidden:7", "a.txt:5", "B.TXT:5", "c.doc:5", "noext:5", "sub/"};
    // The patterns follow the Windows rules: "*.*" also matches names without a dot, "noext.*"
    // matches "noext", letter case is ignored, and a name without wildcards finds just itself. A
    // doubled slash before the pattern does no harm.
    struct {
        std::wstring pattern;
        V names;
    } cases[] = {
        {Back(d / "*"), all},
        {Back(d) + L"\\*.*", all},
        {W(d) + L"//*.txt", {"a.txt:5", "B.TXT:5"}},
        {Back(d) + L"\\?.DOC", {"c.doc:5"}},
        {Back(d) + L"\\noext.*", {"noext:5"}},
        {Back(d) + L"\\a.txt", {"a.txt:5"}},
        {Back(d) + L"\\sub", {"sub/"}},
    };
    for (const auto& c : cases) {
        DWORD error = 0;
        EXPECT_EQ(Find(c.pattern, &error), c.names) << vemo::text::WideToUtf8(c.pattern);
        EXPECT_EQ(error, c.names.empty() ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : static_cast<DWORD>(ERROR_NO_MORE_FILES));
    }
    DWORD error = 0;
    EXPECT_TRUE(Find(Back(d) + L"\\zz*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The folder itself is missing here, which is told apart from a pattern that matches nothing
    // in an existing folder.
    EXPECT_TRUE(Find(Back(d) + L"\\missing\\*.*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A drive's root has no "." and "..".
    Put(Root() / "drive_e" / "x.txt", "x");
    EXPECT_EQ(Find(L"E:\\*.*"), V{"x.txt:1"});
}

TEST(Files, ShellCopiesMovesRenamesAndDeletesTrees) {
    sfs::path src = Root() / "src";
    Put(src / "top.txt", "top");
    Put(src / "deep" / "er" / "leaf.bin", "leaf");
    sfs::create_directories(src / "empty");

    // Returns the result of SHFileOperationW, which is the error code itself. An empty destination
    // is passed as a null pointer, as deleting needs none.
    auto op = [](UINT func, const std::wstring& from, const std::wstring& to, FILEOP_FLAGS flags) {
        // The added NUL and the one c_str ends with make the double NUL that closes a list; with a
        // single one the call would read on past the string.
        std::wstring f = from + L'\0', t = to + L'\0';  // double-NUL lists
        SHFILEOPSTRUCTW s = {};
        s.wFunc = func;
        s.pFrom = f.c_str();
        s.pTo = to.empty() ? nullptr : t.c_str();
        s.fFlags = flags;
        return SHFileOperationW(&s);
    };
    // Keeps the operations from asking or showing anything, since nobody is there to answer during
    // a test.
    const FILEOP_FLAGS quiet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;

    // A folder copied to a new name, then into an existing folder.
    ASSERT_EQ(op(FO_COPY, Back(src), Back(Root() / "copy"), quiet), 0);
    // The target did not exist, so it became the copy itself; the existing folder below receives
    // src as a subfolder instead.
    EXPECT_EQ(Slurp(Root() / "copy" / "deep" / "er" / "leaf.bin"), "leaf");
    EXPECT_TRUE(sfs::is_directory(Root() / "copy" / "empty"));
    sfs::create_directories(Root() / "into");
    ASSERT_EQ(op(FO_COPY, Back(src), Back(Root() / "into"), quiet), 0);
    EXPECT_EQ(Slurp(Root() / "into" / "src" / "top.txt"), "top");
    // Wildcard sources, replacing existing files.
    Put(Root() / "flat" / "top.txt", "old");
    ASSERT_EQ(op(FO_COPY, Back(src) + L"\\*.*", Back(Root() / "flat"), quiet), 0);
    // FOF_NOCONFIRMATION answers the question about replacing with yes, so "old" is gone.
    EXPECT_EQ(Slurp(Root() / "flat" / "top.txt"), "top");
    EXPECT_EQ(Slurp(Root() / "flat" / "deep" / "er" / "leaf.bin"), "leaf");
    // Copying a folder into its own subtree would keep finding what it has just written, so it is
    // refused.
    EXPECT_EQ(op(FO_COPY, Back(src), Back(src / "deep"), quiet), DE_DESTSUBTREE);
    EXPECT_EQ(op(FO_COPY, Back(Root() / "nothing"), Back(Root() / "into"), quiet), ERROR_FILE_NOT_FOUND);

    // Move merges into an existing folder of the same name.
    ASSERT_EQ(op(FO_MOVE, Back(Root() / "copy"), Back(Root() / "moved"), quiet), 0);
    // The new name was free, so the contents sit directly in it and not one folder deeper.
    EXPECT_FALSE(sfs::exists(Root() / "copy"));
    EXPECT_EQ(Slurp(Root() / "moved" / "top.txt"), "top");

    // Rename: a bare name stays in the folder; an existing target is refused.
    ASSERT_EQ(op(FO_RENAME, Back(Root() / "moved"), L"renamed", FOF_NOCONFIRMATION), 0);
    EXPECT_TRUE(sfs::is_directory(Root() / "renamed"));
    EXPECT_EQ(op(FO_RENAME, Back(Root() / "renamed"), Back(Root() / "into"), FOF_NOCONFIRMATION), ERROR_ALREADY_EXISTS);

    // Delete for good, or into the recycle bin.
    ASSERT_EQ(op(FO_DELETE, Back(Root() / "renamed"), L"", quiet), 0);
    EXPECT_FALSE(sfs::exists(Root() / "renamed"));
    ASSERT_EQ(op(FO_DELETE, Back(Root() / "into"), L"", quiet | FOF_ALLOWUNDO), 0);
    EXPECT_FALSE(sfs::exists(Root() / "into"));
    // With FOF_ALLOWUNDO the tree is moved whole into files, and a .trashinfo entry of the same
    // name in info records the absolute path it came from and the time.
    EXPECT_EQ(Slurp(Root() / "Trash" / "files" / "into" / "src" / "top.txt"), "top");
    std::string info = Slurp(Root() / "Trash" / "info" / "into.trashinfo");
    EXPECT_NE(info.find("[Trash Info]\nPath=/"), std::string::npos);
    EXPECT_NE(info.find("/into\nDeletionDate="), std::string::npos);
    EXPECT_EQ(op(FO_DELETE, Back(Root() / "renamed"), L"", quiet), ERROR_FILE_NOT_FOUND);
    // Nothing directly in the Linux root ("\" here) is deleted or moved away.
    sfs::path guard = "/vemo-guard-" + std::to_string(getpid());
    std::error_code ec;
    // Only a process allowed to write to the root gets here; for others the error code keeps the
    // call from throwing and the check is skipped. The process id in the name keeps parallel runs
    // apart.
    if (sfs::create_directory(guard, ec)) {
        // A single backslash and a name, which stands for an entry directly below "/".
        std::wstring g = L"\\" + W(guard.filename());
        EXPECT_EQ(op(FO_DELETE, g, L"", quiet), ERROR_ACCESS_DENIED);
        EXPECT_EQ(op(FO_MOVE, g, Back(Root() / "stolen"), quiet), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(sfs::is_directory(guard));
        sfs::remove(guard, ec);
    }
}

}  // namespace
