// Attribute readers: each value kind by a table of attribute texts.

#include <gtest/gtest.h>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"

using namespace Oru;
using namespace pwtest;

namespace {

// A document positioned on one element with attribute a="text".
struct Element {
    CMarkup doc;
    explicit Element(const std::wstring& text) {
        doc.SetDoc(L"<E/>");
        doc.FindElem();
        doc.SetAttrib(L"a", text);
    }
};

struct PlainDraw : IUIDraw {
    int id;
    explicit PlainDraw(int i) : id(i) {}
    std::wstring KindName() const override { return L"D"; }
    int GetID() const override { return id; }
    void InitFromXml(CMarkup&, CUIResMgr*) override {}
    int Draw(HDC, const RECT&, int, const wchar_t*, int) override { return 0; }
    BOOL Measure(HDC, RECT*, int, const wchar_t*, int) override { return FALSE; }
};

std::shared_ptr<CUIResMgr> SkinWithResources() {
    auto mgr = std::make_shared<CUIResMgr>();
    mgr->InitFromDOC(LR"(<Root><ResourcePack><P id="1"><Color id="4" val="blue"/><String id="2" val="x | y|z"/>
        <Font id="3" val="h:20"/><Image id="5" val="a.png#2"/><GifImage id="6" val="a.gif"/></P></ResourcePack></Root>)",
                     nullptr);
    return mgr;
}

}  // namespace

TEST(PaneWorksAttrs, NumbersIntegersFlagsBooleansRealsAndRectangles) {
    struct {
        const wchar_t* text;
        BOOL given;
        int value;
    } ints[] = {{L" 42 ", TRUE, 42}, {L"", FALSE, 99}, {L"  ", FALSE, 99}, {L"-7", TRUE, -7}, {L"3.9", TRUE, 3},
                {L"12ab", TRUE, 12}, {L"ab", TRUE, 0}, {L"99999999999", TRUE, 2147483647}};
    for (const auto& c : ints) {
        Element e(c.text);
        int v = 99;
        EXPECT_EQ(ParseAttrInt(&v, L"a", e.doc, nullptr), c.given);
        EXPECT_EQ(v, c.value) << U(c.text);
    }
    LogCapture log;
    struct {
        const wchar_t* text;
        BOOL given;
        int value;
    } numbers[] = {{L"0X1F", TRUE, 31},       {L"0x1f", TRUE, 31},      {L"0X", TRUE, 0},
                   {L"0X7FFFFFFF", TRUE, 2147483647},                    {L"0xFFFFFFFF", TRUE, -1},
                   {L"0x80000000", TRUE, static_cast<int>(0x80000000u)}, {L"0x1FFFFFFFF", TRUE, -1},
                   {L"dt_top", TRUE, 0},      {L" DT_BOTTOM ", TRUE, 8}, {L"idc_hand", TRUE, 32649},
                   {L"FOO", TRUE, -1},        {L"+5", TRUE, 5},          {L"_5", TRUE, 0},
                   {L"12", TRUE, 12},         {L"", FALSE, 99}};
    for (const auto& c : numbers) {
        Element e(c.text);
        int v = 99;
        EXPECT_EQ(ParseAttrNumber(&v, L"a", e.doc, nullptr), c.given);
        EXPECT_EQ(v, c.value) << U(c.text);
    }
    // An unknown name keeps its value of -1 and is logged.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"1 DUIResMgr Unknown Name FOO"});

    struct {
        const wchar_t* text;
        BOOL given;
        UINT value;
    } flags[] = {{L"DRAWSTATE_HOT|DRAWSTATE_PUSHED", TRUE, 0x18},
                 {L"UIEVENT_COMMAND|UIEVENT_RECT_CHANGED", TRUE, 0x3000000},
                 {L"1||2", TRUE, 3},
                 {L"1| |2", FALSE, 1},
                 {L"1|", TRUE, 1},
                 {L"drawstate_hot | 0x100", TRUE, 0x108},
                 {L"DRAWSTATE_HOTT", TRUE, 0xFFFFFFFF},
                 {L"", FALSE, 77}};
    for (const auto& c : flags) {
        Element e(c.text);
        UINT v = 77;
        EXPECT_EQ(ParseAttrFlags(&v, L"a", e.doc, nullptr), c.given);
        EXPECT_EQ(v, c.value) << U(c.text);
    }
    EXPECT_EQ(log.Take(), std::vector<std::string>{"1 DUIResMgr Unknown Name DRAWSTATE_HOTT"});

    struct {
        const wchar_t* text;
        BOOL given;
        BOOL value;
    } bools[] = {{L"0", TRUE, FALSE},  {L" FALSE ", TRUE, FALSE}, {L"False", TRUE, FALSE}, {L"1", TRUE, TRUE},
                 {L"no", TRUE, TRUE}, {L"00", TRUE, TRUE},      {L"", FALSE, 5}};
    for (const auto& c : bools) {
        Element e(c.text);
        BOOL v = 5;
        EXPECT_EQ(ParseAttrBool(&v, L"a", e.doc, nullptr), c.given);
        EXPECT_EQ(v, c.value) << U(c.text);
    }

    struct {
        const wchar_t* text;
        double value;
    } reals[] = {{L"1.5", 1.5}, {L" -2e1x", -20.0}, {L"abc", 0.0}};
    for (const auto& c : reals) {
        Element e(c.text);
        double v = 9;
        EXPECT_TRUE(ParseAttrReal(&v, L"a", e.doc, nullptr));
        EXPECT_DOUBLE_EQ(v, c.value);
    }

    struct {
        const wchar_t* text;
        RECT value;
    } rects[] = {{L"5", {5, 5, 5, 5}},           {L"1,2,3,4,5", {1, 2, 3, 4}}, {L"1,2", {1, 2, 30, 40}},
                 {L"1, 2,,3", {1, 2, 3, 40}},    {L",,,", {10, 20, 30, 40}}};
    for (const auto& c : rects) {
        Element e(c.text);
        RECT r = {10, 20, 30, 40};
        EXPECT_TRUE(ParseAttrRect(&r, L"a", e.doc, nullptr));
        EXPECT_EQ(r.left, c.value.left);
        EXPECT_EQ(r.top, c.value.top);
        EXPECT_EQ(r.right, c.value.right);
        EXPECT_EQ(r.bottom, c.value.bottom) << U(c.text);
    }
}

TEST(PaneWorksAttrs, ResourceReferencesAndValues) {
    auto mgr = SkinWithResources();
    std::shared_ptr<CResColor> color;
    {
        Element e(L" @4 ");
        EXPECT_TRUE(ParseAttrColor(&color, L"a", e.doc, mgr.get()));
        EXPECT_EQ(color, mgr->GetColorRes(4));
    }
    {
        Element e(L"@40");
        EXPECT_TRUE(ParseAttrColor(&color, L"a", e.doc, mgr.get()));
        EXPECT_FALSE(color);
    }
    {
        Element e(L"#80FF0000");
        EXPECT_TRUE(ParseAttrColor(&color, L"a", e.doc, mgr.get()));
        ASSERT_TRUE(color);
        EXPECT_EQ(color->GetArgb(), 0x80FF0000u);
        EXPECT_EQ(color->GetID(), -1);
    }
    {
        Element e(L"  ");
        EXPECT_FALSE(ParseAttrColor(&color, L"a", e.doc, mgr.get()));
        EXPECT_TRUE(color);
    }
    std::shared_ptr<CResFont> font;
    Element f(L"@3");
    EXPECT_TRUE(ParseAttrFont(&font, L"a", f.doc, mgr.get()));
    EXPECT_EQ(font->GetLogFont().lfHeight, -20);
    std::shared_ptr<CResImage> image;
    Element i(L"b.png#3");
    EXPECT_TRUE(ParseAttrImage(&image, L"a", i.doc, mgr.get()));
    EXPECT_EQ(image->GetStripCount(), 3u);
    EXPECT_EQ(image->GetImageData(), nullptr);  // no pack to read from
    Element i5(L"@5");
    EXPECT_TRUE(ParseAttrImage(&image, L"a", i5.doc, mgr.get()));
    EXPECT_EQ(image, mgr->GetImageRes(5));
    std::shared_ptr<CResGifImage> gif;
    Element g(L"@6");
    EXPECT_TRUE(ParseAttrGifImage(&gif, L"a", g.doc, mgr.get()));
    EXPECT_EQ(gif, mgr->GetGifRes(6));
    std::shared_ptr<CResString> text;
    Element s(L"a\\r\\nb");
    EXPECT_TRUE(ParseAttrString(&text, L"a", s.doc, mgr.get()));
    EXPECT_EQ(text->Text(), L"a\r\nb");
}

TEST(PaneWorksAttrs, StringAndDrawLists) {
    auto mgr = SkinWithResources();
    auto texts = [](const std::vector<std::shared_ptr<CResString>>& list) {
        std::vector<std::wstring> out;
        for (const auto& s : list) out.push_back(s->Text());
        return out;
    };
    std::vector<std::shared_ptr<CResString>> list;
    Element plain(L"one|  two  |three||");
    EXPECT_TRUE(ParseAttrStringList(&list, L"a", plain.doc, mgr.get()));
    EXPECT_EQ(texts(list), (std::vector<std::wstring>{L"one", L"two", L"three"}));
    Element ref(L"@2");
    EXPECT_TRUE(ParseAttrStringList(&list, L"a", ref.doc, mgr.get()));
    EXPECT_EQ(texts(list), (std::vector<std::wstring>{L"x", L"y", L"z"}));
    Element missing(L"@20");
    EXPECT_TRUE(ParseAttrStringList(&list, L"a", missing.doc, mgr.get()));
    EXPECT_TRUE(list.empty());

    // Draw lists find draw objects by the id after each piece's first character.
    auto withDraws = std::make_shared<CUIResMgr>();
    RegisterDrawKind(L"D", [] { return std::shared_ptr<IUIDraw>(std::make_shared<PlainDraw>(-1)); });
    withDraws->InitFromDOC(L"<Root><DrawObjects><D id=\"5\" val=\"1\"/><D id=\"7\" val=\"1\"/><D id=\"2\" val=\"1\"/>"
                           L"</DrawObjects></Root>",
                           nullptr);
    RegisterDrawKind(L"D", nullptr);
    std::shared_ptr<CUIDrawSet> set;
    Element two(L"@5|@7");
    EXPECT_TRUE(ParseAttrDrawList(&set, L"a", two.doc, withDraws.get()));
    ASSERT_EQ(set->Draws().size(), 2u);
    EXPECT_EQ(set->Draws()[0], withDraws->GetDrawObject(5));
    EXPECT_EQ(set->Draws()[1], withDraws->GetDrawObject(7));
    Element bare(L"52|@9| @2 ");
    EXPECT_TRUE(ParseAttrDrawList(&set, L"a", bare.doc, withDraws.get()));
    ASSERT_EQ(set->Draws().size(), 2u);  // "52" reads as 2; 9 does not exist
    EXPECT_EQ(set->Draws()[0], withDraws->GetDrawObject(2));
    Element blank(L" ");
    EXPECT_FALSE(ParseAttrDrawList(&set, L"a", blank.doc, withDraws.get()));
}
