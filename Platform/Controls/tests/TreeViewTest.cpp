// The tree view: structure and navigation, expansion and selection through the parent (with
// refusals), deletes, label editing, custom draw, deep and large trees and the scroll bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/tests/RowBarCheck.h"

namespace {

// Puts a live tree view through messages, direct mouse messages and injected input, and checks
// handles, rectangles, pixels and scroll positions along with what its parent was told. The tree
// notifies ParentProc, which logs into the Parent behind g_parent and answers from the flags a
// test has set, so flags go in before the action and logs are read after it. The fixture's helpers
// wrap the tree's messages, while the rowbar helpers press and measure the vertical bar. Painting,
// and with it the scroll range, catches up when messages are pumped, so the tests pump before they
// read either.
struct Parent {
    std::vector<UINT> codes;
    std::vector<LPARAM> deleted;
    // Each flag is returned as the notification's result: TRUE refuses an expansion or selection,
    // but for takeEdit TRUE accepts the new label.
    bool refuseExpand = false, refuseSelect = false, takeEdit = true;
    // "-" means no edit has ended yet, which keeps it apart from "(null)", written for an
    // abandoned edit.
    std::wstring edited = L"-";
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    HTREEITEM paintRed = nullptr;
};
// Read without a null check on every WM_NOTIFY, so it has to be set for as long as a tree exists.
Parent* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_NOTIFY) return DefWindowProcW(h, m, w, l);
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    // Custom draw is left out because paints would put extra codes into the sequences the tests
    // compare.
    if (hdr->code != NM_CUSTOMDRAW) g_parent->codes.push_back(hdr->code);
    switch (hdr->code) {
        case TVN_ITEMEXPANDINGW: return g_parent->refuseExpand;
        case TVN_SELCHANGINGW: return g_parent->refuseSelect;
        case TVN_GETDISPINFOW: {
            // Items given I_CHILDRENCALLBACK: those of parameter 1 have children.
            auto* di = reinterpret_cast<NMTVDISPINFOW*>(l);
            // Only the fields named in the mask are asked for; cChildren is filled when
            // TVIF_CHILDREN is among them.
            if (di->item.mask & TVIF_CHILDREN) di->item.cChildren = di->item.lParam == 1 ? 1 : 0;
            return 0;
        }
        // The item is going away, so its parameter is logged instead of its handle; tests give
        // each item its own number.
        case TVN_DELETEITEMW: g_parent->deleted.push_back(reinterpret_cast<NMTREEVIEWW*>(l)->itemOld.lParam); return 0;
        case TVN_ENDLABELEDITW: {
            auto* di = reinterpret_cast<NMTVDISPINFOW*>(l);
            g_parent->edited = di->item.pszText ? di->item.pszText : L"(null)";
            return g_parent->takeEdit;
        }
        case NM_CUSTOMDRAW: {
            auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(l);
            g_parent->stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec);
            // Asks for a stage per item and for the closing one. Without the first flag paintRed
            // would have no effect.
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
            // The colour written into the structure is the one the tree then paints behind the
            // label. A null paintRed matches no item.
            if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec) == g_parent->paintRed)
                cd->clrTextBk = RGB(255, 0, 0);
            return CDRF_DODEFAULT;
        }
        default: return 0;
    }
}

class TreeView : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the windows are made, since creation and inserts can already bring
        // notifications.
        g_parent = &parent;
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = L"TreeViewTestParent";
        RegisterClassExW(&wc);
        // Parent and tree share the corner (0, 0) and have no frame, so parent, tree client and
        // screen coordinates are the same numbers.
        top = CreateWindowExW(0, L"TreeViewTestParent", L"parent", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        // TVS_LINESATROOT is needed for buttons on root items, and TVS_EDITLABELS for the label
        // edits.
        tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS,
                               0, 0, 300, 300, top, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    }
    void TearDown() override {
        // Destroyed while g_parent is still set, because ParentProc uses it for any notification
        // sent on the way down.
        DestroyWindow(top);
        g_parent = nullptr;
    }
    // The text need only live through the call: DeepTree passes a temporary string that is gone
    // when Add returns.
    HTREEITEM Add(HTREEITEM under, const wchar_t* text, LPARAM param = 0, HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCTW ins{};
        ins.hParent = under;
        ins.hInsertAfter = after;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = const_cast<LPWSTR>(text);
        ins.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    // Handles one relation per TVGN_ code. The item is null for codes about the whole tree, such
    // as TVGN_ROOT or TVGN_CARET.
    HTREEITEM Next(HTREEITEM i, UINT code) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(i)));
    }
    // The buffer starts zeroed, so a failed query gives an empty string. Labels longer than 63
    // characters do not fit.
    std::wstring Text(HTREEITEM i) {
        wchar_t buf[64] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = i;
        item.pszText = buf;
        item.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return buf;
    }
    LRESULT Expand(HTREEITEM i, UINT how = TVE_EXPAND) { return SendMessageW(tree, TVM_EXPAND, how, reinterpret_cast<LPARAM>(i)); }
    // With textOnly the rectangle is that of the label, otherwise that of the whole row. Both
    // follow the current scroll position.
    RECT ItemRect(HTREEITEM i, BOOL textOnly) {
        // TVM_GETITEMRECT reads the item handle from the start of the rectangle it is about to
        // fill, so the handle is stored there first.
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = i;
        SendMessageW(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Dispatches what is waiting, paints included, so the pixel shows the tree's latest state.
    COLORREF Pixel(int x, int y) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        HDC dc = GetDC(top);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(top, dc);
        return c;
    }
    Parent parent;
    HWND top = nullptr, tree = nullptr;
};

}  // namespace

TEST_F(TreeView, InsertsWhereAskedAndNavigatesEveryWay) {
    HTREEITEM a = Add(TVI_ROOT, L"a");
    HTREEITEM c = Add(TVI_ROOT, L"c");
    // Inserted after a, although c is already there; with the next line the roots run first, a, b,
    // c.
    HTREEITEM b = Add(TVI_ROOT, L"b", 0, a);
    HTREEITEM first = Add(TVI_ROOT, L"first", 0, TVI_FIRST);
    HTREEITEM a1 = Add(a, L"y");
    // y is there already, so a sorted insert has to put x before it, where TVI_LAST would put it
    // after.
    Add(a, L"x", 0, TVI_SORT);
    EXPECT_EQ(Next(nullptr, TVGN_ROOT), first);
    EXPECT_EQ(Next(first, TVGN_NEXT), a);
    EXPECT_EQ(Next(a, TVGN_NEXT), b);
    EXPECT_EQ(Next(c, TVGN_PREVIOUS), b);
    EXPECT_EQ(Next(c, TVGN_NEXT), nullptr);
    EXPECT_EQ(Text(Next(a, TVGN_CHILD)), L"x") << "sorted in";
    EXPECT_EQ(Next(a1, TVGN_PARENT), a);
    // A root item's parent is null, not TVI_ROOT.
    EXPECT_EQ(Next(a, TVGN_PARENT), nullptr);
    // Four roots and two children: items under a collapsed parent count too.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 6);
    // Visible order follows expansion.
    EXPECT_EQ(Next(a, TVGN_NEXTVISIBLE), b);
    EXPECT_TRUE(Expand(a));
    EXPECT_EQ(Text(Next(a, TVGN_NEXTVISIBLE)), L"x");
    EXPECT_EQ(Next(b, TVGN_PREVIOUSVISIBLE), a1);
    // This is the last item in the opened part of the tree, whether or not it is scrolled into
    // view.
    EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), c);
    EXPECT_EQ(Next(nullptr, TVGN_FIRSTVISIBLE), first);
    EXPECT_FALSE(Expand(b)) << "nothing to expand";
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED), TVIS_EXPANDED);
}

TEST_F(TreeView, TheParentMayRefuseExpansionAndSelection) {
    HTREEITEM a = Add(TVI_ROOT, L"a");
    HTREEITEM a1 = Add(a, L"a1");
    parent.refuseExpand = true;
    EXPECT_FALSE(Expand(a));
    // A refused expansion must leave the state alone as well as return FALSE.
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED), 0);
    parent.refuseExpand = false;
    parent.codes.clear();
    EXPECT_TRUE(Expand(a));
    // The question comes before the change and the report after it, each sent once.
    EXPECT_EQ(parent.codes, (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1)));
    parent.refuseSelect = true;
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
    // The refused selection leaves the caret where it was.
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a1);
    // Selection changes are allowed again for the collapse below, which moves the caret out of the
    // closing branch.
    parent.refuseSelect = false;
    // Collapsing moves a selection inside up to the collapsed item; a click on the button
    // toggles it.
    Expand(a, TVE_COLLAPSE);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a);
    const RECT row = ItemRect(a, FALSE);
    // 19 / 2 is 9 in whole numbers, so the point is x = 11 in the middle of the row, which lies on
    // a root item's button.
    TVHITTESTINFO hit{POINT{19 / 2 + 2, (row.top + row.bottom) / 2}, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), a);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
    // The hit test has filled in flags but the point is still the one asked about, so the click
    // goes to the spot just tested.
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
    SendMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED), TVIS_EXPANDED);
}

// An item given I_CHILDRENCALLBACK has a button when its parent says it has children.
TEST_F(TreeView, TheParentTellsWhetherACallbackItemHasAButton) {
    // The first item stays in the tree while the second is tried, so each row's position is asked
    // for afresh.
    for (LPARAM param : {LPARAM{1}, LPARAM{0}}) {
        TVINSERTSTRUCTW ins{};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        ins.item.pszText = const_cast<LPWSTR>(param ? L"with" : L"without");
        ins.item.lParam = param;
        // The tree keeps no answer of its own for such an item and asks through TVN_GETDISPINFOW;
        // ParentProc decides by lParam.
        ins.item.cChildren = I_CHILDRENCALLBACK;
        HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
        const RECT row = ItemRect(item, FALSE);
        TVHITTESTINFO hit{POINT{19 / 2 + 2, (row.top + row.bottom) / 2}, 0, nullptr};
        EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), item);
        // Compares two truths: parameter 1 must hit a button, and parameter 0 must hit something
        // else at the same x.
        EXPECT_EQ(hit.flags == TVHT_ONITEMBUTTON, param == 1) << param;
    }
}

TEST_F(TreeView, DeletesTellTheParentChildrenFirstAndRefuseStaleHandles) {
    HTREEITEM a = Add(TVI_ROOT, L"a", 1);
    HTREEITEM a1 = Add(a, L"a1", 2);
    Add(a1, L"a11", 3);
    Add(TVI_ROOT, L"b", 4);
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    // The deepest item is reported first: a11 (3), then a1 (2), then a (1), so a parent item still
    // exists when its children are reported.
    EXPECT_EQ(parent.deleted, (std::vector<LPARAM>{3, 2, 1}));
    // a1 went together with a. Its old handle has to be turned down, not followed, and the same
    // holds for a in the expansion below.
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a1)));
    EXPECT_FALSE(Expand(a));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 1);
    // Deleting TVI_ROOT empties the whole tree.
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeView, LabelEditingKeepsOrAbandonsTheText) {
    HTREEITEM a = Add(TVI_ROOT, L"old");
    HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(a)));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0)), edit);
    SetWindowTextW(edit, L"new");
    // Return ends the edit and keeps the text, provided the parent accepts it; takeEdit is TRUE by
    // default.
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(parent.edited, L"new");
    EXPECT_EQ(Text(a), L"new");
    // Ending the edit destroys its control, so each edit has to fetch a new handle.
    EXPECT_FALSE(IsWindow(edit));
    // Abandoned: a null text, the label stays.
    edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(a)));
    SetWindowTextW(edit, L"other");
    // TRUE cancels: the parent is still told, but with a null text.
    SendMessageW(tree, TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_EQ(parent.edited, L"(null)");
    EXPECT_EQ(Text(a), L"new");
    // Refused by the parent: the label stays.
    parent.takeEdit = false;
    edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(a)));
    SetWindowTextW(edit, L"refused");
    // FALSE asks to keep the text, so here only the parent's answer stands in the way.
    SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
    EXPECT_EQ(parent.edited, L"refused");
    EXPECT_EQ(Text(a), L"new");
}

TEST_F(TreeView, CustomDrawGivesEachShownItemAndItsColour) {
    HTREEITEM a = Add(TVI_ROOT, L"a");
    // Its parent stays collapsed, so it must not show up among the stages.
    Add(a, L"hidden");
    HTREEITEM b = Add(TVI_ROOT, L"b");
    parent.paintRed = b;
    // Nothing is pumped between here and Pixel, so the inserts and the invalidation are painted in
    // one pass and the stages are listed once.
    parent.stages.clear();
    InvalidateRect(tree, nullptr, TRUE);
    const RECT label = ItemRect(b, TRUE);
    // Near the label's top right corner, where background shows and the letter does not reach.
    EXPECT_EQ(Pixel(label.right - 2, label.top + 2), RGB(255, 0, 0));
    const std::vector<std::pair<DWORD, DWORD_PTR>> expected = {{CDDS_PREPAINT, 0},
                                                               {CDDS_ITEMPREPAINT, reinterpret_cast<DWORD_PTR>(a)},
                                                               {CDDS_ITEMPREPAINT, reinterpret_cast<DWORD_PTR>(b)},
                                                               {CDDS_POSTPAINT, 0}};
    EXPECT_EQ(parent.stages, expected);
}

// A chain 1,000 deep expands, shows its last item and goes away in one delete.
TEST_F(TreeView, DeepTree) {
    // Hides the fixture's window handle of the same name for the rest of the test.
    HTREEITEM top = Add(TVI_ROOT, L"0");
    HTREEITEM at = top;
    for (int i = 1; i < 1000; ++i) at = Add(at, std::to_wstring(i).c_str());
    // All the ancestors are still collapsed, so the tree has to open the 999 items above the last
    // one.
    EXPECT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(at)));
    EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), at);
    EXPECT_EQ(Text(at), L"999");
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
    // Each item of the chain is reported, not just the one named in the delete.
    EXPECT_EQ(parent.deleted.size(), 1000u);
}

// A hundred items: the bar's range is the visible items, its page the items that fit; the
// arrows, the track, a thumb drag and TVM_ENSUREVISIBLE move the items and the thumb, a press on
// the bar ends a label edit, and the bar goes when the items fit again.
TEST_F(TreeView, TheScrollBarShowsAndMovesTheItems) {
    // Kept in insert order, so a position in the vector is also the row number as long as
    // items[50] stays collapsed.
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 100; ++i) items.push_back(Add(TVI_ROOT, (L"node " + std::to_wstring(i)).c_str()));
    Add(items[50], L"inside");
    // Taken while the tree is scrolled to the top: these are the places of the third and second
    // rows, whichever items later stand there.
    const RECT third = ItemRect(items[2], TRUE);
    const RECT second = ItemRect(items[1], TRUE);
    rowbar::Pump();  // the inserted items reach the bar with the paint
    const int per = static_cast<int>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0));
    ASSERT_GT(per, 5);
    ASSERT_LT(per, 20);
    EXPECT_TRUE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);
    // Starts out with wrong values, so a field the call leaves unwritten would show up.
    SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 0, -1, 0};
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    // The range is inclusive, 0 to 99 for 100 items. The last position is then 99 - per + 1 = 100
    // - per, the span used below.
    EXPECT_EQ(si.nMax, 99);
    EXPECT_EQ(si.nPage, static_cast<UINT>(per));
    EXPECT_EQ(si.nPos, 0);
    rowbar::ExpectDrawn(tree, 100, per, 0);

    // Turns the first shown item into its row number. A handle not in the vector gives 100, which
    // no case expects.
    auto topIndex = [&] {
        const HTREEITEM first = Next(nullptr, TVGN_FIRSTVISIBLE);
        return static_cast<int>(std::find(items.begin(), items.end(), first) - items.begin());
    };
    const int x = rowbar::Middle(tree), height = rowbar::Height(tree), span = 100 - per;
    const rowbar::Thumb atTop = rowbar::ThumbOf(tree, 100, per, 0);
    // Thumb travel turned into rows, rounded down. With a span of 85 and 200 pixels of room, 40
    // pixels give 40 * 85 / 200 = 17.
    const int dragged = 40 * span / rowbar::Room(tree, 100, per);
    const struct {
        const char* what;
        std::function<void()> act;
        // The first row expected after the action. The cases run in order, each starting where the
        // one before it ended, so moving or removing one changes the next.
        int top;
    } cases[] = {
        {"the down arrow", [&] { rowbar::Press(tree, x, height - 5); }, 1},
        {"the up arrow", [&] { rowbar::Press(tree, x, 5); }, 0},
        {"the track below the thumb", [&] { rowbar::Press(tree, x, atTop.bottom + 20); }, per},
        {"the track above the thumb", [&] { rowbar::Press(tree, x, rowbar::Size() + 2); }, 0},
        {"the thumb dragged 40 pixels down", [&] { rowbar::Drag(tree, x, atTop.top + 3, atTop.top + 43); }, dragged},
        {"TVM_ENSUREVISIBLE of the last item", [&] { SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[99])); },
         span},
        {"the thumb dragged to the top", [&] {
             // The case before left the tree at its last position, so the thumb is looked up
             // there.
             const rowbar::Thumb t = rowbar::ThumbOf(tree, 100, per, span);
             rowbar::Drag(tree, x, t.top + 2, 1);
         }, 0},
        {"SB_BOTTOM", [&] { SendMessageW(tree, WM_VSCROLL, SB_BOTTOM, 0); }, span},
        {"SB_PAGEUP", [&] { SendMessageW(tree, WM_VSCROLL, SB_PAGEUP, 0); }, span - per},
        {"SB_LINEDOWN", [&] { SendMessageW(tree, WM_VSCROLL, SB_LINEDOWN, 0); }, span - per + 1},
        {"SB_TOP", [&] { SendMessageW(tree, WM_VSCROLL, SB_TOP, 0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two rows below the expected top, so it should land in the third row. At the last
        // position this is 100 - per + 2, still in range because per is above 5.
        parent.paintRed = items[static_cast<size_t>(c.top + 2)];
        c.act();
        EXPECT_EQ(topIndex(), c.top);
        EXPECT_EQ(GetScrollPos(tree, SB_VERT), c.top);
        // Forces a repaint, since a change of paintRed alone tells the tree nothing.
        InvalidateRect(tree, nullptr, FALSE);
        EXPECT_EQ(Pixel(third.left + 2, third.top + 2), RGB(255, 0, 0)) << "item " << c.top + 2 << " third";
        // With only one item red, the row above must not be; this catches a scroll that is off by
        // one.
        EXPECT_NE(Pixel(second.left + 2, second.top + 2), RGB(255, 0, 0));
        rowbar::ExpectDrawn(tree, 100, per, c.top);
    }

    // An expanded item adds its child to the range; a label being edited ends with a press on
    // the bar, its text kept.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(items[50]));
    rowbar::Pump();
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
    // The child makes 101 visible items, so the inclusive maximum is 100.
    EXPECT_EQ(si.nMax, 100);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[1]));
    HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(items[1])));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"renamed");
    // One press does two things: it ends the edit and, being on the down arrow, scrolls by one row
    // from the top position the last case left.
    rowbar::Press(tree, x, height - 5);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(parent.edited, L"renamed");
    EXPECT_EQ(topIndex(), 1);

    // Items that fit take the bar away.
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    Add(TVI_ROOT, L"alone");
    rowbar::Pump();
    EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);
    RECT client{};
    GetClientRect(tree, &client);
    // The column the bar took is given back to the client area.
    EXPECT_EQ(client.right, 300);
}

// A label wider than the tree: the horizontal bar spans the widest shown item's right edge (a
// collapsed child does not count until its parent opens), its page the client width; the
// arrows (8 pixels), the track (a page), a thumb drag, WM_HSCROLL and TVM_ENSUREVISIBLE move
// the labels, their hit tests and the thumb across together.
TEST_F(TreeView, TheHorizontalBarScrollsTheLabelsAcross) {
    std::wstring wide;
    for (int k = 0; k < 4; ++k) wide += L"a title far wider than the tree itself; ";
    HTREEITEM shortItem = Add(TVI_ROOT, L"short");
    HTREEITEM longItem = Add(TVI_ROOT, wide.c_str());
    // Twice as wide as longItem but under a collapsed item, so it must not affect the range until
    // shortItem is expanded near the end.
    HTREEITEM hidden = Add(shortItem, (wide + wide).c_str());
    Add(TVI_ROOT, L"third");
    rowbar::Pump();
    // Measured before any scrolling; later expectations subtract the scroll position from these
    // edges.
    const RECT longLabel = ItemRect(longItem, TRUE), shortLabel = ItemRect(shortItem, TRUE);
    const int widest = longLabel.right, span = widest - 300;
    // The page case expects to land on exactly 300, which a shorter span would cut off.
    ASSERT_GT(span, 320) << "the label must overhang the tree by more than a page";
    ASSERT_TRUE(GetWindowLongW(tree, GWL_STYLE) & WS_HSCROLL);
    EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 0, -1, 0};
    ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &si));
    EXPECT_EQ(si.nMin, 0);
    // Inclusive again: the last position is nMax - nPage + 1 = widest - 300, the span.
    EXPECT_EQ(si.nMax, widest - 1);
    EXPECT_EQ(si.nPage, 300u);
    EXPECT_EQ(si.nPos, 0);
    RECT client{};
    GetClientRect(tree, &client);
    EXPECT_EQ(client.bottom, 300 - GetSystemMetrics(SM_CYHSCROLL));

    // The bar below the client area: arrows of 17, the thumb the page's share of the track.
    const int size = GetSystemMetrics(SM_CYHSCROLL), y = 300 - size / 2;
    // The thumb has the page's share of the track but at least 8 pixels. For a size of 17 and a
    // widest of 700 the track is 266, the thumb 266 * 300 / 700 = 114 and the room 152.
    const int track = 300 - 2 * size, length = std::max(8, track * 300 / widest), room = track - length;
    // Left edge of the thumb for a scroll position. With the same numbers the span is 400, so
    // position 300 gives 17 + 152 * 300 / 400 = 131.
    auto thumbAt = [&](int left) { return size + room * left / span; };
    // Takes x relative to the tree's window and adds its corner, because injected input is in
    // screen coordinates. y is the middle of the bar.
    auto drag = [&](int from, int to) {
        namespace in = vemo::platform::window;
        const RECT r = rowbar::WindowRect(tree);
        in::InjectMouseMove(POINT{r.left + from, r.top + y});
        in::InjectMouseButton(POINT{r.left + from, r.top + y}, in::MouseButton::Left, true);
        in::InjectMouseMove(POINT{r.left + to, r.top + y});
        in::InjectMouseButton(POINT{r.left + to, r.top + y}, in::MouseButton::Left, false);
        rowbar::Pump();
    };
    // The reverse of thumbAt: 60 pixels over a room of 152 and a span of 400 give 60 * 400 / 152 =
    // 157.
    const int dragged = 60 * span / room;
    const struct {
        const char* what;
        std::function<void()> act;
        // The expected scroll position in pixels. Each case goes on from the last one: after a
        // drag to 157, SB_LINERIGHT gives 165 and SB_PAGELEFT stops at 0.
        int left;
    } cases[] = {
        {"the right arrow", [&] { rowbar::Press(tree, 300 - 5, y); }, 8},
        {"the left arrow", [&] { rowbar::Press(tree, 5, y); }, 0},
        {"the track right of the thumb", [&] { rowbar::Press(tree, thumbAt(0) + length + 10, y); }, 300},
        {"the track left of the thumb", [&] { rowbar::Press(tree, size + 2, y); }, 0},
        {"the thumb dragged 60 pixels right", [&] { drag(thumbAt(0) + 5, thumbAt(0) + 65); }, dragged},
        {"SB_LINERIGHT", [&] { SendMessageW(tree, WM_HSCROLL, SB_LINERIGHT, 0); }, dragged + 8},
        {"SB_PAGELEFT", [&] { SendMessageW(tree, WM_HSCROLL, SB_PAGELEFT, 0); }, std::max(0, dragged + 8 - 300)},
        {"SB_RIGHT", [&] { SendMessageW(tree, WM_HSCROLL, SB_RIGHT, 0); }, span},
        {"SB_LINELEFT", [&] { SendMessageW(tree, WM_HSCROLL, SB_LINELEFT, 0); }, span - 8},
        {"TVM_ENSUREVISIBLE of the short item", [&] { SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(shortItem)); },
         static_cast<int>(shortLabel.left)},
        {"the thumb dragged back to the left end", [&] { drag(thumbAt(shortLabel.left) + 3, 1); }, 0},
        {"TVM_ENSUREVISIBLE of the wide item", [&] { SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(longItem)); },
         static_cast<int>(longLabel.left)},
        {"SB_LEFT", [&] { SendMessageW(tree, WM_HSCROLL, SB_LEFT, 0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        parent.paintRed = longItem;
        c.act();
        EXPECT_EQ(GetScrollPos(tree, SB_HORZ), c.left);
        const RECT label = ItemRect(longItem, TRUE);
        // Both edges move by the scroll position, so the label keeps its width and is not cut to
        // the window.
        EXPECT_EQ(label.left, longLabel.left - c.left);
        EXPECT_EQ(label.right, longLabel.right - c.left);
        // A point 30 pixels in on the short item's row hits what lies there with the scroll.
        TVHITTESTINFO hit{POINT{30, (shortLabel.top + shortLabel.bottom) / 2}, 0, nullptr};
        EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), shortItem);
        // View x 30 is x 30 + c.left of the unscrolled row. Past the short label's right edge the
        // hit is to the right of it.
        EXPECT_EQ(hit.flags, 30 + c.left < shortLabel.right ? static_cast<UINT>(TVHT_ONITEMLABEL) : static_cast<UINT>(TVHT_ONITEMRIGHT));
        // The wide label's background is drawn where it now starts (its top row, above the text).
        InvalidateRect(tree, nullptr, FALSE);
        const int above = label.top;
        // Once scrolled past its start, the label begins left of the window and its visible part
        // starts at 0, hence the max.
        EXPECT_EQ(Pixel(std::max<int>(0, label.left) + 1, above), RGB(255, 0, 0));
        if (label.left > 0) {
            EXPECT_NE(Pixel(label.left - 1, above), RGB(255, 0, 0));
        }
        rowbar::Pump();
        // The bar lies outside the client area, so the window's DC is needed; its coordinates
        // start at the window corner, as y and thumbAt do.
        HDC dc = GetWindowDC(tree);
        const int x = thumbAt(c.left);
        EXPECT_EQ(GetPixel(dc, x, y), rowbar::kThumb) << "the thumb from " << x;
        // The thumb covers x to x + length - 1; the pixel after it must already differ.
        EXPECT_EQ(GetPixel(dc, x + length - 1, y), rowbar::kThumb);
        EXPECT_NE(GetPixel(dc, x + length, y), rowbar::kThumb);
        // At position 0 the thumb touches the left arrow, so there is no track before it to test.
        if (c.left > 0) {
            EXPECT_EQ(GetPixel(dc, x - 1, y), rowbar::kTrack);
        }
        EXPECT_EQ(GetPixel(dc, 2, y), rowbar::kButton) << "the left arrow";
        EXPECT_EQ(GetPixel(dc, 300 - 3, y), rowbar::kButton) << "the right arrow";
        ReleaseDC(tree, dc);
    }

    // The label editor moves with the labels and keeps editing.
    HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(shortItem)));
    ASSERT_NE(edit, nullptr);
    // Measured from the tree's window, so only the editor's movement inside the tree counts.
    auto editLeft = [&] {
        RECT e{}, t{};
        GetWindowRect(edit, &e);
        GetWindowRect(tree, &t);
        return static_cast<int>(e.left - t.left);
    };
    const int before = editLeft();
    SendMessageW(tree, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), 8);
    EXPECT_TRUE(IsWindow(edit));
    // The content moves left when the position grows, and the editor must go along by the same 8
    // pixels.
    EXPECT_EQ(editLeft(), before - 8);
    SendMessageW(tree, WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(editLeft(), before);
    SetWindowTextW(edit, L"renamed");
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(parent.edited, L"renamed");

    // The wider hidden child counts once its parent opens.
    Expand(shortItem);
    rowbar::Pump();
    ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &si));
    // ItemRect is shifted by the scroll, so the position is added back to get the unscrolled right
    // edge; 1 comes off for the inclusive maximum.
    EXPECT_EQ(si.nMax, ItemRect(hidden, TRUE).right + GetScrollPos(tree, SB_HORZ) - 1);
    EXPECT_GT(si.nMax, widest);

    // Labels that fit take the bar away and give the height back; TVS_NOHSCROLL keeps it away.
    SendMessageW(tree, WM_HSCROLL, SB_RIGHT, 0);
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(longItem));
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hidden));
    rowbar::Pump();
    EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_HSCROLL);
    GetClientRect(tree, &client);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(ItemRect(shortItem, TRUE).left, shortLabel.left) << "the labels back at the left edge";
    // Set on the live window; the wide item added next would otherwise bring the bar back.
    SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) | TVS_NOHSCROLL);
    Add(TVI_ROOT, wide.c_str());
    rowbar::Pump();
    EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_HSCROLL);
}
