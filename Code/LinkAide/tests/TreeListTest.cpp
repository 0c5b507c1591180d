// The tree list on real windows (headless surfaces): its records, check propagation, sorting by
// header clicks at every depth, and its painted rows read back pixel by pixel; and
// host-linkaide-select's tree-list scene, headless and on Xvfb.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Code/LinkAide/TreeList.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/InputInjection.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace {

using linkaide::CTreeList;
using linkaide::CTreeListView;
using vemo::test::BinDir;
using vemo::test::ProgramPath;
using vemo::test::TestBinDir;
using vemo::test::TempDir;
using vemo::test::WriteFile;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l);

// The notices the parent window heard (codes), for the test of the moment.
std::vector<UINT>* g_notices = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && g_notices) g_notices->push_back(reinterpret_cast<NMHDR*>(l)->code);
    return DefWindowProcW(h, m, w, l);
}

class TreeListTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = L"TreeListTestParent";
        RegisterClassW(&wc);
        m_parent = CreateWindowExW(0, L"TreeListTestParent", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 720, 340,
                                   nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_parent);
        m_frame.Attach(m_parent);
        ASSERT_TRUE(m_view.Create(&m_frame, RECT{0, 0, 700, 300}, 237));
        const std::pair<const wchar_t*, int> columns[] = {
            {L"分类/题名", 240}, {L"作者", 100}, {L"来源", 170}, {L"类型", 60}, {L"出版年", 80}};
        int i = 0;
        for (const auto& [text, width] : columns) m_view.AddColumn(i++, text, width);
        // Three images of 16 x 16, as the chooser gives its views.
        m_images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
        HDC screen = GetDC(nullptr);
        for (COLORREF c : {RGB(230, 180, 40), RGB(40, 170, 60), RGB(150, 150, 150)}) {
            HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
            HDC dc = CreateCompatibleDC(screen);
            HGDIOBJ old = SelectObject(dc, bmp);
            RECT all{0, 0, 16, 16};
            HBRUSH brush = CreateSolidBrush(c);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            SelectObject(dc, old);
            DeleteDC(dc);
            ImageList_AddMasked(m_images, bmp, RGB(255, 255, 255));
            DeleteObject(bmp);
        }
        ReleaseDC(nullptr, screen);
        Tree().SetImageList(m_images);
        g_notices = &m_notices;
        ShowWindow(m_parent, SW_SHOW);
    }
    void TearDown() override {
        g_notices = nullptr;
        m_frame.Detach();
        DestroyWindow(m_parent);
        ImageList_Destroy(m_images);
    }

    CTreeList& Tree() { return m_view.Tree(); }
    HTREEITEM Add(const wchar_t* text, HTREEITEM parent = TVI_ROOT, const wchar_t* author = L"") {
        HTREEITEM item = Tree().InsertItem(text, 0, parent);
        Tree().SetItemText(item, 1, author);
        return item;
    }
    // The texts of column 0 of the item's children (the roots for null), in order.
    std::vector<std::wstring> Children(HTREEITEM parent) {
        std::vector<std::wstring> out;
        for (HTREEITEM c = parent ? Tree().GetChild(parent) : Tree().GetRoot(); c; c = Tree().GetNextSibling(c))
            out.push_back(Tree().GetItemText(c, 0));
        return out;
    }
    COLORREF TreePixel(int x, int y) {
        RedrawWindow(Tree().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(Tree().m_hWnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(Tree().m_hWnd, dc);
        return c;
    }
    // Clicks the tree at a client point as the mouse would.
    void Click(int x, int y) {
        SendMessageW(Tree().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(Tree().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // The client point of an item's check box (its glyph frame's centre).
    POINT CheckBoxOf(HTREEITEM item) {
        RECT r{};
        std::memcpy(&r, &item, sizeof item);
        SendMessageW(Tree().m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        const int origin = r.left - 3 * 18 + 20;
        return POINT{origin + 8, r.top + 9};
    }

    HWND m_parent = nullptr;
    HIMAGELIST m_images = nullptr;
    CWnd m_frame;
    CTreeListView m_view;
    std::vector<UINT> m_notices;
};

TEST_F(TreeListTest, RecordsHoldOneTextPerColumnAndGoWithTheirItems) {
    HTREEITEM unit = Add(L"单元");
    HTREEITEM record = Add(L"题名", unit, L"作者甲");
    EXPECT_EQ(Tree().GetItemText(record, 0), L"题名");
    EXPECT_EQ(Tree().GetItemText(record, 1), L"作者甲");
    EXPECT_FALSE(Tree().SetItemText(record, 5, L"past the columns"));
    EXPECT_EQ(Tree().GetItemUser(record), 0);
    int entry = 0;
    EXPECT_TRUE(Tree().SetItemUser(record, &entry));
    EXPECT_EQ(Tree().GetItemUser(record), reinterpret_cast<INT_PTR>(&entry));
    EXPECT_EQ(Tree().GetItemUser(nullptr), -1);
    Add(L"第二", unit);
    EXPECT_EQ(Tree().RecordCount(), 3u);
    // A single item deleted takes its record (and its children's) with it.
    Tree().DeleteItem(record);
    EXPECT_EQ(Tree().RecordCount(), 2u);
    Tree().DeleteItem(unit);
    EXPECT_EQ(Tree().RecordCount(), 0u);
    Add(L"a");
    Add(L"b");
    Tree().DeleteAllItems();
    EXPECT_EQ(Tree().RecordCount(), 0u);
    EXPECT_EQ(Tree().GetRoot(), nullptr);
    // The tree's notices reach the view's parent.
    EXPECT_NE(std::count(m_notices.begin(), m_notices.end(), TVN_DELETEITEMW), 0);
}

TEST_F(TreeListTest, CheckBoxClicksPropagateDownAndClearOneParentLevel) {
    HTREEITEM unit = Add(L"单元");
    HTREEITEM folder = Add(L"文献夹", unit);
    HTREEITEM sub = Add(L"子文献夹", folder);
    HTREEITEM a = Add(L"A", sub), b = Add(L"B", sub), c = Add(L"C", folder);
    Tree().Expand(unit, TVE_EXPAND);
    Tree().Expand(folder, TVE_EXPAND);
    Tree().Expand(sub, TVE_EXPAND);
    const std::vector<HTREEITEM> all{unit, folder, sub, a, b, c};
    auto checks = [&] {
        std::string s;
        for (HTREEITEM i : all) s += Tree().GetCheck(i) ? '1' : '0';
        return s;
    };
    struct Step {
        HTREEITEM item;
        const char* after;  // unit folder sub a b c
    };
    const Step steps[] = {
        {unit, "111111"},    // a unit checks everything under it
        {a, "110011"},       // unchecking a record clears its folder, not the folder's parent
        {sub, "111111"},     // checking the folder again checks its records
        {folder, "000000"},  // unchecking a folder clears its descendants and its own parent
        {b, "000010"},
    };
    for (const Step& s : steps) {
        m_notices.clear();
        const POINT p = CheckBoxOf(s.item);
        Click(p.x, p.y);
        EXPECT_EQ(checks(), s.after);
        EXPECT_EQ(std::count(m_notices.begin(), m_notices.end(), linkaide::kTreeListCheckChanged), 1);
    }
    // A click on the text selects without checking.
    RECT r{};
    std::memcpy(&r, &c, sizeof c);
    SendMessageW(Tree().m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    Click(r.left + 4, r.top + 5);
    EXPECT_EQ(Tree().GetCheck(c), FALSE);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(Tree().m_hWnd, TVM_GETNEXTITEM, TVGN_CARET, 0)), c);
}

TEST_F(TreeListTest, HeaderClicksSortEveryDepthDescendingThenAscending) {
    HTREEITEM u1 = Add(L"单元b", TVI_ROOT, L"2");
    HTREEITEM u2 = Add(L"单元a", TVI_ROOT, L"1");
    HTREEITEM f1 = Add(L"f", u1);
    HTREEITEM f2 = Add(L"g", u1);
    for (const auto& [t, a] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{{L"r2", L"乙"}, {L"r1", L"甲"}, {L"r3", L"丙"}})
        Add(t, f1, a);
    for (const auto& t : {L"s2", L"s3", L"s1"}) Add(t, f2);  // under a folder after one with children
    Add(L"x", u2);
    HWND header = m_view.Header();
    auto arrow = [&](int column) {
        HDITEMW hd{};
        hd.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
        return hd.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    };
    using V = std::vector<std::wstring>;
    m_view.ClickColumn(0);
    EXPECT_EQ(Children(nullptr), (V{L"单元b", L"单元a"}));
    EXPECT_EQ(Children(f1), (V{L"r3", L"r2", L"r1"}));
    EXPECT_EQ(Children(f2), (V{L"s3", L"s2", L"s1"}));
    EXPECT_EQ(arrow(0), HDF_SORTDOWN);
    m_view.ClickColumn(0);
    EXPECT_EQ(Children(f1), (V{L"r1", L"r2", L"r3"}));
    EXPECT_EQ(Children(f2), (V{L"s1", L"s2", L"s3"}));
    EXPECT_EQ(Children(u1), (V{L"f", L"g"}));
    EXPECT_EQ(arrow(0), HDF_SORTUP);
    m_view.ClickColumn(0);
    EXPECT_EQ(Children(f1), (V{L"r3", L"r2", L"r1"}));
    EXPECT_EQ(arrow(0), HDF_SORTDOWN);
    // Another column: the arrow moves there; authors in pinyin order (丙 bing, 甲 jia, 乙 yi).
    m_view.ClickColumn(1);
    EXPECT_EQ(arrow(0), 0);
    EXPECT_EQ(arrow(1), HDF_SORTDOWN);
    EXPECT_EQ(Tree().SortedColumn(), 1);
    EXPECT_EQ(Children(f1), (V{L"r2", L"r1", L"r3"}));
    EXPECT_EQ(Children(nullptr), (V{L"单元b", L"单元a"}));
    // The header's own click notice does the same.
    NMHEADERW nm{};
    nm.hdr = NMHDR{header, linkaide::kTreeListHeaderId, HDN_ITEMCLICKW};
    nm.iItem = 1;
    SendMessageW(m_view.m_hWnd, WM_NOTIFY, linkaide::kTreeListHeaderId, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(arrow(1), HDF_SORTUP);
    EXPECT_EQ(Children(f1), (V{L"r3", L"r1", L"r2"}));
}

TEST_F(TreeListTest, RowsArePaintedWithGlyphsGridAndTheTintedSortedColumn) {
    HTREEITEM unit = Add(L"单元");
    HTREEITEM record = Add(L"A record with a title far too long to fit into the first column of the list", unit,
                           L"作者");
    Tree().Expand(unit, TVE_EXPAND);
    const int row = Tree().RowHeight();
    ASSERT_EQ(row, GetSystemMetrics(SM_CYMENU));
    // The header sits over the tree, as high as a row.
    RECT h{}, t{};
    GetWindowRect(m_view.Header(), &h);
    GetWindowRect(Tree().m_hWnd, &t);
    EXPECT_EQ(h.bottom - h.top, row);
    EXPECT_EQ(t.top, h.bottom);
    const COLORREF white = RGB(255, 255, 255), grid = RGB(198, 198, 198), tint = RGB(245, 245, 245);
    // Grid lines: below every row, and at each column's right edge minus one.
    EXPECT_EQ(TreePixel(300, row - 1), grid);
    EXPECT_EQ(TreePixel(300, 5 * row - 1), grid);
    EXPECT_EQ(TreePixel(239, 3 * row + 5), grid);
    EXPECT_EQ(TreePixel(339, 3 * row + 5), grid);
    EXPECT_EQ(TreePixel(300, 3 * row + 5), white);
    // The unit's expanded arrow (grey), the record has none; check boxes white inside.
    RECT ur{};
    std::memcpy(&ur, &unit, sizeof unit);
    SendMessageW(Tree().m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&ur));
    const int origin = ur.left - 54;
    EXPECT_EQ(TreePixel(origin + 4 + 9, ur.top + 9), RGB(128, 128, 128));
    RECT rr{};
    std::memcpy(&rr, &record, sizeof record);
    SendMessageW(Tree().m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rr));
    EXPECT_EQ(TreePixel(rr.left - 54 + 4 + 9, rr.top + 9), white);
    const POINT box = CheckBoxOf(record);
    const COLORREF face = TreePixel(box.x, box.y + 1);
    EXPECT_GE(GetBValue(face), 200);
    Click(box.x, box.y);
    const COLORREF mark = TreePixel(box.x, box.y + 4);  // on the mark's corner (8, 11) of the frame
    EXPECT_GE(GetRValue(mark), 200);
    EXPECT_LT(GetBValue(mark), 150);
    // The long title ends before column 0's right edge (with its ellipsis), nothing past it.
    auto dark = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (GetRValue(TreePixel(x, y)) < 100) ++n;
        return n;
    };
    const int y0 = rr.top + 3, y1 = rr.bottom - 3;
    EXPECT_GT(dark(rr.left, 238, y0, y1), 0);
    EXPECT_EQ(dark(238, 239, y0, y1), 0);
    EXPECT_GT(dark(226, 238, y0, y1), 0);  // the dots reach the end of the column
    // Sorting by "作者" tints that column's body.
    EXPECT_EQ(TreePixel(300, 4 * row + 5), white);
    m_view.ClickColumn(1);
    EXPECT_EQ(TreePixel(300, 4 * row + 5), tint);
    EXPECT_EQ(TreePixel(200, 4 * row + 5), white);
    // The selected row is tinted ARGB FFFFF0C9 (the record was selected by its click).
    EXPECT_EQ(TreePixel(500, rr.top + 5), RGB(255, 240, 201));
}

// Dragging a header divider draws a 2-pixel inverted line down the tree under the pointer on
// every move (the line of the move before put back), and the release takes it away with a
// repaint; the column then has the width of the release.
TEST_F(TreeListTest, ADividerDragDrawsTheTrackingLineUnderThePointer) {
    Add(L"单元");
    UpdateWindow(Tree().m_hWnd);
    HWND header = m_view.Header();
    const int row = Tree().RowHeight();
    const int y = 3 * row + 5;
    // The pixels of the tree as they stand (not repainted in between).
    auto pixel = [&](int x) {
        HDC dc = GetDC(Tree().m_hWnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(Tree().m_hWnd, dc);
        return c;
    };
    auto inverted = [](COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); };
    // Header points at the screen x of tree points, the cursor put there as the mouse would.
    auto headerPoint = [&](int treeX) {
        POINT p{treeX, 0};
        ClientToScreen(Tree().m_hWnd, &p);
        SetCursorPos(p.x, p.y);
        ScreenToClient(header, &p);
        return MAKELPARAM(p.x, 10);
    };
    std::vector<COLORREF> before;
    for (int x = 260; x <= 310; ++x) before.push_back(pixel(x));
    auto at = [&](int x) { return before[static_cast<size_t>(x - 260)]; };

    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, headerPoint(240));
    SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, headerPoint(270));
    EXPECT_EQ(pixel(270), inverted(at(270)));
    EXPECT_EQ(pixel(271), inverted(at(271)));
    EXPECT_EQ(pixel(269), RGB(198, 198, 198)) << "the column's edge follows the divider (full drag)";
    EXPECT_EQ(pixel(272), at(272));
    SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, headerPoint(300));
    EXPECT_EQ(pixel(270), at(270)) << "the line of the move before is put back";
    EXPECT_EQ(pixel(271), at(271));
    EXPECT_EQ(pixel(300), inverted(at(300)));
    EXPECT_EQ(pixel(301), inverted(at(301)));
    SendMessageW(header, WM_LBUTTONUP, 0, headerPoint(300));
    UpdateWindow(Tree().m_hWnd);
    EXPECT_NE(pixel(300), inverted(at(300)));
    EXPECT_NE(pixel(301), inverted(at(301)));
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    SendMessageW(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.cxy, 300);
}

TEST_F(TreeListTest, TheWheelScrollsRowsThatDoNotFitElseColumnsThatDoNot) {
    // Few rows, columns wider than the view: the wheel moves the columns, the header with them.
    m_view.AddColumn(5, L"更多", 300);
    Add(L"单元");
    ASSERT_GT(Tree().GetContentWidth(), 700);
    SendMessageW(Tree().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(100, 100));
    EXPECT_GT(Tree().GetScrollX(), 0);
    RECT header{};
    GetWindowRect(m_view.Header(), &header);
    POINT origin{header.left, header.top};
    ScreenToClient(m_view.m_hWnd, &origin);
    EXPECT_EQ(origin.x, -Tree().GetScrollX());
    // Rows past the client area: the wheel moves the rows.
    const int x = Tree().GetScrollX();
    for (int i = 0; i < 40; ++i) Add((L"行" + std::to_wstring(i)).c_str());
    HTREEITEM top = reinterpret_cast<HTREEITEM>(SendMessageW(Tree().m_hWnd, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    SendMessageW(Tree().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(100, 100));
    EXPECT_NE(reinterpret_cast<HTREEITEM>(SendMessageW(Tree().m_hWnd, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)), top);
    EXPECT_EQ(Tree().GetScrollX(), x);
}

// Columns wider than the view: the tree shows its horizontal bar (the columns' width its
// range, the client width its page); a mouse user's press on its right arrow, a drag of its
// thumb to the end and a press on its left arrow move the columns, the header with them.
TEST_F(TreeListTest, TheHorizontalBarMovesTheColumnsAndTheHeaderByTheMouse) {
    m_view.AddColumn(5, L"更多", 300);
    Add(L"单元");
    MSG msg;
    auto pump = [&] {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    };
    pump();
    HWND tree = Tree().m_hWnd;
    ASSERT_TRUE(GetWindowLongW(tree, GWL_STYLE) & WS_HSCROLL);
    RECT client{};
    GetClientRect(tree, &client);
    const int content = Tree().GetContentWidth(), span = content - client.right;
    ASSERT_GT(span, 100);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &si));
    EXPECT_EQ(si.nMax + 1, content);
    EXPECT_EQ(static_cast<int>(si.nPage), client.right);
    RECT window{};
    GetWindowRect(tree, &window);
    const int size = GetSystemMetrics(SM_CYHSCROLL), y = window.bottom - size / 2 - 1;
    namespace in = vemo::platform::window;
    auto press = [&](int x) {
        in::InjectMouseMove(POINT{x, y});
        in::InjectMouseButton(POINT{x, y}, in::MouseButton::Left, true);
        in::InjectMouseButton(POINT{x, y}, in::MouseButton::Left, false);
        pump();
    };
    auto headerLeft = [&] {
        RECT h{}, v{};
        GetWindowRect(m_view.Header(), &h);
        GetWindowRect(m_view.m_hWnd, &v);
        return h.left - (v.left + 1);  // inside the view's edge
    };
    press(window.left + client.right - size / 2);  // the right arrow
    const int line = Tree().GetScrollX();
    EXPECT_GT(line, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), line);
    EXPECT_EQ(headerLeft(), -line);
    // The thumb (the page's share of the track, moved by the position's share of the room left)
    // grabbed in its middle and dragged onto the right arrow, past the track's end.
    const int track = client.right - 2 * size, length = std::max(8, track * client.right / content);
    const int grab = window.left + size + (track - length) * line / span + length / 2;
    in::InjectMouseMove(POINT{grab, y});
    in::InjectMouseButton(POINT{grab, y}, in::MouseButton::Left, true);
    const int end = window.left + client.right - 2;
    in::InjectMouseMove(POINT{end, y});
    in::InjectMouseButton(POINT{end, y}, in::MouseButton::Left, false);
    pump();
    EXPECT_EQ(Tree().GetScrollX(), span);
    EXPECT_EQ(headerLeft(), -span);
    press(window.left + size / 2);  // the left arrow
    EXPECT_EQ(Tree().GetScrollX(), span - line);
    EXPECT_EQ(headerLeft(), -(span - line));
}

TEST(TreeListScene, ShowsTheColumnsAndRowsHeadlessAndOnADisplay) {
    TempDir dir("treelist");
    const auto snap = dir.path() / "snap.png";
    WriteFile(dir.path() / "script.txt", "wait 10\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir.path() / "script.txt").c_str(), 1);
    const int rc = vemo::test::RunProgram("host-linkaide-select", {"--scene", "treelist", "--snap", snap.string()});
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(rc, 0);
    CImage png;
    ASSERT_TRUE(SUCCEEDED(png.Load(snap.wstring().c_str())));
    EXPECT_EQ(png.GetWidth(), 700);
    EXPECT_EQ(png.GetHeight(), 300);
    const int row = GetSystemMetrics(SM_CYMENU);
    // Inside the view's one-pixel edge: the header row, then grid lines every row height and
    // column edges at 239, 339, ...
    EXPECT_EQ(png.GetPixel(300, 1 + row + row - 1), RGB(198, 198, 198));
    EXPECT_EQ(png.GetPixel(300, 1 + row + 2 * row - 1), RGB(198, 198, 198));
    EXPECT_EQ(png.GetPixel(1 + 339, 1 + 3 * row + 5), RGB(198, 198, 198));

    namespace d = vemo::test::displayed;
    // Column 0 dragged narrower by its divider: the grid line follows, the long titles end
    // with their ellipsis before it, the other columns move left with it.
    const auto narrow = dir.path() / "narrow.png";
    WriteFile(dir.path() / "drag.txt", "drag 241 10 151 10\nwait 10\nsnap " + narrow.string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir.path() / "drag.txt").c_str(), 1);
    ASSERT_EQ(vemo::test::RunProgram("host-linkaide-select", {"--scene", "treelist"}), 0);
    unsetenv("VEMO_UI_SCRIPT");
    const auto edge = d::Rgb(narrow, 1 + 149, 1 + 3 * row + 5, 1, 1);
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(edge[0], RGB(198, 198, 198));
    EXPECT_GT(d::DarkPixels(narrow, 100, 1 + row, 148, 1 + 12 * row), 50);
    EXPECT_EQ(d::DarkPixels(narrow, 148, 1 + row, 150, 1 + 12 * row), 0);   // nothing reaches the edge
    EXPECT_GT(d::DarkPixels(narrow, 152, 1 + row, 240, 1 + 12 * row), 20);  // the authors moved left
    if (!d::Available()) GTEST_SKIP() << "no xvfb-run or import here";
    TempDir shown("treelist-x");
    ASSERT_EQ(d::RunDisplayed(shown.path(), TestBinDir() / "host-linkaide-select", {"--scene", "treelist"},
                              "wait 300\nsnap done.png\nwait 60000\n"),
              0);
    // The client area the program wrote shows the grid, and it is found on the screen.
    const auto line = d::Rgb(shown.path() / "done.png", 300, 2 * row, 1, 1);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0], RGB(198, 198, 198));
    const auto at = d::FindPicture(shown.path() / "root.png", shown.path() / "done.png", 100);
    EXPECT_GE(at.first, 0) << vemo::test::ReadFile(shown.path() / "stderr");
}


// A divider dragged by the mouse draws the tracking line down the tree, headless and on a
// display alike: the column follows the pointer (the header's full drag), and the picture taken
// while the button is held is the one after the release at the same place with two adjacent
// columns under the pointer inverted and nothing else changed; the screen shows that picture.
TEST(TreeListScene, ADividerDraggedByTheMouseShowsTheTrackingLineHeadlessAndOnADisplay) {
    namespace d = vemo::test::displayed;
    const int row = GetSystemMetrics(SM_CYMENU);
    const int y = 1 + 3 * row + 5;  // a row of the tree below the header
    const std::string script = "wait 10\nsnap before.png\npress 241 10\nmove 271 10\nmove 301 10\nwait 10\nsnap held.png\n";
    // The columns between 250 and 350 whose pixel on the row is the inverse of the one before.
    auto invertedColumns = [&](const std::filesystem::path& before, const std::filesystem::path& held) {
        std::vector<int> columns;
        const auto a = d::Rgb(before, 250, y, 100, 1), b = d::Rgb(held, 250, y, 100, 1);
        EXPECT_EQ(a.size(), 100u) << before;
        EXPECT_EQ(b.size(), 100u) << held;
        if (a.size() != 100u || b.size() != 100u) return columns;
        for (int i = 0; i < 100; ++i) {
            const COLORREF was = a[static_cast<size_t>(i)], now = b[static_cast<size_t>(i)];
            if (now == RGB(255 - GetRValue(was), 255 - GetGValue(was), 255 - GetBValue(was))) columns.push_back(250 + i);
            else EXPECT_EQ(now, was) << "column " << 250 + i << " changed otherwise";
        }
        return columns;
    };

    TempDir headless("treelist-track");
    WriteFile(headless.path() / "script.txt", script + "release 301 10\nwait 10\nsnap after.png\nclose\n");
    const std::string command = "cd '" + headless.path().string() + "' && VEMO_UI_SCRIPT=script.txt '" +
                                (TestBinDir() / "host-linkaide-select").string() + "' --scene treelist";
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", command}), 0);
    // The released tree has the column at the width the drag gave it and no line: the held one
    // is that picture with the line over it.
    const auto line = invertedColumns(headless.path() / "after.png", headless.path() / "held.png");
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[1], line[0] + 1);
    EXPECT_GE(line[0], 300);
    EXPECT_LE(line[0], 302);
    EXPECT_NE(d::Rgb(headless.path() / "after.png", 250, y, 100, 1), d::Rgb(headless.path() / "before.png", 250, y, 100, 1))
        << "the column did not follow the divider";

    if (!d::Available()) GTEST_SKIP() << "no xvfb-run or import here";
    TempDir shown("treelist-track-x");
    ASSERT_EQ(d::RunDisplayed(shown.path(), TestBinDir() / "host-linkaide-select", {"--scene", "treelist"},
                              script + "snap done.png\nwait 60000\n"),
              0);
    EXPECT_EQ(invertedColumns(headless.path() / "after.png", shown.path() / "held.png"), line)
        << vemo::test::ReadFile(shown.path() / "stderr");
    EXPECT_EQ(d::DifferingPixels(headless.path() / "held.png", shown.path() / "done.png", 700, 300), 0);
    const auto at = d::FindPicture(shown.path() / "root.png", shown.path() / "done.png", 40);
    ASSERT_GE(at.first, 0) << "the window is not on the screen";
    EXPECT_EQ(d::Rgb(shown.path() / "root.png", at.first + 250, at.second + y, 100, 1), d::Rgb(shown.path() / "done.png", 250, y, 100, 1))
        << "the screen does not show the line the window drew";
}


// The chooser's tree list scrolled by a mouse user: sixty records do not fit, so the tree shows
// its vertical bar; a click on its down arrow moves the rows up by one row and a drag of its
// thumb (grabbed 20 pixels below the up arrow, inside it) by several, the thumb following, headless and on a display alike (the pictures the same,
// the screen showing them).
TEST(TreeListScene, TheRowsScrollByTheBarsArrowAndThumbHeadlessAndOnADisplay) {
    namespace d = vemo::test::displayed;
    const int row = GetSystemMetrics(SM_CYMENU);
    const int top = 1 + row, bottom = 298, bar = 681, arrowX = bar + 8;  // the tree in the window
    const std::string script = "wait 10\nsnap before.png\nclick " + std::to_string(arrowX) + " " +
                               std::to_string(bottom - 8) + "\nwait 10\nsnap arrow.png\ndrag " + std::to_string(arrowX) +
                               " " + std::to_string(top + 17 + 20) + " " + std::to_string(arrowX) + " " +
                               std::to_string(top + 17 + 60) + "\nwait 10\nsnap dragged.png\n";
    // How many rows the picture's rows stand above those of the one before (-1: not a shift).
    auto shiftOf = [&](const std::filesystem::path& before, const std::filesystem::path& after) {
        for (int k = 0; k < 20; ++k) {
            const int height = bottom - top - k * row;
            if (d::Rgb(after, 1, top, bar - 1, height) == d::Rgb(before, 1, top + k * row, bar - 1, height)) return k;
        }
        return -1;
    };
    auto thumbTop = [&](const std::filesystem::path& picture) {
        const auto column = d::Rgb(picture, arrowX, top + 17, 1, bottom - top - 34);
        for (size_t y = 0; y < column.size(); ++y)
            if (column[y] == RGB(192, 192, 192)) return static_cast<int>(y);
        return -1;
    };
    TempDir headless("treelist-bar");
    WriteFile(headless.path() / "script.txt", script + "close\n");
    const std::string command = "cd '" + headless.path().string() + "' && VEMO_UI_SCRIPT=script.txt '" +
                                (TestBinDir() / "host-linkaide-select").string() + "' --scene treelist --rows 60";
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", command}), 0);
    const auto& h = headless.path();
    EXPECT_EQ(shiftOf(h / "before.png", h / "arrow.png"), 1);
    const int dragged = shiftOf(h / "before.png", h / "dragged.png");
    EXPECT_GT(dragged, 2) << "the thumb's drag did not move the rows";
    EXPECT_EQ(thumbTop(h / "before.png"), 0);
    EXPECT_GT(thumbTop(h / "arrow.png"), 0);
    EXPECT_GT(thumbTop(h / "dragged.png"), thumbTop(h / "arrow.png"));

    if (!d::Available()) GTEST_SKIP() << "no xvfb-run or import here";
    TempDir shown("treelist-bar-x");
    ASSERT_EQ(d::RunDisplayed(shown.path(), TestBinDir() / "host-linkaide-select", {"--scene", "treelist", "--rows", "60"},
                              script + "snap done.png\nwait 60000\n"),
              0);
    for (const char* picture : {"before.png", "arrow.png", "dragged.png"})
        EXPECT_EQ(d::DifferingPixels(h / picture, shown.path() / picture, 700, 300), 0)
            << picture << ": " << vemo::test::ReadFile(shown.path() / "stderr");
    const auto at = d::FindPicture(shown.path() / "root.png", shown.path() / "done.png", 40);
    ASSERT_GE(at.first, 0) << "the window is not on the screen";
    EXPECT_EQ(d::Rgb(shown.path() / "root.png", at.first, at.second, 700, 300), d::Rgb(shown.path() / "done.png", 0, 0, 700, 300));
}

}  // namespace
