/*
 * Runs the import dialog, from choosing a reference file to storing its records in a folder. A
 * file picked by the user or preset by the caller goes through ChooseFile, which fills in the
 * path, format and encoding; preview and import then each read the file afresh with whatever the
 * controls and the code-page menu hold at that moment. The path, format and target are read back
 * from the controls, so the window is part of the dialog's state. Files too large to load whole
 * pass through a callback piece by piece in both operations. WindowProc directs buttons, menu
 * choices and the posted start message to these steps.
 */
#include "Code/GridView/ImportDlg.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/PageText.h"
#include "Code/GridView/UnitManageDlg.h"
#include "Header/CiteForge/ReferenceFile.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Text/CodePage.h"

namespace GridView {

namespace {

// Private message the dialog posts to itself from OnInitDialog.
constexpr UINT kTakeStartFile = WM_APP + 0x121;
constexpr const wchar_t* kCaption = L"导入题录";
// The order is binding: the position in the combo box is passed to the readers as the format
// number, and DetectReferenceFormat answers with the same numbers.
constexpr const wchar_t* kFormats[] = {L"Vemo", L"EndNote", L"NoteExpress", L"RIS", L"BibTex"};

struct SPreviewColumn {
    const wchar_t* title;
    int width;
    // Pointer to the record's member shown in this column, so that one loop can fill all columns.
    std::wstring SLiteratureInfo::*field;
};
const SPreviewColumn kColumns[] = {
    {L"标题", 150, &SLiteratureInfo::sTitle},  {L"作者", 80, &SLiteratureInfo::sAuthors},
    {L"出版年", 80, &SLiteratureInfo::sYear},  {L"来源", 100, &SLiteratureInfo::sSource},
    {L"类型", 50, &SLiteratureInfo::sType},
};

std::wstring TextOf(HWND h) {
    const int n = ::GetWindowTextLengthW(h);
    // One character more than the text, for the terminating null that GetWindowTextW writes; the
    // string is then cut to the number of characters really copied.
    std::wstring s(static_cast<size_t>(std::max(0, n)) + 1, L'\0');
    s.resize(static_cast<size_t>(::GetWindowTextW(h, s.data(), n + 1)));
    return s;
}

// The menu's items as a popup (submenus included); the caller destroys it.
HMENU BuildMenu(const std::vector<citeforge::SCodePageMenuItem>& items) {
    // Calls itself for submenus. A submenu belongs to the menu it is appended to, so destroying
    // the outermost menu frees them all.
    HMENU menu = ::CreatePopupMenu();
    for (const auto& item : items) {
        switch (item.kind) {
            case citeforge::SCodePageMenuItem::eSeparator:
                ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                break;
            case citeforge::SCodePageMenuItem::ePopup:
                ::AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(BuildMenu(item.items)),
                              item.text.c_str());
                break;
            default:
                ::AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), item.id, item.text.c_str());
                break;
        }
    }
    return menu;
}

}  // namespace

CImportDlg::CImportDlg(const std::wstring& unitKey, const std::wstring& folderKey, CWnd* parent)
    : CDialog(IDD, parent), m_sVunGuid(unitKey), m_sFolderGuid(folderKey) {}

INT_PTR CImportDlg::DoModal() {
    // Must live until the modal loop ends, since the template and whatever the dialog loads while
    // it is open come from the library's module.
    CGridViewModuleState module;
    return CDialog::DoModal();
}

BOOL CImportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The group boxes frame the controls laid into them and paint only around them.
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(c, cls, 15);
        // The low four bits of a button's style are a number, not flags, so they are compared as a
        // whole. A class name cut to fit the buffer cannot equal "Button".
        if (std::wstring(cls) == L"Button" && (::GetWindowLongW(c, GWL_STYLE) & 0x0F) == BS_GROUPBOX)
            ::SetWindowLongW(c, GWL_EXSTYLE, ::GetWindowLongW(c, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    }
    HWND combo = ::GetDlgItem(m_hWnd, IDC_FORMAT);
    for (int i = 0; i < 5; ++i)
        ::SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(kFormats[i]));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    HWND list = ::GetDlgItem(m_hWnd, IDC_LIST);
    int column = 0;
    for (const auto& c : kColumns) {
        LVCOLUMNW lv{};
        lv.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        lv.fmt = LVCFMT_LEFT;
        lv.cx = c.width;
        lv.pszText = const_cast<LPWSTR>(c.title);
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column++), reinterpret_cast<LPARAM>(&lv));
    }
    ShowTargetPath();
    // Taken once the dialog shows, so that a message about the file has the dialog to sit on.
    if (!m_sStartFile.empty()) ::PostMessageW(m_hWnd, kTakeStartFile, 0, 0);
    return TRUE;
}

void CImportDlg::ShowTargetPath() {
    // Without both keys the field is left as it is. A failed lookup empties it, which OnImport
    // then treats as no target chosen.
    if (m_sVunGuid.empty() || m_sFolderGuid.empty()) return;
    std::wstring path;
    if (ISwitchboard::Instance().GetCategoryFullPath(path, m_sVunGuid, CurrentUser(), m_sFolderGuid, 1, 1, 1) != 0)
        path.clear();
    ::SetDlgItemTextW(m_hWnd, IDC_TARGET, path.c_str());
}

// Until a code page has been chosen or detected, the menu's current entry does not count.
unsigned CImportDlg::ReadCodePage() const { return m_bCodePageChosen ? m_codePageMenu.Current() : GetACP(); }

std::wstring CImportDlg::PathText() const { return TextOf(::GetDlgItem(m_hWnd, IDC_PATH)); }

int CImportDlg::Format() const {
    return static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_FORMAT, CB_GETCURSEL, 0, 0));
}

void CImportDlg::OnBrowseFile() {
    std::vector<wchar_t> buffer(4096, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    // Pairs of name and pattern, each ended by a null; an empty string closes the list.
    ofn.lpstrFilter = L"所有文件 (*.*)\0*.*\0\0";
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    // Also left here when the user cancels, with the earlier file and choices kept.
    if (!GetOpenFileNameW(&ofn)) return;
    ChooseFile(buffer.data());
}

void CImportDlg::ChooseFile(const std::wstring& path) {
    ::SetDlgItemTextW(m_hWnd, IDC_PATH, path.c_str());
    // The path is already shown by now: a file without a detectable format keeps its path in the
    // field, while format and encoding stay as they were.
    const int format = DetectReferenceFormat(path);
    if (format < 0) {
        ::MessageBoxW(m_hWnd, L"请选择有效文件！", kCaption, MB_ICONINFORMATION);
        return;
    }
    ::SendDlgItemMessageW(m_hWnd, IDC_FORMAT, CB_SETCURSEL, static_cast<WPARAM>(format), 0);
    // Goes the same way as a choice in the menu, so that the name shown and the code page used for
    // reading change together.
    OnCodePageCommand(DetectFileCodePage(path));
}

void CImportDlg::OnEncodingButton() {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_ENCODING), &r);
    // Built anew for each opening, so the check mark follows the current choice. The choice itself
    // arrives in WindowProc as WM_COMMAND with a zero lParam.
    HMENU menu = BuildMenu(m_codePageMenu.Items());
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, r.left, r.bottom, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

void CImportDlg::OnCodePageCommand(UINT id) {
    uint32_t found = 0;
    std::wstring name;
    // WindowProc passes on every menu command it does not know, so an id outside the menu must
    // change nothing.
    if (!m_codePageMenu.Lookup(id, found, name)) return;
    m_codePageMenu.Select(id);
    m_bCodePageChosen = true;
    ::SetDlgItemTextW(m_hWnd, IDC_ENCODING_NAME, name.c_str());
}

void CImportDlg::OnChooseFolder() {
    UnitManageDlg chooser(m_sVunGuid, m_sFolderGuid, this);
    // Cancelling, or confirming without a folder, keeps the present target.
    if (chooser.DoModal() != IDOK || chooser.ResultFolder().empty()) return;
    m_sFolderGuid = chooser.ResultFolder();
    ShowTargetPath();
}

void CImportDlg::OnPreview() {
    const std::wstring path = PathText();
    SReferenceReadResult result;
    // A file larger than is loaded whole is read a piece at a time: its first records are
    // listed, all of them counted.
    constexpr size_t kMaxPreviewRows = 5000;
    size_t records = 0;
    if (!path.empty() && CheckReferenceFile(path) == EReferenceFileState::TooLarge) {
        ReadReferenceFileInPieces(path, ReadCodePage(), Format(), [&](SReferenceReadResult& piece) {
            // Counted before the row limit applies. With pieces of 3000 records, the second piece
            // adds only 2000 rows but brings the count to 6000.
            records += piece.vecLiterature.size();
            for (auto& r : piece.vecLiterature) {
                if (result.vecLiterature.size() >= kMaxPreviewRows) break;
                result.vecLiterature.push_back(std::move(r));
            }
            result.nFailed += piece.nFailed;
            // Reading goes on after the list is full, because the remaining records still have to
            // be counted.
            return true;
        });
    } else if (!path.empty()) {
        ReadReferenceFile(path, ReadCodePage(), Format(), result);
        records = result.vecLiterature.size();
    }
    HWND list = ::GetDlgItem(m_hWnd, IDC_LIST);
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (const auto& record : result.vecLiterature) {
        // An empty entry takes no row and is left out of the row number, which keeps the rows
        // without gaps.
        if (!record) continue;
        // Column 0 inserts the row; the other columns set texts in the row that now exists, so the
        // order of the columns matters.
        int column = 0;
        for (const auto& c : kColumns) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.iSubItem = column;
            item.pszText = const_cast<LPWSTR>(((*record).*c.field).c_str());
            ::SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            ++column;
        }
        ++row;
    }
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
    wchar_t text[200];
    // Rows shown plus records beyond the limit: 12000 records with 5000 listed give 5000 + 7000 =
    // 12000.
    std::swprintf(text, 200, L"预览结果：成功%d条，失败%d条。（提示：若导入出现乱码，则尝试更改文件编码）",
                  row + static_cast<int>(records - std::min(records, result.vecLiterature.size())), result.nFailed);
    ::SetDlgItemTextW(m_hWnd, IDC_RESULT, text);
}

void CImportDlg::OnImport() {
    const std::wstring path = PathText();
    if (path.empty()) {
        ::SetFocus(::GetDlgItem(m_hWnd, IDC_BROWSE));
        ::MessageBoxW(m_hWnd, L"请选择有效文件！", kCaption, MB_ICONINFORMATION);
        return;
    }
    // Tests the path shown, not the key: a folder whose path could not be found counts as not
    // chosen.
    if (TextOf(::GetDlgItem(m_hWnd, IDC_TARGET)).empty()) {
        ::SetFocus(::GetDlgItem(m_hWnd, IDC_CHOOSE_FOLDER));
        ::MessageBoxW(m_hWnd, L"请选择导入题录的位置！", kCaption, MB_ICONINFORMATION);
        return;
    }
    // The figures are what the folder gained: a record the folder already held is merged
    // into that one by the data server, and counted as present, not as imported. The folder's
    // records are counted without their fields (masks 0): a folder of a hundred thousand
    // records is some 20 MB on the wire, not hundreds.
    auto folderSize = [this]() -> long {
        RecordList<SLiteratureInfo> held;
        if (ISwitchboard::Instance().GetLiteratureOfCategory(held, m_sVunGuid, CurrentUser(), m_sFolderGuid, 0, 0) != 0)
            return -1;
        return static_cast<long>(held.size());
    };
    // Here -2 means that the folder has not been counted yet, and -1 that counting failed.
    long before = -2, asked = 0;
    int32_t failed = 0;
    int rc = 0;
    // Stores the records of the file, or of one piece of a file larger than is loaded whole
    // (each piece stored before the next is read): one request for them all.
    auto store = [&](SReferenceReadResult& result) {
        failed += result.nFailed;
        RecordList<SLiteratureInfo> records;
        for (auto& r : result.vecLiterature)
            if (r) records.push_back(r);
        // A piece without records sends no request, and true lets the reader go on to the next
        // one.
        if (records.empty()) return true;
        // Counted once, just before the first request; a count after any piece was stored would
        // hide that piece's gain.
        if (before == -2) before = folderSize();
        // Added before the call, because afterwards the list no longer tells how many records were
        // sent.
        asked += static_cast<long>(records.size());  // the call answers the stored records
        rc = ISwitchboard::Instance().AddMultiLiterature(records, m_sVunGuid, CurrentUser(), m_sFolderGuid, 0);
        // An error stops the reading of further pieces. Pieces stored earlier stay in the folder.
        return rc == 0;
    };
    if (CheckReferenceFile(path) == EReferenceFileState::TooLarge) {
        ReadReferenceFileInPieces(path, ReadCodePage(), Format(), store);
    } else {
        SReferenceReadResult result;
        ReadReferenceFile(path, ReadCodePage(), Format(), result);
        store(result);
    }
    wchar_t text[240];
    // Nothing was sent, so the folder was not counted and no server error can exist; only the
    // number of failed records is told.
    if (asked == 0) {
        std::swprintf(text, 240, L"没有导入题录：文件中没有可读的题录（失败%d条），请检查样式过滤器和文件编码。",
                      failed);
        m_sClosingText = text;
    } else {
        // After an error the folder is not counted again, since the message then carries the error
        // text instead of figures.
        const long after = rc == 0 ? folderSize() : -1;
        if (rc != 0) {
            m_sClosingText = L"导入题录失败：" + ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(rc));
        } else if (before >= 0 && after >= before && after - before < asked) {
            // A folder of 100 records that holds 130 after 40 were sent has gained 30, and 10 were
            // already present.
            const long added = after - before;
            std::swprintf(text, 240, L"导入完成：成功导入%ld条题录，已存在%ld条。", added, asked - added);
            m_sClosingText = text;
        } else {
            // Reached when all records sent were new, and also when the two counts are missing or
            // do not fit together; the number sent is told then.
            std::swprintf(text, 240, L"导入完成：成功导入%ld条题录。", asked);
            m_sClosingText = text;
        }
    }
    ::MessageBoxW(m_hWnd, m_sClosingText.c_str(), kCaption, MB_ICONINFORMATION);
    // Ends with IDOK after a failed import too; ClosingText holds the outcome.
    EndDialog(IDOK);
}

LRESULT CImportDlg::WindowProc(UINT m, WPARAM w, LPARAM l) {
    if (m == kTakeStartFile) {
        ChooseFile(m_sStartFile);
        return 0;
    }
    // Buttons (BN_CLICKED, 0) and menu commands (no control) alike.
    if (m == WM_COMMAND && HIWORD(w) == 0) {
        switch (LOWORD(w)) {
            case IDC_BROWSE: OnBrowseFile(); return 0;
            case IDC_ENCODING: OnEncodingButton(); return 0;
            case IDC_PREVIEW: OnPreview(); return 0;
            case IDC_CHOOSE_FOLDER: OnChooseFolder(); return 0;
            case IDC_IMPORT: OnImport(); return 0;
            case IDOK:
            case IDCANCEL:
                break;
            default:
                // A zero lParam marks a menu command. A control has its window handle there, and
                // its message goes on to the base class.
                if (l == 0) {
                    OnCodePageCommand(LOWORD(w));
                    return 0;
                }
                break;
        }
    }
    return CDialog::WindowProc(m, w, l);
}

}  // namespace GridView
