// The navigation pane's context menus and its command map.
//
// One table gives every node kind its menu; the bins show theirs only when they hold
// something, and "粘贴" only when the clipboard holds literature entries that fit the node.
// A chosen command goes to the parent window (the workspace) as WM_COMMAND while
// m_bMenuCommand is set, so that the pane's handlers act on the right-clicked node (the
// tree's caret) rather than on the node the tree last made current.

#include <initializer_list>

#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Controls/Menus.h"

namespace {

// A menu entry: a command with its text, a separator (id 0), or the paste entry that shows
// only when pasting is possible (kPasteSlot).
struct SMenuEntry {
    UINT id;
    const wchar_t* text;
};
constexpr UINT kPasteSlot = 32811;
constexpr SMenuEntry kSeparator{0, nullptr};

constexpr SMenuEntry kUnitsRootMenu[] = {{32782, L"新建学习单元"}, {32895, L"导入学习单元"}};
constexpr SMenuEntry kOpenUnitMenu[] = {
    {32788, L"重命名"},         {34000, L"关闭学习单元"},   {32774, L"删除学习单元"}, kSeparator,
    {32777, L"新建文献夹"},     {32779, L"导入本地文件夹"}, kSeparator,               {32784, L"导出学习单元"},
    {32781, L"导出题录"},       kSeparator,                 {32953, L"学习单元内查重"}, {32954, L"学习单元间查重"},
    kSeparator,                 {kPasteSlot, L"粘贴"},      {32789, L"属性"}};
constexpr SMenuEntry kClosedUnitMenu[] = {{34001, L"打开学习单元"}, {32774, L"删除学习单元"}};
constexpr SMenuEntry kFolderMenu[] = {
    {32788, L"重命名"},   kSeparator,           {32776, L"添加文献"}, {32779, L"导入本地文件夹"}, kSeparator,
    {32777, L"新建文献夹"}, kSeparator,           {32790, L"新建题录"}, {32780, L"导入题录"},       {32781, L"导出题录"},
    kSeparator,           {32791, L"删除文献夹"}, {32792, L"复制"},     {32976, L"剪切"},           {kPasteSlot, L"粘贴"},
    kSeparator,           {32980, L"导出文献夹所有笔记"}, {34002, L"导出文献夹所有文献"}};
constexpr SMenuEntry kNotesMenu[] = {{32942, L"导出所有笔记"}};
constexpr SMenuEntry kLabelMenu[] = {{32981, L"导出标签的所有笔记"}};
constexpr SMenuEntry kNoteBinMenu[] = {{32935, L"还原所有笔记"}, {32936, L"清空笔记回收站"}};
constexpr SMenuEntry kUnitBinMenu[] = {{32993, L"还原所有学习单元"}, {32994, L"清空学习单元回收站"}};
constexpr SMenuEntry kLiteratureBinMenu[] = {{32939, L"还原所有资料"}, {32940, L"清空资料回收站"}};

struct SKindMenu {
    int kind;
    const SMenuEntry* entries;
    size_t count;
};
template <size_t N>
constexpr SKindMenu Menu(int kind, const SMenuEntry (&entries)[N]) {
    return {kind, entries, N};
}
constexpr SKindMenu kMenus[] = {
    Menu(eItemVunRoot, kUnitsRootMenu),       Menu(eItemVunOpened, kOpenUnitMenu),
    Menu(eItemVunClosed, kClosedUnitMenu),    Menu(eItemFolder, kFolderMenu),
    Menu(eItemNoteRoot, kNotesMenu),          Menu(eItemNoteLabel, kLabelMenu),
    Menu(eItemRecycleNote, kNoteBinMenu),     Menu(eItemRecycleVun, kUnitBinMenu),
    Menu(eItemRecycleLiterature, kLiteratureBinMenu),
};

// The command ids of the pane's own map.
constexpr UINT kPaneCommands[] = {32776, 32777, 32779, 32780, 32788, 32791, 32792, 32811,
                                  32976, 32980, 32981, 34001, 34002, 34010, 34011};

}  // namespace

HMENU CWndNaviTreePan::BuildContextMenu(HTREEITEM item) {
    SItemData* d = m_tree.GetItemData(item);
    if (!d) return nullptr;
    const SKindMenu* menu = nullptr;
    for (const SKindMenu& m : kMenus)
        if (m.kind == d->nType) menu = &m;
    if (!menu) return nullptr;

    // The bins are counted when the menu opens: a bin that holds nothing has no menu.
    if (d->nType == eItemRecycleNote || d->nType == eItemRecycleVun || d->nType == eItemRecycleLiterature) {
        if (!m_sb) return nullptr;
        int total = 0;
        if (d->nType == eItemRecycleVun) {
            if (m_sb->GetRecycleVunNum(total, User()) != 0) total = 0;
        } else {
            for (const std::wstring& guid : m_vecVunGuid) {
                int n = 0;
                const int rc = d->nType == eItemRecycleNote ? m_sb->GetRecycleNoteNum(n, guid, User())
                                                            : m_sb->GetTrashNum(n, guid, User());
                if (rc == 0 && n > 0) total += n;
            }
        }
        if (total <= 0) return nullptr;
    }

    const bool paste = (d->nType == eItemVunOpened || d->nType == eItemFolder) && CanPaste(item);
    HMENU popup = CreatePopupMenu();
    UINT position = 0;
    for (size_t i = 0; i < menu->count; ++i) {
        const SMenuEntry& e = menu->entries[i];
        if (e.id == kPasteSlot && !paste) continue;
        if (e.id == 0) InsertMenuW(popup, position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        else
            InsertMenuW(popup, position++,
                        MF_BYPOSITION | MF_STRING | (m_commandEnabled && !m_commandEnabled(e.id) ? MF_GRAYED : 0), e.id,
                        e.text);
    }
    return popup;
}

bool CWndNaviTreePan::CanPaste(HTREEITEM item) {
    SItemData* d = m_tree.GetItemData(item);
    if (!d || d->nType == eItemLiterature) return false;
    ClipBrdItems entries;
    if (!ReadClipboardItems(m_hWnd, entries) || entries.empty()) return false;
    if (d->nType == eItemVunOpened)
        for (const auto& e : entries)
            if (e && e->nType == eItemLiterature) return false;  // literature goes into folders only
    return true;
}

void CWndNaviTreePan::OnContextMenu(HTREEITEM item, int x, int y) {
    HMENU menu = BuildContextMenu(item);
    if (!menu) return;
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, CGlobalRes::MenuPointX(x, y), y, 0,
                                        m_hWnd, nullptr);
    if (chosen > 0) DispatchMenuCommand(static_cast<UINT>(chosen));
    DestroyMenu(menu);
}

void CWndNaviTreePan::DispatchMenuCommand(UINT id) {
    HWND parent = m_hWnd ? GetParent(m_hWnd) : nullptr;
    if (!parent) return;
    m_bMenuCommand = 1;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    m_bMenuCommand = 0;
}

bool CWndNaviTreePan::ProcessCommand(UINT id, LRESULT& result) {
    bool ours = false;
    for (UINT c : kPaneCommands) ours = ours || c == id;
    if (!ours) return false;
    result = RunCommand(id);
    if (id != 32780) result = 0;
    return true;
}

LRESULT CWndNaviTreePan::RunCommand(UINT id) {
    switch (id) {
        case 32777:
            OnNewFolder();
            return 0;
        case 32788:
            OnRename();
            return 0;
        case 32791:
            OnDelete();
            return 0;
        case 34001:
            OnOpenVun();
            return 0;
        case 34010:
            return SetVunSynced(1);
        case 34011:
            return SetVunSynced(0);
        default:
            break;
    }
    // Carried out elsewhere, on the current node's record.
    HTREEITEM item = nullptr;
    SItemData* d = GetItemData(item);
    if (!d || !m_commandHandler) return 0;
    return m_commandHandler(id, *d);
}

void CWndNaviTreePan::OnRename() {
    HTREEITEM item = GetCurrentItem();
    if (item && m_tree.GetHWND()) SendMessageW(m_tree.GetHWND(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item));
}

void CWndNaviTreePan::OnOpenVun() {
    HTREEITEM item = nullptr;
    if (GetItemData(item)) OpenVun(L"", 1);
}
