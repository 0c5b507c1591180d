// The windowless text services through a recording host: the COM surface, change notices,
// editing rules, the caret and timers the host is asked for, formats and drawing.

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/TextServ.h"
#include "Platform/Controls/tests/FakeHost.h"

using vemo::test::Engine;
using vemo::test::FakeHost;
using vemo::test::HeldKeys;
namespace controls = vemo::platform::controls;

namespace {

// A memory context of the size of the host's client area, white.
struct Canvas {
    Canvas(int w, int h) : w(w), h(h) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bm);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    void Draw(Engine& e, const RECT& r) {
        RECTL b{r.left, r.top, r.right, r.bottom};
        RECT u = r;
        ASSERT_EQ(e->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &b, nullptr, &u, nullptr, 0, TXTVIEW_ACTIVE), S_OK);
    }
    // Rows holding non-white pixels: first and one past the last (-1 when none).
    std::pair<int, int> InkRows() const {
        int first = -1, last = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    if (first < 0) first = y;
                    last = y + 1;
                    break;
                }
            }
        }
        return {first, last};
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += GetPixel(dc, x, y) == c;
        return n;
    }
    bool Same(const Canvas& o) const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (GetPixel(dc, x, y) != GetPixel(o.dc, x, y)) return false;
        return true;
    }
    int w, h;
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
};

}  // namespace

TEST(TextServices, ComSurfaceAndStrings) {
    FakeHost host;
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CreateTextServices(nullptr, &host, &unknown), S_OK);
    ITextServices* ts = nullptr;
    EXPECT_EQ(unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&ts)), S_OK);
    ASSERT_NE(ts, nullptr);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(unknown->QueryInterface(IID_ITextHost, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(unknown->Release(), 1u);  // the interface still holds one
    EXPECT_EQ(ts->Release(), 0u);

    IUnknown* outer = reinterpret_cast<IUnknown*>(&host);
    EXPECT_EQ(CreateTextServices(outer, &host, &unknown), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CreateTextServices(nullptr, nullptr, &unknown), E_INVALIDARG);

    BSTR s = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(s[3], L'\0');
    SysFreeString(s);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    BSTR t = SysAllocString(L"文献𠀀");
    EXPECT_EQ(SysStringLen(t), 3u);
    SysFreeString(t);
}

TEST(TextServices, ChangeNoticesOncePerUserEditOnly) {
    FakeHost host;
    Engine e(host);
    e.Type(L"abc");
    EXPECT_EQ(host.Count(EN_CHANGE), 3);
    e.Key(VK_BACK);
    EXPECT_EQ(host.Count(EN_CHANGE), 4);
    EXPECT_EQ(e.Text(), L"ab");

    // Loading text is not an edit, and leaves nothing to undo.
    e->TxSetText(L"one\r\ntwo\nthree");
    EXPECT_EQ(host.Count(EN_CHANGE), 4);
    EXPECT_EQ(e.Send(EM_CANUNDO), FALSE);
    EXPECT_EQ(e.Text(), L"one");  // a single line keeps its first paragraph

    // A stream-in with the notices switched off raises none; with them on, one.
    e.Send(EM_SETEVENTMASK, 0, 0);
    e.StreamIn("{\\rtf1 quiet}", SF_RTF);
    e.Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
    EXPECT_EQ(host.Count(EN_CHANGE), 4);
    EXPECT_EQ(e.Text(), L"quiet");
    e.StreamIn("{\\rtf1 loud}", SF_RTF);
    EXPECT_EQ(host.Count(EN_CHANGE), 5);

    e.Send(EM_SETSEL, 4, 4);
    e.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"er"));
    EXPECT_EQ(e.Text(), L"louder");
    EXPECT_EQ(host.Count(EN_CHANGE), 6);
    // Selection moves are not changes.
    e.Key(VK_LEFT);
    e.Send(EM_SETSEL, 0, -1);
    EXPECT_EQ(host.Count(EN_CHANGE), 6);
}

TEST(TextServices, SingleLineKeepsTheFirstLineAndMultiLineGivesCrLf) {
    FakeHost host;
    Engine e(host);
    e->TxSetText(L"first\r\nsecond");
    EXPECT_EQ(e.Text(), L"first");
    e.Send(WM_CHAR, '\r');
    EXPECT_EQ(e.Text(), L"first");

    FakeHost multi;
    multi.bits |= TXTBIT_MULTILINE;
    Engine m(multi);
    m->TxSetText(L"first\nsecond");
    EXPECT_EQ(m.Text(), L"first\r\nsecond");
    EXPECT_EQ(m.Send(WM_GETTEXTLENGTH), 13);
    GETTEXTLENGTHEX plain{GTL_DEFAULT, 1200};
    EXPECT_EQ(m.Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&plain)), 12);
    EXPECT_EQ(m.Send(EM_GETLINECOUNT), 2);
    EXPECT_EQ(m.Send(EM_LINEINDEX, 1), 6);
    EXPECT_EQ(m.Send(EM_LINELENGTH, 7), 6);
    EXPECT_EQ(m.Send(EM_EXLINEFROMCHAR, 0, 8), 1);
    m.Send(EM_SETSEL, 5, 5);
    m.Send(WM_CHAR, '\r');
    EXPECT_EQ(m.Text(), L"first\r\n\r\nsecond");
    wchar_t buf[8];
    EXPECT_EQ(m.Send(WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buf)), 7);
    EXPECT_STREQ(buf, L"first\r\n");
    // EM_GETLINE: the size in the buffer's first character, no NUL written.
    wchar_t line[8] = {4, L'#', L'#', L'#', L'#', L'#', L'#', L'#'};
    EXPECT_EQ(m.Send(EM_GETLINE, 2, reinterpret_cast<LPARAM>(line)), 4);
    EXPECT_EQ(std::wstring(line, 5), L"seco#");
    // No text is an empty string, not none.
    m->TxSetText(L"");
    BSTR empty = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(m->TxGetText(&empty), S_OK);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(TextServices, ReadOnlyAndMaximumLength) {
    FakeHost host;
    host.bits |= TXTBIT_READONLY;
    Engine e(host);
    e->TxSetText(L"fixed");
    e.Type(L"x");
    e.Key(VK_BACK);
    e.Key(VK_DELETE);
    e.Send(WM_PASTE);
    EXPECT_EQ(e.Text(), L"fixed");
    EXPECT_EQ(host.Count(EN_CHANGE), 0);
    // The caret and selection still move.
    e.Key(VK_END);
    EXPECT_EQ(e.Sel().cpMin, 5);
    e.Send(EM_SETREADONLY, FALSE);
    e.Type(L"!");
    EXPECT_EQ(e.Text(), L"fixed!");

    FakeHost limited;
    limited.maxLength = 5;
    Engine l(limited);
    l.Type(L"abcdefg");
    EXPECT_EQ(l.Text(), L"abcde");
    EXPECT_EQ(limited.Count(EN_CHANGE), 5);
    EXPECT_GE(limited.Count(EN_MAXTEXT), 1);
    ASSERT_TRUE(controls::SetClipboardText(L"123456"));
    l.Send(EM_SETSEL, 1, 3);
    l.Send(WM_PASTE);
    EXPECT_EQ(l.Text(), L"a12de");  // the paste cut at the limit
    l.Send(EM_EXLIMITTEXT, 0, 8);
    l.Send(EM_SETSEL, 5, 5);
    l.Send(WM_PASTE);
    EXPECT_EQ(l.Text(), L"a12de123");
}

TEST(TextServices, PasswordShowsItsCharacterAndRefusesCopy) {
    FakeHost host;
    host.bits |= TXTBIT_USEPASSWORD;
    host.client = RECT{0, 0, 120, 24};
    Engine e(host);
    e->TxSetText(L"secret");
    FakeHost plainHost;
    plainHost.client = host.client;
    Engine plain(plainHost);
    plain->TxSetText(L"******");
    Canvas a(120, 24), b(120, 24);
    a.Draw(e, host.client);
    b.Draw(plain, host.client);
    EXPECT_TRUE(a.Same(b));
    EXPECT_GT(a.Count(RGB(255, 255, 255)), 0);
    EXPECT_LT(a.Count(RGB(255, 255, 255)), 120 * 24);

    ASSERT_TRUE(controls::SetClipboardText(L"before"));
    e.Send(EM_SETSEL, 0, -1);
    e.Send(WM_COPY);
    e.Send(WM_CUT);
    EXPECT_EQ(controls::ClipboardText(), L"before");
    EXPECT_EQ(e.Text(), L"secret");
    // Changing the character is seen at once.
    e.Send(EM_SETPASSWORDCHAR, L'#');
    EXPECT_EQ(e.Send(EM_GETPASSWORDCHAR), L'#');
}

TEST(TextServices, CaretPositionAfterEveryKey) {
    FakeHost host;
    Engine e(host);
    e.Send(WM_SETFOCUS);
    ASSERT_GT(host.Calls("TxCreateCaret"), 0);
    EXPECT_EQ(host.caretShown, 1);
    const POINT start = host.caret;
    int xs[4] = {start.x};
    for (int i = 1; i <= 3; ++i) {
        e.Type(L"m");
        xs[i] = host.caret.x;
        EXPECT_GT(xs[i], xs[i - 1]);
        EXPECT_EQ(host.caret.y, start.y);
    }
    e.Key(VK_LEFT);
    EXPECT_EQ(host.caret.x, xs[2]);
    e.Key(VK_HOME);
    EXPECT_EQ(host.caret.x, xs[0]);
    e.Key(VK_END);
    EXPECT_EQ(host.caret.x, xs[3]);
    POINT p{};
    e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 2);
    EXPECT_EQ(p.x, xs[2]);
    // A selection hides the caret; focus away hides it too.
    e.Send(EM_SETSEL, 0, 2);
    EXPECT_EQ(host.caretShown, 0);
    e.Send(EM_SETSEL, 1, 1);
    EXPECT_EQ(host.caretShown, 1);
    e.Send(WM_KILLFOCUS);
    EXPECT_EQ(host.caretShown, 0);
}

TEST(TextServices, ExtentAndClientAreReadAgainAfterResize) {
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
    host.client = RECT{0, 0, 400, 200};
    Engine e(host);
    e->TxSetText(L"words that wrap once the box gets narrow enough");
    EXPECT_EQ(e.Send(EM_GETLINECOUNT), 1);
    const int reads = host.extentReads;
    host.client = RECT{0, 0, 80, 200};
    host.extent = SIZEL{2116, 5292};
    e.Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(80, 200));
    EXPECT_GT(host.extentReads, reads);
    EXPECT_GT(e.Send(EM_GETLINECOUNT), 2);
    // Natural size: the height of the wrapped lines.
    LONG w = 80, h = 0;
    EXPECT_EQ(e->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr, TXTNS_FITTOCONTENT, nullptr, &w, &h), S_OK);
    EXPECT_GT(h, 40);
    EXPECT_LE(w, 80);
}

TEST(TextServices, BlinkAndDragScrollTimersActWhenTheHostForwardsThem) {
    FakeHost host;
    host.client = RECT{0, 0, 60, 24};
    Engine e(host);
    e->TxSetText(L"a line far longer than the narrow box that shows it");
    e.Send(WM_SETFOCUS);
    ASSERT_EQ(host.timers.count(controls::kCaretBlinkTimer), 1u);
    EXPECT_EQ(host.timers[controls::kCaretBlinkTimer], GetCaretBlinkTime());
    EXPECT_EQ(host.caretShown, 1);
    e.Send(WM_TIMER, controls::kCaretBlinkTimer);
    EXPECT_EQ(host.caretShown, 0);
    e.Send(WM_TIMER, controls::kCaretBlinkTimer);
    EXPECT_EQ(host.caretShown, 1);

    // Press in the text, hold the mouse right of the box: each tick selects further and
    // scrolls, the caret staying inside the box.
    e.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 10));
    EXPECT_TRUE(host.capture);
    ASSERT_EQ(host.timers.count(controls::kDragScrollTimer), 1u);
    e.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 10));
    LONG last = e.Sel().cpMax;
    for (int i = 0; i < 5; ++i) {
        e.Send(WM_TIMER, controls::kDragScrollTimer);
        EXPECT_GT(e.Sel().cpMax, last);
        last = e.Sel().cpMax;
        EXPECT_LT(host.caret.x, 60);
    }
    EXPECT_EQ(e.Sel().cpMin, 0);
    e.Send(WM_LBUTTONUP, 0, MAKELPARAM(90, 10));
    EXPECT_FALSE(host.capture);
    EXPECT_EQ(host.timers.count(controls::kDragScrollTimer), 0u);
    e.Send(WM_KILLFOCUS);
    EXPECT_EQ(host.timers.count(controls::kCaretBlinkTimer), 0u);

    // A host whose caret blinks by itself refuses the timer; the caret stays shown.
    FakeHost own;
    own.acceptBlink = false;
    Engine o(own);
    o.Send(WM_SETFOCUS);
    o.Send(WM_TIMER, controls::kCaretBlinkTimer);
    EXPECT_EQ(own.caretShown, 1);
}

TEST(TextServices, UndoGroupsTypingAndRedoes) {
    FakeHost host;
    Engine e(host);
    e.Type(L"abc");
    e.Key(VK_LEFT);
    e.Type(L"X");
    EXPECT_EQ(e.Text(), L"abXc");
    EXPECT_EQ(e.Send(EM_UNDO), TRUE);
    EXPECT_EQ(e.Text(), L"abc");
    EXPECT_EQ(e.Send(EM_UNDO), TRUE);
    EXPECT_EQ(e.Text(), L"");
    EXPECT_EQ(e.Send(EM_CANUNDO), FALSE);
    EXPECT_EQ(e.Send(EM_REDO), TRUE);
    EXPECT_EQ(e.Text(), L"abc");
    // Backspaces in a row are one step; an undo raises a notice.
    e.Key(VK_END);
    e.Key(VK_BACK);
    e.Key(VK_BACK);
    EXPECT_EQ(e.Text(), L"a");
    const int notices = host.Count(EN_CHANGE);
    e.Send(WM_UNDO);
    EXPECT_EQ(e.Text(), L"abc");
    EXPECT_EQ(host.Count(EN_CHANGE), notices + 1);
    // EM_REPLACESEL with undo is a step; without, it empties the buffer.
    e.Send(EM_SETSEL, 1, 2);
    e.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"文献"));
    EXPECT_EQ(e.Text(), L"a文献c");
    EXPECT_EQ(e.Sel().cpMin, 3);
    e.Send(EM_UNDO);
    EXPECT_EQ(e.Text(), L"abc");
    e.Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"-"));
    EXPECT_EQ(e.Send(EM_CANUNDO), FALSE);
    e.Send(EM_EMPTYUNDOBUFFER);
    EXPECT_EQ(e.Send(EM_CANREDO), FALSE);
}

TEST(TextServices, KeysWithModifiersSelectCutPasteAndUndo) {
    FakeHost host;
    Engine e(host);
    e.Type(L"ab");
    e.Type(L"文献");
    {
        HeldKeys shift({VK_SHIFT});
        e.Key(VK_LEFT);
        e.Key(VK_LEFT);
    }
    EXPECT_EQ(e.Sel().cpMin, 2);
    EXPECT_EQ(e.Sel().cpMax, 4);
    {
        HeldKeys ctrl({VK_CONTROL});
        e.Key('X');
        EXPECT_EQ(e.Text(), L"ab");
        EXPECT_EQ(controls::ClipboardText(), L"文献");
        e.Key('V');
        EXPECT_EQ(e.Text(), L"ab文献");
        e.Key('Z');
        EXPECT_EQ(e.Text(), L"ab");
        e.Key('Y');
        EXPECT_EQ(e.Text(), L"ab文献");
        e.Key('A');
        EXPECT_EQ(e.Sel().cpMax, 4);
        EXPECT_EQ(e.Sel().cpMin, 0);
        e.Key(VK_INSERT);  // Ctrl+Insert copies
        EXPECT_EQ(controls::ClipboardText(), L"ab文献");
    }
    // Ctrl+Left moves by word; a Chinese character is a word of its own.
    e->TxSetText(L"some words 文献");
    e.Key(VK_END);
    {
        HeldKeys ctrl({VK_CONTROL});
        e.Key(VK_LEFT);
        EXPECT_EQ(e.Sel().cpMin, 12);
        e.Key(VK_LEFT);
        EXPECT_EQ(e.Sel().cpMin, 11);
        e.Key(VK_LEFT);
        EXPECT_EQ(e.Sel().cpMin, 5);
    }
}

TEST(TextServices, DoubleClickSelectsAWordAndAChineseCharacter) {
    FakeHost host;
    host.client = RECT{0, 0, 400, 30};
    Engine e(host);
    e->TxSetText(L"hello world 文献检索");
    POINT p{};
    e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 7);
    e.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x + 1, p.y + 5));
    e.Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x + 1, p.y + 5));
    EXPECT_EQ(e.Sel().cpMin, 6);
    EXPECT_EQ(e.Sel().cpMax, 12);
    e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 13);
    e.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x + 2, p.y + 5));
    e.Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x + 2, p.y + 5));
    EXPECT_EQ(e.Sel().cpMin, 13);
    EXPECT_EQ(e.Sel().cpMax, 14);
}

TEST(TextServices, SelectionRangesClampAndTextRangesStayInTheirBuffer) {
    FakeHost host;
    Engine e(host);
    e->TxSetText(L"0123456789");
    e.Send(EM_SETSEL, 3, 500);
    EXPECT_EQ(e.Sel().cpMin, 3);
    EXPECT_EQ(e.Sel().cpMax, 10);
    e.Send(EM_SETSEL, 0, -1);
    EXPECT_EQ(e.Sel().cpMax, 10);
    CHARRANGE cr{-5, 4};
    e.Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    EXPECT_EQ(e.Sel().cpMin, 0);
    EXPECT_EQ(e.Sel().cpMax, 4);
    DWORD a = 0, b = 0;
    e.Send(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 4u);

    // A range of 3 gets 3 characters and a NUL, never more, even past the text's end.
    wchar_t buf[6];
    std::fill(std::begin(buf), std::end(buf), L'#');
    TEXTRANGEW tr{{8, 11}, buf};
    EXPECT_EQ(e.Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)), 2);
    EXPECT_STREQ(buf, L"89");
    EXPECT_EQ(buf[4], L'#');
    std::fill(std::begin(buf), std::end(buf), L'#');
    tr = TEXTRANGEW{{2, 5}, buf};
    EXPECT_EQ(e.Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)), 3);
    EXPECT_STREQ(buf, L"234");
    EXPECT_EQ(buf[4], L'#');
}

TEST(TextServices, ColourOnASelectionColoursExactlyThatRange) {
    FakeHost host;
    Engine e(host);
    e->TxSetText(L"compare these records");
    e.Send(EM_SETSEL, 8, 13);
    CHARFORMAT2W cf{};
    cf.cbSize = 116;
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = RGB(255, 0, 0);
    EXPECT_EQ(e.Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)), 1);
    const auto runs = controls::TextRunsOf(e.get());
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].length, 8);
    EXPECT_EQ(runs[0].color, RGB(0, 0, 0));
    EXPECT_EQ(runs[1].start, 8);
    EXPECT_EQ(runs[1].length, 5);
    EXPECT_EQ(runs[1].color, RGB(255, 0, 0));
    EXPECT_EQ(runs[2].length, 8);
    // The selection's format reads back; a mixed selection has CFM_COLOR cleared.
    CHARFORMAT2W got{};
    got.cbSize = sizeof got;
    e.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got));
    EXPECT_TRUE(got.dwMask & CFM_COLOR);
    EXPECT_EQ(got.crTextColor, RGB(255, 0, 0));
    EXPECT_STREQ(got.szFaceName, L"微软雅黑");
    e.Send(EM_SETSEL, 0, -1);
    e.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got));
    EXPECT_FALSE(got.dwMask & CFM_COLOR);
    // Typing after the coloured range continues its colour; SCF_ALL recolours everything.
    e.Send(EM_SETSEL, 13, 13);
    e.Type(L"!");
    EXPECT_EQ(controls::TextRunsOf(e.get())[1].length, 6);
    cf.crTextColor = RGB(0, 0, 255);
    e.Send(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    EXPECT_EQ(controls::TextRunsOf(e.get()).size(), 1u);
    // A format of the wrong size is refused.
    cf.cbSize = 12;
    EXPECT_EQ(e.Send(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf)), 0);
}

TEST(TextServices, HostFormatsAreReadAgainOnPropertyChange) {
    FakeHost host;
    Engine e(host);
    e->TxSetText(L"text");
    const int reads = host.charFormatReads;
    host.cf.dwEffects = CFE_BOLD;
    host.cf.crTextColor = RGB(0, 128, 0);
    e->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    EXPECT_GT(host.charFormatReads, reads);
    const auto runs = controls::TextRunsOf(e.get());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, RGB(0, 128, 0));
    EXPECT_TRUE(runs[0].bold);
    // Property bits come and go: multi-line, read-only.
    e->OnTxPropertyBitsChange(TXTBIT_READONLY, TXTBIT_READONLY);
    e.Type(L"x");
    EXPECT_EQ(e.Text(), L"text");
    e->OnTxPropertyBitsChange(TXTBIT_READONLY, 0);
    e.Type(L"x");
    EXPECT_EQ(e.Text(), L"xtext");
}

// The skin engine's single-line box: a 30-pixel control with a 17-pixel line has its text
// rectangle at 6..23; the text is drawn inside it, from its top.
TEST(TextServices, SingleLineTextStaysInItsRectangle) {
    FakeHost host;
    host.cf.yHeight = 11 * 1440 / 96;  // "微软雅黑" -11: a 17-pixel line
    const int top = 2 + (26 - 17) / 2;
    host.client = RECT{4, top, 196, top + 17};
    ASSERT_EQ(top, 6);
    Engine e(host);
    e->TxSetText(L"Ågj文献");
    Canvas c(200, 30);
    c.Draw(e, host.client);
    const auto [first, last] = c.InkRows();
    EXPECT_GE(first, 6);
    EXPECT_LE(first, 9);
    EXPECT_LE(last, 23);
    EXPECT_GT(last, 15);
    // Transparent: nothing but the glyphs was painted.
    EXPECT_GT(c.Count(RGB(255, 255, 255)), 200 * 30 - 600);
}

TEST(TextServices, LineSpacingRuleFiveAndSpaceAfter) {
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    host.client = RECT{0, 0, 300, 200};
    Engine e(host);
    e->TxSetText(L"one\rtwo\rthree");
    POINT p1{}, p2{};
    e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p1), 4);
    const int single = p1.y;
    ASSERT_GT(single, 10);
    PARAFORMAT2 pf{};
    pf.cbSize = 188;
    pf.dwMask = PFM_SPACEAFTER | PFM_LINESPACING;
    pf.bLineSpacingRule = 5;
    pf.dyLineSpacing = 28;  // 1.4 lines
    pf.dySpaceAfter = 20;   // 1 pixel... rounded from 20 twips
    CHARRANGE all{0, -1};
    e.Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    EXPECT_EQ(e.Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)), TRUE);
    e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p1), 4);
    e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p2), 8);
    EXPECT_EQ(p1.y, single * 28 / 20 + 1);
    EXPECT_EQ(p2.y - p1.y, p1.y);
    PARAFORMAT2 got{};
    got.cbSize = sizeof got;
    e.Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.bLineSpacingRule, 5);
    EXPECT_EQ(got.dyLineSpacing, 28);
    EXPECT_EQ(got.cTabCount, 1);
    EXPECT_EQ(got.rgxTabs[0], 720);
}

TEST(TextServices, AlignmentFromTheParagraphFormat) {
    FakeHost left, centre, right;
    centre.pf.wAlignment = PFA_CENTER;
    right.pf.wAlignment = PFA_RIGHT;
    LONG xs[3];
    FakeHost* hosts[] = {&left, &centre, &right};
    for (int i = 0; i < 3; ++i) {
        hosts[i]->client = RECT{0, 0, 200, 30};
        Engine e(*hosts[i]);
        e->TxSetText(L"mid");
        POINT p{};
        e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 0);
        xs[i] = p.x;
    }
    EXPECT_EQ(xs[0], 0);
    EXPECT_GT(xs[1], 70);
    EXPECT_LT(xs[1], 100);
    EXPECT_GT(xs[2], 160);
}

TEST(TextServices, TheSelectedParagraphsTakeTheAlignmentAndNewOnesFollowTheirParagraph) {
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    host.client = RECT{0, 0, 300, 200};
    Engine e(host);
    e->TxSetText(L"one\rtwo\r");
    CHARRANGE end{8, 8};
    e.Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    PARAFORMAT2 right{};
    right.cbSize = sizeof right;
    right.dwMask = PFM_ALIGNMENT;
    right.wAlignment = PFA_RIGHT;
    EXPECT_EQ(e.Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&right)), TRUE);
    e.Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"last\rmore"));
    auto xAt = [&](LONG cp) {
        POINT p{};
        e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), cp);
        return p.x;
    };
    auto alignmentAt = [&](LONG cp) {
        CHARRANGE at{cp, cp};
        e.Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
        PARAFORMAT2 got{};
        got.cbSize = sizeof got;
        e.Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&got));
        return got.wAlignment;
    };
    // "one" and "two" stay at the left; "last" and the paragraph split from it at the right.
    EXPECT_EQ(xAt(0), 0);
    EXPECT_EQ(xAt(4), 0);
    EXPECT_GT(xAt(8), 200);
    EXPECT_GT(xAt(13), 200);
    EXPECT_EQ(alignmentAt(0), PFA_LEFT);
    EXPECT_EQ(alignmentAt(9), PFA_RIGHT);
    // Taking the break before "last" away joins it to "two", which keeps its own alignment.
    CHARRANGE brk{7, 8};
    e.Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&brk));
    e.Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    EXPECT_EQ(xAt(4), 0);
    EXPECT_EQ(alignmentAt(4), PFA_LEFT);
    EXPECT_EQ(alignmentAt(13), PFA_RIGHT);
}

TEST(TextServices, LoneSurrogatesAndNulsAreKeptOrReplacedAndDrawn) {
    FakeHost host;
    Engine e(host);
    e.Send(WM_CHAR, 0xD840);  // a UTF-16 pair typed in halves is one character
    e.Send(WM_CHAR, 0xDC00);
    EXPECT_EQ(e.Text(), std::wstring(1, static_cast<wchar_t>(0x20000)));
    e.Send(WM_CHAR, 0xD800);  // a lone half
    e.Send(WM_CHAR, 'a');
    e.Send(WM_CHAR, 0xDC01);
    e.Send(WM_CHAR, 0);
    const std::wstring expect = {static_cast<wchar_t>(0x20000), static_cast<wchar_t>(0xFFFD), L'a', static_cast<wchar_t>(0xFFFD)};
    EXPECT_EQ(e.Text(), expect);
    const wchar_t odd[] = {L'x', static_cast<wchar_t>(0xDC00), L'y', 0};
    e.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(odd));
    e.StreamIn(std::string("n\0ul", 4), SF_TEXT);  // a NUL inside the text
    EXPECT_EQ(e.Text(), std::wstring(L"n\0ul", 4));
    Canvas c(200, 30);
    c.Draw(e, host.client);
    POINT p{};
    e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 2);
    EXPECT_GT(p.x, 0);
    const POINT at{p.x + 1, p.y + 2};
    EXPECT_EQ(e.Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at)), 2);
}

TEST(TextServices, CursorIsTheIBeamOverTheText) {
    FakeHost host;
    Engine e(host);
    e->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &host.client, 10, 10);
    EXPECT_EQ(host.cursor, LoadCursorW(nullptr, IDC_IBEAM));
    e->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &host.client, 300, 10);
    EXPECT_EQ(host.cursor, LoadCursorW(nullptr, IDC_ARROW));
}

TEST(TextServices, RequestResizeWhenTheContentGrows) {
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    Engine e(host, ENM_CHANGE | ENM_REQUESTRESIZE);
    e.Send(EM_GETLINECOUNT);
    const int before = host.Count(EN_REQUESTRESIZE);
    e.Type(L"a\rb");
    e.Send(EM_GETLINECOUNT);
    EXPECT_GT(host.Count(EN_REQUESTRESIZE), before);
}

TEST(TextServices, MultiLineScrollsToTheCaretByKeysAndWheel) {
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    host.client = RECT{0, 0, 200, 60};
    Engine e(host);
    std::wstring text;
    for (int i = 0; i < 12; ++i) text += L"line " + std::to_wstring(i) + L"\r";
    e->TxSetText(text.c_str());
    e.Send(WM_SETFOCUS);
    {
        HeldKeys ctrl({VK_CONTROL});
        e.Key(VK_END);
    }
    EXPECT_GT(e.Send(EM_GETFIRSTVISIBLELINE), 5);
    EXPECT_GE(host.caret.y, 0);
    EXPECT_LE(host.caret.y + host.caretHeight, 60);
    {
        HeldKeys ctrl({VK_CONTROL});
        e.Key(VK_HOME);
    }
    EXPECT_EQ(e.Send(EM_GETFIRSTVISIBLELINE), 0);
    EXPECT_EQ(host.caret.y, 0);
    // A page down moves the caret by the lines the box shows.
    e.Key(VK_NEXT);
    const LRESULT line = e.Send(EM_EXLINEFROMCHAR, 0, e.Sel().cpMin);
    EXPECT_GE(line, 2);
    EXPECT_LE(line, 4);
    e.Key(VK_DOWN);
    EXPECT_EQ(e.Send(EM_EXLINEFROMCHAR, 0, e.Sel().cpMin), line + 1);
    e.Key(VK_UP);
    e.Key(VK_PRIOR);
    EXPECT_EQ(e.Send(EM_EXLINEFROMCHAR, 0, e.Sel().cpMin), 0);
    // The wheel scrolls without moving the caret.
    const CHARRANGE before = e.Sel();
    e.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_GT(e.Send(EM_GETFIRSTVISIBLELINE), 0);
    EXPECT_EQ(e.Sel().cpMin, before.cpMin);
    e.Send(EM_SCROLLCARET);
    EXPECT_EQ(e.Send(EM_GETFIRSTVISIBLELINE), 0);
}

TEST(TextServices, OpaqueBackgroundColourAndMargins) {
    FakeHost host;
    host.back = TXTBACK_OPAQUE;
    host.client = RECT{0, 0, 120, 24};
    Engine e(host);
    e->TxSetText(L"i");
    e.Send(EM_SETBKGNDCOLOR, 0, RGB(0, 0, 255));
    e.Send(EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(20, 0));
    Canvas c(120, 24);
    c.Draw(e, host.client);
    EXPECT_GT(c.Count(RGB(0, 0, 255)), 120 * 24 - 200);
    POINT p{};
    e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 0);
    EXPECT_EQ(p.x, 20);
    // Back to the system colour: white.
    e.Send(EM_SETBKGNDCOLOR, 1, 0);
    c.Draw(e, host.client);
    EXPECT_GT(c.Count(GetSysColor(COLOR_WINDOW)), 120 * 24 - 200);
}
