// The navigation tree control, headless: rows painted from the program's skin (background,
// glyph, icon, caption and count in the rectangles of the row layout), one row repainted as a
// whole paint would draw it, the selection reports and the current row, in-place renaming,
// the item lookups and the icon cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"
#include "Code/VemoLumio/tests/PrintedWindow.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Window/InputInjection.h"
#include "tests/support/TestSupport.h"

using OwerDrawControl::CCtrlNaviTree;

namespace {

// Keeps the sink's calls as words in the order they came, so a test can compare the whole
// sequence. The text of a rename is held apart and only the last one survives, so tests with
// several edits clear it before each.
struct Events : OwerDrawControl::INaviTreeEvent {
    std::vector<std::string> log;
    std::wstring renamed;
    void OnEndLabelEdit(HTREEITEM, const std::wstring& text) override {
        log.push_back("rename");
        renamed = text;
    }
    void OnContextMenu(HTREEITEM, int, int) override { log.push_back("menu"); }
    void OnSelectItem(HTREEITEM) override { log.push_back("select"); }
    void OnSelChanged(HTREEITEM) override { log.push_back("changed"); }
};

// Rows drawn by the control (their post-paint stage), counted by the host.
int g_rowsDrawn = 0;

// The tree sends its notifications to its parent, so the host hands them back through
// ReflectNotification and returns the control's own answer; with that answer lost, the custom
// drawing would not go on to its later stages. The counter is global because a window procedure
// has no fixture at hand.
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == NM_CUSTOMDRAW &&
        reinterpret_cast<NMCUSTOMDRAW*>(l)->dwDrawStage == CDDS_ITEMPOSTPAINT)
        ++g_rowsDrawn;
    BOOL handled = FALSE;
    const LRESULT r = vemo::platform::controls::ReflectNotification(h, m, w, l, &handled);
    return handled ? r : DefWindowProcW(h, m, w, l);
}

std::wstring SkinFile() { return (vemo::test::BinDir() / "QRVUIDes.xml").wstring(); }

// The host is a frameless popup and the tree fills it from 0,0, so a point in the tree's client
// area is the same point in the host's. Pixel() reads through the host with rectangles taken from
// the tree and relies on that: moving the tree or giving the host a border would shift the
// samples.
class NaviTreeControl : public ::testing::Test {
protected:
    // The order matters: the control classes must exist before the tree window is made, and the
    // factory has its skin file before the tree gets the factory. The class name is registered
    // again by each test, and the result is not looked at since a class already there serves as
    // well.
    void SetUp() override {
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"NaviTreeTestHost";
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, L"NaviTreeTestHost", L"", WS_POPUP, 0, 0, 260, 400, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
        factory = Oru::IUIFactory::NewUIFactory();
        factory->SetSkinFile(SkinFile().c_str());
        tree.SetUIFactory(factory);
        // TVS_EDITLABELS is what lets TVM_EDITLABELW open the in-place editor in the rename tests.
        // A failed creation ends the test here, before its body runs.
        ASSERT_TRUE(tree.Create(host, RECT{0, 0, 260, 400},
                                TVS_FULLROWSELECT | TVS_EDITLABELS | TVS_LINESATROOT | TVS_HASBUTTONS));
        tree.SetEventSink(&events);
    }
    // Destroying the host destroys the tree window as its child, while the tree object and the
    // event sink are both still alive to take late notifications. The members go afterwards, the
    // sink before the tree.
    void TearDown() override { DestroyWindow(host); }

    // Use this after changing item data directly, since a change to a record alone invalidates
    // nothing. Where a test is about which rows get repainted, call Dispatch() instead, or the
    // full invalidation hides the answer.
    void Pump() {
        InvalidateRect(tree.GetHWND(), nullptr, FALSE);
        Dispatch();
    }
    // Only what is pending (the paints of what was invalidated).
    void Dispatch() {
        // WM_PAINT is handed out for as long as an update region is left, so the loop ends with
        // the window fully painted. Keys are not translated to characters here; the typing test
        // has a pump of its own for that.
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    // The tree's client area as it is shown now.
    std::vector<COLORREF> Shown() {
        // Pixels are stored row by row from the top left, the same order as in Printed(), so the
        // two vectors can be compared directly.
        RECT c{};
        GetClientRect(tree.GetHWND(), &c);
        std::vector<COLORREF> pixels;
        HDC dc = GetDC(tree.GetHWND());
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x) pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(tree.GetHWND(), dc);
        return pixels;
    }
    // The whole client area painted afresh.
    std::vector<COLORREF> Printed() {
        vemo::lumio::test::PrintedWindow printed(tree.GetHWND());
        std::vector<COLORREF> pixels;
        for (int y = 0; y < printed.height; ++y)
            for (int x = 0; x < printed.width; ++x) pixels.push_back(printed.At(x, y));
        return pixels;
    }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(host);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(host, dc);
        return c;
    }
    // Both rectangles exist only for an item whose parents are expanded, so expand before asking.
    // The split into glyph, icon, text and count comes from the control's own LayoutRow: the tests
    // check that things are painted inside those parts, not the numbers of the layout.
    CCtrlNaviTree::SRowLayout Layout(HTREEITEM item) {
        RECT text{}, row{};
        EXPECT_TRUE(tree.GetItemRect(item, &text, true));
        EXPECT_TRUE(tree.GetItemRect(item, &row, false));
        return CCtrlNaviTree::LayoutRow(row, text);
    }
    // Pixels in the rectangle that differ from the colour given.
    int Differing(const RECT& r, COLORREF ground) {
        // Right and bottom are exclusive, as in any RECT. The match is exact, so a result of 0
        // means the area holds nothing but the ground colour, not even a blended edge of a letter.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += Pixel(x, y) != ground;
        return n;
    }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    HWND host = nullptr;
    std::shared_ptr<Oru::IUIFactory> factory;
    CCtrlNaviTree tree;
    Events events;
};

constexpr COLORREF kRow = RGB(250, 250, 250), kSelected = RGB(222, 232, 246), kCurrent = RGB(186, 212, 248);

}  // namespace

// The kinds run from 0 to 32 with gaps at 16 and 26; -1 and 33 lie just outside either end. A gap
// must answer null like a number out of range, so callers have to check the pointer before using
// it.
TEST(NaviItemKinds, TableGivesCaptionsIconsAndViewsOfEveryKind) {
    for (int k : {16, 26, -1, 33}) {
        EXPECT_EQ(ItemKindOf(k), nullptr) << k;
    }
    for (int k = 0; k <= 32; ++k) {
        if (k != 16 && k != 26) {
            ASSERT_NE(ItemKindOf(k), nullptr) << k;
        }
    }
    auto skin = Oru::IUIFactory::NewUIFactory();
    skin->SetSkinFile(SkinFile().c_str());
    // The table holds string ids and the callback turns them into text, so the captions checked
    // here come from the skin. A folder has no fixed caption: its name is given when it is
    // inserted.
    auto caption = [&](int kind) { return ItemKindCaption(kind, [&](int id) { return skin->GetStringText(id, 0); }); };
    EXPECT_EQ(caption(eItemVunRoot), L"学习单元");
    EXPECT_EQ(caption(eItemRecycleRoot), L"回收站");
    EXPECT_EQ(caption(eItemNoteConflict), L"冲突的笔记");
    EXPECT_EQ(caption(eItemNoteDomestic), kThesisDomesticLabel);
    EXPECT_EQ(caption(eItemNoteBackground), kThesisBackgroundLabel);
    EXPECT_EQ(caption(eItemFolder), L"");
    EXPECT_EQ(ItemKindOf(eItemVunClosed)->view, 14);
    EXPECT_FALSE(ItemKindOf(eItemLiterature)->inTree);

    // A new record starts with count -1, which the control draws as no count at all; 0 is a real
    // count and is drawn.
    SItemData d;
    EXPECT_EQ(d.nState, 3);
    EXPECT_EQ(d.nTag, -1);
    EXPECT_EQ(d.nCount, -1);
    EXPECT_EQ(d.hItem, nullptr);
}

TEST_F(NaviTreeControl, RowsArePaintedFromTheSkinInTheRowLayout) {
    HTREEITEM root = tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    HTREEITEM unit = tree.InsertItem(L"单元甲", root, eItemVunOpened, L"V1", -1, L"V1", TVI_LAST);
    HTREEITEM unsynced = tree.InsertItem(L"单元乙", root, eItemVunOpened, L"V2", -1, L"V2", TVI_LAST);
    // The state is set on the record after insertion, before the paint. It alone changes the
    // unit's icon: both units are of the same kind, yet this one is expected in RGB(60, 120, 60)
    // and the other in RGB(40, 150, 70).
    tree.GetItemData(unsynced)->nState = 2;
    HTREEITEM empty = tree.InsertItem(L"空文献夹", unit, eItemFolder, L"V1", 0, L"F1", TVI_LAST);
    HTREEITEM uncounted = tree.InsertItem(L"文献夹", unit, eItemFolder, L"V1", -1, L"F2", TVI_LAST);
    HTREEITEM record = tree.InsertItem(L"记录", unit, eItemLiterature, L"V1", -1, L"L1", TVI_LAST);
    HTREEITEM bin = tree.InsertItem(L"回收站", TVI_ROOT, eItemRecycleRoot, L"", 5, L"", TVI_LAST);
    tree.Expand(root);
    tree.Expand(unit);
    tree.SelectItemQuiet(empty);
    Pump();
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(host, (vemo::test::Root() / "navitree-rows.png").wstring()));

    // The two folders differ in their counts, 0 and -1, and only the first shows one. The bin was
    // inserted with count 5 and still expects none. Its icon colour in this table is not read; the
    // bin's icon is checked after the loop.
    struct Row {
        HTREEITEM item;
        COLORREF background, icon;
        bool count;
    } rows[] = {
        {root, kRow, RGB(70, 110, 200), false},       {unit, kRow, RGB(40, 150, 70), false},
        {unsynced, kRow, RGB(60, 120, 60), false},    {empty, kCurrent, RGB(235, 170, 40), true},
        {uncounted, kRow, RGB(235, 170, 40), false},  {record, kRow, RGB(200, 200, 200), false},
        {bin, kRow, RGB(255, 255, 255), false},
    };
    for (const Row& r : rows) {
        const auto l = Layout(r.item);
        SCOPED_TRACE(l.text.top);
        // Two pixels in from the bottom right corner of the count area, a spot the digits leave
        // free, so it shows the row's background even where a count is drawn.
        EXPECT_EQ(Pixel(l.count.right - 2, l.count.bottom - 2), r.background);
        const POINT c = Centre(l.icon);
        if (r.item != bin) {
            EXPECT_EQ(Pixel(c.x, c.y), r.icon);
        }
        EXPECT_GT(Differing(l.text, r.background), 0) << "caption";
        EXPECT_EQ(Differing(l.count, r.background) > 0, r.count) << "count";
    }
    // The recycle bin with items has its own icon (an edged one), and never a count.
    const auto binRow = Layout(bin);
    EXPECT_EQ(Pixel(Centre(binRow.icon).x, Centre(binRow.icon).y), RGB(210, 70, 60));
    // Items with children have a glyph; leaves have none.
    EXPECT_GT(Differing(Layout(unit).glyph, kRow), 0);
    EXPECT_EQ(Differing(Layout(uncounted).glyph, kRow), 0);
    // A quiet selection reports only the selection; the current row has its own background.
    EXPECT_EQ(events.log, (std::vector<std::string>{"select"}));
    EXPECT_EQ(tree.GetCurrentItem(), empty);
}

TEST_F(NaviTreeControl, ACountRepaintsOnlyItsRowAsAWholePaintDrawsItAndAHiddenRowNothing) {
    HTREEITEM root = tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    HTREEITEM unit = tree.InsertItem(L"单元", root, eItemVunOpened, L"V", -1, L"V", TVI_LAST);
    HTREEITEM counted = tree.InsertItem(L"甲", unit, eItemFolder, L"V", 3, L"A", TVI_LAST);
    HTREEITEM changed = tree.InsertItem(L"乙", unit, eItemFolder, L"V", -1, L"B", TVI_LAST);
    HTREEITEM closed = tree.InsertItem(L"丙", unit, eItemFolder, L"V", 2, L"C", TVI_LAST);
    HTREEITEM hidden = tree.InsertItem(L"丙丙", closed, eItemFolder, L"V", -1, L"CC", TVI_LAST);
    tree.Expand(root);
    tree.Expand(unit);
    tree.SelectItemQuiet(counted);
    // Paints everything and leaves no update region, so what is pending later can only come from
    // InvalidateItem.
    Pump();
    const std::vector<COLORREF> before = Shown();
    // Starting from a picture that already matches a whole paint means that a later difference is
    // due to the single row.
    ASSERT_EQ(before, Printed());
    EXPECT_EQ(Differing(Layout(changed).count, kRow), 0);

    // A count shown for the first time: only its row is repainted, and the tree then looks as
    // a whole paint draws it.
    tree.GetItemData(changed)->nCount = 12;
    tree.InvalidateItem(changed);
    RECT pending{}, row{};
    // Must be read before Dispatch(), since painting validates the region and leaves nothing to
    // measure.
    ASSERT_TRUE(GetUpdateRect(tree.GetHWND(), &pending, FALSE));
    ASSERT_TRUE(tree.GetItemRect(changed, &row, false));
    EXPECT_TRUE(EqualRect(&pending, &row));
    // The whole paint above counted its rows too, so the counter starts again right before the one
    // that matters.
    g_rowsDrawn = 0;
    Dispatch();
    EXPECT_EQ(g_rowsDrawn, 1);
    // Taken before Printed() is called, so it is the picture the partial paint left. Matching the
    // whole paint is not enough by itself: the check against the earlier picture proves that
    // something was drawn.
    const std::vector<COLORREF> after = Shown();
    EXPECT_EQ(after, Printed());
    EXPECT_NE(after, before);
    EXPECT_GT(Differing(Layout(changed).count, kRow), 0);

    // A row under a collapsed folder is not shown: nothing to repaint.
    tree.GetItemData(hidden)->nCount = 4;
    // The count is kept in the record although nothing is repainted; the paint after expanding the
    // parent reads it from there.
    tree.InvalidateItem(hidden);
    EXPECT_FALSE(GetUpdateRect(tree.GetHWND(), &pending, FALSE));
    tree.Expand(closed);
    Dispatch();
    EXPECT_EQ(Shown(), Printed());
    EXPECT_GT(Differing(Layout(hidden).count, kRow), 0);
}

TEST_F(NaviTreeControl, ASelectionByTheUserMovesTheCurrentRowAQuietOneReportsOnlyTheSelection) {
    HTREEITEM root = tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    HTREEITEM a = tree.InsertItem(L"甲", root, eItemFolder, L"V", 1, L"A", TVI_LAST);
    HTREEITEM b = tree.InsertItem(L"乙", root, eItemFolder, L"V", 2, L"B", TVI_LAST);
    tree.Expand(root);
    tree.SelectItemQuiet(a);
    // Sent straight to the window, so it takes the path of a user's selection and not that of
    // SelectItemQuiet. The log then holds one "select" from the quiet call, followed by "select"
    // and "changed" from this one.
    SendMessageW(tree.GetHWND(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(events.log, (std::vector<std::string>{"select", "select", "changed"}));
    EXPECT_EQ(tree.GetCurrentItem(), b);
    Pump();
    EXPECT_EQ(Pixel(Layout(b).count.right - 2, Layout(b).count.top + 2), kCurrent);
    EXPECT_EQ(Pixel(Layout(a).count.right - 2, Layout(a).count.top + 2), kRow);
    (void)kSelected;
}

TEST_F(NaviTreeControl, OnlyFoldersAndOpenUnitsAreRenamedInPlaceWithTrailingBlanksDropped) {
    HTREEITEM root = tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    HTREEITEM unit = tree.InsertItem(L"单元", root, eItemVunOpened, L"V", -1, L"V", TVI_LAST);
    HTREEITEM closed = tree.InsertItem(L"关闭", root, eItemVunClosed, L"C", -1, L"C", TVI_LAST);
    HTREEITEM folder = tree.InsertItem(L"文献夹", unit, eItemFolder, L"V", 0, L"F", TVI_LAST);
    // The empty GUID marks a node that has no object yet. Its name is reported even when unchanged
    // or cancelled, so that the object can still be made under it.
    HTREEITEM fresh = tree.InsertItem(L"新建文献夹", unit, eItemFolder, L"V", 0, L"", TVI_LAST);
    tree.Expand(root);
    tree.Expand(unit);
    // The cases share their items, which works because a reported name is not written to the
    // label: each edit of the folder starts from 文献夹 again. So 文献夹 with two blanks is trimmed to
    // the old name and not reported, while 论文 with one blank is reported as 论文.
    struct Case {
        HTREEITEM item;
        const wchar_t* typed;
        bool editable;
        const wchar_t* reported;  // null: nothing reported
        bool cancelled = false;   // editing ended as Escape ends it
    } cases[] = {
        {root, L"x", false, nullptr},         {closed, L"x", false, nullptr},
        {folder, L"文献夹  ", true, nullptr}, {folder, L"论文 ", true, L"论文"},
        {unit, L"单元二", true, L"单元二"},   {fresh, L"新建文献夹", true, L"新建文献夹"},
        // Cancelled: the old name stays (a node without its object yet is reported with it).
        {folder, L"论文", true, nullptr, true}, {unit, L"a/b", true, nullptr, true},
        {fresh, L"别的", true, L"新建文献夹", true},
    };
    for (const Case& c : cases) {
        events.log.clear();
        events.renamed.clear();
        // The message returns the editor's window, or null when the control refuses the edit,
        // which is how the root and the closed unit are told from the editable items. The number
        // printed on failure is the case's index, from 0.
        auto edit = reinterpret_cast<HWND>(
            SendMessageW(tree.GetHWND(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(c.item)));
        ASSERT_EQ(edit != nullptr, c.editable) << static_cast<int>(&c - cases);
        if (!edit) continue;
        SetWindowTextW(edit, c.typed);
        SendMessageW(tree.GetHWND(), TVM_ENDEDITLABELNOW, c.cancelled ? TRUE : FALSE, 0);
        // Silence is checked in the log and not by an empty text, because a rename reported with
        // an empty name would look the same there.
        if (c.reported) {
            EXPECT_EQ(events.renamed, c.reported) << static_cast<int>(&c - cases);
        } else {
            EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "rename"), 0) << static_cast<int>(&c - cases);
        }
    }
    // The control never changes a label itself.
    std::wstring text;
    // Several new names were reported for this folder by now and the label is still the inserted
    // one. Showing the new name is left to the receiver of the event.
    tree.GetItemText(folder, text);
    EXPECT_EQ(text, L"文献夹");
}

// A name typed into the in-place editor as a user types it: ASCII by keys, Chinese as the
// input method's commits, mixed in one name, then Enter.
TEST_F(NaviTreeControl, ANameTypedThroughTheInputMethodIsRenamedWhole) {
    namespace vw = vemo::platform::window;
    HTREEITEM root = tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    HTREEITEM unit = tree.InsertItem(L"单元", root, eItemVunOpened, L"V", -1, L"V", TVI_LAST);
    tree.Expand(root);
    // Unlike Dispatch(), this translates key messages, without which the injected keys would never
    // arrive in the editor as characters.
    const auto pump = [] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    };
    // The names switch between keys and input method in both directions, and the last has a
    // character above U+FFFF, which must pass as one whole character. Each edit opens on the old
    // label 单元 with its text selected, so the first character typed replaces it.
    for (const std::wstring name : {L"我的单元 A", L"A 我的单元", L"单元𠀀二"}) {
        events.renamed.clear();
        HWND edit = reinterpret_cast<HWND>(SendMessageW(tree.GetHWND(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(unit)));
        ASSERT_NE(edit, nullptr);
        // Injected keys go to the window with the focus, so typing makes sense only once the
        // editor has it.
        ASSERT_EQ(GetFocus(), edit);
        for (wchar_t c : name) {
            UINT vk = 0;
            bool shift = false;
            // For A, Shift goes down before the key and up after it, as on a keyboard. A character
            // outside ASCII, or one without a key, is sent as an input method's commit instead.
            if (c < 0x80 && vw::KeyOfChar(c, &vk, &shift)) {
                if (shift) vw::InjectKey(VK_SHIFT, true);
                vw::InjectKey(vk, true);
                vw::InjectKey(vk, false);
                if (shift) vw::InjectKey(VK_SHIFT, false);
            } else {
                vw::InjectImeChar(static_cast<uint32_t>(c));
            }
            // Each character is handled before the next is injected, which keeps keys and commits
            // in the order of the name.
            pump();
        }
        vw::InjectKey(VK_RETURN, true);
        vw::InjectKey(VK_RETURN, false);
        pump();
        EXPECT_EQ(events.renamed, name);
    }
}

// The GUID F1 is used in both units on purpose, so a folder search that ignored the unit would
// find the wrong one. A unit carries its own GUID in both fields and is therefore found by a
// folder search for V1 in V1.
TEST_F(NaviTreeControl, LookupsWalkTheirLevelsAndDeletingDropsTheRecords) {
    HTREEITEM root = tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    HTREEITEM u1 = tree.InsertItem(L"一", root, eItemVunOpened, L"V1", -1, L"V1", TVI_LAST);
    HTREEITEM u2 = tree.InsertItem(L"二", root, eItemVunOpened, L"V2", -1, L"V2", TVI_LAST);
    HTREEITEM closed = tree.InsertItem(L"三", root, eItemVunClosed, L"V3", -1, L"V3", TVI_LAST);
    HTREEITEM f1 = tree.InsertItem(L"甲", u1, eItemFolder, L"V1", 0, L"F1", TVI_LAST);
    HTREEITEM f11 = tree.InsertItem(L"甲甲", f1, eItemFolder, L"V1", 0, L"F11", TVI_LAST);
    HTREEITEM notes = tree.InsertItem(L"笔记", u1, eItemNoteRoot, L"V1", 0, L"", TVI_LAST);
    HTREEITEM after = tree.InsertItem(L"乙", u1, eItemFolder, L"V1", 0, L"F2", TVI_LAST);  // after the notes
    HTREEITEM f2 = tree.InsertItem(L"丙", u2, eItemFolder, L"V2", 0, L"F1", TVI_LAST);

    EXPECT_EQ(tree.FindVunItem(L"V2", TVI_ROOT), u2);
    EXPECT_EQ(tree.FindVunItem(L"V3", TVI_ROOT), closed);
    EXPECT_EQ(tree.FindVunItem(L"V9", TVI_ROOT), nullptr);
    EXPECT_EQ(tree.FindFolderItem(L"F11", L"V1", TVI_ROOT), f11);
    EXPECT_EQ(tree.FindFolderItem(L"F1", L"V2", TVI_ROOT), f2);  // both GUIDs count
    EXPECT_EQ(tree.FindFolderItem(L"V1", L"V1", TVI_ROOT), u1);
    EXPECT_EQ(tree.FindFolderItem(L"F2", L"V1", TVI_ROOT), nullptr);  // the walk stops at the notes
    // The folder 乙 behind the notes is not the answer: only the folders ahead of the notes count.
    // With no folder child the result is TVI_FIRST, a valid insert position and not null, so it
    // must not be used as an item.
    EXPECT_EQ(tree.GetLastFolderChild(u1), f1);
    EXPECT_EQ(tree.GetLastFolderChild(notes), TVI_FIRST);
    (void)after;

    SItemData* record = tree.GetItemData(f11);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hItem, f11);
    // The records of the whole branch go with the item, so the pointer taken above is dead after
    // this call and only the handles are used to ask again. The selection ends on the next
    // sibling, the notes.
    EXPECT_TRUE(tree.DeleteItem(f1, true));
    EXPECT_EQ(tree.GetItemData(f1), nullptr);
    EXPECT_EQ(tree.GetItemData(f11), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), notes);
}

TEST(NaviTreeIcons, OneCacheEntryPerExtensionAndNoneForMissingFiles) {
    vemo::test::TempDir dir("navitree-icons");
    // The content is no real document in any of them; the index goes by the extension, in either
    // case of letters.
    for (const char* name : {"a.pdf", "b.PDF", "c.caj"}) std::ofstream(dir.path() / name) << "x";
    EXPECT_EQ(CCtrlNaviTree::GetFileIconIndex(L""), -1);
    // The extension is one that does get an icon, so the -1 here comes from the file not being
    // there.
    EXPECT_EQ(CCtrlNaviTree::GetFileIconIndex((dir.path() / "missing.pdf").wstring()), -1);
    const int pdf = CCtrlNaviTree::GetFileIconIndex((dir.path() / "a.pdf").wstring());
    EXPECT_GE(pdf, 0);
    EXPECT_EQ(CCtrlNaviTree::GetFileIconIndex((dir.path() / "b.PDF").wstring()), pdf);
    const int caj = CCtrlNaviTree::GetFileIconIndex((dir.path() / "c.caj").wstring());
    EXPECT_NE(caj, pdf);
    EXPECT_EQ(CCtrlNaviTree::GetCachedFileIcon(999), nullptr);
}
