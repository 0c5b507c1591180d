/*
 * Exercises CMarkup, an XML document walked and edited through a main position and a child
 * position below it. The navigation cases each parse the same skin text into a fresh object, move
 * about in it and fold the results into one string. The later tests build or edit small documents
 * and compare the written text exactly, line ends included, so a change in formatting shows up as
 * a failure too. The last two cover files in several encodings and input that must be refused.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"
#include "tests/support/TestSupport.h"

namespace {

// The ids differ throughout, so a result string shows which element a walk stopped on. The text
// mixes named entities, a hexadecimal and a decimal character reference, a CDATA section and empty
// elements.
const wchar_t* kSkin =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    L"<Root version=\"2\">\r\n"
    L"  <ResourcePack>\r\n"
    L"    <String id=\"1\" text=\"a &amp; b &quot;q&quot;\"/>\r\n"
    L"    <String id=\"2\">x &lt; y &#x4E2D;&#25991;</String>\r\n"
    L"    <Color id=\"3\"><![CDATA[<raw>]]></Color>\r\n"
    L"  </ResourcePack>\r\n"
    L"  <Windows>\r\n"
    L"    <Window id=\"10\"><Control id=\"11\"/><Control id=\"12\"/></Window>\r\n"
    L"  </Windows>\r\n"
    L"</Root>\r\n";

// One navigation check: `run` gets a newly parsed kSkin and returns what it saw, with T or F for
// the outcome of a move. `what` is printed when the result differs from `expected`.
struct NavCase {
    const char* what;
    std::function<std::wstring(CMarkup&)> run;
    std::wstring expected;
};

std::wstring B(bool b) { return b ? L"T" : L"F"; }

}  // namespace

TEST(Markup, NavigationCases) {
    const NavCase cases[] = {
        {"root and its attribute",
         [](CMarkup& m) {
             // The move has a statement of its own because the operands of + have no fixed order
             // of evaluation: in one expression, GetTagName could be read before FindElem had
             // moved.
             std::wstring s = B(m.FindElem());
             return s + m.GetTagName() + m.GetAttrib(L"version");
         },
         L"TRoot2"},
        {"a named root that is not there leaves no position",
         [](CMarkup& m) {
             std::wstring s = B(m.FindElem(L"Skin"));
             return s + m.GetTagName();
         },
         L"F"},
        {"child walk in order, by any name",
         [](CMarkup& m) {
             std::wstring s;
             m.FindElem();
             while (m.FindChildElem()) s += m.GetChildTagName() + L",";
             return s;
         },
         L"ResourcePack,Windows,"},
        {"a section missing after one found: the child position stays",
         [](CMarkup& m) {
             m.FindElem();
             bool w = m.FindChildElem(L"Windows");
             // The search goes forward from Windows, the second child, so ResourcePack before it
             // is not found.
             bool r = m.FindChildElem(L"ResourcePack");
             return B(w) + B(r) + m.GetChildTagName();  // no side effects left
         },
         L"TFWindows"},
        {"FindChildElem without a main position finds the root first",
         [](CMarkup& m) {
             std::wstring s = B(m.FindChildElem(L"Windows"));
             return s + m.GetTagName();
         },
         L"TRoot"},
        {"sibling walk inside, then out again",
         [](CMarkup& m) {
             std::wstring s;
             m.FindElem();
             // There is no child position here, so IntoElem steps to just before the first child,
             // and the next FindElem searches among Root's children.
             m.IntoElem();
             m.FindElem(L"ResourcePack");
             m.IntoElem();
             while (m.FindElem()) s += m.GetTagName() + m.GetAttrib(L"id") + L",";
             // The walk has run out on Color; going out makes its parent ResourcePack the main
             // position again, from which the next FindElem reaches Windows.
             m.OutOfElem();
             s += m.GetTagName();
             s += B(m.FindElem());
             return s + m.GetTagName();
         },
         L"String1,String2,Color3,ResourcePackTWindows"},
        {"named sibling walk stops after the last match",
         [](CMarkup& m) {
             m.FindElem();
             m.IntoElem();
             m.FindElem();
             m.IntoElem();
             std::wstring s = B(m.FindElem(L"String"));
             s += B(m.FindElem(L"String"));
             // Only Color follows the second String, so this fails and the main position stays on
             // id 2.
             s += B(m.FindElem(L"String"));
             return s + m.GetAttrib(L"id");
         },
         L"TTF2"},
        {"IntoElem after FindChildElem makes the child the main position",
         [](CMarkup& m) {
             m.FindElem();
             m.FindChildElem(L"Windows");
             // Unlike IntoElem with no child position, this lands on Windows itself, so
             // FindChildElem next finds the Window with id 10.
             m.IntoElem();
             std::wstring s = m.GetTagName();
             s += B(m.FindChildElem());
             return s + m.GetChildAttrib(L"id");
         },
         L"WindowsT10"},
        {"OutOfElem at the top fails", [](CMarkup& m) { m.FindElem(); return B(m.OutOfElem()); },
         L"F"},
        {"data and attributes with entities and character references",
         [](CMarkup& m) {
             m.FindElem(L"//String");
             std::wstring first = m.GetAttrib(L"text");
             // A plain name goes on to the next sibling of that name, while the // form above
             // searches at any depth. Decimal 25991 in the second String is 0x6587.
             m.FindElem(L"String");
             return first + L"|" + m.GetData();
         },
         L"a & b \"q\"|x < y \x4E2D\x6587"},
        {"CDATA data, an element with children has no data, a missing attribute is empty",
         [](CMarkup& m) {
             m.FindElem(L"//Color");
             std::wstring cdata = m.GetData();
             m.ResetPos();
             m.FindElem();
             return cdata + L"|" + m.GetData() + L"|" + m.GetAttrib(L"nothing");
         },
         L"<raw>||"},
        {"anywhere path, repeated, continues after the current position",
         [](CMarkup& m) {
             std::wstring s;
             while (m.FindElem(L"//Control")) s += m.GetAttrib(L"id") + L",";
             // The failed third search leaves the position on Control 12, so its parent Window is
             // what OutOfElem reaches.
             m.OutOfElem();
             return s + m.GetTagName();
         },
         L"11,12,Window"},
        {"absolute and relative paths",
         [](CMarkup& m) {
             std::wstring s = B(m.FindElem(L"/Root/Windows/Window"));
             s += m.GetAttrib(L"id");
             m.ResetPos();
             m.FindElem();
             m.IntoElem();
             // A path without a leading slash starts among the siblings at the current level, here
             // Root's children after IntoElem.
             s += B(m.FindElem(L"Windows/Window/Control"));
             s += m.GetAttrib(L"id");
             // Root matches but Nothing does not; a path that fails part way leaves the position
             // on Control 11.
             s += B(m.FindElem(L"/Root/Nothing"));
             return s + m.GetAttrib(L"id");
         },
         L"T10T11F11"},
        {"ResetMainPos and ResetChildPos start the walks again",
         [](CMarkup& m) {
             m.FindElem();
             m.FindChildElem();
             m.FindChildElem();
             m.ResetChildPos();
             m.FindChildElem();
             std::wstring s = m.GetChildTagName();
             m.IntoElem();
             m.FindElem();
             m.FindElem();
             // The second FindElem above failed with the position on Windows; after the reset the
             // walk begins at the first sibling, ResourcePack.
             m.ResetMainPos();
             m.FindElem();
             return s + m.GetTagName();
         },
         L"ResourcePackResourcePack"},
    };
    for (const NavCase& c : cases) {
        CMarkup m;
        ASSERT_TRUE(m.SetDoc(kSkin));
        EXPECT_EQ(c.run(m), c.expected) << c.what;
    }
}

TEST(Markup, WritesOneElementPerLineWithEscapes) {
    CMarkup m;
    ASSERT_TRUE(m.AddElem(L"Literals"));
    EXPECT_FALSE(m.AddElem(L"Second"));  // one root element
    // AddElem leaves the main position on the new element, so each IntoElem makes the following
    // AddElem calls write children of it.
    ASSERT_TRUE(m.IntoElem());
    ASSERT_TRUE(m.AddElem(L"Literal"));
    ASSERT_TRUE(m.SetAttrib(L"id", L"Smith 'A' \"B\" & <C>"));
    ASSERT_TRUE(m.IntoElem());
    ASSERT_TRUE(m.AddElem(L"DOI", L"10.1/a<b>&c"));
    ASSERT_TRUE(m.AddAttrib(L"xml:space", L"preserve"));
    ASSERT_TRUE(m.AddElem(L"Locked", 1));
    ASSERT_TRUE(m.AddElem(L"VunID"));
    ASSERT_TRUE(m.InsertElem(L"Title", L"\x4E2D\x6587"));  // before VunID
    // Neither a blank nor an attribute smuggled into a name is accepted, and the refused calls
    // must leave both the text and the position on Title as they were.
    EXPECT_FALSE(m.AddElem(L"bad name"));
    EXPECT_FALSE(m.SetAttrib(L"bad=\"x\"", L"v"));
    // Out again: the element that was the main position (Title) is now the child position,
    // so the new child goes after it.
    m.OutOfElem();
    ASSERT_TRUE(m.AddChildElem(L"Note", L"n"));
    ASSERT_TRUE(m.AddChildAttrib(L"n", 7));

    // Attribute values have both kinds of quotes escaped, and an element without content is
    // written in the short form.
    const std::wstring expected =
        L"<Literals>\r\n"
        L"<Literal id=\"Smith &apos;A&apos; &quot;B&quot; &amp; &lt;C&gt;\">\r\n"
        L"<DOI xml:space=\"preserve\">10.1/a&lt;b&gt;&amp;c</DOI>\r\n"
        L"<Locked>1</Locked>\r\n"
        L"<Title>\x4E2D\x6587</Title>\r\n"
        L"<Note n=\"7\">n</Note>\r\n"
        L"<VunID/>\r\n"
        L"</Literal>\r\n"
        L"</Literals>\r\n";
    EXPECT_EQ(m.GetDoc(), expected);

    CMarkup back;
    ASSERT_TRUE(back.SetDoc(m.GetDoc()));
    ASSERT_TRUE(back.FindElem(L"//Literal"));
    EXPECT_EQ(back.GetAttrib(L"id"), L"Smith 'A' \"B\" & <C>");
    ASSERT_TRUE(back.FindChildElem(L"DOI"));
    EXPECT_EQ(back.GetChildData(), L"10.1/a<b>&c");
    EXPECT_EQ(back.GetDoc(), expected);

    EXPECT_EQ(CMarkup::EscapeText(L"<a & 'b'>"), L"&lt;a &amp; 'b'&gt;");
    EXPECT_EQ(CMarkup::EscapeText(L"\"'", CMarkup::MNF_ESCAPEQUOTES), L"&quot;&apos;");
    // References that are known are replaced, such as &#65; by A; an unknown one stays as written.
    EXPECT_EQ(CMarkup::UnescapeText(L"&lt;&#65;&#x4E2D;&amp;&bogus;"), L"<A\x4E2D&&bogus;");
}

TEST(Markup, EditingKeepsThePositionsSound) {
    // A constructor has no result to return, so IsWellFormed tells whether the text was parsed.
    CMarkup m(L"<A><B>1</B><C>2</C><D>3</D></A>");
    ASSERT_TRUE(m.IsWellFormed());
    m.FindElem();
    m.IntoElem();
    m.FindElem(L"C");
    // Stepping back to B means the next FindElem gives D, so a loop that removes while it walks
    // skips no element.
    ASSERT_TRUE(m.RemoveElem());
    EXPECT_EQ(m.GetTagName(), L"B");  // the element before the removed one
    ASSERT_TRUE(m.FindElem());
    EXPECT_EQ(m.GetTagName(), L"D");
    ASSERT_TRUE(m.SetData(L"x&y"));
    EXPECT_EQ(m.GetData(), L"x&y");
    // The text contains the mark that ends a CDATA section, so it cannot be stored as one plain
    // section and still read back whole.
    ASSERT_TRUE(m.SetData(L"]]> inside", CMarkup::MNF_WITHCDATA));
    EXPECT_EQ(m.GetData(), L"]]> inside");
    m.OutOfElem();
    EXPECT_FALSE(m.SetData(L"no"));  // A holds elements
    ASSERT_TRUE(m.SetElemContent(L"<E k=\"1\"/><F/>"));
    // The unclosed E is refused before anything is replaced: the next check still finds E and F.
    EXPECT_FALSE(m.SetElemContent(L"<E>"));
    EXPECT_EQ(m.GetElemContent(), L"\r\n<E k=\"1\"/>\r\n<F/>\r\n");
    ASSERT_TRUE(m.FindChildElem(L"F"));
    ASSERT_TRUE(m.RemoveChildElem());
    EXPECT_EQ(m.GetChildTagName(), L"E");
    EXPECT_EQ(m.GetDoc(), L"<A>\r\n<E k=\"1\"/>\r\n</A>\r\n");

    // Text is read back as it was written, line ends included.
    CMarkup lines(L"<a t=\"x\r\ny\">l1\r\nl2</a>");
    lines.FindElem();
    // Standard XML parsing would turn these line ends into a line feed in text and into blanks in
    // an attribute; CMarkup keeps them.
    EXPECT_EQ(lines.GetData(), L"l1\r\nl2");
    EXPECT_EQ(lines.GetAttrib(L"t"), L"x\r\ny");

    CMarkup copy(m);
    EXPECT_EQ(copy.GetChildTagName(), L"E");  // the copy keeps the positions
    EXPECT_TRUE(copy.RemoveChildAttrib(L"k"));
    // The copy owns its document, so removing k there does not touch m.
    EXPECT_EQ(m.GetChildAttrib(L"k"), L"1");
}

TEST(Markup, ChineseTextRoundTripsThroughAFile) {
    vemo::test::TempDir dir;
    // Backslashes and a step through `sub` and back check that Save and Load take Windows-style
    // paths; the file must end up directly in the temporary folder.
    std::wstring path = vemo::text::Utf8ToWide(dir.str()) + L"\\sub\\..\\user.xml";
    std::filesystem::create_directories(dir.path() / "sub");
    CMarkup m;
    m.AddElem(L"User");
    m.SetAttrib(L"name", L"\x5F20\x4E09");
    // The last character lies outside the Basic Multilingual Plane and takes four bytes in UTF-8.
    m.AddChildElem(L"Note", L"\x4E2D\x6587 & \U0001F600");
    ASSERT_TRUE(m.Save(path));
    std::string bytes = vemo::test::ReadFile(dir.path() / "user.xml");
    EXPECT_EQ(bytes, vemo::text::WideToUtf8(m.GetDoc()));  // UTF-8, no byte-order mark

    CMarkup back;
    ASSERT_TRUE(back.Load(path));
    ASSERT_TRUE(back.FindElem(L"User"));
    EXPECT_EQ(back.GetAttrib(L"name"), L"\x5F20\x4E09");
    ASSERT_TRUE(back.FindChildElem(L"Note"));
    EXPECT_EQ(back.GetChildData(), L"\x4E2D\x6587 & \U0001F600");

    // A file in GB2312 as its declaration says, and one in UTF-16 with a byte-order mark.
    vemo::test::WriteFile(dir.path() / "gbk.xml",
                          "<?xml version=\"1.0\" encoding=\"GB2312\"?><a>\xD6\xD0\xCE\xC4</a>");
    CMarkup gbk;
    ASSERT_TRUE(gbk.Load(vemo::text::Utf8ToWide((dir.path() / "gbk.xml").string())));
    gbk.FindElem();
    EXPECT_EQ(gbk.GetData(), L"\x4E2D\x6587");
    std::string utf16 = "\xFF\xFE";
    // The mark FF FE means little-endian, so the low byte goes first: 0x4E2D becomes 2D 4E.
    for (char16_t u : std::u16string(u"<a>\x4E2D</a>")) {
        utf16 += static_cast<char>(u & 0xFF);
        utf16 += static_cast<char>(u >> 8);
    }
    vemo::test::WriteFile(dir.path() / "u16.xml", utf16);
    CMarkup u16;
    ASSERT_TRUE(u16.Load(vemo::text::Utf8ToWide((dir.path() / "u16.xml").string())));
    u16.FindElem();
    EXPECT_EQ(u16.GetData(), L"\x4E2D");

    EXPECT_FALSE(back.Load(path + L".missing"));
    EXPECT_FALSE(back.FindElem());
    // Save does not create missing folders; it returns false.
    EXPECT_FALSE(m.Save(vemo::text::Utf8ToWide(dir.str()) + L"/no/such/folder/x.xml"));
}

TEST(Markup, MalformedInputGivesFalseAndAnEmptyDocument) {
    // Covers blank input, unclosed, mismatched and overlapping tags, two roots, text outside the
    // root, an unquoted attribute value, a stray < after a control character, and a comment or
    // declaration with no element.
    const wchar_t* bad[] = {L"",          L"   ",          L"<a>",         L"<a></b>",
                            L"<a/><b/>",  L"plain text",   L"<a b=c/>",    L"<a><b></a></b>",
                            L"<a/>trail", L"<!-- only -->", L"<a>\x01<</a>", L"<?xml version=\"1.0\"?>"};
    for (const wchar_t* text : bad) {
        CMarkup m;
        EXPECT_FALSE(m.SetDoc(text)) << vemo::text::WideToUtf8(text);
        EXPECT_FALSE(m.IsWellFormed());
        EXPECT_FALSE(m.FindElem());
        EXPECT_EQ(m.GetDoc(), L"");
        EXPECT_FALSE(m.GetError().empty());
        EXPECT_TRUE(m.AddElem(L"Fresh"));  // the empty document can be written
    }
    CMarkup null;
    // The cast gives the null the type of a text pointer; it is reported as a failure like the
    // other bad input.
    EXPECT_FALSE(null.SetDoc(static_cast<const wchar_t*>(nullptr)));
}
