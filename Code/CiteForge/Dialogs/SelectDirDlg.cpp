// The unit and folder chooser.

#include "Code/CiteForge/Dialogs/SelectDirDlg.h"

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Code/CiteForge/Transfer/ImportNames.h"
#include "Common/Log/CxLog.h"
#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Text/Format.h"

namespace citeforge {
namespace {

// Lets the user choose a folder for an import and make or rename units and folders on the way. A
// selection change just switches buttons; Choose copies the selected node into the members when a
// choice is made. Making a folder is split in two: OnNewFolder stores the record and sets
// m_pending, and OnAddCategoryNotice later inserts the node and uses m_pending to decide which
// label to open. A renamed unit likewise gets its text from OnUpdateVunNotice. The constructor
// subscribes to these notices and the destructor unsubscribes.
constexpr int kImportOnly = 228, kImportDownload = 1032, kCancel = 230, kGroup = 216;
// The skin windows of the new-unit and new-folder buttons (they stand in for the template's
// hidden buttons 1010 and 231), and the new-folder window's button.
constexpr int kNewUnitWindow = 900122, kNewFolderWindow = 900123, kNewFolderButton = 900115;
constexpr wchar_t kCaption[] = L"导入题录";
constexpr wchar_t kHint[] = L"提示";

}  // namespace

CSelectDirDlg::CSelectDirDlg(ISwitchboard& sb, std::wstring user)
    : m_sb(sb), m_user(std::move(user)), m_tree(m_sb, m_user) {
    // The subscription lasts as long as the object, not the window, so notices can come before
    // DoModal or after it; the handlers test the tree window for that reason.
    m_sb.AttachDataNotice(this);
}

CSelectDirDlg::~CSelectDirDlg() {
    // Pairs with the constructor's AttachDataNotice, so that no notice goes to a destroyed dialog.
    m_sb.DetachDataNotice(this);
    // The skin's windows are the factory's shared ones: they call this dialog no more.
    for (const auto& w : {m_newUnitWnd, m_newFolderWnd})
        if (w) w->SetEventHandler(nullptr);
}

INT_PTR CSelectDirDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CSelectDirDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CSelectDirDlg::EnableChoice(bool on) {
    EnableWindow(GetDlgItem(m_hWnd, kImportOnly), on);
    EnableWindow(GetDlgItem(m_hWnd, kImportDownload), on);
}

void CSelectDirDlg::OnInitDialog() {
    if (!m_title.empty()) {
        SetWindowTextW(m_hWnd, m_title.c_str());
        // Without a group text the label is made from the title: the title "导入" gives "请选择导入的位置".
        const std::wstring group = m_group.empty() ? vemo::text::FormatW(L"请选择%s的位置", m_title.c_str()) : m_group;
        SetDlgItemTextW(m_hWnd, kGroup, group.c_str());
    }
    HWND tree = GetDlgItem(m_hWnd, kUnitFolderTreeId);
    m_tree.Attach(tree, m_newFolder != 0);
    // The new-unit and new-folder buttons below the tree, at its left and right edges.
    RECT r;
    GetWindowRect(tree, &r);
    // Converts both corners (2 points) from screen to dialog client coordinates, which the child
    // windows created below are placed in.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // The button is 105 wide and 25 high, 11 below the tree: a tree with left 10 and bottom 300
    // puts it at 10 to 115 across and 311 to 336 down.
    m_newUnitWnd = CreateSkinButton(kNewUnitWindow, RECT{r.left, r.bottom + 11, r.left + 105, r.bottom + 36},
                                    [this] { OnNewUnit(); });
    if (m_newFolder)
        m_newFolderWnd = CreateSkinButton(kNewFolderWindow, RECT{r.right - 95, r.bottom + 11, r.right, r.bottom + 36},
                                          [this] { OnNewFolder(); });
    // In the tab order where the template's buttons stand: after the tree, before the choices.
    HWND after = tree;
    // The tab order follows the z-order of the children, so "after" moves on to each button
    // placed: tree, new unit, new folder. A button that could not be created is skipped and the
    // next one follows the last window placed.
    for (const auto& w : {m_newUnitWnd, m_newFolderWnd}) {
        HWND h = w ? w->GetHWND() : nullptr;
        if (!h) continue;
        SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) | WS_TABSTOP);
        SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = h;
    }
    SetForegroundWindow(m_hWnd);
    // The preset has to be set before Fill, which looks for it while it inserts the nodes.
    m_tree.SetPreset(m_vunGuid, m_folderGuid, CUnitFolderTree::eUnitWithoutFolder);
    m_tree.Fill();
    if (!m_tree.Preselected()) {
        EnableChoice(false);
        EnableNewFolder(false);
    }
    CentreOnDesktop(m_hWnd);
}

void CSelectDirDlg::OnSelChanged(HTREEITEM node) {
    const SImportTreeItem* item = m_tree.ItemOf(node);
    if (!item) return;
    const bool folder = item->kind == 3;
    EnableChoice(folder);
    // Unlike in the save and folder dialogs, the node's kind plays no part here, because
    // OnEndLabelEdit can rename units as well as folders.
    m_tree.SetEditLabels(m_newFolder != 0);
    EnableNewFolder(true);
}

// Returns null when the factory or the window is missing. A window whose Create gave no handle is
// still returned, so users of the result test GetHWND as well as the pointer.
std::shared_ptr<Oru::IUIWindow> CSelectDirDlg::CreateSkinButton(int windowId, const RECT& rect,
                                                                std::function<void()> onClick) {
    std::shared_ptr<Oru::IUIFactory> factory;
    if (!CUIFactoryHolder::Instance().GetUIFactory(factory) || !factory) return nullptr;
    std::shared_ptr<Oru::IUIWindow> window = factory->CreateUIWindow(windowId, nullptr, FALSE);
    if (!window) return nullptr;
    // The handler keeps its own copy of onClick, which outlives this call and holds the dialog's
    // address; events other than a command are ignored.
    window->SetEventHandler([onClick](Oru::EVENTTYPE type, const std::shared_ptr<Oru::ICtrlUnit>&, UINT, LPARAM) {
        if (type == Oru::UIEVENT_COMMAND) onClick();
        return 0;
    });
    HWND h = window->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &rect);
    // The skin window's id is its control id in the dialog.
    if (h) SetWindowLongPtrW(h, GWLP_ID, windowId);
    return window;
}

// Switches the button inside the skin window and the window around it, then repaints it. With the
// new-folder flag 0 the window was not created and the call does nothing.
void CSelectDirDlg::EnableNewFolder(bool on) {
    if (!m_newFolderWnd) return;
    std::shared_ptr<Oru::ICtrlUnit> button;
    m_newFolderWnd->FindCtrl(button, kNewFolderButton);
    if (button) button->Enable(on ? TRUE : FALSE);
    if (HWND h = m_newFolderWnd->GetHWND()) {
        EnableWindow(h, on ? TRUE : FALSE);
        InvalidateRect(h, nullptr, TRUE);
    }
}

// The result goes back to the tree control: true lets it keep the typed text, false makes it
// return to the old label. Units and folders are checked by different name rules and stored by
// different calls.
bool CSelectDirDlg::OnEndLabelEdit(NMTVDISPINFOW& info) {
    if (!info.item.pszText) return true;  // abandoned
    const std::wstring text = info.item.pszText;
    HTREEITEM node = info.item.hItem;
    const SImportTreeItem* item = m_tree.ItemOf(node);
    if (!item) return false;
    const std::wstring old = m_tree.Text(node);
    if (text == old) return false;  // nothing to store
    // Puts the old text back and reopens the label, so that the user can try again. EditLabel is
    // posted, hence it takes effect after this notification has returned.
    auto refuse = [&] {
        m_tree.SetText(node, old);
        m_tree.EditLabel(node);
        return false;
    };
    const std::wstring why = item->kind == 1 ? ValidateChooserUnitName(text) : ValidateFolderName(text);
    if (!why.empty()) {
        MessageBoxW(m_hWnd, why.c_str(), kHint, MB_OK | MB_TASKMODAL);
        return refuse();
    }
    if (item->kind == 1) {
        // The tree shows the new name when the data server announces the stored unit.
        const int rc = m_tree.RenameUnit(item->guid, text);
        if (rc != 0 && rc != -1) {
            MessageBoxW(nullptr, (L"学习单元重命名失败：" + m_sb.GetLastErrorText()).c_str(), kHint,
                        MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
            refuse();
        }
        return false;
    }
    return m_tree.RenameFolderNode(node, text);
}

// The selection overwrites the members before the kind is tested, so a refused unit leaves its
// guid in both guid members; the dialog stays open and the next call overwrites them. With nothing
// selected, the values from SetChosen are judged in the same way.
void CSelectDirDlg::Choose(int download) {
    if (const SImportTreeItem* item = m_tree.ItemOf(m_tree.Selected())) {
        m_kind = item->kind;
        m_folderGuid = item->guid;
        m_vunGuid = item->vunGuid;
    }
    if (m_kind == 1) {
        MessageBoxW(m_hWnd, L"请选择一个有效的文献夹", kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    m_download = download;
    EndDialog(m_hWnd, IDOK);
}

void CSelectDirDlg::OnNewUnit() {
    const std::shared_ptr<SVunInfo> vun = m_tree.NewUnit();
    if (!vun) return;
    // Points the preset at the new unit with no folder, which makes InsertUnit select and expand
    // the unit's node itself. It must come before InsertUnit.
    m_tree.SetPreset(vun->sVunGuid, L"", CUnitFolderTree::eUnitWithoutFolder);
    m_tree.InsertUnit(TVI_FIRST, *vun);
    m_sb.UpdateVun(vun, m_user);
    CollectOperation(kCollectNewUnit, vun->sVunName);
    // Makes a folder notice that arrives from now on open the label of the folder's parent, the
    // new unit's node when the folder lies directly in it.
    m_pending = 1;
}

void CSelectDirDlg::OnNewFolder() {
    const SImportTreeItem* item = m_tree.ItemOf(m_tree.Selected());
    if (!item) {
        MessageBoxW(m_hWnd, L"请先选择学习单元！", kHint, MB_OK);
        return;
    }
    std::shared_ptr<SLiteratureFolder> folder;
    // No node is inserted here; on success the folder enters the tree through OnAddCategoryNotice,
    // which finds its place by sParentGuid.
    if (m_tree.AddFolder(*item, L"新建文献夹1", folder) != 0) {
        MessageBoxW(nullptr, m_sb.GetLastErrorText().c_str(), kHint, MB_OK | MB_TASKMODAL);
        return;
    }
    m_pending = 2;
}

void CSelectDirDlg::OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) {
    // The object may be subscribed without a window, or with one that is already destroyed; a
    // notice is dropped then, and a later Fill reads the folders afresh.
    if (!folder || !m_tree.Window() || !IsWindow(m_tree.Window())) return;
    HTREEITEM parent = m_tree.Find(folder->sParentGuid);
    // The folder may be in the tree already, since InsertUnit loads the folders of a new unit
    // itself. No second node is made then, but the unit's label is still opened when a new unit is
    // pending.
    if (m_tree.Find(folder->sCategoryGuid)) {
        if (m_pending == 1 && parent) {
            m_tree.Select(parent, parent);
            m_tree.EditLabel(parent);
        }
        ::CxLog::WriteNoThrow(L"SelectDirDlg", L"CSelectDirDlg::OnAddCategoryNotice", 0, CXLOG_LEVEL_MESSAGE,
                                      L"OnAddCategoryNotice: notify too much times, sVunGuid:%s, sCategoryName: %s, ",
                                      folder->sVunGuid.c_str(), folder->sCategoryName.c_str());
        return;
    }
    const SImportTreeItem* parentItem = m_tree.ItemOf(parent);
    if (!parentItem) return;
    // The unit guid is taken from the parent's node, so a folder at any depth carries the guid of
    // the unit it hangs under.
    HTREEITEM node = m_tree.InsertNode(parent, TVI_LAST, folder->sCategoryName, 0,
                                       {3, folder->sCategoryGuid, parentItem->vunGuid});
    SetFocus(m_tree.Window());
    if (m_pending == 1) {
        // After a new unit it is the unit that waits for a name, so the parent is selected and
        // edited, not the folder that was announced.
        m_tree.Select(parent, parent);
        m_tree.EditLabel(parent);
    } else if (m_pending == 2) {
        m_tree.Select(node);
        m_tree.EditLabel(node);
    }
}

void CSelectDirDlg::OnUpdateVunNotice(std::shared_ptr<SVunInfo> vun, Text) {
    if (!vun || !m_tree.Window() || !IsWindow(m_tree.Window())) return;
    // Units are root nodes, so walking the siblings of the first root reaches them all without
    // descending into folders.
    for (HTREEITEM at = m_tree.Next(nullptr, TVGN_ROOT); at; at = m_tree.Next(at, TVGN_NEXT)) {
        const SImportTreeItem* item = m_tree.ItemOf(at);
        if (item && item->kind == 1 && item->guid == vun->sVunGuid) m_tree.SetText(at, vun->sVunName);
    }
}

INT_PTR CALLBACK CSelectDirDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CSelectDirDlg>(h, m, l);
    if (!self) return FALSE;
    INT_PTR result = FALSE;
    // ChooserMessage sees the message first; when it returns true its result is final and the
    // commands below are not looked at.
    if (ChooserMessage(*self, h, m, l, result)) return result;
    switch (m) {
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case IDOK:
                    if (IsWindowEnabled(GetDlgItem(h, kImportOnly))) self->Choose(0);
                    else EndDialog(h, IDCANCEL);
                    return TRUE;
                case IDCANCEL:
                case kCancel: EndDialog(h, IDCANCEL); return TRUE;
                case kImportOnly: self->Choose(0); return TRUE;
                case kImportDownload: self->Choose(1); return TRUE;
                default: return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace citeforge
