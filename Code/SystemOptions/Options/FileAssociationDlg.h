#pragma once
// The file association page (40205): which of six file types the shell opens with this
// program — the learning-unit file ".vun" (no check box: it keeps the state it was read with),
// ".pdf" (1015) and the reader's own family ".dov", ".dovx", ".dovp", ".dove" (1016-1019, all
// four together 1020). "全  选" and "默  认" tick every box, "全不选" none. Apply (of a changed
// page) writes every row ticked and removes every other (FileTypes.h), then reports
// SYSOPT_FILE_ASSOCIATION.

#include <array>

#include "Code/SystemOptions/Options/FileTypes.h"
#include "Code/SystemOptions/Options/SetPage.h"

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
