#pragma once
// CSelectCitationDlg: the records of one in-text citation (template 117), one row each with
// author, year and title, in the citation's order; "修改" opens the record editor for the one
// selected row, "删除" removes the selected rows after asking.
//
// Contract:
// - The caller sets the three pointers (citation map, identifier list, change count) before
//   DoModal and owns them; deletions and accepted edits go into them at once.
// - The change count is 0 when the dialog opens and rises with each 修改 of one row (by 1) and
//   each 删除 of selected rows (by 2), also one that was cancelled or found nothing; the caller
//   reads only whether it is 0.
// - An edit reaches the map only after the editor's OK: the editor works on a copy, whose
//   pointer then replaces the entry's record, and the entry is locked and marked changed.
// - Message boxes are task-modal without an owner, with the module's strings 112 to 115.
// - User-interface thread only.

#include <map>
#include <string>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/ModuleText.h"
#include "Platform/Controls/AxHost.h"

namespace wordlink {

class CSelectCitationDlg : public CAxDialogImpl<CSelectCitationDlg> {
public:
    enum { IDD = 117 };
    static constexpr int kListId = 249;
    static HINSTANCE GetResourceInstance() { return ModuleInstance(); }

    BEGIN_MSG_MAP(CSelectCitationDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_HANDLER(3, BN_CLICKED, OnModify)
        COMMAND_HANDLER(4, BN_CLICKED, OnDelete)
        COMMAND_HANDLER(IDOK, BN_CLICKED, OnEnd)
        COMMAND_HANDLER(IDCANCEL, BN_CLICKED, OnEnd)
    END_MSG_MAP()

    CitationEntries* m_pRecords = nullptr;
    CitationKeys* m_pCitationIds = nullptr;
    int* m_pChangeCount = nullptr;
    std::map<int, std::wstring> m_mapRows;  // row key (1-based) -> record identifier

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnModify(WORD, WORD, HWND, BOOL&);
    LRESULT OnDelete(WORD, WORD, HWND, BOOL&);
    LRESULT OnEnd(WORD, WORD id, HWND, BOOL&);
    void ShowRow(int item, const SLiteratureInfo& record);
    void CountChange(int by) {
        if (m_pChangeCount) *m_pChangeCount += by;
    }
};

}  // namespace wordlink
