#pragma once
// Drives: the logical drives, their types and free space, and the Windows folder.
//
// A drive is a folder VEMO_ROOT/drive_x (see Path.h: every "X:\..." path lies there). The
// drives are C: (the Windows drive, always there) and every other existing drive_x folder,
// in letter order; all of them are fixed drives. Their free space is that of the file system
// holding the folder.
//
// Test override: VEMO_DRIVE_SPACE (read on every call) lists drives with the bytes free to
// the caller, "D=107374182400;E=214748364800" (letters in any case, ";" or "," between
// entries). A drive named there exists (its folder is made) and reports exactly that free
// space; instead of a number an entry may give the type of a drive that is not fixed:
// "removable", "cdrom", "remote" or "ramdisk" (free space then as the file system says).
// The Windows folder is "C:\Windows".

#include "Platform/Base/WinTypes.h"

#ifndef DRIVE_UNKNOWN
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6
#endif


// "C:\<0>D:\<0><0>" (upper-case letters). Returns the characters written without the final
// terminator; when nBufferLength is too small, the size needed (with it) and nothing written.
DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer);

// The type of the drive of a root path ("X:\", "X:" or "X:/"); null means the drive of the
// current folder, which is no drive here (DRIVE_NO_ROOT_DIR). DRIVE_NO_ROOT_DIR for a drive
// that does not exist or a path that names no drive root.
UINT GetDriveTypeW(LPCWSTR lpRootPathName);

// The bytes free to the caller, the total bytes and the bytes free on the file system of a
// folder (a drive path or a Linux path); any output may be null. For a drive with an
// override, the free counts are the override and the total at least that. FALSE with
// ERROR_PATH_NOT_FOUND for a missing folder or drive.
BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);

// "C:\Windows". Returns the characters without the terminator, or the size needed with it
// when uSize is too small.
UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
