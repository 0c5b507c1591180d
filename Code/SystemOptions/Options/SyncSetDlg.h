#pragma once
// The data sync path page (40209): shows where the local data lives, lets the user pick
// another folder and, on Apply, moves the data there the one way every dialog does
// (Common/Settings/SyncPathMove.h): the data server, CloudGate and the download service are
// stopped first, data already in the new folder is adopted (after the user agreed when
// picking it), else the data library and the users' folders are copied. A move that cannot be
// completed keeps the old path, stores nothing and restarts nothing. A completed one stores
// the path and "my.ini", tells the user the program restarts, closes the options dialog
// (WM_CLOSE to the owner) and reports SYSOPT_SYNC_PATH.

#include <string>

#include "Code/SystemOptions/Options/SetPage.h"

// (In the library's namespace: the main program has a start-up dialog of the same name in the
// same process.)
namespace inspector {

class CSyncSetDlg : public CSetPage<CSyncSetDlg> {
public:
    enum { IDD = 104 };
    HWND Create(HWND parent) override {
        m_owner = parent;
        return CSetPage<CSyncSetDlg>::Create(parent);
    }
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CSyncSetDlg)
        COMMAND_HANDLER(1029, BN_CLICKED, OnChoose)
        COMMAND_HANDLER(1030, BN_CLICKED, OnOpenFolder)
        CHAIN_MSG_MAP(CSetPage<CSyncSetDlg>)
    END_MSG_MAP()

private:
    LRESULT OnChoose(WORD, WORD, HWND, BOOL&);
    LRESULT OnOpenFolder(WORD, WORD, HWND, BOOL&);
    void ShowPath();

    std::wstring m_current;  // shown in 1028; ends with a backslash
    std::wstring m_loaded;   // the stored path when the page was made
    HWND m_owner = nullptr;
};

}  // namespace inspector
