#pragma once
// The add-in's modal dialogs on its own templates: the change-style dialog (148), the
// citation dialog (117) with the record dialog (118), the location dialog (215) and the
// candidate dialog (234).
//
// Contract:
// - Each runs modally on the caller's stack over the active window (DoModal), reads the inputs
//   the caller set and writes its outputs only as the table of each class says; WM_CLOSE and
//   Escape end every one with IDCANCEL.
// - The citation dialog edits the caller's key list, entry map and change word in place; the
//   record dialog works on a copy of the record and hands it back only on IDOK, so a cancelled
//   edit never reaches the caller's map.
// - Message boxes are task-modal; their texts are the module's strings 112 to 115 or the fixed
//   texts of the change-style dialog's checks.
// - Templates and strings come from the module holding this code (ModuleInstance), so the
//   add-in's library and a program linking these dialogs show the same templates.

#include <map>
#include <string>
#include <vector>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/Dialogs/EditCitation.h"
#include "Code/WordLinkX64/Dialogs/SelectCitationDlg.h"
#include "Code/WordLinkX64/Dialogs/SelectLiterDlg.h"
#include "Code/WordLinkX64/ModuleText.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/Controls/RichEdit.h"

namespace wordlink {

// Group boxes of a dialog paint only their frames, so the controls laid into them show.
void FrameGroupBoxes(HWND dialog);
// Centres a window over its owner (over the screen without one).
void CenterOverOwner(HWND window);

// The change-style dialog: the built-in style (mode 1), a style file (mode 2) or a journal's
// style through the submission service (mode 3). m_strCurrentStyle in, m_strResult out.
class CChangeStyleDlg : public CAxDialogImpl<CChangeStyleDlg> {
public:
    enum { IDD = 148 };
    static HINSTANCE GetResourceInstance() { return ModuleInstance(); }

    BEGIN_MSG_MAP(CChangeStyleDlg)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, 0x20D, OnMouse)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_RANGE_HANDLER(256, 258, OnMode)
    COMMAND_ID_HANDLER(260, OnBrowse)
    COMMAND_ID_HANDLER(246, OnChooseJournal)
    END_MSG_MAP()

    HWND m_cbStyle = nullptr;
    int m_nMode = 1;
    std::wstring m_strStyleFile;
    std::wstring m_strJournalStyle;
    HWND m_wndToolTip = nullptr;
    std::wstring m_strResult;
    std::wstring m_strCurrentStyle;

    // The file of the built-in style named by the list's text (DefaultStyle\...).
    static std::wstring BuiltInStyleFile(const std::wstring& entry);

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouse(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    LRESULT OnMode(WORD, WORD, HWND, BOOL&);
    LRESULT OnBrowse(WORD, WORD, HWND, BOOL&);
    LRESULT OnChooseJournal(WORD, WORD, HWND, BOOL&);
    void EnableModeControls(int mode);
    bool m_toolRegistered = false;
};

// The location dialog: the display texts of m_pEntries in key order, the first selected; OK
// or a double click gives the selected entry's key in m_strResult, Cancel empties it.
class CLocationDlg : public CAxDialogImpl<CLocationDlg> {
public:
    enum { IDD = 215 };
    static HINSTANCE GetResourceInstance() { return ModuleInstance(); }

    BEGIN_MSG_MAP(CLocationDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(233, LBN_DBLCLK, OnListDblClk)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    std::wstring m_strResult;
    const std::map<std::wstring, std::wstring>* m_pEntries = nullptr;
    HWND m_list = nullptr;
    std::map<int, std::wstring> m_mapKeys;

    // The list box's horizontal extent: the widest entry plus the font's average width.
    void UpdateHorizontalExtent();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnListDblClk(WORD, WORD, HWND, BOOL&);
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    void TakeSelection();
};

}  // namespace wordlink
