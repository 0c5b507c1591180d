#pragma once
// CNewLiteratureDlg: a new literature record (dialog 227 "新建题录"), filled in the list
// library's record sheet (IMultiLineListViewer) laid out for journal articles and stored in a
// folder of a learning unit.
//
// Contract:
// - The sheet's rows are edited in place; a type chosen in the "文献类型" row is stored in
//   `sStyle` and lays out that type's rows; an edited row writes the record's field(s) its
//   caption names (FieldLabels.h: "刊名" and the other source captions write `sMedia` and
//   `sSource`); a caption the table does not hold writes nothing and is logged.
// - "保存" ends a running edit, refuses a title of blanks ("标题不能为空"), gives a record
//   without DOI the key MD5("title_ticks", in the ANSI code page with its terminating zero) and adds it to the unit and folder; a failure is
//   shown ("新建题录失败。" and the data layer's text) and the dialog stays with what was typed;
//   success ends it with IDOK.
// - "另存为" checks the title the same way, lets the user choose a unit and folder
//   (CSelectFolderDlg, "新建题录") and saves there; a cancelled choice changes nothing.
// - "取消" ends it with IDCANCEL.

#include <memory>
#include <string>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Header/GridView/IMultiLineListViewer.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CNewLiteratureDlg {
public:
    enum { IDD = 227 };

    CNewLiteratureDlg(ISwitchboard& sb, std::wstring user);
    void SetTarget(const std::wstring& vunGuid, const std::wstring& folderGuid) {
        m_vunGuid = vunGuid;
        m_folderGuid = folderGuid;
    }
    INT_PTR DoModal(HWND owner);
    const std::shared_ptr<SLiteratureInfo>& Record() const { return m_record; }
    // The record sheet of the dialog on the screen (null when none is open), for test hosts.
    static IMultiLineListViewer* ShownSheet();

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnSize(int width, int height);
    int OnListNotify(unsigned int row, EMulLineListCtrlNotify kind, const std::wstring& text);
    bool TitleGiven();
    void OnSave();
    void OnSaveAs();

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::wstring m_vunGuid, m_folderGuid;
    std::shared_ptr<SLiteratureInfo> m_record;
    std::shared_ptr<IMultiLineListViewer> m_sheet;
    HWND m_sheetWnd = nullptr;
    SIZE m_margin{};  // of the sheet to the client's right and bottom edges
    HWND m_hWnd = nullptr;
};

}  // namespace citeforge
