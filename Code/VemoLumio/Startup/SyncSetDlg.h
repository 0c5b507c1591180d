#pragma once
// CSyncSetDlg: the sync-path dialog (dialog 211, "Vemo Lumio3.3数据同步路径设置"), shown by
// the entry when the data folder cannot be made. The user picks another folder ("更换目录",
// the platform's folder browser) and confirms it ("确定"); a changed path is applied by
// ApplySyncPathChange before the dialog ends.
//
// Contract:
// - DoModal answers 1 when a usable path was confirmed, 2 when the user chose to leave
//   without one. Enter does nothing.
// - A chosen folder that is the current one in other letters changes nothing; one that
//   already holds "vunlibrary" is taken only when the user does not answer No.
// - "确定" and the close box create the path with its parents; a path that cannot be made
//   (a file of that name, no right to create it) or whose data folder cannot be made is
//   reported and the dialog stays.
// - ApplySyncPathChange (only when the path changed) moves the data as MoveSyncData does
//   (Common/Settings/SyncPathMove.h): the data server stopped first (asked to end, then its
//   mutex "Global\RecordVault.exe" must be gone), data below the new path adopted, else the
//   old "vunlibrary" and the users' folders copied; any copy that fails (or a server that does
//   not stop, or a new path inside the old one) keeps the old path, says so and answers false;
//   without data below either, the user decides. Taking the new path writes SyncroSet.ini and
//   "my.ini" (TakeSyncPath); a "my.ini" that cannot be written is reported and the change fails.

#include <functional>
#include <string>

#include "Platform/Windows.h"

class CSyncSetDlg {
public:
    enum { IDD = 211, kIdPath = 1031, kIdBrowse = 1032, kIdOk = 1030 };

    CSyncSetDlg();
    INT_PTR DoModal(HWND owner);
    bool ApplySyncPathChange();

    // Stops the data server before its files are copied; true when it no longer runs. The
    // program's own by default (tests give theirs).
    std::function<bool()> stopDataServer;

    const std::wstring& CurrentPath() const { return m_current; }

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnBrowse();
    void OnOk();
    void OnClose();
    // Creates the path with its parents; true when it and its data folder exist.
    bool MakePath(bool* pathExists);
    void ShowPath();

    HWND m_hWnd = nullptr;
    std::wstring m_current;
    std::wstring m_start;
    int m_changed = 0;
};
