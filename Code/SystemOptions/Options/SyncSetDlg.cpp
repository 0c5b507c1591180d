// The data sync path page: 1028 the path (display only), 1029 "更换目录", 1030 "打开文件夹".
#include "Code/SystemOptions/Options/SyncSetDlg.h"

#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/Settings/SyncPathMove.h"
#include "Header/SystemOptions/ChooseFolder.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/NoCase.h"

namespace {

constexpr wchar_t kCaption[] = L"更换数据同步路径";
constexpr wchar_t kRestart[] = L"您更换了数据同步路径，将重启Vemo Lumio。";

}  // namespace

namespace inspector {

void CSyncSetDlg::LoadValues() {
    m_current = m_loaded = ReadSyncPath();
    ShowPath();
    EnableWindow(GetDlgItem(m_hWnd, 1028), FALSE);
}

void CSyncSetDlg::ShowPath() {
    // The path as the user reads it: one separator throughout, "\" after a drive letter and
    // "/" in a Linux folder (the stored form joins its parts with "\" whatever the folder
    // above them uses).
    std::wstring shown = m_current;
    const wchar_t separator = vemo::platform::HasDriveLetter(shown) ? L'\\' : L'/';
    for (wchar_t& c : shown)
        if (vemo::platform::IsPathSeparator(c)) c = separator;
    SetDlgItemTextW(m_hWnd, 1028, shown.c_str());
}

LRESULT CSyncSetDlg::OnChoose(WORD, WORD, HWND, BOOL&) {
    // The last folder picked on this page, for the whole process.
    static std::wstring lastPicked;
    std::wstring folder = ChooseFolder(GetActiveWindow(), lastPicked);
    if (folder.empty()) return 0;
    lastPicked = folder;
    while (!folder.empty() && vemo::platform::IsPathSeparator(folder.back())) folder.pop_back();
    folder += L'\\';
    if (vemo::text::EqualsNoCase(folder, m_current)) return 0;
    if (PathIsDirectoryW((folder + L"vunlibrary").c_str()) &&
        MessageBoxW(m_owner,
                    L"当前选择的路径下已经存在学习单元数据，是否继续？\r\n是：使用该路径下的学习单元数据；\r\n否：请重新选择路径。",
                    kCaption, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return 0;
    m_current = folder;
    ShowPath();
    MarkChanged();
    return 0;
}

LRESULT CSyncSetDlg::OnOpenFolder(WORD, WORD, HWND, BOOL&) {
    if (m_current.empty()) {
        MessageBoxW(nullptr, L"路径不存在", L"提示", MB_OK | MB_TASKMODAL);
        return 0;
    }
    ShellExecuteW(nullptr, L"open", L"explorer.exe", m_current.c_str(), nullptr, SW_SHOWNORMAL);
    return 0;
}

BOOL CSyncSetDlg::Apply() {
    if (!m_dirty) return TRUE;
    m_dirty = 0;
    // The programs working on the old data are stopped before anything is read or taken, so
    // that no copy is inconsistent and nothing is written into the old folder afterwards;
    // they start again on the new path when they are next needed.
    std::wstring error;
    const ESyncMove moved = MoveSyncData(m_loaded, m_current, [] { return StopDataServices(); }, error);
    if (moved == ESyncMove::Failed || !TakeSyncPath(m_loaded, m_current)) {
        if (error.empty()) error = L"数据服务配置文件无法写入";
        MessageBoxW(m_owner, vemo::text::FormatW(L"更换数据同步路径失败。%s", error.c_str()).c_str(), kCaption,
                    MB_OK | MB_ICONINFORMATION);
        m_current = m_loaded;
        ShowPath();
        return TRUE;
    }
    CXLOG_MSG(L"the data sync path moved from %s to %s", m_loaded.c_str(), m_current.c_str());
    MessageBoxW(m_owner, kRestart, kCaption, MB_OK | MB_ICONINFORMATION);
    m_loaded = m_current;
    if (m_owner) PostMessageW(m_owner, WM_CLOSE, 0, 0);
    Notify(SYSOPT_SYNC_PATH);
    return TRUE;
}

}  // namespace inspector
