#include "Code/SystemOptions/Options/FileAssociationDlg.h"

#include <cwctype>
#include <string>
#include <vector>

#include "Common/Settings/SettingsStore.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/System/DesktopTypes.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/NoCase.h"

const SAssociationRow kAssociationRows[6] = {
    {L".vun", L"Lumio.vun", 0},    {L".pdf", L"Lumio.pdf", 1015},   {L".dov", L"Lumio.dov", 1016},
    {L".dovx", L"Lumio.dovx", 1017}, {L".dovp", L"Lumio.dovp", 1018}, {L".dove", L"Lumio.dove", 1019},
};

namespace {

constexpr const wchar_t* kFileExts = L"software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// A string value of an open key (at most 130 characters); false when there is none.
bool ReadText(HKEY key, const wchar_t* name, std::wstring& text) {
    wchar_t buffer[131] = {};
    DWORD size = 130 * sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    text = buffer;
    return true;
}

void WriteDefault(const std::wstring& path, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// Deletes the value of root\path when it still names the ProgID.
void ClearWhereNamed(HKEY root, const std::wstring& path, const wchar_t* value, const std::wstring& progId) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
    std::wstring named;
    if (ReadText(key, value, named) && vemo::text::EqualsNoCaseInLocale(named, progId)) RegDeleteValueW(key, value);
    RegCloseKey(key);
}

}  // namespace

BOOL IsFileTypeAssociated(int row) {
    if (row < 0 || row > 5) return FALSE;
    const SAssociationRow& r = kAssociationRows[row];
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, r.extension, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return FALSE;
    std::wstring named;
    const bool read = ReadText(key, nullptr, named);
    RegCloseKey(key);
    if (!read || !vemo::text::EqualsNoCaseInLocale(named, r.progId)) return FALSE;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, r.progId, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return FALSE;
    RegCloseKey(key);
    return TRUE;
}

void AssociateFileType(int row) { AssociateFileTypeWith(row, GetModulePath()); }

bool AssociateFileTypeWith(int row, const std::wstring& program) {
    if (row < 0 || row > 5) return false;
    const SAssociationRow& r = kAssociationRows[row];
    // Only the program's path goes into the command; "%1" is the shell's placeholder.
    HICON icon = nullptr;
    const int number = ExtractIconExW(program.c_str(), row, &icon, nullptr, 1) > 0 && icon ? row + 1 : 0;
    if (icon) DestroyIcon(icon);
    const std::wstring progId = r.progId;
    WriteDefault(progId, progId);
    WriteDefault(vemo::text::FormatW(L"%s\\DefaultIcon", progId.c_str()),
                 program + vemo::text::FormatW(L",%d", number));
    WriteDefault(vemo::text::FormatW(L"%s\\shell\\open\\%s", progId.c_str(), L"command"),
                 L"\"" + program + L"\" -o \"%1\"");
    WriteDefault(r.extension, progId);
    SetExplorerProgId(row);
    return vemo::platform::desktop::CarryFileType(r.extension, r.progId);
}

BOOL SetExplorerProgId(int row) {
    if (row < 0 || row > 5) return FALSE;
    const SAssociationRow& r = kAssociationRows[row];
    HKEY exts = nullptr, ext = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kFileExts, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &exts, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    BOOL written = FALSE;
    if (RegCreateKeyExW(exts, r.extension, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &ext, nullptr) == ERROR_SUCCESS) {
        const std::wstring progId = r.progId;
        written = RegSetValueExW(ext, L"Progid", 0, REG_SZ, reinterpret_cast<const BYTE*>(progId.c_str()),
                                 static_cast<DWORD>((progId.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        RegCloseKey(ext);
    }
    RegCloseKey(exts);
    return written;
}

LSTATUS DeleteRegKeyTree(HKEY root, const std::wstring& name) {
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(root, name.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS) return rc;
    for (;;) {
        wchar_t sub[261] = {};
        DWORD length = 261;
        if (RegEnumKeyExW(key, 0, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (DeleteRegKeyTree(key, sub) != ERROR_SUCCESS) break;  // a key that stays would repeat forever
    }
    RegCloseKey(key);
    return RegDeleteKeyW(root, name.c_str());
}

void RemoveFileType(int row) {
    if (row < 0 || row > 5) return;
    const SAssociationRow& r = kAssociationRows[row];
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, r.progId);
    // No dangling association: the extension and the shell's choice stop naming the ProgID.
    ClearWhereNamed(HKEY_CLASSES_ROOT, r.extension, nullptr, r.progId);
    ClearWhereNamed(HKEY_CURRENT_USER, std::wstring(kFileExts) + L"\\" + r.extension, L"Progid", r.progId);
    vemo::platform::desktop::CarryFileType(r.extension, r.progId);
}

// ---- the page ------------------------------------------------------------------------------

void CFileAssociationDlg::LoadValues() {
    for (int r = 0; r < 6; ++r) m_associated[static_cast<size_t>(r)] = IsFileTypeAssociated(r) ? 1 : 0;
    for (int r = 1; r < 6; ++r) Check(kAssociationRows[r].checkBox, m_associated[static_cast<size_t>(r)] != 0);
    UpdateGroupCheck();
}

void CFileAssociationDlg::UpdateGroupCheck() {
    m_family = m_associated[2] && m_associated[3] && m_associated[4] && m_associated[5] ? 1 : 0;
    Check(1020, m_family != 0);
}

void CFileAssociationDlg::SetRows(int first, bool on) {
    for (int r = first; r < 6; ++r) {
        m_associated[static_cast<size_t>(r)] = on ? 1 : 0;
        Check(kAssociationRows[r].checkBox, on);
    }
    m_family = on ? 1 : 0;
    Check(1020, on);
}

LRESULT CFileAssociationDlg::OnClicked(WORD code, WORD id, HWND, BOOL& handled) {
    if (code != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    const bool on = Checked(id);
    switch (id) {
        case 1015: m_associated[1] = on ? 1 : 0; break;
        case 1016:
        case 1017:
        case 1018:
        case 1019:
            m_associated[static_cast<size_t>(id - 1014)] = on ? 1 : 0;
            if (on) {
                UpdateGroupCheck();
            } else {
                m_family = 0;
                Check(1020, false);
            }
            break;
        case 1020: SetRows(2, on); break;
        case 1021:
        case 1023: SetRows(1, true); break;
        case 1022: SetRows(1, false); break;
        default: handled = FALSE; return 0;
    }
    if (!m_dirty) MarkChanged();
    return 0;
}

void CFileAssociationDlg::ApplyAssociations() {
    for (int r = 0; r < 6; ++r) {
        if (m_associated[static_cast<size_t>(r)]) AssociateFileType(r);
        else RemoveFileType(r);
    }
}

BOOL CFileAssociationDlg::Apply() {
    if (!m_dirty) return TRUE;
    ApplyAssociations();
    m_dirty = 0;
    Notify(SYSOPT_FILE_ASSOCIATION);
    return TRUE;
}
