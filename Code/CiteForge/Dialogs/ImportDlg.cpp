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
#include "Platform/Gdi/FileIcons.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/Gdi/ImageList.h"
#include "Platform/Text/Format.h"

namespace citeforge {
namespace {

constexpr int kFormat = 210, kFile = 211, kBrowse = 212, kLocation = 213, kImport = 214, kImportDownload = 215,
              kEncoding = 217, kList = 220, kResult = 221, kCodePageName = 222, kNoTarget = 206, kTree = 233,
              kNewUnit = 1010, kNewFolder = 229;
constexpr wchar_t kCaption[] = L"导入题录";
constexpr wchar_t kHint[] = L"提示";
const wchar_t* const kFormats[] = {L"Vemo", L"EndNote", L"NoteExpress", L"RIS", L"BibTex"};

struct SColumn {
    const wchar_t* text;
    int width;
};
constexpr SColumn kColumns[] = {{L"标题", 150}, {L"作者", 80}, {L"出版年", 80}, {L"来源", 100}, {L"类型", 50}};

std::wstring NodeText(HWND tree, HTREEITEM node) {
    wchar_t buf[1024] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = buf;
    item.cchTextMax = 1024;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return buf;
}

HTREEITEM Next(HWND tree, HTREEITEM node, UINT how) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(node)));
}

// A small shell icon of a file type or of a folder.
HICON SmallIcon(const wchar_t* name, DWORD attributes) {
    SHFILEINFOW info{};
    SHGetFileInfoW(name, attributes, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    return info.hIcon;
}

}  // namespace

CImportDlg::CImportDlg(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)) {
    m_sb.AttachDataNotice(this);
}

CImportDlg::~CImportDlg() {
    m_sb.DetachDataNotice(this);
    if (m_images) ImageList_Destroy(m_images);
}

INT_PTR CImportDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CImportDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

SImportTreeItem* CImportDlg::ItemOf(HTREEITEM node) const {
    if (!node) return nullptr;
    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = node;
    if (!SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<SImportTreeItem*>(item.lParam);
}

HTREEITEM CImportDlg::InsertNode(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image,
                                 SImportTreeItem item) {
    m_items.push_back(std::make_unique<SImportTreeItem>(std::move(item)));
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text.c_str());
    ins.item.iImage = ins.item.iSelectedImage = image;
    ins.item.lParam = reinterpret_cast<LPARAM>(m_items.back().get());
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

void CImportDlg::FillTree() {
    RecordList<SVunInfo> units;
    if (m_sb.GetAllVun(units, m_user, -1) != 0) return;
    for (const auto& v : units) {
        if (!v) continue;
        m_units.push_back(v);
        HTREEITEM node = InsertNode(TVI_ROOT, TVI_LAST, v->sVunName, 1, {1, v->sVunGuid, v->sVunGuid});
        if (m_pending.vunGuid == v->sVunGuid && m_pending.guid.empty()) {
            SetFocus(m_tree);
            SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
            SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
        }
        AddFolders(node, v->sVunGuid, v->sVunGuid, 0);
    }
}

void CImportDlg::AddFolders(HTREEITEM parent, const std::wstring& vunGuid, const std::wstring& parentGuid, int depth) {
    if (depth > 256) return;  // a parent cycle in the stored folders
    RecordList<SLiteratureFolder> folders;
    if (m_sb.GetLiteratureFolder(folders, vunGuid, m_user, parentGuid, -1) != 0) return;
    for (const auto& f : folders) {
        if (!f) continue;
        HTREEITEM node = InsertNode(parent, TVI_LAST, f->sCategoryName, 0, {3, f->sCategoryGuid, vunGuid});
        if (vunGuid == m_vunGuid && f->sCategoryGuid == m_folderGuid) {
            SetFocus(m_tree);
            SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
            SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
        }
        AddFolders(node, vunGuid, f->sCategoryGuid, depth + 1);
    }
}

std::wstring CImportDlg::GetTreeItemPath(HTREEITEM node) const {
    std::wstring path;
    for (HTREEITEM at = node; at; at = Next(m_tree, at, TVGN_PARENT))
        path = path.empty() ? NodeText(m_tree, at) : NodeText(m_tree, at) + L"\\" + path;
    return path;
}

void CImportDlg::OnInitDialog() {
    m_tree = GetDlgItem(m_hWnd, kTree);
    m_list = GetDlgItem(m_hWnd, kList);
    m_combo = GetDlgItem(m_hWnd, kFormat);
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
    m_images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 4);
    for (HICON icon : {SmallIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY), SmallIcon(L"unit.db", FILE_ATTRIBUTE_NORMAL)}) {
        ImageList_AddIcon(m_images, icon);
        if (icon) DestroyIcon(icon);
    }
    SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
    m_pending = SImportTreeItem{1, L"", L""};
    FillTree();
    SetForegroundWindow(m_hWnd);
    if (!m_presetFile.empty() && CheckReferenceFile(m_presetFile) == EReferenceFileState::Readable) {
        SetDlgItemTextW(m_hWnd, kFile, m_presetFile.c_str());
        const int format = DetectReferenceFormat(m_presetFile);
        if (format < 0) return;
        SendMessageW(m_combo, CB_SETCURSEL, static_cast<WPARAM>(format), 0);
        SetCodePage(DetectFileCodePage(m_presetFile));
    }
    if (!m_vunGuid.empty() && !m_folderGuid.empty()) {
        if (HTREEITEM node = Next(m_tree, nullptr, TVGN_CARET))
            SetDlgItemTextW(m_hWnd, kLocation, GetTreeItemPath(node).c_str());
    }
    Preview();
    CentreOnDesktop(m_hWnd);
}

void CImportDlg::OnSelChanged(HTREEITEM node) {
    const SImportTreeItem* item = ItemOf(node);
    if (!item) return;
    m_vunGuid = item->vunGuid;
    m_folderGuid = item->guid;
    SetDlgItemTextW(m_hWnd, kLocation, GetTreeItemPath(node).c_str());
    const bool folder = item->kind == 3;
    EnableWindow(GetDlgItem(m_hWnd, kImport), folder);
    EnableWindow(GetDlgItem(m_hWnd, kImportDownload), folder);
}

bool CImportDlg::OnEndLabelEdit(NMTVDISPINFOW& info) {
    if (!info.item.pszText) return false;  // abandoned
    const std::wstring text = info.item.pszText;
    HTREEITEM node = info.item.hItem;
    SImportTreeItem* item = ItemOf(node);
    if (!item) return false;
    auto refuse = [&] {
        PostMessageW(m_tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(node));
        return false;
    };
    if (item->kind == 1) {
        std::shared_ptr<SVunInfo> vun;
        if (m_sb.GetVun(vun, item->guid, m_user, -1, 0) != 0 || !vun) return false;
        vun->sVunName = text;
        if (m_sb.UpdateVun(vun, m_user) != 0) {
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
    HTREEITEM parent = Next(m_tree, node, TVGN_PARENT);
    const SImportTreeItem* parentItem = ItemOf(parent);
    if (!parent || !parentItem) {
        MessageBoxW(m_hWnd, L"获取文献夹父节点失败", kHint, MB_OK | MB_TASKMODAL);
        return false;
    }
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->nMask = 1;
    folder->sCategoryName = text;
    folder->sCategoryGuid = item->guid;
    folder->sParentGuid = parentItem->guid;
    folder->sVunGuid = item->vunGuid;
    if (m_sb.UpdateCategory(folder, item->vunGuid, m_user) != 0) {
        MessageBoxW(m_hWnd, m_sb.GetLastErrorText().c_str(), kHint, MB_OK);
        return refuse();
    }
    // The location shows the new name once the tree holds it.
    PostMessageW(m_hWnd, WM_APP + 1, 0, reinterpret_cast<LPARAM>(node));
    return true;
}

void CImportDlg::OnNewUnit() {
    auto vun = std::make_shared<SVunInfo>();
    vun->nMask = -1;
    if (m_sb.GetNewVunName(vun->sVunName, m_user) != 0) return;
    const std::wstring why = ValidateVunName(vun->sVunName);
    if (!why.empty()) {
        MessageBoxW(nullptr, why.c_str(), kHint, MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        return;
    }
    if (m_sb.AddVun(vun, m_user, 1, 1) != 0) {
        MessageBoxW(nullptr, m_sb.GetLastErrorText().c_str(), kHint, MB_OK);
        return;
    }
    m_units.push_back(vun);
    m_pending = SImportTreeItem{1, L"", vun->sVunGuid};
    HTREEITEM node = InsertNode(TVI_ROOT, TVI_FIRST, vun->sVunName, 1, {1, vun->sVunGuid, vun->sVunGuid});
    SetFocus(m_tree);
    SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    m_sb.UpdateVun(vun, m_user);
}

void CImportDlg::OnNewFolder() {
    HTREEITEM node = Next(m_tree, nullptr, TVGN_CARET);
    const SImportTreeItem* item = ItemOf(node);
    if (!item) return;
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->nMask = -1;
    if (m_sb.GetNewCategoryName(folder->sCategoryName, item->vunGuid, m_user, item->guid) != 0)
        folder->sCategoryName = L"新建子专题1";
    folder->sParentGuid = item->guid;
    folder->sVunGuid = item->vunGuid;
    if (m_sb.AddCategory(folder, item->vunGuid, m_user, 1) != 0)
        MessageBoxW(nullptr, m_sb.GetLastErrorText().c_str(), kHint, MB_OK | MB_TASKMODAL);
}

void CImportDlg::OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) {
    if (!folder || !m_tree || !IsWindow(m_tree)) return;
    HTREEITEM selected = Next(m_tree, nullptr, TVGN_CARET);
    if (!selected) return;
    for (HTREEITEM child = Next(m_tree, selected, TVGN_CHILD); child; child = Next(m_tree, child, TVGN_NEXT)) {
        if (NodeText(m_tree, child) == folder->sCategoryName) return;
    }
    HTREEITEM node = InsertNode(selected, TVI_LAST, folder->sCategoryName, 0, {3, folder->sCategoryGuid, folder->sVunGuid});
    SetFocus(m_tree);
    SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
}

std::wstring CImportDlg::FilePath() const { return DlgItemText(m_hWnd, kFile); }

int CImportDlg::SelectedFormat() const { return static_cast<int>(SendMessageW(m_combo, CB_GETCURSEL, 0, 0)); }

void CImportDlg::SetCodePage(uint32_t codePage) {
    m_codePages.Select(codePage);
    uint32_t found = 0;
    std::wstring name;
    if (!m_codePages.Lookup(m_codePages.Current(), found, name)) name = std::to_wstring(codePage);
    if (DlgItemText(m_hWnd, kCodePageName) == name) return;
    SetDlgItemTextW(m_hWnd, kCodePageName, name.c_str());
}

void CImportDlg::OnChooseFile() {
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = L"所有文件(*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!GetOpenFileNameW(&ofn)) return;
    SetDlgItemTextW(m_hWnd, kFile, L"");
    int64_t size = 0;
    const EReferenceFileState state = CheckReferenceFile(file, &size);
    if (state == EReferenceFileState::TooLarge) {
        MessageBoxW(m_hWnd, L"请选择小于10M的文件。", kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int format = state == EReferenceFileState::Readable ? DetectReferenceFormat(file) : -1;
    if (format < 0) {
        MessageBoxW(m_hWnd, L"您选择的文件不存在或无法共享读，请选择有效文件。", kCaption, MB_OK);
        return;
    }
    SetDlgItemTextW(m_hWnd, kFile, file);
    SendMessageW(m_combo, CB_SETCURSEL, static_cast<WPARAM>(format), 0);
    SetCodePage(DetectFileCodePage(file));
    Preview();
}

void CImportDlg::OnEncodingMenu() {
    RECT button;
    GetWindowRect(GetDlgItem(m_hWnd, kEncoding), &button);
    m_codePages.Track(m_hWnd, button.left, button.bottom);
}

void CImportDlg::Preview() {
    SReferenceReadResult result;
    const std::wstring path = FilePath();
    if (!path.empty()) ReadReferenceFile(path, m_codePages.Current(), SelectedFormat(), result);
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (const auto& r : result.vecLiterature) {
        if (!r) continue;
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(r->sTitle.c_str());
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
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
    const int failed = result.vecLiterature.empty() ? 0 : result.nFailed;
    SetDlgItemTextW(m_hWnd, kResult,
                    vemo::text::FormatW(L"预览结果：成功%d条，失败%d条。（提示：若导入出现乱码，则尝试更改文件编码）",
                                        static_cast<int>(result.vecLiterature.size()), failed)
                        .c_str());
}

void CImportDlg::OnImport(int task) {
    if (FilePath().empty()) {
        SetFocus(GetDlgItem(m_hWnd, kBrowse));
        MessageBoxW(m_hWnd, L"请选择有效文件！", kCaption, MB_OK);
        return;
    }
    if (DlgItemText(m_hWnd, kLocation).empty()) {
        SetFocus(GetDlgItem(m_hWnd, kNoTarget));
        MessageBoxW(m_hWnd, L"请选择导入题录的位置！", kCaption, MB_OK);
        return;
    }
    SReferenceReadResult result;
    ReadReferenceFile(FilePath(), m_codePages.Current(), SelectedFormat(), result);
    if (result.vecLiterature.empty()) {
        MessageBoxW(m_hWnd, L"没有找到匹配的记录，请确认您选择了正确的过滤器", kCaption, MB_OK);
        return;
    }
    CProgressDlg progress(m_sb, m_user);
    progress.SetTask(m_vunGuid, m_folderGuid, task, L"", L"", kCaption, result.vecLiterature);
    progress.SetPace(std::chrono::milliseconds(m_paceMs));
    HWND owner = GetActiveWindow();
    if (progress.DoModal(owner ? owner : m_hWnd) == 2 &&
        MessageBoxW(m_hWnd, L"导入题录失败，是否重新选择？", kCaption, MB_YESNO) == IDYES)
        return;
    EndDialog(m_hWnd, IDOK);
}

INT_PTR CALLBACK CImportDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CImportDlg>(h, m, l);
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        self->m_hWnd = h;
        self->OnInitDialog();
        // The tree took the focus when it selected the preset target.
        return GetFocus() == self->m_tree ? FALSE : TRUE;
    }
    switch (m) {
        case WM_APP + 1:
            SetDlgItemTextW(h, kLocation, self->GetTreeItemPath(reinterpret_cast<HTREEITEM>(l)).c_str());
            return TRUE;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            if (hdr->idFrom != kTree) return FALSE;
            if (hdr->code == TVN_SELCHANGEDW) {
                self->OnSelChanged(reinterpret_cast<NMTREEVIEWW*>(l)->itemNew.hItem);
                return TRUE;
            }
            if (hdr->code == TVN_ENDLABELEDITW) {
                SetWindowLongPtrW(h, DWLP_MSGRESULT, self->OnEndLabelEdit(*reinterpret_cast<NMTVDISPINFOW*>(l)) ? TRUE : FALSE);
                return TRUE;
            }
            return FALSE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(w);
            if (HIWORD(w) == 0 && id >= 0x100 && !GetDlgItem(h, id) && id != IDOK && id != IDCANCEL) {
                // A code page of the encoding menu.
                const std::wstring before = DlgItemText(h, kCodePageName);
                self->SetCodePage(static_cast<uint32_t>(id));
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
