// The option pages of plain local settings (the colour page is in ColorSetDlg.cpp).
//
// Each page loads its controls from the settings store when its window is made, marks itself
// changed as the user changes a control and stores on Apply. Values and their controls:
// - start and exit: 1001 the Run entry (HKCU\Software\Microsoft\Windows\CurrentVersion\Run,
//   named by skin string 40090, the program's quoted path); "ExitProgramSet" 0 checks 1002,
//   1 checks 1003, any other number 1028. The Run entry is written or deleted on every Apply,
//   "ExitProgramSet" only after a change; SYSOPT_STARTUP on every Apply.
// - backup: 1094 "BackupSet". Deleting: 1026 "DelFileSet", 1027 "DelFileTip".
// - notes: "HighlightNoteSet" non-zero checks 1003, 0 1002; 1001 "FloatbarNoteSet"; SYSOPT_NOTE
//   on every Apply.
// - layout (MainSetting): "UIFrameSet" 1 1002 / 0 1003, "UIToolbarSet" 1 1004 / 0 1005,
//   "UIDetailShowSet" 0 1041 (tab buttons disabled) / non-zero 1042, "UITabCtrlState" 0 1039 /
//   1 1040; a stored number no button stands for leaves its group empty, and Apply then leaves
//   that value as it is.
// - record update: "UpdateAllFields" exactly 1 checks 1002, else 1003; "ShowCompareDlg" exactly
//   1 checks 1001; SYSOPT_UPDATE_CITATION on every Apply.
#include "Code/SystemOptions/Options/GeneralPages.h"

#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Registry.h"

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kMain[] = L"MainSetting";

int ReadMainNumber(const wchar_t* name, const wchar_t* fallback) {
    return SettingDecimal(RegReadAppString(kMain, name, fallback));
}

void WriteMainFlag(const wchar_t* name, bool on) { RegWriteAppString(kMain, name, on ? L"1" : L"0"); }

}  // namespace

// ---- start and exit ------------------------------------------------------------------------

void CStartupSetDlg::LoadAutoStart() {
    m_autoStart = 0;
    const std::wstring name = SkinText(40090);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD type = 0, size = 0;
    if (!name.empty() && RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS)
        m_autoStart = 1;
    RegCloseKey(key);
}

void CStartupSetDlg::SaveAutoStart() {
    const std::wstring name = SkinText(40090);
    if (name.empty()) {
        // Without the program's name the entry cannot be named: nothing is written.
        CXLOG_MSG(L"the skin names no program (string 40090): the Run entry is left as it is");
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    if (m_autoStart) {
        // Only the program's own path, quoted, ever goes into the entry.
        const std::wstring command = L"\"" + GetModulePath() + L"\"";
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key, name.c_str());
    }
    RegCloseKey(key);
}

void CStartupSetDlg::LoadValues() {
    LoadAutoStart();
    Check(1001, m_autoStart != 0);
    const int mode = ReadMainNumber(L"ExitProgramSet", L"0");
    m_exitMode = mode == 0 ? 0 : mode == 1 ? 1 : 2;
    Check(m_exitMode == 0 ? 1002 : m_exitMode == 1 ? 1003 : 1028, true);
}

LRESULT CStartupSetDlg::OnAutoStart(WORD, WORD, HWND, BOOL&) {
    if (m_funcModified) m_funcModified();
    return 0;
}

LRESULT CStartupSetDlg::OnExitMode(WORD, WORD id, HWND, BOOL&) {
    PickRadio(m_exitMode, id == 1002 ? 0 : id == 1003 ? 1 : 2);
    return 0;
}

BOOL CStartupSetDlg::Apply() {
    m_autoStart = Checked(1001) ? 1 : 0;
    SaveAutoStart();
    if (m_dirty) {
        RegWriteAppString(kMain, L"ExitProgramSet", Checked(1002) ? L"0" : Checked(1003) ? L"1" : L"2");
        m_dirty = 0;
    }
    Notify(SYSOPT_STARTUP);
    return TRUE;
}

// ---- full-text backup ----------------------------------------------------------------------

void CContentsSetDlg::LoadValues() { Check(1094, GetBackupSet() != 0); }

LRESULT CContentsSetDlg::OnChanged(WORD, WORD, HWND, BOOL&) {
    if (!m_dirty) MarkChanged();
    return 0;
}

BOOL CContentsSetDlg::Apply() {
    if (!m_dirty) return TRUE;
    SetBackupSet(Checked(1094) ? 1 : 0);
    m_dirty = 0;
    Notify(SYSOPT_CONTENTS);
    return TRUE;
}

// ---- deleting ------------------------------------------------------------------------------

void CDelFileSet::LoadValues() {
    Check(1026, GetDelFileSet() != 0);
    Check(1027, GetDelFileTip() != 0);
}

LRESULT CDelFileSet::OnChanged(WORD, WORD, HWND, BOOL&) {
    if (!m_dirty) MarkChanged();
    return 0;
}

BOOL CDelFileSet::Apply() {
    if (!m_dirty) return TRUE;
    SetDelFileSet(Checked(1026) ? 1 : 0);
    SetDelFileTip(Checked(1027) ? 1 : 0);
    m_dirty = 0;
    Notify(SYSOPT_DELETE_FILE);
    return TRUE;
}

// ---- notes ---------------------------------------------------------------------------------

void CNoteSetDlg::LoadValues() {
    m_highlight = GetHighlightNoteSet(1) != 0 ? 1 : 0;
    Check(m_highlight ? 1003 : 1002, true);
    m_noteBar = ReadMainNumber(L"FloatbarNoteSet", L"1");
    Check(1001, m_noteBar != 0);
}

LRESULT CNoteSetDlg::OnNoteBar(WORD, WORD, HWND, BOOL&) {
    m_noteBar = m_noteBar == 0 ? 1 : 0;
    MarkChanged();
    return 0;
}

LRESULT CNoteSetDlg::OnHighlight(WORD, WORD id, HWND, BOOL&) {
    PickRadio(m_highlight, id == 1002 ? 0 : 1);
    return 0;
}

BOOL CNoteSetDlg::Apply() {
    if (m_dirty) {
        if (Checked(1002)) SetHighlightNoteSet(0);
        else if (Checked(1003)) SetHighlightNoteSet(1);
        WriteMainFlag(L"FloatbarNoteSet", m_noteBar != 0);
        m_dirty = 0;
    }
    Notify(SYSOPT_NOTE);
    return TRUE;
}

// ---- layout --------------------------------------------------------------------------------

void CUISetDlg::EnableTabButtons(bool on) {
    EnableWindow(GetDlgItem(m_hWnd, 1039), on);
    EnableWindow(GetDlgItem(m_hWnd, 1040), on);
}

void CUISetDlg::LoadValues() {
    m_frame = ReadMainNumber(L"UIFrameSet", L"1");
    m_toolbar = ReadMainNumber(L"UIToolbarSet", L"1");
    m_detail = ReadMainNumber(L"UIDetailShowSet", L"0");
    m_tab = ReadMainNumber(L"UITabCtrlState", L"1");
    if (m_frame == 0) Check(1003, true);
    else if (m_frame == 1) Check(1002, true);
    if (m_toolbar == 0) Check(1005, true);
    else if (m_toolbar == 1) Check(1004, true);
    Check(m_detail ? 1042 : 1041, true);
    EnableTabButtons(m_detail != 0);
    if (m_tab == 0) Check(1039, true);
    else if (m_tab == 1) Check(1040, true);
}

LRESULT CUISetDlg::OnRadio(WORD code, WORD id, HWND, BOOL& handled) {
    if (code != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    switch (id) {
        case 1002: PickRadio(m_frame, 1); break;
        case 1003: PickRadio(m_frame, 0); break;
        case 1004: PickRadio(m_toolbar, 1); break;
        case 1005: PickRadio(m_toolbar, 0); break;
        case 1039: PickRadio(m_tab, 0); break;
        case 1040: PickRadio(m_tab, 1); break;
        case 1041:
            PickRadio(m_detail, 0);
            EnableTabButtons(false);
            break;
        case 1042:
            PickRadio(m_detail, 1);
            EnableTabButtons(true);
            break;
        default: handled = FALSE; break;
    }
    return 0;
}

BOOL CUISetDlg::Apply() {
    if (!m_dirty) return TRUE;
    auto pair = [this](const wchar_t* name, int first, const wchar_t* firstText, int second, const wchar_t* secondText) {
        if (Checked(first)) RegWriteAppString(kMain, name, firstText);
        else if (Checked(second)) RegWriteAppString(kMain, name, secondText);
    };
    pair(L"UIFrameSet", 1002, L"1", 1003, L"0");
    pair(L"UIToolbarSet", 1004, L"1", 1005, L"0");
    pair(L"UIDetailShowSet", 1041, L"0", 1042, L"1");
    pair(L"UITabCtrlState", 1039, L"0", 1040, L"1");
    m_dirty = 0;
    Notify(SYSOPT_UI);
    return TRUE;
}

// ---- record update -------------------------------------------------------------------------

void CUpdateCitationDlg::LoadValues() {
    m_allFields = GetUpdateAllFields(0) == 1 ? 1 : 0;
    Check(m_allFields ? 1002 : 1003, true);
    m_noCompare = GetShowCompareDlg(0) == 1 ? 1 : 0;
    Check(1001, m_noCompare != 0);
}

LRESULT CUpdateCitationDlg::OnNoCompare(WORD, WORD, HWND, BOOL&) {
    m_noCompare = m_noCompare ? 0 : 1;
    MarkChanged();
    return 0;
}

LRESULT CUpdateCitationDlg::OnMode(WORD, WORD id, HWND, BOOL&) {
    PickRadio(m_allFields, id == 1002 ? 1 : 0);
    return 0;
}

BOOL CUpdateCitationDlg::Apply() {
    if (m_dirty) {
        if (Checked(1002)) {
            SetUpdateAllFields(1);
            m_allFields = 1;
        } else if (Checked(1003)) {
            SetUpdateAllFields(0);
            m_allFields = 0;
        }
        SetShowCompareDlg(m_noCompare);
        m_dirty = 0;
    }
    Notify(SYSOPT_UPDATE_CITATION);
    return TRUE;
}
