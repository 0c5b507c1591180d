// The plain text of note bodies: the cases of real bodies, the one-pass tag stripping against
// the erase-in-place form it replaces (random bodies), megabyte bodies, and the tool reading
// a UTF-8 file in another process.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Code/Marginalia/NoteHtml.h"
#include "Header/Marginalia/NoteText.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

// The tag stripping as first written: erasing in place in the text and its lower-cased copy.
std::wstring EraseInPlace(const std::wstring& text) {
    std::wstring result = text, lower = text;
    for (wchar_t& c : lower) c = vemo::text::ToLowerChar(c);
    size_t p = 0;
    for (;;) {
        const size_t lt = lower.find(L'<', p);
        if (lt == std::wstring::npos) break;
        const size_t gt = lower.find(L'>', lt);
        if (gt == std::wstring::npos) break;
        if (gt == lt + 1) {
            p = lt + 2;
            continue;
        }
        const std::wstring tag = lower.substr(lt, gt - lt + 1);
        size_t close = std::wstring::npos, closeLength = 0;
        for (const auto& [open, end] : {std::pair<const wchar_t*, const wchar_t*>{L"<script", L"</script>"},
                                        {L"<noscript", L"</noscript>"},
                                        {L"<style", L"</style>"}}) {
            if (tag.find(open) == std::wstring::npos) continue;
            close = lower.find(end, gt);
            closeLength = wcslen(end);
            break;
        }
        const size_t count = close != std::wstring::npos ? close + closeLength - lt : gt - lt + 1;
        result.erase(lt, count);
        lower.erase(lt, count);
        p = lt;
    }
    return result;
}

}  // namespace

TEST(NoteText, BodiesBecomeTheirPlainText) {
    const struct {
        const wchar_t* html;
        const wchar_t* text;
    } cases[] = {
        {L"<P>Hello&nbsp;<b>World</b></P>", L"Hello World"},
        {L"A<script type=\"text/javascript\">if (a < b) x();</script>B", L"AB"},
        {L"A<STYLE>p { color: red }</STYLE>B", L"AB"},
        {L"A<NoScript>fallback</noSCRIPT>B", L"AB"},
        {L"A<script>x<b>y</b>B", L"AxyB"},                    // no closing tag: only the tag goes
        {L"1 <> 2", L"1 <> 2"},
        {L"a<b>c</b> and d < e", L"ac and d < e"},             // no ">" after the last "<"
        {L"&amp;lt; &amp;nbsp; &amp;quot; &LT;", L"< &nbsp; &quot; &LT;"},
        {L"x&#12288;y&#160;z&#34;&#38;&#60;&#62;", L"x  y z\"&<>"},
        {L"one\r\n\r\ntwo\r\n", L"one\rtwo\r"},
        {L"one\n \r\ntwo", L"one \rtwo"},                      // only a lone carriage return is dropped
        {L"<div>第一行</div>\r\n<div>第二行：<i>注释</i></div>", L"第一行\r第二行：注释"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteHtmlToText(c.html), c.text) << vemo::text::WideToUtf8(c.html);
}

TEST(NoteText, TrimAndReplaceFollowTheirRules) {
    EXPECT_EQ(TrimWhitespace(L" \t\v\f\r\nab c\r\n "), L"ab c");
    EXPECT_EQ(TrimWhitespace(L" \r\n"), L" \r\n");  // white space alone stays as it is
    EXPECT_EQ(TrimWhitespace(L""), L"");
    EXPECT_EQ(ReplaceAllText(L"aaa", L"a", L"aa"), L"aaaaaa");  // replacements are not searched again
    EXPECT_EQ(ReplaceAllText(L"abc", L"", L"x"), L"abc");
}

TEST(NoteText, OnePassStripsAsTheEraseInPlaceForm) {
    const std::vector<std::wstring> pieces = {L"<",        L">",        L"<>",     L"</",      L"script",
                                              L"SCRIPT",  L"<script>", L"</script>", L"<style a='1'>", L"</STYLE>",
                                              L"<noscript>", L"</noscript>", L"<b>", L"x",    L"中",
                                              L" ",        L"<p",       L"/>",    L"<Script src=s>",
                                              L"<scr\u0130pt>", L"</STYL\u0130>", L"</scr\u0130pt>", L"\u212A"};
    std::mt19937 random(20261219);
    for (int round = 0; round < 4000; ++round) {
        std::wstring text;
        const int n = static_cast<int>(random() % 24);
        for (int i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
        ASSERT_EQ(StripHtmlTags(text), EraseInPlace(text)) << vemo::text::WideToUtf8(text);
    }
}

// Tag names are compared without lowering the whole text: only the characters whose lower
// case is ASCII matter, and outside ASCII there are two.
TEST(NoteText, OnlyTwoLettersOutsideAsciiLowerIntoIt) {
    std::vector<unsigned> found;
    for (unsigned c = 0x80; c < 0x110000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        if (static_cast<unsigned>(vemo::text::ToLowerChar(static_cast<wchar_t>(c))) < 0x80) found.push_back(c);
    }
    EXPECT_EQ(found, (std::vector<unsigned>{0x130, 0x212A}));
}

TEST(NoteText, EntitiesAsPairAfterPair) {
    const std::vector<std::wstring> pieces = {L"&", L"amp;", L"#38;", L"lt;", L"nbsp;", L"&amp;", L"&lt;", L"#60;",
                                              L"gt;", L"#12288;", L"quot;", L"#34;", L"x", L";", L"#", L"&#",
                                              L"#160;", L"&AMP;", L"\r\n", L"\r"};
    std::mt19937 random(4711);
    for (int round = 0; round < 4000; ++round) {
        std::wstring text;
        const int n = static_cast<int>(random() % 16);
        for (int i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
        std::wstring stepwise = text;
        for (const NoteEntityPair& p : kNoteEntityReplacements) stepwise = ReplaceAllText(stepwise, p.search, p.replacement);
        ASSERT_EQ(NoteHtmlToText(text), JoinTextLines(stepwise)) << vemo::text::WideToUtf8(text);
    }
}

TEST(NoteText, MegabyteBodiesAndUnclosedTags) {
    std::wstring body;
    while (body.size() < (1u << 20)) body += L"<p class=\"c\">段落 text &amp; more</p>\r\n";
    const std::wstring text = NoteHtmlToText(body);
    EXPECT_EQ(text.find(L'<'), std::wstring::npos);
    EXPECT_EQ(text.substr(0, 17), L"段落 text & more\r段落");

    // Many opening script tags and no closing one: each loses only its tag.
    std::wstring scripts;
    for (int i = 0; i < 100000; ++i) scripts += L"<script>a";
    EXPECT_EQ(StripHtmlTags(scripts), std::wstring(100000, L'a'));
    std::wstring open(1 << 20, L'<');
    EXPECT_EQ(StripHtmlTags(open), open);
}

TEST(NoteText, ToolReadsAndWritesUtf8) {
    const auto file = vemo::test::Root() / "body.html";
    vemo::test::WriteFile(file, "<p>笔记&nbsp;<b>正文</b></p>\r\n\r\n<p>第二段 &lt;注&gt;</p>");
    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-notes", {"text", file.string()}, &status),
              "笔记 正文\r第二段 <注>");
    EXPECT_EQ(status, 0);
}
