#pragma once
// The file association page (40205): which of six file types the shell opens with this
// program — the learning-unit file ".vun" (no check box: it keeps the state it was read with),
// ".pdf" (1015) and the reader's own family ".dov", ".dovx", ".dovp", ".dove" (1016-1019, all
// four together 1020). "全  选" and "默  认" tick every box, "全不选" none. Apply (of a changed
// page) writes every row ticked and removes every other, then reports SYSOPT_FILE_ASSOCIATION.
//
// A row E with ProgID P ("Lumio" + E) is written as HKCR\P (default P), P\DefaultIcon
// ("X,n": n = r + 1 when the program X holds an icon at position r, else 0),
// P\shell\open\command ("\"X\" -o \"%1\"", X the running program's own path), HKCR\E (default P)
// and HKCU\...\Explorer\FileExts\E "Progid" P. It is associated when HKCR\E names P (in any
// letter case) and HKCR\P exists. Removing it deletes HKCR\P with everything below, and clears
// HKCR\E's default and FileExts\E "Progid" where they still name P (another program's type
// there is left alone).
//
// The desktop reads none of these keys: after each row is written or removed, the row is
// carried to the freedesktop places (Platform/System/DesktopTypes.h), so that the program's
// desktop entry is the default application of the row's MIME type ("application/pdf", the
// unit file's own "application/x-lumio-vun", ...) while the row is associated, and no longer
// once it is removed.

#include <array>

#include "Code/SystemOptions/Options/SetPage.h"

// The six rows in order: extension, ProgID and check box (0: none).
struct SAssociationRow {
    const wchar_t* extension;
    const wchar_t* progId;
    int checkBox;
};
INSPECTOR_API extern const SAssociationRow kAssociationRows[6];

INSPECTOR_API BOOL IsFileTypeAssociated(int row);
INSPECTOR_API void AssociateFileType(int row);
INSPECTOR_API BOOL SetExplorerProgId(int row);
// Removes the row: its ProgID's key tree and the values that still name the ProgID.
INSPECTOR_API void RemoveFileType(int row);
INSPECTOR_API LSTATUS DeleteRegKeyTree(HKEY root, const std::wstring& name);

class CFileAssociationDlg : public CSetPage<CFileAssociationDlg> {
public:
    enum { IDD = 221 };
    void LoadValues();
    BOOL Apply() override;
    void ApplyAssociations();
    void UpdateGroupCheck();

    BEGIN_MSG_MAP(CFileAssociationDlg)
        COMMAND_RANGE_HANDLER(1015, 1023, OnClicked)
        CHAIN_MSG_MAP(CSetPage<CFileAssociationDlg>)
    END_MSG_MAP()

private:
    LRESULT OnClicked(WORD, WORD id, HWND, BOOL&);
    void SetRows(int first, bool on);

    std::array<int, 6> m_associated{};
    int m_family = 0;
};
