#pragma once
// Known folders, modules, environment, user and machine names, debugger output.
//
// Paths handed out are Linux paths ("/" separators, absolute). The known folders live below
// VEMO_ROOT and exist once asked for:
//   CSIDL_COMMON_DOCUMENTS  VEMO_ROOT/Documents
//   CSIDL_COMMON_APPDATA    VEMO_ROOT/ProgramData
//   CSIDL_PERSONAL          VEMO_ROOT/User/Documents
//   CSIDL_DESKTOPDIRECTORY  VEMO_ROOT/User/Desktop
//   CSIDL_APPDATA           VEMO_ROOT/User/AppData/Roaming
//   CSIDL_LOCAL_APPDATA     VEMO_ROOT/User/AppData/Local
//   CSIDL_PROGRAM_FILES_COMMON  VEMO_ROOT/Program Files/Common Files
// An HMODULE is the load address of a program or shared library.

#include <string>

#include "Platform/Base/WinTypes.h"

#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_PROGRAM_FILES_COMMON 0x002b
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

struct HWND__;

// S_OK and the folder (at most MAX_PATH characters with the terminator); E_INVALIDARG for a
// folder not listed above.
HRESULT SHGetFolderPathW(HWND__* owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
BOOL SHGetSpecialFolderPathW(HWND__* owner, LPWSTR path, int csidl, BOOL create);

// module null: the program. Returns the characters copied; a buffer too small gets the cut,
// terminated path, the result `size` and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// name null: the program; otherwise a loaded module by its file name ("libX.so", "X.so" or "X").
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, `moduleName` is an address inside the module.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);

// %NAME% from the environment (names in any case; unknown names stay as written). APPDATA,
// LOCALAPPDATA, ALLUSERSPROFILE, PROGRAMDATA, USERPROFILE, PUBLIC, TEMP and TMP, when the
// process environment does not set them, are the root's folders: User/AppData/Roaming,
// User/AppData/Local, ProgramData (twice), User, the root itself (whose Documents is the common
// documents folder) and User/AppData/Local/Temp (twice). Returns the characters needed including the terminator.
DWORD ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD size);
// Returns the characters copied, or the size needed with the terminator when `size` is too
// small; 0 and ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// value null removes the variable.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);

// *size: in, the buffer's characters; out, the characters with the terminator (or the size
// needed, with ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// *size: out, the characters without the terminator (or the size needed, with
// ERROR_BUFFER_OVERFLOW).
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

DWORD GetCurrentProcessId();

// Written to stderr when VEMO_DEBUG_OUTPUT is set, else dropped.
void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);

// TMP, TEMP or /tmp, with a trailing "/". Returns the characters copied, or the size needed
// with the terminator.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);

namespace vemo::platform {

// Path of the program or shared library containing `address` (empty when none).
std::wstring ModuleOfAddress(const void* address);
HMODULE ModuleHandleOfAddress(const void* address);
// Path of the running program and its folder (no trailing separator).
std::wstring ExecutablePath();
std::wstring ExecutableDir();
// A known folder of the list above (created), or empty for an unknown CSIDL.
std::wstring KnownFolder(int csidl);
// ExpandEnvironmentStringsW as a string.
std::wstring ExpandEnvironment(const std::wstring& text);
// An environment variable as the layer sees it (any case; the root's folders for the Windows
// variables above); false when unset.
bool GetEnvironment(const std::wstring& name, std::wstring& value);

}  // namespace vemo::platform
