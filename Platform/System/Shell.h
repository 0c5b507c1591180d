#pragma once
// Shell file operations: SHFileOperationW (copy, move, delete, rename of files and whole
// folders) and SHCreateDirectoryExW. Headless: no progress, confirmation or error window is
// ever shown; where the shell would ask, the answer is "yes" (replace, make the folder).
//
// FO_DELETE with FOF_ALLOWUNDO moves the items to the recycle bin, a freedesktop-style trash
// under the root (VEMO_ROOT/Trash/files and VEMO_ROOT/Trash/info/<name>.trashinfo); without
// it they are deleted for good.

#include <string>

#include "Platform/Base/WinTypes.h"

typedef WORD FILEOP_FLAGS;

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_MULTIDESTFILES 0x0001
#define FOF_CONFIRMMOUSE 0x0002
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_WANTMAPPINGHANDLE 0x0020
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
#define FOF_NOCOPYSECURITYATTRIBS 0x0800
#define FOF_NORECURSION 0x1000

// Result codes of SHFileOperationW besides the system error codes.
#define DE_SAMEFILE 0x71
#define DE_DESTSUBTREE 0x76
#define DE_INVALIDFILES 0x7C

typedef struct _SHFILEOPSTRUCTW {
    PVOID hwnd;  // the owner window (an HWND); nothing is shown
    UINT wFunc;
    LPCWSTR pFrom;  // double-NUL terminated list
    LPCWSTR pTo;    // double-NUL terminated list (one destination unless FOF_MULTIDESTFILES)
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;

// Sources may end in a wildcard component ("dir\*.*"). FO_COPY and FO_MOVE: into the
// destination folder when it exists (or there are several sources, which makes it); a single
// source with a destination that does not exist is copied or moved to that name. Existing
// files are replaced, folders merged. A folder cannot go into itself (DE_DESTSUBTREE).
// FO_RENAME: one source, the destination in the same folder (a bare name is taken there);
// an existing destination fails with ERROR_ALREADY_EXISTS. FOF_FILESONLY limits wildcard
// matches to files. Returns 0 on success, else the error code (ERROR_FILE_NOT_FOUND for a
// missing source); the operation stops at the first failure.
int SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp);

// Makes the folder and every missing parent. ERROR_SUCCESS, ERROR_ALREADY_EXISTS (a folder
// is there), ERROR_FILE_EXISTS (a file is there), ERROR_BAD_PATHNAME (relative path),
// ERROR_PATH_NOT_FOUND or ERROR_ACCESS_DENIED.
int SHCreateDirectoryExW(PVOID hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);
int SHCreateDirectory(PVOID hwnd, LPCWSTR pszPath);

namespace vemo::platform {
// The folder of the recycle bin: $XDG_DATA_HOME/Trash when XDG_DATA_HOME is an absolute path
// (the freedesktop home trash), else VEMO_ROOT/Trash.
std::string TrashDir();
}  // namespace vemo::platform
