#pragma once
// File-type icons and names of the shell (SHGetFileInfoW): the content type of a name's
// extension from the shared MIME database, its icon from the installed icon theme (PNG at 16
// and 32 pixels), a generic document or folder icon otherwise. No file is needed with
// SHGFI_USEFILEATTRIBUTES; icons are cached per type and size, and the system image lists
// (small and large) gather them for SHGFI_SYSICONINDEX. Works without a display.

#include "Platform/Gdi/ImageList.h"

typedef struct _SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
} SHFILEINFOW;

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_SHELLICONSIZE 0x000000004
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_SYSICONINDEX 0x000004000

// With SHGFI_SYSICONINDEX the result is the system image list (small with SHGFI_SMALLICON)
// and iIcon the index in it; otherwise nonzero on success. SHGFI_ICON gives a new icon the
// caller destroys. Without SHGFI_USEFILEATTRIBUTES the path must exist (0 otherwise); with it,
// FILE_ATTRIBUTE_DIRECTORY in `attributes` means a folder. Type names are the MIME
// database's ("PDF document"), "File folder" for folders, "<EXT> File" for unknown
// extensions.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
