// The HTML document object: elements in document order, attributes, texts and the page's own
// source of an element; scripts never run and their text is no element text.
#include <gtest/gtest.h>

#include "Platform/Html/HtmlDocument.h"
#include "Platform/Text/Unicode.h"

// Feeds markup to a CHtmlDocument and checks what its elements give back: tag names in document
// order, attributes, markup and text. The body is asked for after a write, since before the first
// one it is not valid. The tests of innerText look at joined text and <br>, while those of
// shownText also cover collapsed spaces and the blank lines between blocks.
TEST(HtmlDocumentTest, WalksElementsAndReadsTheirTexts) {
    CHtmlDocument doc;
    ASSERT_TRUE(doc.write(
        L"<html><head><title>t</title></head><body><div class=\"r\" id=\"7\"><h3 class=\"t\"><a href=\"http://x/1\" "
        L"target=\"_blank\">Title &amp; 标题</a></h3><script>document.write('<p>no</p>')</script>"
        L"<p>one<br>two</p></div><table class=\"GridTableContent\"><tr><td>c</td></tr></table><img src=\"http://"
        L"127.0.0.1:1/x.png\"></body></html>"));
    CHtmlElement body = doc.body();
    ASSERT_TRUE(body.IsValid());
    std::vector<std::wstring> tags;
    for (const auto& e : body.all()) tags.push_back(e.tagName());
    // TBODY is in no markup above: the parser adds it between TABLE and TR. SCRIPT counts as an
    // element, the <p> in its string does not, so index 4 below is the real P.
    EXPECT_EQ(tags, (std::vector<std::wstring>{L"DIV", L"H3", L"A", L"SCRIPT", L"P", L"BR", L"TABLE", L"TBODY",
                                               L"TR", L"TD", L"IMG"}));
    auto all = body.all();
    EXPECT_EQ(all[0].className(), L"r");
    EXPECT_EQ(all[0].id(), L"7");
    EXPECT_FALSE(all[1].hasAttribute(L"id"));
    EXPECT_EQ(all[1].innerText(), L"Title & 标题");
    EXPECT_EQ(all[1].innerHTML(), L"<a href=\"http://x/1\" target=\"_blank\">Title &amp; 标题</a>");
    EXPECT_EQ(all[2].outerHTML(), L"<a href=\"http://x/1\" target=\"_blank\">Title &amp; 标题</a>");
    // Written as href in the markup: the lookup ignores case.
    EXPECT_EQ(all[2].getAttribute(L"HREF"), L"http://x/1");
    EXPECT_EQ(all[4].innerText(), L"one\ntwo");
    // H3, SCRIPT and P; A and BR lie deeper and show up in all() alone.
    EXPECT_EQ(all[0].children().size(), 3u);
    // The script stays text: its output is no element.
    EXPECT_EQ(all[0].innerText().find(L"no"), std::wstring::npos);
}

TEST(HtmlDocumentTest, BrokenMarkupStillGivesABody) {
    CHtmlDocument doc;
    ASSERT_TRUE(doc.writeUtf8("<div class=a><span>x<div>y"));
    auto all = doc.body().all();
    // Must stop the test on a mismatch, as the lines below index into the list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].innerText(), L"xy");
    EXPECT_EQ(all[0].className(), L"a");
    CHtmlDocument empty;
    EXPECT_FALSE(empty.body().IsValid());
    // Even an empty text gives the document a body, one without elements.
    ASSERT_TRUE(empty.write(L""));
    EXPECT_TRUE(empty.body().IsValid());
    EXPECT_TRUE(empty.body().all().empty());
}

TEST(HtmlDocumentTest, ShownTextPutsBlocksOnLinesOfTheirOwn) {
    struct Case {
        const wchar_t* html;
        const wchar_t* shown;
    };
    // List items and table rows end in one line break, paragraphs and a whole list in a blank
    // line, cells in a space: "a\nb\n\nafter", "c1 c2\nd1".
    const Case cases[] = {
        {L"<h1>A saved article</h1><p>Abstract   text\n of the paper.</p><p>Second.</p>",
         L"A saved article\n\nAbstract text of the paper.\n\nSecond."},
        {L"<div>one</div><div>two<br>three</div> <span>four</span> <b>five</b>", L"one\ntwo\nthree\nfour five"},
        {L"<ul><li>a</li><li>b</li></ul>after", L"a\nb\n\nafter"},
        {L"<table><tr><td>c1</td><td>c2</td></tr><tr><td>d1</td></tr></table>", L"c1 c2\nd1"},
        {L"<pre>  kept\n  as is</pre><script>x()</script><style>p{}</style>", L"  kept\n  as is"},
        {L"  <p>  </p>  ", L""},
    };
    for (const Case& c : cases) {
        CHtmlDocument doc;
        ASSERT_TRUE(doc.write(std::wstring(L"<html><body>") + c.html + L"</body></html>"));
        EXPECT_EQ(doc.body().shownText(), c.shown) << vemo::text::WideToUtf8(c.html);
    }
}
