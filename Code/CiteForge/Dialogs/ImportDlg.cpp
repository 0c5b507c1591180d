// The import dialog.

#include "Code/CiteForge/Dialogs/ImportDlg.h"

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Code/CiteForge/Dialogs/ProgressDlg.h"
#include "Code/CiteForge/Duplicate/ReferenceTypes.h"
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Exchange/ReferenceParser.h"
#include "Code/CiteForge/Transfer/ImportNames.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Text/Format.h"

namespace citeforge {
namespace {

// DialogProc takes a command id of 0x100 or more for a code page when no control bears it.
// kNewUnit (1010) lies in that range, so it works as a button only because the dialog has a
// control with that id.
constexpr int kFormat = 210, kFile = 211, kBrowse = 212, kLocation = 213, kImport = 214, kImportDownload = 215,
              kEncoding = 217, kList = 220, kResult = 221, kCodePageName = 222, kNoTarget = 206,
              kNewUnit = 1010, kNewFolder = 229;
constexpr wchar_t kCaption[] = L"导入题录";
constexpr wchar_t kHint[] = L"提示";
// The position in this list is the format number: DetectReferenceFormat's result is used as the
// combo's selection, and the selection is what the readers get. Reordering it changes which format
// is read.
const wchar_t* const kFormats[] = {L"Vemo", L"EndNote", L"NoteExpress", L"RIS", L"BibTex"};

struct SColumn {
    const wchar_t* text;
    int width;
};
// Preview writes the title as the row's text and cells[0..3] to sub-items 1..4, so this order and
// the order of `cells` must change together.
constexpr SColumn kColumns[] = {{L"标题", 150}, {L"作者", 80}, {L"出版年", 80}, {L"来源", 100}, {L"类型", 50}};

}  // namespace

// `user` has been moved from by the time m_tree is built, so the tree takes m_user, which is
// declared before it and therefore already filled.
CImportDlg::CImportDlg(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)), m_tree(m_sb, m_user) {
    m_sb.AttachDataNotice(this);
}

// Pairs with the constructor: a notice arriving after this object is gone would call into freed
// memory.
CImportDlg::~CImportDlg() { m_sb.DetachDataNotice(this); }

INT_PTR CImportDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CImportDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

// Order matters here: the combo and the list get their entries before a preset file selects a
// format, the tree is filled before its selection is read for the location, and Preview comes
// after all its inputs are in place.
void CImportDlg::OnInitDialog() {
    m_list = GetDlgItem(m_hWnd, kList);
    m_combo = GetDlgItem(m_hWnd, kFormat);
    // CB_INSERTSTRING places the text at the given index and does not sort, unlike CB_ADDSTRING in
    // a sorted combo, so the list position stays equal to the format number.
    for (int i = 0; i < 5; ++i) SendMessageW(m_combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(kFormats[i]));
    SendMessageW(m_combo, CB_SETCURSEL, 0, 0);
    for (int i = 0; i < 5; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.fmt = LVCFMT_LEFT;
        col.cx = kColumns[i].width;
        col.pszText = const_cast<LPWSTR>(kColumns[i].text);
        SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    m_tree.Attach(GetDlgItem(m_hWnd, kUnitFolderTreeId), true);
    m_tree.SetPreset(m_vunGuid, m_folderGuid, CUnitFolderTree::eUnitNever);
    m_tree.Fill();
    SetForegroundWindow(m_hWnd);
    // A preset that is missing leaves the file box empty, and Preview then shows an empty list
    // with zero counts. A file too large to be held whole passes this test like a small one.
    if (!m_presetFile.empty() && CheckReferenceFile(m_presetFile) != EReferenceFileState::Missing) {
        SetDlgItemTextW(m_hWnd, kFile, m_presetFile.c_str());
        const int format = DetectReferenceFormat(m_presetFile);
        if (format < 0) return;
        // Selecting by message raises no CBN_SELCHANGE, so this starts no preview of its own.
        // Format and code page are both set first and the file is previewed once, below.
        SendMessageW(m_combo, CB_SETCURSEL, static_cast<WPARAM>(format), 0);
        SetCodePage(DetectFileCodePage(m_presetFile));
    }
    // With either GUID empty the location box stays empty, which OnImport takes as "no target
    // chosen".
    if (!m_vunGuid.empty() && !m_folderGuid.empty()) {
        if (HTREEITEM node = m_tree.Selected()) SetDlgItemTextW(m_hWnd, kLocation, m_tree.Path(node).c_str());
    }
    Preview();
    CentreOnDesktop(m_hWnd);
}

// A node without an item leaves the former target untouched. For a unit node both GUIDs are the
// unit's own (see OnNewUnit), so m_folderGuid names no folder then; the disabled import buttons
// keep that pair from being used.
void CImportDlg::OnSelChanged(HTREEITEM node) {
    const SImportTreeItem* item = m_tree.ItemOf(node);
    if (!item) return;
    m_vunGuid = item->vunGuid;
    m_folderGuid = item->guid;
    SetDlgItemTextW(m_hWnd, kLocation, m_tree.Path(node).c_str());
    const bool folder = item->kind == 3;
    EnableWindow(GetDlgItem(m_hWnd, kImport), folder);
    EnableWindow(GetDlgItem(m_hWnd, kImportDownload), folder);
}

// The result is the answer to the tree's end-of-edit notification: true lets the tree take the
// typed text, false leaves the old one. The new name is therefore stored first, and true is
// returned only when that worked.
bool CImportDlg::OnEndLabelEdit(NMTVDISPINFOW& info) {
    if (!info.item.pszText) return false;  // abandoned
    const std::wstring text = info.item.pszText;
    HTREEITEM node = info.item.hItem;
    const SImportTreeItem* item = m_tree.ItemOf(node);
    if (!item) return false;
    // Returning false brings back the old text, and EditLabel opens the same node again so that
    // the user can correct the name at once.
    auto refuse = [&] {
        m_tree.EditLabel(node);
        return false;
    };
    // Kind 1 is a unit; any other kind goes on to be renamed as a folder. From RenameUnit, -1
    // gives up without a message, another nonzero value shows the data layer's text and reopens
    // the edit, and 0 accepts.
    if (item->kind == 1) {
        const int rc = m_tree.RenameUnit(item->guid, text);
        if (rc == -1) return false;
        if (rc != 0) {
            MessageBoxW(m_hWnd, m_sb.GetLastErrorText().c_str(), kHint, MB_OK | MB_TASKMODAL);
            return refuse();
        }
        return true;
    }
    const std::wstring why = ValidateFolderName(text);
    if (!why.empty()) {
        MessageBoxW(nullptr, why.c_str(), kHint, MB_OK | MB_TASKMODAL);
        return refuse();
    }
    const SImportTreeItem* parentItem = m_tree.ItemOf(m_tree.Next(node, TVGN_PARENT));
    if (!parentItem) {
        MessageBoxW(m_hWnd, L"获取文献夹父节点失败", kHint, MB_OK | MB_TASKMODAL);
        return false;
    }
    if (m_tree.RenameFolder(*item, text) != 0) {
        MessageBoxW(m_hWnd, m_sb.GetLastErrorText().c_str(), kHint, MB_OK);
        return refuse();
    }
    // The location shows the new name once the tree holds it.
    PostMessageW(m_hWnd, WM_APP + 1, 0, reinterpret_cast<LPARAM>(node));
    return true;
}

// The new unit goes to the top of the tree with its own GUID as both item GUIDs, and becomes the
// selected node. When NewUnit gives nothing, neither the tree nor the data is touched.
void CImportDlg::OnNewUnit() {
    const std::shared_ptr<SVunInfo> vun = m_tree.NewUnit();
    if (!vun) return;
    m_tree.Select(m_tree.InsertNode(TVI_ROOT, TVI_FIRST, vun->sVunName, 1, {1, vun->sVunGuid, vun->sVunGuid}));
    m_sb.UpdateVun(vun, m_user);
    CollectOperation(kCollectNewUnit, vun->sVunName);
}

// No node is inserted here, only a failure is reported. The node appears through
// OnAddCategoryNotice, so inserting it here as well would make that method find the name already
// present.
void CImportDlg::OnNewFolder() {
    const SImportTreeItem* item = m_tree.ItemOf(m_tree.Selected());
    if (!item) return;
    std::shared_ptr<SLiteratureFolder> folder;
    if (m_tree.AddFolder(*item, L"新建子专题1", folder) != 0)
        MessageBoxW(nullptr, m_sb.GetLastErrorText().c_str(), kHint, MB_OK | MB_TASKMODAL);
}

// The object is attached from its constructor on, so a notice can come before the dialog has a
// window or after the window is gone; the checks on the tree's handle cover both. The selected
// node is taken as the new folder's parent.
void CImportDlg::OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) {
    HWND tree = m_tree.Window();
    if (!folder || !tree || !IsWindow(tree)) return;
    HTREEITEM selected = m_tree.Selected();
    if (!selected) return;
    // Duplicates are found by name among the direct children, not by GUID: if "新建子专题1" is already
    // below the selected node, a second notice of that name adds nothing.
    for (HTREEITEM child = m_tree.Next(selected, TVGN_CHILD); child; child = m_tree.Next(child, TVGN_NEXT)) {
        if (m_tree.Text(child) == folder->sCategoryName) return;
    }
    m_tree.Select(m_tree.InsertNode(selected, TVI_LAST, folder->sCategoryName, 0,
                                    {3, folder->sCategoryGuid, folder->sVunGuid}));
}

std::wstring CImportDlg::FilePath() const { return DlgItemText(m_hWnd, kFile); }

int CImportDlg::SelectedFormat() const { return static_cast<int>(SendMessageW(m_combo, CB_GETCURSEL, 0, 0)); }

// Shows the name of the current code page, or the plain number when Lookup knows none, such as
// "936". DialogProc compares this box's text before and after the call to decide whether a new
// preview is needed.
void CImportDlg::SetCodePage(uint32_t codePage) {
    m_codePages.Select(codePage);
    uint32_t found = 0;
    std::wstring name;
    if (!m_codePages.Lookup(m_codePages.Current(), found, name)) name = std::to_wstring(codePage);
    if (DlgItemText(m_hWnd, kCodePageName) == name) return;
    SetDlgItemTextW(m_hWnd, kCodePageName, name.c_str());
}

void CImportDlg::OnChooseFile() {
    // The zeroed buffer matters: the file dialog reads lpstrFile as the initial file name, and an
    // empty string means none.
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    // The filter is a list of zero-terminated pairs closed by one more zero; the literal's own
    // terminator supplies that last one.
    ofn.lpstrFilter = L"所有文件(*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!GetOpenFileNameW(&ofn)) return;
    // Cleared before the file is examined, so after a refused file the box is empty and OnImport
    // asks for a valid one. A cancelled file dialog returns earlier and keeps the former file.
    SetDlgItemTextW(m_hWnd, kFile, L"");
    // A file of any size: one larger than is loaded whole is read a piece at a time.
    const int format = CheckReferenceFile(file) != EReferenceFileState::Missing ? DetectReferenceFormat(file) : -1;
    if (format < 0) {
        MessageBoxW(m_hWnd, L"您选择的文件不存在或无法共享读，请选择有效文件。", kCaption, MB_OK);
        return;
    }
    SetDlgItemTextW(m_hWnd, kFile, file);
    SendMessageW(m_combo, CB_SETCURSEL, static_cast<WPARAM>(format), 0);
    SetCodePage(DetectFileCodePage(file));
    Preview();
}

// The menu opens at the button's lower left corner, in screen coordinates. The choice comes back
// to DialogProc as a WM_COMMAND whose id is the code page.
void CImportDlg::OnEncodingMenu() {
    RECT button;
    GetWindowRect(GetDlgItem(m_hWnd, kEncoding), &button);
    m_codePages.Track(m_hWnd, button.left, button.bottom);
}

// Reads the file with the current format and code page, then rebuilds the list and the result
// label. `result` holds the records to be listed, while `records` counts all that were read; the
// two differ only for a large file. The records are dropped on return, and only the two counts
// stay for OnImport.
void CImportDlg::Preview() {
    SReferenceReadResult result;
    const std::wstring path = FilePath();
    m_previewEntries = 0;
    m_previewRecords = 0;
    // Rows of records shown for a file read a piece at a time; the others are counted.
    constexpr size_t kMaxPreviewRows = 5000;
    size_t records = 0;
    if (!path.empty() && CheckReferenceFile(path) == EReferenceFileState::TooLarge) {
        // Not held whole: the records are counted, the first ones listed, and the label tells
        // how far the reading is.
        HWND label = GetDlgItem(m_hWnd, kResult);
        // No percentage equals -1, so the first report is always written, also when it is 0.
        int shown = -1;
        ReadReferenceFileInPieces(
            path, m_codePages.Current(), SelectedFormat(),
            [&](SReferenceReadResult& piece) {
                // Counted before the limit is tested, and the break leaves only the loop over this
                // piece. With 12,000 records, 5,000 are kept, the later pieces are still counted,
                // and the closing row speaks of 7,000 others.
                records += piece.vecLiterature.size();
                for (auto& r : piece.vecLiterature) {
                    if (result.vecLiterature.size() >= kMaxPreviewRows) break;
                    result.vecLiterature.push_back(std::move(r));
                }
                for (auto& r : piece.vecRejected) result.vecRejected.push_back(std::move(r));
                result.nFailed += piece.nFailed;
                return true;
            },
            [&](int64_t done, int64_t total) {
                // Computed in 64 bits, so the product cannot overflow for real file sizes:
                // 5,242,880 of 20,971,520 bytes gives 25. A total of 0 counts as finished and
                // avoids a division by zero.
                const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
                if (percent == shown || !label) return;
                shown = percent;
                SetWindowTextW(label, vemo::text::FormatW(L"正在读取文件，已完成 %d%%", percent).c_str());
                // The reading runs inside this message handler, so a waiting WM_PAINT would not be
                // fetched until it ends; UpdateWindow paints the label now.
                UpdateWindow(label);
            });
    } else if (!path.empty()) {
        ReadReferenceFile(path, m_codePages.Current(), SelectedFormat(), result);
        records = result.vecLiterature.size();
    }
    m_previewRecords = static_cast<int64_t>(records);
    m_previewEntries = static_cast<int64_t>(records) + result.nFailed;
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    // Counts the rows really inserted, not the position in vecLiterature: null records are
    // skipped, and an index with gaps would send the cell texts to the wrong rows.
    int row = 0;
    for (const auto& r : result.vecLiterature) {
        if (!r) continue;
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(r->sTitle.c_str());
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // NormalizeReferenceType works on a copy, so the record keeps its style as read.
        std::wstring style = r->sStyle;
        const std::wstring cells[4] = {r->sAuthors, r->sYear, r->sSource, NormalizeReferenceType(style)};
        for (int c = 0; c < 4; ++c) {
            LVITEMW sub{};
            sub.iSubItem = c + 1;
            sub.pszText = const_cast<LPWSTR>(cells[c].c_str());
            SendMessageW(m_list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
        }
        ++row;
    }
    if (records > result.vecLiterature.size()) {
        const std::wstring text =
            vemo::text::FormatW(L"另有%d条题录，导入时一并导入", static_cast<int>(records - result.vecLiterature.size()));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row++;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The failure list: each entry that could not be read, after the records, with why and
    // what was read of it, so that the user can find it in the file (the first kMaxFailureRows
    // of them, and a row that counts the others).
    constexpr size_t kMaxFailureRows = 500;
    // The bound is <= to allow one pass more than the limit. With 503 rejected entries, passes 0
    // to 499 describe one each and pass 500 writes the row for the other 3; with exactly 500 the
    // size ends the loop first and no such row appears.
    for (size_t i = 0; i < result.vecRejected.size() && i <= kMaxFailureRows; ++i) {
        const std::wstring text =
            i < kMaxFailureRows ? L"未能读取" + DescribeRejection(result.vecRejected[i], true)
                                : vemo::text::FormatW(L"另有%d条未能读取", static_cast<int>(result.vecRejected.size() - i));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row++;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Every entry that could not be read is a failure, also in a file of which none could be:
    // the count the command line's import gives.
    SetDlgItemTextW(m_hWnd, kResult,
                    vemo::text::FormatW(L"预览结果：成功%d条，失败%d条。（提示：若导入出现乱码，则尝试更改文件编码）",
                                        static_cast<int>(records), static_cast<int>(result.nFailed))
                        .c_str());
}

// A small file is read here and its records are handed to the progress window; a large one is only
// named to it, and its worker does the reading. `task` passes through unchanged and tells import
// from import with download.
void CImportDlg::OnImport(int task) {
    if (FilePath().empty()) {
        SetFocus(GetDlgItem(m_hWnd, kBrowse));
        MessageBoxW(m_hWnd, L"请选择有效文件！", kCaption, MB_OK);
        return;
    }
    // The location box is written only from tree nodes, so a text in it shows that a target was
    // set.
    if (DlgItemText(m_hWnd, kLocation).empty()) {
        SetFocus(GetDlgItem(m_hWnd, kNoTarget));
        MessageBoxW(m_hWnd, L"请选择导入题录的位置！", kCaption, MB_OK);
        return;
    }
    CProgressDlg progress(m_sb, m_user);
    if (CheckReferenceFile(FilePath()) == EReferenceFileState::TooLarge) {
        // Read again a piece at a time by the progress window's worker, each piece stored
        // before the next is read; the preview (run at every change of file, code page or
        // format) has counted its records.
        if (m_previewRecords == 0) {
            MessageBoxW(m_hWnd, L"没有找到匹配的记录，请确认您选择了正确的过滤器", kCaption, MB_OK);
            return;
        }
        // The record list is empty on purpose: SetFileSource names the file instead, with the code
        // page and format now selected. m_previewEntries includes the unreadable entries, so it is
        // the count of everything the worker will meet.
        progress.SetTask(m_vunGuid, m_folderGuid, task, L"", L"", kCaption, {});
        progress.SetFileSource(FilePath(), m_codePages.Current(), SelectedFormat(), m_previewEntries);
    } else {
        SReferenceReadResult result;
        // The preview kept no records, so the file is read anew with the settings now shown.
        ReadReferenceFile(FilePath(), m_codePages.Current(), SelectedFormat(), result);
        if (result.vecLiterature.empty()) {
            MessageBoxW(m_hWnd, L"没有找到匹配的记录，请确认您选择了正确的过滤器", kCaption, MB_OK);
            return;
        }
        progress.SetTask(m_vunGuid, m_folderGuid, task, L"", L"", kCaption, result.vecLiterature);
        // Entries that could not be read are not in vecLiterature, so their number is passed
        // separately.
        progress.SetUnreadRecords(result.nFailed);
    }
    progress.SetPace(std::chrono::milliseconds(m_paceMs));
    HWND owner = GetActiveWindow();
    // Only a result of 2 followed by "yes" keeps this dialog open for another choice. Every other
    // outcome, also a failed import answered with "no", ends it with IDOK, so that value does not
    // tell the caller that records were stored.
    if (progress.DoModal(owner ? owner : m_hWnd) == 2 &&
        MessageBoxW(m_hWnd, L"导入题录失败，是否重新选择？", kCaption, MB_YESNO) == IDYES)
        return;
    EndDialog(m_hWnd, IDOK);
}

// ChooserMessage sees each message first and, when it handles one, its result is final; the switch
// below gets only what is left.
INT_PTR CALLBACK CImportDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CImportDlg>(h, m, l);
    if (!self) return FALSE;
    INT_PTR result = FALSE;
    if (ChooserMessage(*self, h, m, l, result)) return result;
    switch (m) {
        // Posted by OnEndLabelEdit with the renamed node in lParam. By now the notification has
        // returned and the tree holds the new text, so Path gives the new name.
        case WM_APP + 1:
            SetDlgItemTextW(h, kLocation, self->m_tree.Path(reinterpret_cast<HTREEITEM>(l)).c_str());
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(w);
            // Menu choices carry 0 in the high word. An id of 936 with no such control is a code
            // page, while 1010 belongs to a button and goes on to the switch.
            if (HIWORD(w) == 0 && id >= 0x100 && !GetDlgItem(h, id) && id != IDOK && id != IDCANCEL) {
                // A code page of the encoding menu.
                const std::wstring before = DlgItemText(h, kCodePageName);
                self->SetCodePage(static_cast<uint32_t>(id));
                // Choosing the code page already shown leaves the text equal and spares reading
                // the file again.
                if (DlgItemText(h, kCodePageName) != before) self->Preview();
                return TRUE;
            }
            switch (id) {
                case kFormat:
                    if (HIWORD(w) == CBN_SELCHANGE) self->Preview();
                    return TRUE;
                case kBrowse: self->OnChooseFile(); return TRUE;
                case kEncoding: self->OnEncodingMenu(); return TRUE;
                case kNewUnit: self->OnNewUnit(); return TRUE;
                case kNewFolder: self->OnNewFolder(); return TRUE;
                case kImport: self->OnImport(eProgressImport); return TRUE;
                case kImportDownload: self->OnImport(eProgressImportDownload); return TRUE;
                case IDOK:
                case IDCANCEL: EndDialog(h, id); return TRUE;
                default: return FALSE;
            }
        }
        default:
            return FALSE;
    }
}

}  // namespace citeforge
