#pragma once
// CEditCitation: the record editor of an in-text citation (template 118). The record's type is
// picked in the drop-down list 251, its fields are the rows of the field grid that takes the
// place of control 250: column 0 the field's label, column 1 its value. Which rows a type
// shows, in which order and under which labels is one table per type (BuildFieldRows); the
// label alone names the record's field a row edits (FieldOfLabel), and the last row, "语言",
// edits the record's language through the language table.
//
// Contract:
// - SetLiterature takes a copy of the caller's record before DoModal; every committed cell, a
//   language pick and a type change go into that copy at once; GetLiterature hands the copy
//   back. The caller's own record is never touched, so Cancel leaves it as it was.
// - OK first commits an open in-place editor, then ends with IDOK; Cancel (or Escape) drops an
//   open editor and ends with IDCANCEL.
// - A record type outside 1..11 selects 通用 and shows the base rows and the language row;
//   sStyle keeps its text until the user picks a type.
// - Values are what the grid accepted (its checks by label); a label outside the table changes
//   nothing. No text of the record is ever used as a format.
// - User-interface thread only; the dialog lives on the caller's stack for one DoModal.

#include <map>
#include <memory>
#include <string>

#include "Code/WordLinkX64/Controls/MultiLineListView.h"
#include "Code/WordLinkX64/ModuleText.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Controls/AxHost.h"

namespace wordlink {

class CEditCitation : public CAxDialogImpl<CEditCitation> {
public:
    enum { IDD = 118 };
    static constexpr int kTypeListId = 251;
    static constexpr int kGridId = 250;
    static HINSTANCE GetResourceInstance() { return ModuleInstance(); }

    CEditCitation();

    // Takes a copy of the record (an empty pointer: an empty record).
    void SetLiterature(const std::shared_ptr<SLiteratureInfo>& record);
    void SetLiterature(const SLiteratureInfo& record);
    // Hands the dialog's record back (the copy, as edited).
    void GetLiterature(std::shared_ptr<SLiteratureInfo>& record) const { record = m_pLiterature; }
    void GetLiterature(SLiteratureInfo& record) const { record = *m_pLiterature; }

    // The record field a row label names; null for a label outside the table.
    static std::wstring SLiteratureInfo::*FieldOfLabel(const std::wstring& label);
    // The type code shown at a position of the type list (0 outside 0..10).
    int CodeAtPosition(int position) const;

    CMultiLineListView& Grid() { return m_list; }

    BEGIN_MSG_MAP(CEditCitation)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WMU_CELLEDIT, OnCellEdit)
        MESSAGE_HANDLER(WMU_CELLSELCHANGE, OnCellSelChange)
        MESSAGE_HANDLER(WM_MOVE, OnMove)
        COMMAND_HANDLER(kTypeListId, CBN_SELCHANGE, OnTypeChange)
        COMMAND_ID_HANDLER(IDOK, OnOK)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    // Rebuilds all rows from the record for a type code (public for the benchmark and tests).
    void BuildFieldRows(int code);

private:
    void FillTypeList();
    void SelectRecordType();

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCellEdit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCellSelChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTypeChange(WORD, WORD, HWND, BOOL&);
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);

    CMultiLineListView m_list;
    std::map<int, std::wstring> m_mapTypeName;  // type code -> display name
    std::map<int, int> m_mapPos;                // list position -> type code
    std::shared_ptr<SLiteratureInfo> m_pLiterature;
};

}  // namespace wordlink
