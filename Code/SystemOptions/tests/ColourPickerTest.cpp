// The colour picker button (host-inspector-options colour-button) and the reading colour page that
// uses it, under UI scripts: the pop-up's cells, its keys, its cancel paths, the notices, the
// hot state, and what the page stores.
#include <gtest/gtest.h>

#include "Code/SystemOptions/Options/ColorButton.h"
#include "Code/SystemOptions/tests/OptionsHost.h"
#include "tests/support/DisplayedRun.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/Windows.h"

namespace {

using namespace inspector_test;

// The button's place, and the open pop-up's cells, for scripts that click them.
struct SGeometry {
    SControl button;
    int popupX = 0, popupY = 0;
    std::map<int, SControl> cells;
    std::string Click(int cell) const {
        const SControl& c = cells.at(cell);
        return "click " + std::to_string(popupX + c.cx()) + " " + std::to_string(popupY + c.cy()) + "\n";
    }
    std::string Open() const { return "click " + std::to_string(button.cx()) + " " + std::to_string(button.cy()) + "\n"; }
};

SGeometry Geometry() {
    const SRun closed = RunHost({"colour-button"}, "", "geometry");
    SGeometry g;
    g.button = closed.dialog.at(1011);
    const SRun open = RunHost({"colour-button"}, g.Open(), "geometry-open");
    g.popupX = open.popupX;
    g.popupY = open.popupY;
    g.cells = open.cells;
    return g;
}

TEST(ColourPicker, ThePopupShowsFortyNamedColoursInEightColumnsAndFramesTheSelectedCell) {
    const SGeometry g = Geometry();
    ASSERT_EQ(g.cells.size(), 42u);  // 40 colours, the default box and the custom box
    const std::filesystem::path png = vemo::test::Root() / "popup.png";
    const SRun run = RunHost({"colour-button", "--colour", "FF0000", "--png", png.string()}, g.Open());
    EXPECT_EQ(run.popupCell, 16);  // red
    CImage image;
    ASSERT_EQ(image.Load(png.wstring().c_str()), S_OK);
    for (int i = 0; i < CColorButton::kColours; ++i) {
        const SControl& c = g.cells.at(i);
        EXPECT_EQ(c.left, g.cells.at(i % 8).left) << i;  // eight columns
        EXPECT_EQ(c.top, g.cells.at(0).top + (i / 8) * (c.bottom - c.top)) << i;
        EXPECT_EQ(image.GetPixel(c.cx(), c.cy()), CColorButton::PaletteColour(i)) << CColorButton::PaletteName(i);
    }
    // The default box above the cells, the custom box below, both full width with their texts.
    const SControl &automatic = g.cells.at(CColorButton::kCellDefault), &custom = g.cells.at(CColorButton::kCellCustom);
    EXPECT_LE(automatic.bottom, g.cells.at(0).top);
    EXPECT_GE(custom.top, g.cells.at(39).bottom);
    EXPECT_EQ(image.GetPixel(automatic.left + 6, automatic.top + 5), CColorButton::kAutomatic);  // its swatch
    // The selected cell is framed and filled in the highlight colour; the others are not.
    const SControl& red = g.cells.at(16);
    EXPECT_EQ(image.GetPixel(red.left, red.cy()), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(image.GetPixel(red.left + 1, red.top + 1), GetSysColor(COLOR_HIGHLIGHT));
    const SControl& black = g.cells.at(0);
    EXPECT_NE(image.GetPixel(black.left, black.cy()), GetSysColor(COLOR_HIGHLIGHT));
}

TEST(ColourPicker, KeysMoveThroughTheCellsAndTheBoxes) {
    const SGeometry g = Geometry();
    const std::string away = "move 1 1\n";  // the pointer outside every cell: no selection
    struct SCase {
        const char* colour;
        std::string keys;
        int cell;
    };
    const SCase cases[] = {
        {"CCE8CF", "", CColorButton::kCellDefault},
        {"123456", "", CColorButton::kCellCustom},
        {"FFFFFF", "", 39},
        {"CCE8CF", away, CColorButton::kCellNone},
        {"CCE8CF", away + "key Left\n", CColorButton::kCellCustom},
        {"CCE8CF", away + "key Up\n", CColorButton::kCellCustom},
        {"CCE8CF", away + "key Right\n", CColorButton::kCellDefault},
        {"CCE8CF", away + "key Down\n", CColorButton::kCellDefault},
        {"FFFFFF", "key Right\n", CColorButton::kCellCustom},
        {"FFFFFF", "key Right\nkey Right\n", CColorButton::kCellDefault},
        {"CCE8CF", "key Right\n", 0},
        {"CCE8CF", "key Left\n", CColorButton::kCellCustom},
        {"123456", "key Left\n", 39},
        {"000000", "key Left\n", CColorButton::kCellDefault},
        {"000000", "key Up\n", CColorButton::kCellDefault},
        {"FF6820", "key Down\n", 17},
        {"98FB98", "key Down\n", CColorButton::kCellCustom},
    };
    int n = 0;
    for (const SCase& c : cases) {
        const SRun run = RunHost({"colour-button", "--colour", c.colour}, g.Open() + c.keys, "keys" + std::to_string(n++));
        EXPECT_EQ(run.popupCell, c.cell) << c.colour << " " << c.keys << "\n" << run.out;
    }
}

TEST(ColourPicker, ChoosingAndCancellingSendTheirNotices) {
    const SGeometry g = Geometry();
    const std::string open = "0x8001 #CCE8CF", closeup = "0x8002 ";
    struct SCase {
        std::string script;
        std::vector<std::string> codes;
        std::string colour;
    };
    const SCase cases[] = {
        // Enter takes the cell the keys reached.
        {g.Open() + "key Right\nkey Return\n", {open, "0x8000 #000000", "0x8002 #000000", "0x8003 #000000"}, "#000000"},
        // Escape, a right click and a click outside every cell cancel, the colour unchanged.
        {g.Open() + "key Right\nkey Escape\n", {open, "0x8002 #CCE8CF", "0x8004 #CCE8CF"}, "#CCE8CF"},
        {g.Open() + "key Right\nclick 1 1 right\n", {open, "0x8002 #CCE8CF", "0x8004 #CCE8CF"}, "#CCE8CF"},
        {g.Open() + "click 1 1\n", {open, "0x8002 #CCE8CF", "0x8004 #CCE8CF"}, "#CCE8CF"},
        // A click on a cell takes it; on the cell of the current colour no change is told.
        {g.Open() + g.Click(16), {open, "0x8000 #FF0000", "0x8002 #FF0000", "0x8003 #FF0000"}, "#FF0000"},
        {g.Open() + g.Click(CColorButton::kCellDefault), {open, "0x8002 #CCE8CF", "0x8003 #CCE8CF"}, "#CCE8CF"},
        // The custom box opens the colour dialog: its colour, or nothing when it is cancelled.
        {g.Open() + g.Click(CColorButton::kCellCustom) + "answer #123456\n",
         {open, "0x8000 #123456", "0x8002 #123456", "0x8003 #123456"}, "#123456"},
        {g.Open() + g.Click(CColorButton::kCellCustom) + "answer IDCANCEL\n", {open, "0x8002 #CCE8CF", "0x8004 #CCE8CF"}, "#CCE8CF"},
    };
    int n = 0;
    for (const SCase& c : cases) {
        const SRun run = RunHost({"colour-button"}, c.script, "notices" + std::to_string(n++));
        EXPECT_EQ(run.codes, c.codes) << c.script << "\n" << run.out;
        EXPECT_EQ(run.colour, c.colour) << c.script;
        EXPECT_EQ(run.result, 2);
    }
}

TEST(ColourPicker, HoverDrawsTheHotStateAndLeavingClearsIt) {
    const SGeometry g = Geometry();
    const std::filesystem::path hot = vemo::test::Root() / "hot.png", cold = vemo::test::Root() / "cold.png";
    RunHost({"colour-button"},
            "move " + std::to_string(g.button.cx()) + " " + std::to_string(g.button.cy()) + "\nwait 20\nsnap " + hot.string() +
                "\nmove 1 1\nwait 20\nsnap " + cold.string() + "\n");
    CImage a, b;
    ASSERT_EQ(a.Load(hot.wstring().c_str()), S_OK);
    ASSERT_EQ(b.Load(cold.wstring().c_str()), S_OK);
    // The line inside the button's raised edge.
    const int x = g.button.left + 2, y = g.button.cy();
    EXPECT_EQ(a.GetPixel(x, y), GetSysColor(COLOR_HOTLIGHT));
    EXPECT_NE(b.GetPixel(x, y), GetSysColor(COLOR_HOTLIGHT));
    // The swatch shows the colour either way.
    EXPECT_EQ(a.GetPixel(g.button.cx() - 10, y), CColorButton::kAutomatic);
}

// On a display the custom box opens GTK's colour chooser, which takes the script's answer.
TEST(ColourPicker, OnADisplayTheCustomBoxOpensTheDisplaysColourChooser) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const SGeometry g = Geometry();
    const std::filesystem::path shown = vemo::test::Root() / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-inspector-options", {"colour-button"},
                                                  "wait 300\n" + g.Open() + "wait 200\n" + g.Click(CColorButton::kCellCustom) +
                                                      "answer #123456\nwait 500\nsnap done.png\nwait 600000\n"),
              0);
    const std::string trace = vemo::test::ReadFile(shown / "trace.txt");
    EXPECT_NE(trace.find("colorchooser\tgtk"), std::string::npos) << trace << vemo::test::ReadFile(shown / "stderr");
    EXPECT_NE(trace.find("colordialog\t#123456"), std::string::npos) << trace;
    // The button shows the colour taken.
    CImage image;
    ASSERT_EQ(image.Load((shown / "done.png").wstring().c_str()), S_OK);
    EXPECT_EQ(image.GetPixel(g.button.cx() - 10, g.button.cy()), RGB(0x12, 0x34, 0x56));
}

// The reading colour page: a colour picked and applied is stored as its decimal COLORREF with
// the forced background, and the reader engine is told; the loaded colour again is no change.
TEST(ColourPage, APickedColourIsStoredAndTheReaderEngineTold) {
    // The reader engine in its folder under the root, as the programs find it.
    wchar_t common[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, common), S_OK);
    const std::filesystem::path engine = vemo::platform::NativePath(std::wstring(common) + L"\\Ostar\\Bin");
    std::filesystem::create_directories(engine);
    for (const char* name : {"Pixmill.so", "Leafscan.so"})
        std::filesystem::create_symlink(std::filesystem::absolute(vemo::test::BinDir() / name), engine / name);
    const SGeometry g = Geometry();
    const SRun layout = RunHost({"page", "40204"}, "", "colour-page");
    const SControl& button = layout.page.at(1011);
    // The pop-up opens below the button as it does in the colour-button host.
    SGeometry onPage = g;
    onPage.popupX = button.left + (g.popupX - g.button.left);
    onPage.popupY = button.bottom + (g.popupY - g.button.bottom);
    onPage.button = button;
    const std::string apply = layout.Click(layout.dialog.at(1003));
    const SRun picked = RunHost({"page", "40204"}, onPage.Open() + onPage.Click(16) + layout.Click(layout.page.at(1012)) + apply);
    EXPECT_TRUE(picked.modified) << picked.out;
    EXPECT_EQ(picked.notifies, std::vector<int>{4});
    EXPECT_EQ(Stored("BkClr", "BkColor"), "255");
    EXPECT_EQ(Stored("BkClr", "ForceBkColor"), "1");
    EXPECT_EQ(picked.reader, 1);

    const SRun again = RunHost({"page", "40204"}, onPage.Open() + onPage.Click(16) + apply, "again");
    EXPECT_FALSE(again.modified) << again.out;
    EXPECT_TRUE(again.notifies.empty());
    EXPECT_EQ(again.reader, -1);
}

// A script that closes the options dialog while the pop-up is open ends it cleanly with
// nothing stored.
TEST(ColourPage, ClosingTheDialogWithThePopupOpenStoresNothing) {
    const SGeometry g = Geometry();
    const SRun layout = RunHost({"dialog", "--page", "40204"}, "", "colour-dialog");
    const SControl& button = layout.page.at(1011);
    const SRun run = RunHost({"dialog", "--page", "40204"},
                             "click " + std::to_string(button.cx()) + " " + std::to_string(button.cy()) + "\nkey Right\nclose\n");
    EXPECT_EQ(run.result, 2) << run.out;
    EXPECT_TRUE(run.notifies.empty());
    EXPECT_EQ(Stored("BkClr", "BkColor"), "missing");
}

}  // namespace
