/*
 * Runs a modal dialog in which the user picks the folder an import goes to, from a tree of units
 * (kind 1) and folders (kind 3). ShowImportLocationChooser fills the dialog's fields, DoModal runs
 * it, and the same fields carry the choice back once Leave ends it with IDOK. Each tree item
 * points to an SPathNode owned by m_nodes, and LoadChildren reads a node's folders once, on first
 * need. A new unit or folder is stored first and enters the tree when the switchboard's notice
 * about it arrives, matched against m_units, m_pendingParent and m_pendingFolder.
 */
#include "Code/PaperKit/SelectPathDlg.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "Code/PaperKit/PaneText.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/DialogObject.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/ListControls.h"
#include "Platform/Gdi/ImageList.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/UiScript.h"

namespace paperkit {
namespace {

constexpr int kGroup = 216, kTree = 233, kImportOnly = 228, kImportDownload = 1032, kCancel = 230;
constexpr UINT kReopenLabel = WM_APP + 71;  // lParam: the item whose label opens again
constexpr wchar_t kHint[] = L"提示";
constexpr wchar_t kCaption[] = L"导入题录";
// The 50 is also written out in the texts of NameCheckMessage, so the two must change together.
constexpr size_t kMaxName = 50;
// Bounds the climb in FindPreselectedPath, so parent links that form a loop still end after 64
// lookups.
constexpr int kMaxDepth = 64;
// Counts the calling thread too: FillTree starts at most seven threads of its own.
constexpr size_t kReaders = 8;

// Looks the module up by an address inside this code, so DoModal finds the dialog template beside
// the code even when that is a DLL and not the program itself.
HINSTANCE Module() {
    static const HINSTANCE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&Module));
    return module;
}

const wchar_t kBadCharacters[] = L"/?*:\"\\&|#<>\u201C\u201D";

}  // namespace

// A scripted replay waits for the notice of what this dialog stored.
void CSelectPathDlg::AwaitNotice() {
    // The flag keeps holds and releases in pairs: a second wait while one is running takes no
    // second hold.
    if (m_awaiting) return;
    m_awaiting = true;
    vemo::platform::window::HoldUiScript();
}

// Does nothing when no wait is running, so it can be called on each path that may end one, the
// dialog's destruction included.
void CSelectPathDlg::NoticeCame() {
    if (!m_awaiting) return;
    m_awaiting = false;
    vemo::platform::window::ReleaseUiScript();
}

// The tests run in order and the first failure wins: 51 characters with a slash among them give
// kTooLong, not kBadCharacter. An empty name counts as blank, because no character other than a
// space is found in it. Exactly 50 wide characters still pass.
ENameCheck CheckNodeName(const std::wstring& name) {
    if (name.find_first_not_of(L' ') == std::wstring::npos) return ENameCheck::kBlank;
    if (name.size() > kMaxName) return ENameCheck::kTooLong;
    if (name.find_first_of(kBadCharacters) != std::wstring::npos) return ENameCheck::kBadCharacter;
    return ENameCheck::kAccepted;
}

// Blank and too long have texts for kinds 1 and 3; another kind gets an empty text, which
// CheckItemName takes as a refusal without a message box.
std::wstring NameCheckMessage(ENameCheck check, int kind) {
    switch (check) {
        case ENameCheck::kBlank:
            return kind == 3 ? L"文献夹名称不能为空" : kind == 1 ? L"学习单元名称不能为空" : L"";
        case ENameCheck::kTooLong:
            return kind == 3 ? L"文献夹名称不能超过50个字符" : kind == 1 ? L"学习单元名称不能超过50个字符" : L"";
        case ENameCheck::kBadCharacter:
            return std::wstring(L"名称不能包含: / ? * ") + L"\"\"" + L" : \\ | # < > 等字符也不能为空。" + L"\r" +
                   L"请输入合乎要求的名称。";
        default:
            return L"";
    }
}

// Notices can come from here on, before the window exists; the notice handlers return while m_tree
// is null.
CSelectPathDlg::CSelectPathDlg() : m_factory(CUIFactoryHolder::Instance().GetUIFactory()) {
    ISwitchboard::Instance().AttachDataNotice(this);
}

CSelectPathDlg::~CSelectPathDlg() {
    ISwitchboard::Instance().DetachDataNotice(this);
    // A tree view does not destroy the image list it is given, so the dialog object does, after
    // the modal loop has ended.
    if (m_images) ImageList_Destroy(m_images);
}

// The starting kind follows from the guids the caller set: with a folder guid the target is a
// folder (3), without one a unit (1). The object's own address travels as the init parameter, from
// which DialogProc finds it again.
INT_PTR CSelectPathDlg::DoModal(HWND owner) {
    m_kind = m_folderGuid.empty() ? 1 : 3;
    return DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD), owner, &CSelectPathDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CSelectPathDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = vemo::platform::DialogObject<CSelectPathDlg>(h, m, l);
    if (!self) return FALSE;
    switch (m) {
        case WM_INITDIALOG:
            self->m_hWnd = h;
            self->OnInitDialog();
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case IDOK:
                    // The Enter key arrives as IDOK. Leave then acts only if the import button has
                    // the focus, so Enter in the tree does not import; with that button disabled
                    // the dialog ends as cancelled.
                    if (IsWindowEnabled(GetDlgItem(h, kImportOnly))) self->Leave(0, true);
                    else EndDialog(h, IDCANCEL);
                    return TRUE;
                case IDCANCEL:
                case kCancel:
                    EndDialog(h, IDCANCEL);
                    return TRUE;
                case kImportOnly:
                    self->Leave(0, true);
                    return TRUE;
                case kImportDownload:
                    self->Leave(1, false);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(l);
            if (!hdr || hdr->idFrom != kTree) return FALSE;
            if (hdr->code == TVN_ITEMEXPANDINGW) {
                const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(l);
                // The folders must be in the tree before it opens the item, so they are read in
                // the "expanding" notice and not in the one that follows it.
                if (tv->action & TVE_EXPAND) self->LoadChildren(tv->itemNew.hItem);
                // A dialog procedure hands a notification's answer over through DWLP_MSGRESULT;
                // its return value just says the message was handled. FALSE here lets the item
                // open.
                SetWindowLongPtrW(h, DWLP_MSGRESULT, FALSE);
                return TRUE;
            }
            if (hdr->code == TVN_GETDISPINFOW) {
                // Whether a folder has sub-folders (its button): they are read when asked.
                auto* di = reinterpret_cast<NMTVDISPINFOW*>(l);
                if (di->item.mask & TVIF_CHILDREN) {
                    self->LoadChildren(di->item.hItem);
                    di->item.cChildren =
                        SendMessageW(self->m_tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(di->item.hItem)) ? 1 : 0;
                }
                return TRUE;
            }
            if (hdr->code == TVN_SELCHANGEDW) {
                self->OnSelChanged(reinterpret_cast<const NMTREEVIEWW*>(l)->itemNew.hItem);
                return TRUE;
            }
            if (hdr->code == TVN_ENDLABELEDITW) {
                // The answer decides whether the tree keeps the edited text; see OnEndLabelEdit.
                SetWindowLongPtrW(h, DWLP_MSGRESULT, self->OnEndLabelEdit(*reinterpret_cast<const NMTVDISPINFOW*>(l)));
                return TRUE;
            }
            return FALSE;
        }
        case kReopenLabel:
            if (IsWindow(self->m_tree)) SendMessageW(self->m_tree, TVM_EDITLABELW, 0, l);
            return TRUE;
        case WM_DESTROY:
            // Ends a wait whose notice can no longer be shown, so that a scripted replay is not
            // held past the dialog's life.
            self->NoticeCame();
            self->m_newUnit.reset();
            self->m_newFolder.reset();
            self->m_hWnd = nullptr;
            // Cleared so that a notice arriving after the window is gone returns early and sends
            // nothing to a dead handle.
            self->m_tree = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

void CSelectPathDlg::OnInitDialog() {
    // The group box's text in the template is a placeholder: without a title it is named
    // after the dialog's own caption.
    if (!m_title.empty()) SetWindowTextW(m_hWnd, m_title.c_str());
    // Read back after the title was set, so the default prompt uses whichever caption now shows:
    // with the caption 导入题录 it becomes 请选择导入题录的位置.
    wchar_t caption[128] = {};
    GetWindowTextW(m_hWnd, caption, 128);
    const std::wstring prompt = m_prompt.empty() ? vemo::text::FormatW(L"请选择%s的位置", caption) : m_prompt;
    SetDlgItemTextW(m_hWnd, kGroup, prompt.c_str());
    m_tree = GetDlgItem(m_hWnd, kTree);
    SetEditLabels(m_editable != 0);
    // The skin's two buttons under the tree, at its left and right edges.
    RECT r{};
    GetWindowRect(m_tree, &r);
    // GetWindowRect gives screen coordinates, while the child buttons are placed in the dialog's
    // client coordinates.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (m_factory) {
        m_newUnit = m_factory->CreateUIWindow(900122, nullptr, TRUE);
        m_newFolder = m_factory->CreateUIWindow(900123, nullptr, TRUE);
    }
    // Folder nodes show image 0, unit nodes image 1 (the skin is read by the windows above).
    m_images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 4);
    if (m_factory) {
        ImageList_AddIcon(m_images, m_factory->GetImageIcon(20008, 0));
        ImageList_AddIcon(m_images, m_factory->GetImageIcon(20043, 0));
    }
    SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
    auto place = [&](std::shared_ptr<Oru::IUIWindow>& button, RECT at, int (CSelectPathDlg::*handler)()) {
        // Without a factory, or when it made no window, the dialog runs without this button.
        if (!button) return;
        // The handler is captured by value because place has returned long before a click. The
        // captured object outlives the button, whose window is released in WM_DESTROY.
        button->SetEventHandler([this, handler](Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>&, UINT, LPARAM) {
            // The buttons' clicks; their other events do nothing.
            return event == Oru::UIEVENT_COMMAND ? (this->*handler)() : 0;
        });
        button->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &at);
    };
    // With the tree's edges at left 10 and bottom 300, this button covers 10 to 115 across and 311
    // to 336 down.
    place(m_newUnit, RECT{r.left, r.bottom + 11, r.left + 105, r.bottom + 36}, &CSelectPathDlg::OnNewUnit);
    place(m_newFolder, RECT{r.right - 95, r.bottom + 11, r.right, r.bottom + 36}, &CSelectPathDlg::OnNewFolder);
    SetForegroundWindow(m_hWnd);
    FillTree();
    // FillTree has to come first: it is what sets m_preselected when the starting unit or folder
    // is found.
    if (!m_preselected) EnableWindow(GetDlgItem(m_hWnd, kImportOnly), FALSE);
    // Centred on the desktop's work area.
    RECT work{}, own{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(m_hWnd, &own);
    // On a work area from 0 to 1920, a dialog 500 wide gets its left edge at (1920 - 500) / 2 =
    // 710. Adding work.left and work.top keeps it clear of a taskbar at the left or top.
    SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - (own.right - own.left)) / 2,
                 work.top + (work.bottom - work.top - (own.bottom - own.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSelectPathDlg::FillTree() {
    std::vector<std::shared_ptr<SVunInfo>> units;
    const std::wstring user = CurrentUser();
    if (ISwitchboard::Instance().GetAllVun(units, user, -1) != 0) return;
    m_units = units;
    // Must precede the tree building, since AddUnitNode and LoadChildren both choose their way of
    // preselecting by m_preselectPath.
    FindPreselectedPath();
    // The units' top folders are asked for side by side (the data middle layer serves callers
    // of several threads from its pool of connections); the tree is built here from them.
    std::vector<std::vector<std::shared_ptr<SLiteratureFolder>>> tops(m_units.size());
    // A null unit or a failed read keeps a value other than 0. The unit then gets no folder list
    // below, and LoadChildren asks for it once more on this thread.
    std::vector<int> results(m_units.size(), -1);
    std::atomic<size_t> next{0};
    auto read = [&] {
        // The atomic counter gives each index to one reader, so tops[i] and results[i] have a
        // single writer and need no lock.
        for (size_t i; (i = next++) < m_units.size();)
            if (m_units[i])
                results[i] = ISwitchboard::Instance().GetLiteratureFolder(tops[i], m_units[i]->sVunGuid, user,
                                                                          m_units[i]->sVunGuid, -1);
    };
    std::vector<std::thread> readers;
    // Starts at 1 because this thread reads as well: three units make two extra threads, one unit
    // makes none.
    for (size_t t = 1; t < std::min<size_t>(kReaders, m_units.size()); ++t) readers.emplace_back(read);
    read();
    // All readers must have ended before the results are used, and before the vectors they write
    // to go out of scope.
    for (auto& r : readers) r.join();
    for (size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i]) AddUnitNode(*m_units[i], TVI_LAST, results[i] == 0 ? &tops[i] : nullptr);
}

// Climbs from the wanted folder to its unit by the parent guids. If a lookup fails, the folder
// belongs to another unit or the climb runs too deep, the path stays empty and LoadChildren looks
// for the folder by its guid instead.
void CSelectPathDlg::FindPreselectedPath() {
    m_preselectPath.clear();
    if (m_folderGuid.empty() || m_vunGuid.empty()) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = CurrentUser();
    std::vector<std::wstring> path{m_folderGuid};
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        std::shared_ptr<SLiteratureFolder> folder;
        if (sb.GetCategoryInfo(folder, m_vunGuid, user, path.back(), -1) != 0 || !folder) return;
        if (!folder->sVunGuid.empty() && !EqualsNoCase(folder->sVunGuid, m_vunGuid)) return;
        // A top folder has either no parent or the unit itself as parent.
        if (folder->sParentGuid.empty() || EqualsNoCase(folder->sParentGuid, m_vunGuid)) {
            // The path was collected upwards and is stored from the top down: folder C in B in A
            // gives C, B, A here and A, B, C in m_preselectPath.
            m_preselectPath.assign(path.rbegin(), path.rend());
            return;
        }
        path.push_back(folder->sParentGuid);
    }
}

HTREEITEM CSelectPathDlg::InsertNode(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image,
                                     SPathNode node) {
    const bool folder = node.kind == 3;
    // The tree item keeps a bare pointer to this node. Each node has its own allocation, so the
    // pointer stays good when the vector grows, and m_nodes must keep the node as long as the item
    // exists.
    m_nodes.push_back(std::make_unique<SPathNode>(std::move(node)));
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | (folder ? TVIF_CHILDREN : 0);
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.iImage = insert.item.iSelectedImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(m_nodes.back().get());
    insert.item.cChildren = I_CHILDRENCALLBACK;  // a folder's sub-folders come when it is drawn
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Selecting sends TVN_SELCHANGED, so for a unit OnSelChanged has already disabled both import
// buttons; m_preselected merely stops OnInitDialog from disabling one itself.
void CSelectPathDlg::Preselect(HTREEITEM item) {
    SetFocus(m_tree);
    SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    m_preselected = true;
}

// A null folder list makes LoadChildren read the unit's folders itself, as happens for a unit
// added by a notice.
HTREEITEM CSelectPathDlg::AddUnitNode(const SVunInfo& unit, HTREEITEM after, const FolderList* folders) {
    HTREEITEM item = InsertNode(TVI_ROOT, after, unit.sVunName, 1, {1, unit.sVunGuid, unit.sVunGuid});
    if (!item) return nullptr;
    const bool preselect = unit.sVunGuid == m_vunGuid && m_folderGuid.empty();
    if (preselect) Preselect(item);
    LoadChildren(item, folders);
    // An item without children cannot open, so the expand is repeated now that LoadChildren has
    // put the folders in.
    if (preselect) SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    // A preselected folder below the top: its ancestors opened down to it.
    if (!m_preselectPath.empty() && EqualsNoCase(unit.sVunGuid, m_vunGuid)) {
        // With the path A, B, C the folders of A and then of B are loaded, and C is selected under
        // the opened B. A guid that is not found ends the walk with nothing selected.
        HTREEITEM at = item;
        for (size_t i = 0; at && i < m_preselectPath.size(); ++i) {
            at = FindChild(at, m_preselectPath[i]);
            if (!at) break;
            if (i + 1 == m_preselectPath.size()) {
                SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND,
                             SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(at)));
                Preselect(at);
            } else {
                // FindChild sees just the items already in the tree, so the next level has to be
                // loaded before the next round.
                LoadChildren(at);
            }
        }
    }
    return item;
}

HTREEITEM CSelectPathDlg::FindChild(HTREEITEM parent, const std::wstring& guid) const {
    for (auto at = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
         at; at = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)))) {
        const SPathNode* node = NodeOf(at);
        if (node && EqualsNoCase(node->guid, guid)) return at;
    }
    return nullptr;
}

// Returns true for an item already loaded or without a node, otherwise whether folders were added.
// A given list replaces the read.
bool CSelectPathDlg::LoadChildren(HTREEITEM item, const FolderList* given) {
    auto* node = const_cast<SPathNode*>(NodeOf(item));
    if (!node || node->loaded) return true;
    // Set before any message goes to the tree: the expand below can send TVN_ITEMEXPANDING and
    // lead back here, and that inner call must return at once.
    node->loaded = true;
    FolderList read;
    const std::wstring vunGuid = node->vunGuid;
    int added = 0;
    if (given || ISwitchboard::Instance().GetLiteratureFolder(read, vunGuid, CurrentUser(), node->guid, -1) == 0) {
        const FolderList& folders = given ? *given : read;
        for (const auto& folder : folders) {
            if (!folder) continue;
            HTREEITEM child = InsertNode(item, TVI_LAST, folder->sCategoryName, 0, {3, folder->sCategoryGuid, vunGuid});
            if (!child) continue;
            ++added;
            // Used when no path was found; with a path, AddUnitNode does the selecting and a
            // second one here would compete with it.
            if (m_preselectPath.empty() && EqualsNoCase(m_vunGuid, vunGuid) && EqualsNoCase(m_folderGuid, folder->sCategoryGuid)) {
                SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
                Preselect(child);
            }
        }
    }
    if (!added) {
        // No button for a folder without sub-folders.
        TVITEMW tv{};
        // Writes a fixed 0 over the callback value, so the tree stops asking about this item.
        tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
        tv.hItem = item;
        tv.cChildren = 0;
        SendMessageW(m_tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    }
    return added > 0;
}

// Null for a null item, a closed tree or a failed query, so callers can pass the result of a tree
// lookup without testing it first.
const SPathNode* CSelectPathDlg::NodeOf(HTREEITEM item) const {
    if (!item || !m_tree) return nullptr;
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    if (!SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
    return reinterpret_cast<const SPathNode*>(tv.lParam);
}

std::wstring CSelectPathDlg::ItemText(HTREEITEM item) const {
    wchar_t buf[512] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = buf;
    // Longer text is cut to 511 characters and the terminating null.
    tv.cchTextMax = 512;
    SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return buf;
}

void CSelectPathDlg::SetItemText(HTREEITEM item, const std::wstring& text) {
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    // The cast is needed because the structure is shared with reading calls; when setting, the
    // tree copies the text and does not write to it.
    tv.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(m_tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

void CSelectPathDlg::EnableImport(bool on) {
    EnableWindow(GetDlgItem(m_hWnd, kImportOnly), on);
    EnableWindow(GetDlgItem(m_hWnd, kImportDownload), on);
}

void CSelectPathDlg::SetEditLabels(bool on) {
    const LONG_PTR style = GetWindowLongPtrW(m_tree, GWL_STYLE);
    SetWindowLongPtrW(m_tree, GWL_STYLE, on ? (style | TVS_EDITLABELS) : (style & ~static_cast<LONG_PTR>(TVS_EDITLABELS)));
}

// Import needs a folder, so selecting a unit turns both import buttons off.
void CSelectPathDlg::OnSelChanged(HTREEITEM item) {
    const SPathNode* node = NodeOf(item);
    if (!node) return;
    EnableImport(node->kind != 1);
    if (m_editable) SetEditLabels(true);
}

void CSelectPathDlg::Leave(int download, bool needFocus) {
    // Stops an Enter that reached the dialog as IDOK while the focus was elsewhere, for instance
    // in a label being edited.
    if (needFocus && GetFocus() != GetDlgItem(m_hWnd, kImportOnly)) return;
    const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (const SPathNode* node = NodeOf(selected)) {
        m_kind = node->kind;
        m_folderGuid = node->guid;
        m_vunGuid = node->vunGuid;
    } else {
        // No selection is treated like a selected unit: the warning appears and the dialog stays
        // open.
        m_kind = 1;
    }
    if (m_kind == 1) {
        MessageBoxW(m_hWnd, L"请选择一个有效的文献夹", kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    m_download = download;
    EndDialog(m_hWnd, IDOK);
}

bool CSelectPathDlg::CheckItemName(const std::wstring& name, int kind) {
    const ENameCheck check = CheckNodeName(name);
    if (check == ENameCheck::kAccepted) return true;
    const std::wstring text = NameCheckMessage(check, kind);
    if (!text.empty()) MessageBoxW(m_hWnd, text.c_str(), kHint, MB_OK | MB_TASKMODAL);
    return false;
}

// The edit cannot be restarted from inside its own end notice, hence the posted message. The user
// stays in the label until a name is accepted or the edit is abandoned.
void CSelectPathDlg::Refuse(HTREEITEM item, const std::wstring& oldText) {
    SetItemText(item, oldText);
    // The label opens again once this edit has ended.
    PostMessageW(m_hWnd, kReopenLabel, 0, reinterpret_cast<LPARAM>(item));
}

// TRUE lets the tree keep the typed text, FALSE makes it drop the text. An accepted folder name
// returns TRUE, while a unit's name is set by SetItemText and returns FALSE.
BOOL CSelectPathDlg::OnEndLabelEdit(const NMTVDISPINFOW& info) {
    if (!info.item.pszText) return FALSE;  // abandoned: nothing changes
    const std::wstring name = info.item.pszText;
    HTREEITEM item = info.item.hItem;
    const SPathNode* node = NodeOf(item);
    if (!node) return FALSE;
    // During the edit the item still holds its former text, which Refuse puts back.
    const std::wstring old = ItemText(item);
    if (!CheckItemName(name, node->kind)) {
        Refuse(item, old);
        return FALSE;
    }
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = CurrentUser();
    if (node->kind == 3) {
        const auto parent = reinterpret_cast<HTREEITEM>(
            SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
        const SPathNode* parentNode = NodeOf(parent);
        if (!parentNode) {
            MessageBoxW(m_hWnd, L"获取文献夹父节点失败", kHint, MB_OK);
            return FALSE;
        }
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->nMask = -1;
        folder->sCategoryName = name;
        folder->sCategoryGuid = node->guid;
        // For a top folder the parent is the unit's node, whose guid is the unit's own, in line
        // with the test for a top folder in FindPreselectedPath.
        folder->sParentGuid = parentNode->guid;
        folder->sVunGuid = node->vunGuid;
        if (sb.UpdateCategory(folder, node->vunGuid, user) == 0) return TRUE;
        MessageBoxW(m_hWnd, sb.GetLastErrorText().c_str(), L"", MB_OK | MB_TASKMODAL);
        Refuse(item, old);
        return FALSE;
    }
    if (node->kind == 1) {
        std::shared_ptr<SVunInfo> unit;
        // The stored record is read first, so the update carries its other fields along and
        // changes just the name and mask.
        if (sb.GetVun(unit, node->guid, user, -1, 0) != 0 || !unit) return FALSE;
        std::vector<std::shared_ptr<SVunInfo>> units;
        if (sb.GetAllVun(units, user, -1) == 0) {
            for (const auto& other : units)
                if (other && other->sVunName == name) {
                    MessageBoxW(m_hWnd, L"学习单元重命名失败：已经存在同名文件。", kHint,
                                MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
                    Refuse(item, old);
                    return FALSE;
                }
        }
        unit->sVunName = name;
        unit->nMask = 6;
        if (sb.UpdateVun(unit, user) != 0) {
            MessageBoxW(m_hWnd, (L"学习单元重命名失败：" + sb.GetLastErrorText()).c_str(), kHint,
                        MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
            Refuse(item, old);
            return FALSE;
        }
        // The dialog writes the text itself; the edit's answer is always "not taken".
        SetItemText(item, name);
        return FALSE;
    }
    return FALSE;
}

// Stores a unit under a name proposed by the switchboard and returns 0, or 1 when nothing was
// stored. The tree is left alone here: OnAddVunNotice adds the node. There is a single exit, so
// the wait cursor is put back on each path.
int CSelectPathDlg::OnNewUnit() {
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = CurrentUser();
    auto unit = std::make_shared<SVunInfo>();
    unit->nMask = -1;
    int result = 1;
    if (sb.GetNewVunName(unit->sVunName, user) == 0) {
        const ENameCheck check = CheckNodeName(unit->sVunName);
        if (check == ENameCheck::kBlank || check == ENameCheck::kBadCharacter) {
            const std::wstring text = check == ENameCheck::kBlank ? L"学习单元名称不能为空。" : NameCheckMessage(check, 1);
            MessageBoxW(nullptr, text.c_str(), kHint, MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        } else if (sb.AddVun(unit, user, 1, 1) != 0) {
            MessageBoxW(m_hWnd, sb.GetLastErrorText().c_str(), kHint, MB_OK);
        } else {
            // OnAddVunNotice shows a unit only if its guid is in this list.
            m_units.push_back(unit);
            // Makes the new unit the wanted target with no folder, so AddUnitNode selects it when
            // the notice brings it in.
            m_vunGuid = unit->sVunGuid;
            m_folderGuid.clear();
            m_kind = 1;
            INetCourier::Instance().OperationCollect(1, unit->sVunName);
            AwaitNotice();
            result = 0;
        }
    }
    SetCursor(old);
    return result;
}

// The new folder goes under the selected node, which may be a unit or a folder, since a unit's
// node carries its own guid as the parent guid. Without a selection nothing happens.
int CSelectPathDlg::OnNewFolder() {
    const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    const SPathNode* node = NodeOf(selected);
    if (!node) return 0;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = CurrentUser();
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->nMask = -1;
    if (sb.GetNewCategoryName(folder->sCategoryName, node->vunGuid, user, node->guid) != 0)
        folder->sCategoryName = L"新建文献夹1";
    folder->sParentGuid = node->guid;
    folder->sVunGuid = node->vunGuid;
    // Only this folder's notice is taken, and only under this node.
    m_pendingParent = selected;
    if (sb.AddCategory(folder, node->vunGuid, user, 1) != 0) {
        // Nothing was stored, so a notice arriving later must find no parent waiting for it.
        m_pendingParent = nullptr;
        MessageBoxW(m_hWnd, sb.GetLastErrorText().c_str(), kHint, MB_OK | MB_TASKMODAL);
        return 0;
    }
    // Known once the folder is stored; while it is empty, OnAddCategoryNotice goes by the parent
    // and the unit alone.
    m_pendingFolder = folder->sCategoryGuid;
    AwaitNotice();
    return 0;
}

void CSelectPathDlg::OnAddVunNotice(std::shared_ptr<SVunInfo> vun, int) {
    if (!vun || !m_tree) return;
    bool ours = false;
    for (const auto& unit : m_units)
        if (unit && unit->sVunGuid == vun->sVunGuid) ours = true;
    if (!ours) return;  // units made elsewhere are not shown
    for (auto at = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); at;
         at = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)))) {
        const SPathNode* node = NodeOf(at);
        if (node && node->kind == 1 && node->guid == vun->sVunGuid) return;  // shown already
    }
    // New units go to the top of the tree, while FillTree appends the existing ones in list order.
    AddUnitNode(*vun, TVI_FIRST);
    NoticeCame();
}

void CSelectPathDlg::OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) {
    if (!folder || !m_tree || !m_pendingParent) return;
    const SPathNode* parent = NodeOf(m_pendingParent);
    // Another client's folder, one whose parent is not the node it was asked under or one of
    // another unit stays out of the tree: an import must not land in a folder it does not show.
    if (!parent || (!m_pendingFolder.empty() && !EqualsNoCase(folder->sCategoryGuid, m_pendingFolder)) ||
        !EqualsNoCase(folder->sParentGuid, parent->guid) ||
        (!folder->sVunGuid.empty() && !EqualsNoCase(folder->sVunGuid, parent->vunGuid)))
        return;
    HTREEITEM under = m_pendingParent;
    // Both are cleared before the tree changes, so one request accepts one notice and a repeated
    // one is ignored.
    m_pendingParent = nullptr;
    m_pendingFolder.clear();
    // A node whose sub-folders were not read yet reads them now, the new one with them.
    HTREEITEM item = nullptr;
    // Inserting here without loading would add the folder twice, because the later first read
    // would bring it again.
    if (!parent->loaded) {
        LoadChildren(under);
        item = FindChild(under, folder->sCategoryGuid);
    } else {
        item = InsertNode(under, TVI_LAST, folder->sCategoryName, 0, {3, folder->sCategoryGuid, parent->vunGuid});
        // The node it went under has a sub-folder now.
        TVITEMW tv{};
        tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
        tv.hItem = under;
        // LoadChildren may have fixed this value at 0 when the node was empty, which would leave
        // the new folder without a button to reach it.
        tv.cChildren = 1;
        SendMessageW(m_tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    }
    if (!item) {
        NoticeCame();
        return;
    }
    // The focus comes first because a tree view opens a label for editing only while it has the
    // focus.
    SetFocus(m_tree);
    SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(under));
    SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    SendMessageW(m_tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item));
    // The wait ends after the label is open, so a scripted replay continues with the edit ready
    // for typing.
    NoticeCame();
}

// The two guids go in as the starting selection and come out as the choice. On any result other
// than IDOK they and download stay as they were; download may be null. After IDOK folderGuid names
// a folder, since Leave refuses a unit.
int ShowImportLocationChooser(std::wstring& vunGuid, std::wstring& folderGuid, int* download, HWND owner,
                              const std::wstring&, const std::wstring& title, const std::wstring& prompt) {
    CSelectPathDlg dialog;
    dialog.m_vunGuid = vunGuid;
    dialog.m_folderGuid = folderGuid;
    dialog.m_title = title;
    dialog.m_prompt = prompt;
    dialog.m_editable = 1;
    const int result = static_cast<int>(dialog.DoModal(owner));
    if (result == IDOK) {
        vunGuid = dialog.m_vunGuid;
        folderGuid = dialog.m_folderGuid;
        if (download) *download = dialog.m_download;
    }
    return result;
}

}  // namespace paperkit
