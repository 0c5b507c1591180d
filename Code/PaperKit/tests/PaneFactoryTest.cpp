// The library's factories: independent panes over one skin factory that is handed the skin
// description once, the web panes not built giving no pane, and panes dropped without
// ever having made a window.
#include <gtest/gtest.h>

#include "Code/PaperKit/UIFactoryHolder.h"
#include "Header/PaperKit/PaperKit.h"
#include "Header/Switchboard/ISwitchboard.h"

TEST(PaneFactories, IndependentPanesShareOneSkinFactoryAndTheCommentViewMakesNoWindow) {
    ISwitchboard::Initialize(-1);
    {
        auto a = ICitationPreview::NewObj(), b = ICitationPreview::NewObj();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        auto f = IFilePropertyView::NewObj(), g = IFilePropertyView::NewObj();
        ASSERT_TRUE(f && g);
        EXPECT_NE(f.get(), g.get());
        EXPECT_EQ(paperkit::CUIFactoryHolder::Instance().GetUIFactory(),
                  paperkit::CUIFactoryHolder::Instance().GetUIFactory());
        EXPECT_EQ(paperkit::CUIFactoryHolder::SkinLoadsForTests(), 1);
        EXPECT_TRUE(ITrelWnd::NewObj());
        auto reply = IReplyView::NewObj();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Create(nullptr), nullptr);
        const RECT none{0, 0, 10, 10};
        EXPECT_EQ(reply->Move(&none), 0);
        EXPECT_TRUE(IAssemblyWnd::NewObj());
        auto p = ILiterPushPropWnd::NewObj(), q = ILiterPushPropWnd::NewObj();
        ASSERT_TRUE(p && q);
        EXPECT_NE(p.get(), q.get());
        EXPECT_FALSE(p->Show(TRUE));
        // Dropped without Create: no window is touched (the preview's slots on no window do
        // nothing either).
        EXPECT_FALSE(a->Show(TRUE));
        const RECT r{0, 0, 10, 10};
        EXPECT_FALSE(a->Move(&r));
    }
    // The holder's assembly members, written and read under its lock.
    paperkit::CUIFactoryHolder::SAssemblyConfig config;
    config.iniText = L"<x/>";
    config.hideIds = {L"a", L"b"};
    paperkit::CUIFactoryHolder::Instance().SetAssemblyIni(config);
    EXPECT_EQ(paperkit::CUIFactoryHolder::Instance().AssemblyConfig().hideIds.size(), 2u);
    if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
    ISwitchboard::Uninitialize();
}
