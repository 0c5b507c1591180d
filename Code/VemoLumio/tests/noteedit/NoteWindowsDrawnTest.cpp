// The note editor and its label pop-ups as drawn: the editor with its title, body, labels and
// the more button, the label list with a row per hidden label, the add-label window with its
// checked and unchecked labels, read back from the pictures the host writes.

#include <algorithm>

#include "Code/VemoLumio/tests/noteedit/NoteEditFixture.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Path.h"
#include "tests/support/DisplayedRun.h"

namespace noteedit_test {
namespace {

struct Picture {
    CImage image;
    bool Load(const std::string& path) { return SUCCEEDED(image.Load(vemo::platform::WidePath(path).c_str())); }
    COLORREF At(int x, int y) const { return image.GetPixel(x, y); }
    // Pixels of the colour in the rectangle.
    int Count(const RECT& r, COLORREF colour, int tolerance = 6) const {
        int n = 0;
        for (int y = std::max<long>(0, r.top); y < std::min<long>(r.bottom, image.GetHeight()); ++y)
            for (int x = std::max<long>(0, r.left); x < std::min<long>(r.right, image.GetWidth()); ++x) {
                const COLORREF c = At(x, y);
                if (std::abs(GetRValue(c) - GetRValue(colour)) <= tolerance &&
                    std::abs(GetGValue(c) - GetGValue(colour)) <= tolerance &&
                    std::abs(GetBValue(c) - GetBValue(colour)) <= tolerance)
                    ++n;
            }
        return n;
    }
    // Pixels darker than mid grey (text).
    int Dark(const RECT& r) const {
        int n = 0;
        for (int y = std::max<long>(0, r.top); y < std::min<long>(r.bottom, image.GetHeight()); ++y)
            for (int x = std::max<long>(0, r.left); x < std::min<long>(r.right, image.GetWidth()); ++x) {
                const COLORREF c = At(x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 110) ++n;
            }
        return n;
    }
    // The runs of rows holding the colour in a column band (one per drawn row of labels).
    int RowRuns(int left, int right, COLORREF colour) const {
        int runs = 0;
        bool in = false;
        for (int y = 0; y < image.GetHeight(); ++y) {
            const bool has = Count(RECT{left, y, right, y + 1}, colour) > 0;
            if (has && !in) ++runs;
            in = has;
        }
        return runs;
    }
};

const COLORREF kLabelGround = RGB(228, 236, 248);  // a label item's ground
const COLORREF kButtonGround = RGB(236, 240, 246);  // the more and add buttons

TEST_F(NoteEditVault, TheEditorIsDrawnWithTitleBodyLabelsAndTheMoreButton) {
    const std::wstring note = SeedNote(L"绘制的标题", L"<p>正文第一段</p><p>第二段文字</p>", L"正文",
                                       {L"背景及意义", L"实验设计方法", L"国内发展现状", L"国外发展现状", L"结论"});
    const std::string snap = (vemo::test::Root() / "editor.png").string();
    auto d = Host({"--note", U(note), "--width", "520", "--snap", snap, "--close", "yes", "--dump"});
    Picture p;
    ASSERT_TRUE(p.Load(snap));
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(d["size"].c_str(), "%dx%d", &w, &h), 2) << d["size"];
    EXPECT_EQ(p.image.GetWidth(), w);
    EXPECT_EQ(p.image.GetHeight(), h);
    const auto shown = d["labels"], hidden = d["hidden"];
    ASSERT_FALSE(hidden.empty());
    // The title's edit (left of the public choice) and the body hold text.
    EXPECT_GT(p.Dark(RECT{60, 44, w - 140, 66}), 20);
    EXPECT_GT(p.Dark(RECT{8, 80, w - 8, 200}), 40);
    // The strip's row: label grounds left of the more button, which is drawn beside add.
    const int row = h - 96;
    EXPECT_GT(p.Count(RECT{56, row, w - 8 - 50, row + 28}, kLabelGround), 200);
    EXPECT_GT(p.Count(RECT{w - 8 - 48, row + 3, w - 8 - 26, row + 25}, kButtonGround), 150);
    EXPECT_GT(p.Count(RECT{w - 8 - 24, row + 3, w - 8 - 2, row + 25}, kButtonGround), 150);
    // No label ground right of the last shown label where the hidden ones would be.
    EXPECT_EQ(p.Count(RECT{w - 8 - 50 - 4, row, w - 8 - 50, row + 28}, kLabelGround), 0);

    // Without overflow the more button is not drawn.
    const std::wstring few = SeedNote(L"少", L"<p>x</p>", L"x", {L"一"});
    const std::string snap2 = (vemo::test::Root() / "editor2.png").string();
    d = Host({"--note", U(few), "--width", "520", "--snap", snap2, "--close", "yes", "--dump"});
    Picture q;
    ASSERT_TRUE(q.Load(snap2));
    EXPECT_EQ(q.Count(RECT{w - 8 - 48, row + 3, w - 8 - 26, row + 25}, kButtonGround), 0);
}

TEST_F(NoteEditVault, TheLabelListShowsARowPerHiddenLabel) {
    const std::wstring note = SeedNote(L"列表", L"<p>x</p>", L"x",
                                       {L"背景及意义", L"实验设计方法", L"国内发展现状", L"国外发展现状", L"结论"});
    const std::string snap = (vemo::test::Root() / "list.png").string();
    auto d = Host({"--note", U(note), "--width", "420", "--labels", "--snap", snap, "--close", "yes", "--dump"});
    std::stringstream hidden(d["hidden"]);
    int rows = 0;
    for (std::string l; std::getline(hidden, l, '|');) ++rows;
    ASSERT_GT(rows, 0);
    Picture p;
    ASSERT_TRUE(p.Load(snap));
    EXPECT_GT(p.image.GetWidth(), 40);
    EXPECT_EQ(p.RowRuns(0, p.image.GetWidth(), kLabelGround), std::min(rows, 5));
    EXPECT_GT(p.Dark(RECT{0, 0, p.image.GetWidth(), p.image.GetHeight()}), 20 * rows);
}

// The list grows with its rows up to five; more rows scroll in a list of five rows' height.
TEST_F(NoteEditVault, TheLabelListIsAsHighAsFiveRowsAtMost) {
    std::map<int, int> heightByRows;  // hidden labels -> the pop-up's height
    for (int labels : {4, 6, 9, 12}) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < labels; ++i) texts.push_back(L"标签" + std::to_wstring(10 + i));
        const std::wstring note = SeedNote(L"高", L"<p>x</p>", L"x", texts);
        const std::string snap = (vemo::test::Root() / ("list" + std::to_string(labels) + ".png")).string();
        auto d = Host({"--note", U(note), "--width", "420", "--labels", "--snap", snap, "--close", "yes", "--dump"});
        const int hidden = static_cast<int>(std::count(d["hidden"].begin(), d["hidden"].end(), '|')) + 1;
        Picture p;
        ASSERT_TRUE(p.Load(snap));
        EXPECT_EQ(p.RowRuns(0, p.image.GetWidth(), kLabelGround), std::min(hidden, 5)) << labels;
        heightByRows[hidden] = p.image.GetHeight();
    }
    ASSERT_GE(heightByRows.size(), 3u);
    int fiveOrMore = -1, previous = 0;
    for (const auto& [rows, height] : heightByRows) {
        if (rows < 5) {
            EXPECT_GT(height, previous) << rows;
            previous = height;
        } else if (fiveOrMore < 0) {
            fiveOrMore = height;
            EXPECT_GT(height, previous) << rows;
        } else {
            EXPECT_EQ(height, fiveOrMore) << rows;
        }
    }
    EXPECT_GT(fiveOrMore, 0);
}

TEST_F(NoteEditVault, TheAddLabelWindowShowsCheckedAndUncheckedLabels) {
    const std::wstring note = SeedNote(L"添加", L"<p>x</p>", L"x", {L"已选的"});
    SeedNote(L"另一条", L"<p>y</p>", L"y", {L"单元里的"});
    const std::string snap = (vemo::test::Root() / "add.png").string();
    auto d = Host({"--note", U(note), "--add-labels", "新加的", "--snap", snap, "--close", "yes", "--dump"});
    Picture p;
    ASSERT_TRUE(p.Load(snap));
    EXPECT_EQ(p.image.GetWidth(), 300);
    EXPECT_EQ(p.image.GetHeight(), 180);
    // Checked items have the label ground, unchecked ones only a frame: the note's two labels
    // are checked, the three built-in ones and the unit's other label are not.
    const int checked = p.Count(RECT{8, 8, 292, 140}, kLabelGround);
    EXPECT_GT(checked, 300);
    EXPECT_GT(p.Dark(RECT{8, 8, 292, 140}), 100);
    // The add button below the items.
    EXPECT_GT(p.Count(RECT{300 - 52, 180 - 32, 300 - 8, 180 - 8}, kButtonGround), 300);
    EXPECT_EQ(Texts(LabelsOf(note)), (std::set<std::string>{"已选的", "新加的"}));
}

// The conflict form: the version being kept at the left, the stored one read-only at the right.
TEST_F(NoteEditVault, TheConflictFormShowsBothVersions) {
    const std::wstring note = SeedNote(L"冲突", L"<p>服务器上的版本</p>", L"服务器上的版本");
    auto copy = std::make_shared<SNoteInfo>(*Stored(note));
    copy->sHtmlContent = L"<p>本地的版本，更长一些的文字</p><p>第二段</p>";
    ASSERT_EQ(sb().AddNoteConflict(copy), 0);
    const std::string snap = (vemo::test::Root() / "conflict.png").string();
    auto d = Host({"--conflict", U(note), "--snap", snap, "--close", "yes", "--answer", "no", "--dump"});
    Picture p;
    ASSERT_TRUE(p.Load(snap));
    EXPECT_EQ(p.image.GetWidth(), 1240);
    // Both bodies hold text; the left one two paragraphs, the right one one.
    EXPECT_GT(p.Dark(RECT{8, 80, 420, 110}), 40);
    EXPECT_GT(p.Dark(RECT{8, 110, 420, 150}), 20);
    EXPECT_GT(p.Dark(RECT{436, 80, 1232, 110}), 40);
    EXPECT_EQ(p.Dark(RECT{436, 110, 1232, 150}), 0);
    EXPECT_GT(p.Dark(RECT{436, 42, 700, 68}), 20);  // "另一版本（只读）"
    // Not overwritten: the stored version stays.
    EXPECT_EQ(U(Stored(note)->sHtmlContent), "<p>服务器上的版本</p>");
}

// The command bar's pop-ups: the colour pop-up with its forty cells (a cell's click ends it),
// the text dialog and the link dialog with their edits and buttons.
TEST_F(NoteEditVault, TheCommandPopUpsAreDrawn) {
    const std::wstring note = SeedNote(L"命令", L"<p>x</p>", L"x");
    const auto root = vemo::test::Root();
    auto d = Host({"--note", U(note), "--exec", "9000058", "--snap", (root / "colour.png").string(), "--click", "17,85",
                   "--exec", "9000055", "--snap", (root / "text.png").string(), "--click", "320,173", "--exec", "9000072",
                   "--snap", (root / "link.png").string(), "--click", "320,123", "--close", "yes", "--dump"});
    EXPECT_EQ(d["result"], "2");  // the cell and the two cancels changed nothing here
    Picture colour, text, link;
    ASSERT_TRUE(colour.Load((root / "colour.png").string()));
    EXPECT_EQ(colour.image.GetWidth(), 188);
    EXPECT_EQ(colour.image.GetHeight(), 166);
    // Every cell of the table shows its colour inside its frame (row by row, eight a row).
    const COLORREF cells[] = {RGB(0xA5, 0x2A, 0x00), RGB(0xFF, 0x00, 0x00), RGB(0x32, 0xCD, 0x32), RGB(0xFF, 0xD7, 0x00),
                              RGB(0xE6, 0xE6, 0xFA)};
    const int index[] = {1, 16, 18, 25, 38};
    for (int i = 0; i < 5; ++i) {
        const int r = index[i] / 8, c = index[i] % 8;
        const RECT cell{6 + c * 22 + 3, 30 + r * 22 + 3, 6 + c * 22 + 17, 30 + r * 22 + 17};
        EXPECT_GT(colour.Count(cell, cells[i], 2), 150) << index[i];
    }
    EXPECT_GT(colour.Dark(RECT{0, 0, 188, 28}), 20);    // "默认颜色"
    EXPECT_GT(colour.Dark(RECT{0, 140, 188, 160}), 20);  // "无颜色", below the cells
    for (Picture* p : {&text, &link}) {
        ASSERT_TRUE(p->Load((root / (p == &text ? "text.png" : "link.png")).string()));
        EXPECT_EQ(p->image.GetWidth(), 380);
        const int h = p->image.GetHeight();
        // OK and cancel at the bottom right, both with their captions.
        EXPECT_GT(p->Count(RECT{212, h - 40, 284, h - 14}, kButtonGround), 800);
        EXPECT_GT(p->Count(RECT{292, h - 40, 364, h - 14}, kButtonGround), 800);
        EXPECT_GT(p->Dark(RECT{212, h - 40, 364, h - 14}), 30);
    }
    EXPECT_EQ(link.image.GetHeight(), 150);
    EXPECT_GT(link.Dark(RECT{16, 16, 76, 74}), 30);  // "地址：" and "文字："
}

// On a display the editor and its label pop-ups show as they are drawn headless.
TEST_F(NoteEditVault, ShownOnADisplayAsDrawn) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::wstring note = SeedNote(L"显示的标题", L"<p>显示的正文</p>", L"显示的正文",
                                       {L"背景及意义", L"实验设计方法", L"国内发展现状", L"国外发展现状", L"结论"});
    struct Case {
        const char* name;
        std::vector<std::string> actions;
        int rows;  // compared from the top
    } cases[] = {
        {"editor", {"--width", "520"}, 40},
        {"label-list", {"--width", "420", "--labels"}, 20},
        {"add-label", {"--add-labels", "新的"}, 60},
    };
    for (const auto& c : cases) {
        const auto dir = vemo::test::Root() / c.name;
        std::filesystem::create_directories(dir);
        std::vector<std::string> args = HostArgs({"--note", U(note)});
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        for (const std::string& a : {std::string("--snap"), (dir / "done.png").string(), std::string("--stay")}) args.push_back(a);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-vemolumio-noteedit", args, "wait 600000\n"),
                  0);
        ASSERT_TRUE(std::filesystem::exists(dir / "done.png")) << c.name << vemo::test::ReadFile(dir / "stderr");
        const auto at = vemo::test::displayed::FindPicture(dir / "root.png", dir / "done.png", c.rows);
        EXPECT_GE(at.first, 0) << c.name;
        EXPECT_GE(at.second, 0) << c.name;
    }
}

}  // namespace
}  // namespace noteedit_test
