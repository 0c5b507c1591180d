// The reading toolbar of template 129 in a window of this process: its right-aligned layout
// at several widths, the page and zoom requests its buttons and slider make, the zoom text,
// and its disabled state.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Code/VemoLumio/Reading/LiteratureToolBar.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Windows.h"

namespace {

// Drives a real toolbar window inside a hidden popup frame and checks what it displays and what it
// asks for. Each test changes the bar through its setters or by sending window messages, then
// reads the controls back and compares the requests gathered in two lists, which the bar's
// callbacks fill. No document is attached, so a page or zoom request changes nothing beyond what
// the bar does itself. The frame must exist before the bar is created in it, and the callbacks
// must be set before a test clicks anything.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ToolBarTestFrame";
        // The result is not checked: the class stays registered for the life of the process, so
        // from the second test on this call fails and the window is made from the existing class.
        RegisterClassExW(&wc);
        frame = CreateWindowExW(0, wc.lpszClassName, L"t", WS_POPUP, 0, 0, 1300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(bar.Create(frame));
        EXPECT_TRUE(GetWindowLongPtrW(bar.m_hWnd, GWL_STYLE) & WS_CHILD);
        EXPECT_EQ(GetParent(bar.m_hWnd), frame);
        bar.SetPageCallback([this](int page, int code) { pages.emplace_back(page, code); });
        bar.SetZoomCallback([this](float f) { zooms.push_back(f); });
    }
    // Destroying the frame also destroys the bar's window as its child, while the bar object and
    // the lists its callbacks write to still exist.
    void TearDown() override { DestroyWindow(frame); }
    // Everything queued is handled and every window painted.
    void Settle() {
        // Two drains are needed: the first handles what the test caused, the second what the
        // forced painting in between posted.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // The command goes straight to the bar and is handled before the call returns, so a test can
    // check the lists at once without pumping messages.
    void Click(int id) { SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(bar.m_hWnd, id))); }
    std::wstring Text(int id) {
        wchar_t buf[64] = {};
        GetDlgItemTextW(bar.m_hWnd, id, buf, 64);
        return buf;
    }
    int Slider() { return static_cast<int>(SendDlgItemMessageW(bar.m_hWnd, CLiteratureToolBar::IDC_SLIDER, TBM_GETPOS, 0, 0)); }

    HWND frame = nullptr;
    CLiteratureToolBar bar;
    std::vector<std::pair<int, int>> pages;
    std::vector<float> zooms;
};

TEST_F(ToolBarTest, ControlsAreRightAlignedByTheTableAtEveryWidth) {
    for (int width : {640, 900, 1280}) {
        MoveWindow(bar.m_hWnd, 0, 0, width, 34, TRUE);
        for (const auto& p : CLiteratureToolBar::kLayout) {
            RECT rc{};
            HWND item = GetDlgItem(bar.m_hWnd, p.id);
            ASSERT_TRUE(item) << p.id;
            GetWindowRect(item, &rc);
            // Treats the rectangle as two points and converts both from screen to bar coordinates.
            // At width 900 the slider must then span 900 - 163 = 737 to 900 - 43 = 857.
            MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
            EXPECT_EQ(rc.left, width - p.fromRight) << p.id << " at " << width;
            EXPECT_EQ(rc.right, width - p.toRight) << p.id << " at " << width;
            EXPECT_EQ(rc.top, 5);
            EXPECT_EQ(rc.bottom, 29);
        }
    }
    // The table itself: left to right, the slider from R - 163 to R - 43.
    EXPECT_EQ(CLiteratureToolBar::kLayout[11].id, CLiteratureToolBar::IDC_SLIDER);
    EXPECT_EQ(CLiteratureToolBar::kLayout[11].fromRight, 163);
}

TEST_F(ToolBarTest, PageButtonsAskWithTheirCodesAndNoRangeCheck) {
    bar.SetPageCount(12);
    bar.SetPage(12);
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_PAGE_COUNT), L"/ 12");
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_PAGE), L"12");
    // Next asks for 13 although there are 12 pages. Previous then asks for 11, not 12, which shows
    // that a click leaves the page box alone and only makes a request.
    Click(CLiteratureToolBar::IDC_NEXT);
    Click(CLiteratureToolBar::IDC_PREV);
    Click(CLiteratureToolBar::IDC_FIRST);
    Click(CLiteratureToolBar::IDC_LAST);
    SetDlgItemTextW(bar.m_hWnd, CLiteratureToolBar::IDC_PAGE, L"7");
    Click(CLiteratureToolBar::IDC_JUMP);
    SetDlgItemTextW(bar.m_hWnd, CLiteratureToolBar::IDC_PAGE, L"");
    Click(CLiteratureToolBar::IDC_JUMP);
    EXPECT_EQ(pages, (std::vector<std::pair<int, int>>{{13, 2}, {11, 1}, {1, 0}, {12, 3}, {7, 4}, {0, 4}}));
    // Starting from -1 proves that the call writes 0 for text that is not a number.
    int n = -1;
    SetDlgItemTextW(bar.m_hWnd, CLiteratureToolBar::IDC_PAGE, L"x");
    bar.GetPageNumber(n);
    EXPECT_EQ(n, 0);
}

TEST_F(ToolBarTest, ZoomButtonsStepByTwentyAndStopAtTheEnds) {
    bar.SetZoom(30);
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_ZOOM), L"30%");
    EXPECT_EQ(Slider(), 30);
    // 30 - 20 = 10 is below the range, so the zoom stops at 25; likewise 490 + 20 = 510 stops at
    // 500.
    Click(CLiteratureToolBar::IDC_ZOOM_OUT);
    EXPECT_EQ(Slider(), 25);
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_ZOOM), L"25%");
    Click(CLiteratureToolBar::IDC_ZOOM_OUT);
    bar.SetZoom(490);
    Click(CLiteratureToolBar::IDC_ZOOM_IN);
    EXPECT_EQ(Slider(), 500);
    Click(CLiteratureToolBar::IDC_ZOOM_IN);
    // Four clicks give only two requests: a click at either end reports nothing, and neither does
    // SetZoom.
    EXPECT_EQ(zooms, (std::vector<float>{0.25f, 5.0f}));
    bar.SetZoom(100);
    Click(CLiteratureToolBar::IDC_ZOOM_IN);
    EXPECT_EQ(zooms.back(), 1.2f);
}

TEST_F(ToolBarTest, TheSliderAppliesItsZoomWhenADragEnds) {
    bar.SetZoom(100);
    HWND slider = GetDlgItem(bar.m_hWnd, CLiteratureToolBar::IDC_SLIDER);
    // Setting the position by message does not notify the bar, so the scroll messages are sent by
    // hand.
    SendMessageW(slider, TBM_SETPOS, TRUE, 150);
    SendMessageW(bar.m_hWnd, WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(slider));
    EXPECT_TRUE(zooms.empty());
    SendMessageW(bar.m_hWnd, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(slider));
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_ZOOM), L"150%");
    EXPECT_EQ(zooms, (std::vector<float>{1.5f}));

    // Dragging: the real slider under the mouse reports its end, and the zoom follows.
    ShowWindow(frame, SW_SHOW);
    MoveWindow(bar.m_hWnd, 0, 0, 900, 34, TRUE);
    RECT rc{};
    GetClientRect(slider, &rc);
    // Centre of the thumb at zoom 150, with 8 pixels kept free at each end and a range of 25 to
    // 500. For a client width of 120 that is 8 + 104 * 125 / 475 = 35. Releasing at 8 pixels from
    // the right edge therefore gives 500.
    const int thumb = 8 + (rc.right - 16) * (150 - 25) / (500 - 25);
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumb, rc.bottom / 2));
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(rc.right - 8, rc.bottom / 2));
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(rc.right - 8, rc.bottom / 2));
    EXPECT_EQ(Slider(), 500);
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_ZOOM), L"500%");
    EXPECT_EQ(zooms.back(), 5.0f);
}

TEST_F(ToolBarTest, ZoomTextGivesItsFactor) {
    // Text counts only as a number followed by a percent sign, with a space allowed between;
    // everything else, including empty text, falls back to factor 1.
    const std::pair<const wchar_t*, float> cases[] = {
        {L"150%", 1.5f}, {L"25%", 0.25f}, {L"", 1.0f}, {L"150", 1.0f}, {L"%150", 1.0f}, {L"80 %", 0.8f},
    };
    for (const auto& [text, factor] : cases) {
        EXPECT_FLOAT_EQ(CLiteratureToolBar::ZoomFactorOfText(text), factor) << static_cast<int>(factor * 100);
        SetDlgItemTextW(bar.m_hWnd, CLiteratureToolBar::IDC_ZOOM, text);
        bar.ApplyZoom();
        EXPECT_FLOAT_EQ(zooms.back(), factor);
        // The box keeps the text as typed; applying it does not rewrite "80 %" as "80%".
        std::wstring got;
        bar.GetZoomText(got);
        EXPECT_EQ(got, text);
    }
}

TEST_F(ToolBarTest, DisabledControlsKeepTheZoomBoxEmpty) {
    // The frame must be visible, because the slider's painting is what updates the zoom box here.
    ShowWindow(frame, SW_SHOW);
    bar.SetZoom(120);
    bar.EnableControls(false);
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_ZOOM), L"");
    for (int id : {1020, 1021, 1024, 1010, 1022, 1029, 1028, 1023, 1009, 1014, 1012, 1026, 1013})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(bar.m_hWnd, id))) << id;
    HWND slider = GetDlgItem(bar.m_hWnd, CLiteratureToolBar::IDC_SLIDER);
    SendMessageW(slider, TBM_SETPOS, TRUE, 300);
    Settle();
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_ZOOM), L"");
    bar.EnableControls(true);
    bar.SetZoom(300);
    // While enabled, the slider's drawing keeps the box on its position.
    SendMessageW(slider, TBM_SETPOS, TRUE, 310);
    Settle();
    EXPECT_EQ(Text(CLiteratureToolBar::IDC_ZOOM), L"310%");
    // Neither SetZoom nor the text update made while painting counts as a zoom request.
    EXPECT_TRUE(zooms.empty());
}

}  // namespace
