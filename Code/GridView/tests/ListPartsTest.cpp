// The library's module (its resources and the scope that makes them current), the drawing
// helpers of the lists and the picture combo box of the importance chooser.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Code/GridView/BitmapCombo.h"
#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/ListDrawing.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/System/ResourceTemplates.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

using namespace GridView;

namespace {

// Keeps GDI+ running for the life of a test. Declare it before any image, bitmap or Graphics:
// locals are destroyed in reverse order, so those objects are then gone before the shutdown.
class GdiPlusScope {
public:
    GdiPlusScope() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    }
    ~GdiPlusScope() { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

}  // namespace

TEST(GridViewModule, ItsResourcesAreThereAndItsScopeMakesThemCurrent) {
    GdiPlusScope gdiplus;
    EXPECT_EQ(ResourceModule(), nullptr);
    {
        CGridViewModuleState outer;
        EXPECT_EQ(ResourceModule(), GridViewModule());
        {
            CGridViewModuleState inner;
            EXPECT_EQ(ResourceModule(), GridViewModule());
        }
        // The end of the inner scope must bring back the module that was current before it, not
        // clear it, or nested calls would leave the outer one without resources.
        EXPECT_EQ(ResourceModule(), GridViewModule());
        // The importance pictures, levels 0 to 5.
        for (int id = 2000; id <= 2005; ++id) {
            auto image = LoadPngResource(id);
            ASSERT_TRUE(image) << id;
            EXPECT_GT(image->GetWidth(), 0u);
        }
        // The id just past the last picture: a missing resource gives an empty result.
        EXPECT_FALSE(LoadPngResource(2006));
    }
    // No module is current from here on, so the lookups below name GridViewModule() themselves.
    EXPECT_EQ(ResourceModule(), nullptr);
    // The cursors: no drop, and the split bars side by side and stacked.
    for (int id : {0x7906, 30980, 30981}) EXPECT_NE(LoadCursorW(GridViewModule(), MAKEINTRESOURCEW(id)), nullptr) << id;
    // The literature list's dialog: a child of 320 x 200 units without controls.
    HRSRC found = FindResourceW(GridViewModule(), MAKEINTRESOURCEW(2009), RT_DIALOG);
    // Stops the test here, since the handle is used to load the template and to get its size.
    ASSERT_NE(found, nullptr);
    vemo::platform::DialogTemplate dialog;
    ASSERT_TRUE(vemo::platform::ReadDialogTemplate(LockResource(LoadResource(GridViewModule(), found)),
                                                   SizeofResource(GridViewModule(), found), dialog));
    EXPECT_EQ(dialog.cx, 320);
    EXPECT_EQ(dialog.cy, 200);
    // The mask limits the check to these three bits; other style bits may be set without failing
    // it.
    EXPECT_EQ(dialog.style & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              static_cast<DWORD>(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_EQ(dialog.face, L"MS Shell Dlg");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_TRUE(dialog.items.empty());
}

TEST(ListDrawing, ARoundRectangleOfRadiusZeroIsAPlainRectangle) {
    using Part = Gdiplus::GraphicsPath::Part;
    Gdiplus::GraphicsPath plain, round;
    AddRoundRectPath(plain, 0, 1, 2, 10, 6);
    std::vector<Part::Kind> kinds;
    for (const Part& p : plain.Parts()) kinds.push_back(p.kind);
    // The fourth line runs back to the starting point by itself, and Close still follows it.
    EXPECT_EQ(kinds, (std::vector<Part::Kind>{Part::Start, Part::Line, Part::Line, Part::Line, Part::Line, Part::Close}));
    // The four sides: (1,2)-(11,2), (11,2)-(11,8), (11,8)-(1,8), (1,8)-(1,2).
    const float ends[4][4] = {{1, 2, 11, 2}, {11, 2, 11, 8}, {11, 8, 1, 8}, {1, 8, 1, 2}};
    // Part 0 is the start, so side i is part 1 + i, and v holds its two end points as x1, y1, x2,
    // y2. With x = 1, y = 2, width 10 and height 6, the right edge is 11 and the bottom 8.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(plain.Parts()[1 + i].v[k], ends[i][k]);
    AddRoundRectPath(round, 4, 0, 0, 20, 20);
    int arcs = 0;
    for (const Part& p : round.Parts()) arcs += p.kind == Part::Arc;
    // One arc for each corner; the lines between them are not checked.
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(round.Parts().back().kind, Part::Close);
}

TEST(ListDrawing, AGlassBarFillsItsInsideWithTheGlossOnTheUpperHalf) {
    GdiPlusScope gdiplus;
    Gdiplus::Bitmap picture(20, 10);
    {
        // The block ends the Graphics before the pixels are read, so that the drawing is complete
        // by then.
        std::unique_ptr<Gdiplus::Graphics> g(Gdiplus::Graphics::FromImage(&picture));
        // Opaque black makes untouched pixels easy to tell from the blue fill and the white
        // outline.
        g->Clear(Gdiplus::Color(0xFF000000));
        // A fully transparent border: no outer edge, only the white inner outline.
        DrawGlassBar(*g, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x00FF0000, Gdiplus::RectF(0, 0, 20, 10));
        EXPECT_EQ(g->GetSmoothingMode(), Gdiplus::SmoothingModeDefault);  // restored
    }
    auto at = [&](int x, int y) {
        Gdiplus::Color c;
        picture.GetPixel(x, y, &c);
        return c;
    };
    EXPECT_EQ(at(10, 0).GetValue(), 0xFF000000u);  // the outer edge: untouched
    EXPECT_EQ(at(0, 5).GetValue(), 0xFF000000u);
    EXPECT_EQ(at(10, 1).GetValue(), 0xFFFFFFFFu);  // the inner outline
    EXPECT_EQ(at(1, 5).GetValue(), 0xFFFFFFFFu);
    // Inside: blue below the middle, lightened by the gloss above it.
    const Gdiplus::Color glossed = at(10, 3), plain = at(10, 6);
    EXPECT_EQ(plain.GetB(), 255);
    EXPECT_LT(plain.GetR(), 60);
    EXPECT_GT(glossed.GetR(), plain.GetR() + 40);
    EXPECT_EQ(glossed.GetB(), 255);
    // Towards the bottom the blend runs to white.
    EXPECT_GT(at(10, 8).GetR(), plain.GetR());
}

TEST(BitmapCombo, ItemsTakeTheTallestPictureAndARefusedInsertChangesNothing) {
    GdiPlusScope gdiplus;
    // The host is never shown; it is there to be the parent of the combo box.
    HWND host = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    CBitmapCombo combo;
    ASSERT_NE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, RECT{0, 0, 100, 140}, host, 220), nullptr);
    Gdiplus::Bitmap short10(30, 10), tall24(40, 24);
    EXPECT_EQ(combo.InsertImageItem(0, &short10), 0);
    EXPECT_EQ(combo.MaxImageHeight(), 16);  // at least 16
    EXPECT_EQ(combo.InsertImageItem(1, &tall24), 1);
    EXPECT_EQ(combo.MaxImageHeight(), 24);
    EXPECT_EQ(combo.MaxImageWidth(), 40);
    // The second insert raises the first item too: both rows report 24, although the first picture
    // is only 10 high.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(SendMessageW(combo.GetHwnd(), CB_GETITEMHEIGHT, i, 0), 24) << i;
    MEASUREITEMSTRUCT measure{};
    combo.MeasureItem(&measure);
    // The measured size is the largest picture plus 2 in both directions, 40 + 2 by 24 + 2, while
    // the row height the box reports stays at 24.
    EXPECT_EQ(measure.itemWidth, 42u);
    EXPECT_EQ(measure.itemHeight, 26u);
    // A position the box refuses: its code, and nothing else changes.
    Gdiplus::Bitmap huge(90, 60);
    // With two items, position 7 is out of range. The picture is larger than the others both ways,
    // so a maximum updated before the box has accepted the item would show in the checks below.
    const int refused = combo.InsertImageItem(7, &huge);
    EXPECT_EQ(refused, CB_ERR);
    EXPECT_EQ(SendMessageW(combo.GetHwnd(), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(combo.MaxImageHeight(), 24);
    EXPECT_EQ(combo.MaxImageWidth(), 40);
    DestroyWindow(host);
}

TEST(GridViewSkin, TheProgramsSkinHoldsWhatTheListsAndPanesAskFor) {
    GdiPlusScope gdiplus;
    auto factory = Oru::IUIFactory::NewUIFactory();
    ASSERT_TRUE(factory);
    factory->SetSkinFile((vemo::test::BinDir() / "QRVUIDes.xml").wstring().c_str());
    for (int id : {40001, 40002, 40003, 40004, 40005, 40100, 40101})
        EXPECT_NE(factory->GetStringText(id, 0), nullptr) << id;
    // A colour of 0 is taken as missing, so an entry that is fully transparent black would fail
    // here too.
    for (int id = 10012; id <= 10016; ++id) EXPECT_NE(factory->GetColorArgb(id, 0), 0u) << id;
    for (int id : {30000, 30002}) EXPECT_NE(factory->GetFont(id, 0), nullptr) << id;
    for (int id : {20008, 20041}) {
        HGLOBAL bytes = factory->GetImageData(id, 0);
        EXPECT_NE(bytes, nullptr) << id;
        // The memory returned belongs to the caller and has to be freed.
        if (bytes) GlobalFree(bytes);
    }
    // Each draw item the list and its header use draws something.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 30);
    // The bitmap the context came with is kept, to be selected again before the cleanup.
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<int> items = {50023, 50024, 50030, 50070, 50080, 50081, 50082, 50083, 50330};
    for (int id = 50031; id <= 50036; ++id) items.push_back(id);
    for (int id = 50040; id <= 50065; ++id) items.push_back(id);
    for (int id : items) {
        RECT all{0, 0, 60, 30};
        // White again before each item, or the pixels left by the one before would count as drawn.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const std::wstring name = L"@" + std::to_wstring(id);
        // The text gives caption items something to draw.
        factory->DrawSkinItem(name.c_str(), dc, all, Oru::DRAWSTATE_NORMAL, L"字字", 0, 0);
        int drawn = 0;
        // Counts pixels that are no longer white, so an item that paints nothing but white fails
        // like one that paints nothing.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) drawn += GetPixel(dc, x, y) != RGB(255, 255, 255);
        EXPECT_GT(drawn, 0) << id;
    }
    // The order matters: a bitmap cannot be deleted while it is selected into a context. The
    // memory context is deleted, but the screen's came from GetDC and is released instead.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The panes' windows with the controls their panes look up, and the templates they copy.
    const std::vector<std::pair<int, std::vector<int>>> windows = {
        {90023, {90023, 900031, 900032, 900030}},
        {90024, {900082}},
        {90025, {900080, 900083}},
        {900113, {900115, 900116, 900117, 900118, 900119, 900120, 900121}},
        {900122, {}},
        {900123, {}},
        {900136, {9001361, 9001367, 9001368, 9001369}},
        {900140, {}},
        {900141, {9001410, 9001411, 9001412}},
    };
    // An empty list of controls means that creating the window is the whole check. 90023 is also
    // looked up inside its own window, so that id must be found there as well.
    for (const auto& [window, controls] : windows) {
        auto w = factory->CreateUIWindow(window, nullptr, TRUE);
        ASSERT_TRUE(w) << window;
        for (int id : controls) {
            // Declared inside the loop, so a control found earlier cannot stand in for one that is
            // not there.
            std::shared_ptr<Oru::ICtrlUnit> ctrl;
            w->FindCtrl(ctrl, id);
            EXPECT_TRUE(ctrl) << window << " " << id;
        }
    }
    for (int id : {80011, 80035, 80039, 80040, 80045}) EXPECT_TRUE(factory->GetWidget(id)) << id;
}
