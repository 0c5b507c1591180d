#pragma once
// CSelectLiterDlg: the places of the user's units that hold one citation's record (template
// 234), one owner-drawn row each with the folder path and the reference's preview, every row
// as tall as the tallest wrapped text needs and never below 50 pixels.
//
// Contract:
// - The caller fills m_vecCandidates before DoModal; the dialog reads only the two texts.
// - After IDOK m_nSelected is the selected row, -1 without one (the caller then takes the
//   first candidate); after IDCANCEL the caller keeps the citation's own record.
// - The list (255) is subclassed by CMultiLineListViewCtrl: the dialog reflects the owner-draw
//   notices to it; its header is disabled, so the columns keep their widths.
// - A double click on the dialog itself does nothing. User-interface thread only.

#include <vector>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/Controls/MultiLineListViewCtrl.h"
#include "Code/WordLinkX64/ModuleText.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/Reflection.h"

namespace wordlink {

class CSelectLiterDlg : public CAxDialogImpl<CSelectLiterDlg> {
public:
    enum { IDD = 234 };
    static constexpr int kListId = 255;
    static constexpr int kMinRowHeight = 50;
    static HINSTANCE GetResourceInstance() { return ModuleInstance(); }

    BEGIN_MSG_MAP(CSelectLiterDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
        COMMAND_HANDLER(IDOK, BN_CLICKED, OnOK)
        COMMAND_HANDLER(IDCANCEL, BN_CLICKED, OnCancel)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    std::vector<SCandidateLiterature> m_vecCandidates;
    int m_nSelected = -1;

    // The rows' height for the candidates: the tallest wrapped path (in W / 3 - 16) or preview
    // (in W - W / 3 - 4) plus 16, at least 50; W the list's window width.
    int MeasureRowHeight();
    CMultiLineListViewCtrl& List() { return m_list; }

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);

    CMultiLineListViewCtrl m_list;
};

}  // namespace wordlink
