// The page view's scroll bar: there exactly when the laid-out page is taller than the view (and
// the body lets it scroll), the page laid out narrower beside it, its thumb where the page is
// scrolled to by every way of scrolling, following changes of the page and of the window;
// presses on the bar scroll the page, and clicks afterwards find the element under the pointer.
// Shown by a program of its own headless and under Xvfb, where the same window is found on the
// screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Gdi/AtlImage.h"
#include "Platform/Html/PageView.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Window.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace vemo::platform::html;

namespace {

constexpr COLORREF kTrack = RGB(240, 240, 240), kThumb = RGB(192, 192, 192), kButton = RGB(218, 218, 218);
constexpr int kWidth = 300, kHeight = 200, kRow = 20;

// A page of `rows` rows kRow high, each its id "rN"; `body` the body's attributes.
std::string RowsPage(int rows, const std::string& body = "", const std::string& style = "") {
    std::string page = "<html><head><title>Rows</title><style>body { margin: 0px; " + style +
                       "} .row { height: 20px; }</style></head><body " + body + ">";
    for (int i = 0; i < rows; ++i)
        page += "<div class=\"row\" id=\"r" + std::to_string(i) + "\">第" + std::to_string(i) + "行</div>";
    return page + "</body></html>";
}

class Clicks final : public PageEventHandler {
public:
    bool OnPageEvent(PageView&, PageEvent& e) override {
        if (e.type == L"click") ids.push_back(e.src ? vemo::text::WideToUtf8(e.src->Id()) : "-");
        return true;
    }
    std::vector<std::string> ids;
};

class PageScrollTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"PageScrollTestTop";
        RegisterClassExW(&wc);
    }
    // The page (written to a file and read back by the view) in a view filling a top window.
    void Open(const std::string& page, int height = kHeight) {
        if (top) DestroyWindow(top);
        const fs::path file = vemo::test::Root() / ("page" + std::to_string(++m_pages) + ".html");
        vemo::test::WriteFile(file, page);
        top = CreateWindowExW(0, L"PageScrollTestTop", L"t", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, height, nullptr,
                              nullptr, nullptr, nullptr);
        window = CreatePageView(top, file.wstring(), RECT{0, 0, kWidth, height}, 1);
        ASSERT_NE(window, nullptr);
        view = PageView::Of(window);
        view->SetHost(&clicks);
        ShowWindow(top, SW_SHOW);
        Draw();
    }
    void TearDown() override {
        if (top) DestroyWindow(top);
    }
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Pumped, painted and the surface read back.
    void Draw() {
        Pump();
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const fs::path png = vemo::test::Root() / "surface.png";
        ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
        image.Destroy();
        ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    }
    COLORREF At(int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; }
    bool Bar() const { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; }
    int ClientWidth() const {
        RECT rc{};
        GetClientRect(window, &rc);
        return rc.right;
    }
    SCROLLINFO Info() const {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(window, SB_VERT, &si);
        return si;
    }
    // The thumb's first and last rows as drawn in the bar's middle column (-1: none).
    std::pair<int, int> Thumb() {
        const int x = kWidth - GetSystemMetrics(SM_CXVSCROLL) / 2;
        int first = -1, last = -1;
        for (int y = 0; y < image.GetHeight(); ++y)
            if (At(x, y) == kThumb) {
                if (first < 0) first = y;
                last = y;
            }
        return {first, last};
    }
    // Where the thumb of this view must stand, by the bar's values: between the arrows, as long
    // as the page's share of the track, as far down as the position's share of what scrolls.
    int ThumbTopFor(const SCROLLINFO& si) const {
        const int arrow = GetSystemMetrics(SM_CXVSCROLL), track = kHeight - 2 * arrow;
        const int length = std::max(8, static_cast<int>(static_cast<long long>(track) * si.nPage / (si.nMax + 1)));
        return arrow + (track - length) * si.nPos / (si.nMax + 1 - static_cast<int>(si.nPage));
    }
    HWND top = nullptr, window = nullptr;
    PageView* view = nullptr;
    Clicks clicks;
    CImage image;
    int m_pages = 0;
};

// A page taller than the view shows the bar at the right edge and is laid out beside it; one
// that fits, or whose body forbids scrolling, shows none and keeps the whole width.
TEST_F(PageScrollTest, TheBarIsThereExactlyWhenThePageIsTallerThanTheView) {
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const struct {
        const char* name;
        std::string page;
        bool shown;
    } cases[] = {
        {"100 rows", RowsPage(100), true},
        {"10 rows, 200 high: fits exactly", RowsPage(10), false},
        {"11 rows", RowsPage(11), true},
        {"3 rows", RowsPage(3), false},
        {"scroll=\"no\"", RowsPage(100, "scroll=\"no\""), false},
        {"scroll=\"NO\"", RowsPage(100, "scroll=\"NO\""), false},
        {"overflow hidden", RowsPage(100, "", "overflow: hidden;"), false},
        {"overflow-y hidden", RowsPage(100, "", "overflow-y: hidden;"), false},
        {"overflow auto", RowsPage(100, "", "overflow: auto;"), true},
        {"scroll=\"yes\"", RowsPage(100, "scroll=\"yes\""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.page);
        EXPECT_EQ(Bar(), c.shown);
        const int width = c.shown ? kWidth - bar : kWidth;
        EXPECT_EQ(ClientWidth(), width);
        EXPECT_EQ(view->BoxOf(view->ById(L"r0")).right, width);  // the rows as wide as the client area
        const SCROLLINFO si = Info();
        if (c.shown) {
            EXPECT_EQ(si.nMax + 1, view->ContentHeight());
            EXPECT_EQ(si.nPage, static_cast<UINT>(kHeight));
            EXPECT_EQ(si.nPos, 0);
            // The bar's track and thumb in the right edge, the page's ink left of it.
            EXPECT_EQ(At(kWidth - 2, 2), kButton);  // the up arrow
            EXPECT_EQ(At(kWidth - 2, kHeight - 2), kButton);
            const COLORREF middle = At(kWidth - bar / 2, kHeight / 2);
            EXPECT_TRUE(middle == kTrack || middle == kThumb) << middle;
            EXPECT_EQ(Thumb().first, ThumbTopFor(si));
            EXPECT_EQ(At(width - 1, kHeight / 2), RGB(255, 255, 255));
        } else {
            for (int y = 0; y < kHeight; y += 7) ASSERT_EQ(At(kWidth - 1, y), RGB(255, 255, 255)) << y;
        }
    }
}

// The wheel, the keys, the bar's codes and ScrollTo all move the page and the thumb together,
// within the page; the keys leave a focused text input alone.
TEST_F(PageScrollTest, EveryWayOfScrollingMovesTheThumbWithThePage) {
    Open(RowsPage(100));
    const int most = view->ContentHeight() - kHeight;
    ASSERT_EQ(most, 100 * kRow - kHeight);
    const int page = kHeight * 7 / 8;  // a page less a line, at least seven eighths of it
    const struct {
        const char* name;
        UINT msg;
        WPARAM wp;
        int from, to;
    } cases[] = {
        {"wheel down a notch", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0, 40},
        {"wheel up two notches", WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 100, 20},
        {"wheel up at the top", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, 0},
        {"line down", WM_VSCROLL, SB_LINEDOWN, 0, 40},
        {"line up", WM_VSCROLL, SB_LINEUP, 50, 10},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 0, page},
        {"page up", WM_VSCROLL, SB_PAGEUP, 500, 500 - page},
        {"page down at the end", WM_VSCROLL, SB_PAGEDOWN, most - 10, most},
        {"top", WM_VSCROLL, SB_TOP, 700, 0},
        {"bottom", WM_VSCROLL, SB_BOTTOM, 0, most},
        {"key Next", WM_KEYDOWN, VK_NEXT, 0, page},
        {"key Prior", WM_KEYDOWN, VK_PRIOR, page, 0},
        {"key End", WM_KEYDOWN, VK_END, 0, most},
        {"key Home", WM_KEYDOWN, VK_HOME, most, 0},
        {"key Down", WM_KEYDOWN, VK_DOWN, 0, 40},
        {"key Up", WM_KEYDOWN, VK_UP, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->ScrollTo(c.from);
        ASSERT_EQ(view->ScrollY(), c.from);
        ASSERT_EQ(Info().nPos, c.from);
        SendMessageW(window, c.msg, c.wp, 0);
        EXPECT_EQ(view->ScrollY(), c.to);
        EXPECT_EQ(Info().nPos, c.to);
        Draw();
        const auto [first, last] = Thumb();
        EXPECT_EQ(first, ThumbTopFor(Info()));
        EXPECT_GE(last - first + 1, 8);
        // The row at the top of the view is the one scrolled to.
        EXPECT_EQ(view->BoxOf(view->ById(L"r" + std::to_wstring(c.to / kRow))).top - view->ScrollY(), -(c.to % kRow));
    }
    // A text input with the focus keeps the keys.
    view->Body()->AppendChild(PageNode::Element(L"input"))->SetAttr(L"id", L"box");
    view->Changed();
    view->ScrollTo(0);
    view->Focus(view->ById(L"box"));
    SendMessageW(window, WM_KEYDOWN, VK_END, 0);
    SendMessageW(window, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(view->ScrollY(), 0);
    view->Focus(nullptr);
    SendMessageW(window, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(view->ScrollY(), view->ContentHeight() - kHeight);
}

// The bar follows the page: rows removed until it fits take it away (the page laid out at the
// whole width again, scrolled back into range), rows added bring it back, and a window made
// tall enough for the page loses it.
TEST_F(PageScrollTest, ChangesOfThePageAndOfTheWindowShowAndHideTheBar) {
    Open(RowsPage(30));
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_TRUE(Bar());
    view->ScrollTo(1000);
    EXPECT_EQ(view->ScrollY(), 30 * kRow - kHeight);
    PageNode* body = view->Body();
    while (body->Children().size() > 5) body->RemoveChild(body->Children().back().get());
    view->Changed();
    Draw();
    EXPECT_FALSE(Bar());
    EXPECT_EQ(view->ScrollY(), 0);
    EXPECT_EQ(view->BoxOf(view->ById(L"r0")).right, kWidth);
    EXPECT_EQ(At(kWidth - 1, 5), RGB(255, 255, 255));
    for (int i = 5; i < 12; ++i) body->AppendChild(PageNode::Element(L"div"))->SetAttr(L"class", L"row");
    view->Changed();
    Draw();
    EXPECT_TRUE(Bar());
    EXPECT_EQ(view->BoxOf(view->ById(L"r0")).right, kWidth - bar);
    EXPECT_EQ(Info().nMax + 1, 12 * kRow);
    EXPECT_EQ(At(kWidth - 2, 2), kButton);
    view->ScrollTo(40);
    // Taller: the page fits and the bar goes; shorter again: it comes back at the top's place.
    SetWindowPos(window, nullptr, 0, 0, kWidth, 12 * kRow, SWP_NOMOVE | SWP_NOZORDER);
    Draw();
    EXPECT_FALSE(Bar());
    EXPECT_EQ(view->ScrollY(), 0);
    SetWindowPos(window, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    Draw();
    EXPECT_TRUE(Bar());
    EXPECT_EQ(Info().nPage, static_cast<UINT>(kHeight));
}

// Presses on the bar, injected as the display gives them: the track below the thumb scrolls
// a page, the thumb dragged follows the pointer, and a click on the page afterwards reaches
// the row under the pointer.
TEST_F(PageScrollTest, PressesOnTheBarScrollAndClicksFindTheRowUnderThePointer) {
    namespace in = vemo::platform::window;
    Open(RowsPage(100));
    const int x = kWidth - GetSystemMetrics(SM_CXVSCROLL) / 2;
    auto press = [&](int px, int py) {
        in::InjectMouseMove(POINT{px, py});
        in::InjectMouseButton(POINT{px, py}, in::MouseButton::Left, true);
        in::InjectMouseButton(POINT{px, py}, in::MouseButton::Left, false);
        Pump();
    };
    press(x, kHeight - 30);  // the track below the thumb
    EXPECT_EQ(view->ScrollY(), kHeight * 7 / 8);
    press(100, 50);  // 50 + 175 down the page: row 11
    EXPECT_EQ(clicks.ids, std::vector<std::string>{"r11"});
    // The thumb taken by its middle and dragged down by a quarter of the room it has.
    Draw();
    const auto [first, last] = Thumb();
    ASSERT_GE(first, 0);
    const int grab = (first + last) / 2, room = kHeight - 2 * GetSystemMetrics(SM_CXVSCROLL) - (last - first + 1);
    in::InjectMouseMove(POINT{x, grab});
    in::InjectMouseButton(POINT{x, grab}, in::MouseButton::Left, true);
    in::InjectMouseMove(POINT{x, grab + room / 4});
    in::InjectMouseButton(POINT{x, grab + room / 4}, in::MouseButton::Left, false);
    Pump();
    const int most = 100 * kRow - kHeight;
    const int expected = (first - GetSystemMetrics(SM_CXVSCROLL) + room / 4) * most / room;
    EXPECT_NEAR(view->ScrollY(), expected, most / room + 1);
    EXPECT_EQ(Info().nPos, view->ScrollY());
    press(100, 5);
    EXPECT_EQ(clicks.ids.back(), "r" + std::to_string((view->ScrollY() + 5) / kRow));
    // A page past 16 bits of positions: the thumb dragged to the track's end reaches the end.
    view->Body()->AppendChild(PageNode::Element(L"div"))->SetStyleProp(L"height", L"70000px");
    view->Changed();
    Draw();
    const int end = view->ContentHeight() - kHeight;
    ASSERT_GT(end, 65535);
    const int from = Thumb().first + 2;
    in::InjectMouseMove(POINT{x, from});
    in::InjectMouseButton(POINT{x, from}, in::MouseButton::Left, true);
    in::InjectMouseMove(POINT{x, kHeight - 1});
    in::InjectMouseButton(POINT{x, kHeight - 1}, in::MouseButton::Left, false);
    Pump();
    EXPECT_EQ(view->ScrollY(), end);
    EXPECT_EQ(Info().nPos, end);
}

// The program that shows a page (host-page-window) driven by a UI script: a press in the
// bar's track and a click on a row, the same headless and on a display, where the window it
// snapped is found on the screen with its bar.
TEST(PageScrollShown, TheProgramsWindowScrollsHeadlessAndIsFoundOnTheScreen) {
    const fs::path root = vemo::test::Root();
    const fs::path page = root / "rows.html";
    vemo::test::WriteFile(page, RowsPage(100));
    const fs::path program = vemo::test::TestBinDir() / "host-page-window";
    const std::string script = "click 290 170\nclick 100 50\n";
    const fs::path headless = root / "headless";
    fs::create_directories(headless);
    vemo::test::WriteFile(headless / "script.txt", script + "snap " + (headless / "done.png").string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (headless / "script.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    ASSERT_EQ(vemo::test::RunProgram(program.string(), {page.string(), (headless / "out.txt").string()}), 0);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_HEADLESS");
    // A page down (seven eighths of 200), then row (175 + 50) / 20.
    EXPECT_EQ(vemo::test::ReadFile(headless / "out.txt"), "click r11\nscroll 175\n");

    namespace displayed = vemo::test::displayed;
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = root / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(displayed::RunDisplayed(shown, program, {page.string(), (shown / "out.txt").string()},
                                      script + "snap done.png\nwait 60000\n"),
              0)
        << vemo::test::ReadFile(shown / "stderr");
    ASSERT_TRUE(fs::exists(shown / "done.png")) << vemo::test::ReadFile(shown / "stderr");
    EXPECT_NE(displayed::FindPicture(shown / "root.png", shown / "done.png", 200).first, -1);
    // The bar in the snapped window: its track at the right edge, the page's white beside it.
    const auto bar = displayed::Rgb(shown / "done.png", 291, 120, 1, 1);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0], kTrack);
    EXPECT_EQ(vemo::test::ReadFile(shown / "out.txt"), "click r11\n");  // (ended before it closed)
    // The displayed window as the headless one drew it (the text's rendering aside).
    EXPECT_LT(displayed::DifferingPixels(shown / "done.png", headless / "done.png", 300, 200), 300 * 200 / 50);
}

}  // namespace
