// The rows scene: a long list and a long tree in the probe's window (RowsScene.h).
#include "Platform/Controls/RowsScene.h"

#include <cstring>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"

namespace vemo::platform::controls {
namespace {

// Fills a parent window with lists and trees too big for their frames and reports their scroll
// state as tab-separated text. One scene overflows downwards with 100 rows, the other sideways
// with long labels and wide columns. Each creator registers the control classes, makes its
// controls through Make and fills them by messages. No handles are kept between calls: a dump
// finds the controls again by these ids, so it needs the same parent after its creator has
// succeeded. The ids also open the dump's lines.
constexpr int kList = 21, kTree = 22, kWideTree = 23, kWideList = 24, kRows = 100;

// The rectangle is in the parent's client coordinates and is turned into a size: 20 to 310 gives a
// width of 290. For a child window the menu argument carries the control id, which is what
// GetDlgItem later searches for.
HWND Make(HWND parent, LPCWSTR cls, DWORD style, const RECT& r, int id) {
    HWND h = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (h) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return h;
}

// The caller's top comes from the control itself, while position and page are read from its bar,
// so one line shows whether the two agree.
std::string Line(HWND h, int id, int top) {
    SCROLLINFO si{sizeof si, SIF_POS | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(h, SB_VERT, &si);
    return std::to_string(id) + "\t" + std::to_string(top) + "\t" + std::to_string(si.nPos) + "\t" +
           std::to_string(si.nPage) + "\n";
}

}  // namespace

bool CreateRowsScene(HWND parent) {
    // The classes must exist before Make runs, since CreateWindowExW fails for an unregistered
    // class.
    RegisterStandardControls();
    HWND list = Make(parent, WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS, kRowsSceneList, kList);
    HWND tree = Make(parent, WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, kRowsSceneTree, kTree);
    if (!list || !tree) return false;
    // A wParam of 0 applies the value to all extended styles, not just a masked few.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const struct {
        LPCWSTR title;
        int width;
    } kColumns[] = {{L"标题", 170}, {L"年份", 80}};
    // Columns go in before rows so that the year has a second column to appear in. The widths add
    // up to 250, within the list's 290 pixels.
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<LPWSTR>(kColumns[i].title);
        col.cx = kColumns[i].width;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    for (int r = 0; r < kRows; ++r) {
        // Row 0 gets 1950 and row 99 gets 2049. Both strings outlive the sends that read them.
        std::wstring title = L"文献 " + std::to_wstring(r), year = std::to_wstring(1950 + r);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = title.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        LVITEMW sub{};
        // LVM_SETITEMTEXTW takes the row from wParam and needs only the column and text here, so
        // the mask stays 0.
        sub.iSubItem = 1;
        sub.pszText = year.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&sub));
    }
    LVITEMW selected{};
    // stateMask names the bits to change and state gives their new values; index 3 is the fourth
    // row.
    selected.state = selected.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&selected));
    auto add = [tree](HTREEITEM under, const std::wstring& text) {
        TVINSERTSTRUCTW ins{};
        ins.hParent = under;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<LPWSTR>(text.c_str());
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    };
    for (int i = 0; i < kRows; ++i) {
        HTREEITEM item = add(TVI_ROOT, L"专题 " + std::to_wstring(i));
        // Only the tenth root item gets children. It is expanded after they are added, because an
        // item without children has nothing to expand.
        if (i != 9) continue;
        for (int c = 0; c < 3; ++c) add(item, L"子专题 " + std::to_wstring(c));
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    }
    return true;
}

// TVI_LAST keeps siblings in the order of the calls, which WideTreeSceneDump relies on to find its
// items.
static HTREEITEM AddItem(HWND tree, HTREEITEM under, const std::wstring& text) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = under;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(text.c_str());
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

bool CreateWideTreeScene(HWND parent) {
    RegisterStandardControls();
    HWND tree = Make(parent, WC_TREEVIEWW, TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, kWideTreeScene, kWideTree);
    if (!tree) return false;
    AddItem(tree, TVI_ROOT, L"Reading list");
    HTREEITEM papers = AddItem(tree, TVI_ROOT, L"Papers");
    // The long label has to be the first child of the second root item, as that is the one the
    // dump measures.
    AddItem(tree, papers, L"On the electrodynamics of moving bodies, with a note on the measurement of time by clocks at rest");
    AddItem(tree, papers, L"A short note");
    AddItem(tree, TVI_ROOT, L"Notes");
    // Until the parent is expanded its children are not shown, and the long label could not widen
    // the tree's content.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(papers));
    // Beside it a report list of three rows whose three columns are wider than the list.
    HWND list = Make(parent, WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS, kWideListScene, kWideList);
    if (!list) return false;
    const LPCWSTR titles[] = {L"标题", L"作者", L"来源"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<LPWSTR>(titles[i]);
        // Three columns make 450 pixels against a list 280 wide.
        col.cx = 150;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    for (int r = 0; r < 3; ++r) {
        std::wstring texts[] = {L"文献 " + std::to_wstring(r) + L" on moving bodies", L"作者 " + std::to_wstring(r),
                                L"Journal " + std::to_wstring(r)};
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = texts[0].data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 3; ++c) {
            // The structure is reused for the other columns; the row again comes from wParam.
            item.iSubItem = c;
            item.pszText = texts[c].data();
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
        }
    }
    return true;
}

std::string WideTreeSceneDump(HWND parent) {
    HWND tree = GetDlgItem(parent, kWideTree);
    // The inner call gets the first root item and the outer one its next sibling, the expanded
    // item.
    const auto papers = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    RECT label{};
    const auto first =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(papers)));
    std::memcpy(&label, &first, sizeof first);  // the item asked for, in the rectangle's place
    // TRUE asks for the label's text alone, not the whole row. The answer is in client
    // coordinates, so the left edge falls as the tree scrolls right.
    SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(tree, SB_HORZ, &si);
    std::string dump = std::to_string(kWideTree) + "\t" + std::to_string(label.left) + "\t" + std::to_string(si.nPos) +
                       "\t" + std::to_string(si.nPage) + "\t" + std::to_string(si.nMax) + "\n";
    HWND list = GetDlgItem(parent, kWideList);
    RECT cell{};
    cell.top = 1;  // the second column of the first row
    cell.left = LVIR_BOUNDS;
    // The message reads the column from top and the kind of rectangle from left, then writes the
    // result over both.
    SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
    // Starting afresh keeps the tree's values out of the list's line.
    si = SCROLLINFO{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_HORZ, &si);
    return dump + std::to_string(kWideList) + "\t" + std::to_string(cell.left) + "\t" + std::to_string(si.nPos) + "\t" +
           std::to_string(si.nPage) + "\t" + std::to_string(si.nMax) + "\n";
}

std::string RowsSceneDump(HWND parent) {
    HWND list = GetDlgItem(parent, kList), tree = GetDlgItem(parent, kTree);
    int first = 0;
    const auto shown = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    // Counts the steps from the first root item to the top one shown, in displayed order. Expanded
    // children count too: the eleventh root item has index 13, after ten roots and three children.
    // This makes the count comparable with a bar position in rows.
    for (auto i = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); i && i != shown;
         i = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(i))))
        ++first;
    return Line(list, kList, static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0))) + Line(tree, kTree, first);
}

}  // namespace vemo::platform::controls
