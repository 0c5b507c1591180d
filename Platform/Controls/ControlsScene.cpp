// The controls scene: the standard controls in the probe's window.
#include "Platform/Controls/ControlsScene.h"

#include <cstdio>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::controls {
namespace {

// Fills a window with a fixed set of standard controls and turns what happens to them into lines
// of text. CreateControlsScene has to run first, since it registers the classes and makes the
// controls from a table. After that the parent's messages can be given to ControlsSceneAnswer,
// which acts on the few that need an answer or open the popup menu, and to ControlsSceneEvent,
// which only describes them. ControlsSceneDump asks the controls for their present state. Apart
// from the shared font no state is kept here: the functions find the controls again by their ids
// in the parent.
struct Item {
    int id;
    LPCWSTR cls;
    LPCWSTR text;
    DWORD style;
    RECT rect;
};
// Rows are created in this order, which is also the tab order. WS_GROUP on 3 opens the radio group
// of 3 and 4 and WS_GROUP on 5 closes it, so a row put between them would join the group. Each
// rect holds edges, not sizes: control 1 runs from 20 to 110 and is 90 wide. The combo box's
// height of 200 covers its dropped list as well as the closed field, which is why it may reach
// over the list view's top at 100.
const Item kItems[] = {
    {1, WC_BUTTONW, L"确定", BS_DEFPUSHBUTTON | WS_TABSTOP, {20, 20, 110, 48}},
    {2, WC_BUTTONW, L"自动保存", BS_AUTOCHECKBOX | WS_TABSTOP, {130, 22, 240, 46}},
    {3, WC_BUTTONW, L"列表", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {260, 22, 340, 46}},
    {4, WC_BUTTONW, L"卡片", BS_AUTORADIOBUTTON, {350, 22, 430, 46}},
    {5, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, {20, 60, 220, 260}},
    {6, WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, {20, 100, 400, 300}},
    {7, WC_TREEVIEWW, L"", TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS | WS_TABSTOP, {420, 100, 620, 300}},
    {8, PROGRESS_CLASSW, L"", 0, {240, 64, 440, 82}},
    {9, TRACKBAR_CLASSW, L"", TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP, {450, 56, 620, 92}},
    {12, TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
     {20, 310, 400, 336}},
    {11, WC_STATICW, L"就绪", SS_LEFT | SS_ENDELLIPSIS, {20, 440, 300, 460}},
    {10, WC_LINK, L"见 <a href=\"https://example.org/help\" id=\"help\">在线手册</a>", WS_TABSTOP, {330, 440, 620, 460}},
};

HFONT SceneFont() {
    // Made at the first call and then shared by all the controls and the tooltip. WM_SETFONT does
    // not hand over ownership, so the font must outlive the windows using it. The negative height
    // asks for characters 14 units high, without the internal leading.
    static HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    return font;
}

std::string Number(long long v) { return std::to_string(v); }

}  // namespace

// The indexes follow the row order of kItems, not the ids: id 12 is row 9, 11 is row 10 and 10 is
// row 11. A row inserted in the table shifts all those after it, and both the ids and the indexes
// here must be changed with it.
const SceneControl kControlsSceneRects[] = {
    {1, kItems[0].rect}, {2, kItems[1].rect}, {3, kItems[2].rect}, {4, kItems[3].rect},
    {5, kItems[4].rect}, {6, kItems[5].rect}, {7, kItems[6].rect}, {8, kItems[7].rect}, {9, kItems[8].rect},
    {12, kItems[9].rect}, {11, kItems[10].rect}, {10, kItems[11].rect},
};
const int kControlsSceneCount = static_cast<int>(sizeof kControlsSceneRects / sizeof kControlsSceneRects[0]);

bool CreateControlsScene(HWND parent) {
    // The classes must be registered before the loop, or CreateWindowExW would not find them.
    RegisterStandardControls();
    for (const Item& it : kItems) {
        HWND h = CreateWindowExW(0, it.cls, it.text, WS_CHILD | WS_VISIBLE | it.style, it.rect.left, it.rect.top,
                                 it.rect.right - it.rect.left, it.rect.bottom - it.rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), nullptr, nullptr);
        // Controls made before the failing one stay in the parent; they go when the parent is
        // destroyed.
        if (!h) return false;
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(SceneFont()), FALSE);
    }
    // Checks 3 directly and leaves 4 as it was created, unchecked, so exactly one of the group is
    // on.
    CheckDlgButton(parent, 3, BST_CHECKED);
    for (LPCWSTR item : {L"题录", L"全文", L"笔记"}) SendDlgItemMessageW(parent, 5, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // The selection comes after the strings because index 0 does not exist in an empty list.
    SendDlgItemMessageW(parent, 5, CB_SETCURSEL, 0, 0);
    HWND list = GetDlgItem(parent, 6);
    // A zero wParam is no mask: the whole extended style is replaced by the flags in lParam.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    const struct {
        LPCWSTR title;
        int width;
    } kColumns[] = {{L"标题", 180}, {L"作者", 120}, {L"年份", 60}};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<LPWSTR>(kColumns[i].title);
        col.cx = kColumns[i].width;
        // Ties the column to the subitem of the same number; this number is also what a column
        // click reports in ControlsSceneEvent.
        col.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    const LPCWSTR kRows[5][3] = {{L"文献计量学导论", L"王明", L"2019"}, {L"知识图谱方法", L"李华", L"2020"},
                                 {L"引文分析", L"张强", L"2018"},        {L"信息检索", L"陈静", L"2021"},
                                 {L"科学计量", L"刘洋", L"2017"}};
    // Inserting an item sets only its first column, so the other two texts follow as subitems of
    // the row just made. The item data is 100 plus the row, for example 102 for the third.
    for (int r = 0; r < 5; ++r) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = r;
        item.pszText = const_cast<LPWSTR>(kRows[r][0]);
        item.lParam = 100 + r;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 3; ++c) {
            LVITEMW sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<LPWSTR>(kRows[r][c]);
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&sub));
        }
    }
    HWND tree = GetDlgItem(parent, 7);
    // Appends an item under the given parent and returns its handle, so that the result can serve
    // as the parent of later calls. TVI_LAST keeps siblings in call order. The state doubles as
    // its own mask: with the default 0 no state bit is touched.
    auto add = [tree](HTREEITEM under, LPCWSTR text, UINT state = 0) {
        TVINSERTSTRUCTW ins{};
        ins.hParent = under;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_STATE;
        ins.item.state = state;
        ins.item.stateMask = state;
        ins.item.pszText = const_cast<LPWSTR>(text);
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    };
    // Expanded through its state at insertion, before it has children. The first topic below it is
    // left collapsed, so its child is not among the visible items that ControlsSceneDump lists at
    // the start.
    HTREEITEM mine = add(TVI_ROOT, L"我的文献", TVIS_EXPANDED);
    HTREEITEM first = add(mine, L"专题一");
    add(first, L"子专题");
    add(mine, L"专题二");
    add(TVI_ROOT, L"回收站");
    SendDlgItemMessageW(parent, 8, PBM_SETPOS, 50, 0);
    // The low word is the minimum 25, the high word the maximum 500. The range goes first so that
    // the position set below is judged against it.
    SendDlgItemMessageW(parent, 9, TBM_SETRANGE, FALSE, MAKELPARAM(25, 500));
    SendDlgItemMessageW(parent, 9, TBM_SETTICFREQ, 25, 0);
    SendDlgItemMessageW(parent, 9, TBM_SETPOS, TRUE, 100);
    HWND bar = GetDlgItem(parent, 12);
    // The toolbar has to know the size of TBBUTTON before any button is added.
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Gives the drop-down button an arrow part of its own: the arrow sends TBN_DROPDOWN, while the
    // rest of the button still sends WM_COMMAND.
    SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    const struct {
        int id;
        BYTE style;
        LPCWSTR text;
    } kTools[] = {{200, BTNS_BUTTON, L"新建"}, {201, BTNS_DROPDOWN, L"导入"}, {0, BTNS_SEP, nullptr}, {202, BTNS_CHECK, L"同步"}};
    for (const auto& t : kTools) {
        TBBUTTON b{};
        // A null text marks the separator, for which iBitmap is a width instead of an image index;
        // 0 leaves the width to the toolbar.
        b.iBitmap = t.text ? I_IMAGENONE : 0;
        b.idCommand = t.id;
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = t.style;
        b.iString = t.text ? reinterpret_cast<INT_PTR>(t.text) : -1;
        SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
    }
    // The default button's tip, shown after the initial delay while the mouse rests on it.
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
    if (!tip) return false;
    SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(SceneFont()), FALSE);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // With TTF_IDISHWND the tool is a window and uId holds its handle, not an id. TTF_SUBCLASS
    // lets the tooltip watch that window's mouse messages itself, so the parent relays none.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(parent, 1));
    tool.lpszText = const_cast<LPWSTR>(L"确定");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SetFocus(GetDlgItem(parent, 1));
    return true;
}

void DrawControlsSceneGround(HDC dc, const RECT& client) { FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE)); }

std::string ControlsSceneEvent(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Menu and accelerator commands carry no control handle and give no line.
            if (!lParam) return {};
            return "WM_COMMAND " + Number(LOWORD(wParam)) + " " + Number(static_cast<short>(HIWORD(wParam)));
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lParam);
            // These notices are left out of the event lines; custom draw alone would add lines at
            // every repaint.
            if (!h || h->code == NM_CUSTOMDRAW || h->code == LVN_INSERTITEM || h->code == TTN_POP || h->code == TBN_HOTITEMCHANGE)
                return {};
            if (h->code == TTN_SHOW) {
                std::wstring text;
                POINT at{};
                // The notice itself carries neither text nor place, so both are asked of the
                // tooltip window; without an answer there is no line.
                if (!ShownToolTip(h->hwndFrom, &text, &at)) return {};
                return "tooltip " + vemo::text::WideToUtf8(text) + " " + Number(at.x) + "," + Number(at.y);
            }
            // The code is unsigned in NMHDR but the notification codes are negative numbers, so
            // the cast makes TBN_DROPDOWN read -710. The branches below check id and code together
            // before casting lParam, because the pair decides which structure it points to.
            std::string line = "WM_NOTIFY " + Number(static_cast<long long>(h->idFrom)) + " " + Number(static_cast<int>(h->code));
            if (h->idFrom == 10 && h->code == NM_CLICK) {
                const auto* nm = reinterpret_cast<const NMLINK*>(lParam);
                line += " " + Number(nm->item.iLink) + " " + vemo::text::WideToUtf8(nm->item.szID) + " " +
                        vemo::text::WideToUtf8(nm->item.szUrl);
            } else if (h->idFrom == 6 && (h->code == NM_CLICK || h->code == NM_DBLCLK || h->code == NM_RCLICK)) {
                const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
                line += " " + Number(nm->iItem) + " " + Number(nm->iSubItem);
            } else if (h->idFrom == 12 && h->code == TBN_DROPDOWN) {
                line += " " + Number(reinterpret_cast<const NMTOOLBARW*>(lParam)->iItem);
            } else if (h->idFrom == 7 && h->code == TVN_ENDLABELEDITW) {
                const auto* di = reinterpret_cast<const NMTVDISPINFOW*>(lParam);
                // The text pointer is null when the edit was cancelled, which is kept apart from
                // an edit to an empty text.
                line += di->item.pszText ? " " + vemo::text::WideToUtf8(di->item.pszText) : " (null)";
            } else if (h->idFrom == 7 && (h->code == TVN_SELCHANGEDW || h->code == TVN_ITEMEXPANDEDW)) {
                const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(lParam);
                // The text is fetched from the tree by the item's handle. The buffer is zeroed, so
                // a failed query, such as for a null item after the selection was cleared, adds an
                // empty text; longer texts are cut to 63 characters.
                wchar_t text[64] = {};
                TVITEMW item{};
                item.mask = TVIF_TEXT;
                item.hItem = nm->itemNew.hItem;
                item.pszText = text;
                item.cchTextMax = 64;
                SendMessageW(h->hwndFrom, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
                line += " " + vemo::text::WideToUtf8(text);
            } else if (h->idFrom == 6 && (h->code == LVN_ITEMCHANGED || h->code == LVN_COLUMNCLICK)) {
                const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
                char states[32];
                // Old and new state in hexadecimal. Ticking a check box moves the state image from
                // 1 to 2, which shows as "1000 2000"; an item gaining focus and selection together
                // shows "0 3".
                std::snprintf(states, sizeof states, " %X %X", nm->uOldState, nm->uNewState);
                line += " " + Number(h->code == LVN_COLUMNCLICK ? nm->iSubItem : nm->iItem) +
                        (h->code == LVN_ITEMCHANGED ? states : "");
            }
            return line;
        }
        case WM_INITMENUPOPUP:
            return "WM_INITMENUPOPUP " + Number(LOWORD(lParam));
        case WM_HSCROLL:
        case WM_VSCROLL:
            // A null lParam means the window's own scroll bar. Otherwise the sender is taken for a
            // trackbar and asked for its position, because the message's high word holds one only
            // for the thumb codes.
            if (!lParam) return {};
            return std::string(message == WM_HSCROLL ? "WM_HSCROLL " : "WM_VSCROLL ") +
                   Number(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) + " " + Number(LOWORD(wParam)) + " " +
                   Number(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
        default:
            return {};
    }
}

namespace {

// The scene's popup menu: 100..103 (102 grey, 103 checked), a separator, a submenu of 110, 111.
HMENU SceneMenu() {
    // Built anew for each popup. MF_POPUP hands the submenu to the main menu, so the caller's
    // single DestroyMenu frees both.
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 110, L"RIS");
    AppendMenuW(sub, MF_STRING, 111, L"BibTeX");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 100, L"打开(&O)");
    AppendMenuW(menu, MF_STRING, 101, L"复制(&C)\tCtrl+C");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 102, L"删除(&D)");
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 103, L"显示详情");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"导出(&E)");
    return menu;
}

}  // namespace

bool ControlsSceneAnswer(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, std::string* line) {
    if (message == WM_RBUTTONUP || message == WM_CONTEXTMENU) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_RBUTTONUP gives client coordinates while WM_CONTEXTMENU already gives screen ones,
        // which the menu needs.
        if (message == WM_RBUTTONUP) ClientToScreen(parent, &at);
        HMENU menu = SceneMenu();
        // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND, so the
        // choice appears in *line and not as a command event.
        const UINT id = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, parent, nullptr));
        DestroyMenu(menu);
        *line = "menu " + Number(id);
        if (id == 100) {  // "打开" asks in a message box
            const int answer = RunMessageBox(parent, L"保存对题录的修改吗？", L"文献", MB_YESNOCANCEL | MB_ICONQUESTION);
            *line += " box " + Number(answer);
        }
        *result = 0;
        return true;
    }
    (void)wParam;
    if (message != WM_NOTIFY) return false;
    if (reinterpret_cast<NMHDR*>(lParam)->code == TVN_ENDLABELEDITW) {
        *result = TRUE;  // the tree takes the edited text
        return true;
    }
    // Only the header is read until the code and id have been checked, which works for other
    // notices too because each starts with an NMHDR.
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    // The list asks at CDDS_PREPAINT whether item stages are wanted; without CDRF_NOTIFYITEMDRAW
    // the colour below would not be asked for. dwItemSpec counts rows from 0, so 2 is the third.
    if (cd->nmcd.hdr.code != NM_CUSTOMDRAW || cd->nmcd.hdr.idFrom != 6) return false;
    // The list's third row is drawn on a light orange ground.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *result = CDRF_NOTIFYITEMDRAW;
    else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 2) cd->clrTextBk = RGB(255, 236, 200);
    // In stages other than CDDS_PREPAINT *result stays as the caller set it, even for the coloured
    // row.
    return true;
}

std::string ControlsSceneDump(HWND parent) {
    std::string out;
    HWND tree = nullptr;
    for (int id : {2, 3, 4}) out += Number(id) + "\t" + Number(IsDlgButtonChecked(parent, id)) + "\n";
    out += "5\t" + Number(SendDlgItemMessageW(parent, 5, CB_GETCURSEL, 0, 0)) + "\n";
    out += "6\t";
    HWND list = GetDlgItem(parent, 6);
    // One group per row: "x" or "-" for the check box, "s" if selected, then a space. A list with
    // only its first row ticked and selected gives "xs - - - - ".
    for (int r = 0; r < static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++r) {
        const LRESULT state = SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(r), LVIS_STATEIMAGEMASK | LVIS_SELECTED);
        // State image 2 is the ticked box and 1 the empty one.
        out += ((state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2)) ? "x" : "-";
        out += (state & LVIS_SELECTED) ? "s" : "";
        out += " ";
    }
    out += "\n";
    out += "7\t";
    // Walks from the root over items whose parents are all expanded, so children of a collapsed
    // item are missing from the line. The selected item gets a star.
    for (HTREEITEM i = reinterpret_cast<HTREEITEM>(SendMessageW(tree = GetDlgItem(parent, 7), TVM_GETNEXTITEM, TVGN_ROOT, 0)); i;
         i = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(i)))) {
        wchar_t text[64] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = i;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        out += vemo::text::WideToUtf8(text) + (i == reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) ? "* " : " ");
    }
    out += "\n";
    out += "8\t" + Number(SendDlgItemMessageW(parent, 8, PBM_GETPOS, 0, 0)) + "\n";
    out += "9\t" + Number(SendDlgItemMessageW(parent, 9, TBM_GETPOS, 0, 0)) + "\n";
    // Takes the button's command id, not its position in the bar.
    out += "12\t" + Number(SendDlgItemMessageW(parent, 12, TB_ISBUTTONCHECKED, 202, 0)) + "\n";
    return out;
}

}  // namespace vemo::platform::controls
