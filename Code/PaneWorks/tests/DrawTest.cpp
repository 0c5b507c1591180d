// Draw objects and draw sets, painted through the factory into a 32-bit section and read back
// pixel by pixel: shapes and lines, nine-grid images and strip parts, button faces, grey
// pictures, texts, state masks, themed and classic pieces, and measuring. Skins and their
// pictures are written into the test's own folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "Code/PaneWorks/DrawObjects.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "Platform/Gdi/ImageCodec.h"

using namespace Oru;
using namespace pwtest;
namespace fs = std::filesystem;

namespace {

// Writes a PNG whose pixel (x, y) is `color(x, y)` (0xAARRGGBB).
void WritePng(const fs::path& path, int w, int h, const std::function<DWORD(int, int)>& color) {
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const DWORD c = color(x, y);
            uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = c >> 24;
        }
    std::vector<unsigned char> png;
    ASSERT_TRUE(vemo::platform::gdi::detail::EncodePngBgra(bgra.data(), w, h, static_cast<size_t>(w) * 4, png));
    vemo::test::WriteFile(path, std::string(png.begin(), png.end()));
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
// The colours of the nine-grid picture: corners, edges and centre apart.
constexpr DWORD kCorner = 0xFFFF0000, kEdge = 0xFF00FF00, kCentre = 0xFF0000FF;
// The five parts of the strip picture.
constexpr DWORD kParts[5] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000};

COLORREF Ref(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

class PaneWorksDraw : public ::testing::Test {
protected:
    void SetUp() override {
        WritePng(dir.path() / "grid.png", 30, 30, [](int x, int y) {
            const bool ex = x < 3 || x >= 27, ey = y < 3 || y >= 27;
            return ex && ey ? kCorner : ex || ey ? kEdge : kCentre;
        });
        WritePng(dir.path() / "strip.png", 50, 10, [](int x, int) { return kParts[x / 10]; });
        WritePng(dir.path() / "strip4.png", 40, 10, [](int x, int) { return kParts[x / 10]; });
        WritePng(dir.path() / "tag.png", 40, 16, [](int, int) { return 0xFF808080; });
        WritePng(dir.path() / "solid.png", 10, 10, [](int, int) { return 0xFFC86432; });
        WriteSkin("");
    }
    void TearDown() override { unsetenv("VEMO_NO_THEME"); }

    // A skin whose first pack is the test's folder, with these draw objects.
    void WriteSkin(const std::string& draws) {
        m_skin = dir.path() / ("skin" + std::to_string(++m_skins) + ".xml");
        vemo::test::WriteFile(m_skin, "<Root><ResourcePack><Pack id=\"1\" respath=\"" + dir.str() + R"(" restype="0">
            <Color id="1" val="red"/><Color id="2" val="blue"/><Color id="3" val="black"/>
            <Image id="1" val="grid.png"/><Image id="2" val="strip.png#5"/><Image id="3" val="strip4.png#4"/>
            <Image id="4" val="tag.png"/><Image id="5" val="solid.png"/><Image id="6" val="missing.png"/>
            </Pack></ResourcePack><DrawObjects>)" + draws + "</DrawObjects></Root>");
        m_factory = IUIFactory::NewUIFactory(0);
        m_factory->SetSkinFile(W(m_skin.string()).c_str());
    }
    int Draw(Canvas& c, const wchar_t* list, int state = 0x100, const wchar_t* text = L"", RECT* rect = nullptr) {
        return m_factory->DrawSkinItem(list, c.dc(), rect ? *rect : c.all(), state, text, 0, 0);
    }

    vemo::test::TempDir dir;
    fs::path m_skin;
    int m_skins = 0;
    std::shared_ptr<IUIFactory> m_factory;
};

}  // namespace

TEST_F(PaneWorksDraw, RectanglesAndLinesKeepToTheirPixels) {
    WriteSkin(R"(<DrawRect id="1" fillcolor="@2" edgecolor="@1" edgewidth="0"/>
        <DrawRect id="2" fillcolor="@2" edgecolor="@1" edgewidth="3"/>
        <DrawRect id="3" fillcolor="@2" margin="10"/>
        <DrawLine id="4" color="@3" align="4"/><DrawLine id="5" color="@3" align="1"/>
        <DrawRoundRect id="6"/><DrawLine id="7" align="0"/>)");
    {
        Canvas c(40, 20);
        EXPECT_EQ(Draw(c, L"@1"), 0);
        EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));  // no edge with width 0
        EXPECT_EQ(c.At(39, 19), RGB(0, 0, 255));
    }
    {
        Canvas c(40, 20);
        Draw(c, L"@2");
        for (POINT p : {POINT{0, 0}, POINT{2, 10}, POINT{39, 19}, POINT{37, 17}}) EXPECT_EQ(c.At(p.x, p.y), RGB(255, 0, 0));
        EXPECT_EQ(c.At(3, 3), RGB(0, 0, 255));  // the edge stays inside
        EXPECT_EQ(c.At(36, 16), RGB(0, 0, 255));
    }
    {
        Canvas c(40, 30);
        Draw(c, L"@3");
        EXPECT_EQ(c.At(9, 9), kWhite);
        EXPECT_EQ(c.At(10, 10), RGB(0, 0, 255));
        EXPECT_EQ(c.At(29, 19), RGB(0, 0, 255));
        EXPECT_EQ(c.At(30, 20), kWhite);
    }
    {
        // Lines in (0, 0, 100, 20): bottom edge to (99, 19), down the middle at 49; the end
        // point stays undrawn.
        Canvas c(100, 20);
        Draw(c, L"@4");
        EXPECT_EQ(c.At(0, 19), RGB(0, 0, 0));
        EXPECT_EQ(c.At(98, 19), RGB(0, 0, 0));
        EXPECT_EQ(c.At(99, 19), kWhite);
        EXPECT_EQ(c.At(50, 18), kWhite);
        Canvas d(100, 20);
        Draw(d, L"@5");
        EXPECT_EQ(d.At(49, 0), RGB(0, 0, 0));
        EXPECT_EQ(d.At(49, 18), RGB(0, 0, 0));
        EXPECT_EQ(d.At(49, 19), kWhite);
        EXPECT_EQ(d.At(50, 5), kWhite);
    }
    {
        // A rounded rectangle without attributes and a line without colour show nothing.
        Canvas c(40, 20);
        EXPECT_EQ(Draw(c, L"@6|@7"), 0);
        EXPECT_TRUE(c.Blank());
    }
}

TEST_F(PaneWorksDraw, NineGridStretchesEdgesAndCentreOnly) {
    WriteSkin(R"(<DrawImage id="1" image="@1" align="0" edge="3"/><DrawImage id="2" image="@1"/>
        <DrawImage id="3" image="@1" align="0" edge="40,40,40,40"/><DrawImage id="4" image="@1" align="0"/>)");
    {
        Canvas c(100, 24);
        Draw(c, L"@1");
        struct Case {
            int x, y;
            DWORD expect;
        } cases[] = {{0, 0, kCorner},   {2, 2, kCorner},  {99, 23, kCorner}, {97, 21, kCorner}, {0, 23, kCorner},
                     {99, 0, kCorner},  {3, 0, kEdge},    {96, 2, kEdge},    {0, 3, kEdge},     {2, 20, kEdge},
                     {99, 12, kEdge},   {50, 22, kEdge},  {3, 3, kCentre},   {50, 12, kCentre}, {96, 20, kCentre}};
        for (const Case& k : cases) EXPECT_EQ(c.At(k.x, k.y), Ref(k.expect)) << k.x << "," << k.y;
    }
    {
        // Centred once at 30 x 30: columns 35..64, rows -3..26 (cut at the rectangle).
        Canvas c(100, 24);
        Draw(c, L"@2");
        EXPECT_EQ(c.At(34, 12), kWhite);
        EXPECT_EQ(c.At(65, 12), kWhite);
        EXPECT_EQ(c.At(35, 0), Ref(kEdge));  // picture row 3 of the left edge
        EXPECT_EQ(c.At(35, 23), Ref(kEdge));
        EXPECT_EQ(c.At(38, 0), Ref(kCentre));
        EXPECT_EQ(c.At(64, 12), Ref(kEdge));
    }
    {
        // Edges wider than the picture and the rectangle draw what fits.
        Canvas c(20, 10);
        Draw(c, L"@3");
        EXPECT_EQ(c.At(0, 0), Ref(kCorner));
        Canvas d(60, 40);
        Draw(d, L"@4");  // no edges: one stretched piece
        EXPECT_EQ(d.At(30, 20), Ref(kCentre));
        EXPECT_EQ(d.At(0, 0), Ref(kCorner));
    }
}

TEST_F(PaneWorksDraw, StripPartsButtonFacesAndGreyPictures) {
    WriteSkin(R"(<DrawImage id="1" image="@2" part="2" align="0"/><DrawImage id="2" image="@2" part="9" align="0"/>
        <DrawImage id="3" image="@2" part="1" align="0" blankedge="1"/>
        <DrawButton id="4" image="@2"/><DrawButton id="5" image="@3"/>
        <DrawImage id="6" image="@5" align="0"/><DrawImage id="7" image="@6" align="0"/>)");
    {
        Canvas c(20, 20);
        Draw(c, L"@1");
        EXPECT_EQ(c.At(0, 0), Ref(kParts[2]));
        EXPECT_EQ(c.At(19, 19), Ref(kParts[2]));
        Canvas d(50, 10);
        Draw(d, L"@2");  // beyond the strip: the whole picture
        EXPECT_EQ(d.At(0, 5), Ref(kParts[0]));
        EXPECT_EQ(d.At(49, 5), Ref(kParts[4]));
    }
    struct Case {
        const wchar_t* list;
        int state;
        int part;
    } cases[] = {{L"@4", 0x100, 0}, {L"@4", 0x108, 1}, {L"@4", 0x110, 2}, {L"@4", 0x104, 4},
                 {L"@4", 0x900, 3}, {L"@5", 0x900, 0}, {L"@5", 0x104, 3}};
    for (const Case& k : cases) {
        // A disabled face is the grey look of its part.
        const int red = (kParts[k.part] >> 16) & 0xFF, g = static_cast<int>(0.30 * red) * 3 / 4 + 64;
        const COLORREF expect = (k.state & 0x4) ? RGB(g, g, g) : Ref(kParts[k.part]);
        Canvas c(30, 20);
        Draw(c, k.list, k.state);
        EXPECT_EQ(c.At(15, 10), expect) << k.state;
        EXPECT_EQ(c.At(0, 0), expect) << k.state;
    }
    {
        // Grey: each channel becomes g * 3 / 4 + 64 of the picture's colour (200, 100, 50).
        const int g = static_cast<int>(0.30 * 200 + 0.59 * 100 + 0.11 * 50) * 3 / 4 + 64;
        Canvas c(10, 10);
        Draw(c, L"@6", 0x104);
        EXPECT_EQ(c.At(5, 5), RGB(g, g, g));
        Canvas d(10, 10);
        Draw(d, L"@6", -1);  // every state, not disabled
        EXPECT_EQ(d.At(5, 5), RGB(200, 100, 50));
        Canvas e(10, 10);
        Draw(e, L"@7");  // a picture that is not there draws nothing
        EXPECT_TRUE(e.Blank());
    }
}

TEST_F(PaneWorksDraw, TextsCutWithAnEllipsisAndGreyWhenDisabled) {
    WriteSkin(R"(<DrawText id="1" color="@3"/><DrawText id="2" color="@3" format="DT_VCENTER|DT_SINGLELINE"/>
        <DrawText id="3" color="@1" bkcolor="@2"/>)");
    const wchar_t* longText = L"A text far too long for forty pixels";
    Canvas cut(40, 20), plain(40, 20);
    Draw(cut, L"@1", 0x100, longText);
    Draw(plain, L"@2", 0x100, longText);
    bool differ = false, inked = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            differ = differ || cut.At(x, y) != plain.At(x, y);
            inked = inked || cut.At(x, y) != kWhite;
        }
    EXPECT_TRUE(inked);
    EXPECT_TRUE(differ);  // the ellipsis took the place of the cut letters
    auto set = NewDrawSet();
    {
        CMarkup doc;
        doc.SetDoc(L"<DrawText/>");
        doc.FindElem();
        auto text = std::make_shared<CUIDrawText>();
        text->InitFromXml(doc, nullptr);
        set->Add(text);
    }
    EXPECT_FALSE(set->HasCutText());
    set->Draw(cut.dc(), RECT{0, 0, 40, 20}, 0x100, longText, 0);
    EXPECT_TRUE(set->HasCutText());
    set->Draw(cut.dc(), RECT{0, 0, 40, 20}, 0x100, L"A", 0);
    EXPECT_FALSE(set->HasCutText());

    // Disabled: RGB(192, 192, 192) whatever the colour (smoothed edges lie between it and white).
    Canvas grey(80, 20);
    Draw(grey, L"@1", 0x104, L"Grey");
    int darkest = 255;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            const COLORREF p = grey.At(x, y);
            ASSERT_EQ(GetRValue(p), GetGValue(p));
            ASSERT_EQ(GetGValue(p), GetBValue(p));
            darkest = std::min<int>(darkest, GetRValue(p));
        }
    EXPECT_EQ(darkest, 192);
    // A background colour fills behind the text.
    Canvas bk(80, 20);
    Draw(bk, L"@3", 0x100, L"x");
    bool blue = false;
    for (int x = 0; x < 80; ++x) blue = blue || bk.At(x, 10) == RGB(0, 0, 255);
    EXPECT_TRUE(blue);
}

TEST_F(PaneWorksDraw, StateMasksPickTheMembersThatDraw) {
    WriteSkin(R"(<DrawRect id="1" fillcolor="@1" state="DRAWSTATE_NORMAL"/>
        <DrawRect id="2" fillcolor="@2" state="DRAWSTATE_HOT|DRAWSTATE_PUSHED"/>
        <DrawRect id="3" fillcolor="@1" state="0x11C"/><DrawRect id="4" fillcolor="@2"/>)");
    struct Case {
        const wchar_t* list;
        int state;
        COLORREF expect;
    } cases[] = {{L"@1|@2", 0x100, RGB(255, 0, 0)}, {L"@1|@2", 0x18, RGB(0, 0, 255)}, {L"@1|@2", 0x1, kWhite},
                 {L"@3", 0x1, kWhite},              {L"@3", 0x8, RGB(255, 0, 0)},  {L"@1|@4", 0x100, RGB(0, 0, 255)}};
    for (const Case& k : cases) {
        Canvas c(10, 10);
        Draw(c, k.list, k.state);
        EXPECT_EQ(c.At(5, 5), k.expect) << pwtest::U(k.list) << " " << k.state;
    }
    // A member that does not paint in every state makes the set depend on it.
    auto dependent = NewDrawSet(), plain = NewDrawSet();
    EXPECT_FALSE(dependent->IsStateDependent());
    dependent->Add(IUIDraw::NewUIDraw(L"DrawRect"));
    EXPECT_FALSE(dependent->IsStateDependent());
    dependent->Add(IUIDraw::NewUIDraw(L"DrawBackground"));
    EXPECT_TRUE(dependent->IsStateDependent());
    plain->Add(IUIDraw::NewUIDraw(L"drawtext"));
    EXPECT_FALSE(plain->HasAnimation());
    EXPECT_EQ(plain->DrawNextFrame(nullptr, nullptr, RECT{0, 0, 10, 10}, nullptr), 500);
}

TEST_F(PaneWorksDraw, ThemedAndClassicPiecesBothDraw) {
    WriteSkin(R"(<DrawBackground id="1"/><DrawPart id="2"/><DrawButton id="3"/><DrawButton id="4" type="2"/>)");
    for (const char* theme : {"0", "1"}) {
        setenv("VEMO_NO_THEME", theme, 1);
        for (const wchar_t* list : {L"@1", L"@3", L"@4"}) {
            Canvas c(60, 20);
            Draw(c, list, 0x100);
            EXPECT_FALSE(c.Blank()) << theme << " " << pwtest::U(list);
        }
        // The arrow sits 10 pixels from the right, black or grey when disabled.
        Canvas a(60, 20), d(60, 20);
        Draw(a, L"@2", 0x100);
        Draw(d, L"@2", 0x104);
        EXPECT_EQ(a.At(50, 9), RGB(0, 0, 0));
        EXPECT_EQ(d.At(50, 9), RGB(187, 187, 187));
        EXPECT_EQ(a.At(30, 9), kWhite);
    }
}

TEST_F(PaneWorksDraw, MeasuringASet) {
    WriteSkin(R"(<DrawImage id="1" image="@4" margin="2,0,2,0"/><DrawText id="2"/><DrawRect id="3" fillcolor="@1"/>
        <DrawImage id="4" image="@6"/>)");
    RECT r{5, 5, 5, 5};
    EXPECT_TRUE(m_factory->MeasureSkinItem(L"@1|@2", nullptr, &r, -1, L"Measured", 0, 0));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_GE(r.right, 44);
    EXPECT_GE(r.bottom, 16);
    RECT untouched{1, 2, 3, 4};
    EXPECT_EQ(m_factory->DrawSkinItem(L" ", nullptr, untouched, 0, L"", 0, 0), -1);
    EXPECT_FALSE(m_factory->MeasureSkinItem(L"", nullptr, &untouched, -1, L"", 0, 0));
    EXPECT_EQ(untouched.right, 3);
    // Shapes and a picture that is not there measure nothing.
    RECT none{1, 2, 3, 4};
    EXPECT_FALSE(m_factory->MeasureSkinItem(L"@3|@4", nullptr, &none, -1, L"", 0, 0));
    EXPECT_EQ(none.right, 0);
}

TEST_F(PaneWorksDraw, KindsByNameInAnyCase) {
    LogCapture log;
    for (const wchar_t* name : {L"drawtext", L"DRAWTEXT", L"DrawGif", L"drawroundrect"})
        EXPECT_TRUE(IUIDraw::NewUIDraw(name)) << U(name);
    for (const wchar_t* name : {L"DrawCombox", L"DrawScrollbar", L"Draw"}) EXPECT_FALSE(IUIDraw::NewUIDraw(name));
    const auto lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "3 UIDraw new DrawCombox failed");
}

TEST_F(PaneWorksDraw, TheHostWritesWhatItDrew) {
    WriteSkin(R"(<DrawImage id="1" image="@1" align="0" edge="3"/><DrawRect id="2" fillcolor="@1" state="DRAWSTATE_HOT"/>
        <DrawButton id="3"/><DrawImage id="4" image="@4" margin="2,0,2,0"/><DrawText id="5"/>)");
    const std::string skin = m_skin.string(), png = (dir.path() / "out.png").string();
    int rc = -1, w = 0;
    EXPECT_EQ(RunTool("host-paneworks-render", {"--skin", skin, "--draw", "@1", "--size", "100x24", png}, &rc), "result 0\n");
    EXPECT_EQ(rc, 0);
    std::vector<COLORREF> pixels = ReadPng(png, &w);
    ASSERT_EQ(pixels.size(), 2400u);
    EXPECT_EQ(pixels[0], Ref(kCorner));
    EXPECT_EQ(pixels[12 * w + 50], Ref(kCentre));
    EXPECT_EQ(pixels[12 * w + 99], Ref(kEdge));
    // Named state flags, the default size, and a member that does not paint in that state.
    EXPECT_EQ(RunTool("host-paneworks-render", {"--skin", skin, "--draw", "@2", "--state", "DRAWSTATE_HOT|0x100", png}, &rc), "result 0\n");
    pixels = ReadPng(png, &w);
    ASSERT_EQ(pixels.size(), 200u * 40u);
    EXPECT_EQ(pixels[20 * w + 100], RGB(255, 0, 0));
    RunTool("host-paneworks-render", {"--skin", skin, "--draw", "@2", "--state", "DRAWSTATE_NORMAL", png}, &rc);
    EXPECT_EQ(ReadPng(png, &w)[20 * 200 + 100], kWhite);
    // The classic face of a push button draws too.
    RunTool("host-paneworks-render", {"--skin", skin, "--draw", "@3", "--no-theme", "--size", "60x20", png}, &rc);
    EXPECT_EQ(rc, 0);
    pixels = ReadPng(png, &w);
    EXPECT_EQ(pixels[0], RGB(0, 0, 0));  // the classic face's black outline
    // Measuring, a blank list and bad arguments.
    const std::string m = RunTool("host-paneworks-render", {"--skin", skin, "--draw", "@4|@5", "--text", "Wide", "--measure"}, &rc);
    EXPECT_EQ(m.rfind("measure 0,0,", 0), 0u) << m;
    EXPECT_EQ(RunTool("host-paneworks-render", {"--skin", skin, "--draw", "@2", "--measure"}, &rc), "result 0\n");
    EXPECT_EQ(RunTool("host-paneworks-render", {"--skin", skin, "--draw", " ", png}, &rc), "result -1\n");
    EXPECT_EQ(rc, 1);
    RunTool("host-paneworks-render", {"--skin", skin, "--draw", "@1", "--size", "0x5", png}, &rc);
    EXPECT_EQ(rc, 2);
    RunTool("host-paneworks-render", {"--skin", skin, png}, &rc);
    EXPECT_EQ(rc, 2);
}

TEST_F(PaneWorksDraw, BuiltInSetsOfControlsWithoutADrawList) {
    setenv("VEMO_NO_THEME", "1", 1);
    CUIResMgr mgr;
    {
        // The drop-down list: opaque white inside a one-pixel edge of grey 160.
        Canvas c(40, 20);
        mgr.GetDefaultDrawSet(5)->Draw(c.dc(), c.all(), 0x100, L"", 0);
        EXPECT_EQ(c.At(0, 0), RGB(160, 160, 160));
        EXPECT_EQ(c.At(39, 19), RGB(160, 160, 160));
        EXPECT_EQ(c.At(20, 10), kWhite);
    }
    {
        // A list item: filled and written in white when hot, plain text otherwise.
        Canvas hot(60, 20), plain(60, 20);
        mgr.GetDefaultDrawSet(4)->Draw(hot.dc(), hot.all(), 0x108, L"Item", 0);
        mgr.GetDefaultDrawSet(4)->Draw(plain.dc(), plain.all(), 0x100, L"Item", 0);
        EXPECT_EQ(hot.At(2, 2), RGB(51, 153, 255));
        EXPECT_EQ(plain.At(2, 2), kWhite);
        bool whiteInk = false, darkInk = false;
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 20; ++y) {
                whiteInk = whiteInk || hot.At(x, y) == kWhite;
                darkInk = darkInk || GetRValue(plain.At(x, y)) < 128;
            }
        EXPECT_TRUE(whiteInk);
        EXPECT_TRUE(darkInk);
    }
    {
        // A push button and a check box: the classic faces, the check box's 16 pixels at the left.
        Canvas button(60, 20), check(60, 20);
        mgr.GetDefaultDrawSet(0)->Draw(button.dc(), button.all(), 0x100, L"OK", 0);
        mgr.GetDefaultDrawSet(2)->Draw(check.dc(), check.all(), 0x100, L"", 0);
        EXPECT_EQ(button.At(0, 0), RGB(0, 0, 0));
        EXPECT_NE(button.At(59, 10), kWhite);
        bool boxInk = false, rightInk = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x) (x < 16 ? boxInk : rightInk) |= check.At(x, y) != kWhite;
        EXPECT_TRUE(boxInk);
        EXPECT_FALSE(rightInk);
    }
    EXPECT_TRUE(mgr.GetDefaultDrawSet(3)->IsStateDependent());
    EXPECT_EQ(mgr.GetDefaultDrawSet(6)->Draws().size(), 1u);
    EXPECT_FALSE(mgr.GetDefaultDrawSet(7));
}

TEST_F(PaneWorksDraw, GifsDrawTheirFrameAndOnlyTheFirstIsAnimated) {
    fs::copy_file(Fixtures() / "anim.gif", dir.path() / "anim.gif");
    fs::copy_file(Fixtures() / "strip.gif", dir.path() / "strip.gif");
    WriteSkin("");
    vemo::test::WriteFile(m_skin, "<Root><ResourcePack><Pack id=\"1\" respath=\"" + dir.str() + R"(" restype="0">
        <GifImage id="1" val="anim.gif"/><GifImage id="2" val="strip.gif"/><GifImage id="3" val="missing.gif"/>
        </Pack></ResourcePack><DrawObjects><DrawGif id="1" gifimage="@1"/><DrawGif id="2" gifimage="@2"/>
        <DrawGif id="3" gifimage="@3"/></DrawObjects></Root>)");
    CUIResMgr mgr;
    ASSERT_TRUE(mgr.InitFromXMlFile(W(m_skin.string()), nullptr));
    Canvas c(40, 40);
    auto set = NewDrawSet();
    set->Add(mgr.GetDrawObject(1));
    set->Add(mgr.GetDrawObject(2));
    EXPECT_TRUE(set->HasAnimation());
    set->Draw(c.dc(), RECT{12, 12, 28, 28}, 0x100, L"", 0);  // the 16x16 frame fills the rectangle
    EXPECT_NE(c.At(12, 12), kWhite);
    EXPECT_NE(c.At(27, 27), kWhite);
    EXPECT_EQ(c.At(10, 10), kWhite);  // the clipping keeps the big GIF one pixel around the rectangle
    // The first GIF steps (frames waiting 100, 50 and 20 ms: each step answers the wait of the
    // frame after it); the second never does.
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
    UINT cursor = 0;
    EXPECT_EQ(set->DrawNextFrame(window, nullptr, RECT{0, 0, 16, 16}, &cursor), 50);
    EXPECT_EQ(cursor, 1u);
    EXPECT_EQ(set->DrawNextFrame(window, nullptr, RECT{0, 0, 16, 16}, &cursor), 20);
    EXPECT_EQ(cursor, 2u);
    // A GIF that is not there measures FALSE and draws nothing.
    RECT r{0, 0, 5, 5};
    EXPECT_TRUE(mgr.GetDrawObject(1)->Measure(nullptr, &r, -1, L"", 0));
    EXPECT_FALSE(mgr.GetDrawObject(3)->Measure(nullptr, &r, -1, L"", 0));
    Canvas e(20, 20);
    mgr.GetDrawObject(3)->Draw(e.dc(), e.all(), 0x100, L"", 0);
    EXPECT_TRUE(e.Blank());
}
