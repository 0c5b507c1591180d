// The export dialog.

#include "Code/CiteForge/Dialogs/ExportDlg.h"

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"

namespace citeforge {
namespace {

// The scope radios must keep the consecutive ids 201 to 204: a scope is stored as its id minus
// 200, and OnInitDialog and DialogProc both rely on that.
constexpr int kPath = 205, kBrowse = 206, kFormat = 210, kExport = 209;
constexpr int kScopeRadios[4] = {201, 202, 203, 204};

struct SFormat {
    const wchar_t* text;
    int index;
};
// The index is what the export receives as the format; the row's position in the table only sets
// its place in the list. The fourth row, for example, stands for format 5, not 3.
constexpr SFormat kFormats[] = {{L"Vemo", 0}, {L"EndNote", 1}, {L"NoteExpress", 2}, {L"国标引文（.txt）", 5}};

}  // namespace

CExportDlg::CExportDlg(ISwitchboard& sb, std::wstring user) : m_export(sb, std::move(user)) {
    // The handler reads m_hWnd when it is called, not when it is installed, so messages raised
    // while the dialog is open are owned by it. It captures this, which stays valid because the
    // class can't be copied or assigned.
    m_export.SetMessageHandler([this](const std::wstring& text) {
        MessageBoxW(m_hWnd, text.c_str(), kExportCaption, MB_OK | MB_ICONWARNING);
    });
}

CExportDlg::~CExportDlg() = default;

void CExportDlg::SetExportSource(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                 const std::set<std::wstring>& selected, int32_t selectedCount, int preferredScope) {
    m_export.SetExportSource(vunGuid, folderGuid, selected, selectedCount, preferredScope);
    m_preferred = preferredScope;
}

INT_PTR CExportDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CExportDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CExportDlg::OnInitDialog() {
    // Reset on every opening, so a scope chosen in an earlier DoModal doesn't carry over.
    m_scope = 2;
    // The radio texts of the template are the scopes' names; each gets its count.
    const int scopes[4] = {1, 2, 3, 4};
    // The name is read back from the control before it is overwritten: a radio labelled "X" with
    // 12 records becomes "X (12条)".
    for (int i = 0; i < 4; ++i) {
        const std::wstring name = DlgItemText(m_hWnd, kScopeRadios[i]);
        SetDlgItemTextW(m_hWnd, kScopeRadios[i],
                        vemo::text::FormatW(L"%s (%d条)", name.c_str(), m_export.ScopeCount(scopes[i])).c_str());
    }
    m_export.LoadDefaultStyle();
    wchar_t documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
    // Joined as the documents folder's own path is written (a Linux folder with "/").
    const std::wstring folder = documents;
    const std::wstring path = folder + vemo::platform::PreferredSeparator(folder) + L"导出题录." + m_extension;
    SetDlgItemTextW(m_hWnd, kPath, path.c_str());
    // A preferred scope of 2 or 4 changes nothing here. With no selection and a preference of 3,
    // m_scope becomes 3 and radio 203 is checked.
    if (m_export.SelectedCount() < 1 && (m_preferred == 1 || m_preferred == 3)) m_scope = m_preferred;
    // Checking a radio from code sends no BN_CLICKED, so m_scope has to be right already.
    CheckRadioButton(m_hWnd, 201, 204, 200 + m_scope);
    HWND combo = GetDlgItem(m_hWnd, kFormat);
    for (const auto& f : kFormats) {
        // The format index is attached to the position CB_ADDSTRING returns, so the pairing holds
        // even if the combo box sorts its entries.
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.text));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), f.index);
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    CentreOnDesktop(m_hWnd);
}

// Returns the item data of the chosen entry, or -1 when the combo box has no selection.
int CExportDlg::SelectedFormat() const {
    HWND combo = GetDlgItem(m_hWnd, kFormat);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void CExportDlg::OnBrowse() {
    const std::wstring current = DlgItemText(m_hWnd, kPath);
    std::wstring name = PathFindFileNameW(current.c_str());
    // Only the last extension goes: "refs.v2.zyn" is offered as "refs.v2".
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
    const std::wstring label = vemo::text::FormatW(L"%s文件(*.%s)", m_extension.c_str(), m_extension.c_str());
    const std::wstring pattern = vemo::text::FormatW(L"*.%s", m_extension.c_str());
    // A filter is a list of null-terminated pairs closed by an extra null. The nulls are appended
    // as single characters because a string literal would end at the first one.
    std::wstring filter = label + L'\0' + pattern + L'\0' + L'\0';
    wchar_t file[MAX_PATH] = {};
    // copy writes no terminator; stopping at MAX_PATH - 1 keeps the last zero of the cleared
    // buffer.
    name.copy(file, MAX_PATH - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"zyn";
    ofn.Flags = OFN_PATHMUSTEXIST;
    if (GetSaveFileNameW(&ofn)) SetDlgItemTextW(m_hWnd, kPath, file);
}

void CExportDlg::OnExport() {
    // The path has to be stored first, since TargetPath and WriteExportFile are given only the
    // format and the text.
    m_export.SetPath(DlgItemText(m_hWnd, kPath));
    const int format = SelectedFormat();
    if (m_scope == 2 && m_export.SelectedCount() < 1) {
        MessageBoxW(m_hWnd, L"当前未选中题录，请重新选择。", kExportCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::wstring target = m_export.TargetPath(format);
    // The check uses the target computed for the format, not the text of the edit field. Any
    // answer but Yes returns with the dialog still open.
    if (PathFileExistsW(target.c_str()) &&
        MessageBoxW(m_hWnd, L"已经存在同名文件，是否继续覆盖导出？", kExportCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const std::wstring text = m_export.BuildExportText(m_scope, format);
    if (!m_export.WriteExportFile(text, format)) return;
    const std::wstring done = CReferenceExport::SuccessText(m_scope, m_export.RecordsWritten(), target);
    if (MessageBoxW(m_hWnd, done.c_str(), kExportCaption, MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        bool shown = false;
        // The item list belongs to this function and is freed with ILFree. If it can't be created
        // or the shell call fails, shown stays false and Explorer is started on the folder below.
        if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(target.c_str())) {
            shown = SUCCEEDED(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
            ILFree(item);
        }
        if (!shown) {
            std::wstring folder = target;
            PathRemoveFileSpecW(folder.data());
            // PathRemoveFileSpecW shortens the text inside the buffer but leaves the string's
            // length alone. "D:\out\a.zyn" still counts 12 characters until the resize cuts it to
            // the 6 of "D:\out".
            folder.resize(wcslen(folder.c_str()));
            ShellExecuteW(m_hWnd, L"open", L"explorer.exe", folder.c_str(), nullptr, SW_SHOWNORMAL);
        }
    }
    // Reached after either answer to the question above, because the file is already written.
    EndDialog(m_hWnd, IDOK);
}

INT_PTR CALLBACK CExportDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CExportDlg>(h, m, l);
    // Windows sends some messages before WM_INITDIALOG, when no object is attached to the window
    // yet; they get the default handling.
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    if (m != WM_COMMAND) return FALSE;
    const int id = LOWORD(w);
    switch (id) {
        case 201:
        case 202:
        case 203:
        case 204:
            // Radio buttons can send other notifications too, such as focus changes; only a click
            // changes the scope.
            if (HIWORD(w) == BN_CLICKED) self->m_scope = id - 200;
            return TRUE;
        case kBrowse: self->OnBrowse(); return TRUE;
        case kExport: self->OnExport(); return TRUE;
        // Both only close the dialog; the export runs from kExport alone.
        case IDOK:
        case IDCANCEL: EndDialog(h, id); return TRUE;
        default: return FALSE;
    }
}

}  // namespace citeforge
