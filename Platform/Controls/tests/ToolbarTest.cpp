// Toolbars: buttons laid out in a row with their states, images and texts, clicks, check
// groups and drop-downs through real mouse input, custom draw stages, and the tooltip whose
// texts the parent gives.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Window/InputInjection.h"

namespace vw = vemo::platform::window;

namespace {

// Drives a live toolbar with messages and injected mouse input, then checks its rectangles,
// states, painted pixels and the notifications its parent received. ParentProc writes those
// notifications into the Parent that g_parent points to and answers from fields a test has set
// beforehand. The fixture sets g_parent before it makes a window and clears it after the windows
// are destroyed. Time is read from g_now, which moves only through Advance, so a tooltip delay
// passes without waiting. Painting happens when messages are pumped, which Pixel does before it
// reads.
std::atomic<ULONGLONG> g_now{500000};

struct Parent {
    std::vector<int> commands;
    std::vector<int> dropDowns;  // iItem
    RECT dropRect{};
    // Returned as the result of TBN_DROPDOWN, so it decides whether the press also counts as a
    // click. Set it before the click it is meant for.
    LRESULT dropAnswer = TBDDRET_DEFAULT;
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    LRESULT preAnswer = CDRF_DODEFAULT;
    // Compared with dwItemSpec, the command id. 0 stands for no button, since the buttons here
    // have ids from 100 up.
    int skip = 0;      // the button the parent draws itself (black)
    int postOf = 0;    // the button whose post-paint stage is asked for
    std::vector<UINT_PTR> asked;  // TTN_GETDISPINFOW ids
};
// Null outside a test; ParentProc then leaves its messages to DefWindowProcW.
Parent* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (!g_parent) return DefWindowProcW(h, m, w, l);
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        g_parent->commands.push_back(LOWORD(w));
        return 0;
    }
    if (m != WM_NOTIFY) return DefWindowProcW(h, m, w, l);
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr->code == TBN_DROPDOWN) {
        auto* nm = reinterpret_cast<NMTOOLBARW*>(l);
        g_parent->dropDowns.push_back(nm->iItem);
        // Copied out, because the notification structure belongs to the sender and is good only
        // during the call.
        g_parent->dropRect = nm->rcButton;
        return g_parent->dropAnswer;
    }
    if (hdr->code == TTN_GETDISPINFOW) {
        auto* di = reinterpret_cast<NMTTDISPINFOW*>(l);
        g_parent->asked.push_back(hdr->idFrom);
        // String literals outlive the call, so handing over the bare pointer is enough; the cast
        // is there because lpszText is not const.
        di->lpszText = const_cast<LPWSTR>(hdr->idFrom == 100 ? L"新建题录" : L"其他");
        return 0;
    }
    if (hdr->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(l);
    // Recorded before any branch, so a stage is listed even when the parent then skips the
    // drawing.
    g_parent->stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        if (g_parent->preAnswer == CDRF_SKIPDEFAULT)
            FillRect(cd->nmcd.hdc, &cd->nmcd.rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // This answer governs the whole paint: without CDRF_NOTIFYITEMDRAW in it no item stages
        // follow, and CDRF_SKIPDEFAULT ends the toolbar's own drawing.
        return g_parent->preAnswer;
    }
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        if (static_cast<int>(cd->nmcd.dwItemSpec) == g_parent->skip) {
            FillRect(cd->nmcd.hdc, &cd->nmcd.rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            // Skips the default drawing of this one button; the others go on as usual.
            return CDRF_SKIPDEFAULT;
        }
        if (static_cast<int>(cd->nmcd.dwItemSpec) == g_parent->postOf) return CDRF_NOTIFYPOSTPAINT;
    }
    return CDRF_DODEFAULT;
}

// A strip of 16x16 images: red, blue, green.
HIMAGELIST Images() {
    // The caller owns the list and must destroy it, after the toolbar that draws from it is gone.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 3, 1);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 48;
    // A negative height makes the rows run from the top down, so row y starts at px[y * 48].
    bi.bmiHeader.biHeight = -16;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP strip = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* px = static_cast<uint32_t*>(bits);
    // Each pixel is 0xAARRGGBB with full alpha. Column 20 lies in 16 to 31 and gets 0xFF0000FF,
    // which a test reads back as RGB(0, 0, 255).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) px[y * 48 + x] = x < 16 ? 0xFFFF0000u : x < 32 ? 0xFF0000FFu : 0xFF00FF00u;
    // The 48 pixel strip is cut into three images of 16 and copied, which is why the bitmap can be
    // deleted right after.
    ImageList_Add(list, strip, nullptr);
    DeleteObject(strip);
    return list;
}

class Toolbars : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before CreateWindowExW, which already sends messages to ParentProc.
        g_parent = &parent;
        vw::SetClockForTests([] { return g_now.load(); });
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"ToolbarTestParent";
        // Runs again for each test with the result ignored; a class still registered from an
        // earlier test serves as well.
        RegisterClassExW(&wc);
        // A popup without a frame has its client area at its window corner, so parent point (x, y)
        // is screen point (100 + x, 100 + y).
        top = CreateWindowExW(0, L"ToolbarTestParent", L"parent", WS_POPUP, 100, 100, 400, 200, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        images = Images();
    }
    void TearDown() override {
        // The toolbar goes with its parent, and only then the images it draws from. g_parent is
        // cleared last because destroying and pumping can still reach ParentProc.
        DestroyWindow(top);
        Pump();
        ImageList_Destroy(images);
        vw::SetClockForTests(nullptr);
        g_parent = nullptr;
    }
    // The CCS_ styles stop the bar from sizing or aligning itself to the parent, so it stays at
    // (0, 10). Row y of the bar is therefore row y + 10 of the parent.
    HWND Make(DWORD style) {
        HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                   WS_CHILD | WS_VISIBLE | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | style, 0, 10,
                                   400, 40, top, reinterpret_cast<HMENU>(0xE800), nullptr, nullptr);
        // The toolbar has to know the size of TBBUTTON before buttons are added.
        SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        return bar;
    }
    static TBBUTTON B(int image, int id, BYTE style = BTNS_BUTTON, BYTE state = TBSTATE_ENABLED, LPCWSTR text = nullptr) {
        TBBUTTON b{};
        b.iBitmap = image;
        b.idCommand = id;
        b.fsState = state;
        b.fsStyle = style;
        // iString holds either a text pointer or a string index; -1 means no text, where 0 would
        // be a valid index.
        b.iString = text ? reinterpret_cast<INT_PTR>(text) : -1;
        return b;
    }
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // Moves the clock first, then announces the change, then pumps, so that handlers run with the
    // new time.
    static void Advance(ULONGLONG ms) {
        g_now += ms;
        vw::ClockAdvanced();
        Pump();
    }
    // Client points of the parent as the screen sees them (parent at 100,100).
    static void Move(int x, int y) {
        vw::InjectMouseMove({100 + x, 100 + y});
        Pump();
    }
    // Moves first so the button is hovered before the press. Press and release are pumped apart,
    // so the toolbar handles one before the other arrives.
    static void Click(int x, int y) {
        Move(x, y);
        vw::InjectMouseButton({100 + x, 100 + y}, vw::MouseButton::Left, true);
        Pump();
        vw::InjectMouseButton({100 + x, 100 + y}, vw::MouseButton::Left, false);
        Pump();
    }
    // Takes parent client coordinates. Pumping first lets a waiting WM_PAINT run; without it the
    // pixel could be from the previous state.
    COLORREF Pixel(int x, int y) {
        Pump();
        HDC dc = GetDC(top);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(top, dc);
        return c;
    }
    // TB_GETRECT looks up by command id, not index. An unknown id fails the expectation but the
    // test goes on with an empty rectangle.
    RECT Rect(HWND bar, int id) {
        RECT r{};
        EXPECT_TRUE(SendMessageW(bar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r))) << id;
        return r;
    }

    Parent parent;
    HWND top = nullptr;
    HIMAGELIST images = nullptr;
};

}  // namespace

TEST_F(Toolbars, ButtonsLieInARowWithTheirStatesAndImages) {
    HWND bar = Make(TBSTYLE_FLAT);
    const TBBUTTON buttons[] = {B(0, 100), B(0, 0, BTNS_SEP), B(1, 101, BTNS_CHECK), B(2, 102, BTNS_BUTTON, 0),
                                B(0, 103, BTNS_BUTTON, TBSTATE_ENABLED | TBSTATE_HIDDEN), B(1, 104)};
    ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 6, reinterpret_cast<LPARAM>(buttons)));
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 6);
    // Indexes count separators and hidden buttons too: 100 is 0, the separator 1, so 101 is 2.
    EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 101, 0), 2);
    // Buttons of 23x22 from the left, a separator of 8, the hidden one taking no room.
    const struct {
        int id;
        RECT rect;
    } places[] = {{100, {0, 0, 23, 22}}, {101, {31, 0, 54, 22}}, {102, {54, 0, 77, 22}}, {104, {77, 0, 100, 22}}};
    // Each left edge is the sum of what lies before it: 23 + 8 = 31 for 101, 31 + 23 = 54 for 102,
    // and 77 for 104 because 103 adds nothing.
    for (const auto& p : places) {
        const RECT r = Rect(bar, p.id);
        EXPECT_TRUE(EqualRect(&r, &p.rect)) << p.id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    POINT onCheck{40, 10}, onSeparator{26, 10}, beyond{300, 10};
    EXPECT_EQ(SendMessageW(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&onCheck)), 2);
    // A separator answers with a negative number made from its index: index 1 gives -(1 + 1) = -2.
    EXPECT_EQ(SendMessageW(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&onSeparator)), -2);
    EXPECT_LT(SendMessageW(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&beyond)), 0);
    SIZE max{};
    SendMessageW(bar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max));
    // Four shown buttons and the separator: 4 * 23 + 8 = 100.
    EXPECT_EQ(max.cx, 100);
    EXPECT_EQ(max.cy, 22);

    // Each image drawn centred in its button (the bar at y 10 of the parent); the disabled
    // button's image blended with the face.
    EXPECT_EQ(Pixel(11, 21), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(42, 21), RGB(0, 0, 255));
    EXPECT_NE(Pixel(65, 21), RGB(0, 255, 0));
    // A centred image starts 3 pixels in and ends at x 18, so x 20 shows the button's own face.
    EXPECT_EQ(Pixel(20, 11), GetSysColor(COLOR_BTNFACE)) << "a flat button has no edge";

    // States by message.
    EXPECT_TRUE(SendMessageW(bar, TB_SETSTATE, 102, TBSTATE_ENABLED | TBSTATE_CHECKED));
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 102, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 102, 0));
    EXPECT_EQ(Pixel(65, 21), RGB(0, 255, 0)) << "enabled now";
    EXPECT_EQ(Pixel(56, 12), RGB(204, 232, 255)) << "the checked face";
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 999, 0), -1);
    SendMessageW(bar, TB_HIDEBUTTON, 100, TRUE);
    // With 100 hidden only the separator's 8 pixels remain before 101.
    EXPECT_EQ(Rect(bar, 101).left, 8);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE | TBIF_STATE | TBIF_STYLE;
    // Without TBIF_BYINDEX in the mask, 101 is read as a command id; the result is the button's
    // index.
    EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 101, reinterpret_cast<LPARAM>(&info)), 2);
    EXPECT_EQ(info.iImage, 1);
    EXPECT_EQ(info.fsStyle, BTNS_CHECK);
}

TEST_F(Toolbars, ClicksCommandCheckAndDropDown) {
    HWND bar = Make(TBSTYLE_FLAT);
    SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    // 110 starts checked so that the click on 111 has a button of the group to release.
    const TBBUTTON buttons[] = {B(0, 100), B(1, 101, BTNS_CHECK), B(0, 110, BTNS_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED),
                                B(1, 111, BTNS_CHECKGROUP), B(2, 120, BTNS_DROPDOWN), B(2, 121, BTNS_WHOLEDROPDOWN),
                                B(0, 130, BTNS_BUTTON, 0)};
    SendMessageW(bar, TB_ADDBUTTONSW, 7, reinterpret_cast<LPARAM>(buttons));
    // Gives parent client coordinates, hence the 10 added for the bar's offset.
    auto centre = [&](int id) {
        const RECT r = Rect(bar, id);
        return POINT{(r.left + r.right) / 2, 10 + (r.top + r.bottom) / 2};
    };
    // Hovering a flat button shows its hot face.
    const POINT first = centre(100);
    Move(first.x, first.y);
    // The hot item is an index, here 0, not the id 100.
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), 0);
    EXPECT_EQ(Pixel(2, 12), RGB(229, 243, 255));
    Click(first.x, first.y);
    const POINT check = centre(101);
    Click(check.x, check.y);
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 101, 0));
    Click(check.x, check.y);
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 101, 0));
    const POINT other = centre(111);
    Click(other.x, other.y);
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 111, 0));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 110, 0)) << "one of the group";
    // A press that leaves the button before release is no click; a disabled one does nothing.
    vw::InjectMouseButton({100 + first.x, 100 + first.y}, vw::MouseButton::Left, true);
    Pump();
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONPRESSED, 100, 0));
    Move(first.x, 150);
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONPRESSED, 100, 0));
    vw::InjectMouseButton({100 + first.x, 250}, vw::MouseButton::Left, false);
    Pump();
    const POINT disabled = centre(130);
    Click(disabled.x, disabled.y);
    // Both clicks on 101 send a command, checking and unchecking alike; the abandoned press on 100
    // and the disabled 130 add nothing.
    EXPECT_EQ(parent.commands, (std::vector<int>{100, 101, 101, 111}));

    // The split button: its body clicks, its arrow drops down; the whole drop-down button
    // drops down anywhere, and TREATPRESSED makes the press a click too.
    const RECT split = Rect(bar, 120);
    EXPECT_EQ(split.right - split.left, 23 + 14);
    Click(split.left + 8, 20);
    // Lands in the 14 pixel arrow. With TBDDRET_DEFAULT as answer it gives a drop-down and no
    // command.
    Click(split.right - 4, 20);
    const POINT whole = centre(121);
    // Changed only after the arrow click, so 120 has a single command, from its body.
    parent.dropAnswer = TBDDRET_TREATPRESSED;
    Click(whole.x, whole.y);
    EXPECT_EQ(parent.dropDowns, (std::vector<int>{120, 121}));
    const RECT wholeRect = Rect(bar, 121);
    // dropRect holds the latest notification, that of 121, in the bar's own client coordinates.
    EXPECT_TRUE(EqualRect(&parent.dropRect, &wholeRect));
    EXPECT_EQ(parent.commands, (std::vector<int>{100, 101, 101, 111, 120, 121}));
}

TEST_F(Toolbars, CustomDrawStagesPerButtonInOrder) {
    HWND bar = Make(TBSTYLE_FLAT);
    const TBBUTTON buttons[] = {B(0, 100), B(0, 0, BTNS_SEP), B(1, 101), B(2, 102)};
    SendMessageW(bar, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(buttons));
    // Lets the first paint finish before the stages are cleared, so the list below holds one paint
    // only.
    Pump();
    parent.stages.clear();
    parent.preAnswer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    parent.skip = 101;
    parent.postOf = 102;
    InvalidateRect(bar, nullptr, FALSE);
    EXPECT_EQ(Pixel(42, 21), RGB(0, 0, 0)) << "drawn by the parent";
    // Asking for the post-paint stage leaves the toolbar's own drawing of 102 in place.
    EXPECT_EQ(Pixel(65, 21), RGB(0, 255, 0));
    // The separator gets no stage, the skipped 101 gets only its pre-paint, and 102 alone gets a
    // post-paint.
    const std::vector<std::pair<DWORD, DWORD_PTR>> expected = {
        {CDDS_PREPAINT, 0},       {CDDS_ITEMPREPAINT, 100},  {CDDS_ITEMPREPAINT, 101},
        {CDDS_ITEMPREPAINT, 102}, {CDDS_ITEMPOSTPAINT, 102}, {CDDS_POSTPAINT, 0}};
    EXPECT_EQ(parent.stages, expected);
    // Skipping at the start leaves the whole bar to the parent.
    parent.stages.clear();
    parent.preAnswer = CDRF_SKIPDEFAULT;
    InvalidateRect(bar, nullptr, FALSE);
    EXPECT_EQ(Pixel(11, 21), RGB(0, 0, 0));
    // Only CDDS_PREPAINT arrives; neither item stages nor the closing stage follow a skip.
    EXPECT_EQ(parent.stages.size(), 1u);
}

// A list-style bar with texts: each button as wide as its image and text; the parent gives
// the tooltip's texts by command id.
TEST_F(Toolbars, ListButtonsShowTextsAndTheParentGivesTips) {
    HWND bar = Make(TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0, L"微软雅黑");
    // Set before the buttons are added, so their widths come from this font.
    SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const TBBUTTON buttons[] = {B(0, 100, BTNS_BUTTON, TBSTATE_ENABLED, L"新建"), B(1, 101, BTNS_BUTTON, TBSTATE_ENABLED, L"导入题录")};
    SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    const RECT a = Rect(bar, 100), b = Rect(bar, 101);
    // 23 is the width of a button with an image alone; the text must add more than 20.
    EXPECT_GT(a.right - a.left, 23 + 20);
    EXPECT_GT(b.right - b.left, a.right - a.left) << "the longer text";
    EXPECT_EQ(b.left, a.right);
    // The image at the left, then dark text.
    EXPECT_EQ(Pixel(a.left + 10, 10 + (a.top + a.bottom) / 2), RGB(255, 0, 0));
    int dark = 0;
    HDC dc = GetDC(top);
    // Starts 24 pixels in to stay clear of the image, and counts pixels dark in all three
    // channels. The paint has already run inside Pixel above.
    for (int y = 10 + a.top; y < 10 + a.bottom; ++y)
        for (int x = a.left + 24; x < a.right; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
        }
    ReleaseDC(top, dc);
    EXPECT_GT(dark, 10);
    wchar_t text[16] = {};
    // The result is the length without the terminator.
    EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONTEXTW, 101, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_EQ(std::wstring(text), L"导入题录");

    HWND tip = reinterpret_cast<HWND>(SendMessageW(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tip);
    Move(a.left + 10, 20);
    // The hover has to last as long as the double-click time before the tip shows.
    Advance(GetDoubleClickTime());
    std::wstring shown;
    ASSERT_TRUE(vemo::platform::controls::ShownToolTip(tip, &shown, nullptr));
    EXPECT_EQ(shown, L"新建题录");
    // Asked exactly once, with the button's command id as idFrom.
    EXPECT_EQ(parent.asked, std::vector<UINT_PTR>{100});
    DeleteObject(font);
}
