// The frame drawn headless in this process: its skinned caption and layout, its hit tests, a
// drag of its caption, and the tray icon's menu whose "退出" ends the loop.
#include <gtest/gtest.h>

#include "Code/FetchHub/ServiceProcess.h"
#include "Code/FetchHub/SimpleFrame.h"
#include "Code/FetchHub/tests/ServiceFixture.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Controls/Tray.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/WindowImpl.h"
#include "tests/support/DisplayedRun.h"

extern CAppModule _Module;

namespace fetchhub_test {

namespace {

using vemo::test::displayed::Rgb;

COLORREF Pixel(const fs::path& png, int x, int y) {
    const auto p = Rgb(png, x, y, 1, 1);
    return p.empty() ? CLR_INVALID : p[0];
}

// Pumps the thread's messages until the condition holds (or the deadline passes).
bool PumpUntil(const std::function<bool()>& done) {
    return recordvault_test::WaitUntil(kDeadline, [&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        return done();
    });
}

constexpr COLORREF kHeader = RGB(77, 96, 130);

}  // namespace

TEST(FrameHitTest, HitTestsFollowTheCaptionAndTheOnePixelEdges) {
    const RECT client{0, 0, 590, 485};
    const fetchhub::FrameLayout l = fetchhub::LayoutFrame(client, SIZE{28, 22}, SIZE{28, 22}, SIZE{28, 22});
    EXPECT_EQ(l.caption.left, 33);
    EXPECT_EQ(l.caption.right, 589 - (3 * 28 + 3));
    EXPECT_EQ(l.close.right, 584);
    EXPECT_EQ(l.list.top, 36);
    struct Case {
        POINT p;
        bool maximized;
        LRESULT code;
    } cases[] = {
        {{200, 10}, false, HTCAPTION},  {{200, 10}, true, HTCAPTION},     {{10, 10}, false, HTNOWHERE},  // icon
        {{570, 10}, false, HTNOWHERE},  // close button
        {{0, 0}, false, HTTOPLEFT},     {{589, 0}, false, HTTOPRIGHT},    {{0, 484}, false, HTBOTTOMLEFT},
        {{589, 484}, false, HTNOWHERE},  // the bottom-right corner falls to the default
        {{300, 0}, false, HTTOP},       {{300, 484}, false, HTBOTTOM},    {{0, 200}, false, HTLEFT},
        {{589, 200}, false, HTRIGHT},   {{0, 200}, true, HTNOWHERE},      {{300, 300}, false, HTNOWHERE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fetchhub::FrameHitTest(l, c.p, c.maximized), c.code) << c.p.x << "," << c.p.y << " " << c.maximized;
}

TEST_F(ServiceTest, TheFrameIsDrawnSkinnedMovesByItsCaptionAndItsTrayMenuExits) {
    _Module.Init(nullptr, nullptr);
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    fetchhub::CSimpleFrame frame;
    ASSERT_TRUE(fetchhub::CreateFrameWindow(frame, SW_SHOWNORMAL));
    UpdateWindow(frame.m_hWnd);
    const fs::path png = vemo::test::Root() / "frame.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(frame.m_hWnd, png.wstring()));
    ASSERT_EQ(Rgb(png, 0, 0, 590, 485).size(), 590u * 485u);
    EXPECT_TRUE(Rgb(png, 0, 0, 591, 1).empty());
    EXPECT_EQ(Pixel(png, 0, 0), kHeader);      // the border
    EXPECT_EQ(Pixel(png, 300, 484), kHeader);  // the border below the list
    EXPECT_EQ(Pixel(png, 300, 20), kHeader);   // the header band behind the caption
    // The icon, the title and the three buttons are drawn over the band.
    auto drawnOver = [&](int x, int y, int w, int h) {
        int other = 0;
        for (COLORREF c : Rgb(png, x, y, w, h)) other += c != kHeader;
        return other;
    };
    EXPECT_GT(drawnOver(1, 1, 32, 35), 200);    // icon
    EXPECT_GT(drawnOver(34, 8, 80, 20), 30);    // "下载管理"
    EXPECT_EQ(drawnOver(150, 1, 300, 35), 0);   // the rest of the caption strip
    EXPECT_GT(drawnOver(500, 1, 84, 22), 500);  // minimise, maximise, close
    EXPECT_EQ(Pixel(png, 300, 300), RGB(255, 255, 255));  // the empty task list

    // Dragging the caption moves the window; the buttons stay where they are in it.
    RECT before{}, after{};
    GetWindowRect(frame.m_hWnd, &before);
    const POINT from{before.left + 200, before.top + 15}, to{from.x + 60, from.y + 40};
    vemo::platform::window::InjectMouseMove(from);
    vemo::platform::window::InjectMouseButton(from, vemo::platform::window::MouseButton::Left, true);
    vemo::platform::window::InjectMouseMove(POINT{from.x + 30, from.y + 20});
    vemo::platform::window::InjectMouseMove(to);
    vemo::platform::window::InjectMouseButton(to, vemo::platform::window::MouseButton::Left, false);
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(frame.m_hWnd, &after);
        return after.left == before.left + 60 && after.top == before.top + 40;
    })) << after.left - before.left << "," << after.top - before.top;

    // A right click on the tray icon opens the menu "显示" / "退出"; "退出" ends the loop.
    static fs::path s_menuPng;
    static RECT s_menu{};
    s_menuPng = vemo::test::Root() / "menu.png";
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return;
        KillTimer(nullptr, id);
        GetWindowRect(menu, &s_menu);
        vemo::platform::gdi::SaveWindowSurfacePng(menu, s_menuPng.wstring());
        // The second of the two items.
        const POINT exit{s_menu.left + 20, s_menu.top + (s_menu.bottom - s_menu.top) * 3 / 4};
        vemo::platform::window::InjectMouseMove(exit);
        vemo::platform::window::InjectMouseButton(exit, vemo::platform::window::MouseButton::Left, true);
        vemo::platform::window::InjectMouseButton(exit, vemo::platform::window::MouseButton::Left, false);
    });
    ASSERT_TRUE(vemo::platform::shell::ClickTrayIcon(frame.m_hWnd, 0, WM_RBUTTONDOWN));
    EXPECT_EQ(loop.Run(), 0);
    _Module.RemoveMessageLoop();
    EXPECT_FALSE(IsWindow(frame.m_hWnd));
    EXPECT_FALSE(frame.ExitOrdered());
    EXPECT_TRUE(HasLine("exit\ttray"));
    // The drawn menu: two items of text on the menu's ground.
    const int height = s_menu.bottom - s_menu.top, width = s_menu.right - s_menu.left;
    ASSERT_GT(height, 20);
    const auto pixels = Rgb(s_menuPng, 0, 0, width, height);
    ASSERT_FALSE(pixels.empty());
    auto dark = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = pixels[static_cast<size_t>(y * width + x)];
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
            }
        return n;
    };
    EXPECT_GT(dark(2, height / 2), 20);           // "显示"
    EXPECT_GT(dark(height / 2, height - 2), 20);  // "退出"
}

}  // namespace fetchhub_test

namespace fetchhub_test {

TEST_F(ServiceTest, OnADisplayTheFrameShowsUndecoratedWithTheSameCaption) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, ServiceFolder() / "FetchHub", {},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    const std::string trace = vemo::test::ReadFile(shown / "trace.txt");
    EXPECT_NE(trace.find("CSimpleFrame\t下载管理"), std::string::npos) << trace;
    // The window's own caption band is what the screen shows at the window's place: no frame
    // of the window manager around it.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 40);
    EXPECT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "done.png", 300, 20, 1, 1), std::vector<uint32_t>{RGB(77, 96, 130)});
}

}  // namespace fetchhub_test
