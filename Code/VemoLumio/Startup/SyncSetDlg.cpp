/*
 * Lets the user pick a new sync folder and, when the dialog is confirmed or closed, either applies
 * it or says why it cannot. Messages reach the object through DialogProc; OnBrowse only edits
 * m_current and m_changed, and the stored path is left alone until OnOk or OnClose has run
 * MakePath and then ApplySyncPathChange. m_start keeps the path read at opening, so a refused
 * change can fall back to it.
 */
#include "Code/VemoLumio/Startup/SyncSetDlg.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Startup/Companions.h"
#include "Code/VemoLumio/Startup/DialogObject.h"
#include "Code/VemoLumio/Startup/SyncPath.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Settings/SyncPathMove.h"
#include "Common/Log/CxLog.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/NoCase.h"

namespace {

constexpr wchar_t kChangeCaption[] = L"更换数据同步路径";
constexpr wchar_t kRestart[] = L"您更换了数据同步路径，将重启Vemo Lumio。";
// Thirty seconds, handed to TerminateProcessByName; the poll for the mutex after it can add about
// five more (100 times 50 ms).
constexpr DWORD kServerStopMs = 30000;

// The folder chosen last in this process; the browser opens on it.
std::wstring& LastChosen() {
    // Static because OnBrowse passes a pointer into this string to the folder browser, which reads
    // it while it opens.
    static std::wstring folder;
    return folder;
}

// One character is left in any case. "D:\" becomes "D:", and callers add their own single
// backslash again.
std::wstring WithoutTrailingSeparators(std::wstring s) {
    while (s.size() > 1 && vemo::platform::IsPathSeparator(s.back())) s.pop_back();
    return s;
}

bool IsFolder(const std::wstring& path) { return PathIsDirectoryW(path.c_str()) != FALSE; }

int Box(HWND owner, const std::wstring& text, const wchar_t* caption, UINT flags) {
    return CGlobalRes::Instance().MessageBox(owner, text.c_str(), caption, flags);
}

int CALLBACK BrowseCallback(HWND h, UINT message, LPARAM, LPARAM data) {
    // The selection can be set only once the browser's window exists. TRUE says that data is a
    // path string, not an item list; data is 0 on the first browse, which leaves the browser's own
    // start folder.
    if (message == BFFM_INITIALIZED && data) SendMessageW(h, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

// Asks the data server to end and waits until its single-instance mutex is gone.
bool StopProgramDataServer() {
    // Without the mutex no server runs, so there is nothing to end or to wait for.
    if (!NamedMutexExists(L"Global\\RecordVault.exe")) return true;
    CGlobalRes::Instance().TerminateProcessByName(L"RecordVault.exe", kServerStopMs);
    // The last look at the mutex decides the answer, not the result of the terminate call.
    for (int i = 0; i < 100 && NamedMutexExists(L"Global\\RecordVault.exe"); ++i) Sleep(50);
    return !NamedMutexExists(L"Global\\RecordVault.exe");
}

// Whether a file can be made in the folder (made and removed again).
bool CanWriteInto(const std::wstring& folder) {
    const std::string probe = vemo::platform::NativePath(WithoutTrailingSeparators(folder) + L"\\.vemolumio-write-probe");
    // The stream is a temporary that closes at the end of this statement; Windows would refuse to
    // remove the probe while it is still open.
    bool ok = static_cast<bool>(std::ofstream(probe, std::ios::binary | std::ios::trunc));
    std::remove(probe.c_str());
    return ok;
}

}  // namespace

CSyncSetDlg::CSyncSetDlg() : stopDataServer(StopProgramDataServer) {}

INT_PTR CSyncSetDlg::DoModal(HWND owner) {
    // The object travels as the init parameter and arrives as the lParam of WM_INITDIALOG. The
    // answer is whatever value EndDialog was given.
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CSyncSetDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CSyncSetDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = vemolumio::DialogObject<CSyncSetDlg>(h, m, l);
    // Some messages arrive before WM_INITDIALOG, when no object is attached to the window yet.
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    if (m != WM_COMMAND) return FALSE;
    switch (LOWORD(w)) {
        case kIdBrowse: self->OnBrowse(); return TRUE;
        case kIdOk: self->OnOk(); return TRUE;
        case IDOK: return TRUE;  // Enter does nothing
        // The close box and Esc both arrive as IDCANCEL.
        case IDCANCEL: self->OnClose(); return TRUE;
        default: return FALSE;
    }
}

void CSyncSetDlg::OnInitDialog() {
    ShowWindow(m_hWnd, SW_SHOW);
    m_current = m_start = ReadSyncPath();
    m_changed = 0;
    ShowPath();
    // The field only displays m_current; a path can be changed through OnBrowse alone.
    EnableWindow(GetDlgItem(m_hWnd, kIdPath), FALSE);
}

void CSyncSetDlg::ShowPath() { SetDlgItemTextW(m_hWnd, kIdPath, m_current.c_str()); }

void CSyncSetDlg::OnBrowse() {
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = name;
    info.lpszTitle = L"请选择保存路径";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    info.lParam = LastChosen().empty() ? 0 : reinterpret_cast<LPARAM>(LastChosen().c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return;
    wchar_t path[MAX_PATH * 4] = {};
    const bool got = SHGetPathFromIDListW(chosen, path) != FALSE;
    ILFree(chosen);
    if (!got) return;
    // Remembered even when the choice is turned down below, so the next browse opens here again.
    LastChosen() = path;
    // The path carries exactly one closing backslash, because folder names such as "vunlibrary"
    // are appended to it directly.
    const std::wstring folder = WithoutTrailingSeparators(path) + L"\\";
    if (vemo::text::EqualsNoCase(folder, m_current)) return;
    if (IsFolder(folder + L"vunlibrary") &&
        Box(m_hWnd,
            L"当前选择的路径下已经存在学习单元数据，是否继续？\r\n是：使用该路径下的学习单元数据；\r\n否：请重新选择路径。",
            kChangeCaption, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    m_current = folder;
    m_changed = 1;
    ShowPath();
}

// With a false answer, *pathExists tells who reports: true means the user was already told here
// that the folder cannot be written, false leaves the message to the caller.
bool CSyncSetDlg::MakePath(bool* pathExists) {
    // The result is not used, since a folder that is already there also gives an error code;
    // IsFolder decides instead.
    SHCreateDirectoryExW(nullptr, m_current.c_str(), nullptr);
    *pathExists = IsFolder(m_current);
    if (!*pathExists) return false;
    if (CanWriteInto(m_current)) return true;
    CXLOG_ERR(L"the sync path %s cannot be written", m_current.c_str());
    Box(m_hWnd, L"数据同步路径无法写入，请重新选择路径。", L"提示", MB_OK | MB_ICONINFORMATION);
    return false;
}

void CSyncSetDlg::OnOk() {
    if (m_current.empty()) {
        Box(m_hWnd, L"数据同步路径不能为空。", L"提示", MB_OK | MB_ICONINFORMATION);
        return;
    }
    bool exists = false;
    if (!MakePath(&exists)) {
        if (!exists) Box(m_hWnd, L"数据同步路径不存在，请重新选择路径。", L"提示", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // An unchanged path must not go through ApplySyncPathChange, which answers false for it. When
    // applying fails, the dialog stays open with the old path shown again.
    if (!m_changed || ApplySyncPathChange()) EndDialog(m_hWnd, 1);
}

void CSyncSetDlg::OnClose() {
    if (m_current.empty()) {
        if (Box(m_hWnd, L"数据同步路径为空，将无法使用Vemo Lumio，是否继续退出？", L"提示", MB_YESNO | MB_ICONQUESTION) !=
            IDNO)
            EndDialog(m_hWnd, 2);
        return;
    }
    bool exists = false;
    const bool usable = MakePath(&exists);
    if (usable && m_changed) {
        if (ApplySyncPathChange()) EndDialog(m_hWnd, 1);
        return;
    }
    // MakePath has already reported this case, so the dialog just stays.
    if (exists && !usable) return;
    // An unchanged path that exists still has no data folder (that is why the dialog is up):
    // leaving means the program cannot be used, as with a missing path.
    if (Box(m_hWnd, L"数据同步路径不存在，将无法使用Vemo Lumio，是否继续退出？", L"提示", MB_YESNO | MB_ICONQUESTION) !=
        IDNO)
        EndDialog(m_hWnd, 2);
}

bool CSyncSetDlg::ApplySyncPathChange() {
    if (!m_changed) return false;
    // These are copies because revert overwrites m_current while newPath may still be needed.
    const std::wstring oldPath = m_start, newPath = m_current;
    // Answers false so that each failing branch can return it directly; m_changed is cleared, so a
    // later confirm treats the old path as unchanged.
    auto revert = [&] {
        m_current = oldPath;
        ShowPath();
        m_changed = 0;
        return false;
    };
    auto take = [&] {
        if (!TakeSyncPath(oldPath, newPath)) {
            Box(m_hWnd, L"更换数据同步路径失败，数据服务配置文件无法写入，请重新选择路径。", kChangeCaption,
                MB_OK | MB_ICONINFORMATION);
            return revert();
        }
        m_changed = 0;
        Box(m_hWnd, kRestart, kChangeCaption, MB_OK | MB_ICONINFORMATION);
        return true;
    };
    if (!IsFolder(newPath + L"vunlibrary") && !IsFolder(oldPath + L"vunlibrary")) {
        // No data below either: the user decides.
        if (Box(m_hWnd,
                L"由于原始数据同步路径已经不存在，更换路径后需要重新从云服务器上将数据同步下来，是否更换路径？\r\n是：更换为新路径，否：使用原始路径。",
                kChangeCaption, MB_YESNO | MB_ICONINFORMATION) == IDYES)
            return take();
        return revert();
    }
    // The data server is stopped before its files are copied or another folder's are taken.
    std::wstring error;
    // Any answer but Failed goes on to store the new path; on Failed, `error` supplies the reason
    // put into the message.
    if (MoveSyncData(oldPath, newPath, stopDataServer, error) == ESyncMove::Failed) {
        Box(m_hWnd, vemo::text::FormatW(L"更换数据同步路径失败，%s，请重新选择路径。", error.c_str()), kChangeCaption,
            MB_OK | MB_ICONINFORMATION);
        return revert();
    }
    return take();
}
