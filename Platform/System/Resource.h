#pragma once
// Resources of a module: data built into a program or shared library, found by type and id
// (FindResourceW, LoadResource, LockResource, SizeofResource). A module's resources are
// registered by code generated at build time (vemo_add_resources in cmake/VemoBuild.cmake)
// when the module is loaded.

#include <stddef.h>

#include "Platform/Base/WinTypes.h"

typedef struct HRSRC__* HRSRC;
typedef HANDLE HGLOBAL;

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#endif

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// module null: the program. `name` is an id (MAKEINTRESOURCEW) or a text, `type` a text such
// as L"ZIP" (compared without case). Null with ERROR_RESOURCE_TYPE_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND when the module has none.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data; it stays valid while the module is loaded.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Nothing to release; FALSE as on Windows.
BOOL FreeResource(HGLOBAL data);

namespace vemo::platform {

// Adds a resource to the module that holds `data`, or to the program for data outside every
// module (the generated registrations call it; tests may too). A later registration of the same module, type and name replaces the earlier one.
void RegisterResource(const void* data, size_t size, const wchar_t* type, const wchar_t* name);
void RegisterResource(const void* data, size_t size, const wchar_t* type, WORD id);

}  // namespace vemo::platform
