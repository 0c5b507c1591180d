/*
 * Exercises the DOM through its public calls: texts are loaded or trees built, then queried,
 * edited and saved, and the outcome is compared as markup, text or file bytes. Each test creates
 * its own documents, so the tests can run in any order; the sample text they could share is only
 * read. ASSERT is used where later lines depend on the result, such as a pointer about to be
 * followed, and EXPECT elsewhere. The last test puts CMarkup under the same nesting limit.
 */
#include <gtest/gtest.h>

#include "Platform/Text/Unicode.h"
#include "Platform/Text/Nesting.h"
#include "Platform/Xml/Markup.h"
#include "Platform/Xml/XmlDom.h"
#include "tests/support/TestSupport.h"

namespace {

// The id k2 stands on both an Item and a Literal, so a query by id has to respect the element
// name. In document order the id values are k2, k1, k2.
const wchar_t* kNotes =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<VEMONOTE>\n"
    L"  <DATA><Title> A &amp; B </Title><DOI>10.1/x</DOI></DATA>\n"
    L"  <DATA><Title>\x4E2D\x6587</Title><Item id=\"k2\" IsComment=\"1\"/></DATA>\n"
    L"  <Literals><Literal id=\"k1\"/><Literal id=\"k2\"><Note>n2</Note></Literal></Literals>\n"
    L"</VEMONOTE>";

}  // namespace

TEST(XmlDom, SelectsWithTheXPathTheProgramsUse) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    ASSERT_EQ(doc->loadXML(kNotes), VARIANT_TRUE);
    ASSERT_TRUE(doc->documentElement());
    EXPECT_EQ(doc->documentElement()->tagName(), L"VEMONOTE");

    IXMLDOMNodePtr doi = doc->selectSingleNode(L".//DOI");
    ASSERT_TRUE(doi);
    EXPECT_EQ(doi->text(), L"10.1/x");
    EXPECT_EQ(doc->selectSingleNode(L".//Title")->text(), L"A & B");  // trimmed
    EXPECT_EQ(doc->selectNodes(L"//DATA")->length(), 2);
    // A relative path starts at the document node, whose only element child is the root. Item lies
    // deeper, so the bare name finds nothing on the next line.
    EXPECT_EQ(doc->selectSingleNode(L"VEMONOTE")->nodeName(), L"VEMONOTE");
    EXPECT_FALSE(doc->selectSingleNode(L"Item"));  // not a child of the document

    IXMLDOMNodePtr lit = doc->selectSingleNode(L".//Literal[@id=\"k2\"]");
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->selectSingleNode(L"Note")->text(), L"n2");
    EXPECT_EQ(lit->parentNode()->nodeName(), L"Literals");
    // This compares pointers, so going up from the root must give the same document object and not
    // a second wrapper for it.
    EXPECT_EQ(doc->documentElement()->parentNode(), doc);

    IXMLDOMNodeListPtr ids = doc->selectNodes(L"//@id");
    ASSERT_EQ(ids->length(), 3);
    EXPECT_EQ(ids->item(0)->nodeType(), NODE_ATTRIBUTE);
    EXPECT_EQ(ids->item(2)->text(), L"k2");
    EXPECT_FALSE(ids->item(3));

    IXMLDOMElementPtr item = doc->selectSingleNode(L"//Item");
    EXPECT_EQ(item->getAttribute(L"IsComment"), L"1");
    EXPECT_EQ(item->getAttribute(L"Missing"), L"");
    EXPECT_FALSE(item->getAttributeNode(L"Missing"));
    ASSERT_TRUE(item->attributes());
    EXPECT_EQ(item->attributes()->length(), 2);
    EXPECT_EQ(item->attributes()->getNamedItem(L"id")->nodeValue(), L"k2");

    // Expressions that do not compile, or give no node set, select nothing.
    for (const wchar_t* bad : {L"//[", L".//Literal[@id=\"x\"\"]", L"count(//DATA)", L"", L"//a b"}) {
        // The list mixes broken syntax with count(//DATA), which is valid XPath but yields a
        // number. Both kinds must end in an empty pointer or an empty list, not in an exception.
        EXPECT_FALSE(doc->selectSingleNode(bad)) << vemo::text::WideToUtf8(bad);
        EXPECT_EQ(doc->selectNodes(bad)->length(), 0);
    }
    EXPECT_EQ(doc->getElementsByTagName(L"Literal")->length(), 2);
}

TEST(XmlDom, BuildsAndSerialises) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    // The declaration is made as a processing instruction, and its data is expected back as given,
    // single quotes included.
    ASSERT_TRUE(doc->appendChild(doc->createProcessingInstruction(L"xml", L"version='1.0' encoding='utf-8'")));
    IXMLDOMElementPtr root = doc->createElement(L"ClipBoardData");
    ASSERT_TRUE(doc->appendChild(root));
    EXPECT_FALSE(doc->appendChild(doc->createElement(L"Second")));  // one root element
    EXPECT_FALSE(doc->appendChild(doc->createTextNode(L"top")));    // no text at the top
    // A name cannot contain a space, so creation itself fails and gives an empty pointer.
    EXPECT_FALSE(doc->createElement(L"no good"));
    for (int i = 0; i < 2; ++i) {
        IXMLDOMElementPtr item = doc->createElement(L"CopyItem");
        item->setAttribute(L"id", std::to_wstring(i));
        item->setAttribute(L"foderid", L"a\"<&>'");
        root->appendChild(item);  // the element keeps being used after it went in
        // Set after the insertion on purpose: bCut has to show up in the document's markup, which
        // proves that item still refers to the node in the tree.
        item->setAttribute(L"bCut", L"0");
    }
    IXMLDOMElementPtr note = doc->createElement(L"Note");
    note->appendChild(doc->createCDATASection(L"<b>\x4E2D</b>"));
    // Both CopyItem elements are already in place, so Note must come out ahead of them.
    root->insertBefore(note, root->firstChild());
    EXPECT_FALSE(root->appendChild(root));  // not into itself
    // note is a child of root by now, so this insertion would close a loop in the tree.
    EXPECT_FALSE(note->appendChild(root));  // nor into a descendant

    EXPECT_EQ(doc->xml(),
              L"<?xml version='1.0' encoding='utf-8'?>\r\n"
              L"<ClipBoardData><Note><![CDATA[<b>\x4E2D</b>]]></Note>"
              L"<CopyItem id=\"0\" foderid=\"a&quot;&lt;&amp;&gt;&apos;\" bCut=\"0\"/>"
              L"<CopyItem id=\"1\" foderid=\"a&quot;&lt;&amp;&gt;&apos;\" bCut=\"0\"/>"
              L"</ClipBoardData>\r\n");
    EXPECT_EQ(note->xml(), L"<Note><![CDATA[<b>\x4E2D</b>]]></Note>");
    EXPECT_EQ(note->text(), L"<b>\x4E2D</b>");

    IXMLDOMDocumentPtr back = CreateDOMDocument();
    ASSERT_EQ(back->loadXML(doc->xml()), VARIANT_TRUE);
    // The value went out with its five special characters as entities; reading it back must
    // restore each of them.
    EXPECT_EQ(back->selectSingleNode(L"//CopyItem/@foderid")->text(), L"a\"<&>'");
    EXPECT_EQ(back->documentElement()->xml(), doc->documentElement()->xml());
}

TEST(XmlDom, NodesStayUsableWhenMovedRemovedOrReplaced) {
    IXMLDOMDocumentPtr src = CreateDOMDocument();
    ASSERT_TRUE(src->loadXML(L"<Notes><Item Time=\"1\"><Text>a</Text></Item><Item Time=\"2\"/></Notes>"));
    IXMLDOMDocumentPtr dst = CreateDOMDocument();
    ASSERT_TRUE(dst->loadXML(L"<Notes/>"));

    // Clone from one document into another; the clone is a separate node.
    IXMLDOMNodePtr first = src->selectSingleNode(L"//Item");
    // Held through the moves below to show that a descendant's node object follows its ancestor.
    IXMLDOMNodePtr text = first->selectSingleNode(L"Text");
    IXMLDOMNodePtr clone = first->cloneNode(true);
    ASSERT_TRUE(dst->documentElement()->appendChild(clone));
    clone->selectSingleNode(L"Text")->put_text(L"b");
    EXPECT_EQ(text->text(), L"a");
    EXPECT_EQ(dst->xml(), L"<Notes><Item Time=\"1\"><Text>b</Text></Item></Notes>\r\n");

    // Move (not copy) a node between documents: node objects follow, descendants included.
    ASSERT_TRUE(dst->documentElement()->appendChild(first));
    EXPECT_EQ(src->selectNodes(L"//Item")->length(), 1);
    EXPECT_EQ(dst->selectNodes(L"//Item")->length(), 2);
    // The parent is still the Item with Time 1, now inside dst.
    EXPECT_EQ(text->parentNode()->getAttribute(L"Time"), L"1");
    EXPECT_EQ(first->ownerDocument(), dst);
    text->put_text(L"moved");
    // dst holds the clone first and the moved node second, both with Time 1. Each half of the
    // union therefore picks the second Item, and the result is one Text node.
    EXPECT_EQ(dst->selectSingleNode(L"//Item[@Time='1'][2]/Text | //Item[2]/Text")->text(), L"moved");

    // Removed nodes live on and can go back in.
    IXMLDOMNodePtr removed = dst->documentElement()->removeChild(first);
    ASSERT_EQ(removed, first);
    EXPECT_FALSE(first->parentNode());
    EXPECT_EQ(text->text(), L"moved");
    EXPECT_FALSE(dst->documentElement()->removeChild(first));  // not a child any more
    // The node returns to the document it came from, ahead of the Item with Time 2 that stayed
    // there.
    ASSERT_TRUE(src->documentElement()->insertBefore(first, src->documentElement()->firstChild()));
    EXPECT_EQ(src->xml(), L"<Notes><Item Time=\"1\"><Text>moved</Text></Item><Item Time=\"2\"/></Notes>\r\n");

    // put_text replaces children that are still held; a removed attribute keeps its value.
    IXMLDOMNodePtr item = src->documentElement()->firstChild();
    // Fetched before the removal below, because afterwards the element has no such attribute to
    // look up.
    IXMLDOMAttributePtr time = item->getAttributeNode(L"Time");
    item->put_text(L"plain");
    EXPECT_EQ(text->text(), L"moved");
    EXPECT_FALSE(text->parentNode());
    ASSERT_TRUE(item->removeAttribute(L"Time"));
    EXPECT_EQ(time->nodeName(), L"Time");
    EXPECT_EQ(time->text(), L"1");
    EXPECT_EQ(item->xml(), L"<Item>plain</Item>");

    // Reloading or dropping the document leaves held nodes readable.
    ASSERT_TRUE(src->loadXML(L"<Other/>"));
    EXPECT_EQ(item->xml(), L"<Item>plain</Item>");
    // The loaded tree that item belonged to has been replaced, so item is readable but has no
    // owner.
    EXPECT_FALSE(item->ownerDocument());
    dst.reset();
    EXPECT_EQ(clone->selectSingleNode(L"Text")->text(), L"b");
}

TEST(XmlDom, WhiteSpaceHandling) {
    const wchar_t* text = L"<a>\n  <b> x </b>\n  <c xml:space=\"preserve\">  </c>\n</a>";
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    ASSERT_TRUE(doc->loadXML(text));
    // The three blank runs around b and c are dropped, leaving two children.
    EXPECT_EQ(doc->documentElement()->childNodes()->length(), 2);
    EXPECT_EQ(doc->selectSingleNode(L"//b")->text(), L"x");
    EXPECT_EQ(doc->selectSingleNode(L"//c")->text(), L"");
    // Trimming applies to text() only: the markup still has the blanks around x and the two spaces
    // inside c.
    EXPECT_EQ(doc->xml(), L"<a><b> x </b><c xml:space=\"preserve\">  </c></a>\r\n");

    // Line ends and attribute white space are normalised as XML 1.0 says.
    ASSERT_TRUE(doc->loadXML(L"<a x=\"1\r\n2\tz\">l1\r\nl2\rl3</a>"));
    // CR LF counts as one line end and becomes a single space, and the tab becomes another.
    EXPECT_EQ(doc->documentElement()->getAttribute(L"x"), L"1 2 z");
    EXPECT_EQ(doc->documentElement()->text(), L"l1\nl2\nl3");

    // The text is loaded again after the switch, since parsing is what drops blank runs. The count
    // below is then 5: b, c and three runs of white space.
    doc->put_preserveWhiteSpace(true);
    ASSERT_TRUE(doc->loadXML(text));
    EXPECT_EQ(doc->documentElement()->childNodes()->length(), 5);
    EXPECT_EQ(doc->selectSingleNode(L"//b")->text(), L" x ");
}

TEST(XmlDom, SavesAndLoadsFiles) {
    vemo::test::TempDir dir;
    std::wstring folder = vemo::text::Utf8ToWide(dir.str());
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    ASSERT_TRUE(doc->loadXML(L"<?xml version=\"1.0\" encoding=\"utf-8\"?><r t=\"\x5F20\">\x4E2D\x6587</r>"));
    ASSERT_EQ(doc->save(folder + L"\\a.xml"), S_OK);
    EXPECT_EQ(vemo::test::ReadFile(dir.path() / "a.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r t=\"\xE5\xBC\xA0\">\xE4\xB8\xAD\xE6\x96\x87</r>\r\n");
    IXMLDOMDocumentPtr back = CreateDOMDocument();
    ASSERT_EQ(back->load(folder + L"\\a.xml"), VARIANT_TRUE);
    EXPECT_EQ(back->documentElement()->text(), L"\x4E2D\x6587");

    // A document declared as UTF-16 is saved so, with a byte-order mark.
    ASSERT_TRUE(doc->loadXML(L"<?xml version=\"1.0\" encoding=\"utf-16\"?><r>\x4E2D</r>"));
    ASSERT_EQ(doc->save(folder + L"/u.xml"), S_OK);
    std::string bytes = vemo::test::ReadFile(dir.path() / "u.xml");
    ASSERT_GE(bytes.size(), 4u);
    // The length is passed because the expected bytes end in a zero, where a plain C string would
    // stop. The angle bracket is 3C 00 in little-endian order.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    ASSERT_EQ(back->load(folder + L"/u.xml"), VARIANT_TRUE);
    EXPECT_EQ(back->documentElement()->text(), L"\x4E2D");

    // A declared code page is written as such; one that cannot hold the text is replaced by
    // UTF-8, so that the file reads back as it was.
    ASSERT_TRUE(doc->loadXML(L"<?xml version=\"1.0\" encoding=\"gb2312\"?><r>\x4E2D</r>"));
    ASSERT_EQ(doc->save(folder + L"/g.xml"), S_OK);
    EXPECT_EQ(vemo::test::ReadFile(dir.path() / "g.xml"),
              "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<r>\xD6\xD0</r>\r\n");
    // U+1F600 has no place in gb2312, so the save must switch to UTF-8 and the declaration must
    // say so.
    ASSERT_TRUE(doc->loadXML(L"<?xml version=\"1.0\" encoding=\"gb2312\"?><r>\x4E2D\U0001F600</r>"));
    ASSERT_EQ(doc->save(folder + L"/g.xml"), S_OK);
    EXPECT_EQ(vemo::test::ReadFile(dir.path() / "g.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\xE4\xB8\xAD\xF0\x9F\x98\x80</r>\r\n");
    ASSERT_EQ(back->load(folder + L"/g.xml"), VARIANT_TRUE);
    EXPECT_EQ(back->documentElement()->text(), L"\x4E2D\U0001F600");

    EXPECT_EQ(back->load(folder + L"/missing.xml"), VARIANT_FALSE);
    // back still held the previous file's content, so this shows that a failed load empties the
    // document.
    EXPECT_FALSE(back->documentElement());
    EXPECT_EQ(doc->save(folder + L"/no/such/dir/x.xml"), E_FAIL);
}

TEST(XmlDom, MalformedTextLoadsNothing) {
    // Covers no root element, unclosed and mismatched tags, two roots, text after the root and an
    // unquoted attribute value.
    const wchar_t* bad[] = {L"", L"not xml", L"<a>", L"<a></b>", L"<a/><b/>", L"<a/>tail", L"<a b=c/>"};
    for (const wchar_t* text : bad) {
        IXMLDOMDocumentPtr doc = CreateDOMDocument();
        EXPECT_EQ(doc->loadXML(text), VARIANT_FALSE) << vemo::text::WideToUtf8(text);
        EXPECT_FALSE(doc->documentElement());
        EXPECT_FALSE(doc->selectSingleNode(L".//a"));
        EXPECT_EQ(doc->xml(), L"");
        EXPECT_FALSE(doc->parseErrorReason().empty());
    }
}

TEST(XmlDom, DocumentsNestedTooDeeplyAreMalformed) {
    // Builds depth nested elements around a single x; depth 2 gives two start tags, x and two end
    // tags.
    auto nested = [](int depth) {
        std::wstring xml;
        for (int i = 0; i < depth; ++i) xml += L"<a>";
        xml += L"x";
        for (int i = 0; i < depth; ++i) xml += L"</a>";
        return xml;
    };
    // The text inside the innermost element is one level below it.
    EXPECT_EQ(CreateDOMDocument()->loadXML(nested(vemo::text::kMaxNesting - 1)), VARIANT_TRUE);
    // One value lies just past the limit. The other is deep enough that unbounded recursion would
    // be likely to exhaust the stack, so the refusal has to come before any such walk.
    for (int depth : {vemo::text::kMaxNesting + 1, 1000000}) {
        IXMLDOMDocumentPtr doc = CreateDOMDocument();
        EXPECT_EQ(doc->loadXML(nested(depth)), VARIANT_FALSE) << depth;
        CMarkup markup;
        EXPECT_FALSE(markup.SetDoc(nested(depth))) << depth;
    }
}
