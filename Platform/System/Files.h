#pragma once
// Files and folders: file handles (CreateFileW, ReadFile, WriteFile, seeks, sizes), attributes,
// copy, move, delete, folders, searches with wildcards, temporary names, _waccess and _wfopen.
//
// Every path goes through vemo::platform::NativePath (Path.h): both separators, drive letters
// under the root. File handles are kernel objects (Handle.h) closed with CloseHandle; a search
// handle is closed with FindClose.
// Share modes are accepted and not enforced (Linux has no mandatory sharing). Attributes map
// onto Linux: FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_HIDDEN for names beginning
// with ".", FILE_ATTRIBUTE_READONLY when the owner may not write, FILE_ATTRIBUTE_NORMAL
// when none applies.

#include <cstdio>

#include "Platform/Base/WinTypes.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"


typedef LARGE_INTEGER* PLARGE_INTEGER;

#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#endif
#ifndef FILE_READ_DATA
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#endif

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define COPY_FILE_FAIL_IF_EXISTS 0x00000001u

// Error codes the file functions report beyond those of WinTypes.h.
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

// File handles. Dispositions and their results as on the platform: CREATE_NEW fails with
// ERROR_FILE_EXISTS on an existing file; CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing
// file with last error ERROR_ALREADY_EXISTS (0 when the file was made); OPEN_EXISTING and
// TRUNCATE_EXISTING fail with ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when the folder
// is missing. A folder opens only with FILE_FLAG_BACKUP_SEMANTICS (else ERROR_ACCESS_DENIED).
// FILE_FLAG_DELETE_ON_CLOSE removes the file when its handle is closed.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Synchronous. With an OVERLAPPED, reads or writes at its offset (and the file pointer
// moves past the bytes transferred; its hEvent is not used). A read at the end of the file
// succeeds with 0 bytes. A handle opened without read (write) access fails with
// ERROR_ACCESS_DENIED.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
// Returns the new low 32 bits (INVALID_SET_FILE_POINTER with a last error on failure; with
// lpDistanceToMoveHigh the high part goes in and comes out there).
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod);
// The file ends at the current file pointer.
BOOL SetEndOfFile(HANDLE hFile);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
BOOL FlushFileBuffers(HANDLE hFile);
// Locks of a whole file (the range is not looked at): an exclusive lock excludes every other
// handle of the file, in this process and in any other, until UnlockFileEx or the handle is
// closed. Without LOCKFILE_FAIL_IMMEDIATELY the call waits; with it, ERROR_LOCK_VIOLATION.
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002
#ifndef ERROR_LOCK_VIOLATION
#define ERROR_LOCK_VIOLATION 33L
#endif
BOOL LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD dwReserved, DWORD nNumberOfBytesToLockLow,
                DWORD nNumberOfBytesToLockHigh, LPOVERLAPPED lpOverlapped);
BOOL UnlockFileEx(HANDLE hFile, DWORD dwReserved, DWORD nNumberOfBytesToUnlockLow, DWORD nNumberOfBytesToUnlockHigh,
                  LPOVERLAPPED lpOverlapped);
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime);
// Creation time cannot be set on Linux and is ignored; the others are set.
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);

// Attributes.
DWORD GetFileAttributesW(LPCWSTR lpFileName);
DWORD GetFileAttributesA(LPCSTR lpFileName);
BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
// FILE_ATTRIBUTE_READONLY takes the write permission away (and giving it back without it);
// the other attributes are accepted and have no effect.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

// Copy keeps the last-write time and the read-only attribute. With bFailIfExists an
// existing target fails with ERROR_FILE_EXISTS; a missing target folder gives
// ERROR_PATH_NOT_FOUND; copying a file onto itself fails with ERROR_SHARING_VIOLATION.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
typedef DWORD(CALLBACK* LPPROGRESS_ROUTINE)(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                                            DWORD, HANDLE, HANDLE, LPVOID);
// The progress routine is not called; *pbCancel is looked at once before the copy.
BOOL CopyFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, LPPROGRESS_ROUTINE lpProgressRoutine,
                 LPVOID lpData, BOOL* pbCancel, DWORD dwCopyFlags);
// MoveFileW never replaces: an existing target fails with ERROR_ALREADY_EXISTS. Files move
// across file systems (copy and delete), folders do not (ERROR_NOT_SAME_DEVICE).
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
// MOVEFILE_REPLACE_EXISTING replaces a file (never a folder: ERROR_ACCESS_DENIED);
// MOVEFILE_COPY_ALLOWED lets a file cross file systems; MOVEFILE_WRITE_THROUGH flushes;
// MOVEFILE_DELAY_UNTIL_REBOOT is not supported (ERROR_NOT_SUPPORTED).
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
// A read-only file is not deleted (ERROR_ACCESS_DENIED), nor is a folder.
BOOL DeleteFileW(LPCWSTR lpFileName);
BOOL DeleteFileA(LPCSTR lpFileName);

// Folders. CreateDirectoryW makes one level (ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND);
// RemoveDirectoryW removes an empty folder (ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file).
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryW(LPCWSTR lpPathName);
BOOL RemoveDirectoryA(LPCSTR lpPathName);

// Searches. The last component is a pattern ("*", "*.*", "*.txt", "a?c", or a plain name);
// "*" and "?" match case-insensitively, "*.*" matches every name, a pattern ending in ".*"
// also matches names without a dot. Entries come sorted by name ("." and ".." first, in every
// folder but a root). No match: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (or
// ERROR_PATH_NOT_FOUND when the folder is missing); end of the list: FALSE with
// ERROR_NO_MORE_FILES. The handle is closed with FindClose.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// "<path><prefix up to 3 characters><hex>.tmp". uUnique 0: a new unique name whose empty file
// is created; otherwise the name is made from uUnique and not created. Returns the number
// used, 0 on failure. lpTempFileName holds MAX_PATH characters.
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName);

// CRT access checks: mode 0 existence, 2 write, 4 read, 6 both. 0 when allowed, else -1
// with errno ENOENT or EACCES (the _s forms return that errno).
int _waccess(const wchar_t* path, int mode);
int _access(const char* path, int mode);
errno_t _waccess_s(const wchar_t* path, int mode);
// Opens a C stream on a platform path; the mode's "t" and ",ccs=..." parts are dropped
// (text is not translated here).
FILE* _wfopen(const wchar_t* filename, const wchar_t* mode);
errno_t _wfopen_s(FILE** pFile, const wchar_t* filename, const wchar_t* mode);
// 0, or -1 with errno (EEXIST, ENOENT...).
int _wmkdir(const wchar_t* dirname);

namespace vemo::platform {
// CopyFileW without the execute bits: a copy of a file taken in from elsewhere (an attachment)
// is a document to open, never a program to run.
BOOL CopyFileAsDocument(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
// A file handle over an open descriptor, which the handle then owns (closed with it).
HANDLE FileHandleFromDescriptor(int fd, bool canRead, bool canWrite);
// The descriptor of a file handle (still owned by the handle), or -1.
int DescriptorOfFile(HANDLE h);

// FILETIME (100 ns steps since 1601-01-01 UTC) from and to Linux time.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
void UnixFromFileTime(const FILETIME& ft, int64_t* seconds, int64_t* nanoseconds);
}  // namespace vemo::platform
