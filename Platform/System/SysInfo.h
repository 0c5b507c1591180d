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
// The shell's other folder ids and flags, for code that names them (SHGetFolderPathW answers
// E_INVALIDARG for these folders).
#define CSIDL_DESKTOP 0x0000
#define CSIDL_INTERNET 0x0001
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_CONTROLS 0x0003
#define CSIDL_PRINTERS 0x0004
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_SENDTO 0x0009
#define CSIDL_BITBUCKET 0x000a
#define CSIDL_STARTMENU 0x000b
#define CSIDL_MYDOCUMENTS 0x000c
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DRIVES 0x0011
#define CSIDL_NETWORK 0x0012
#define CSIDL_NETHOOD 0x0013
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_COMMON_STARTMENU 0x0016
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_COMMON_STARTUP 0x0018
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019
#define CSIDL_PRINTHOOD 0x001b
#define CSIDL_ALTSTARTUP 0x001d
#define CSIDL_COMMON_ALTSTARTUP 0x001e
#define CSIDL_COMMON_FAVORITES 0x001f
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COOKIES 0x0021
#define CSIDL_HISTORY 0x0022
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_SYSTEMX86 0x0029
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_PROGRAM_FILES_COMMONX86 0x002c
#define CSIDL_COMMON_TEMPLATES 0x002d
#define CSIDL_COMMON_ADMINTOOLS 0x002f
#define CSIDL_ADMINTOOLS 0x0030
#define CSIDL_CONNECTIONS 0x0031
#define CSIDL_COMMON_MUSIC 0x0035
#define CSIDL_COMMON_PICTURES 0x0036
#define CSIDL_COMMON_VIDEO 0x0037
#define CSIDL_RESOURCES 0x0038
#define CSIDL_RESOURCES_LOCALIZED 0x0039
#define CSIDL_COMMON_OEM_LINKS 0x003a
#define CSIDL_CDBURN_AREA 0x003b
#define CSIDL_COMPUTERSNEARME 0x003d
#define CSIDL_FLAG_PER_USER_INIT 0x0800
#define CSIDL_FLAG_NO_ALIAS 0x1000
#define CSIDL_FLAG_DONT_UNEXPAND 0x2000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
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
// The entry `symbol` of the shared library `file` in the folder of the library containing
// `address`, loaded (once, never unloaded) at the first call; null, with the loader's reason in
// `*error`, when it cannot be loaded or has no such entry.
void* EntryOfLibraryBeside(const void* address, const char* file, const char* symbol, std::string* error);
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
