// The report data: written as the worker reads it, and the reader's rules.
#include <gtest/gtest.h>

#include "Common/WordJob/ReportData.h"
#include "Platform/Text/Unicode.h"

using namespace docbridge;

TEST(ReportData, WrittenAndReadBack) {
    ReportSections sections;
    // The two notes are deliberately out of sorted order: {N3} must still precede {N1} in the XML
    // and after reading back, so a unit's notes keep their sequence.
    sections[L"背景及意义"][L"{U1}"] = {L"{N3}", L"{N1}"};
    sections[L"国内发展现状"][L"{U1}"] = {L"{N2}"};
    // This label has no element in the expected XML, so the writer leaves its section out without
    // failing.
    sections[L"其他标签"][L"{U1}"] = {L"{N9}"};
    const std::wstring xml = BuildReportDataXml(sections);
    // Sections come out in key order, not insertion order: 国 (U+56FD) sorts before 背 (U+80CC), so
    // the section added second is written first.
    EXPECT_EQ(xml,
              L"<WordOperations><ProposalSmiths>"
              L"<DomesticDevelopStatus ShowLabel=\"国内发展现状\"><VunUuid id=\"{U1}\"><NoteId>{N2}</NoteId></VunUuid>"
              L"</DomesticDevelopStatus>"
              L"<BackGroundsAndSignificance ShowLabel=\"背景及意义\"><VunUuid id=\"{U1}\"><NoteId>{N3}</NoteId>"
              L"<NoteId>{N1}</NoteId></VunUuid></BackGroundsAndSignificance>"
              L"</ProposalSmiths></WordOperations>\r\n");
    EXPECT_TRUE(HasWordOperations(xml));
    EXPECT_TRUE(HasNoteId(xml));
    ReportData data;
    ASSERT_TRUE(ReadReportData(data, xml));
    // The written text never held this label, so it must go before the round trip can compare
    // equal.
    sections.erase(L"其他标签");
    EXPECT_EQ(data, sections);

    const std::wstring empty = BuildReportDataXml({});
    EXPECT_EQ(empty, L"<WordOperations><ProposalSmiths/></WordOperations>\r\n");
    // data still holds the sections read above, so the emptiness check below also proves that a
    // successful read replaces old content.
    ASSERT_TRUE(ReadReportData(data, empty));
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(HasNoteId(empty));
}

TEST(ReportData, ReaderRules) {
    struct Case {
        const wchar_t* text;
        bool readable;
        ReportData data;
    } cases[] = {
        // Indentation changes nothing; a later section of one label wins; plain text is one text.
        {L"<a>\n  <ProposalSmiths>\n    <S ShowLabel=\"L\"><I id=\"1\">x</I></S>\n"
         L"    <S ShowLabel=\"L\"><I id=\"2\"><n>y<b>z</b></n><n/></I><I id=\"3\"/></S>\n  </ProposalSmiths>\n</a>",
         true, {{L"L", {{L"2", {L"yz", L""}}, {L"3", {}}}}}},
        {L"<ProposalSmiths><S><I>t</I></S></ProposalSmiths>", true, {{L"", {{L"", {L"t"}}}}}},
        {L"<ProposalSmiths><!-- c --><S ShowLabel=\"L\"/></ProposalSmiths>", false, {}},
        {L"<ProposalSmiths><S ShowLabel=\"L\">text<I id=\"1\"/></S></ProposalSmiths>", false, {}},
        {L"<WordOperations/>", false, {}},
        {L"<WordOperations><ProposalSmiths>", false, {}},
        {L"<!DOCTYPE a [<!ENTITY e \"x\">]><ProposalSmiths/>", false, {}},
    };
    for (const auto& c : cases) {
        // The stale entry must be gone after a successful read. After a failed one the content is
        // not checked, so callers can't rely on it.
        ReportData data{{L"old", {}}};
        EXPECT_EQ(ReadReportData(data, c.text), c.readable) << vemo::text::WideToUtf8(c.text);
        if (c.readable) {
            EXPECT_EQ(data, c.data) << vemo::text::WideToUtf8(c.text);
        }
    }
    EXPECT_TRUE(HasWordOperations(L"<x><y><WordOperations/></y></x>"));
    EXPECT_FALSE(HasWordOperations(L"<x>WordOperations</x>"));
    EXPECT_FALSE(HasWordOperations(L"C:\\path & name"));
}

TEST(ReportData, KeysSortByUtf16CodeUnits) {
    Utf16Less less;
    // Both start with 国, so the second character decides: 内 (U+5185) is below 外 (U+5916).
    EXPECT_TRUE(less(L"国内发展现状", L"国外发展现状"));
    EXPECT_TRUE(less(L"国外发展现状", L"背景及意义"));
    EXPECT_TRUE(less(L"ab", L"abc"));
    // U+10000 is the pair D800 DC00, below U+FFFD in UTF-16 (not in code points).
    EXPECT_TRUE(less(L"\U00010000", L"\uFFFD"));
    EXPECT_FALSE(less(L"\uFFFD", L"\U00010000"));
}

TEST(NoteList, RootsUnitsAndNotesInDocumentOrder) {
    using docbridge::NoteList;
    struct Case {
        const wchar_t* xml;
        bool ok;
        // Units are compared as a sequence: u1 stays before u0, as in the document.
        NoteList notes;
    } cases[] = {
        {L"<VunUuids><VunUuid id=\"u1\"><NoteId>n1</NoteId><NoteId>n2</NoteId></VunUuid>"
         L"<VunUuid id=\"u0\"><NoteId>n3</NoteId></VunUuid></VunUuids>",
         true, {{L"u1", {L"n1", L"n2"}}, {L"u0", {L"n3"}}}},
        {L"<VunUuid id=\"u\"><NoteId>n1</NoteId><Other/><NoteId>n2</NoteId></VunUuid>", true, {{L"u", {L"n1", L"n2"}}}},
        {L"<VunUuids/>", true, {}},
        {L"<VunUuids><VunUuid id=\"u\"><NoteId>n1</NoteId></VunUuids>", false, {}},
        {L"<!DOCTYPE d [<!ENTITY e \"x\">]><VunUuid id=\"&e;\"/>", false, {}},
    };
    for (const auto& c : cases) {
        NoteList notes = {{L"left", {}}};
        ASSERT_EQ(docbridge::ReadNoteList(notes, c.xml), c.ok) << vemo::text::WideToUtf8(c.xml);
        if (c.ok) EXPECT_EQ(notes, c.notes) << vemo::text::WideToUtf8(c.xml);
    }
}

TEST(CitationRequest, ValuesAreEscaped) {
    // A quote stays literal in element text but becomes &quot; inside the id attribute below.
    EXPECT_EQ(docbridge::BuildCitationRequest(L"{U}", L"10.1/a<b>&\"c\""),
              L"<VunUuid id=\"{U}\"><DOI>10.1/a&lt;b&gt;&amp;\"c\"</DOI></VunUuid>");
    EXPECT_EQ(docbridge::BuildCitationRequest(L"u\"&<", L""), L"<VunUuid id=\"u&quot;&amp;&lt;\"><DOI/></VunUuid>");
}
