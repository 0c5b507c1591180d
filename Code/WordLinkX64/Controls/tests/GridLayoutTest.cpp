// The field grid's layout and drawing through its host program: the rows' tops, heights and
// text blocks from --dump against the text measured here with the same font, and the pixels
// of its pictures (background, column and row lines, hints, the selection).
#include "Code/WordLinkX64/Controls/tests/GridHost.h"

#include "Code/WordLinkX64/Controls/MultiLineListView.h"

#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

using namespace grid_test;

constexpr int kLine = 19;        // --line-height of these tests
constexpr int kValueWidth = 260;  // column 1

// The height DrawText gives a text in a value cell of the given width (the default GUI font).
int Measured(const std::wstring& text, int columnWidth) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r{2, 0, columnWidth - 2, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_EDITCONTROL | DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r.bottom - r.top;
}

std::vector<std::string> Args(std::vector<std::string> more = {}) {
    std::vector<std::string> a{"--line-height", std::to_string(kLine), "--width", "400", "--height", "300",
                               "--value-width", std::to_string(kValueWidth)};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

TEST(FieldGridLayout, RowsAreAsTallAsTheirValuesNeed) {
    const std::wstring wrapped =
        L"Proceedings of the twelfth international conference on the measurement of multi-line "
        L"values in narrow columns, with a subtitle that runs on and on";
    const std::wstring hint = L"请输入题录的摘要，摘要的文字较长时会折成两行或更多行显示在这里";
    const int oneLine = Measured(L"x", kValueWidth);
    const int wrappedHeight = Measured(wrapped, kValueWidth);
    const int hintHeight = Measured(hint, kValueWidth);
    ASSERT_GT(oneLine, 0);
    // The value wraps to four lines of the font, the hint to two.
    ASSERT_EQ(wrappedHeight, 4 * oneLine);
    ASSERT_EQ(hintHeight, 2 * oneLine);
    const std::string rows = R"([
        {"name": "标题", "value": ")" + vemo::text::WideToUtf8(wrapped) + R"(", "flags": ["edit"]},
        {"name": "作者", "entries": ["Smith, John", "张三", "Li, Wei"], "flags": ["edit"]},
        {"name": "摘要", "value": "", "hint": ")" + vemo::text::WideToUtf8(hint) + R"(", "flags": ["edit"]},
        {"name": "备注", "value": "a\r\n\r\n\r\nb", "flags": ["edit", "cleanbreaks"]},
        {"name": "卷", "value": ""}
    ])";
    const HostRun run = RunHost("layout", "grid", rows, Args({"--dump"}));
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 5u) << run.out;
    const int twoLines = Measured(L"a\r\nb", kValueWidth);
    struct Want {
        int height, textHeight;
        std::string text;
    };
    const Want want[] = {
        {kLine * (wrappedHeight / kLine + 1), wrappedHeight, vemo::text::WideToUtf8(wrapped)},
        {3 * kLine, kLine, "Smith, John;张三;Li, Wei"},
        {kLine * (hintHeight / kLine + 1), hintHeight, ""},
        {kLine * (twoLines / kLine + 1), twoLines, "a\\r\\nb"},
        {kLine, Measured(L"", kValueWidth), ""},
    };
    int top = 0;
    for (size_t i = 0; i < 5; ++i) {
        const auto& r = run.rows[i];
        ASSERT_EQ(r.size(), 6u) << run.out;
        EXPECT_EQ(r[0], std::to_string(i));
        EXPECT_EQ(std::stoi(r[1]), top) << i;
        EXPECT_EQ(std::stoi(r[2]), want[i].height) << i;
        EXPECT_EQ(std::stoi(r[3]), top + (want[i].height - want[i].textHeight) / 2) << i;
        EXPECT_EQ(r[5], want[i].text) << i;
        top += want[i].height;
    }
    // The case of the line height 19 and a four-line block: with this font's lines the block
    // and row follow the same rule (the 52-pixel block of 13-pixel lines makes a 57-pixel row
    // whose block starts 2 below its top).
    EXPECT_EQ(kLine * (52 / kLine + 1), 57);
    EXPECT_EQ((57 - 52) / 2, 2);
}

TEST(FieldGridLayout, EmptyGridPaintsBackgroundAndLines) {
    const HostRun run = RunHost("empty", "grid", "[]", Args({"--snap", (vemo::test::Root() / "empty/grid.png").string()}));
    ASSERT_EQ(run.status, 0);
    const fs::path png = run.dir / "grid.png";
    // Grid lines every line height from the grid's top (below the header), the column lines
    // at the right edges of the columns.
    for (int k = 1; k * kLine < 300 - kLine - 1; ++k) {
        const int y = kLine + k * kLine - 1;
        EXPECT_EQ(At(png, 50, y), kGridLine) << y;
        EXPECT_EQ(At(png, 50, y + 1), kBackground) << y;
        EXPECT_EQ(At(png, 200, y), kGridLine) << y;
    }
    for (int y : {kLine + 3, 150, 290}) {
        EXPECT_EQ(At(png, 99, y), kGridLine) << y;
        EXPECT_EQ(At(png, 100 + kValueWidth - 1, y), kGridLine) << y;
        EXPECT_EQ(At(png, 98, y), kBackground) << y;
    }
}

// The selected row is drawn highlighted; a click selects on a grid that is not editable, a
// click below the last row clears the selection; a hint is drawn in grey, a value in black.
TEST(FieldGridLayout, SelectionAndHintsAreDrawn) {
    const std::string rows = R"([
        {"name": "出版地", "value": "北京", "flags": ["edit"]},
        {"name": "出版年", "value": "", "hint": "四位数字", "flags": ["edit"]},
        {"name": "卷", "value": "12", "flags": ["edit"]}
    ])";
    const HostRun run = RunHost("select", "grid", rows, Args({"--events", (vemo::test::Root() / "select/events.txt").string()}),
                            "click 50 " + std::to_string(kLine + kLine + 5) + "\nsnap " +
                                (vemo::test::Root() / "select/one.png").string() + "\nclick 200 " +
                                std::to_string(kLine + 3 * kLine + 30) + "\nsnap " +
                                (vemo::test::Root() / "select/none.png").string() + "\n");
    ASSERT_EQ(run.status, 0);
    const fs::path one = run.dir / "one.png", none = run.dir / "none.png";
    // Row 1 (y kLine*2 .. kLine*3 in the window) filled from one above its top, up to one
    // short of the columns' right edge.
    const int rowTop = 2 * kLine;
    EXPECT_EQ(At(one, 90, rowTop + 8), kSelected);
    EXPECT_EQ(At(one, 300, rowTop + kLine - 2), kSelected);
    EXPECT_EQ(At(one, 300, rowTop + kLine - 1), kGridLine);  // its own bottom line over the fill
    EXPECT_EQ(At(one, 100 + kValueWidth - 2, rowTop + 8), kSelected);
    EXPECT_EQ(At(one, 100 + kValueWidth - 1, rowTop + 8), kGridLine);
    EXPECT_EQ(At(one, 90, rowTop + kLine + 8), kBackground);
    EXPECT_EQ(Count(none, 0, kLine, 400, 300 - kLine, [](Rgb c) { return c == kSelected; }), 0);
    EXPECT_EQ(Count(one, 0, kLine, 400, 300 - kLine, [](Rgb c) { return c == kSelected; }) > 200, true);
    EXPECT_TRUE(run.events.empty());

    // The hint's ink is grey, the values' ink black.
    auto ink = [](Rgb c) { return c.r < 200; };
    auto dark = [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; };
    EXPECT_GT(Count(none, 102, 2 * kLine, 150, kLine - 1, ink), 20);
    EXPECT_EQ(Count(none, 102, 2 * kLine, 150, kLine - 1, dark), 0);
    EXPECT_GT(Count(none, 102, 3 * kLine, 150, kLine - 1, dark), 5);
}

}  // namespace

namespace {

using namespace grid_test;

// Highlighted list cells draw the matches of the highlight text in red, whatever their letter
// case; with no highlight text, or the switch off, the entries are drawn plainly.
TEST(FieldGridLayout, HighlightedEntriesShowTheirMatchesInRed) {
    setenv("VEMO_HEADLESS", "1", 1);
    HWND top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    wordlink::CMultiLineListView view;
    RECT r{0, 0, 400, 200};
    ASSERT_TRUE(view.Create(top, r, nullptr, WS_CHILD | WS_VISIBLE, 0, 1U));
    view.SetLineHeight(kLine);
    view.InsertColumn(0, L"字段", HDF_LEFT, 100);
    view.InsertColumn(1, L"内容", HDF_LEFT, 280);
    for (int on : {1, 0}) {
        const int row = view.InsertRow(-1, L"作者", -1, 0, MLC_EDIT);
        view.SetCellText(row, 1, L"SMITH, John;Li, Wei;Goldsmith, Anna", MLC_LIST);
        view.SetCellHighlight(row, 1, on);
    }
    view.RecalcLayout();
    auto red = [](Rgb c) { return c.r > 180 && c.g < 110 && c.b < 110; };
    auto dark = [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; };
    struct Case {
        const wchar_t* text;
        bool redShown;
    };
    const Case cases[] = {{L"smith", true}, {L"", false}, {L"nobody", false}};
    int i = 0;
    for (const Case& c : cases) {
        view.SetHighlightText(c.text);
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const fs::path png = vemo::test::Root() / ("highlight" + std::to_string(i++) + ".png");
        ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
        // The highlighted cell (rows of entries 0 and 2) against the same cell with the switch off.
        const int first = kLine, second = kLine + 3 * kLine;
        EXPECT_EQ(Count(png, 100, first, 280, kLine, red) > 10, c.redShown) << i;
        EXPECT_EQ(Count(png, 100, first + 2 * kLine, 280, kLine, red) > 10, c.redShown) << i;
        EXPECT_EQ(Count(png, 100, first + kLine, 280, kLine, red), 0) << i;  // "Li, Wei" has no match
        EXPECT_EQ(Count(png, 100, second, 280, 3 * kLine, red), 0) << i;
        EXPECT_GT(Count(png, 100, first + kLine, 280, kLine, dark), 10) << i;
        if (!c.redShown) {
            // Drawn plainly: the same pixels as the cell whose switch is off.
            EXPECT_EQ(vemo::test::displayed::Rgb(png, 100, first, 280, 3 * kLine - 1),
                      vemo::test::displayed::Rgb(png, 100, second, 280, 3 * kLine - 1)) << i;
        }
    }
    view.DestroyWindow();
    DestroyWindow(top);
}

}  // namespace
