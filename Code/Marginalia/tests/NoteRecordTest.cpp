// The note record in one process: item geometry at a DPI, ids, the entry order with equal
// rectangles and without geometry, the conversions, times, type names and the Note template.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Code/Marginalia/NoteRecord.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

// Turns a rectangle into text because RECT has no comparison of its own for EXPECT_EQ; a failure
// then also prints all four edges.
std::wstring Rect(const RECT& r) {
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
           std::to_wstring(r.bottom);
}

// The page and rectangle are preset to values no zero result could match, so a test can tell a
// field left alone (9, or 1,2,3,4) from one written with 0.
NoteStruct Geometry(const std::wstring& xml, const std::wstring& id, int dpi = 96) {
    NoteStruct out;
    out.nPage = 9;
    out.rcNote = RECT{1, 2, 3, 4};
    ReadItemGeometry(xml, id, out, dpi);
    return out;
}

}  // namespace

TEST(NoteRecord, ItemGeometryAtTheScreensDpi) {
    const std::wstring one = L"<Item id=\"A\" Page=\"3\"><RC l=\"7200\" t=\"14400\" r=\"21600\" b=\"28800\"/></Item>";
    // Item coordinates count 7200 to the inch, so pixels are value * dpi / 7200: 14400 * 96 / 7200
    // = 192. At 192 DPI the same value gives 384.
    EXPECT_EQ(Rect(Geometry(one, L"A").rcNote), L"96,192,288,384");
    EXPECT_EQ(Rect(Geometry(one, L"A", 192).rcNote), L"192,384,576,768");
    EXPECT_EQ(Geometry(one, L"A").nPage, 3);
    EXPECT_EQ(ScreenDpi(), 96);

    // A page of 9 means the preset survived: without a Page attribute, or without a matching item,
    // the page is not written, while an unreadable "x2" writes 0. The rectangle is different: no
    // match, a lone point, or a number that is malformed or too large resets all four edges to 0.
    // Of three points the first and last count, so the middle one at 7200 leaves no trace. The
    // extreme row stays in range: 2147483647 / 75 is about 28633115.3.
    const struct {
        const wchar_t* xml;
        const wchar_t* rect;
        int page;
    } cases[] = {
        // Three runs: left and top of the first, right and bottom of the last.
        {L"<Comments><Note-Package><NoteItems><Item id=\"A\"><RC l=\"75\" t=\"7200\" r=\"1\" b=\"1\"/>"
         L"<RC l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><RC l=\"9\" t=\"9\" r=\"14400\" b=\"21600\"/></Item></NoteItems>"
         L"</Note-Package></Comments>", L"1,96,192,288", 9},
        {L"<Item id=\"A\"><PT x=\"7200\" y=\"7200\"/><PT x=\"14400\" y=\"-150\"/></Item>", L"96,96,192,-2", 9},
        {L"<Item id=\"A\"><PT x=\"7200\" y=\"7200\"/></Item>", L"0,0,0,0", 9},
        {L"<Item id=\"A\"><PT x=\"1\" y=\"1\"/><PT x=\"7200\" y=\"7200\"/><PT x=\"1\" y=\"1\"/></Item>", L"0,0,0,0", 9},
        {L"<Item id=\"A\"><RC l=\"7200\" r=\"14400\" b=\"7200\"/></Item>", L"96,0,192,96", 9},  // t missing: 0
        {L"<Item id=\"A\" Page=\"x2\"><RC l=\"abc\" t=\"1\" r=\"7200\" b=\"7200\"/></Item>", L"0,0,0,0", 0},
        {L"<Item id=\"A\"><RC l=\"0\" t=\"0\" r=\"99999999999\" b=\"7200\"/></Item>", L"0,0,0,0", 9},
        {L"<Item id=\"A\"><RC l=\"-2147483648\" t=\"0\" r=\"2147483647\" b=\"7200\"/></Item>",
         L"-28633115,0,28633115,96", 9},
        {L"<Item id=\"B\" Page=\"4\"><RC l=\"7200\" t=\"0\" r=\"7200\" b=\"7200\"/></Item>", L"0,0,0,0", 9},
        {L"<Item id='A\"]|//*[@id=\"B' Page=\"5\"/>", L"0,0,0,0", 9},
    };
    for (const auto& c : cases) {
        const NoteStruct g = Geometry(c.xml, L"A");
        EXPECT_EQ(Rect(g.rcNote), c.rect) << vemo::text::WideToUtf8(c.xml);
        EXPECT_EQ(g.nPage, c.page) << vemo::text::WideToUtf8(c.xml);
        // The id is written even in the rows whose XML holds no item "A".
        EXPECT_EQ(g.sPosID, L"A");
    }
    // A quote in an id is compared as text, never read as part of a query.
    const NoteStruct quoted = Geometry(L"<Item id='A\"]|//*[@id=\"B' Page=\"5\"/>", L"A\"]|//*[@id=\"B");
    // The XML of the last row above, now asked for by its full id: the page is 5, where "A" left
    // it at 9.
    EXPECT_EQ(quoted.nPage, 5);

    // Text that does not parse leaves everything as it was.
    for (const wchar_t* bad : {L"", L"<Item id=\"A\"><RC", L"not xml"}) {
        const NoteStruct g = Geometry(bad, L"A");
        EXPECT_EQ(Rect(g.rcNote), L"1,2,3,4");
        EXPECT_EQ(g.nPage, 9);
        // Unlike a document that parses but lacks the item, a failed parse does not even store the
        // id.
        EXPECT_EQ(g.sPosID, L"");
    }
}

TEST(NoteRecord, ItemIdsOfItemsAndComments) {
    std::set<std::wstring> ids;
    CollectItemIds(ids, L"<Comments><Item id=\"A\"/><Item/><Comment id=\"A\"/><Comment id=\"b\"/><Item id=\"B\"/></Comments>");
    // Item and Comment ids share one set. The repeated "A" collapses, "b" and "B" stay apart
    // because case counts, and the item without an id adds the empty string.
    EXPECT_EQ(ids, (std::set<std::wstring>{L"", L"A", L"B", L"b"}));
    CollectItemIds(ids, L"<broken");
    // The set is added to, not rebuilt, so a failed parse keeps the four ids collected before.
    EXPECT_EQ(ids.size(), 4u);
}

TEST(NoteRecord, EqualRectanglesAndMissingGeometryAreAllKept) {
    NotePageSets pages;
    // The page defaults to 1 so that the entries below all compete for places in the same page
    // set.
    auto entry = [](const wchar_t* id, RECT r, int page = 1) {
        NoteStruct e;
        e.sPosID = id;
        e.rcNote = r;
        e.nPage = page;
        return e;
    };
    EXPECT_TRUE(InsertNoteEntry(pages, entry(L"low", RECT{5, 50, 9, 60})));
    EXPECT_TRUE(InsertNoteEntry(pages, entry(L"high", RECT{5, 10, 9, 20})));
    EXPECT_TRUE(InsertNoteEntry(pages, entry(L"same", RECT{5, 10, 9, 20})));
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(InsertNoteEntry(pages, entry((L"none" + std::to_wstring(i)).c_str(), RECT{0, 0, 0, 0})));
    // Its rectangle collides its way to left 10 just as the stored none13 did, and there the equal
    // id makes it a duplicate, so the insert reports false.
    EXPECT_FALSE(InsertNoteEntry(pages, entry(L"none13", RECT{0, 0, 0, 0})));  // the same entry again
    const NoteEntrySet& page = pages[1];
    // Three entries with geometry plus fourteen without; the rejected duplicate adds nothing. The
    // size is asserted first because the fixed indexes below depend on it.
    ASSERT_EQ(page.size(), 17u);
    std::vector<std::wstring> order;
    for (const NoteStruct& e : page) order.push_back(e.sPosID + L"@" + Rect(e.rcNote));
    // Without geometry first (bottom 0), shifted right by one per collision; the twelfth on
    // keep the last shift and follow by position id. Then by bottom: "same" moved left by one.
    EXPECT_EQ(order[0], L"none0@0,0,0,0");
    EXPECT_EQ(order[10], L"none10@10,0,0,0");
    EXPECT_EQ(order[11], L"none11@10,0,0,0");
    EXPECT_EQ(order[13], L"none13@10,0,0,0");
    // "same" found left 5 taken by "high" and moved to 4, which sorts it ahead although it was
    // inserted later.
    EXPECT_EQ(order[14], L"same@4,10,9,20");
    EXPECT_EQ(order[15], L"high@5,10,9,20");
    // Inserted first but listed last: its bottom of 60 lies below the 20 of the other two.
    EXPECT_EQ(order[16], L"low@5,50,9,60");
}

TEST(NoteRecord, RecordsBecomeEntries) {
    auto note = std::make_shared<SNoteInfo>();
    note->sPosID = L"{P1}";
    note->sLiterGuid = L"L";
    note->sUserId = L"用户";
    note->sTitle = L"标题";
    note->sTxtContent = L"plain";
    note->sCreateTime = L"2018-8-3 8:46:29";
    note->nTypeId = 3;
    note->nIsRecycled = 2;
    note->sLocation = L"12";
    note->sComments = L"<Item id=\"{P1}\" Page=\"2\"><RC l=\"7200\" t=\"7200\" r=\"14400\" b=\"14400\"/></Item>";
    NoteStruct e;
    SNoteInfoToNoteStruct(note, e, 96);
    EXPECT_EQ(e.sContent, L"plain");  // no HTML: the plain text
    // The record's flag 2 becomes 1 here, whereas the lite conversion below turns the same flag
    // into 0.
    EXPECT_EQ(e.bRecycled, 1);
    EXPECT_EQ(e.nType, 3);
    EXPECT_EQ(e.sUserName, L"用户");
    EXPECT_EQ(FormatTimeText(e.tmCreated), L"2018-08-03 08:46:29");
    EXPECT_EQ(e.tmModified, e.tmCreated);  // no modification time: the creation time
    // The page comes from the item in sComments, not from sLocation, which says 12.
    EXPECT_EQ(e.nPage, 2);
    EXPECT_EQ(Rect(e.rcNote), L"96,96,192,192");
    note->sHtmlContent = L"<P>html</P>";
    note->sModifyTime = L"2019-01-02 03:04:05";
    SNoteInfoToNoteStruct(note, e, 96);
    // The leading <P> is cut from the HTML but its closing tag stays, so this content is not
    // balanced markup. The lite conversion keeps the whole text.
    EXPECT_EQ(e.sContent, L"html</P>");
    EXPECT_EQ(FormatTimeText(e.tmModified), L"2019-01-02 03:04:05");

    NoteStruct lite;
    lite.sUserName = L"kept";
    lite.rcNote = RECT{1, 1, 1, 1};
    SNoteInfoToNoteStructLite(note, lite);
    EXPECT_EQ(lite.bRecycled, 0);  // only flag 1 counts
    // The lite conversion takes the page from sLocation and does not read the item, so the
    // rectangle set above stays as well.
    EXPECT_EQ(lite.nPage, 12);
    EXPECT_EQ(lite.sContent, L"<P>html</P>");
    EXPECT_EQ(lite.sUserName, L"kept");
    EXPECT_EQ(Rect(lite.rcNote), L"1,1,1,1");
    // A null record leaves the entry as the previous call filled it.
    SNoteInfoToNoteStructLite(nullptr, lite);
    EXPECT_EQ(lite.nPage, 12);
}

TEST(NoteRecord, LoadingParsesEachPackageOnceForAllItsItems) {
    auto note = std::make_shared<SNoteInfo>();
    note->sPosID = L"a";
    note->sComments = L"<Comments><Note-Package><NoteItems><Item id=\"b\" Page=\"4\"><RC l=\"0\" t=\"7200\" r=\"7200\" "
                      L"b=\"14400\"/></Item><Item id=\"a\" Page=\"3\"/><Item id=\"\"/></NoteItems></Note-Package></Comments>";
    auto broken = std::make_shared<SNoteInfo>(*note);
    broken->sPosID = L"x";
    broken->sComments = L"<Comments><Item";
    NoteEntries entries;
    // The null record in the middle is skipped, and the one after it is still converted.
    ConvertNoteRecords({note, nullptr, broken}, entries, 96);
    // The sets are for page 3, from the note's own item "a", and page 0, for the record whose XML
    // does not parse. Item "b" on page 4 opens no set, since it is listed under linked instead.
    ASSERT_EQ(entries.pages.size(), 2u);
    // The note's own id and the empty id are left out of its linked ids.
    EXPECT_EQ(entries.pages[3].begin()->vecLinkedIds, std::vector<std::wstring>{L"b"});
    ASSERT_EQ(entries.linked.size(), 1u);
    EXPECT_EQ(entries.linked[0].id, L"b");
    EXPECT_EQ(entries.linked[0].page, 4);
    EXPECT_EQ(Rect(entries.linked[0].rc), L"0,96,96,192");
    EXPECT_EQ(entries.pages[0].begin()->sPosID, L"x");  // no geometry, still listed
}

TEST(NoteRecord, TimesTypesAndTheNoteTemplate) {
    // Numbers are read across runs of separators, and time parts that are missing count as 0. In
    // the third row the sixth number, 5, is the seconds and the 44 is ignored. The date must exist
    // in the calendar: 29 February passes in 2020 and fails in 2019.
    const struct {
        const wchar_t* text;
        const wchar_t* formatted;
    } times[] = {
        {L"2017-09-01 08:05:09", L"2017-09-01 08:05:09"},
        {L"2018-08-03", L"2018-08-03 00:00:00"},
        {L"--2018--8 3:: 7:6:5:44", L"2018-08-03 07:06:05"},
        {L"2020-02-29 23:59:59", L"2020-02-29 23:59:59"},
        {L"9999-12-31 1", L"9999-12-31 01:00:00"},
        {L"2017-13-01", L"Invalid DateTime"},
        {L"2017-02-30", L"Invalid DateTime"},
        {L"2019-02-29", L"Invalid DateTime"},
        {L"24:00:00", L"Invalid DateTime"},
        {L"2017-01-01 24:00:00", L"Invalid DateTime"},
        {L"99-01-01", L"Invalid DateTime"},
        {L"10000-01-01", L"Invalid DateTime"},
        {L"", L"Invalid DateTime"},
        {L"2017-01-01 12:60", L"Invalid DateTime"},
    };
    for (const auto& t : times) {
        // A fresh value for each row, so the status of an earlier row cannot leak into the next.
        COleDateTime d;
        ParseTimeText(t.text, d);
        EXPECT_EQ(FormatTimeText(d), t.formatted) << vemo::text::WideToUtf8(t.text);
    }
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    // Null and invalid are separate states: null formats as empty text, invalid as "Invalid
    // DateTime".
    EXPECT_EQ(FormatTimeText(none), L"");
    COleDateTime early(100, 1, 1, 0, 0, 0), late(9999, 12, 31, 23, 59, 59), old(1899, 12, 29, 6, 0, 0);
    EXPECT_EQ(FormatTimeText(early), L"0100-01-01 00:00:00");
    EXPECT_EQ(FormatTimeText(late), L"9999-12-31 23:59:59");
    // Day 0 is 1899-12-30. Before it the whole part counts days backwards but the fraction still
    // counts forward from midnight: 29 December is -1 and 6:00 is .25, giving -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(old.m_dt, -1.25);
    EXPECT_EQ(FormatTimeText(old), L"1899-12-29 06:00:00");

    EXPECT_EQ(NoteTypeFromName(L"knowledgepoint"), 1);
    EXPECT_EQ(NoteTypeFromName(L"IMPRESSION"), 4);
    // A name without a type number gives 0, and in the other direction 0 and 10 give an empty
    // name.
    EXPECT_EQ(NoteTypeFromName(L"Comment"), 0);
    EXPECT_EQ(NoteTypeName(2), L"Note");
    EXPECT_EQ(NoteTypeName(0), L"");
    EXPECT_EQ(NoteTypeName(10), L"");

    std::wstring xml;
    // The literature id holds a quote and a "<", so the XML parses only if the builder escapes
    // them; reading DOI back below must return the raw text.
    BuildNoteXml(xml, L"Question", L"2018-08-03 08:46:29", L"2018-08-04 01:00:00", L"L\"1<", L"{P}");
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    ASSERT_EQ(doc->loadXML(xml), VARIANT_TRUE) << vemo::text::WideToUtf8(xml);
    EXPECT_EQ(xml.find(L"<?xml"), std::wstring::npos);
    IXMLDOMNodePtr note = doc->documentElement();
    std::vector<std::wstring> attributes, children;
    for (long i = 0; i < note->attributes()->length(); ++i) attributes.push_back(note->attributes()->item(i)->nodeName());
    for (IXMLDOMNodePtr c = note->firstChild(); c; c = c->nextSibling()) children.push_back(c->nodeName());
    // The vectors compare order as well as names, so moving an attribute or a child element in the
    // template fails here.
    EXPECT_EQ(attributes, (std::vector<std::wstring>{L"type", L"CreatedTime", L"LastModifiedTime", L"ReorganizedTime"}));
    EXPECT_EQ(children, (std::vector<std::wstring>{L"Title", L"LinkedLiterals", L"Content", L"Path", L"Source",
                                                   L"Importance", L"TextContent"}));
    IXMLDOMNodePtr literal = note->selectSingleNode(L"LinkedLiterals/LinkedLiteral");
    ASSERT_TRUE(literal);
    EXPECT_EQ(literal->getAttribute(L"DOI"), L"L\"1<");
    EXPECT_EQ(literal->getAttribute(L"Position"), L"{P}");
    EXPECT_EQ(literal->attributes()->item(0)->nodeName(), L"DOI");
    EXPECT_TRUE(note->selectSingleNode(L"LinkedLiterals/Comments"));
    EXPECT_EQ(note->getAttribute(L"type"), L"Question");
}

TEST(NoteRecord, ToolPrintsTimesAndTheTemplate) {
    int status = -1;
    // The status starts at -1 so that a run which never reports an exit code cannot pass for
    // success.
    EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-notes", {"time", "2017-9-1 8:5:9"}, &status), "2017-09-01 08:05:09\n");
    EXPECT_EQ(status, 0);
    // An impossible date is an ordinary answer with exit code 0; only the incomplete note-xml call
    // at the end exits with 2, printing nothing.
    EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-notes", {"time", "2017-02-30"}, &status), "invalid\n");
    EXPECT_EQ(status, 0);
    const std::string xml = vemo::test::ProgramOutput(
        "host-marginalia-notes", {"note-xml", "--type", "KnowledgePoint", "--created", "2018-08-03 08:46:29", "--modified",
                             "2018-08-03 08:46:29", "--literature", "文献", "--position", "{P}"},
        &status);
    EXPECT_EQ(status, 0);
    // rfind with start position 0 can match only at the beginning, so this checks the prefix and
    // that no XML declaration precedes it.
    EXPECT_EQ(xml.rfind("<Note type=\"KnowledgePoint\" CreatedTime=\"2018-08-03 08:46:29\"", 0), 0u) << xml;
    EXPECT_NE(xml.find("<LinkedLiteral DOI=\"文献\" Position=\"{P}\"/><Comments/>"), std::string::npos) << xml;
    EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-notes", {"note-xml", "--type", "Note"}, &status), "");
    EXPECT_EQ(status, 2);
}
