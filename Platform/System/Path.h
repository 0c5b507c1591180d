#pragma once
// Paths: the one mapping of the platform's path texts onto the Linux file system, and the
// path-string helpers (shell light-weight utilities, _wsplitpath, GetFullPathNameW...).
//
// Separators: "\" and "/" are both separators everywhere. NativePath turns every "\" into
// "/" and collapses doubled separators ("a\\b//c" -> "a/b/c"); a "\" never reaches the file
// system as a character of a name.
// Drive letters: "X:\rest", "X:/rest", "X:rest" and "X:" have no meaning on Linux; they are
// resolved under VEMO_ROOT/drive_x/ (letter lower-cased), which always exists, so nothing
// escapes the root and a drive's root folder is there as on the platform.
// Helpers that add a separator use "\" unless the path at hand uses "/" only, in which case
// they use "/" (so Linux paths stay readable).

#include <string>
#include <string_view>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform {

// The UTF-8 Linux path of a platform path (see above). An empty path stays empty.
std::string NativePath(std::wstring_view path);

// The wide form of a Linux path (UTF-8 -> wide, separators as they are).
std::wstring WidePath(std::string_view native);

// True for "X:..." paths (a letter and a colon).
bool HasDriveLetter(std::wstring_view path);

// True for a character that separates path components ("\" or "/").
inline bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The separator the helpers add to this path (see above).
wchar_t PreferredSeparator(std::wstring_view path);

// The absolute, normalised form of a path ("." and ".." resolved, doubled separators
// collapsed): what GetFullPathNameW returns. Drive paths keep their drive and use "\";
// other paths are made absolute against the current directory and use "/".
std::wstring FullPath(std::wstring_view path);

// A path as a window shows it to the user: a drive path as it stands, any other with "/" for
// every "\" (a Linux path that the helpers or stored texts joined with "\").
std::wstring ShownPath(std::wstring_view path);

}  // namespace vemo::platform

#ifndef _MAX_PATH
#define _MAX_PATH 260
#endif
#ifndef _MAX_DRIVE
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
#endif

typedef int errno_t;

// Current directory: the process's working directory (a Linux path, "/" separators).
// Returns the length without terminator, or the size needed (with terminator) when the
// buffer is too small; 0 on failure.
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);

// The full path (FullPath above). Returns the length without terminator, or the size needed
// (with terminator) when nBufferLength is too small. *lpFilePart (when given) points at the
// last component, or is NULL when the path ends in a separator.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);
// CRT form: absPath NULL allocates with malloc (free it); NULL when maxLength is too small.
wchar_t* _wfullpath(wchar_t* absPath, const wchar_t* relPath, size_t maxLength);

// Splits into drive ("X:"), directory (up to the last separator, included), name and
// extension (from the last "." of the name, included). Any output may be NULL with size 0.
// Returns 0, EINVAL (bad arguments) or ERANGE (a buffer too small: all outputs cleared).
errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir,
                      size_t dirSize, wchar_t* fname, size_t fnameSize, wchar_t* ext, size_t extSize);
// Same with buffers of _MAX_DRIVE, _MAX_DIR, _MAX_FNAME and _MAX_EXT characters (parts cut).
void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);

// Shell light-weight path helpers. Buffers are MAX_PATH characters unless said otherwise.
// Blanks and dots that end the last component are ignored, as the platform's path
// normalisation ignores them ("C:\P\x.exe " names "C:\P\x.exe"; ".." stays "..").
BOOL PathFileExistsW(LPCWSTR pszPath);
BOOL PathFileExistsA(LPCSTR pszPath);
// FILE_ATTRIBUTE_DIRECTORY (16) for a folder, else FALSE.
BOOL PathIsDirectoryW(LPCWSTR pszPath);
// Appends pszMore with one separator between; FALSE when the result would not fit MAX_PATH.
BOOL PathAppendW(LPWSTR pszPath, LPCWSTR pszMore);
// Removes the last component and its separator ("C:\a\b.txt" -> "C:\a", "C:\a" -> "C:\",
// "/a" -> "/"); TRUE when something was removed.
BOOL PathRemoveFileSpecW(LPWSTR pszPath);
// The last component ("C:\a\b.txt" -> "b.txt", "C:\a\dir\" -> "dir\").
LPWSTR PathFindFileNameW(LPCWSTR pszPath);
// The extension of the last component, its "." included, or the terminator when none.
LPWSTR PathFindExtensionW(LPCWSTR pszPath);
void PathRemoveExtensionW(LPWSTR pszPath);
// Adds a separator unless the path ends in one; returns the terminator's position, or NULL
// when the result would not fit MAX_PATH.
LPWSTR PathAddBackslashW(LPWSTR pszPath);
