// The skin loader: sections, packs and resources, draw objects, widget templates and windows
// filed by id, with draw, control and window kinds of the tests' own.

#include <gtest/gtest.h>

#include <fstream>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/CtrlUnit.h"
#include "Code/PaneWorks/Position.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "Platform/Text/CodePage.h"

using namespace Oru;
using namespace pwtest;

namespace {

using FakeDraw = RecordingDraw;

// A control that keeps what it read, so that tests can look at it. The position is worked out at
// once against fixed rectangles, which turns an inherited or missing "pos" text into plain numbers
// to compare.
struct FakeCtrl : CCtrlUnit {
    std::wstring text;
    bool clone = false;
    RECT placed{};
    std::wstring TypeName() const override { return L"CtrlUnit"; }
    void ReadSkinElement(CMarkup& doc, CUIResMgr* mgr) override {
        ParseAttrInt(&m_id, L"id", doc, mgr);
        text = doc.GetAttrib(L"text");
        CUIPositionEx pos;
        ParseAttrPos(&pos, L"pos", doc, mgr);
        placed = pos.CalcRect({0, 0, 100, 100}, {0, 0, 0, 0}, {0, 0, 10, 10}, {0, 0, 0, 0});
    }
    // The fields are copied one by one into a new object, so changing the clone's text leaves the
    // template's alone. A field added to this type has to be copied here too.
    std::shared_ptr<ICtrlUnit> CloneCtrl() override {
        auto c = std::make_shared<FakeCtrl>();
        c->SetID(m_id);
        c->text = text;
        c->placed = placed;
        c->clone = true;
        return c;
    }
};

// A window that builds its children through the manager's NewWidget, as the loader expects of a
// window. CloneWindow copies the list of shared pointers, so a clone shares its child controls
// with the original.
struct FakeWindow : FakeWindowBase {
    int id = -1;
    std::wstring title;
    std::vector<std::shared_ptr<ICtrlUnit>> children;
    int GetID() override { return id; }
    void InitFromXml(CMarkup& doc, CUIResMgr* mgr) override {
        ParseAttrInt(&id, L"id", doc, mgr);
        title = doc.GetAttrib(L"title");
        // IntoElem and OutOfElem have to pair up: the loader goes on from the document's current
        // place, and would look for the next window among the children otherwise. NewWidget may
        // return null, and such children are left out.
        doc.IntoElem();
        while (doc.FindElem())
            if (auto c = mgr->NewWidget(doc)) children.push_back(c);
        doc.OutOfElem();
    }
    std::shared_ptr<IUIWindow> CloneWindow() override { return std::make_shared<FakeWindow>(*this); }
};

class PaneWorksLoader : public ::testing::Test {
protected:
    // The kinds have to be known before a skin is loaded, since names that are not registered are
    // skipped. TearDown hands in null for the same names to keep these makers from later tests.
    void SetUp() override {
        RegisterDrawKind(L"DrawRect", &RecordingDraw::Make);
        RegisterCtrlType(L"CtrlUnit", [] { return std::shared_ptr<ICtrlUnit>(std::make_shared<FakeCtrl>()); });
        RegisterWindowMaker([] { return std::shared_ptr<IUIWindow>(std::make_shared<FakeWindow>()); });
    }
    void TearDown() override {
        RegisterDrawKind(L"DrawRect", nullptr);
        RegisterCtrlType(L"CtrlUnit", nullptr);
        RegisterWindowMaker(nullptr);
    }
};

// The result of InitFromDOC is dropped, so a text that fails to load shows up as a manager with
// nothing in it.
std::shared_ptr<CUIResMgr> Load(const std::wstring& text, IUINotifyEventCallback* cb = nullptr) {
    auto mgr = std::make_shared<CUIResMgr>();
    mgr->InitFromDOC(text, cb);
    return mgr;
}

// Gives null both for an id without a control and for a control of another type. The plain pointer
// is good only while the manager holds the control.
FakeCtrl* Widget(CUIResMgr& mgr, int id) { return dynamic_cast<FakeCtrl*>(mgr.GetWidgetTemplate(id).get()); }

}  // namespace

TEST_F(PaneWorksLoader, SectionsAreReadOnceAndInOrder) {
    // The capture starts before the load, so that the messages checked at the end include those of
    // the loader.
    LogCapture log;
    auto mgr = Load(LR"(<Root>
        <Windows><Window id="9"/></Windows>
        <ResourcePack><Pack id="3" respath="p3"><Color id="1" val="red"/></Pack>
                      <Pack id="1" respath="p1" restype="1"><color id="1" val="blue"/><COLOR id="2" val="1,2,3,4"/>
                          <String id="1" val="a\r\nb"/><Font id="1" val="f:Arial,h:16"/><Image id="1" val="bg.png#4"/>
                          <GifImage id="1" val="a.gif"/><Sound id="5" val="x"/><Color id="2" val="255,0,255,0"/>
                          <Color id="3" val="#FF000000"><Color id="4" val="red"/></Color></Pack></ResourcePack>
        <DrawObjects><DrawRect id="5" fillcolor="@1"/><DrawRect id="5" fillcolor="@2"/>
                     <DrawRect id="6" val="1" fillcolor="@1"/><DrawCircle id="7"/></DrawObjects>
        <DrawObjects><DrawRect id="8"/></DrawObjects>
        <Widgets><CtrlUnit id="5" text="one"/> <CtrlNothing id="6"/> <ctrlunit id="7"/></Widgets>
    </Root>)");
    // "Windows" came before "ResourcePack": not read.
    EXPECT_TRUE(mgr->Windows().empty());
    // Packs are ordered by id, not by their place in the text: pack 3 is written first, yet pack 1
    // comes first here.
    ASSERT_EQ(mgr->Packs().size(), 2u);
    EXPECT_EQ(mgr->Packs().begin()->first, 1);
    EXPECT_EQ(mgr->Packs().at(1)->GetPackType(), 1);
    // Only pack 1 is searched; lower-case "color" files a colour; the later id wins.
    EXPECT_EQ(mgr->GetColorRes(1)->GetArgb(), 0xFF0000FFu);
    // Id 2 is given twice, first as "1,2,3,4" and then as "255,0,255,0". The later one stays:
    // alpha 255, green 255, hence 0xFF00FF00.
    EXPECT_EQ(mgr->GetColorRes(2)->GetArgb(), 0xFF00FF00u);
    EXPECT_TRUE(mgr->GetColorRes(3));
    EXPECT_FALSE(mgr->GetColorRes(4));  // deeper elements are not read
    // The raw literal holds backslashes and letters, while the expected text holds a real carriage
    // return and line feed, so the loader decodes the escapes.
    EXPECT_EQ(mgr->GetStringRes(L"@1")->Text(), L"a\r\nb");
    EXPECT_EQ(std::wstring(mgr->GetFontRes(1)->GetLogFont().lfFaceName), L"Arial");
    EXPECT_EQ(mgr->GetImageRes(1)->GetStripCount(), 4u);
    EXPECT_EQ(mgr->GetGifRes(1)->GetPath(), L"a.gif");
    // Three colours remain of the five elements: id 2 is counted once, and id 4 sits inside
    // another colour and is not filed.
    EXPECT_EQ(mgr->Packs().at(1)->Colors().size(), 3u);

    // Draw objects: the later id 5 wins; "val" files an object in its initial state.
    auto d5 = std::dynamic_pointer_cast<FakeDraw>(mgr->GetDrawObject(5));
    ASSERT_TRUE(d5);
    // The check is for the same object, not an equal colour: "@2" resolves to the resource that
    // the pack itself holds.
    EXPECT_EQ(d5->fill, mgr->GetColorRes(2));
    auto d6 = std::dynamic_pointer_cast<FakeDraw>(mgr->GetDrawObject(6));
    ASSERT_TRUE(d6);
    // The object exists and can be looked up, but its own attributes were not read, so "fillcolor"
    // had no effect.
    EXPECT_FALSE(d6->read);
    EXPECT_FALSE(mgr->GetDrawObject(7));
    EXPECT_FALSE(mgr->GetDrawObject(8));  // the second "DrawObjects"

    ASSERT_TRUE(Widget(*mgr, 5));
    EXPECT_EQ(Widget(*mgr, 5)->text, L"one");
    EXPECT_FALSE(mgr->GetWidgetTemplate(6));
    // Control type names are matched with their letter case, unlike the resource names, where
    // "color" and "COLOR" both work.
    EXPECT_FALSE(mgr->GetWidgetTemplate(7));

    // Messages come in document order, and only unknown kinds cause one. Skipped sections,
    // repeated ids and the nested colour pass silently.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"3 UIDraw new DrawCircle failed", "0 DUIResMgr Unknown Type CtrlNothing",
                                                    "0 DUIResMgr Unknown Type ctrlunit"}));
}

TEST_F(PaneWorksLoader, WidgetsClonesAndWindows) {
    auto mgr = Load(LR"(<Root>
        <Widgets><CtrlUnit id="5" text="template" pos="L:3"/><CtrlUnit text="no id"/></Widgets>
        <Windows>
          <Window id="2" title="first"><CtrlUnit id="@5" text="ignored"/><CtrlUnit id="@99"/>
                                      <CtrlUnit   id="7" pos="l=11,t=12,w=5,h=5"/><CtrlUnit id="8"/></Window>
          <Window id="2" title="second"/>
          <window title="no id"/>
          <Panel id="4"/>
        </Windows>
    </Root>)");
    // Two entries come out of five elements: the second window 2 replaces the first, "window" in
    // lower case is accepted and filed under -1 for want of an id, and "Panel" is not a window.
    ASSERT_EQ(mgr->Windows().size(), 2u);
    auto w2 = std::dynamic_pointer_cast<FakeWindow>(mgr->Windows().at(2));
    EXPECT_EQ(w2->title, L"second");
    EXPECT_TRUE(mgr->Windows().count(-1));
    EXPECT_FALSE(mgr->Windows().count(4));

    // Inside the first window: a clone of template 5 with its own text, nothing for @99, and
    // a control without "pos" that takes the previous control's position text.
    EXPECT_EQ(Widget(*mgr, 5)->text, L"template");
    // Controls built inside a window are filed by id next to the templates, and stay there even
    // though their window was replaced by the second one with id 2.
    FakeCtrl* seven = Widget(*mgr, 7);
    FakeCtrl* eight = Widget(*mgr, 8);
    ASSERT_TRUE(seven && eight);
    EXPECT_EQ(seven->placed.left, 11);
    EXPECT_EQ(eight->placed.left, 11);
    // Control 8 has no "pos" and takes "l=11,t=12,w=5,h=5" from control 7, so its bottom is 12 + 5
    // = 17.
    EXPECT_EQ(eight->placed.bottom, 17);
}

TEST_F(PaneWorksLoader, PositionTextsAreNotInheritedFromAnotherSkin) {
    auto first = Load(LR"(<Root><Widgets><CtrlUnit id="1" pos="L:40"/></Widgets></Root>)");
    auto second = Load(LR"(<Root><Widgets><CtrlUnit id="2"/></Widgets></Root>)");
    EXPECT_EQ(Widget(*first, 1)->placed.left, 40);
    // The skins are loaded one straight after the other. A position text remembered beyond its own
    // skin would put this control at 40 instead of 0.
    EXPECT_EQ(Widget(*second, 2)->placed.left, 0);
}

TEST_F(PaneWorksLoader, AWindowControlReplacesTheTemplateOfItsId) {
    auto mgr = Load(LR"(<Root><Widgets><CtrlUnit id="7" text="template"/></Widgets>
        <Windows><Window id="1"><CtrlUnit id="7" text="in window"/></Window></Windows></Root>)");
    // Widgets and window controls share one table, and the windows are read later, so the window's
    // control takes the place of the template.
    EXPECT_EQ(Widget(*mgr, 7)->text, L"in window");
}

TEST_F(PaneWorksLoader, GetWindowReadsTheFileAgainForAMissingId) {
    vemo::test::TempDir dir;
    const auto path = dir.path() / "skin.xml";
    vemo::test::WriteFile(path, R"(<Root><Windows><Window id="3" title="three"/></Windows></Root>)");
    CUIResMgr mgr;
    ASSERT_TRUE(mgr.InitFromXMlFile(W(path.string()), nullptr));
    struct Cb : IUINotifyEventCallback {} a, b;
    auto w = mgr.GetWindow(3, &a, FALSE);
    ASSERT_TRUE(w);
    // With FALSE the same window comes back, now with the callback of the later call. With TRUE a
    // copy is made that gets the callback passed for it.
    EXPECT_EQ(mgr.GetWindow(3, &b, FALSE), w);
    EXPECT_EQ(dynamic_cast<ISkinWindow*>(w.get())->GetNotifyCallback(), &b);
    auto copy = mgr.GetWindow(3, &a, TRUE);
    EXPECT_NE(copy, w);
    EXPECT_EQ(dynamic_cast<ISkinWindow*>(copy.get())->GetNotifyCallback(), &a);

    // A window that the file gained since the load is built on request; one it lacks is not.
    vemo::test::WriteFile(path, R"(<Root><Windows><Window id="3"/><Window id=" 4 " title="four"/></Windows></Root>)");
    // Id 4 is not among the windows loaded, so the file is read once more and the window is built
    // from it. The blanks in " 4 " don't keep it from matching.
    auto four = std::dynamic_pointer_cast<FakeWindow>(mgr.GetWindow(4, nullptr, FALSE));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->title, L"four");
    LogCapture log;
    EXPECT_FALSE(mgr.GetWindow(5, nullptr, FALSE));
    // The file was read without trouble and merely has no window 5, so there is a null result but
    // no message.
    EXPECT_TRUE(log.Take().empty());
    // A text skin has no file to read again.
    auto text = Load(L"<Root/>");
    EXPECT_FALSE(text->GetWindow(5, nullptr, FALSE));
    // A manager filled from a text has an empty file name. The second read fails on it, which is
    // why the line ends after the blank.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"3 DUIResMgr load  failed "}));
}

TEST_F(PaneWorksLoader, TheCallbackAddsResourcesBeforeTheRestIsBuilt) {
    // The arguments are id, value, kind and pack id. The first call files a font in pack 1; the
    // others are refused for pack -1, for pack 2, which the skin does not have, and for kind 5.
    // Colour 10 is added for the draw object to find.
    struct Adder : IUINotifyEventCallback {
        int calls = 0;
        BOOL results[4] = {};
        int OnLoadResource(IResManager* rm) override {
            ++calls;
            results[0] = rm->AddResource(9, L"h:30", 2, 1);
            results[1] = rm->AddResource(9, L"red", 0, -1);
            results[2] = rm->AddResource(9, L"red", 0, 2);
            results[3] = rm->AddResource(9, L"red", 5, 1);
            rm->AddResource(10, L"0,1,2,3", 0, 1);
            return 0;
        }
    } adder;
    auto mgr = Load(LR"(<Root><ResourcePack><P id="1"/></ResourcePack>
        <DrawObjects><DrawRect id="1" fillcolor="@10"/></DrawObjects></Root>)",
                    &adder);
    EXPECT_EQ(adder.calls, 1);
    EXPECT_TRUE(adder.results[0]);
    EXPECT_FALSE(adder.results[1]);
    EXPECT_FALSE(adder.results[2]);
    EXPECT_FALSE(adder.results[3]);
    // The value "h:30" becomes -30, since a negative height in LOGFONT means the character height
    // and not the cell height.
    EXPECT_EQ(mgr->GetFontRes(9)->GetLogFont().lfHeight, -30);
    auto d = std::dynamic_pointer_cast<FakeDraw>(mgr->GetDrawObject(1));
    ASSERT_TRUE(d && d->fill);
    // The skin text defines no colour 10, so a resolved "@10" proves that the callback ran after
    // the packs were read and before the draw objects were built.
    EXPECT_EQ(d->fill->GetArgb(), 0x00010203u);

    // Also without a "ResourcePack" section the callback runs once.
    Adder again;
    Load(L"<Root/>", &again);
    EXPECT_EQ(again.calls, 1);
}

TEST_F(PaneWorksLoader, BadSkinsLeaveAnEmptyManagerAndTheirLogLine) {
    vemo::test::TempDir dir;
    const auto noRoot = dir.path() / "noroot.xml";
    const auto broken = dir.path() / "broken.xml";
    const auto empty = dir.path() / "empty.xml";
    vemo::test::WriteFile(noRoot, "<Top><ResourcePack/></Top>");
    // ResourcePack is never closed, so parsing fails. The file before it is well-formed and fails
    // only because its top element is not "Root", which gives a different message.
    vemo::test::WriteFile(broken, "<Root><ResourcePack></Root>");
    vemo::test::WriteFile(empty, "");
    LogCapture log;
    struct {
        std::filesystem::path path;
        std::string line;
    } cases[] = {
        {noRoot, "3 DUIResMgr xml no root item " + noRoot.string()},
        {broken, "3 DUIResMgr load  failed " + broken.string()},
        {empty, "3 DUIResMgr load  failed " + empty.string()},
        {dir.path() / "missing.xml", "3 DUIResMgr load  failed " + (dir.path() / "missing.xml").string()},
    };
    for (const auto& c : cases) {
        CUIResMgr mgr;
        EXPECT_FALSE(mgr.InitFromXMlFile(W(c.path.string()), nullptr));
        EXPECT_TRUE(mgr.Packs().empty());
        EXPECT_FALSE(mgr.GetColorRes(1));
        // Take is compared with a list of one, so a failure that logged twice would be caught as
        // well.
        EXPECT_EQ(log.Take(), std::vector<std::string>{c.line});
    }
    CUIResMgr text;
    EXPECT_FALSE(text.InitFromDOC(L"<Root>", nullptr));
    EXPECT_FALSE(text.InitFromDOC(L"<Other/>", nullptr));
    // A text that can't be parsed has a message of its own, while a wrong top element is reported
    // as it is for files. Both lines end in a blank because there is no file name to show.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"3 DUIResMgr SetDoc  failed ", "3 DUIResMgr xml no root item "}));
}

TEST_F(PaneWorksLoader, AGb2312SkinIsConvertedBeforeParsing) {
    vemo::test::TempDir dir;
    const auto path = dir.path() / "gb.xml";
    const std::wstring text = L"<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><ResourcePack><P id=\"1\">"
                              L"<String id=\"1\" val=\"文献管理\"/><Font id=\"2\" val=\"f:宋体,h:14\"/>"
                              L"</P></ResourcePack></Root>";
    // The file is written as bytes of code page 936, matching its encoding declaration. Read as
    // any other encoding, the Chinese string and font name would not come out as checked below.
    vemo::test::WriteFile(path, vemo::text::ConvertToCodePage(text, 936));
    CUIResMgr mgr;
    ASSERT_TRUE(mgr.InitFromXMlFile(W(path.string()), nullptr));
    EXPECT_EQ(mgr.GetStringRes(1)->Text(), L"文献管理");
    EXPECT_EQ(std::wstring(mgr.GetFontRes(2)->GetLogFont().lfFaceName), L"宋体");
}

TEST_F(PaneWorksLoader, DefaultDrawSetsAndFont) {
    // Nothing is loaded into this manager: the defaults have to work without a skin.
    CUIResMgr mgr;
    auto s0 = mgr.GetDefaultDrawSet(0);
    EXPECT_TRUE(s0);
    // The set is made once and then handed out again, so both calls give the same object.
    EXPECT_EQ(mgr.GetDefaultDrawSet(0), s0);
    EXPECT_TRUE(mgr.GetDefaultDrawSet(-3));
    // Asked twice on purpose: a first failed lookup must not leave an entry that the second one
    // would return.
    EXPECT_FALSE(mgr.GetDefaultDrawSet(9));
    EXPECT_FALSE(mgr.GetDefaultDrawSet(9));
    auto font = mgr.GetDefaultFont();
    EXPECT_EQ(font, mgr.GetDefaultFont());
    // The default font comes from no pack and carries the id -1. It is kept like the draw sets, so
    // asking again gives the same object.
    EXPECT_EQ(font->GetID(), -1);
    EXPECT_EQ(font->GetLogFont().lfHeight, -12);
    EXPECT_EQ(std::wstring(font->GetLogFont().lfFaceName), L"微软雅黑");
}
