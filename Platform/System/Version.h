#pragma once
// Version resources: GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW over the
// VS_VERSIONINFO block of a PE file made by another program (its resource section, type
// RT_VERSION). Our own modules carry no version resource. The block's texts are UTF-16 in the
// file; VerQueryValueW hands out wide texts converted into the caller's block, which
// GetFileVersionInfoSizeW sizes for that. A file that is no PE file, is cut inside its headers
// or resources, or has no version resource fails with ERROR_RESOURCE_TYPE_NOT_FOUND.

#include "Platform/Base/WinTypes.h"

#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// "\" (VS_FIXEDFILEINFO), "\VarFileInfo\Translation" (WORD pairs) or
// "\StringFileInfo\<lang><cp>\<name>" (a wide text; the length in characters with the
// terminator). FALSE when the block has no such value.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
