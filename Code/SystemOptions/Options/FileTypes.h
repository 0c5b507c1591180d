#pragma once
// The six file types of the file association page and their rows in the registry, which the
// page and the installer's registration (tools/FileType.cpp) write.
//
// A row E with ProgID P ("Lumio" + E) is written as HKCR\P (default P), P\DefaultIcon
// ("X,n": n = r + 1 when the program X holds an icon at position r, else 0),
// P\shell\open\command ("\"X\" -o \"%1\""), HKCR\E (default P) and
// HKCU\...\Explorer\FileExts\E "Progid" P. It is associated when HKCR\E names P (in any
// letter case) and HKCR\P exists. Removing it deletes HKCR\P with everything below, and clears
// HKCR\E's default and FileExts\E "Progid" where they still name P (another program's type
// there is left alone).
//
// X is the path of the program the page runs in (AssociateFileType), or the one the installer
// names (AssociateFileTypeWith).
//
// The desktop reads none of these keys: after each row is written or removed, the row is
// carried to the freedesktop places (Platform/System/DesktopTypes.h), so that the program's
// desktop entry is the default application of the row's MIME type ("application/pdf", the
// unit file's own "application/x-lumio-vun", ...) while the row is associated, and no longer
// once it is removed.

#include <string>

#include "Header/SystemOptions/ISysOption.h"
#include "Platform/System/Registry.h"

// The six rows in order: extension, ProgID and check box (0: none).
struct SAssociationRow {
    const wchar_t* extension;
    const wchar_t* progId;
    int checkBox;
};
INSPECTOR_API extern const SAssociationRow kAssociationRows[6];

INSPECTOR_API BOOL IsFileTypeAssociated(int row);
INSPECTOR_API void AssociateFileType(int row);
// The row written for the program at `program` (AssociateFileType: the running program's path),
// as the installer registers the unit file for the main program; false when the desktop's
// places could not be written.
INSPECTOR_API bool AssociateFileTypeWith(int row, const std::wstring& program);
INSPECTOR_API BOOL SetExplorerProgId(int row);
// Removes the row: its ProgID's key tree and the values that still name the ProgID.
INSPECTOR_API void RemoveFileType(int row);
INSPECTOR_API LSTATUS DeleteRegKeyTree(HKEY root, const std::wstring& name);
