#pragma once
// Ini files through the private-profile functions, with the platform's rules:
// - Sections and keys are matched case-insensitively; the first of duplicates counts. Lines
//   beginning with ";" are comments. Blanks around keys and values are trimmed, and a value
//   enclosed in a pair of matching quotes (" or ') loses them.
// - Files are read as UTF-16LE when they begin with its byte-order mark, else as the ANSI code
//   page (UTF-8 here; a UTF-8 byte-order mark is skipped). They are written back in the
//   encoding they had, new files in the ANSI code page with CR LF line ends.
// - A write keeps every other line as it was (comments included), then replaces the file
//   at once (a new file renamed over it) under a lock shared by every process of the root,
//   so readers in other processes see the old or the new file, never a part.
// - A bare file name (no folder) lies in the Windows folder, VEMO_ROOT/Windows.
// - Line breaks cannot be part of a value: a value is written up to its first CR or LF
//   (which is what reading it back would give), and a section or key name holding one is
//   refused (ERROR_INVALID_PARAMETER), so no write can add lines of its own to the file.

#include "Platform/Base/WinTypes.h"

// lpAppName NULL: every section name, each terminated, the list ended by a second terminator;
// lpKeyName NULL: every key of the section, the same way. Otherwise the value, or lpDefault
// (NULL meaning "", trailing blanks removed) when the file, section or key is missing.
// Returns the characters copied without the terminator; a value cut to fit returns
// nSize - 1, a list cut to fit nSize - 2 (it still ends in two terminators).
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName);
// The value's leading decimal number (an optional sign, then digits; no digits gives 0);
// nDefault when the key is missing or its value is empty.
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
// Writes "key=value", creating the file and the section when missing (the folder must
// exist: ERROR_PATH_NOT_FOUND; a read-only file is not changed: ERROR_ACCESS_DENIED). lpString NULL deletes the key, lpKeyName NULL deletes the
// section with all its lines. All three NULL: nothing to flush, TRUE.
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);
// The lines "key=value" of a section (comments left out), each terminated, the list ended by a
// second terminator; cut to fit: nSize - 2.
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// Replaces the lines of the section by the given list ("k=v\0k=v\0\0"), making the section
// when missing.
BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
