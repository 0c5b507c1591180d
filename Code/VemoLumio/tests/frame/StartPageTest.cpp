// The units' start page in the main window: after a local-use start, and whenever "学习单元" is
// chosen again, the right side shows the user's units and the links of the page (drawn, sized
// to the content area), over the real data server.
#include <gtest/gtest.h>

#include "Code/VemoLumio/Views/ViewVunPages.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Platform/Window/WindowFunctions.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;

namespace {

class StartPage : public MainWindow {
protected:
    View::CViewVunRoot* Shown() {
        auto* page = dynamic_cast<View::CViewVunRoot*>(view().ViewHost().CurrentView().get());
        return page && page->GetHwnd() && IsWindowVisible(page->GetHwnd()) ? page : nullptr;
    }
    // The page as drawn: its dark pixels (text and links).
    int Ink(View::CViewVunRoot* page) {
        const auto png = vemo::test::Root() / ("start" + std::to_string(++m_snaps) + ".png");
        RedrawWindow(page->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        if (!vemo::platform::gdi::SaveWindowSurfacePng(page->GetHwnd(), png.wstring())) return -1;
        return vemo::test::displayed::DarkPixels(png);
    }
    int m_snaps = 0;
};

TEST_F(StartPage, TheUnitsPageFillsTheRightSideAtStartAndWhenTheRootIsChosen) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"开题单元");
    Open();
    View::CViewVunRoot* page = Shown();
    ASSERT_NE(page, nullptr) << "nothing shown on the right";
    RECT host{}, shown{};
    GetClientRect(view().ViewHost().GetHWND(), &host);
    GetClientRect(page->GetHwnd(), &shown);
    EXPECT_EQ(shown.right, host.right);
    EXPECT_EQ(shown.bottom, host.bottom);
    ASSERT_EQ(page->Units().size(), 1u);
    EXPECT_EQ(page->Units().begin()->second->sVunGuid, unit);
    const int atStart = Ink(page);
    EXPECT_GT(atStart, 200) << "the page's titles, links and the unit drawn";

    // Another node, then "学习单元" again: the page is back, with the same units.
    HTREEITEM root = tree().GetRootItem(), temp = tree().GetNextSiblingItem(root);
    ASSERT_TRUE(root && temp);
    Choose(temp);
    ASSERT_TRUE(Serve([&] { return Idle() && !Shown(); }));
    Choose(root);
    ASSERT_TRUE(Serve([&] { return Idle() && Shown(); }));
    EXPECT_EQ(Shown()->Units().size(), 1u);
    EXPECT_EQ(Ink(Shown()), atStart);
}

}  // namespace
