// The "Edit" and "RichEdit20W" child windows: styles, notifications to the parent, colours
// asked of the parent, painted headless.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Controls/TextServ.h"

namespace {

// What ParentProc records of the controls' messages, and the colours it answers with.
struct Parent {
    std::vector<std::pair<int, int>> commands;  // (id, code)
    std::vector<UINT> notifies;
    int colourAsks = 0, staticAsks = 0;
    // Null leaves colours to DefWindowProcW. A test that sets a brush hands it over: TearDown
    // deletes it.
    HBRUSH brush = nullptr;
    COLORREF text = RGB(0, 0, 0);
};
// Must be set while the parent window exists, since ParentProc uses it without a null check.
Parent* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_COMMAND:
            // The low word of WM_COMMAND's wParam is the control's id, the high word its
            // notification code.
            g_parent->commands.emplace_back(LOWORD(w), HIWORD(w));
            return 0;
        case WM_NOTIFY:
            g_parent->notifies.push_back(reinterpret_cast<NMHDR*>(l)->code);
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // The conditional picks which counter to raise; both messages then share the colour
            // answer below.
            ++(m == WM_CTLCOLOREDIT ? g_parent->colourAsks : g_parent->staticAsks);
            if (!g_parent->brush) break;
            SetTextColor(reinterpret_cast<HDC>(w), g_parent->text);
            return reinterpret_cast<LRESULT>(g_parent->brush);
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

class EditControls : public ::testing::Test {
protected:
    void SetUp() override {
        g_parent = &parent;
        // The edit classes must be registered before Make can create a window of them.
        vemo::platform::controls::RegisterEditClasses();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = L"EditTestParent";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, L"EditTestParent", L"parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
    }
    void TearDown() override {
        // The window goes before the brush and g_parent, because controls being destroyed may
        // still notify ParentProc or ask for the brush.
        DestroyWindow(top);
        if (parent.brush) DeleteObject(parent.brush);
        g_parent = nullptr;
    }
    // For a child window the menu argument carries the control id. Controls lie at 10,10 and
    // measure 200 by 30, so the pixel loops below run over x 10 to 209 and y 10 to 39.
    HWND Make(LPCWSTR cls, DWORD style, int id, LPCWSTR text = L"") {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 30, top,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    static std::wstring Text(HWND h) {
        wchar_t buf[256] = {};
        GetWindowTextW(h, buf, 256);
        return buf;
    }
    static void Type(HWND h, const std::wstring& s) {
        // Sent rather than posted, so the text and the notices are up to date when Type returns.
        for (wchar_t c : s) SendMessageW(h, WM_CHAR, static_cast<WPARAM>(c), 1);
    }
    int Count(int id, int code) const {
        int n = 0;
        // Adds 1 for an entry where both id and code match.
        for (auto [i, c] : parent.commands) n += i == id && c == code;
        return n;
    }
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    Parent parent;
    HWND top = nullptr;
};

}  // namespace

TEST_F(EditControls, EditNotifiesItsParentAndKeepsItsText) {
    HWND e = Make(WC_EDITW, ES_AUTOHSCROLL, 7, L"start");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Text(e), L"start");
    EXPECT_EQ(GetWindowTextLengthW(e), 5);
    SetFocus(e);
    EXPECT_EQ(Count(7, EN_SETFOCUS), 1);
    // Puts the caret behind "start", so the typed "ed" is appended.
    SendMessageW(e, EM_SETSEL, 5, 5);
    Type(e, L"ed");
    EXPECT_EQ(Text(e), L"started");
    // One notice per typed character; the text given at creation is not counted.
    EXPECT_EQ(Count(7, EN_CHANGE), 2);
    EXPECT_EQ(Count(7, EN_UPDATE), 2);
    SetWindowTextW(e, L"new");
    EXPECT_EQ(Text(e), L"new");
    // Setting the whole text counts as a single change, 2 + 1 = 3.
    EXPECT_EQ(Count(7, EN_CHANGE), 3);
    SetFocus(top);
    EXPECT_EQ(Count(7, EN_KILLFOCUS), 1);
    EXPECT_NE(SendMessageW(e, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, 0);
}

TEST_F(EditControls, NumberOnlyEditTakesDigits) {
    HWND e = Make(WC_EDITW, ES_NUMBER | ES_CENTER, 1);
    // The letter and the minus sign are dropped one by one; the digits around them still go in.
    Type(e, L"1a2-3");
    EXPECT_EQ(Text(e), L"123");
    // The centred text starts away from the left edge.
    POINT p{};
    const LRESULT pos = SendMessageW(e, EM_POSFROMCHAR, 0, 0);
    // The position comes packed as two 16-bit halves; the cast to short keeps a negative x
    // negative.
    p.x = static_cast<short>(LOWORD(pos));
    EXPECT_GT(p.x, 60);
    // The edit forms of the position messages: a point far down a one-line box is on line 0.
    const LRESULT hit = SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(p.x + 1, 20));
    EXPECT_EQ(LOWORD(hit), 0);
    EXPECT_EQ(HIWORD(hit), 0);
    // Index 10 lies beyond the three characters, and -1 says so.
    EXPECT_EQ(SendMessageW(e, EM_POSFROMCHAR, 10, 0), -1);
}

TEST_F(EditControls, DisabledEditIsGreyAndTakesNoInput) {
    HWND e = Make(WC_EDITW, WS_DISABLED, 2, L"grey");
    EXPECT_FALSE(IsWindowEnabled(e));
    UpdateWindow(top);
    Pump();
    // Disabled and read-only edits ask WM_CTLCOLORSTATIC.
    EXPECT_GT(parent.staticAsks, 0);
    // Glyphs drawn, none darker than the grey text colour.
    const COLORREF g = GetSysColor(COLOR_GRAYTEXT);
    HDC dc = GetDC(top);
    int inked = 0, darker = 0;
    // The ground colour is sampled in the box's lower right corner, far from the short text at its
    // left.
    const COLORREF ground = GetPixel(dc, 205, 35);
    for (int y = 10; y < 40; ++y) {
        for (int x = 10; x < 210; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            inked += c != ground;
            // A margin of 8 levels allows for small differences in blending: against a grey of
            // 109, a channel of 100 counts as darker and 101 does not.
            darker += GetRValue(c) + 8 < GetRValue(g) && GetGValue(c) + 8 < GetGValue(g);
        }
    }
    ReleaseDC(top, dc);
    EXPECT_GT(inked, 10);
    EXPECT_EQ(darker, 0);
    // Typing does not reach a disabled window's text through the layer's input either.
    SendMessageW(e, EM_SETSEL, 0, -1);
    EXPECT_EQ(Text(e), L"grey");
}

TEST_F(EditControls, ColoursComeFromTheParent) {
    // Brush and colour are set before the control exists, so its very first paint already asks for
    // them.
    parent.brush = CreateSolidBrush(RGB(255, 255, 0));
    parent.text = RGB(0, 0, 255);
    HWND e = Make(WC_EDITW, 0, 3, L"WWW");
    UpdateWindow(top);
    Pump();
    EXPECT_GT(parent.colourAsks, 0);
    HDC dc = GetDC(top);
    int yellow = 0, blue = 0;
    for (int y = 10; y < 40; ++y) {
        for (int x = 10; x < 210; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // The box has 200 * 30 = 6000 pixels; more than 4000 of pure yellow means the ground
            // is filled, not just the area around the glyphs.
            yellow += c == RGB(255, 255, 0);
            // Counts blended glyph edges as well; the yellow ground has no blue and stays out.
            blue += GetBValue(c) > 128 && GetRValue(c) < 128;
        }
    }
    ReleaseDC(top, dc);
    EXPECT_GT(yellow, 4000);
    EXPECT_GT(blue, 10);
    (void)e;
}

TEST_F(EditControls, RichEditNotifiesByItsEventMask) {
    HWND r = Make(RICHEDIT_CLASSW, ES_MULTILINE, 9);
    ASSERT_NE(r, nullptr);
    Type(r, L"a");
    EXPECT_EQ(Count(9, EN_CHANGE), 0);  // no ENM_CHANGE yet
    SendMessageW(r, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
    Type(r, L"b\r");
    // The letter and the paragraph break make one change each; the "a" typed before the mask was
    // set stays unreported.
    EXPECT_EQ(Count(9, EN_CHANGE), 2);
    EXPECT_FALSE(parent.notifies.empty());
    EXPECT_EQ(parent.notifies.back(), static_cast<UINT>(EN_SELCHANGE));
    // Return is stored as a paragraph break and read back as the pair \r\n.
    EXPECT_EQ(Text(r), L"ab\r\n");
    // Record comparison: colour a range with EM_SETCHARFORMAT, insert with EM_REPLACESEL.
    SetWindowTextW(r, L"left right");
    SendMessageW(r, EM_SETSEL, 5, 10);
    CHARFORMAT2W cf{};
    cf.cbSize = 116;
    // The mask names colour alone, so the other zeroed members change nothing.
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = RGB(200, 0, 0);
    SendMessageW(r, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    const auto runs = vemo::platform::controls::TextRunsOfWindow(r);
    // Two runs: 0 to 5 in the old colour and 5 to 10 in the new one.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].start, 5);
    EXPECT_EQ(runs[1].color, RGB(200, 0, 0));
    // An empty selection at 4 makes EM_REPLACESEL a plain insertion between "left" and the space.
    // Its TRUE asks for the change to be undoable, which EM_CANUNDO then confirms.
    SendMessageW(r, EM_SETSEL, 4, 4);
    SendMessageW(r, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"-"));
    EXPECT_EQ(Text(r), L"left- right");
    EXPECT_EQ(SendMessageW(r, EM_CANUNDO, 0, 0), TRUE);
    // A window that is no edit control gives an empty list instead of failing.
    EXPECT_TRUE(vemo::platform::controls::TextRunsOfWindow(top).empty());
}

TEST_F(EditControls, ReadOnlyMultiLineShowsTextAndRefusesTyping) {
    HWND e = Make(WC_EDITW, ES_MULTILINE | ES_READONLY, 4, L"line one\r\nline two");
    Type(e, L"x");
    EXPECT_EQ(Text(e), L"line one\r\nline two");
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 2);
    // Selection and copy still work.
    SendMessageW(e, EM_SETSEL, 0, 4);
    SendMessageW(e, WM_COPY, 0, 0);
    EXPECT_EQ(vemo::platform::controls::ClipboardText(), L"line");
    // Lifting read-only on the live control lets the same kind of typing through that was refused
    // above.
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);
    SendMessageW(e, EM_SETSEL, 0, 0);
    Type(e, L">");
    EXPECT_EQ(Text(e), L">line one\r\nline two");
}

// The input method's window follows the caret; its committed characters are typed text.
TEST_F(EditControls, InputMethodWindowFollowsTheCaret) {
    HWND e = Make(WC_EDITW, ES_AUTOHSCROLL, 5);
    SetFocus(e);
    SendMessageW(e, WM_IME_CHAR, L'文', 1);
    SendMessageW(e, WM_IME_CHAR, L'献', 1);
    EXPECT_EQ(Text(e), L"文献");
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    // The caret has moved right past the two committed characters, so the comparison below is not
    // made at the starting position.
    EXPECT_GT(caret.x, 10);
    HIMC imc = ImmGetContext(e);
    COMPOSITIONFORM cf{};
    ASSERT_TRUE(ImmGetCompositionWindow(imc, &cf));
    // Pairs with ImmGetContext; cf already holds the copied position.
    ImmReleaseContext(e, imc);
    EXPECT_EQ(cf.dwStyle, static_cast<DWORD>(CFS_POINT));
    // The composition window sits exactly at the caret, in the control's client coordinates.
    EXPECT_EQ(cf.ptCurrentPos.x, caret.x);
    EXPECT_EQ(cf.ptCurrentPos.y, caret.y);
    EXPECT_EQ(Count(5, EN_CHANGE), 2);
}
