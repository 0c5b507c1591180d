// The rich edit: the highlighting document (a table of texts and keywords), and the edits of
// the demo skin's window 10 typed into, highlighted and read back through the platform's text
// services (their RTF reader gives the text back) in host-paneworks-demo, with its pixels.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>

#include "Code/PaneWorks/CtrlRichEdit.h"
#include "Code/PaneWorks/CtrlRichText.h"
#include "Code/PaneWorks/UIWindow.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/DisplayedImage.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

using namespace Oru;
using namespace pwtest;

namespace {

size_t Count(const std::string& s, const std::string& part) {
    size_t n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size())) ++n;
    return n;
}

const std::string kHead =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 Arial;}}\n";

}  // namespace

TEST(RichEditHighlight, TheDocumentColoursEachOccurrenceAndKeepsTheText) {
    struct Case {
        const wchar_t* text;
        const wchar_t* keyword;
        BOOL caseInsensitive;
        std::string body;  // what follows "\fs18 "; empty: no document
    };
    const Case cases[] = {
        {L"abab ab", L"ab", FALSE, "\\cf1 ab\\cf0 \\cf1 ab\\cf0  \\cf1 ab\\cf0 \\par\n}"},
        {L"aaa", L"aa", FALSE, "\\cf1 aa\\cf0 a\\par\n}"},
        {L"A Keyword here", L"KEYWORD", TRUE, "A \\cf1 Keyword\\cf0  here\\par\n}"},
        {L"A Keyword here", L"KEYWORD", FALSE, ""},
        {L"none", L"x", TRUE, ""},
        // Specials escaped, line breaks as paragraphs, both bytes of a Chinese character as hex
        // (中 is D6 D0, 乗 81 5C: a trail byte that is a backslash).
        {L"a\\{b}\r\nc 中乗 key\nkey", L"key", TRUE,
         "a\\\\\\{b\\}\\par\nc \\'d6\\'d0\\'81\\'5c \\cf1 key\\cf0 \\par\n\\cf1 key\\cf0 \\par\n}"},
        // The marker strings of older documents are plain text here.
        {L"#$%~x", L"x", TRUE, "#$%~\\cf1 x\\cf0 \\par\n}"},
        // A CR LF that an occurrence's edge splits is still one break.
        {L"a\r\nb", L"\nb", FALSE, "a\\par\n\\cf1 b\\cf0 \\par\n}"},
        // Characters code page 936 lacks as UTF-16 units with a fallback: 한 U+D55C, 😀 U+1F600.
        {L"한 \U0001F600key", L"key", TRUE, "\\u-10916? \\u-10179?\\u-8704?\\cf1 key\\cf0 \\par\n}"},
    };
    for (const Case& c : cases) {
        const std::string doc = BuildHighlightRtf(c.text, c.keyword, RGB(255, 0, 0), c.caseInsensitive, L"Arial", FALSE,
                                                  FALSE, -12);
        if (c.body.empty()) {
            EXPECT_EQ(doc, "") << c.body;
            continue;
        }
        EXPECT_EQ(doc, kHead + "{\\colortbl ;\\red255\\green0\\blue0;}\n\\viewkind4\\uc1\\pard\\tx720\\lang2052\\f0\\fs18 " +
                           c.body)
            << c.body;
    }
    // Bold and underline effects and the size from the font height; the colour in RGB order.
    const std::string doc = BuildHighlightRtf(L"xy", L"y", 0x00FF8000, FALSE, L"微软雅黑", TRUE, TRUE, -15);
    EXPECT_NE(doc.find("\\fcharset134 \\'ce\\'a2\\'c8\\'ed\\'d1\\'c5\\'ba\\'da;}}"), std::string::npos) << doc;
    EXPECT_NE(doc.find("{\\colortbl ;\\red0\\green128\\blue255;}"), std::string::npos) << doc;
    EXPECT_NE(doc.find("\\f0\\b\\ul\\fs21 x\\cf1 y"), std::string::npos) << doc;
    EXPECT_EQ(BuildHighlightRtf(L"xy", L"", 0, FALSE, L"A", FALSE, FALSE, -12), "");
}

namespace {

std::wstring FromCp936(const std::string& bytes) {
    std::wstring out(bytes.size() + 1, L'\0');
    const int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(),
                                      static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// A small RTF reader of the tests' own, apart from the platform's: the text of a document of
// code page 936. Groups that start with \fonttbl, \colortbl or \* are skipped; \par gives CR
// LF, \uN one UTF-16 unit (N signed, two of them a character beyond U+FFFF) whose one fallback
// character (\uc1) is passed over, other control words and their parameters are dropped;
// \\ \{ \} stand for themselves and \'xx for one byte; raw line breaks are ignored.
std::wstring TextOfRtf(const std::string& rtf) {
    std::wstring out;
    std::string bytes;
    unsigned high = 0;  // a pending high surrogate
    auto flush = [&] {
        out += FromCp936(bytes);
        bytes.clear();
    };
    std::vector<bool> skip{false};
    int fallback = 0;  // characters of a \u's fallback still to pass over
    auto take = [&](char c) {
        if (fallback > 0) --fallback;
        else if (!skip.back()) bytes += c;
    };
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            skip.push_back(skip.back());
        } else if (c == '}') {
            if (skip.size() > 1) skip.pop_back();
        } else if (c == '\r' || c == '\n') {
        } else if (c != '\\') {
            take(c);
        } else if (i + 1 < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            const size_t number = j;
            if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) ++j;
            while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string parameter = rtf.substr(number, j - number);
            if (j < rtf.size() && rtf[j] == ' ') ++j;
            if (word == "fonttbl" || word == "colortbl") skip.back() = true;
            if (word == "par" && !skip.back()) bytes += "\r\n";
            if (word == "u" && !parameter.empty() && !skip.back()) {
                flush();
                const unsigned unit = static_cast<unsigned>(std::stoi(parameter)) & 0xFFFF;
                if (unit >= 0xD800 && unit < 0xDC00) {
                    high = unit;
                } else if (unit >= 0xDC00 && unit < 0xE000 && high) {
                    out += static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                    high = 0;
                } else {
                    out += static_cast<wchar_t>(unit);
                }
                fallback = 1;
            }
            i = j - 1;
        } else if (i + 3 < rtf.size() && rtf[i + 1] == '\'') {
            take(static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else if (i + 1 < rtf.size()) {
            if (rtf[i + 1] == '*') skip.back() = true;
            else take(rtf[i + 1]);
            ++i;
        }
    }
    flush();
    return out;
}

}  // namespace

// Another reader gets each highlighted text back whole: backslashes, braces, CR LF and lone LF
// (as CR LF), Chinese characters including those whose second byte is a backslash or a brace,
// characters code page 936 lacks (as \u escapes) and marker-like text, with the document's closing paragraph mark at the end.
TEST(RichEditHighlight, AnotherReaderGetsTheTextBackWithItsLineBreaks) {
    // Characters of code page 936 whose trail bytes are 0x5C, 0x7B and 0x7D.
    const std::wstring trails = FromCp936("\x81\x5c\x81\x7b\x81\x7d");
    ASSERT_EQ(trails.size(), 3u);
    const std::wstring texts[] = {
        L"第一行 keyword\r\nsecond {line} \\ keyword",
        L"key\nkey\r\n\r\nkey}{\\",
        L"文献 " + trails + L" key " + trails,
        L"#$%~key~%$# 中文KEY",
        // Characters code page 936 lacks, in and around the keyword: \u escapes.
        L"\U0001F331key\U0001F331 검색 café € key😀\u00E9\u20AC",
    };
    for (const std::wstring& text : texts) {
        const std::string doc =
            BuildHighlightRtf(text, L"key", RGB(255, 0, 0), TRUE, L"微软雅黑", FALSE, FALSE, -12);
        ASSERT_FALSE(doc.empty()) << U(text);
        std::wstring expected;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
            if (text[i] == L'\n' || text[i] == L'\r') expected += L"\r\n";
            else expected += text[i];
        }
        EXPECT_EQ(U(TextOfRtf(doc)), U(expected + L"\r\n")) << doc;
    }
}

// Window 10 of the demo skin: a single-line edit with a placeholder, a password edit and a
// multi-line edit.
TEST(RichEditDemo, TypedTextPlaceholderPasswordAndHighlightingShowAndReadBack) {
    vemo::test::TempDir dir;
    int rc = -1;
    const std::string script =
        "snap empty.png\nclick 100 25\nsnap focused.png\ntype abc\nkey BackSpace\ntype 中文\nsnap typed.png\nclose\n";
    const std::string out = RunDemo(dir.path(),
                                    {"--window", "10", "--call", "7102.SetText=secret", "--call",
                                     "7103.HighlightKeyword=keyword,0x0000FF,1", "--print", "7101.GetText", "--print",
                                     "7102.GetText", "--print", "7103.GetText", "--rtf", "7103", "doc.rtf"},
                                    script, &rc);
    EXPECT_EQ(rc, 0);
    // One change report per typed character and per deletion; SetText and the highlighting
    // raise none.
    const std::string changed = "event UIEVENT_TEXTCHANGED 7101 0 0\n";
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += changed;
    expected += "print 7101.GetText ab中文\nprint 7102.GetText secret\n"
                "print 7103.GetText 第一行 keyword\r\nsecond {line} \\\\ keyword\nresult 0\n";
    EXPECT_EQ(out, expected) << vemo::test::ReadFile(dir.path() / "stderr");

    // The document the text services read back into the same text, line break included.
    const std::string doc = vemo::test::ReadFile(dir.path() / "doc.rtf");
    EXPECT_EQ(U(TextOfRtf(doc)), "第一行 keyword\r\nsecond {line} \\\\ keyword\r\n");
    EXPECT_EQ(Count(doc, "\\cf1 keyword\\cf0 "), 2u) << doc;
    EXPECT_NE(doc.find("{\\colortbl ;\\red255\\green0\\blue0;}"), std::string::npos) << doc;
    EXPECT_NE(doc.find("\\fs18 "), std::string::npos) << doc;
    EXPECT_NE(doc.find("keyword\\cf0 \\par\nsecond \\{line\\} \\\\\\\\ "), std::string::npos) << doc;

    auto ink = [&](const char* png, RECT r, auto pick) {
        const auto rgb = vemo::test::displayed::Rgb(dir.path() / png, 0, 0, 420, 300);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pick(rgb[static_cast<size_t>(y * 420 + x)]) ? 1 : 0;
        return n;
    };
    auto dark = [](uint32_t c) { return GetRValue(c) < 200 && GetGValue(c) < 200 && GetBValue(c) < 200; };
    auto red = [](uint32_t c) { return GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) < 120; };
    const RECT edit{12, 12, 208, 38}, password{12, 52, 208, 78}, multi{222, 12, 408, 138};
    // The placeholder only while empty and unfocused (the focused edit shows at most a caret).
    EXPECT_GT(ink("empty.png", edit, dark), 40);
    EXPECT_LT(ink("focused.png", edit, dark), 40);
    EXPECT_GT(ink("typed.png", edit, dark), 40);
    // The password edit draws its characters, the multi-line edit the keyword in red.
    EXPECT_GT(ink("typed.png", password, dark), 20);
    EXPECT_GT(ink("typed.png", multi, red), 40);
    EXPECT_EQ(ink("typed.png", edit, red), 0);
}

// Ctrl+A and Ctrl+C in one edit and Ctrl+V in another copy the text through the clipboard.
TEST(RichEditDemo, SelectAllCopyAndPasteIntoAnotherEdit) {
    vemo::test::TempDir dir;
    int rc = -1;
    const std::string out =
        RunDemo(dir.path(), {"--window", "10", "--print", "7101.GetText", "--print", "7102.GetText"},
                "click 100 25\ntype 文献abc\nkey ctrl+a\nkey ctrl+c\nclick 100 65\nkey ctrl+v\nclose\n", &rc);
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += "event UIEVENT_TEXTCHANGED 7101 0 0\n";
    EXPECT_EQ(out, expected + "print 7101.GetText 文献abc\nprint 7102.GetText 文献abc\nresult 0\n");
    EXPECT_EQ(rc, 0);
}
// Host calls from OnInitWindow reach an edit before its text services exist (they are made at
// its first paint): SelectAll and the focus are kept and carried out then, so the typed
// character replaces the whole text; SetLineSpace does nothing yet and answers 0.
TEST(RichEditDemo, HostCallsBeforeTheTextServicesExist) {
    vemo::test::TempDir dir;
    int rc = -1;
    EXPECT_EQ(RunDemo(dir.path(),
                      {"--window", "10", "--call", "7103.SetFocus", "--call", "7103.SelectAll", "--call",
                       "7103.SetLineSpace=2", "--print", "7103.GetText"},
                      "type X\nclose\n", &rc),
              "call 7103.SetLineSpace 0\nprint 7103.GetText X\nresult 0\n");
    EXPECT_EQ(rc, 0);
}

namespace {

// A window of edits in a 13-pixel Arial (a 17-pixel line): a 30-pixel single-line edit at
// (10, 10), a multi-line edit below it that grows with the window, and at the bottom a
// password edit holding "secret" beside an edit holding six asterisks.
const char kEditSkin[] = R"(<Root><ResourcePack><Pack id="1" respath=".">
  <Font id="1" val="f:Arial,h:13"/><Color id="1" val="255,128,128,128"/></Pack></ResourcePack>
  <DrawObjects><DrawRect id="1" edgecolor="@1" edgewidth="1"/></DrawObjects>
  <Windows><Window id="1" pos="w=300,h=200">
    <CtrlRichEdit id="10" pos="l=pl+10,t=pt+10,w=200,h=30" font="@1" draw="@1" text="Agjy" dimtext="empty"/>
    <CtrlRichEdit id="11" pos="l=pl+10,t=pt+50,r=pr-10,h=100" font="@1" style="ES_MULTILINE|ES_WANTRETURN"
                  event="UIEVENT_TEXTCHANGED"/>
    <CtrlRichEdit id="12" pos="l=pl+10,t=pt+160,w=130,h=30" font="@1" style="ES_PASSWORD" text="secret"/>
    <CtrlRichEdit id="13" pos="l=pl+150,t=pt+160,w=130,h=30" font="@1" text="******"/>
  </Window></Windows></Root>)";

struct Events : IUINotifyEventCallback {
    std::vector<std::string> seen;
    int OnNotifyEvent(EVENTTYPE e, const std::shared_ptr<ICtrlUnit>& c, UINT, LPARAM) override {
        seen.push_back(std::to_string(static_cast<int>(e)) + " " + std::to_string(c ? c->GetID() : -1));
        return 0;
    }
};

struct EditWindow {
    vemo::test::TempDir dir;
    Events events;
    std::unique_ptr<ShownWindow> shown;
    HWND hwnd = nullptr;
    explicit EditWindow(const std::string& skin = kEditSkin) {
        vemo::test::WriteFile(dir.path() / "skin.xml", skin);
        shown = std::make_unique<ShownWindow>(dir.path() / "skin.xml", 1, &events);
        hwnd = shown->hwnd;
    }
    template <class T>
    std::shared_ptr<T> Find(int id) {
        return shown->Find<T>(id);
    }
    // The window painted into a fresh canvas.
    std::unique_ptr<Canvas> Paint(int w = 300, int h = 200) {
        auto c = std::make_unique<Canvas>(w, h);
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c->dc()), 0);
        return c;
    }
    void Click(int x, int y) {
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Chars(UINT msg, const std::wstring& text) {
        for (wchar_t ch : text) SendMessageW(hwnd, msg, ch, 1);
    }
};

bool Dark(COLORREF c) { return GetRValue(c) < 160 && GetGValue(c) < 160 && GetBValue(c) < 160; }

// The first and last rows with dark pixels between x0 and x1 and rows y0 and y1.
std::pair<int, int> InkRows(const Canvas& c, int x0, int x1, int y0, int y1, int* count = nullptr) {
    int first = -1, last = -1, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Dark(c.At(x, y))) {
                if (first < 0) first = y;
                last = y;
                ++n;
            }
    if (count) *count = n;
    return {first, last};
}

}  // namespace

// The single-line edit's text rectangle is the control less 4 and 2 pixels, one 17-pixel line
// high and centred: rows 6 to 23 of the 30-pixel control, where its text is drawn. The
// multi-line edit's extent follows its width when the window grows.
TEST(RichEditWindow, TheLineIsCentredAndTheExtentFollowsTheLayout) {
    EditWindow w;
    ASSERT_TRUE(w.hwnd);
    auto line = w.Find<CCtrlRichEdit>(10);
    auto multi = w.Find<CCtrlRichEdit>(11);
    ASSERT_TRUE(line && multi);
    auto painted = w.Paint();
    ASSERT_TRUE(line->Services());
    const RECT text = line->GetTextRect();
    EXPECT_EQ(text.left, 14);
    EXPECT_EQ(text.right, 206);
    EXPECT_EQ(text.top, 10 + 6);
    EXPECT_EQ(text.bottom, 10 + 23);
    // Inside the border, the ink of "Agjy" lies on those rows only, cap to descender.
    int ink = 0;
    const auto rows = InkRows(*painted, 12, 208, 11, 39, &ink);
    EXPECT_GT(ink, 30);
    EXPECT_GE(rows.first, 16);
    EXPECT_LE(rows.first, 21);
    EXPECT_LT(rows.second, 33);
    EXPECT_GE(rows.second, 28);

    SIZEL before{}, after{};
    multi->TxGetExtent(&before);
    EXPECT_EQ(before.cx, 7197);  // 272 pixels at 96 per inch, rounded
    MoveWindow(w.hwnd, 0, 0, 400, 200, TRUE);
    multi->TxGetExtent(&after);
    EXPECT_EQ(after.cx, 9843);
    EXPECT_EQ(after.cy, before.cy);
}

// Input-method characters arrive as WM_IME_CHAR; SelectAll selects what is there, so the next
// character replaces it; line spacing is set on the whole text (1.0 never restores single
// spacing); typed and streamed text beyond the host's maximum length is cut.
TEST(RichEditWindow, ImeCharactersSelectAllLineSpacingAndTheMaximumLength) {
    EditWindow w;
    ASSERT_TRUE(w.hwnd);
    auto multi = w.Find<CCtrlRichEdit>(11);
    w.Paint();
    w.Click(100, 100);
    w.Chars(WM_IME_CHAR, L"文献");
    w.Chars(WM_CHAR, L"ab");
    EXPECT_EQ(std::wstring(multi->GetText()), L"文献ab");
    const std::string changed = std::to_string(static_cast<int>(UIEVENT_TEXTCHANGED)) + " 11";
    EXPECT_EQ(w.events.seen, std::vector<std::string>(4, changed));
    multi->SelectAll();
    w.Chars(WM_IME_CHAR, L"新");
    EXPECT_EQ(std::wstring(multi->GetText()), L"新");

    auto spacing = [&] {
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        LRESULT r = 0;
        multi->Services()->TxSendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf), &r);
        return std::to_string(pf.bLineSpacingRule) + "/" + std::to_string(pf.dyLineSpacing) + "/" +
               std::to_string(pf.dySpaceAfter);
    };
    EXPECT_NE(multi->SetLineSpace(1.5f), 0);
    EXPECT_EQ(spacing(), "5/30/20");
    EXPECT_EQ(multi->SetLineSpace(1.0f), 0);
    EXPECT_EQ(spacing(), "5/30/20");
    multi->SetLineSpace(1.4f);
    EXPECT_EQ(spacing(), "5/28/20");

    // Typing stops at the maximum length; a longer text the program sets, highlighted or not,
    // is kept whole, and typing stops at its length.
    multi->SetText(std::wstring(32766, L'x').c_str());
    w.Click(100, 100);
    w.Chars(WM_CHAR, L"yz");
    EXPECT_EQ(std::wstring(multi->GetText()).size(), 32767u);
    multi->SetText((L"key" + std::wstring(39997, L'a')).c_str());
    EXPECT_EQ(multi->HighlightKeyword(L"key", RGB(255, 0, 0), TRUE), 1);
    const std::wstring shown = multi->GetText();
    EXPECT_EQ(shown.size(), 40000u);
    EXPECT_EQ(shown.substr(0, 4), L"keya");
    w.Chars(WM_CHAR, L"b");
    EXPECT_EQ(std::wstring(multi->GetText()).size(), 40000u);
    // A shorter text set again brings the default maximum back.
    multi->SetText(std::wstring(32766, L'x').c_str());
    w.Chars(WM_CHAR, L"yz");
    EXPECT_EQ(std::wstring(multi->GetText()).size(), 32767u);
}

// Highlighting colours the keyword's runs and never changes a character: Korean text and
// characters beyond U+FFFF (which code page 936 lacks), Latin and Chinese ones (which it
// holds), and a text of 80,000 characters, more than typing may reach.
TEST(RichEditWindow, HighlightingColoursRunsAndKeepsEveryCharacter) {
    EditWindow w;
    ASSERT_TRUE(w.hwnd);
    auto multi = w.Find<CCtrlRichEdit>(11);
    w.Paint();
    ASSERT_TRUE(multi->Services());
    std::wstring long80k;
    while (long80k.size() < 80000) long80k += L"검색 결과의 키워드 줄 文献 ";
    long80k.resize(80000);
    const struct {
        const char* what;
        std::wstring text, keyword;
    } cases[] = {
        {"Korean", L"한국어 텍스트에서 키워드를 찾고 또 키워드", L"키워드"},
        {"beyond U+FFFF", L"\U0001F600 key \U0001D11E\U00020000key", L"key"},
        {"code page 936 and others", L"café naïve € © 文献 한글 key, ÆØÅ key", L"KEY"},
        {"80,000 characters", long80k, L"키워드"},
    };
    for (const auto& c : cases) {
        multi->SetText(c.text.c_str());
        ASSERT_EQ(multi->HighlightKeyword(c.keyword.c_str(), RGB(255, 0, 0), TRUE), 1) << c.what;
        EXPECT_EQ(std::wstring(multi->GetText()) == c.text, true) << c.what;
        std::vector<LONG> occurrences, red;
        std::wstring folded = c.text, needle = c.keyword;
        for (wchar_t& ch : folded) ch = static_cast<wchar_t>(ch < 0x80 ? std::tolower(ch) : ch);
        for (wchar_t& ch : needle) ch = static_cast<wchar_t>(ch < 0x80 ? std::tolower(ch) : ch);
        for (size_t at = folded.find(needle); at != std::wstring::npos; at = folded.find(needle, at + needle.size()))
            occurrences.push_back(static_cast<LONG>(at));
        for (const auto& run : vemo::platform::controls::TextRunsOf(multi->Services())) {
            if (run.color != RGB(255, 0, 0)) continue;
            EXPECT_EQ(run.length % static_cast<LONG>(needle.size()), 0) << c.what;
            for (LONG at = run.start; at < run.start + run.length; at += static_cast<LONG>(needle.size())) red.push_back(at);
        }
        EXPECT_EQ(red, occurrences) << c.what;
    }
}

// The focused edit's caret blinks by the text services' own timer, which comes back to them
// through the window: with the clock held, the window layer's blink restarted by typing at
// 300 ms would keep the caret on until 830 ms, yet their tick at 530 ms hides it and the one
// at 1060 ms shows it again.
TEST(RichEditWindow, TheCaretBlinksByTheTextServicesTimers) {
    static std::atomic<ULONGLONG> now{1000000};
    vemo::platform::window::SetClockForTests([] { return now.load(); });
    {
        EditWindow w;
        ASSERT_TRUE(w.hwnd);
        auto advance = [&](ULONGLONG ms) {
            now += ms;
            vemo::platform::window::ClockAdvanced();
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        };
        // Dark pixels in the caret's column, as the screen shows it.
        auto caret = [&] {
            POINT p{};
            GetCaretPos(&p);
            std::vector<uint32_t> px;
            vemo::platform::window::ReadDisplayedPixels(w.hwnd, RECT{p.x, p.y + 2, p.x + 1, p.y + 12}, &px);
            int n = 0;
            for (uint32_t c : px) n += (c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100;
            return n;
        };
        UpdateWindow(w.hwnd);
        w.Click(100, 100);
        advance(0);
        EXPECT_GE(caret(), 8);
        advance(300);
        w.Chars(WM_CHAR, L"ab");
        advance(0);
        EXPECT_GE(caret(), 8);
        advance(300);
        EXPECT_EQ(caret(), 0);
        advance(500);
        EXPECT_GE(caret(), 8);
        advance(530);
        EXPECT_EQ(caret(), 0);
    }
    vemo::platform::window::SetClockForTests({});
}

// The password edit draws only its password character, six of them, and still answers its
// text; an empty keyword takes the highlighting's colour away again.
TEST(RichEditWindow, PasswordsShowTheirCharacterAndAnEmptyKeywordTakesTheColourAway) {
    EditWindow w;
    ASSERT_TRUE(w.hwnd);
    auto painted = w.Paint();
    int same = 0, ink = 0;
    for (int y = 160; y < 190; ++y)
        for (int x = 10; x < 140; ++x) {
            same += painted->At(x, y) == painted->At(x + 140, y);
            ink += Dark(painted->At(x, y));
        }
    EXPECT_EQ(same, 130 * 30);
    EXPECT_GT(ink, 20);
    EXPECT_EQ(std::wstring(w.Find<CCtrlRichEdit>(12)->GetText()), L"secret");

    auto multi = w.Find<CCtrlRichEdit>(11);
    multi->SetText(L"a key and a KEY");
    auto red = [&] {
        int n = 0;
        for (const auto& run : vemo::platform::controls::TextRunsOf(multi->Services()))
            n += run.color == RGB(255, 0, 0) ? static_cast<int>(run.length) : 0;
        return n;
    };
    EXPECT_EQ(multi->HighlightKeyword(L"key", RGB(255, 0, 0), TRUE), 1);
    EXPECT_EQ(red(), 6);
    EXPECT_EQ(multi->HighlightKeyword(L"", RGB(255, 0, 0), TRUE), 1);
    EXPECT_EQ(red(), 0);
    EXPECT_EQ(std::wstring(multi->GetText()), L"a key and a KEY");
}

namespace {

int g_failures = 0;
HRESULT FailingMaker(IUnknown* outer, ITextHost* host, IUnknown** made) {
    if (g_failures > 0) {
        --g_failures;
        *made = nullptr;
        return E_OUTOFMEMORY;
    }
    return CreateTextServices(outer, host, made);
}

}  // namespace

// When the text services cannot be made, the edit still paints its draw set (and
// placeholder) but not its text, ignores input, and tries again at every paint; once made,
// they show the text set before and take input.
TEST(RichEditWindow, AFailedCreationIsTriedAgainAtTheNextPaint) {
    g_failures = 1000;
    const TextServicesMaker old = SetTextServicesMaker(&FailingMaker);
    EditWindow w;
    ASSERT_TRUE(w.hwnd);
    auto line = w.Find<CCtrlRichEdit>(10);
    auto multi = w.Find<CCtrlRichEdit>(11);
    auto failed = w.Paint();
    EXPECT_FALSE(line->Services());
    EXPECT_FALSE(multi->Services());
    // The border is drawn, the text is not.
    EXPECT_EQ(failed->At(10, 20), RGB(128, 128, 128));
    int ink = 0;
    InkRows(*failed, 12, 208, 11, 39, &ink);
    EXPECT_EQ(ink, 0);
    BOOL handled = FALSE;
    EXPECT_EQ(multi->ProcessUIMessage(WM_CHAR, 'q', 1, &handled), FALSE);
    w.Click(100, 100);
    w.Chars(WM_CHAR, L"lost");
    EXPECT_EQ(std::wstring(multi->GetText()), L"");
    EXPECT_TRUE(w.events.seen.empty());

    g_failures = 0;
    auto made = w.Paint();
    SetTextServicesMaker(old);
    ASSERT_TRUE(line->Services());
    ASSERT_TRUE(multi->Services());
    InkRows(*made, 12, 208, 11, 39, &ink);
    EXPECT_GT(ink, 30);
    EXPECT_EQ(std::wstring(line->GetText()), L"Agjy");
    w.Click(100, 100);
    w.Chars(WM_CHAR, L"ok");
    EXPECT_EQ(std::wstring(multi->GetText()), L"ok");
}

// The demo's rich text: the hand cursor over its links, the arrow elsewhere.
TEST(RichTextWindow, TheDemoShowsTheHandOverLinks) {
    ShownWindow shown(DemoSkin(), 10);
    HWND h = shown.hwnd;
    ASSERT_TRUE(h);
    UpdateWindow(h);
    auto text = shown.Find<CCtrlRichText>(7001);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->Links().size(), 3u);
    auto hover = [&](int x, int y) {
        SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SetCursor(nullptr);
        SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    for (const auto& link : text->Links()) {
        const RECT& r = link->rect;
        EXPECT_EQ(hover((r.left + r.right) / 2, (r.top + r.bottom) / 2), hand);
    }
    const RECT& first = text->Pieces()[0]->rect;
    EXPECT_NE(hover(first.left + 2, (first.top + first.bottom) / 2), hand);
    EXPECT_NE(hover(5, 5), hand);
}

// Text services made at the window's first paint report their new state to the host while
// that paint is going on; the paint must still draw the text once. Drawn twice over the same
// ground, its anti-aliased edges come out darker than in every later paint.
TEST(RichEditWindow, TextServicesMadeDuringAPaintDrawTheirTextOnce) {
    g_failures = 4;  // every edit's attempt while its skin is read: made at the first paint
    const TextServicesMaker old = SetTextServicesMaker(&FailingMaker);
    EditWindow w;
    ASSERT_TRUE(w.hwnd);
    auto line = w.Find<CCtrlRichEdit>(10);
    ASSERT_FALSE(line->Services());
    const RECT part{12, 12, 208, 38};
    auto shown = [&] {
        UpdateWindow(w.hwnd);
        std::vector<uint32_t> px;
        EXPECT_TRUE(vemo::platform::window::ReadDisplayedPixels(w.hwnd, part, &px));
        return px;
    };
    const std::vector<uint32_t> first = shown();
    SetTextServicesMaker(old);
    ASSERT_TRUE(line->Services());
    InvalidateRect(w.hwnd, nullptr, FALSE);
    line->Invalidate(FALSE);
    const std::vector<uint32_t> again = shown();
    ASSERT_EQ(first.size(), again.size());
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i) differing += first[i] != again[i];
    EXPECT_EQ(differing, 0);
}
