// Controls and containers without a window: a fixture tree laid out by the drawing host,
// draw states, showing and hiding, the id map of a window state, scrolling and painting a
// scrolled container, and the control type registry.

#include <gtest/gtest.h>

#include "Code/PaneWorks/CheckItems.h"
#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/CtrlScrollbar.h"
#include "Code/PaneWorks/CtrlRegistry.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"

using namespace Oru;
using namespace pwtest;

namespace {

std::string WidgetSkin() { return (Fixtures().parent_path() / "skins" / "widgets.xml").string(); }

// A copy of a widget template of the fixture skin, attached to a window state of its own.
struct Tree {
    std::shared_ptr<CUIResMgr> mgr = std::make_shared<CUIResMgr>();
    std::shared_ptr<CUIWndInfo> wnd = CUIObjPool<CUIWndInfo>::Create();
    std::shared_ptr<CCtrlUnit> root;
    explicit Tree(int widget, RECT parent = {0, 0, 200, 100}) {
        mgr->InitFromXMlFile(W(WidgetSkin()), nullptr);
        auto tmpl = std::dynamic_pointer_cast<CCtrlUnit>(mgr->GetWidgetTemplate(widget));
        if (!tmpl) return;
        tmpl->Clone(root, wnd);
        root->AttachWindow(wnd);
        root->Layout(parent, RECT{0, 0, 0, 0}, RECT{0, 0, 0, 0});
    }
    ~Tree() {
        if (root) root->DetachWindow();
        wnd->Clear();
    }
    CCtrlContainer* Box(int id) {
        std::shared_ptr<ICtrlUnit> c;
        if (auto* box = dynamic_cast<CCtrlContainer*>(root.get())) box->FindChild(c, id, FALSE);
        return dynamic_cast<CCtrlContainer*>(c.get());
    }
};

std::string Rect(CCtrlUnit& c, int kind = 0) {
    RECT r{};
    c.GetRect(&r, kind);
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

TEST(PaneWorksCtrls, TheHostLaysOutAFixtureTreeOnce) {
    int rc = -1;
    const std::string out = RunTool("host-paneworks-render", {"--skin", WidgetSkin(), "--widget", "100", "--size", "200x100",
                                                         "--layout"},
                                    &rc);
    EXPECT_EQ(rc, 0);
    // "repeat" 3 gives three clones with one id, -1 none; "@50" clones its template; a
    // hidden child takes no place; a container whose content is larger than its view gets
    // the bars it allows, leaving a 16 x 16 corner when both show. Each changed control
    // reports its new rectangle exactly once over two passes. A bar's parts are its track,
    // its two square arrows and a thumb of at least 16 px (clipped by a bar shorter than 48).
    EXPECT_EQ(out,
              "ctrl 100 CtrlContainer 0,0,200,100 visible=1\n"
              "ctrl 101 CtrlUnit 4,4,34,14 visible=1\n"
              "ctrl 102 CtrlUnit 4,16,34,26 visible=1\n"
              "ctrl 102 CtrlUnit 4,28,34,38 visible=1\n"
              "ctrl 102 CtrlUnit 4,40,34,50 visible=1\n"
              "ctrl 50 CtrlUnit 4,50,24,60 visible=1\n"
              "ctrl 103 CtrlUnit 0,0,0,0 visible=0\n"
              "ctrl 110 CtrlContainer 44,4,84,44 visible=1\n"
              "ctrl 111 CtrlUnit 44,4,104,34 visible=1\n"
              "ctrl 112 CtrlUnit 44,34,104,64 visible=1\n"
              "ctrl -1 CtrlScrollbar 44,28,68,44 visible=1\n"
              "ctrl 0 CtrlUnit 44,28,68,44 visible=1\n"
              "ctrl 1 CtrlUnit 44,28,60,44 visible=1\n"
              "ctrl 2 CtrlUnit 52,28,68,44 visible=1\n"
              "ctrl 3 CtrlUnit 60,28,76,44 visible=1\n"
              "ctrl -1 CtrlScrollbar 68,4,84,28 visible=1\n"
              "ctrl 0 CtrlUnit 68,4,84,28 visible=1\n"
              "ctrl 1 CtrlUnit 68,4,84,20 visible=1\n"
              "ctrl 2 CtrlUnit 68,12,84,28 visible=1\n"
              "ctrl 3 CtrlUnit 68,20,84,36 visible=1\n"
              "ctrl 120 CtrlContainer 94,4,134,44 visible=1\n"
              "ctrl 121 CtrlUnit 94,4,114,44 visible=1\n"
              "ctrl 111 CtrlUnit 94,44,114,54 visible=1\n"
              "ctrl -1 CtrlScrollbar 118,4,134,44 visible=1\n"
              "ctrl 0 CtrlUnit 118,4,134,44 visible=1\n"
              "ctrl 1 CtrlUnit 118,4,134,20 visible=1\n"
              "ctrl 2 CtrlUnit 118,28,134,44 visible=1\n"
              "ctrl 3 CtrlUnit 118,20,134,36 visible=1\n"
              "ctrl 111 CtrlUnit 4,74,14,84 visible=1\n"
              "event UIEVENT_RECT_CHANGED 100\n"
              "event UIEVENT_RECT_CHANGED 101\n"
              "event UIEVENT_RECT_CHANGED 102\n"
              "event UIEVENT_RECT_CHANGED 102\n"
              "event UIEVENT_RECT_CHANGED 102\n"
              "event UIEVENT_RECT_CHANGED 50\n");

    EXPECT_EQ(RunTool("host-paneworks-render", {"--skin", WidgetSkin(), "--widget", "999", "--layout"}, &rc), "result -1\n");
    EXPECT_EQ(rc, 1);
    RunTool("host-paneworks-render", {"--skin", WidgetSkin(), "--widget", "x1", "--layout"}, &rc);
    EXPECT_EQ(rc, 2);
}

TEST(PaneWorksCtrls, FindingAndRemovingChildren) {
    Tree t(100);
    ASSERT_TRUE(t.root);
    auto* box = dynamic_cast<CCtrlContainer*>(t.root.get());
    std::shared_ptr<ICtrlUnit> found;
    // Depth first: the 111 inside container 110 comes before the later direct child.
    box->FindChild(found, 111, FALSE);
    ASSERT_TRUE(found);
    EXPECT_EQ(Rect(*std::dynamic_pointer_cast<CCtrlUnit>(found)), "44,4,104,34");
    box->FindChild(found, 111, TRUE);
    EXPECT_EQ(Rect(*std::dynamic_pointer_cast<CCtrlUnit>(found)), "4,74,14,84");
    EXPECT_EQ(found->GetIndex(), 8);
    box->GetChildAt(found, 9);
    EXPECT_FALSE(found);
    box->GetChildAt(found, -1);
    EXPECT_FALSE(found);

    // A removed subtree leaves the window's id map and its roles.
    std::shared_ptr<CCtrlUnit> ctrl;
    ASSERT_TRUE(t.wnd->FindCtrl(112, ctrl));
    ctrl->SetFocus();
    EXPECT_EQ(t.wnd->focusCtrl, ctrl);
    std::shared_ptr<ICtrlUnit> sub;
    box->FindChild(sub, 110, TRUE);
    EXPECT_TRUE(box->RemoveChild(sub));
    EXPECT_FALSE(box->RemoveChild(sub));
    EXPECT_FALSE(t.wnd->FindCtrl(112, ctrl));
    EXPECT_FALSE(t.wnd->focusCtrl);
    EXPECT_TRUE(box->RemoveChildById(102));
    EXPECT_FALSE(box->RemoveChildById(102));
    EXPECT_EQ(box->GetChildCount(0), 5);
    EXPECT_FALSE(t.wnd->FindCtrl(102, ctrl));
    EXPECT_TRUE(t.wnd->FindCtrl(101, ctrl));
    EXPECT_TRUE(box->RemoveAllChildren());
    EXPECT_FALSE(t.wnd->FindCtrl(101, ctrl));
    EXPECT_TRUE(t.wnd->FindCtrl(100, ctrl));

    // Widgets from templates: a new id, or the template's id and a name.
    box->AddWidget(found, 77, 50);
    ASSERT_TRUE(found);
    EXPECT_TRUE(t.wnd->FindCtrl(77, ctrl));
    box->InsertWidgetNamed(found, L"first", 50, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetID(), 50);
    EXPECT_EQ(found->GetIndex(), 0);
    box->AddWidget(found, 78, 4040);
    EXPECT_FALSE(found);
    EXPECT_FALSE(box->AddChild(nullptr));
}

TEST(PaneWorksCtrls, DrawStatesShowAndState) {
    auto c = CUIObjPool<CCtrlUnit>::Create();
    EXPECT_STREQ(c->GetText(), L"");
    c->SetStateMask(DRAWSTATE_FOCUSED | DRAWSTATE_CHECKED);
    struct {
        int state;
        BOOL enabled, focused;
        int parent, expected;
    } cases[] = {
        {1, TRUE, FALSE, -1, DRAWSTATE_FOCUSED | DRAWSTATE_CHECKED | DRAWSTATE_NORMAL},
        {2, TRUE, FALSE, DRAWSTATE_HOT, DRAWSTATE_HOT},
        {3, TRUE, TRUE, 0, DRAWSTATE_FOCUSED | DRAWSTATE_HOT | DRAWSTATE_PUSHED},
        {0, TRUE, FALSE, -1, DRAWSTATE_NORMAL},
        {5, TRUE, FALSE, 0x1234, 0x1234},
        {1, FALSE, TRUE, -1, DRAWSTATE_DISABLED},
    };
    for (const auto& k : cases) {
        c->Enable(k.enabled);
        c->SetState(k.state);
        if (k.focused)
            c->SetFocus();
        else
            c->KillFocus();
        EXPECT_EQ(c->ComputeDrawState(k.parent), k.expected) << k.state;
    }
    c->Enable(TRUE);
    c->SetState(1);
    EXPECT_FALSE(c->Show(TRUE, FALSE, FALSE));
    EXPECT_FALSE(c->Show(2, FALSE, FALSE));
    EXPECT_TRUE(c->Show(FALSE, FALSE, FALSE));
    EXPECT_FALSE(c->Show(FALSE, FALSE, FALSE));
    EXPECT_FALSE(c->IsVisible());
    EXPECT_FALSE(c->SetPos(L"l:"));
    EXPECT_TRUE(c->SetPos(L"l=1,t=2,w=3,h=4"));
    EXPECT_EQ(c->GetPosition()->CalcRect({0, 0, 9, 9}, {}, {}, {}).right, 4);

    // A state change invalidates only when the draw set depends on the state.
    Tree t(100);
    std::shared_ptr<CCtrlUnit> unit;
    ASSERT_TRUE(t.wnd->FindCtrl(101, unit));
    t.wnd->dirty = {0, 0, 0, 0};
    EXPECT_TRUE(unit->SetState(2));
    EXPECT_FALSE(unit->SetState(2));
    EXPECT_TRUE(IsRectEmpty(&t.wnd->dirty));
    unit->Invalidate(FALSE);
    EXPECT_EQ(t.wnd->dirty.right, 34);

    // A fixed height keeps the top; the layout cache answers unchanged inputs.
    unit->SetHeight(5);
    EXPECT_EQ(Rect(*unit), "4,4,34,9");
    unit->MarkLayoutDirty(TRUE);
    EXPECT_EQ(unit->Layout({4, 4, 196, 96}, {4, 4, 196, 4}, {}).bottom, 9);
}

TEST(PaneWorksCtrls, ScrolledPaintingKeepsChildrenInPlaceAndClipped) {
    Tree t(110, {0, 0, 200, 100});
    auto* box = dynamic_cast<CCtrlContainer*>(t.root.get());
    ASSERT_TRUE(box && box->VerticalBar() && box->HorizontalBar());
    Canvas plain(200, 100), scrolled(200, 100);
    box->Paint(plain.dc(), -1);
    box->VerticalBar()->SetPos(10);
    box->HorizontalBar()->SetPos(3);
    EXPECT_EQ(Rect(*box), "40,0,80,40");
    EXPECT_EQ(Rect(*box->Children()[1], 1), "37,20,97,50");
    box->Paint(scrolled.dc(), -1);
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
    EXPECT_EQ(plain.At(50, 20), red);
    EXPECT_EQ(scrolled.At(50, 19), red);
    EXPECT_EQ(scrolled.At(50, 20), blue);
    // The view (40, 0, 64, 24) shows the unscrolled picture moved by the bar positions.
    for (int y = 0; y < 14; ++y)
        for (int x = 40; x < 61; ++x) ASSERT_EQ(scrolled.At(x, y), plain.At(x + 3, y + 10)) << x << "," << y;
    // Nothing of the children outside the container.
    for (COLORREF c : {plain.At(90, 10), scrolled.At(90, 10), plain.At(50, 50), scrolled.At(50, 50), scrolled.At(39, 5)})
        EXPECT_EQ(c, white);

    // Scrolling to a child puts it at four tenths of the view from its start, clamped.
    box->ScrollToChildAt(1);
    EXPECT_EQ(box->VerticalBar()->GetPos(), 14);
    EXPECT_EQ(box->HorizontalBar()->GetPos(), 24);
    box->ScrollToChild(111);
    EXPECT_EQ(box->VerticalBar()->GetPos(), 0);
    box->ScrollToChildAt(1);
    box->ScrollToChildAt(2);
    EXPECT_EQ(box->VerticalBar()->GetPos(), 14);
}

TEST(PaneWorksCtrls, TheRegistryMakesTheEngineKindsFromTheirPools) {
    RegisterEngineControls();
    auto& reg = CCtrlRegistry::Instance();
    const int made = CUIObjPool<CCtrlContainer>::TotalMade();
    auto box = reg.Create(L"CtrlContainer");
    ASSERT_TRUE(std::dynamic_pointer_cast<CCtrlContainer>(box));
    EXPECT_GE(CUIObjPool<CCtrlContainer>::TotalMade(), std::max(made, 1));
    auto unit = reg.Create(L"CtrlUnit");
    ASSERT_TRUE(unit);
    EXPECT_FALSE(std::dynamic_pointer_cast<CCtrlContainer>(unit));
    for (const wchar_t* name : {L"ctrlunit", L"", L"CtrlUnit ", L"Nothing", L"ctrlbutton"})
        EXPECT_FALSE(reg.Create(name)) << U(name);
    // A button from its pool, in its reset state, reachable as a check item.
    auto button = std::dynamic_pointer_cast<CCtrlButton>(reg.Create(L"CtrlButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetCheck(), 0);
    EXPECT_EQ(button->GetGroupID(), -1);
    EXPECT_EQ(button->GetMode(), 0);
    EXPECT_FALSE(button->IsDefault());
    for (const wchar_t* name : {L"CtrlCheckUnit", L"CtrlCheckContainer", L"CtrlContainerEx"})
        EXPECT_TRUE(std::dynamic_pointer_cast<ICtrlCheckItem>(reg.Create(name)) ||
                    std::dynamic_pointer_cast<ICtrlContainerEx>(reg.Create(name)))
            << U(name);
    EXPECT_FALSE(reg.Register(L"CtrlUnit", [] { return std::shared_ptr<CCtrlUnit>(); }));
    EXPECT_TRUE(reg.Create(L"CtrlUnit"));
    // Hosts reach the container interface from the unit.
    std::shared_ptr<ICtrlUnit> asUnit = box;
    EXPECT_TRUE(std::dynamic_pointer_cast<ICtrlContainer>(asUnit));

    // A container back from its pool has the defaults again.
    auto* raw = static_cast<CCtrlContainer*>(box.get());
    raw->SetMargin(1, 2, 3, 4);
    raw->SetLineSize(3);
    raw->AddCtrl(CUIObjPool<CCtrlUnit>::Create());
    raw->PoolReset();
    EXPECT_EQ(raw->GetChildCount(0), 0);
    EXPECT_EQ(raw->GetLineSize(), 20);
    EXPECT_EQ(raw->GetMargin().bottom, 0);

    LogCapture log;
    CUIResMgr mgr;
    mgr.InitFromXMlFile(W(WidgetSkin()), nullptr);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"0 DUIResMgr Unknown Type ctrlunit",
                                                    "0 DUIResMgr Unknown Type CtrlNothing"}));
}
