#pragma once
// Code-page conversions between wide text and byte encodings, with the platform's return-value
// rules. The ANSI code page (CP_ACP) is UTF-8 unless the environment variable
// VEMO_ANSI_CODEPAGE names another one (for example 936); the OEM code page equals it.
// Code other than the layer converts through the helpers in vemo::text below.

#include <string>
#include <string_view>

#include "Platform/Base/WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

// srcBytes -1: src is terminated and the terminator is converted (and counted) too.
// dstChars 0: returns the size needed. A buffer too small gives 0 and
// ERROR_INSUFFICIENT_BUFFER (what fits is written). Invalid input becomes U+FFFD, or fails
// with ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstChars);

// Characters the code page cannot hold become defaultChar (or "?") and set *usedDefaultChar;
// for UTF-8 both must be null. Same size rules as above.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);

namespace vemo::text {

// The ANSI code page in effect (VEMO_ANSI_CODEPAGE, read on every call; default 65001).
UINT AnsiCodePage();

// Text of the ANSI code page to wide and back (invalid bytes become U+FFFD, characters the
// code page lacks become '?').
std::wstring AnsiToWide(std::string_view s);
std::string WideToAnsi(std::wstring_view s);

// Bytes of any code page (CP_ACP, CP_UTF8, 936, 54936, 1252, ...) to wide text. Invalid bytes
// become U+FFFD; *valid (when given) tells whether there were none.
std::wstring ConvertCodePage(std::string_view bytes, UINT fromCodePage, bool* valid = nullptr);

// Wide text to a code page; *lossless (when given) tells whether every character was kept.
std::string ConvertToCodePage(std::wstring_view text, UINT toCodePage, bool* lossless = nullptr);

}  // namespace vemo::text
