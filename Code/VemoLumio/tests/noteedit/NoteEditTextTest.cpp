// The note editor's texts: typed text and link addresses escaped, links only to web and mail
// addresses, the colour table's ends, pasted HTML without anything that runs, picture names
// that never replace a picture, and the body as it is stored.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Code/VemoLumio/Reading/NoteEditText.h"
#include "Common/Markup/ClipboardHtml.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace noteedit;
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Covers the five characters that become entities and shows that all other text passes through.
// Existing entities are not recognised: "&amp;" turns into "&amp;amp;", so running the function
// twice over the same text would change it again.
TEST(NoteEditText, TypedTextIsEscapedAsStandardEntities) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* html;
    } cases[] = {
        {L"a & b", L"a &amp; b"},
        {L"<script>x</script>", L"&lt;script&gt;x&lt;/script&gt;"},
        {L"it's \"quoted\"", L"it&#39;s &quot;quoted&quot;"},
        {L"[1] and [2]", L"[1] and [2]"},  // brackets stay as typed
        {L"&amp;", L"&amp;amp;"},          // escaped once, as typed
        {L"中文", L"中文"},
    };
    for (const auto& c : cases) EXPECT_EQ(U(EscapeHtmlText(c.typed)), U(c.html)) << U(c.typed);
}

TEST(NoteEditText, LinksGoOnlyToWebAndMailAddresses) {
    struct Case {
        const wchar_t* address;
        const wchar_t* text;
        const wchar_t* html;
    } cases[] = {
        {L"http://", L"文字", L"文字"},  // the dialog's default: no link
        {L"www.example.org", L"站点", L"<a href=\"http://www.example.org\">站点</a>"},
        {L"https://example.org/a?b=1&c=2", L"", L"<a href=\"https://example.org/a?b=1&amp;c=2\">https://example.org/a?b=1&amp;c=2</a>"},
        {L"ftp://http.example.org", L"f", L"f"},  // contains "http" but is no web address
        {L"mailto:a@b.org", L"信", L"<a href=\"mailto:a@b.org\">信</a>"},
        {L"javascript:alert('http')", L"x", L"x"},
        {L"JavaScript:alert(1)", L"y", L"y"},
        {L"http://a.org/\" onclick=\"x", L"t", L"<a href=\"http://a.org/&quot; onclick=&quot;x\">t</a>"},
        {L"", L"只有文字", L"只有文字"},
        {L"HTTP://A.ORG", L"<b>", L"<a href=\"HTTP://A.ORG\">&lt;b&gt;</a>"},
    };
    for (const auto& c : cases) EXPECT_EQ(U(LinkHtml(c.address, c.text)), U(c.html)) << U(c.address);
}

// Accepted codes run from 900100 to 900141. The flag matters for the first one: 900100 gives
// "#000000" without it and "FFFFFF", with no '#', when it is set, while 900101 with the flag gives
// "#000000".
TEST(NoteEditText, ColourPopupResults) {
    std::wstring v;
    ASSERT_TRUE(PickedColour(900100, false, &v));
    EXPECT_EQ(v, L"#000000");
    ASSERT_TRUE(PickedColour(900100, true, &v));
    EXPECT_EQ(v, L"FFFFFF");
    ASSERT_TRUE(PickedColour(900101, true, &v));
    EXPECT_EQ(v, L"#000000");
    ASSERT_TRUE(PickedColour(900140, false, &v));
    EXPECT_EQ(v, L"#FFFFFF");
    // Success with an empty colour: the call must overwrite the "#FFFFFF" left in v by the
    // previous one, and callers must not take an empty value for a refusal.
    ASSERT_TRUE(PickedColour(900141, false, &v));
    EXPECT_EQ(v, L"");
    // The neighbours just outside the range, and a negative code, are refused.
    EXPECT_FALSE(PickedColour(900099, false, &v));
    EXPECT_FALSE(PickedColour(900142, false, &v));
    EXPECT_FALSE(PickedColour(-1, false, &v));
}

// Script, iframe and object go together with their content, while an unwanted attribute goes alone
// and its tag stays. In "jav&#x61;script:" the entity stands for 'a', so the address has to be
// judged after decoding. A '<' that opens no tag, as in "1 < 2", is kept as text.
TEST(NoteEditText, PastedHtmlKeepsNothingThatRuns) {
    struct Case {
        const wchar_t* pasted;
        const wchar_t* kept;
    } cases[] = {
        {L"<p>a</p><script>alert(1)</script><p>b</p>", L"<p>a</p><p>b</p>"},
        {L"<P onclick=\"x()\" class=\"k\">a</P>", L"<P class=\"k\">a</P>"},
        {L"<a href=\"javascript:x()\">l</a>", L"<a>l</a>"},
        {L"<a href=\"jav&#x61;script:x()\">l</a>", L"<a>l</a>"},
        {L"x<IFRAME src=\"http://e\">inside</IFRAME>y", L"xy"},
        {L"x<object data=\"a.swf\"><param name=a></object>y", L"xy"},
        {L"x<embed src=\"a.swf\">y", L"xy"},
        {L"<img src=\"http://e/a.png\" onerror=\"x\">", L"<img src=\"http://e/a.png\">"},
        {L"a<!-- c -->b", L"ab"},
        {L"1 < 2", L"1 < 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(U(SanitizePastedHtml(c.pasted)), U(c.kept)) << U(c.pasted);
}

TEST(NoteEditText, ClipboardHtmlBodyOrNothing) {
    const std::string page = "<html><BODY class=x>\xE4\xB8\xAD<b>t</b></Body></html>";
    char head[200];
    // A first pass with zeros measures the header. The ten-digit fields keep its length the same
    // whatever the numbers are, so the second pass can fill in real offsets: the header is 55
    // bytes and the page 45, giving StartHTML 55 and EndHTML 100.
    std::snprintf(head, sizeof head, "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\n", 0, 0);
    const size_t start = std::strlen(head);
    std::snprintf(head, sizeof head, "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\n", start, start + page.size());
    struct Case {
        std::string data;
        bool ok;
        const wchar_t* body;
    } cases[] = {
        {std::string(head) + page, true, L"中<b>t</b>"},
        {"<body>plain</body>", true, L"plain"},
        {"Version:0.9\r\n<p>no body</p>", false, L""},
        {"Version:0.9\r\nStartHTML:-5\r\nEndHTML:20\r\n<body>x</body>", false, L""},
        {"Version:0.9\r\nStartHTML:0000000010\r\nEndHTML:0000099999\r\n<body>x</body>", false, L""},
        {"Version:0.9\r\nStartHTML:\r\n<body>x</body>", false, L""},
        {"Version:0.9\r\nStartFragment:0000000040\r\nEndFragment:0000000030\r\n<body>x</body>", false, L""},
    };
    // Data without any header is taken as it is, but a header with a negative, missing, reversed
    // or too large offset refuses the whole block even when a body element follows. A refusal must
    // leave the body empty.
    for (const auto& c : cases) {
        std::wstring body;
        EXPECT_EQ(SplitClipboardHtml(c.data, body, nullptr), c.ok) << c.data;
        EXPECT_EQ(U(body), U(c.body)) << c.data;
    }
}

TEST(NoteEditText, PictureNamesNeverReplaceAPictureAndAreEncoded) {
    const auto folder = vemo::test::Root() / "Note";
    std::filesystem::create_directories(folder);
    // The separator is added here because the function receives the folder as a text prefix.
    const std::wstring dir = folder.wstring() + L"/";
    EXPECT_EQ(UniquePictureName(dir, L"图 1.png"), L"图 1.png");
    vemo::test::WriteFile(folder / "图 1.png", "x");
    vemo::test::WriteFile(folder / "图 1(2).png", "x");
    // Numbering starts at 2 and goes before the extension. With "图 1.png" and "图 1(2).png" taken,
    // the next free number is 3; a name without an extension gets the number at its end.
    EXPECT_EQ(UniquePictureName(dir, L"图 1.png"), L"图 1(3).png");
    vemo::test::WriteFile(folder / "noext", "x");
    EXPECT_EQ(UniquePictureName(dir, L"noext"), L"noext(2)");
    // The UTF-8 bytes are percent-encoded one by one, along with the space and brackets. Encoding
    // a quote as %22 keeps it from ending the src attribute.
    EXPECT_EQ(PictureSource(L"图 1(3).png"), L"./Note/%E5%9B%BE%201%283%29.png");
    EXPECT_EQ(PictureSource(L"a\"b.jpg"), L"./Note/a%22b.jpg");
    // Exactly 32 hexadecimal digits of either case pass. The id names a folder, so dots and
    // slashes must fail as well as a wrong length.
    EXPECT_TRUE(IsNotePosId(L"0123456789abcdefABCDEF0123456789"));
    for (const wchar_t* bad : {L"", L"..", L"0123456789abcdefABCDEF012345678", L"0123456789abcdefABCDEF01234567890",
                               L"0123456789abcdefABCDEF012345678g", L"../../0123456789abcdefABCDEF01234"})
        EXPECT_FALSE(IsNotePosId(bad)) << U(bad);
}

// Content is trimmed and runs of line breaks in the text shrink to one, so "a", four breaks and
// "b" become "a\r\nb". A lone empty paragraph counts as no content, and then the text, if there is
// any, takes its place.
TEST(NoteEditText, StoredBodyAndPlainText) {
    struct Case {
        const wchar_t* kept;
        const wchar_t* text;
        const wchar_t* stored;
        bool changes;
        const wchar_t* content;
        const wchar_t* plain;
    } cases[] = {
        {L"  <p>a</p>\r\n", L"\r\n\r\na\r\n\r\n\r\n\r\nb", L"", true, L"<p>a</p>", L"a\r\nb"},
        {L"<p>a</p>", L"a", L"<p>a</p>", false, L"", L""},
        {L"<P>&nbsp;</P>", L"", L"<p>old</p>", true, L"", L""},
        {L"<P>&nbsp;</P>", L"typed", L"<p>old</p>", true, L"typed", L"typed"},
        {L"<P>&nbsp;</P><b>x</b>", L"", L"", true, L"<P>&nbsp;</P><b>x</b>", L"<b>x</b>"},
    };
    for (const auto& c : cases) {
        std::wstring content, plain;
        EXPECT_EQ(StoredBody(c.kept, c.text, c.stored, &content, &plain), c.changes) << U(c.kept);
        // When nothing changes, the last two columns of the row are not compared.
        if (!c.changes) continue;
        EXPECT_EQ(U(content), U(c.content)) << U(c.kept);
        EXPECT_EQ(U(plain), U(c.plain)) << U(c.kept);
    }
}

}  // namespace
