#pragma once
// Inside the system facility: helpers of the file, registry and ini functions. Not a public
// header.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform::filesupport {

// Platform error code for an errno value.
DWORD ErrorFromErrnoValue(int e);

// ERROR_FILE_NOT_FOUND when the folder of `native` exists, else ERROR_PATH_NOT_FOUND: the
// platform's distinction for a missing file.
DWORD MissingFileError(const std::string& native);

// Unicode upper-case folding for case-insensitive names.
std::wstring Fold(std::wstring_view s);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);

// ANSI code page text (paths and ini files of the "A" functions).
std::wstring AnsiToWide(std::string_view s);
std::string WideToAnsi(std::wstring_view s);

// Reads a whole file; returns 0 or the errno value.
int ReadWholeFile(const std::string& native, std::string& out);

// Ten random letters and digits, for names of temporary files (each call a new one).
std::string RandomSuffix();

// Writes all of p (retrying short writes and EINTR); false with errno set on failure.
bool WriteAll(int fd, const char* p, size_t n);

// An exclusive lock held on a lock file (made when missing) for the life of the object,
// across threads and processes.
class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(const std::string& lockPath);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
    // 0 when held, else the errno value.
    int error() const { return m_error; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    int m_error = 0;
};

// Windows wildcard match of a file name ("*", "?", case-insensitive; "*.*" is everything and a
// pattern ending in ".*" also matches names without a dot).
bool MatchesPattern(std::wstring_view pattern, std::wstring_view name);

// Creation (birth) time of a file, or `fallback` when the file system does not keep one.
// fd >= 0 asks about an open file, else about the path.
// The extended attribute that keeps a creation time given to SetFileTime (a FILETIME value,
// 8 bytes, host order).
inline constexpr const char* kCreationTimeAttribute = "user.vemo.btime";
FILETIME CreationTimeOf(const std::string& native, int fd, const FILETIME& fallback);

enum class CopyMode {
    kFailIfExists,  // an existing target fails with ERROR_FILE_EXISTS
    kReplace,       // an existing target is replaced unless it is read-only
    kReplaceAny,    // an existing target is replaced, read-only or not
};
// Copies one file (data, permissions, times) through a new file renamed into place, so the
// target is never seen half written; `permissions` masks the permissions copied. Returns the
// platform error code.
DWORD CopyOneFile(const std::string& from, const std::string& to, CopyMode mode, unsigned permissions = 0777);

// Renames a file or folder; replace: an existing file target is replaced (a folder never);
// copyAllowed: a file crosses file systems by copy and delete. Returns the error code.
DWORD MoveOne(const std::string& from, const std::string& to, bool replace, bool copyAllowed, bool writeThrough);

// Current time as FILETIME.
FILETIME NowFileTime();

// 64-bit FNV-1a hash, for lock-file names.
uint64_t Fnv1a(std::string_view s);

}  // namespace vemo::platform::filesupport
