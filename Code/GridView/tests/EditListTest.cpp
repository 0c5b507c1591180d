// The in-place editing list: its tip table in process, and one scripted run of host-gridview-fields
// editlist (titles and types edited, refused, cancelled; tips; the editor through the wheel
// and the scroll bar)
// with its picture, the double click's shell requests and the same window on a display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/GridView/EditListCtrl.h"
#include "Code/GridView/tests/ListFixture.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

using namespace GridView;
using gridview_test::Fields;
using gridview_test::Lines;

namespace {

constexpr int kHeader = 23, kRow = 20;  // the list's header and row heights in the host
int RowMiddle(int visibleRow) { return kHeader + visibleRow * kRow + kRow / 2; }

std::string RunEditList(const std::vector<std::string>& args, const std::string& script, int* status) {
    const auto file = vemo::test::Root() / "editlist-script.txt";
    vemo::test::WriteFile(file, script);
    setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
    setenv("VEMO_FAKE_CLOCK", "1", 1);
    std::vector<std::string> all = {"editlist"};
    all.insert(all.end(), args.begin(), args.end());
    const std::string out = vemo::test::ProgramOutput("host-gridview-fields", all, status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_FAKE_CLOCK");
    return out;
}

// Lines that start with that word.
std::vector<std::vector<std::string>> Lines(const std::string& out, const std::string& word) {
    std::vector<std::vector<std::string>> found;
    for (const auto& l : gridview_test::Lines(out)) {
        auto f = Fields(l);
        if (!f.empty() && f[0] == word) found.push_back(f);
    }
    return found;
}

std::string RowsFile(int count) {
    std::string rows = "第一篇 论文.pdf\t相关资料\t1\n附录 A\t相关资料\t1\n说明 <b>&amp;\t参考文献\n";
    for (int i = 3; i < count; ++i) rows += "附件 " + std::to_string(i) + "\t相关资料\t1\n";
    return rows;
}

class EditListWindow : public ::testing::Test {
protected:
    void SetUp() override {
        host = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 500, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(list.Create(WS_VISIBLE, RECT{0, 0, 500, 300}, host, 100), nullptr);
        list.InsertColumn(0, L"标题", 300);
        list.InsertColumn(1, L"类型", 150);
    }
    void TearDown() override { DestroyWindow(host); }
    HWND host = nullptr;
    CEditListCtrl list;
};

}  // namespace

TEST_F(EditListWindow, TipsFollowRowsInsertedAndRemoved) {
    for (int i = 0; i < 4; ++i) {
        const int at = list.InsertRow(-1, L"t" + std::to_wstring(i));
        list.SetCellText(at, 1, L"y" + std::to_wstring(i));
    }
    // A row inserted in the middle moves the tips of every later row down.
    EXPECT_EQ(list.InsertRow(1, L"new"), 1);
    const wchar_t* const titles[] = {L"t0", L"new", L"t1", L"t2", L"t3"};
    const wchar_t* const types[] = {L"y0", L"", L"y1", L"y2", L"y3"};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(list.GetCellTip(r, 0), titles[r]) << r;
        EXPECT_EQ(list.GetCellTip(r, 1), types[r]) << r;
        EXPECT_EQ(list.GetCellText(r, 0), titles[r]) << r;
    }
    // The new row has properties of its own: the rows around it keep theirs.
    EXPECT_EQ(list.SetRowTypeEditable(4), 1);
    EXPECT_EQ(list.SetRowTypeEditable(5), 0);
    EXPECT_EQ(list.SetRowTypeEditable(-1), 0);
    // A deleted row's tips go and the later ones move up; the former last index has none.
    SendMessageW(list.GetHwnd(), LVM_DELETEITEM, 2, 0);
    list.RemoveRowTips(2);
    EXPECT_EQ(list.GetCellTip(2, 0), L"t2");
    EXPECT_EQ(list.GetCellTip(3, 1), L"y3");
    EXPECT_EQ(list.GetCellTip(4, 0), L"");
    EXPECT_EQ(list.GetCellTip(4, 1), L"");
    // Columns past 99 share no keys with the next row; a row outside is ignored.
    list.SetCellTip(0, 100, L"x");
    EXPECT_EQ(list.GetCellTip(1, 0), L"new");
    EXPECT_EQ(list.GetCellTip(-1, 0), L"");
    list.ClearCellTips();
    EXPECT_EQ(list.GetCellTip(0, 0), L"");
}

// What a double click with editing off may open: a document inside the folder, nothing else.
// Columns wider than the list: the title editor follows its label across as the horizontal
// bar's codes and LVM_SCROLL move the columns.
TEST_F(EditListWindow, TheEditorFollowsTheColumnsAcross) {
    list.InsertColumn(2, L"备注", 300);
    for (int i = 0; i < 3; ++i) list.InsertRow(-1, L"t" + std::to_wstring(i));
    HWND h = list.GetHwnd();
    ShowWindow(host, SW_SHOW);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    ASSERT_TRUE(GetWindowLongW(h, GWL_STYLE) & WS_HSCROLL);
    RECT title{};
    title.left = LVIR_LABEL;
    SendMessageW(h, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&title));
    const LPARAM at = MAKELPARAM(title.left + 20, (title.top + title.bottom) / 2);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(h, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(list.IsEditing());
    auto editorLeft = [&] {
        RECT r{};
        GetWindowRect(list.GetEditorHwnd(), &r);
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
        return r.left;
    };
    auto labelLeft = [&] {
        RECT r{};
        r.left = LVIR_LABEL;
        SendMessageW(h, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        return r.left;
    };
    const int before = labelLeft();
    EXPECT_EQ(editorLeft(), before);
    for (int i = 0; i < 5; ++i) SendMessageW(h, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 40);
    EXPECT_EQ(labelLeft(), before - 40);
    EXPECT_EQ(editorLeft(), before - 40);
    SendMessageW(h, LVM_SCROLL, 20, 0);
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 60);
    EXPECT_EQ(editorLeft(), before - 60);
}

TEST_F(EditListWindow, OnlyDocumentsInsideTheFolderMayBeOpened) {
    namespace fs = std::filesystem;
    const fs::path dir = vemo::test::Root() / "docs";
    fs::create_directories(dir / "sub");
    vemo::test::WriteFile(dir / "a.pdf", "%PDF");
    vemo::test::WriteFile(dir / "sub" / "b.caj", "x");
    vemo::test::WriteFile(dir / "run.exe", "MZ");
    vemo::test::WriteFile(dir / "tool", "#!/bin/sh\n");
    ::chmod((dir / "tool").c_str(), 0755);
    vemo::test::WriteFile(vemo::test::Root() / "outside.pdf", "%PDF");
    fs::create_symlink(vemo::test::Root() / "outside.pdf", dir / "link.pdf");
    list.SetDocumentFolder(dir.wstring());
    struct Case {
        std::wstring text;
        bool may;
    };
    const Case cases[] = {
        {(dir / "a.pdf").wstring(), true},
        {L"sub/b.caj", true},
        {(dir / "sub" / ".." / "a.pdf").wstring(), true},
        {(dir / "run.exe").wstring(), false},
        {(dir / "tool").wstring(), false},
        {(dir / ".." / "outside.pdf").wstring(), false},
        {(dir / "link.pdf").wstring(), false},
        {(dir / "missing.pdf").wstring(), false},
        {dir.wstring(), false},
        {L"/bin/sh", false},
        {L"a.pdf -c rm", false},
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(list.MayOpenDocument(c.text, nullptr), c.may) << vemo::text::WideToUtf8(c.text);
    list.SetDocumentFolder(L"");
    EXPECT_FALSE(list.MayOpenDocument((dir / "a.pdf").wstring(), nullptr));
}

TEST(EditListHost, TitlesAndTypesAreEditedInPlaceAsTheRulesSay) {
    const auto dir = vemo::test::Root() / "editlist";
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(dir / "rows.tsv", RowsFile(30));
    const std::string title0 = std::to_string(RowMiddle(0)), row1 = std::to_string(RowMiddle(1)),
                      row2 = std::to_string(RowMiddle(2)), row3 = std::to_string(RowMiddle(3)),
                      row4 = std::to_string(RowMiddle(4));
    // Clicks on one place are 600 ms apart, so none of them is a double click.
    const std::string script =
        // A new title is committed with Enter.
        "click 60 " + title0 + "\ntype 新标题 <i>\nkey Return\nwait 600\n"
        // Escape cancels; an empty title and one of spaces only are not taken.
        "click 60 " + row1 + "\ntype 不要\nkey Escape\nwait 600\n"
        "click 60 " + row1 + "\nkey ctrl+A\nkey Delete\nkey Return\nwait 600\n"
        "click 60 " + row1 + "\nkey ctrl+A\nkey Space\nkey Space\nkey Return\nwait 600\n"
        // "全文" (one up from "相关资料") is refused in a row that is not the full-text row...
        "click 400 " + row1 + "\nkey Up\nkey Return\nwait 600\n"
        // ...and taken in the full-text row itself.
        "click 400 " + title0 + "\nkey Up\nkey Return\nwait 600\n"
        // A row whose type may not be changed opens no chooser; the next click commits nothing.
        "click 400 " + row2 + "\nwait 600\n"
        // The tip of a cell shows its full text.
        "move 100 " + row3 + "\nmove 101 " + row3 + "\nwait 1500\nmove 102 " + row3 + "\nwait 600\n"
        // An editor opened on row 4 stays over it when the wheel scrolls the list.
        "click 60 " + row4 + "\nwheel 200 150 -120\n";
    int status = -1;
    const auto png = dir / "edit.png";
    const std::string out =
        RunEditList({"--rows", (dir / "rows.tsv").string(), "--full-text-row", "0", "--png", png.string()}, script, &status);
    ASSERT_EQ(status, 0) << out;
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Lines(out, "1140"), (Rows{{"1140", "0", "新标题 <i>"}}));
    EXPECT_EQ(Lines(out, "1090"), (Rows{{"1090", "0", "1"}}));
    EXPECT_EQ(Lines(out, "1138"), Rows{});
    EXPECT_EQ(Lines(out, "messagebox"),
              (Rows{{"messagebox", "提示", "标题不能为空"}, {"messagebox", "系统提示", "已经存在全文，请重新设置附件类型"}}));
    EXPECT_EQ(Lines(out, "tip"), (Rows{{"tip", "3", "0", "附件 3"}}));
    const auto rows = Lines(out, "row");
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"row", "0", "新标题 <i>", "全文", "新标题 <i>", "全文"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"row", "1", "附录 A", "相关资料", "附录 A", "相关资料"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"row", "2", "说明 <b>&amp;", "参考文献", "说明 <b>&amp;", "参考文献"}));
    // The list scrolled three rows: row 4 is now the second row, and the edit box over its label.
    const auto editor = Lines(out, "editor"), label = Lines(out, "label");
    ASSERT_EQ(editor.size(), 1u);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(editor[0].begin() + 1, editor[0].end()),
              std::vector<std::string>(label[0].begin() + 1, label[0].end()));
    EXPECT_EQ(label[0][2], std::to_string(kHeader + kRow));
    // The picture: the edit box's selected text over that label, the rows' texts in dark ink.
    const int left = std::stoi(label[0][1]), top = std::stoi(label[0][2]);
    const auto box = vemo::test::displayed::Rgb(png, left, top, 60, kRow);
    ASSERT_FALSE(box.empty());
    int selected = 0;
    for (uint32_t c : box) selected += GetBValue(c) > 150 && GetRValue(c) < 120;
    EXPECT_GT(selected, 100);
    const auto firstRow = vemo::test::displayed::Rgb(png, 0, kHeader, 300, kRow);
    int ink = 0;
    for (uint32_t c : firstRow) ink += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
    EXPECT_GT(ink, 20);
}

// Thirty rows in the host's list (300 pixels high with its border, 13 rows a page) show the
// vertical bar; an editor opened on row 4 stays over its label when the thumb is dragged
// (20 of the 150 pixels the thumb can move: 2 of the 17 rows it can scroll) and when the
// down arrow is pressed after it, and the bar is drawn with its thumb there.
TEST(EditListHost, TheEditorFollowsTheScrollBar) {
    const auto dir = vemo::test::Root() / "scrolled";
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(dir / "rows.tsv", RowsFile(30));
    constexpr int kBarX = 550, kThumbTop = 1 + 17, kTrackEnd = 299 - 17, kRoom = 150, kSpan = 17;
    const std::string open = "click 60 " + std::to_string(RowMiddle(4)) + "\n";
    const std::string drag = "drag " + std::to_string(kBarX) + " " + std::to_string(kThumbTop + 5) + " " +
                             std::to_string(kBarX) + " " + std::to_string(kThumbTop + 25) + "\n";
    const struct {
        const char* what;
        std::string script;
        int top;
    } cases[] = {
        {"the thumb dragged", open + drag, 2},
        {"the thumb dragged, then the down arrow", open + drag + "click " + std::to_string(kBarX) + " " +
                                                       std::to_string(kTrackEnd + 8) + "\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        const auto png = dir / "scrolled.png";
        const std::string out = RunEditList({"--rows", (dir / "rows.tsv").string(), "--png", png.string()}, c.script, &status);
        ASSERT_EQ(status, 0) << out;
        const auto editor = Lines(out, "editor"), label = Lines(out, "label");
        ASSERT_EQ(editor.size(), 1u) << out;
        ASSERT_EQ(label.size(), 1u);
        EXPECT_EQ(std::vector<std::string>(editor[0].begin() + 1, editor[0].end()),
                  std::vector<std::string>(label[0].begin() + 1, label[0].end()));
        EXPECT_EQ(label[0][2], std::to_string(kHeader + (4 - c.top) * kRow));
        // The thumb (114 of the track's 264 pixels) stands where the top row puts it.
        const int thumb = kThumbTop + kRoom * c.top / kSpan;
        EXPECT_EQ(vemo::test::displayed::Rgb(png, kBarX, thumb - 1, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)});
        EXPECT_EQ(vemo::test::displayed::Rgb(png, kBarX, thumb, 1, 1), std::vector<uint32_t>{RGB(192, 192, 192)});
        EXPECT_EQ(vemo::test::displayed::Rgb(png, kBarX, thumb + 113, 1, 1), std::vector<uint32_t>{RGB(192, 192, 192)});
        EXPECT_EQ(vemo::test::displayed::Rgb(png, kBarX, thumb + 114, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)});
    }
}

TEST(EditListHost, TheChooserListsTheFourTypesOverItsCellUnlessTheColumnIsLocked) {
    const auto dir = vemo::test::Root() / "chooser";
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(dir / "rows.tsv", RowsFile(3));
    int status = -1;
    const std::string click = "click 400 " + std::to_string(RowMiddle(1)) + "\n";
    std::string out = RunEditList({"--rows", (dir / "rows.tsv").string()}, click, &status);
    ASSERT_EQ(status, 0);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Lines(out, "choice"), (Rows{{"choice", "0", "引证文献", "3"},
                                          {"choice", "1", "参考文献", "2"},
                                          {"choice", "2", "全文", "1"},
                                          {"choice", "3", "相关资料", "0"}}));
    const auto editor = Lines(out, "editor"), cell = Lines(out, "cell");
    ASSERT_EQ(editor.size(), 1u);
    EXPECT_EQ(std::stoi(editor[0][1]), std::stoi(cell[0][1]) + 4);
    EXPECT_EQ(editor[0][2], cell[0][2]);
    EXPECT_EQ(editor[0][3], cell[0][3]);
    // Locked, or with editing off: no editor.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--lock-type"},
                                                  std::vector<std::string>{"--editable", "0"}}) {
        std::vector<std::string> args = {"--rows", (dir / "rows.tsv").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        out = RunEditList(args, click, &status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(Lines(out, "editor").empty()) << extra[0];
    }
    // Bad rows files are refused.
    vemo::test::WriteFile(dir / "bad.tsv", "a\tb\tc\td\n");
    out = RunEditList({"--rows", (dir / "bad.tsv").string()}, "", &status);
    EXPECT_EQ(status, 3);
    out = RunEditList({"--rows", (dir / "none.tsv").string()}, "", &status);
    EXPECT_EQ(status, 3);
}

// With editing off a double click opens only a document of the data folder, without
// parameters; with editing on it tells the parent.
TEST(EditListHost, DoubleClicksOpenOnlyDocumentsOfTheDataFolder) {
    const auto dir = vemo::test::Root() / "dbl";
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    vemo::test::WriteFile(data / "paper.pdf", "%PDF");
    vemo::test::WriteFile(data / "evil.exe", "MZ");
    vemo::test::WriteFile(dir / "rows.tsv", "a\t" + (data / "paper.pdf").string() + "\nb\t" + (data / "evil.exe").string() +
                                                "\nc\t/bin/sh\nd\t" + (data / "paper.pdf").string() + " --x\n");
    std::string script;
    for (int r = 0; r < 4; ++r) script += "click 60 " + std::to_string(RowMiddle(r)) + " double\nwait 600\n";
    int status = -1;
    std::string out = RunEditList(
        {"--rows", (dir / "rows.tsv").string(), "--editable", "0", "--data-folder", data.string()}, script, &status);
    ASSERT_EQ(status, 0);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Lines(out, "shell"), (Rows{{"shell", "open", (data / "paper.pdf").string(), ""}}));
    // With editing on, double clicks on the type cells (no chooser: these types are fixed).
    script.clear();
    for (int r = 0; r < 4; ++r) script += "click 400 " + std::to_string(RowMiddle(r)) + " double\nwait 600\n";
    out = RunEditList({"--rows", (dir / "rows.tsv").string(), "--data-folder", data.string()}, script, &status);
    EXPECT_EQ(Lines(out, "shell"), Rows{});
    EXPECT_EQ(Lines(out, "1138"), (Rows{{"1138", "0"}, {"1138", "1"}, {"1138", "2"}, {"1138", "3"}}));
}

TEST(EditListHost, TheSameWindowIsShownOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto dir = vemo::test::Root() / "shown";
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(dir / "rows.tsv", RowsFile(5));
    int status = -1;
    vemo::test::ProgramOutput("host-gridview-fields",
                              {"editlist", "--rows", (dir / "rows.tsv").string(), "--png", (dir / "headless.png").string()},
                              &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-gridview-fields",
                                                  {"editlist", "--rows", (dir / "rows.tsv").string()},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", dir / "done.png", 560, 300), 0);
    EXPECT_NE(vemo::test::displayed::FindPicture(dir / "root.png", dir / "headless.png", 60).first, -1);
}

// The scrolled list on a display: thirty rows, the editor opened on row 4 and the thumb dragged
// by the mouse two rows down; the window shows what the headless run of the same script drew
// (the rows moved, the editor over its label's new place, the thumb where the top row puts it),
// and the screen shows the window.
TEST(EditListHost, OnADisplayTheEditorFollowsTheDraggedThumb) {
    const auto dir = vemo::test::Root() / "scrolled-shown";
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(dir / "rows.tsv", RowsFile(30));
    constexpr int kBarX = 550, kThumbTop = 1 + 17;
    const std::string script = "click 60 " + std::to_string(RowMiddle(4)) + "\ndrag " + std::to_string(kBarX) + " " +
                               std::to_string(kThumbTop + 5) + " " + std::to_string(kBarX) + " " +
                               std::to_string(kThumbTop + 25) + "\nwait 100\n";
    int status = -1;
    const std::string out =
        RunEditList({"--rows", (dir / "rows.tsv").string(), "--png", (dir / "headless.png").string()}, script, &status);
    ASSERT_EQ(status, 0) << out;
    const auto label = Lines(out, "label");
    ASSERT_EQ(label.size(), 1u) << out;
    ASSERT_EQ(label[0][2], std::to_string(kHeader + 2 * kRow)) << "the headless run did not scroll two rows";
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-gridview-fields",
                                                  {"editlist", "--rows", (dir / "rows.tsv").string()},
                                                  script + "snap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", dir / "done.png", 560, 300), 0)
        << vemo::test::ReadFile(dir / "stderr");
    EXPECT_NE(vemo::test::displayed::FindPicture(dir / "root.png", dir / "done.png", 60).first, -1);
}
