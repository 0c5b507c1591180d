// The factory and the process-wide skin cache, and the test host's output for fixture skins.

#include <gtest/gtest.h>

#include <fstream>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/UIConfig.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "Platform/Window/Window.h"

using namespace Oru;
using namespace pwtest;
namespace fs = std::filesystem;

namespace {

using OrderDraw = RecordingDraw;

// The title is kept so that a test can tell which skin source a window was built from. CloneWindow
// copies the whole object, so a clone carries the same id and title as its original and differs
// only in address.
struct TitledWindow : FakeWindowBase {
    int id = -1;
    std::wstring title;
    int GetID() override { return id; }
    void InitFromXml(CMarkup& doc, CUIResMgr* mgr) override {
        ParseAttrInt(&id, L"id", doc, mgr);
        title = doc.GetAttrib(L"title");
    }
    std::shared_ptr<IUIWindow> CloneWindow() override { return std::make_shared<TitledWindow>(*this); }
};

class PaneWorksFactory : public ::testing::Test {
protected:
    void SetUp() override {
        // Both registrations come before any skin is loaded, because the loader needs them to
        // build the "DrawRect" and "Window" elements of the file written below.
        RegisterDrawKind(L"DrawRect", &RecordingDraw::Make);
        RegisterWindowMaker([] { return std::shared_ptr<IUIWindow>(std::make_shared<TitledWindow>()); });
        m_skin = dir.path() / "skin.xml";
        // The pack's respath is the temporary folder itself, so "bg.png" of image 4 is looked up
        // beside the skin file. Image 3 names a system icon and needs no file.
        vemo::test::WriteFile(m_skin, "<Root><ResourcePack><P id=\"1\" respath=\"" + dir.str() + R"(">
            <String id="1" val="file"/>
            <Color id="2" val="128,1,2,3"/><Image id="3" val="sys:IDI_WARNING"/><Image id="4" val="bg.png"/></P></ResourcePack>
            <DrawObjects><DrawRect id="5"/><DrawRect id="7"/></DrawObjects>
            <Windows><Window id="1" title="from file"/></Windows></Root>)");
        fs::copy_file(Fixtures() / "bg.png", dir.path() / "bg.png");
    }
    void TearDown() override {
        // The registrations live outside the fixture object, so null is handed in for both to keep
        // this test's makers from reaching the next one.
        RegisterDrawKind(L"DrawRect", nullptr);
        RegisterWindowMaker(nullptr);
    }
    std::wstring Skin() const { return W(m_skin.string()); }
    vemo::test::TempDir dir;
    fs::path m_skin;
};

// A null window and a window of another type both give "(none)", since dynamic_cast of a null
// pointer is null. A failed creation therefore shows up as a readable mismatch, not as a crash.
std::wstring Title(const std::shared_ptr<IUIWindow>& w) {
    auto* t = dynamic_cast<TitledWindow*>(w.get());
    return t ? t->title : L"(none)";
}

}  // namespace

TEST_F(PaneWorksFactory, FactoriesShareOneConfigurationAndItsSkins) {
    // The configuration exists only while a factory does: it is null here, shared by the two
    // factories below, and null again once both are reset.
    EXPECT_EQ(CUIConfig::Current(), nullptr);
    auto a = IUIFactory::NewUIFactory(0);
    auto b = IUIFactory::NewUIFactory(7);
    EXPECT_NE(a, b);
    a->SetSkinFile(Skin().c_str());
    b->SetSkinFile(Skin().c_str());
    EXPECT_EQ(std::wstring(a->GetStringText(1, 0)), L"file");
    // This compares two pointers, not two texts: equal addresses mean that both factories read the
    // same loaded resource.
    EXPECT_EQ(a->GetStringText(1, 0), b->GetStringText(1, 0));  // one load
    // The text "128,1,2,3" is alpha, red, green, blue: 128 is 0x80, which gives 0x80010203.
    // GetColorRef drops the alpha and keeps RGB(1, 2, 3).
    EXPECT_EQ(a->GetColorArgb(2, 0), 0x80010203u);
    EXPECT_EQ(a->GetColorRef(2, 0), RGB(1, 2, 3));
    // An unknown colour id gives 0, which is also the value of a fully transparent black, so a
    // caller can't tell the two apart by the result.
    EXPECT_EQ(a->GetColorArgb(99, 0), 0u);
    EXPECT_EQ(a->GetStringText(99, 0), nullptr);
    EXPECT_TRUE(a->GetImageIcon(3, 0));
    // A system icon has no picture file behind it, so it yields an icon but no data block.
    EXPECT_EQ(a->GetImageData(3, 0), nullptr);
    // Each call gives the caller a block of its own.
    HGLOBAL d1 = a->GetImageData(4, 0);
    HGLOBAL d2 = a->GetImageData(4, 0);
    ASSERT_TRUE(d1 && d2);
    EXPECT_NE(d1, d2);
    // The blocks belong to the caller, who has to free each of them.
    GlobalFree(d1);
    GlobalFree(d2);

    // The cached manager is remembered to show that dropping one of two factories leaves the skin
    // loaded; only the last one takes the configuration with it.
    const auto loaded = CUIConfig::Current()->CachedResMgr(Skin());
    a.reset();
    EXPECT_EQ(CUIConfig::Current()->CachedResMgr(Skin()), loaded);
    b.reset();
    EXPECT_EQ(CUIConfig::Current(), nullptr);

    // Names differing in letter case are two entries.
    auto c = IUIFactory::NewUIFactory(0);
    const std::wstring upper = W((dir.path() / "SKIN.xml").string());
    fs::copy_file(m_skin, dir.path() / "SKIN.xml");
    c->SetSkinFile(upper.c_str());
    EXPECT_TRUE(c->GetStringText(1, 0));
    c->SetSkinFile(Skin().c_str());
    EXPECT_TRUE(c->GetStringText(1, 0));
    // Both files have the same content, so the managers can differ only because the cache key
    // keeps the letter case of the path.
    EXPECT_NE(CUIConfig::Current()->CachedResMgr(upper), CUIConfig::Current()->CachedResMgr(Skin()));
}

TEST_F(PaneWorksFactory, AMissingFileIsTriedOnceUntilUnload) {
    auto f = IUIFactory::NewUIFactory(0);
    const std::wstring missing = W((dir.path() / "missing.xml").string());
    f->SetSkinFile(missing.c_str());
    LogCapture log;
    EXPECT_EQ(f->GetStringText(1, 0), nullptr);
    EXPECT_EQ(f->GetFont(1, 0), nullptr);
    // The call returns 0 although nothing is drawn: the item text names an object, even if it
    // can't be found. The result -1 is kept for a text that names none.
    EXPECT_EQ(f->DrawSkinItem(L"@5", nullptr, RECT{}, 0, L"", 0, 0), 0);
    // Three requests leave one log line: the first one tries the load, and the failure is
    // remembered for the other two.
    EXPECT_EQ(log.Take().size(), 1u);
    // Written meanwhile, the file is only read after an unload.
    fs::copy_file(m_skin, dir.path() / "missing.xml");
    EXPECT_EQ(f->GetStringText(1, 0), nullptr);
    // Unloading forgets the remembered failure but not the file name, so the next getter loads the
    // file without another SetSkinFile.
    f->UnloadSkins();
    EXPECT_EQ(std::wstring(f->GetStringText(1, 0)), L"file");
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PaneWorksFactory, ASkinTextOnlyServesWindows) {
    auto f = IUIFactory::NewUIFactory(0);
    f->SetSkinFile(Skin().c_str());
    // The text has a string 1 of its own, "text", so a getter that wrongly looked into the text
    // skin would not return "file".
    f->SetSkinText(L"key", LR"(<Root><ResourcePack><P id="1"><String id="1" val="text"/></P></ResourcePack>
        <Windows><Window id="1" title="from text"/></Windows></Root>)");
    struct Cb : IUINotifyEventCallback {} first, second;
    auto w = f->CreateUIWindow(1, &first, FALSE);
    EXPECT_EQ(Title(w), L"from text");
    EXPECT_EQ(std::wstring(f->GetStringText(1, 0)), L"file");
    // A later text under the same key is not read while the key is cached.
    f->SetSkinText(L"key", L"<Root><Windows><Window id=\"1\" title=\"other\"/></Windows></Root>");
    // With FALSE the window built earlier is handed out again, and its callback is replaced by the
    // one of the latest call.
    auto again = f->CreateUIWindow(1, &second, FALSE);
    EXPECT_EQ(again, w);
    EXPECT_EQ(dynamic_cast<ISkinWindow*>(w.get())->GetNotifyCallback(), &second);
    // With TRUE the caller gets a separate window. Its title still comes from the first text,
    // since the key stays cached.
    auto fresh = f->CreateUIWindow(1, &first, TRUE);
    EXPECT_NE(fresh, w);
    EXPECT_EQ(Title(fresh), L"from text");
    EXPECT_FALSE(f->CreateUIWindow(42, nullptr, FALSE));
    // A key with an empty text still takes the text path; no key takes the file.
    f->SetSkinText(L"empty", nullptr);
    // The file does have a window 1, so a null result shows that a set key keeps the lookup away
    // from the file.
    EXPECT_FALSE(f->CreateUIWindow(1, nullptr, FALSE));
    f->SetSkinText(nullptr, nullptr);
    EXPECT_EQ(Title(f->CreateUIWindow(1, nullptr, FALSE)), L"from file");
}

TEST_F(PaneWorksFactory, DrawListsDrawInOrderAndOutliveAnUnload) {
    auto f = IUIFactory::NewUIFactory(0);
    f->SetSkinFile(Skin().c_str());
    // The list of drawn ids is shared by the recording objects and outlives a test, so it is
    // cleared before counting.
    OrderDraw::Drawn().clear();
    EXPECT_EQ(f->DrawSkinItem(L"@5|@7", nullptr, RECT{0, 0, 5, 5}, 8, L"x", 0, 0), 0);
    // Blanks around a name are ignored, and the unknown @9 is skipped without failing the call.
    // Together with the call before, the record reads 5, 7, 5.
    EXPECT_EQ(f->DrawSkinItem(L" @5 | @9 ", nullptr, RECT{}, 8, L"x", 0, 0), 0);
    EXPECT_EQ(OrderDraw::Drawn(), (std::vector<int>{5, 7, 5}));
    EXPECT_EQ(f->DrawSkinItem(L"   ", nullptr, RECT{}, 8, L"x", 0, 0), -1);
    EXPECT_EQ(f->DrawSkinItem(nullptr, nullptr, RECT{}, 8, L"x", 0, 0), -1);
    // The set's extent starts at the origin: the member measured 1..71 across, 1..5 down.
    RECT r = {1, 1, 1, 5};
    EXPECT_TRUE(f->MeasureSkinItem(L"@7", nullptr, &r, 0, L"", 0, 0));
    EXPECT_EQ(r.left, 0);
    // The member's 1..71 by 1..5 is moved to the origin: 71 - 1 = 70 across and 5 - 1 = 4 down.
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(r.bottom, 4);
    RECT untouched = {1, 2, 3, 4};
    // With no item to measure the call returns false and leaves the caller's rectangle as it was.
    EXPECT_FALSE(f->MeasureSkinItem(L"", nullptr, &untouched, 0, L"", 0, 0));
    EXPECT_EQ(untouched.right, 3);

    f->UnloadSkins();
    // The file no longer has any draw objects. That 5 and 7 are still drawn shows that the list
    // parsed earlier holds on to its objects and is not resolved anew.
    vemo::test::WriteFile(m_skin, "<Root/>");
    OrderDraw::Drawn().clear();
    f->DrawSkinItem(L"@5|@7", nullptr, RECT{}, 8, L"x", 0, 0);
    EXPECT_EQ(OrderDraw::Drawn(), (std::vector<int>{5, 7}));
}

TEST_F(PaneWorksFactory, TheRegisteredMessages) {
    EXPECT_NE(WM_DUI_EVENT_NOTIFY, 0u);
    // Windows gives the same number for the same registered name within a session, so registering
    // the name again is a way to check it.
    EXPECT_EQ(WM_DUI_EVENT_NOTIFY, RegisterWindowMessageW(L"WM_DUI_EVENT_NOTIFY"));
    EXPECT_EQ(WM_DUI_PLAYGIF_NOTIFY, RegisterWindowMessageW(L"WM_DUI_PLAYGIF_NOTIFY"));
    EXPECT_EQ(UIMessages().endPopWnd, RegisterWindowMessageW(L"WM_END_POP_WND"));
    EXPECT_NE(UIMessages().closeDlgWnd, UIMessages().relayoutWnd);
}

TEST_F(PaneWorksFactory, SkinNamesResolveBelowTheProgramFolder) {
    // The folder and the name are joined without a separator, so GetExeFolder has to end in one.
    EXPECT_EQ(CUIConfig::ResolveSkinFile(L"QRVUIDes.xml"), GetExeFolder() + L"QRVUIDes.xml");
    EXPECT_EQ(CUIConfig::ResolveSkinFile(L"skins\\a.xml"), GetExeFolder() + L"skins\\a.xml");
    // A path with a drive or a leading slash counts as absolute and is returned unchanged.
    EXPECT_EQ(CUIConfig::ResolveSkinFile(L"C:\\skins\\a.xml"), L"C:\\skins\\a.xml");
    EXPECT_EQ(CUIConfig::ResolveSkinFile(L"/opt/a.xml"), L"/opt/a.xml");
}

// ---- the test host ---------------------------------------------------------------------------

namespace {

// Places the fixture skins and pack files on drive C of the test's root.
void PlaceFixtures() {
    // The folder "drive_c" under the test root is what the skin dump sees as drive C. Existing
    // files are overwritten because more than one test places the same set.
    const fs::path base = vemo::test::Root() / "drive_c" / "PaneWorks";
    fs::create_directories(base / "skin");
    for (const char* f : {"bg.png", "anim.gif", "broken.gif", "strip.gif"})
        fs::copy_file(Fixtures() / f, base / "skin" / f, fs::copy_options::overwrite_existing);
    fs::copy_file(Fixtures() / "pack.zip", base / "skin.zip", fs::copy_options::overwrite_existing);
    for (const char* f : {"full.xml", "gb2312.xml"})
        fs::copy_file(Fixtures() / ".." / "skins" / f, base / f, fs::copy_options::overwrite_existing);
}

std::string Expected(const char* name) { return vemo::test::ReadFile(Fixtures() / ".." / "skins" / name); }

}  // namespace

TEST(PaneWorksSkinDump, GoldenOutputsOfFixtureSkins) {
    PlaceFixtures();
    int rc = -1;
    EXPECT_EQ(RunDump({"C:\\PaneWorks\\full.xml", "--log"}, &rc), Expected("full.expected"));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(RunDump({"C:\\PaneWorks\\gb2312.xml"}, &rc), Expected("gb2312.expected"));
    // The same content read as a skin text under a key.
    EXPECT_EQ(RunDump({"C:\\PaneWorks\\gb2312.xml", "--text", "gb"}, &rc), Expected("gb2312.expected"));
}

TEST(PaneWorksSkinDump, GettersAndValues) {
    PlaceFixtures();
    int rc = -1;
    // The output follows the order of the options. String 9 does not exist and prints null. Colour
    // 2 is printed as ARGB and then as COLORREF, where red is the lowest byte: 0xFF3399FF becomes
    // 0xFF9933.
    EXPECT_EQ(RunDump({"C:\\PaneWorks\\full.xml", "--string", "1", "--string", "9", "--color", "2", "--gif", "1",
                       "--gif", "2", "--image", "2", "--image", "3"},
                      &rc),
              "\"文献\\r\\n管理\"\nnull\n0xFF3399FF 0xFF9933\n"
              "frames=3 waits=50,20,100\nframes=0 waits=500\n0x0 bpp=0 icon=1\n"
              // A picture gives an icon made from it too (GetImageIcon).
              "400x100 bpp=32 icon=1\npart 0 0,0,100,100\npart 1 100,0,200,100\npart 2 200,0,300,100\n"
              "part 3 300,0,400,100\n");
    // Whether a font handle comes with the record is the platform's matter.
    EXPECT_EQ(RunDump({"C:\\PaneWorks\\full.xml", "--font", "1"}, &rc).rfind(
                  "face=Arial height=-16 weight=700 italic=0 underline=1 strike=0 handle=", 0),
              0u);
    EXPECT_EQ(rc, 0);
    // The top is 20 and h=20 puts the bottom at 40. The left edge is 110 + 90 = 200, with 110
    // being the right edge given for both --prev and --union, and w=60 puts the right edge at 260.
    EXPECT_EQ(RunDump({"--pos", "t=pt,h=20,l=br+90,w=60", "--parent", "10,20,310,220", "--prev", "10,20,110,50",
                       "--union", "10,20,110,50", "--content", "0,0,40,16"},
                      &rc),
              "200,20,260,40\n");
    EXPECT_EQ(RunDump({"--pos", "l:", "--log"}, &rc), "parse failed\nlog 3 DUIPosition 位置 l: 解析错误\n");
    // The exit code is 1 for a value that fails to parse and 2 for a wrong command line, be it an
    // unknown option or no argument.
    EXPECT_EQ(rc, 1);
    // Constant names are accepted in lower case, and values print as signed 32-bit numbers, so
    // 0x80000000 comes out as -2147483648. A colour name without alpha is opaque.
    EXPECT_EQ(RunDump({"--const", "idc_hand", "--const", "0x80000000", "--color-text", "red"}, &rc),
              "32649\n-2147483648\n0xFFFF0000\n");
    RunDump({"--bogus"}, &rc);
    EXPECT_EQ(rc, 2);
    RunDump({}, &rc);
    EXPECT_EQ(rc, 2);
    // A missing skin: its load is logged once, resources are null.
    EXPECT_EQ(RunDump({"C:\\PaneWorks\\none.xml", "--string", "1", "--string", "2", "--log"}, &rc),
              "null\nnull\nlog 3 DUIResMgr load  failed C:\\PaneWorks\\none.xml\n");
}
