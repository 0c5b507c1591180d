#pragma once
// CCompareDlg: two literature records side by side (dialog 231), each in an editable record
// viewer laid out for its own type, with the learning unit of each above it.
//
// Contract:
// - SetPair reads both records (an unreadable one stays empty) before DoModal.
// - Edits set the fields behind the edited row's label (GetFieldLabelTable) and their
//   presence bits; a type change sets `sStyle` and lays the side out again. The masks are
//   cleared when the dialog opens, so a record has changes exactly when a mask is non-zero.
// - "保存" ends a running edit, refuses a title that is empty after removing blanks on either
//   side ("标题不能为空", nothing written), then updates each changed record once
//   (UpdateLiteratureInfo with the marked fields; a failure shows the middle layer's error
//   text and the other is still saved) and ends the dialog with IDOK.
// - "取消" or the close box ends the dialog at once without changes; with changes it asks
//   "是否保存编辑过的题录信息再退出？" and saves on Yes; it ends in every case.

#include <memory>
#include <string>

#include "Code/CiteForge/Dialogs/RecordViewer.h"
#include "Header/Records/LiteratureInfo.h"
#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CCompareDlg {
public:
    enum { IDD = 231 };

    CCompareDlg(ISwitchboard& sb, std::wstring user);
    void SetPair(const std::wstring& leftVun, const std::wstring& leftGuid, const std::wstring& rightVun,
                 const std::wstring& rightGuid);
    INT_PTR DoModal(HWND owner);

    int OnLeftNotify(int row, int kind, const std::wstring& text) { return OnNotify(0, row, kind, text); }
    int OnRightNotify(int row, int kind, const std::wstring& text) { return OnNotify(1, row, kind, text); }
    // Writes an edited cell of a side (0 left, 1 right) into that side's record.

    const SLiteratureInfo& Record(int side) const { return *m_side[side].record; }

private:
    struct SSide {
        std::wstring vun;
        std::wstring guid;
        std::shared_ptr<SLiteratureInfo> record = std::make_shared<SLiteratureInfo>();
        CRecordViewer viewer;
    };

    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    int OnNotify(int side, int row, int kind, const std::wstring& text);
    bool HasChanges(int side) const;
    // false when an empty title refused the save (the dialog stays open).
    bool Save();
    void OnCancel();

    ISwitchboard& m_sb;
    std::wstring m_user;
    HWND m_hWnd = nullptr;
    SSide m_side[2];
};

}  // namespace citeforge
