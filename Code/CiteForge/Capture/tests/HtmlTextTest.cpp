// The plain text of captured HTML and the clipboard's "HTML Format" reader, as tables, and
// the reader over the process's clipboard.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Code/CiteForge/Capture/HtmlText.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace citeforge {
namespace {

using vemo::text::WideToUtf8;

std::string Fixture(const std::string& name) {
    return vemo::test::ReadFile(std::string(CAPTURE_TEST_DATA) + "/clipboard/" + name);
}

// HtmlToText drops script, style and noscript elements with their content, removes the other tags
// and decodes entities last, so "&lt;a&gt;" comes out as a visible "<a>" and is not taken for a
// tag. Entities are replaced one after another, so one replacement can feed the next. Line feeds
// vanish, and a line holding only a carriage return gives nothing: "a\r\n\r\nb" keeps a single \r.
TEST(HtmlText, TagsEntitiesAndLines) {
    const struct {
        std::wstring html, text;
    } cases[] = {
        {L"a<script type='x'>if (a < b) x();</script>b", L"ab"},
        {L"a<SCRIPT>x</SCRIPT>b<Style>p{}</sTyle>c<noscript>n</noscript>d", L"abcd"},
        {L"a<script>never closed", L"anever closed"},  // the tag alone goes
        {L"&lt;a&gt;", L"<a>"},
        {L"&amp;lt;", L"<"},  // the table's order: "&amp;" first, then "&lt;"
        {L"&#60;&#62;&#34;&#38;&#160;&nbsp;&quot;&#12288;x", L"<>\"&  \"  x"},
        {L"a\r\n\r\nb", L"a\rb"},
        {L"a\n\nb\n \r\nc", L"ab \rc"},  // an empty line stays (as nothing), blanks keep theirs
        {L"x<>y", L"x<>y"},
        {L"x<b", L"x<b"},  // no ">": the removal ends
        {L"<p>one</p>\n<p>two</p>", L"onetwo"},
        {L"<a title='<style'>k</a>z</style>q", L"q"},  // "<style" inside the tag counts
        {L"", L""},
        {L"中文<br/>文本", L"中文文本"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << WideToUtf8(c.html);
}

// Unlike HtmlToText, StripActiveHtml returns markup, and what it keeps is not rewritten: "class=a"
// stays unquoted. An unclosed script or comment takes the rest of the text with it. A javascript:
// address costs the tag only that attribute, and it is recognised after entities, letter case,
// leading blanks and inner tabs are resolved. It counts only at the start of the value, so an http
// address with "javascript:" in its path stays.
TEST(HtmlText, ActiveContentTakenOutOfFragments) {
    const struct {
        std::wstring html, kept;
    } cases[] = {
        // What a reader runs goes; the rest stays as it was written.
        {L"<p class=a>x</p><script>alert(1)</script>y", L"<p class=a>x</p>y"},
        {L"a<SCRIPT type='text/javascript'>if (a < b) x('</p>');</ScRipt >b", L"ab"},
        {L"a<script src=x.js />b</script>c", L"ac"},
        {L"a<script>never closed<p>x</p>", L"a"},
        {L"a</script>b", L"ab"},
        {L"<img src=\"./Note/a.png\" onclick=\"steal()\" width=3>", L"<img src=\"./Note/a.png\" width=3>"},
        {L"<div ONMOUSEOVER='x()' id=d onload=y()>t</div>", L"<div id=d>t</div>"},
        {L"<body/onload=x()>", L"<body>"},
        {L"<a href=\"javascript:alert(1)\">l</a>", L"<a>l</a>"},
        {L"<a href=' JaVa\tScRiPt:x'>l</a>", L"<a>l</a>"},
        {L"<a href=\"&#106;avascript&#x3A;x\">l</a><a href=\"java&Tab;script&colon;x\">m</a>", L"<a>l</a><a>m</a>"},
        {L"<iframe src=javascript:x></iframe>", L"<iframe></iframe>"},
        {L"<a href=\"http://example.org/javascript:x\" title=\"on\">l</a>", L"<a href=\"http://example.org/javascript:x\" title=\"on\">l</a>"},
        {L"a<!--[if gte mso 9]><script>x()</script><![endif]-->b", L"ab"},
        {L"a<!-- never closed <script>x()</script>", L"a"},
        // Broken tags: text where no tag opens, nothing of a tag the text cuts off.
        {L"1 < 2 <3 <> <", L"1 < 2 <3 <> <"},
        {L"x<img src='a.png' onerror='y()", L"x"},
        {L"x<img src=a.png", L"x"},
        {L"<p title=\"a > b\" onclick=z>中文</p>", L"<p title=\"a > b\">中文</p>"},
        {L"<b>粗体</b>&lt;script&gt;", L"<b>粗体</b>&lt;script&gt;"},
        {L"", L""},
    };
    // Both sides go through UTF-8 so that a failure prints readable Chinese text.
    for (const auto& c : cases) EXPECT_EQ(WideToUtf8(StripActiveHtml(c.html)), WideToUtf8(c.kept)) << WideToUtf8(c.html);
    // Several megabytes of a pasted page: every repeat cleaned alike.
    std::wstring big, cleaned;
    // One repeat is 63 characters, so the input reaches 6.3 million, while the 11 characters kept
    // from each add up to 1.1 million.
    for (int i = 0; i < 100000; ++i) {
        big += L"<p onclick=x()>段</p><script>b()</script><a href='javascript:c'>";
        cleaned += L"<p>段</p><a>";
    }
    // Compared as a plain bool, because EXPECT_EQ would print both huge strings on a mismatch.
    EXPECT_TRUE(StripActiveHtml(big) == cleaned);
}

// ParseClipboardHtml returns what lies between the body tags, not just the marked fragment, so the
// StartFragment comments and even a script element come back untouched; removing those is the work
// of StripActiveHtml. Offsets in the header are optional, but wrong ones refuse the data even when
// a body could be found.
TEST(HtmlText, ClipboardData) {
    const std::string sample = Fixture("sample.txt");
    const std::string chinese = Fixture("chinese.txt");
    const std::string noSource = Fixture("no-source.txt"), outside = Fixture("offsets-outside.txt");
    // The lines here end in a bare line feed, and the "%20" must come back as a blank. The case
    // using it also sets StartHTML to -1, which is accepted, whereas -5 is refused.
    const std::string tail = "SourceURL:http://example.org/a%20b\n<body>x</body>";
    // A refused case expects both outputs empty, even if the header held a source address. In the
    // NUL case the length 22 is needed to carry the text past the terminator: 14 characters, the
    // NUL and 7 more.
    const struct {
        std::string name, data;
        bool ok;
        std::wstring body, url;
    } cases[] = {
        {"sample", sample, true, L"\r\n<!--StartFragment -->\r\n<P>The Fragment</P>\r\n<!--EndFragment -->\r\n", L""},
        {"chinese", chinese, true,
         L"\r\n<!--StartFragment--><p>网页笔记：深度学习的<b>基本原理</b>与应用&amp;lt;综述&amp;gt;</p><script>alert(1)</script>"
         L"<p>第二段</p><!--EndFragment-->\r\n",
         L"http://example.org/论文?id=1&q=a b"},
        {"no source", noSource, true, L"\r\n<!--StartFragment--><p>Plain selection</p><!--EndFragment-->\r\n", L""},
        {"offsets outside the data", outside, false, L"", L""},
        {"no header", "<html><BODY class='x'>hi</BODY></html>", true, L"hi", L""},
        {"no end of body", "<body>to the end", true, L"to the end", L""},
        {"no body", "Version:0.9\r\n<p>x</p>", false, L"", L""},
        {"source without carriage return", "Version:0.9\r\nSourceURL:http://example.org/%E4%B8%AD", false, L"",
         L""},  // no body: refused, nothing kept
        {"source at the end of the data", "<body>b</body>SourceURL:http://e.org/x%2", true, L"b", L"http://e.org/x%2"},
        {"bad escapes kept", "SourceURL:http://e.org/%zz%4\r\n<body>b</body>", true, L"b", L"http://e.org/%zz%4"},
        {"line feed ends the source", "Version:0.9\nStartHTML:-1\n" + tail, true, L"x", L"http://example.org/a b"},
        {"offsets past the end", "StartHTML:10\r\nEndHTML:9000\r\n<body>x</body>", false, L"", L""},
        {"offsets reversed", "StartHTML:30\r\nEndHTML:20\r\n<body>x</body>", false, L"", L""},
        {"negative offset", "StartHTML:-5\r\nEndHTML:20\r\n<body>x</body>", false, L"", L""},
        {"not a number", "StartFragment:12a\r\n<body>x</body>", false, L"", L""},
        {"fragment outside the html", "StartHTML:33\r\nEndHTML:47\r\nStartFragment:2\r\nEndFragment:47\r\n<body>x</body>",
         false, L"", L""},
        {"invalid utf-8", "<body>a\xff\xfe" "b</body>", true, L"a\uFFFD\uFFFDb", L""},
        {"stops at the first NUL", std::string("<body>a</body>\0<body>b", 22), true, L"a", L""},
    };
    for (const auto& c : cases) {
        // Preset to a value no case expects, so a parser that returns without clearing its outputs
        // fails the refused cases.
        std::wstring body = L"old", url = L"old";
        EXPECT_EQ(ParseClipboardHtml(c.data, body, &url), c.ok) << c.name;
        EXPECT_EQ(body, c.body) << c.name;
        EXPECT_EQ(url, c.url) << c.name;
    }
    // The header's HTML part bounds the search: a "<body" in the source address is not it.
    const std::string html = "<html><body>real</body></html>";
    // The ten zeros are placeholders as wide as the final numbers, so filling them in leaves
    // head.size() unchanged and the offsets computed from it stay right.
    std::string head = "Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000000\r\nSourceURL:http://e.org/<body>fake\r\n";
    char start[16], end[16];
    // Ten digits and the terminator fit the 16 characters. The header is 90 characters and the
    // HTML 30, so the offsets become 0000000090 and 0000000120.
    std::snprintf(start, sizeof start, "%010zu", head.size());
    std::snprintf(end, sizeof end, "%010zu", head.size() + html.size());
    head.replace(head.find("0000000000"), 10, start);
    // The same search now finds EndHTML, because the StartHTML value no longer holds ten zeros in
    // a row.
    head.replace(head.find("0000000000"), 10, end);
    std::wstring body, url;
    ASSERT_TRUE(ParseClipboardHtml(head + html, body, &url));
    EXPECT_EQ(body, L"real");
    EXPECT_EQ(url, L"http://e.org/<body>fake");
}

// Ten megabytes must pass, so kMaxClipboardBody cannot be lowered below 10,485,760 without failing
// here. The null third argument shows that a caller may leave out the source address.
TEST(HtmlText, LargeFragmentsAndTheLimit) {
    const std::string ten(10u << 20, 'a');
    std::wstring body;
    ASSERT_TRUE(ParseClipboardHtml("<body>" + ten + "</body>", body, nullptr));
    EXPECT_EQ(body.size(), ten.size());
    // One character over the limit refuses the whole body instead of cutting it short, and the ten
    // megabytes left in body by the call above must be cleared.
    EXPECT_FALSE(ParseClipboardHtml("<body>" + std::string(kMaxClipboardBody + 1, 'a'), body, nullptr));
    EXPECT_TRUE(body.empty());
    // A source address of 5,000 characters is read whole.
    const std::string longUrl = "http://e.org/" + std::string(5000, 'x');
    std::wstring url;
    ASSERT_TRUE(ParseClipboardHtml("SourceURL:" + longUrl + "\r\n<body>b</body>", body, &url));
    // 13 characters of prefix and 5,000 of path, 5,013 in all.
    EXPECT_EQ(url.size(), longUrl.size());
}

// Put on the process's clipboard as "HTML Format", read back by the reader.
TEST(HtmlText, ReadsTheClipboard) {
    const std::string data = Fixture("chinese.txt");
    // Registering a name that already exists returns the existing number, so this is the same
    // format that any other user of "HTML Format" gets. Zero means failure.
    const UINT format = RegisterClipboardFormatW(L"HTML Format");
    ASSERT_NE(format, 0u);
    std::wstring body, url;
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Closed before the reader is called, and again after the data is set, so that the reader can
    // open the clipboard itself.
    CloseClipboard();
    EXPECT_FALSE(ReadClipboardHtml(body, &url));  // nothing there
    // SetClipboardData needs memory allocated as moveable. The size is that of the data alone,
    // with no terminator added.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, data.size());
    std::copy(data.begin(), data.end(), static_cast<char*>(GlobalLock(block)));
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Once this succeeds the system owns the block, so the test must neither free nor write to it
    // afterwards.
    ASSERT_TRUE(SetClipboardData(format, block));
    CloseClipboard();
    ASSERT_TRUE(ReadClipboardHtml(body, &url));
    // This paragraph follows the script element in the fixture, so finding it shows that the body
    // was read beyond that point.
    EXPECT_NE(body.find(L"<p>第二段</p>"), std::wstring::npos);
    EXPECT_EQ(url, L"http://example.org/论文?id=1&q=a b");
    // Closed on every path: another opener gets it.
    EXPECT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
}

}  // namespace
}  // namespace citeforge
