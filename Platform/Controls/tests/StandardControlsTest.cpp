// Buttons, statics, progress bars and trackbars as child windows: their messages, the notices
// their parent gets, and what they draw headless.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"

namespace {

struct Parent {
    std::vector<std::pair<int, int>> commands;  // (id, code)
    std::vector<std::pair<int, int>> scrolls;   // (code, position of the message)
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;  // custom draw (stage, item)
    LRESULT prepaintAnswer = CDRF_DODEFAULT;
    DWORD_PTR skipPart = 0;
    HBRUSH staticBrush = nullptr;
    int drawItems = 0;
    std::vector<DRAWITEMSTRUCT> comboDraws;        // WM_DRAWITEM of combo boxes
    std::vector<MEASUREITEMSTRUCT> measures;       // WM_MEASUREITEM asked
    UINT fieldHeight = 20;                         // the answer for a combo box's field (item -1)
    std::vector<std::string> links;  // NM_CLICK of a SysLink: "index id url"
};
Parent* g_parent = nullptr;

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

bool IsLink(HWND h) {
    wchar_t cls[32] = {};
    GetClassNameW(h, cls, 32);
    return std::wstring(cls) == WC_LINK;
}

std::string Utf8(const wchar_t* s) {  // ASCII is enough here
    std::string out;
    for (; *s; ++s) out.push_back(static_cast<char>(*s));
    return out;
}

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_COMMAND:
            g_parent->commands.emplace_back(LOWORD(w), HIWORD(w));
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            g_parent->scrolls.emplace_back(LOWORD(w), HIWORD(w));
            return 0;
        case WM_NOTIFY: {
            auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(l);
            if (cd->hdr.code == NM_CLICK && IsLink(cd->hdr.hwndFrom)) {
                auto* n = reinterpret_cast<NMLINK*>(l);
                g_parent->links.push_back(std::to_string(n->item.iLink) + " " + Utf8(n->item.szID) + " " + Utf8(n->item.szUrl));
                return 0;
            }
            if (cd->hdr.code != NM_CUSTOMDRAW) return 0;
            g_parent->stages.emplace_back(cd->dwDrawStage, cd->dwItemSpec);
            if (cd->dwDrawStage == CDDS_PREPAINT) return g_parent->prepaintAnswer;
            if (cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == g_parent->skipPart) {
                FillRect(cd->hdc, &cd->rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                return CDRF_SKIPDEFAULT;
            }
            return CDRF_DODEFAULT;
        }
        case WM_CTLCOLORSTATIC:
            if (!g_parent->staticBrush) break;
            SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 255, 255));
            return reinterpret_cast<LRESULT>(g_parent->staticBrush);
        case WM_MEASUREITEM: {
            // The field gets fieldHeight; items of a variable list are as high as their data says.
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
            g_parent->measures.push_back(*mi);
            if (mi->itemID == static_cast<UINT>(-1)) mi->itemHeight = g_parent->fieldHeight;
            else if (mi->itemData) mi->itemHeight = static_cast<UINT>(mi->itemData >> 24);
            else mi->itemHeight = 24;
            return TRUE;
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            if (di->CtlType == ODT_COMBOBOX) {
                // An item's data is its colour (RGB in the low bytes).
                g_parent->comboDraws.push_back(*di);
                Fill(di->hDC, di->rcItem, static_cast<COLORREF>(di->itemData & 0xFFFFFF));
                return TRUE;
            }
            ++g_parent->drawItems;
            HBRUSH b = CreateSolidBrush((di->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 255));
            FillRect(di->hDC, &di->rcItem, b);
            DeleteObject(b);
            return TRUE;
        }
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

class StandardControls : public ::testing::Test {
protected:
    void SetUp() override {
        g_parent = &parent;
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"ControlsTestParent";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, L"ControlsTestParent", L"parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                              nullptr);
        ShowWindow(top, SW_SHOW);
    }
    void TearDown() override {
        DestroyWindow(top);
        if (parent.staticBrush) DeleteObject(parent.staticBrush);
        g_parent = nullptr;
    }
    HWND Make(LPCWSTR cls, DWORD style, int id, LPCWSTR text = L"", RECT r = {10, 10, 210, 40}) {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    // Paints what is pending and reads a pixel of the parent's client area.
    COLORREF Pixel(int x, int y) {
        Pump();
        HDC dc = GetDC(top);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(top, dc);
        return c;
    }
    // Pixels of a rectangle of the parent whose colour is dark (all channels below 100).
    int DarkPixels(RECT r) {
        Pump();
        HDC dc = GetDC(top);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                n += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
            }
        ReleaseDC(top, dc);
        return n;
    }
    static void Click(HWND h, int x, int y) {
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    int Count(int id, int code) const {
        int n = 0;
        for (auto [i, c] : parent.commands) n += i == id && c == code;
        return n;
    }
    Parent parent;
    HWND top = nullptr;
};

}  // namespace

TEST_F(StandardControls, CheckBoxesToggleByKindAndNotifyOnce) {
    struct Case {
        DWORD style;
        std::vector<UINT> afterClicks;  // the check after each of three clicks
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the parent checks it
    };
    int id = 20;
    for (const Case& c : cases) {
        HWND b = Make(WC_BUTTONW, c.style, ++id, L"选项");
        for (int i = 0; i < 3; ++i) {
            Click(b, 5, 5);
            EXPECT_EQ(IsDlgButtonChecked(top, id), c.afterClicks[static_cast<size_t>(i)]) << c.style << " click " << i;
        }
        EXPECT_EQ(Count(id, BN_CLICKED), 3);
        // A release outside the button is no click.
        SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 5));
        EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
        SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
        EXPECT_EQ(Count(id, BN_CLICKED), 3);
        DestroyWindow(b);
    }
    // Only three-state boxes keep the indeterminate state; a push button has no check.
    HWND two = Make(WC_BUTTONW, BS_AUTOCHECKBOX, 30);
    CheckDlgButton(top, 30, BST_INDETERMINATE);
    EXPECT_EQ(IsDlgButtonChecked(top, 30), static_cast<UINT>(BST_CHECKED));
    HWND push = Make(WC_BUTTONW, BS_PUSHBUTTON, 31, L"", {10, 50, 100, 80});
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(push, BM_CLICK, 0, 0);
    EXPECT_EQ(Count(31, BN_CLICKED), 1);
    EXPECT_EQ(SendMessageW(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    DestroyWindow(two);
}

TEST_F(StandardControls, RadioButtonsCheckWithinTheirGroup) {
    HWND a = Make(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 1, L"a", {10, 10, 100, 30});
    HWND b = Make(WC_BUTTONW, BS_AUTORADIOBUTTON, 2, L"b", {10, 40, 100, 60});
    HWND c = Make(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 3, L"c", {10, 70, 100, 90});  // next group
    CheckDlgButton(top, 1, BST_CHECKED);
    CheckDlgButton(top, 3, BST_CHECKED);
    Click(b, 5, 5);
    EXPECT_EQ(IsDlgButtonChecked(top, 1), 0u);
    EXPECT_EQ(IsDlgButtonChecked(top, 2), 1u);
    EXPECT_EQ(IsDlgButtonChecked(top, 3), 1u) << "another group is left alone";
    Click(a, 5, 5);
    EXPECT_EQ(IsDlgButtonChecked(top, 2), 0u);
    EXPECT_EQ(Count(1, BN_CLICKED) + Count(2, BN_CLICKED), 2);
    CheckRadioButton(top, 1, 3, 2);
    EXPECT_EQ(IsDlgButtonChecked(top, 1) + IsDlgButtonChecked(top, 3), 0u);
    EXPECT_EQ(SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON, DLGC_RADIOBUTTON);
}

TEST_F(StandardControls, ButtonsDrawTheirStates) {
    HWND box = Make(WC_BUTTONW, BS_AUTOCHECKBOX, 1, L"", {10, 10, 100, 30});
    const RECT mark{12, 14, 21, 26};  // inside the 13-pixel box at the left, vertically centred
    EXPECT_EQ(DarkPixels(mark), 0);
    CheckDlgButton(top, 1, BST_CHECKED);
    EXPECT_GT(DarkPixels(mark), 6);
    // An owner-drawn button is the parent's to draw, pressed and released.
    HWND owner = Make(WC_BUTTONW, BS_OWNERDRAW, 2, L"", {10, 50, 100, 80});
    EXPECT_EQ(Pixel(50, 65), RGB(0, 0, 255));
    SendMessageW(owner, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(Pixel(50, 65), RGB(255, 0, 0));
    EXPECT_GE(parent.drawItems, 2);
    // A default push button has the blue double border; a disabled one is grey throughout.
    HWND def = Make(WC_BUTTONW, BS_DEFPUSHBUTTON, 3, L"OK", {120, 10, 200, 40});
    EXPECT_EQ(Pixel(121, 25), RGB(0, 120, 215));
    EnableWindow(def, FALSE);
    EXPECT_EQ(Pixel(120, 25), RGB(191, 191, 191));
    EXPECT_EQ(Pixel(121, 25), RGB(204, 204, 204));
    (void)box;
}

TEST_F(StandardControls, StaticsDrawTextAndPassClicksOn) {
    HWND label = Make(WC_STATICW, SS_LEFT, 5, L"文献管理", {10, 10, 200, 30});
    EXPECT_GT(DarkPixels({10, 10, 80, 30}), 10);
    EXPECT_EQ(SendMessageW(label, WM_NCHITTEST, 0, MAKELPARAM(15, 15)), HTTRANSPARENT);
    // The parent's brush and text colour.
    parent.staticBrush = CreateSolidBrush(RGB(0, 0, 128));
    InvalidateRect(label, nullptr, TRUE);
    EXPECT_EQ(Pixel(190, 28), RGB(0, 0, 128));
    // SS_NOTIFY statics take the mouse and report clicks.
    HWND link = Make(WC_STATICW, SS_NOTIFY | SS_CENTER, 6, L"x", {10, 40, 200, 60});
    EXPECT_EQ(SendMessageW(link, WM_NCHITTEST, 0, MAKELPARAM(15, 45)), HTCLIENT);
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(Count(6, STN_CLICKED), 1);
    // A long text with an end ellipsis stays on its one line.
    HWND cut = Make(WC_STATICW, SS_ENDELLIPSIS, 7, L"很长很长很长很长很长很长很长很长很长很长的标题", {10, 70, 80, 110});
    EXPECT_EQ(DarkPixels({10, 92, 80, 110}), 0);
    (void)cut;
}

TEST_F(StandardControls, ProgressBarKeepsItsPositionInRangeAndFillsItsShare) {
    HWND p = Make(PROGRESS_CLASSW, 0, 8, L"", {10, 10, 210, 30});
    EXPECT_EQ(SendMessageW(p, PBM_SETRANGE32, 0, 200), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageW(p, PBM_SETPOS, 250, 0), 0);
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 200) << "clamped to the range";
    EXPECT_EQ(SendMessageW(p, PBM_SETPOS, 100, 0), 200);
    PBRANGE range{};
    EXPECT_EQ(SendMessageW(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 200);
    // Half of the inner width is filled.
    EXPECT_EQ(Pixel(20, 20), RGB(6, 176, 37));
    EXPECT_EQ(Pixel(108, 20), RGB(6, 176, 37));
    EXPECT_EQ(Pixel(112, 20), RGB(230, 230, 230));
    // Stepping past the end starts over; DELTAPOS answers the old position.
    SendMessageW(p, PBM_SETSTEP, 150, 0);
    SendMessageW(p, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(SendMessageW(p, PBM_DELTAPOS, 10, 0), 50);
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 60);
}

TEST_F(StandardControls, TrackbarScrollsItsParentAndHonoursCustomDraw) {
    HWND t = Make(TRACKBAR_CLASSW, TBS_AUTOTICKS, 9, L"", {10, 10, 210, 50});
    SendMessageW(t, TBM_SETRANGE, TRUE, MAKELPARAM(25, 500));
    SendMessageW(t, TBM_SETPOS, TRUE, 1000);
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 500);
    SendMessageW(t, TBM_SETPOS, TRUE, 25);
    // Dragging the thumb from the left end to the middle of the channel.
    RECT thumb{};
    SendMessageW(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int grabX = (thumb.left + thumb.right) / 2, grabY = (thumb.top + thumb.bottom) / 2;
    SendMessageW(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grabX, grabY));
    SendMessageW(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, grabY));
    SendMessageW(t, WM_LBUTTONUP, 0, MAKELPARAM(100, grabY));
    const int middle = static_cast<int>(SendMessageW(t, TBM_GETPOS, 0, 0));
    EXPECT_NEAR(middle, 262, 5);
    ASSERT_EQ(parent.scrolls.size(), 3u);
    EXPECT_EQ(parent.scrolls[0], std::make_pair(static_cast<int>(TB_THUMBTRACK), middle));
    EXPECT_EQ(parent.scrolls[1], std::make_pair(static_cast<int>(TB_THUMBPOSITION), middle));
    EXPECT_EQ(parent.scrolls[2], std::make_pair(static_cast<int>(TB_ENDTRACK), 0));
    // Keys move by the line and page sizes.
    parent.scrolls.clear();
    SendMessageW(t, TBM_SETPAGESIZE, 0, 50);
    SendMessageW(t, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(t, WM_KEYUP, VK_RIGHT, 0);
    SendMessageW(t, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), middle + 1 - 50);
    ASSERT_EQ(parent.scrolls.size(), 3u);
    EXPECT_EQ(parent.scrolls[0].first, TB_LINEDOWN);
    EXPECT_EQ(parent.scrolls[1].first, TB_ENDTRACK);
    EXPECT_EQ(parent.scrolls[2].first, TB_PAGEUP);
    // Custom draw: the item stages in order, a skipped thumb left to the parent.
    parent.prepaintAnswer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    parent.skipPart = TBCD_THUMB;
    parent.stages.clear();
    InvalidateRect(t, nullptr, TRUE);
    SendMessageW(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const COLORREF inThumb = Pixel(10 + (thumb.left + thumb.right) / 2, 10 + (thumb.top + thumb.bottom) / 2);
    const std::vector<std::pair<DWORD, DWORD_PTR>> expected = {
        {CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, TBCD_TICS}, {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
        {CDDS_ITEMPREPAINT, TBCD_THUMB}, {CDDS_POSTPAINT, 0}};
    EXPECT_EQ(parent.stages, expected);
    EXPECT_EQ(inThumb, RGB(0, 0, 0));
}

TEST_F(StandardControls, ComboBoxItemsLiveInItsListAndItsHeightGoesToTheList) {
    HWND combo = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_SORT, 5, L"", {10, 10, 210, 210});
    RECT r{};
    GetWindowRect(combo, &r);
    const int field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    EXPECT_EQ(r.bottom - r.top, field) << "the field only; the rest is the list's";
    for (LPCWSTR s : {L"charlie", L"Alpha", L"bravo"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    wchar_t text[32] = {};
    SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Alpha") << "sorted without case";
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"BRAVO")), 1);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"brav")), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 7, reinterpret_cast<LPARAM>(L"x")), CB_ERR);
    SendMessageW(combo, CB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(GetWindowTextLengthW(combo), 7);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 0, 0), 2);
    // Programmatic changes send no notices; opening and closing does.
    EXPECT_TRUE(parent.commands.empty());
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    RECT drop{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    EXPECT_EQ(drop.top, r.bottom);
    EXPECT_EQ(drop.bottom - drop.top, 2 * SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0) + 2) << "two items, two rows";
    HWND list = WindowFromPoint(POINT{drop.left + 5, drop.top + 5});
    ASSERT_NE(list, nullptr);
    wchar_t cls[32] = {};
    GetClassNameW(list, cls, 32);
    EXPECT_STREQ(cls, L"ComboLBox");
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{5, CBN_DROPDOWN}, {5, CBN_SELENDCANCEL}, {5, CBN_CLOSEUP}}));
}

TEST_F(StandardControls, ComboListOpensAboveTheFieldAtTheWorkAreasBottom) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(top, nullptr, 0, work.bottom - 60, 400, 60, SWP_NOZORDER);
    HWND combo = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST, 5, L"", {10, 10, 210, 210});
    for (int i = 0; i < 5; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"row"));
    RECT field{}, drop{};
    GetWindowRect(combo, &field);
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    EXPECT_EQ(drop.bottom, field.top);
    EXPECT_LE(drop.bottom, work.bottom);
}

// Owner-drawn combo boxes without strings: the parent measures the field and the items and
// draws them; the items are the data added, read back as their text.
TEST_F(StandardControls, OwnerDrawnComboBoxesHaveTheirParentMeasureAndDrawFieldAndItems) {
    const COLORREF red = RGB(200, 0, 0), green = RGB(0, 160, 0);
    HWND fixed = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 7, L"", {10, 10, 110, 200});
    ASSERT_EQ(parent.measures.size(), 2u);
    EXPECT_EQ(parent.measures[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(parent.measures[0].CtlID, 7u);
    EXPECT_EQ(parent.measures[0].itemID, static_cast<UINT>(-1));
    EXPECT_EQ(parent.measures[1].itemID, 0u);
    RECT r{};
    GetWindowRect(fixed, &r);
    EXPECT_EQ(r.bottom - r.top, 20 + 6) << "the field's item inside its borders";
    EXPECT_EQ(SendMessageW(fixed, CB_GETITEMHEIGHT, 0, 0), 24);
    EXPECT_EQ(SendMessageW(fixed, CB_ADDSTRING, 0, static_cast<LPARAM>(green)), 0);
    EXPECT_EQ(SendMessageW(fixed, CB_ADDSTRING, 0, static_cast<LPARAM>(red)), 1) << "unsorted: in the order added";
    EXPECT_EQ(SendMessageW(fixed, CB_GETITEMDATA, 1, 0), static_cast<LRESULT>(red));
    ULONG_PTR data = 0;
    EXPECT_EQ(SendMessageW(fixed, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(&data)), static_cast<LRESULT>(sizeof data));
    EXPECT_EQ(data, static_cast<ULONG_PTR>(green));
    EXPECT_EQ(SendMessageW(fixed, CB_GETLBTEXTLEN, 5, 0), CB_ERR);
    // The field shows the chosen item as the parent draws it.
    SendMessageW(fixed, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Pixel(10 + 20, 10 + 13), red);
    ASSERT_FALSE(parent.comboDraws.empty());
    const DRAWITEMSTRUCT field = parent.comboDraws.back();
    EXPECT_EQ(field.hwndItem, fixed);
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_EQ(field.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_TRUE(field.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ(field.rcItem.top, 3);
    EXPECT_EQ(field.rcItem.bottom, 23);
    // The dropped list: each item drawn by the parent in its own row, the chosen one selected.
    parent.comboDraws.clear();
    SendMessageW(fixed, CB_SHOWDROPDOWN, TRUE, 0);
    RECT drop{};
    SendMessageW(fixed, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    HWND list = WindowFromPoint(POINT{drop.left + 5, drop.top + 5});
    ASSERT_NE(list, nullptr);
    Pump();
    HDC dc = GetDC(list);
    EXPECT_EQ(GetPixel(dc, 20, 1 + 12), green);
    EXPECT_EQ(GetPixel(dc, 20, 1 + 24 + 12), red);
    ReleaseDC(list, dc);
    std::vector<DRAWITEMSTRUCT> rows;
    for (const auto& d : parent.comboDraws)
        if (!(d.itemState & ODS_COMBOBOXEDIT)) rows.push_back(d);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].hwndItem, fixed);
    EXPECT_EQ(rows[1].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(rows[0].itemState & ODS_SELECTED, 0u);
    SendMessageW(fixed, CB_SHOWDROPDOWN, FALSE, 0);
    // Disabled, the field is drawn with ODS_DISABLED.
    EnableWindow(fixed, FALSE);
    Pump();
    EXPECT_TRUE(parent.comboDraws.back().itemState & ODS_DISABLED);

    // Variable heights: each item measured as it comes (here its data's high byte), rows as high.
    parent.measures.clear();
    HWND variable = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, 8, L"", {150, 10, 250, 200});
    ASSERT_EQ(parent.measures.size(), 1u) << "the field only until items come";
    SendMessageW(variable, CB_ADDSTRING, 0, static_cast<LPARAM>((10u << 24) | green));
    SendMessageW(variable, CB_INSERTSTRING, 1, static_cast<LPARAM>((30u << 24) | red));
    ASSERT_EQ(parent.measures.size(), 3u);
    EXPECT_EQ(parent.measures[2].itemID, 1u);
    EXPECT_EQ(parent.measures[2].itemData, static_cast<ULONG_PTR>((30u << 24) | red));
    EXPECT_EQ(SendMessageW(variable, CB_GETITEMHEIGHT, 0, 0), 10);
    EXPECT_EQ(SendMessageW(variable, CB_GETITEMHEIGHT, 1, 0), 30);
    SendMessageW(variable, CB_SETITEMHEIGHT, 0, 16);
    EXPECT_EQ(SendMessageW(variable, CB_GETITEMHEIGHT, 0, 0), 16);
    EXPECT_EQ(SendMessageW(variable, CB_GETITEMHEIGHT, 1, 0), 30);
    SendMessageW(variable, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(variable, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    list = WindowFromPoint(POINT{drop.left + 5, drop.top + 5});
    ASSERT_NE(list, nullptr);
    Pump();
    dc = GetDC(list);
    EXPECT_EQ(GetPixel(dc, 20, 1 + 8), green);
    EXPECT_EQ(GetPixel(dc, 20, 1 + 16 + 2), red) << "the second row starts below the first's own height";
    EXPECT_EQ(GetPixel(dc, 20, 1 + 16 + 28), red);
    ReleaseDC(list, dc);
    SendMessageW(variable, CB_SHOWDROPDOWN, FALSE, 0);
}

// An image drag shows its copy of the picture with the hot spot under the given position,
// counted from the lock window's corner, follows moves and ends with EndDrag.
TEST_F(StandardControls, ImageDragsShowTheirPictureUnderThePosition) {
    HIMAGELIST list = ImageList_Create(20, 10, ILC_COLOR24 | ILC_MASK, 1, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 10);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Fill(dc, RECT{0, 0, 20, 10}, RGB(200, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ImageList_AddMasked(list, bitmap, RGB(251, 251, 251));
    DeleteObject(bitmap);
    EXPECT_FALSE(ImageList_BeginDrag(list, 3, 0, 0));
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 5, 4));
    ImageList_Destroy(list);  // the drag keeps its own copy
    EXPECT_EQ(vemo::platform::controls::DragImageWindow(), nullptr) << "shown only once entered";
    ASSERT_TRUE(ImageList_DragEnter(nullptr, 100, 100));
    HWND shown = vemo::platform::controls::DragImageWindow();
    ASSERT_NE(shown, nullptr);
    RECT r{};
    GetWindowRect(shown, &r);
    EXPECT_EQ(r.left, 95);
    EXPECT_EQ(r.top, 96);
    EXPECT_EQ(r.right - r.left, 20);
    EXPECT_EQ(SendMessageW(shown, WM_NCHITTEST, 0, MAKELPARAM(100, 100)), HTTRANSPARENT);
    Pump();
    dc = GetDC(shown);
    EXPECT_EQ(GetPixel(dc, 10, 5), RGB(200, 0, 0));
    ReleaseDC(shown, dc);
    ImageList_DragMove(200, 150);
    GetWindowRect(shown, &r);
    EXPECT_EQ(r.left, 195);
    EXPECT_EQ(r.top, 146);
    POINT at{}, hot{};
    EXPECT_NE(ImageList_GetDragImage(&at, &hot), nullptr);
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(hot.y, 4);
    // Locked to a window, positions count from its corner.
    RECT frame{};
    GetWindowRect(top, &frame);
    ImageList_DragEnter(top, 10, 10);
    GetWindowRect(shown, &r);
    EXPECT_EQ(r.left, frame.left + 5);
    EXPECT_EQ(r.top, frame.top + 6);
    ImageList_DragLeave(top);
    EXPECT_EQ(vemo::platform::controls::DragImageWindow(), nullptr);
    ImageList_EndDrag();
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_FALSE(IsWindow(shown));
}

TEST_F(StandardControls, ListBoxSelectsByMouseAndKeys) {
    HWND list = Make(WC_LISTBOXW, LBS_NOTIFY, 6, L"", {10, 10, 210, 110});
    for (int i = 0; i < 20; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
    const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    Click(list, 20, row * 2 + 2);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    SendMessageW(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 19);
    EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0) << "scrolled to show the last row";
    EXPECT_EQ(Count(6, LBN_SELCHANGE), 2);
    // The selected row is drawn highlighted.
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(Pixel(10 + item.right - 4, 10 + item.top + 2), GetSysColor(COLOR_HIGHLIGHT));
}

// SysLink: links of the markup drawn blue, the rest dark; a click on a link and Enter send
// NM_CLICK with its index, id and URL; other tags stay text.
TEST_F(StandardControls, SysLinkDrawsAndClicksItsLinks) {
    HWND link = Make(WC_LINK, WS_TABSTOP, 10,
                     L"见 <a href=\"https://example.org/a\" id=\"home\">主页</a> 与 <A HREF='https://b.example'>帮助</A> <b>x</b>",
                     {10, 100, 390, 130});
    ASSERT_TRUE(link);
    Pump();
    EXPECT_GT(DarkPixels({10, 100, 30, 130}), 5) << "the plain text before the first link";
    // The links by their blue, column by column.
    std::vector<int> starts;
    HDC dc = GetDC(top);
    int lastBlue = -100;
    for (int x = 10; x < 390; ++x) {
        bool any = false;
        for (int y = 100; y < 130 && !any; ++y) {
            const COLORREF c = GetPixel(dc, x, y);
            any = GetBValue(c) > 150 && GetRValue(c) < 80;
        }
        if (!any) continue;
        if (x - lastBlue > 8) starts.push_back(x);  // gaps inside a link are narrower
        lastBlue = x;
    }
    ReleaseDC(top, dc);
    ASSERT_EQ(starts.size(), 2u) << "two links";
    Click(link, starts[0] - 10 + 3, 8);
    Click(link, starts[1] - 10 + 3, 8);
    Click(link, 2, 8);  // plain text: nothing
    EXPECT_EQ(g_parent->links, (std::vector<std::string>{"0 home https://example.org/a", "1  https://b.example"}));
    // Enter: the focused link (the last clicked).
    g_parent->links.clear();
    SetFocus(link);
    SendMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_parent->links, (std::vector<std::string>{"1  https://b.example"}));
    std::wstring text(256, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(link, text.data(), 256)));
    EXPECT_NE(text.find(L"<b>x</b>"), std::wstring::npos);
}
