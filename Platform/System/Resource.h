#pragma once
// Resources of a module: data built into a program or shared library, found by type and id
// (FindResourceW, LoadResource, LockResource, SizeofResource), and modules opened only for
// their resources.
//
// A module's resources are those of its ".vemo_rsrc" section, which vemo_add_resources
// (cmake/VemoBuild.cmake) compiles from a resource description into the module's file; the
// section is read from the file as data, on the first lookup in that module, never by running
// the module's code. Resources may also be registered at run time (RegisterResource; the zip
// resources of vemo_add_zip_resource register themselves when their module is loaded);
// those are found before the section's.
//
// LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE or LOAD_LIBRARY_AS_IMAGE_RESOURCE opens any
// module file for its resources without loading it. LoadLibraryW loads a module's code, but
// maps a module that exports no functions and holds resources (a resource pack) as data too,
// so that a pack cannot make the process run its code.

#include <stddef.h>

#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/System/Error.h"

typedef struct HRSRC__* HRSRC;
typedef HANDLE HGLOBAL;

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#endif

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

#define LANG_NEUTRAL 0x00
#define SUBLANG_NEUTRAL 0x00

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L

// Opens a module by path (a bare file name is looked for beside the program first). NULL with ERROR_MOD_NOT_FOUND for a missing file,
// ERROR_BAD_EXE_FORMAT for a file that is no module (or, without the data flags, one that
// cannot be loaded).
// A name whose last part has no extension that names no file is tried with ".so" added, as
// Windows adds ".dll".
// A module that exports "DllMain" (BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)) has it
// called with its handle and DLL_PROCESS_ATTACH when it is first loaded (FALSE refuses the
// load: null with ERROR_DLL_INIT_FAILED) and with DLL_PROCESS_DETACH when its last FreeLibrary
// unloads it.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif
HMODULE LoadLibraryW(LPCWSTR fileName);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);

// A function of a module loaded with LoadLibraryW, by name or by ordinal (MAKEINTRESOURCEA(n),
// a value below 0x10000): a module exports ordinal n as the C symbol "vemo_ordinal_<n>" (n in
// decimal; VEMO_ORDINAL_EXPORT declares one). Null with ERROR_PROC_NOT_FOUND when the module
// has no such function, ERROR_INVALID_HANDLE for a module opened as data or not loaded.
typedef INT_PTR(WINAPI* FARPROC)();
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#define VEMO_ORDINAL_EXPORT(n) extern "C" __attribute__((visibility("default"))) auto vemo_ordinal_##n
#ifndef ERROR_PROC_NOT_FOUND
#define ERROR_PROC_NOT_FOUND 127L
#endif

// module null: the program. `name` is an id (MAKEINTRESOURCEW) or a text ("#123" is id
// 123), `type` an RT_ id or a text such as L"png" (compared without case). Null with
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND when the module has none,
// ERROR_RESOURCE_DATA_NOT_FOUND when it has no resources at all (no section, a damaged one),
// ERROR_BAD_EXE_FORMAT when its file is no module. FindResourceW takes the first language.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// language 0 (LANG_NEUTRAL): any.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The resource's data; it stays valid while the process runs.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Nothing to release; FALSE as on Windows.
BOOL FreeResource(HGLOBAL data);

typedef BOOL(CALLBACK* ENUMRESTYPEPROCW)(HMODULE module, LPWSTR type, LONG_PTR param);
typedef BOOL(CALLBACK* ENUMRESNAMEPROCW)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);
// Calls back once per type (or per name of the type) until the callback answers FALSE.
// FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND (or ERROR_RESOURCE_DATA_NOT_FOUND) when there is
// none.
BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW proc, LONG_PTR param);
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param);

// The string `id` of the module's string table (blocks of 16). Copies at most size - 1
// characters and a terminator, and returns the characters copied; with size 0, *buffer
// receives a pointer to the read-only string (not terminated) and the result is its length.
// 0 when there is no such string.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

namespace vemo::platform {

// Adds a resource to the module that holds `data`, or to the program for data outside every
// module (the generated registrations call it; tests may too). A later registration of the
// same module, type and name replaces the earlier one.
void RegisterResource(const void* data, size_t size, const wchar_t* type, const wchar_t* name);
void RegisterResource(const void* data, size_t size, const wchar_t* type, WORD id);

// Every resource of a module: type and name as "#<id>" or their text (upper case).
struct ResourceInfo {
    std::wstring type;
    std::wstring name;
    WORD language = 0;
    DWORD size = 0;
    HRSRC handle = nullptr;
};
// False with the error FindResourceW would give for a module without resources.
bool ListResources(HMODULE module, std::vector<ResourceInfo>& out);

// The bytes of a "res://<module>/<id>" address (an RT_HTML page) or
// "res://<module>/<type>/<id>" (type a number or a name). The module is the program (by its
// name, with or without ".exe"), a module loaded in the process, or a module file beside the
// program, opened as data. False when there is no such resource.
bool ReadResourceUrl(const std::wstring& url, std::vector<unsigned char>& bytes);

}  // namespace vemo::platform
