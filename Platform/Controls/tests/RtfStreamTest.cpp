// EM_STREAMIN of RTF documents: the keyword-highlighting document the skin engine writes,
// documents of other writers, one small document per feature and damaged ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Controls/TextServ.h"
#include "Platform/Controls/tests/FakeHost.h"
#include "Platform/Controls/tests/HighlightDocument.h"
#include "Platform/Text/CodePage.h"

using vemo::test::Engine;
using vemo::test::FakeHost;
using vemo::test::HighlightDocument;
namespace controls = vemo::platform::controls;

namespace {

// The defaulted comparison covers start, length and colour, so one EXPECT_EQ on two vectors checks
// where each colour begins and ends.
struct ColourRun {
    LONG start, length;
    COLORREF color;
    bool operator==(const ColourRun&) const = default;
};

// Joins neighbouring runs of one colour, because the engine's runs can also end where only the
// face, size or boldness changes. Expected lists therefore depend on colour alone. It relies on
// the runs coming in text order without gaps, since it adds up lengths and never looks at the
// later starts.
std::vector<ColourRun> ColourRuns(Engine& e) {
    std::vector<ColourRun> out;
    for (const auto& r : controls::TextRunsOf(e.get())) {
        if (!out.empty() && out.back().color == r.color) out.back().length += r.length;
        else out.push_back(ColourRun{r.start, r.length, r.color});
    }
    return out;
}

constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

TEST(RtfStream, HighlightingDocumentGivesTheTextWithOnlyTheKeywordsColoured) {
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    Engine e(host);
    // Trail bytes 0x5C, 0x7B, 0x7D after lead bytes below and above 0xA0, an escaped backslash
    // and braces, and a second line.
    const std::wstring text = L"乗亄亇 猏獅獇 \\{x} 文献 one 文献\n第二行文献";
    const std::string doc = HighlightDocument(text, L"文献", RGB(255, 0, 0), L"宋体", -12);
    // Guards the test itself: lead byte AA followed by trail byte 5C, which is written as an
    // escaped backslash. Without such a character in the document the trail byte handling would go
    // untested.
    ASSERT_NE(doc.find("\\'aa\\\\"), std::string::npos) << "the document holds an escaped trail byte";
    // With an empty event mask the load must not report a change, which the count of EN_CHANGE
    // below confirms.
    e.Send(EM_SETEVENTMASK, 0, 0);
    EXPECT_GT(e.StreamIn(doc, SF_RTF), 0);
    EXPECT_EQ(host.Count(EN_CHANGE), 0);
    EXPECT_EQ(e.Text(), L"乗亄亇 猏獅獇 \\{x} 文献 one 文献\r\n第二行文献");
    const COLORREF red = RGB(255, 0, 0);
    // Positions count a paragraph end as one character although Text() shows it as \r\n. The
    // second 文献 covers 20 and 21, the paragraph end is 22 and 第二行 takes 23 to 25, so the black run
    // is {22, 4} and the last keyword starts at 26.
    const std::vector<ColourRun> expect = {{0, 13, kBlack}, {13, 2, red}, {15, 5, kBlack}, {20, 2, red},
                                     {22, 4, kBlack}, {26, 2, red}};
    EXPECT_EQ(ColourRuns(e), expect);
    // The face and size of the document.
    e.Send(EM_SETSEL, 0, 1);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    e.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_STREQ(cf.szFaceName, L"宋体");
    // Heights are in twips: 12 pixels at 96 dpi are 12 * 1440 / 96 = 180, or 9 points.
    EXPECT_EQ(cf.yHeight, 180);
}

// A reader that looked at single bytes would take 5C and the letters after it as a control word
// and 7B as an opening brace, and lose text. The literal is split after each trail byte because a
// C++ hex escape swallows all hex digits that follow, and "abc" and "d" are such digits.
TEST(RtfStream, RawDoubleByteCharactersKeepTheirTrailBytes) {
    FakeHost host;
    Engine e(host);
    // 乗 is 81 5C and 獅 AA 7B in GBK, written here as raw bytes: the trail bytes are no
    // control word and no group.
    e.StreamIn("{\\rtf1\\ansi\\ansicpg936 \x81\x5C" "abc\xAA\x7B" "d}", SF_RTF);
    EXPECT_EQ(e.Text(), L"乗abc獅d");
}

TEST(RtfStream, DocumentsOfOtherWritersLoadWithTextAndColours) {
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    Engine e(host);
    // The same kind of escape is decoded by the font in force: \'c4\'e3 under \f1 (charset 134)
    // gives 你, while \'e9 under \f0 gives é. The colour table opens with an empty entry, so \cf0
    // is the automatic colour and \cf1 the red one. The last \par adds no empty line to the
    // expected text.
    e.StreamIn(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Plain "
        "\\cf1\\b red bold\\cf0\\b0  and \\cf2\\ul blue\\ulnone\\cf0 .\\par\r\n\\f1\\fs24\\'c4\\'e3 \\f0 caf\\'e9\\par\r\n}\r\n",
        SF_RTF);
    EXPECT_EQ(e.Text(), L"Plain red bold and blue.\r\n你 café");
    // The last run joins the full stop at 23, the paragraph end at 24 and the six characters of "你
    // café", which makes 8.
    const std::vector<ColourRun> expect = {{0, 6, kBlack}, {6, 8, RGB(255, 0, 0)}, {14, 5, kBlack}, {19, 4, RGB(0, 0, 255)},
                                     {23, 8, kBlack}};
    EXPECT_EQ(ColourRuns(e), expect);
    const auto runs = controls::TextRunsOf(e.get());
    // Stops the test before runs[1] and runs[3] are indexed in a shorter list.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_TRUE(runs[1].bold);
    EXPECT_TRUE(runs[3].underline);
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    e.Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    EXPECT_EQ(pf.dySpaceAfter, 200);
    // Rule 5 counts in twentieths of a line. \sl276 with \slmult1 means 276/240 = 1.15 lines, and
    // 1.15 * 20 = 23.
    EXPECT_EQ(pf.bLineSpacingRule, 5);
    EXPECT_EQ(pf.dyLineSpacing, 23);
}

// One small document per feature: the text it gives, and the face of its first character where
// that is the feature. Characters written as \u, in the text and in face names, come without
// their fallbacks (a "?" or bytes of the declared code page), two UTF-16 units as one character.
TEST(RtfStream, FeaturesOneDocumentEach) {
    struct Case {
        const char* rtf;
        std::wstring text;
        std::wstring face{};  // empty: not looked at
    };
    const Case kCases[] = {
        {"{\\rtf1 a\\\\b\\{c\\}}", L"a\\b{c}"},
        {"{\\rtf1 \\u20320?\\u-10176?\\u-9216?!}", L"你\U00020000!"},
        {"{\\rtf1\\uc2 \\u20320\\'c4\\'e3x}", L"你x"},
        {"{\\rtf1\\uc0 \\u25991\\u29486 }", L"文献"},
        {"{\\rtf1 a\\tab b\\line c\\par d}", L"a\tb\r\nc\r\nd"},
        {"{\\rtf1 {\\*\\unknown hidden}{\\pict\\pngblip 0011}{\\object{\\*\\objdata 01}}shown}", L"shown"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}{\\fldrslt link}}}", L"link"},
        {"{\\rtf1 {\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}body}", L"body"},
        {"{\\rtf1 {\\pict\\wmetafile8\\bin6 }}{{\\x}after}", L"after"},
        {"{\\rtf1\\ansi\\ansicpg936 \\'ce\\'c4\\'cf\\'d7}", L"文献"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", L"При"},
        {"{\\rtf1 x\\emdash y\\~z}", L"x\u2014y\u00a0z"},
        {"not rtf at all", L"not rtf at all"},
        {"{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\u47569?\\u51008? Gothic;}}\\f0 \\u54620?\\u44544? x}",
         L"한글 x", L"맑은 Gothic"},
        {"{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\u-10179?\\u-8704?;}}\\f0 a\\u-10179?\\u-8704?b}",
         L"a\U0001F600b", L"宋\U0001F600"},
        {"{\\rtf1\\uc2{\\fonttbl{\\f0 \\u47569\\'c4\\'e3x;}}\\f0 \\u47569\\'c4\\'e3y}", L"맑y", L"맑x"},
    };
    for (const Case& c : kCases) {
        // A fresh host and engine for each case keep formats and fonts of one document out of the
        // next.
        FakeHost host;
        host.bits |= TXTBIT_MULTILINE;
        Engine e(host);
        e.StreamIn(c.rtf, SF_RTF);
        EXPECT_EQ(e.Text(), c.text) << c.rtf;
        if (c.face.empty()) continue;
        e.Send(EM_SETSEL, 0, 1);
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        e.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        EXPECT_EQ(std::wstring(cf.szFaceName), c.face) << c.rtf;
    }
}

// Damaged and hostile documents: read as far as they go, never a crash or a hang.
TEST(RtfStream, DamagedDocumentsKeepWhatWasRead) {
    // The space ends the overlong control word and belongs to it, so the text is "ab" without a
    // gap.
    const std::string longWord = "{\\rtf1 a\\" + std::string(10000, 'x') + " b}";
    // The expected "ab" means that text nested this deep is dropped while its braces are still
    // counted; otherwise "b" would be lost or "deep" would show.
    const std::string deep = "{\\rtf1 a" + std::string(5000, '{') + "deep" + std::string(5000, '}') + "b}";
    struct Case {
        std::string rtf;
        std::wstring text;
    };
    const Case kCases[] = {
        {"{\\rtf1 abc \\b bold", L"abc bold"},
        {"{\\rtf1 a}}}b", L"a"},
        {"{\\rtf1 x\\'", L"x"},
        {"{\\rtf1 x\\'4", L"x"},
        {"{\\rtf1 \\fs2000000 big\\fs-5 small}", L"bigsmall"},
        {"{\\rtf1{\\colortbl ;\\red1\\green2\\blue3;}\\cf99 auto}", L"auto"},
        {longWord, L"ab"},
        {deep, L"ab"},
        {"{\\rtf1 \\u99999999999? \\u-99999999999?x}", L""},
        {"{\\rtf1\\ansi\\ansicpg936 \\'c4", L"\uFFFD"},
        {"{\\rtf1\\ansicpg99999 ok}", L"ok"},
    };
    for (const Case& c : kCases) {
        FakeHost host;
        Engine e(host);
        // Starts at a nonzero value so that the check passes only when the stream reports 0.
        DWORD error = 1;
        e.StreamIn(c.rtf, SF_RTF, &error);
        EXPECT_EQ(error, 0u);
        if (!c.text.empty()) {
            EXPECT_EQ(e.Text(), c.text) << c.rtf.substr(0, 60);
        }
        const auto runs = controls::TextRunsOf(e.get());
        // \cf99 lies outside its table of two entries and must fall back to the automatic colour,
        // not to the nearest entry, which is 1,2,3.
        for (const auto& r : runs) EXPECT_EQ(r.color, kBlack) << c.rtf.substr(0, 60);
    }
}

TEST(RtfStream, CallbackErrorsAndTooLongStreamsEndTheReadKeepingTheText) {
    FakeHost host;
    Engine e(host);
    // The callback fails after its first portion: its value lands in dwError.
    struct Failing {
        int calls = 0;
    } failing;
    EDITSTREAM es{};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&failing);
    // A lambda without captures converts to the plain function pointer the stream wants, so its
    // state travels through dwCookie. The 11 bytes are the 7 of the header and the 4 of "kept".
    es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buf, LONG, LONG* pcb) -> DWORD {
        auto* f = reinterpret_cast<Failing*>(cookie);
        if (f->calls++ > 0) return 5;
        std::memcpy(buf, "{\\rtf1 kept", 11);
        *pcb = 11;
        return 0;
    };
    e.Send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(es.dwError, 5u);
    EXPECT_EQ(e.Text(), L"kept");

    // 50 MB of text: refused past the limit, what came before is there.
    struct Endless {
        size_t sent = 0;
    } endless;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&endless);
    // The structure is used again, so the 5 of the first read is cleared.
    es.dwError = 0;
    es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) -> DWORD {
        auto* s = reinterpret_cast<Endless*>(cookie);
        // The source is finite: after 50 MB it hands out 0 bytes, which ends a stream. A reader
        // without a limit would thus finish and fail the checks below instead of running forever.
        const size_t n = std::min<size_t>(static_cast<size_t>(cb), (50u << 20) - s->sent);
        std::memset(buf, 'z', n);
        if (s->sent == 0 && n >= 7) std::memcpy(buf, "{\\rtf1 ", 7);
        s->sent += n;
        *pcb = static_cast<LONG>(n);
        return 0;
    };
    // A limit beyond what the stream may bring.
    e.Send(EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    e.Send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(es.dwError, VEMO_STREAM_E_TOOBIG);
    EXPECT_LT(endless.sent, 50u << 20);
    GETTEXTLENGTHEX g{GTL_DEFAULT, 1200};
    // Each 'z' is one character and the 7 header bytes give none, so the text is exactly what fits
    // under the limit.
    EXPECT_EQ(static_cast<size_t>(e.Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&g))), controls::kMaxStreamBytes - 7);
}

// An RTF stream is held to the maximum length as typed text is (with EN_MAXTEXT); a plain-text
// stream is not.
TEST(RtfStream, RtfStreamsAreCutAtTheMaximumLength) {
    FakeHost host;
    Engine e(host);
    e.Send(EM_EXLIMITTEXT, 0, 10);
    std::string doc = "{\\rtf1 0123456789abcdef\\par\n}";
    // Points at doc rather than copying it, so assigning doc later changes what is streamed; the
    // position must then be set back to 0.
    struct Source {
        const std::string* bytes;
        size_t at = 0;
    } src{&doc};
    EDITSTREAM es{};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
    es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) -> DWORD {
        auto* s = reinterpret_cast<Source*>(cookie);
        const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->bytes->size() - s->at);
        std::memcpy(buf, s->bytes->data() + s->at, n);
        s->at += n;
        *pcb = static_cast<LONG>(n);
        return 0;
    };
    e.Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
    // Drops earlier notices so that the EN_MAXTEXT found below comes from this stream.
    host.notices.clear();
    e.Send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(e.Text(), L"0123456789");
    EXPECT_NE(std::find(host.notices.begin(), host.notices.end(), static_cast<DWORD>(EN_MAXTEXT)), host.notices.end());
    // The limit of 10 still holds here, yet all 16 characters must arrive.
    doc = "0123456789abcdef";
    src.at = 0;
    e.Send(EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(e.Text(), L"0123456789abcdef");
}

TEST(RtfStream, PlainTextAndSelectionStreams) {
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    Engine e(host);
    e.StreamIn("first\r\nsecond 文献", SF_TEXT);
    EXPECT_EQ(e.Text(), L"first\r\nsecond 文献");
    // Loading the whole document leaves nothing to undo, unlike the replaced selection below.
    EXPECT_EQ(e.Send(EM_CANUNDO), FALSE);
    e.Send(EM_SETSEL, 0, 5);
    e.StreamIn("{\\rtf1 {\\colortbl ;\\red0\\green128\\blue0;}\\cf1 1st}", SF_RTF | SFF_SELECTION);
    EXPECT_EQ(e.Text(), L"1st\r\nsecond 文献");
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(ColourRuns(e)[0], (ColourRun{0, 3, RGB(0, 128, 0)}));
    EXPECT_EQ(e.Send(EM_CANUNDO), TRUE);
    e.Send(EM_UNDO);
    EXPECT_EQ(e.Text(), L"first\r\nsecond 文献");
    // EM_SETTEXTEX takes RTF or text.
    SETTEXTEX st{ST_DEFAULT, 1200};
    // The string is wide, as code page 1200 says, and its opening decides that it is read as RTF
    // and not shown as markup.
    e.Send(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&st), reinterpret_cast<LPARAM>(L"{\\rtf1 \\b set\\b0 }"));
    EXPECT_EQ(e.Text(), L"set");
    EXPECT_TRUE(controls::TextRunsOf(e.get())[0].bold);
}

// Random bytes mixed with RTF's own tokens: every document reads without a crash, and the
// text services stay usable after it.
TEST(RtfStream, ScrambledDocumentsNeverBreakTheReader) {
    const char* const kTokens[] = {"{", "}", "\\", "\\'", "\\'c4", "\\'5c", "\\u-10176?", "\\u20320", "\\uc0 ", "\\uc9 ",
                                   "\\par ", "\\*\\x ", "{\\fonttbl{\\f0\\fcharset134 A;}}", "{\\colortbl;\\red9;}",
                                   "\\cf1 ", "\\cf70000 ", "\\fs-1 ", "\\f9 ", "\\ansicpg936 ", "\\ansicpg0 ", "\x81",
                                   "\xAA", "\\pict ", "\\bin5 ", "\\sl-2000000 ", "\\tx99999999999 ", "\r\n", "a", "文"};
    // The fixed seed makes the same documents in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, and the small remainders
        // taken below would show it, so they are dropped.
        return seed >> 8;
    };
    FakeHost host;
    host.bits |= TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
    // One engine takes all 400 documents, so whatever state one leaves behind meets the next.
    Engine e(host);
    for (int doc = 0; doc < 400; ++doc) {
        // About one document in four starts without the RTF header.
        std::string rtf = next() % 4 ? "{\\rtf1 " : "";
        const int pieces = static_cast<int>(next() % 60);
        for (int i = 0; i < pieces; ++i) {
            if (next() % 5 == 0) rtf += static_cast<char>(next() & 0xFF);
            else rtf += kTokens[next() % (sizeof kTokens / sizeof kTokens[0])];
        }
        DWORD error = 0;
        // Every third document replaces the selection the previous round set, and the others
        // replace the whole text.
        e.StreamIn(rtf, SF_RTF | (doc % 3 == 0 ? SFF_SELECTION : 0), &error);
        EXPECT_EQ(error, 0u);
        // The end, up to 49, may lie beyond the text just read.
        e.Send(EM_SETSEL, 0, static_cast<LPARAM>(next() % 50));
        e.Send(EM_GETLINECOUNT);
    }
    e->TxSetText(L"still works");
    EXPECT_EQ(e.Text(), L"still works");
}
