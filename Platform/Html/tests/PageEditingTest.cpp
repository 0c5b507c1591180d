// Editing text in the page view: the region model's edits on real markup, the caret placed by
// the pointer and moved by the keys at the text layout's stops (combining marks, CJK runs),
// the selection drawn, undo by typing runs, the clipboard (text and HTML; never a password's),
// and the events a page and its host see. Then one user's session over every kind of region
// (an editable title and body, a text input, a password input) played by a program of its own
// headless and under Xvfb: both store the same values and draw the same picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Html/PageEditing.h"
#include "Platform/Html/PageView.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Window.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextWidth.h"

namespace fs = std::filesystem;
using namespace vemo::platform::html;
using vemo::platform::html::detail::RegionText;
using vemo::text::WideToUtf8;

namespace {

// ---- The region's text and its edits ------------------------------------------------------

TEST(RegionText, EditsKeepTheMarkupAUserExpects) {
    const size_t npos = std::wstring::npos;
    const struct {
        const wchar_t* html;
        const wchar_t* flat;  // the region's text before the edit
        size_t from, to;
        const wchar_t* insert;  // nullptr: Enter at `from`
        const wchar_t* after;
    } cases[] = {
        // Typing into the middle of formatted text stays in its element.
        {L"ab<b>cd</b>ef", L"abcdef", 3, 3, L"X", L"ab<b>cXd</b>ef"},
        // At the end of an element the text goes on in it.
        {L"ab<b>cd</b>ef", L"abcdef", 4, 4, L"X", L"ab<b>cdX</b>ef"},
        // A line break typed is a <br>.
        {L"abc", L"abc", 1, 1, L"x\r\ny", L"ax<br>ybc"},
        // Deleting over a <br> removes it.
        {L"ab<br>cd", L"ab\ncd", 1, 4, L"", L"ad"},
        // Backspace at a paragraph's start joins it to the one before.
        {L"<p>ab</p><p>cd</p>", L"ab\ncd", 2, 3, L"", L"<p>abcd</p>"},
        // A selection over two paragraphs replaced: one paragraph.
        {L"<p>ab</p><p>cd</p><p>ef</p>", L"ab\ncd\nef", 1, 7, L"Z", L"<p>aZf</p>"},
        // An inline element emptied by a deletion goes.
        {L"a<i>b</i>c", L"abc", 1, 2, L"", L"ac"},
        // Everything deleted leaves nothing.
        {L"<p>ab</p><p>cd</p>", L"ab\ncd", 0, 5, L"", L""},
        // Text after a block joins its last line.
        {L"<div>ab</div>cd", L"ab\ncd", 2, 3, L"", L"<div>abcd</div>"},
        // A picture is one character.
        {L"a<img src=\"x.png\">b", L"a\xFFFC" L"b", 1, 2, L"", L"ab"},
        // Into an empty paragraph.
        {L"<p>a</p><p></p>", L"a\n", 2, 2, L"c", L"<p>a</p><p>c</p>"},
        // Enter in the middle of a paragraph splits it, with its formatting.
        {L"<p>a<b>bc</b>d</p>", L"abcd", 2, 2, nullptr, L"<p>a<b>b</b></p><p><b>c</b>d</p>"},
        // Enter in text that is no paragraph yet makes paragraphs of it.
        {L"ab", L"ab", 2, 2, nullptr, L"<p>ab</p><p></p>"},
        // Nested blocks: one line break between them.
        {L"x<div><p>y</p></div>", L"x\ny", 1, 2, L"", L"xy"},
    };
    for (const auto& c : cases) {
        auto root = PageNode::Element(L"div");
        root->SetInnerHTML(c.html);
        RegionText text(*root, false);
        EXPECT_EQ(text.Text(), c.flat) << WideToUtf8(c.html);
        if (c.insert) text.Replace(c.from, c.to, c.insert);
        else text.SplitParagraph(c.from);
        EXPECT_EQ(root->InnerHTML(), c.after) << WideToUtf8(c.html);
    }
    // Positions of the parts of the tree, and the markup and text of a range.
    auto root = PageNode::Element(L"div");
    root->SetInnerHTML(L"<p>a<b>bc</b></p><p>d<br>e</p>");
    RegionText text(*root, false);
    EXPECT_EQ(text.Text(), L"abc\nd\ne");
    EXPECT_EQ(text.Html(2, 5), L"<p><b>c</b></p><p>d</p>");
    EXPECT_EQ(text.Html(1, 3), L"<b>bc</b>");  // inside one paragraph: not the paragraph
    EXPECT_EQ(text.Plain(2, 7), L"c\r\nd\r\ne");
    EXPECT_EQ(text.UnitOf(root->FindById(L"none")), npos);
    // Pasted paragraphs: several split the paragraph, the first and last joining its halves;
    // one goes in as its content.
    const struct {
        const wchar_t* html;
        size_t at;
        const wchar_t* fragment;
        const wchar_t* after;
    } pastes[] = {
        {L"<p>ab</p>", 1, L"<p>X</p><p>Y</p>", L"<p>aX</p><p>Yb</p>"},
        {L"<p>ab</p>", 1, L"<p>X</p><p>M</p><p>Y</p>", L"<p>aX</p><p>M</p><p>Yb</p>"},
        {L"<p>ab</p>", 1, L"<p><i>X</i></p>", L"<p>a<i>X</i>b</p>"},
        {L"ab", 2, L"<p>X</p><p>Y</p>", L"<p>abX</p><p>Y</p>"},
    };
    for (const auto& c : pastes) {
        auto region = PageNode::Element(L"div");
        region->SetInnerHTML(c.html);
        RegionText pasted(*region, false);
        pasted.InsertNodes(c.at, ParseFragment(c.fragment));
        EXPECT_EQ(region->InnerHTML(), c.after) << WideToUtf8(c.fragment);
    }
    // An input's text is its value, and takes no line breaks.
    auto input = PageNode::Element(L"input");
    input->SetAttr(L"value", L"abc");
    RegionText value(*input, true);
    EXPECT_EQ(value.Replace(1, 2, L"x\r\ny"), 3u);
    EXPECT_EQ(input->Attr(L"value"), L"axyc");
}

// ---- Editing in a page view ---------------------------------------------------------------

namespace win = vemo::platform::window;

class Host final : public PageEventHandler {
public:
    bool OnPageEvent(PageView&, PageEvent& e) override {
        events.push_back(WideToUtf8(e.type));
        return e.type != refuse;
    }
    std::vector<std::string> events;
    std::wstring refuse;
    int Count(const std::string& type) const { return static_cast<int>(std::count(events.begin(), events.end(), type)); }
};

class PageEditing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"PageEditingTop";
        RegisterClassExW(&wc);
    }
    void Open(const std::string& body) {
        OpenPage("<html><head><meta charset=\"utf-8\"><style>body { margin: 0px; font-family: 宋体; "
                 "font-size: 9pt; line-height: 1.4; } p { margin-top: 2px; margin-bottom: 2px; }</style>"
                 "</head><body>" + body + "</body></html>");
    }
    void OpenPage(const std::string& page) {
        const fs::path file = vemo::test::Root() / "edit.html";
        vemo::test::WriteFile(file, page);
        top = CreateWindowExW(0, L"PageEditingTop", L"t", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
        window = CreatePageView(top, file.wstring(), RECT{0, 0, 400, 300}, 1);
        ASSERT_NE(window, nullptr);
        view = PageView::Of(window);
        view->SetHost(&host);
        ShowWindow(top, SW_SHOW);
        SetForegroundWindow(top);
        Pump();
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
    void Click(int x, int y, bool twice = false) {
        const POINT at{x, y};
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            win::InjectMouseButton(at, win::MouseButton::Left, true);
            win::InjectMouseButton(at, win::MouseButton::Left, false);
        }
        Pump();
    }
    void Drag(POINT from, POINT to) {
        win::InjectMouseButton(from, win::MouseButton::Left, true);
        Pump();
        win::InjectMouseMove(to);
        Pump();
        win::InjectMouseButton(to, win::MouseButton::Left, false);
        Pump();
    }
    void Key(UINT vk, bool ctrl = false, bool shift = false) {
        if (ctrl) win::InjectKey(VK_CONTROL, true);
        if (shift) win::InjectKey(VK_SHIFT, true);
        win::InjectKey(vk, true);
        win::InjectKey(vk, false);
        if (shift) win::InjectKey(VK_SHIFT, false);
        if (ctrl) win::InjectKey(VK_CONTROL, false);
        Pump();
    }
    void Type(const std::wstring& text) {
        for (wchar_t c : text) {
            UINT vk = 0;
            bool shift = false;
            if (c < 0x80 && win::KeyOfChar(c, &vk, &shift)) Key(vk, false, shift);
            else win::InjectImeChar(static_cast<uint32_t>(c));
        }
        Pump();
    }
    // The width of the text in the page's font.
    static int Width(const std::wstring& text) { return vemo::test::TextWidth(text, L"宋体"); }
    RECT Box(const wchar_t* id) { return view->BoxOf(view->ById(id)); }
    std::wstring Html(const wchar_t* id) { return view->ById(id)->InnerHTML(); }
    CImage& Picture() {
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const fs::path png = vemo::test::Root() / "view.png";
        EXPECT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
        image.Destroy();
        EXPECT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
        return image;
    }

    HWND top = nullptr, window = nullptr;
    PageView* view = nullptr;
    Host host;
    CImage image;
};

// A click puts the caret at the nearest boundary between characters; the arrows move it by
// what the text layout counts as one character (a letter with its combining accent) and with
// Ctrl by words (a run of Chinese is one); Shift selects with them, and the selection is drawn.
TEST_F(PageEditing, TheCaretStandsAndMovesWhereAUserExpects) {
    Open("<div id=\"e\" contenteditable=\"true\">cafe\xCC\x81 中文字，ab cd</div>");
    const RECT box = Box(L"e");
    const int y = box.top + 8;
    Click(box.left + Width(L"ca"), y);
    Type(L"X");
    EXPECT_EQ(Html(L"e"), L"caXfe\x301 中文字，ab cd");
    // Right over "fé": two steps, never between the e and its accent.
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    Type(L"Y");
    EXPECT_EQ(Html(L"e"), L"caXfe\x301Y 中文字，ab cd");
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_NEAR(caret.x, box.left + Width(L"caXfe\x301Y"), 2);
    // Ctrl+Right: to the next word's start, the whole Chinese run one word.
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, true);
    Type(L"Z");
    EXPECT_EQ(Html(L"e"), L"caXfe\x301Y 中文字，Zab cd");
    // Shift+Home selects to the line's start; typing replaces it.
    Key(VK_HOME, false, true);
    Type(L"q");
    EXPECT_EQ(Html(L"e"), L"qab cd");
    // A double click on Chinese selects the run, Backspace deletes it.
    view->ById(L"e")->SetInnerHTML(L"ab 中文字，cd");
    view->Changed();
    Click(box.left + Width(L"ab 中"), y, true);
    EXPECT_EQ(view->SelectedText(), L"中文字");
    // Drawn selected: light blue behind the run, and nowhere else.
    CImage& shown = Picture();
    auto blue = [&](int from, int to) {
        int n = 0;
        for (int py = box.top; py < box.top + 20; ++py)
            for (int px = from; px < to; ++px)
                if ((shown.GetPixel(px, py) & 0xFFFFFF) == RGB(173, 214, 255)) ++n;
        return n;
    };
    EXPECT_GT(blue(box.left + Width(L"ab "), box.left + Width(L"ab 中文字")), 60);
    EXPECT_EQ(blue(box.left, box.left + Width(L"ab ") - 1), 0);
    Key(VK_BACK);
    EXPECT_EQ(Html(L"e"), L"ab ，cd");
    EXPECT_GE(host.Count("selectstart"), 1);
}

// A drag selects; Up and Down keep their column across lines; End stays on its line.
TEST_F(PageEditing, DraggingAndLinesSelectText) {
    Open("<div id=\"e\" contenteditable=\"true\"><p id=\"a\">abcd line</p><p id=\"b\">abcdef</p><p>abcd line</p></div>");
    const RECT a = Box(L"a"), b = Box(L"b");
    Drag({a.left + Width(L"ab"), a.top + 8}, {b.left + Width(L"abc"), b.top + 8});
    EXPECT_EQ(view->SelectedText(), L"cd line\r\nabc");
    Click(a.left + Width(L"abcd"), a.top + 8);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_END, false, true);
    EXPECT_EQ(view->SelectedText(), L" line");
    Key(VK_UP);  // from the caret, at the end of the longer line: the end of the shorter one
    Type(L"!");
    EXPECT_EQ(Html(L"e"), L"<p id=\"a\">abcd line</p><p id=\"b\">abcdef!</p><p>abcd line</p>");
    Key(VK_HOME, true);
    Type(L"^");
    Key(VK_END, true);
    Type(L"$");
    EXPECT_EQ(view->ById(L"e")->InnerText().substr(0, 2), L"^a");
    EXPECT_EQ(Html(L"e").substr(Html(L"e").size() - 9), L"line$</p>");
}

// Undo takes back typing runs and each paste or cut; redo brings them again; the page's own
// change of the region starts its history afresh.
TEST_F(PageEditing, UndoTakesBackTypingRunsAndSteps) {
    Open("<div id=\"e\" contenteditable=\"true\">one</div>");
    const RECT box = Box(L"e");
    Click(box.right - 5, box.top + 8);
    Type(L" two");
    Key(VK_BACK);
    Key(VK_BACK);
    Type(L"ix");
    EXPECT_EQ(Html(L"e"), L"one tix");
    Key('Z', true);
    EXPECT_EQ(Html(L"e"), L"one t");
    Key('Z', true);
    EXPECT_EQ(Html(L"e"), L"one two");
    Key('Z', true);
    EXPECT_EQ(Html(L"e"), L"one");
    Key('Z', true);  // nothing more
    EXPECT_EQ(Html(L"e"), L"one");
    Key('Y', true);
    Key('Y', true);
    EXPECT_EQ(Html(L"e"), L"one t");
    view->ById(L"e")->SetInnerHTML(L"<b>new</b>");
    view->Changed();
    Key('Z', true);
    EXPECT_EQ(Html(L"e"), L"<b>new</b>");
}

// The clipboard: text copied from an editable element goes with its HTML, and pasted into
// another element keeps its formatting; into a text input only its text goes, without line
// breaks; a middle click pastes where it points; markup nested past the parser's bounds goes
// in as its text. A password's text is never copied or cut; the events come first and cancel.
TEST_F(PageEditing, TheClipboardCarriesTextAndHtmlButNoPassword) {
    Open("<div id=\"a\" contenteditable=\"true\">x<b>bold</b> plain</div><br>"
         "<div id=\"b\" contenteditable=\"true\">[]</div><br>"
         "<input type=\"text\" id=\"t\" value=\"\" size=\"30\"><br>"
         "<input type=\"password\" id=\"p\" value=\"secret\" size=\"30\">");
    const RECT a = Box(L"a"), b = Box(L"b"), t = Box(L"t"), p = Box(L"p");
    Drag({a.left + Width(L"xbo"), a.top + 8}, {a.left + Width(L"xbold pl"), a.top + 8});
    Key('C', true);
    Click(b.left + Width(L"["), b.top + 8);
    Key('V', true);
    EXPECT_EQ(Html(L"b"), L"[<b>ld</b> pl]");
    Click(t.left + 10, (t.top + t.bottom) / 2);
    Key('V', true);
    EXPECT_EQ(view->ById(L"t")->Attr(L"value"), L"ld pl");
    // A password: selected whole by a double click, neither copied nor cut.
    Click(p.left + 10, (p.top + p.bottom) / 2, true);
    EXPECT_EQ(view->SelectedText(), L"");
    Key('C', true);
    Key('X', true);
    EXPECT_FALSE(view->ExecCommand(L"Copy"));
    EXPECT_EQ(view->ById(L"p")->Attr(L"value"), L"secret");
    Click(t.right - 5, (t.top + t.bottom) / 2);
    Key('V', true);
    EXPECT_EQ(view->ById(L"t")->Attr(L"value"), L"ld plld pl");
    // Cancelled: the keypress types nothing, the paste pastes nothing, the cut cuts nothing.
    host.refuse = L"keypress";
    Type(L"q");
    host.refuse = L"paste";
    Key('V', true);
    host.refuse = L"cut";
    Key(VK_HOME, false, true);
    Key('X', true);
    EXPECT_EQ(view->ById(L"t")->Attr(L"value"), L"ld plld pl");
    host.refuse.clear();
    Key('X', true);
    EXPECT_EQ(view->ById(L"t")->Attr(L"value"), L"");
    EXPECT_GE(host.Count("cut"), 2);
    // A middle click pastes where it points (the text just cut, an input's: no HTML).
    const POINT start{b.left + 1, b.top + 8};
    win::InjectMouseButton(start, win::MouseButton::Middle, true);
    win::InjectMouseButton(start, win::MouseButton::Middle, false);
    Pump();
    EXPECT_EQ(Html(L"b"), L"ld plld pl[<b>ld</b> pl]");
    // Markup from another program nested past the parser's bounds: its text goes in instead.
    auto put = [&](UINT format, const void* bytes, size_t size) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        SetClipboardData(format, block);
    };
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<b>";
    deep += "deep";
    char head[200];
    const int headSize = std::snprintf(head, sizeof head, "Version:0.9\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n", 0, 0);
    std::snprintf(head, sizeof head, "Version:0.9\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n", headSize,
                  headSize + static_cast<int>(deep.size()));
    const std::string clip = head + deep;
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    put(CF_UNICODETEXT, L"deep", sizeof L"deep");
    put(RegisterClipboardFormatW(L"HTML Format"), clip.c_str(), clip.size() + 1);
    CloseClipboard();
    Key(VK_END, true);
    Key('V', true);
    EXPECT_EQ(Html(L"b"), L"ld plld pl[<b>ld</b> pl]deep");
    EXPECT_GE(host.Count("keyup"), 10);
}

// A text input longer than its box moves its text under the frame so that the caret stays in
// sight: typed past its right edge, and back at its start after Home.
TEST_F(PageEditing, AnInputKeepsItsCaretInSight) {
    Open("<input type=\"text\" id=\"t\" value=\"\" size=\"10\">");
    const RECT box = Box(L"t");
    Click(box.right - 5, (box.top + box.bottom) / 2);
    Type(L"the quick brown fox jumps over the lazy dog");
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_GT(caret.x, box.left + 3);
    EXPECT_LT(caret.x, box.right - 3);
    // Its end in sight: the last letter drawn just left of the caret, the first one moved out.
    CImage& end = Picture();
    int ink = 0;
    for (int y = box.top + 3; y < box.bottom - 3; ++y)
        for (int x = caret.x - Width(L"g"); x < caret.x; ++x) ink += GetRValue(end.GetPixel(x, y)) < 128;
    EXPECT_GT(ink, 3);
    Key(VK_HOME);
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, box.left + 3);
    Click(box.left + 3 + Width(L"the q"), (box.top + box.bottom) / 2);
    Type(L"!");
    EXPECT_EQ(view->ById(L"t")->Attr(L"value"), L"the q!uick brown fox jumps over the lazy dog");
}

// ---- Dragging selected text ------------------------------------------------------------

// A drop target of the window around the view: what the view does not take reaches it.
class OuterTarget final : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("enter");
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("drop");
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    ULONG refs = 1;
    std::vector<std::string> calls;
};

IDataObject* TextData(const std::wstring& text) {
    IDataObject* data = vemo::platform::ole::CreateDataObject();
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), text.c_str(), size);
    GlobalUnlock(block);
    FORMATETC f{CF_UNICODETEXT, nullptr, 1, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = block;
    data->SetData(&f, &m, TRUE);
    return data;
}

// Selected text pressed and dragged: moved where it is let go (with its formatting, one undo
// step, selected there), copied with Ctrl, from one region into another and into a text input;
// a press without a move puts the caret on it; let go on itself or refused by the page's
// "drop" nothing changes; a password is never dragged (the press selects instead). Text
// dragged in from outside goes in where it is dropped; files go on to the window around.
TEST_F(PageEditing, SelectedTextIsDraggedWhereItIsLetGo) {
    Open("<div id=\"t\" contenteditable=\"true\">alpha beta gamma</div><br>"
         "<div id=\"e\" contenteditable=\"true\"><p id=\"p1\">one <b>two</b> three</p><p id=\"p2\">four</p></div><br>"
         "<input type=\"text\" id=\"i\" value=\"xy\" size=\"30\"><br>"
         "<input type=\"password\" id=\"s\" value=\"secret\" size=\"30\">");
    const RECT t = Box(L"t"), p1 = Box(L"p1"), p2 = Box(L"p2"), i = Box(L"i"), s = Box(L"s");
    auto bold = [](const std::wstring& text) { return vemo::test::TextWidth(text, L"宋体", 12, true); };
    auto drag = [&](POINT from, POINT to, bool ctrl = false) {
        if (ctrl) win::InjectKey(VK_CONTROL, true);
        win::InjectMouseButton(from, win::MouseButton::Left, true);
        win::InjectMouseMove({(from.x + to.x) / 2, (from.y + to.y) / 2});
        win::InjectMouseMove(to);
        win::InjectMouseButton(to, win::MouseButton::Left, false);
        if (ctrl) win::InjectKey(VK_CONTROL, false);
        Pump();
    };
    const std::wstring body = L"<p id=\"p1\">one <b>two</b> three</p><p id=\"p2\">four</p>";
    // Within the body: the bold word after "four", then back by one undo.
    const int twoX = p1.left + Width(L"one ") + bold(L"t");
    Click(twoX, p1.top + 8, true);
    ASSERT_EQ(view->SelectedText(), L"two");
    drag({twoX, p1.top + 8}, {p2.left + Width(L"four") + 20, p2.top + 8});
    EXPECT_EQ(Html(L"e"), L"<p id=\"p1\">one  three</p><p id=\"p2\">four<b>two</b></p>");
    EXPECT_EQ(view->SelectedText(), L"two");
    Key('Z', true);
    EXPECT_EQ(Html(L"e"), body);
    // Let go on itself: nothing; a press on it without a move: the caret there.
    Click(twoX, p1.top + 8, true);
    drag({twoX, p1.top + 8}, {twoX + 5, p1.top + 8});
    EXPECT_EQ(Html(L"e"), body);
    Click(twoX, p1.top + 8);
    Type(L"^");
    EXPECT_EQ(Html(L"e"), L"<p id=\"p1\">one <b>t^wo</b> three</p><p id=\"p2\">four</p>");
    Key('Z', true);
    // Copied with Ctrl from the title into the input's end.
    const int alphaX = t.left + Width(L"al");
    Click(alphaX, t.top + 8, true);
    drag({alphaX, t.top + 8}, {i.right - 5, (i.top + i.bottom) / 2}, true);
    EXPECT_EQ(view->ById(L"i")->Attr(L"value"), L"xyalpha");
    EXPECT_EQ(Html(L"t"), L"alpha beta gamma");
    EXPECT_EQ(view->Focused(), view->ById(L"i"));
    // Moved from the title into the body's start: it leaves the title, and the title hears
    // its drag end.
    host.events.clear();
    const int gammaX = t.left + Width(L"alpha beta ga");
    Click(gammaX, t.top + 8, true);
    drag({gammaX, t.top + 8}, {p1.left + 1, p1.top + 8});
    EXPECT_EQ(Html(L"t"), L"alpha beta ");
    EXPECT_EQ(Html(L"e"), L"<p id=\"p1\">gammaone <b>two</b> three</p><p id=\"p2\">four</p>");
    for (const char* event : {"dragstart", "dragenter", "drop", "dragend"}) EXPECT_EQ(host.Count(event), 1) << event;
    // Refused by the page's "drop": nothing goes and nothing leaves.
    host.refuse = L"drop";
    Click(p2.left + Width(L"fo"), p2.top + 8, true);
    drag({p2.left + Width(L"fo"), p2.top + 8}, {t.left + 2, t.top + 8});
    host.refuse.clear();
    EXPECT_EQ(Html(L"t"), L"alpha beta ");
    EXPECT_EQ(Html(L"e"), L"<p id=\"p1\">gammaone <b>two</b> three</p><p id=\"p2\">four</p>");
    // A password: the press on it selects, nothing is dragged.
    host.events.clear();
    Click(s.left + 10, (s.top + s.bottom) / 2, true);
    drag({s.left + 10, (s.top + s.bottom) / 2}, {t.left + 2, t.top + 8});
    EXPECT_EQ(host.Count("dragstart"), 0);
    EXPECT_EQ(view->ById(L"s")->Attr(L"value"), L"secret");
    EXPECT_EQ(Html(L"t"), L"alpha beta ");
    // From another program: text where it is dropped; files reach the window around the view.
    IDataObject* text = TextData(L"外来");
    EXPECT_EQ(vemo::platform::ole::InjectDrop(window, {t.left + Width(L"alpha"), t.top + 8}, text, MK_LBUTTON,
                                              DROPEFFECT_COPY),
              static_cast<DWORD>(DROPEFFECT_COPY));
    text->Release();
    EXPECT_EQ(Html(L"t"), L"alpha外来 beta ");
    OuterTarget outer;
    ASSERT_EQ(RegisterDragDrop(top, &outer), S_OK);
    IDataObject* files = vemo::platform::ole::CreateFileDataObject({L"/tmp/a.pdf"});
    EXPECT_EQ(vemo::platform::ole::InjectDrop(window, {t.left + 5, t.top + 8}, files, MK_LBUTTON, DROPEFFECT_COPY),
              static_cast<DWORD>(DROPEFFECT_COPY));
    files->Release();
    EXPECT_EQ(outer.calls, (std::vector<std::string>{"enter", "drop"}));
    RevokeDragDrop(top);
    EXPECT_EQ(Html(L"t"), L"alpha外来 beta ");
}

// ---- One user's session over every kind of region, headless and on a display -------------

const char kSessionPage[] =
    "<html><head><meta charset=\"utf-8\"><title>Edit</title><style>"
    "body { margin: 0px; font-family: 宋体; font-size: 9pt; line-height: 1.4; }"
    "#title { height: 20px; white-space: nowrap; } #body { margin-top: 10px; } #fields { margin-top: 10px; }"
    "p { margin-top: 2px; margin-bottom: 2px; }"
    "</style></head><body>"
    "<div id=\"title\" contenteditable=\"true\">alpha beta gamma</div>"
    "<div id=\"body\" contenteditable=\"true\"><p id=\"b1\">alpha beta gamma</p><p>delta</p></div>"
    "<div id=\"fields\"><input type=\"text\" id=\"text\" value=\"alpha beta gamma\" size=\"30\"><br>"
    "<input type=\"password\" id=\"secret\" value=\"alpha beta gamma\" size=\"30\"></div>"
    "</body></html>";

TEST_F(PageEditing, EveryKindOfRegionEditsAsAUserExpectsHeadlessAndOnADisplay) {
    const fs::path root = vemo::test::Root();
    const fs::path page = root / "session.html";
    vemo::test::WriteFile(page, kSessionPage);
    OpenPage(kSessionPage);
    // Click into the middle of "beta", type two Chinese characters (an input-method commit)
    // and two Latin ones, double-click "gamma" and type over it, cut "alpha" and paste it at
    // the end, then undo twice.
    struct Kind {
        const wchar_t* id;
        RECT line;  // the first line's box
        int inset;  // where its text starts from the box's left
        bool dots;  // drawn as dots
        const char* stored;
    };
    const Kind kinds[] = {
        {L"title", Box(L"title"), 0, false, "title alpha be中文xyta omega"},
        {L"body", Box(L"b1"), 0, false, "body <p id=\"b1\">alpha be中文xyta omega</p><p>delta</p>"},
        {L"text", Box(L"text"), 3, false, "text alpha be中文xyta omega"},
        // A password is selected whole and never cut: "omega" over all of it, the paste of
        // the last cut undone, then "omega" undone.
        {L"secret", Box(L"secret"), 3, true, "secret alpha be中文xyta gamma"},
    };
    std::ostringstream script;
    auto x = [&](const Kind& k, const std::wstring& before) {
        return k.line.left + k.inset + Width(k.dots ? std::wstring(before.size(), L'\x25CF') : before);
    };
    for (const Kind& k : kinds) {
        const int y = (k.line.top + k.line.bottom) / 2;
        script << "click " << x(k, L"alpha be") << " " << y << "\n"
               << "type 中文\ntype xy\n"
               << "click " << x(k, L"alpha be中文xyta gam") << " " << y << " double\n"
               << "type omega\n"
               << "click " << x(k, L"al") << " " << y << " double\n"
               << "key ctrl+X\n"
               << "click " << (k.inset ? k.line.right - 5 : x(k, L"alpha be中文xyta omega") + 30) << " " << y << "\n"
               << "key ctrl+V\nkey ctrl+Z\nkey ctrl+Z\n";
    }
    std::string expected;
    for (const Kind& k : kinds) expected += std::string(k.stored) + "\n";
    std::vector<std::string> ids;
    for (const Kind& k : kinds) ids.push_back(WideToUtf8(k.id));

    const fs::path program = vemo::test::TestBinDir() / "host-page-edit";
    const fs::path headless = root / "headless";
    fs::create_directories(headless);
    vemo::test::WriteFile(headless / "script.txt", script.str() + "snap " + (headless / "done.png").string() + "\nclose\n");
    std::vector<std::string> args = {page.string(), (headless / "out.txt").string()};
    args.insert(args.end(), ids.begin(), ids.end());
    setenv("VEMO_UI_SCRIPT", (headless / "script.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    ASSERT_EQ(vemo::test::RunProgram(program.string(), args), 0);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_HEADLESS");
    EXPECT_EQ(vemo::test::ReadFile(headless / "out.txt"), expected) << script.str();

    namespace displayed = vemo::test::displayed;
    ASSERT_TRUE(displayed::Available()) << "xvfb-run or imagemagick is not installed (tools/setup installs them)";
    const fs::path shown = root / "shown";
    fs::create_directories(shown);
    args[1] = (shown / "out.txt").string();
    ASSERT_EQ(displayed::RunDisplayed(shown, program, args, script.str() + "snap done.png\nwait 60000\n"), 0)
        << vemo::test::ReadFile(shown / "stderr");
    ASSERT_TRUE(fs::exists(shown / "done.png")) << vemo::test::ReadFile(shown / "stderr");
    EXPECT_EQ(vemo::test::ReadFile(shown / "out.txt"), expected) << vemo::test::ReadFile(shown / "stderr");
    EXPECT_NE(displayed::FindPicture(shown / "root.png", shown / "done.png", 200).first, -1);
    EXPECT_LT(displayed::DifferingPixels(shown / "done.png", headless / "done.png", 400, 300), 400 * 300 / 100);
}

}  // namespace
