/*
 * Three tables of literal strings drive the editor's text helpers, which take a string and return
 * a string or a yes or no, so no window or web view has to run.
 */
#include <gtest/gtest.h>

#include <string>

#include "Code/VemoLumio/Reading/HtmlEditText.h"

TEST(HtmlEditText, FirstParagraphFix) {
    struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a<P>b<P>c</P>", L"ab<P>c</P>"},            // second opening before the first closing
        {L"a<P>b</P>", L"ab</P>"},                    // no second opening
        {L"a<P>b</P><P>c</P>", L"a<P>b</P><P>c</P>"},  // a proper first paragraph is kept
        {L"no paragraph", L"no paragraph"},
        {L"<p>lower case</p>", L"<p>lower case</p>"},  // exact case only
        {L"", L""},
        {L"<P>", L""},
    };
    // In the first row the second "<P>" (index 5) comes before the "</P>" (index 9), so the first
    // goes; in the third the "</P>" (5) comes before the second "<P>" (9), so both stay.
    for (const auto& c : cases) EXPECT_EQ(HtmlEditText::FixFirstParagraph(c.in), c.out) << c.in;
}

// The markup has to begin with the link itself, in either case; leading text, another element, a
// missing quote or no href gives an empty address.
TEST(HtmlEditText, SelectedLinkHref) {
    struct {
        const wchar_t* html;
        const wchar_t* href;
    } cases[] = {
        {L"<A HREF=\"http://Example.org/Path\">x</A>", L"http://Example.org/Path"},
        {L"<a class=\"k\" href=\"https://a.b/\">x</a>", L"https://a.b/"},  // the first quotes after href=
        {L"<a href=\"outer\"><b><a href=\"inner\">x</a></b></a>", L"outer"},
        {L"<IMG src=\"p.png\">", L""},
        {L"text <a href=\"x\">y</a>", L""},
        {L"<a name=\"n\">y</a>", L""},
        {L"<a href=\"open>y</a>", L""},
        {L"<a href=>y</a>", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEditText::SelectedLinkHref(c.html), c.href) << c.html;
}

// The scheme is matched whole and in any case after leading blanks, so "httpx:" fails and a bare
// path, having no scheme, fails too.
TEST(HtmlEditText, OnlyWebAndMailLinksAreOpened) {
    EXPECT_TRUE(HtmlEditText::IsOpenableLink(L"http://example.org"));
    EXPECT_TRUE(HtmlEditText::IsOpenableLink(L"HTTPS://example.org/a?b"));
    EXPECT_TRUE(HtmlEditText::IsOpenableLink(L"mailto:a@b.c"));
    EXPECT_TRUE(HtmlEditText::IsOpenableLink(L"  https://lead.in/"));
    EXPECT_FALSE(HtmlEditText::IsOpenableLink(L"file:///usr/bin/xterm"));
    EXPECT_FALSE(HtmlEditText::IsOpenableLink(L"/usr/bin/xterm"));
    EXPECT_FALSE(HtmlEditText::IsOpenableLink(L"C:\\Windows\\system32\\calc.exe"));
    EXPECT_FALSE(HtmlEditText::IsOpenableLink(L"javascript:alert(1)"));
    EXPECT_FALSE(HtmlEditText::IsOpenableLink(L"httpx://no"));
    EXPECT_FALSE(HtmlEditText::IsOpenableLink(L""));
}
