// The XML reference file: reading, DataType codes, degree letters, writing and appending.

#include <gtest/gtest.h>

#include "Code/CiteForge/Exchange/VemoParser.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"

using namespace exchange_test;

// The counts show that one rejected entry does not cost the file its other records: three are
// returned beside one failure.
TEST(XmlFile, ReadsRecordsOfTheVemonoteElement) {
    SReferenceReadResult r = ReadFile(Data("vemonote.xml"), 65001, eRefFormatXml);
    ASSERT_EQ(r.vecLiterature.size(), 3u);
    EXPECT_EQ(r.nFailed, 1);
    const auto& a = *r.vecLiterature[0];
    EXPECT_EQ(a.sTitle, L"基于深度学习的中文文献引文推荐研究");
    EXPECT_EQ(a.sStyle, L"5");  // DataType 1
    EXPECT_EQ(a.sKeyWord, L"引文推荐;深度学习;");  // EKeyword does not replace Keyword
    EXPECT_EQ(a.sVolume, L"43");
    EXPECT_EQ(a.sType, L"CNKI");
    EXPECT_EQ(a.sLCID, L"2052");
    const auto& b = *r.vecLiterature[1];
    EXPECT_EQ(b.sStyle, L"3");
    EXPECT_EQ(b.sDegree, L"硕士");
    EXPECT_EQ(b.sSchool, L"中国海洋大学");
    // For a degree record the school is expected in both sSchool and sMedia.
    EXPECT_EQ(b.sMedia, L"中国海洋大学");
    const auto& c = *r.vecLiterature[2];
    EXPECT_EQ(c.sTitle, L"Reference managers & the reproducibility of bibliographies");
    EXPECT_EQ(c.sStyle, L"8");  // DataType 62
    // sMedia carries the abbreviated journal name and sSource the full one, so the two must not be
    // merged.
    EXPECT_EQ(c.sMedia, L"J. Informetr.");
    EXPECT_EQ(c.sSource, L"Journal of Informetrics");
    EXPECT_EQ(c.sLiterGuid, L"7A1F0C2E9B3D4E5F8A6B7C8D9E0F1A2B");
}

TEST(XmlFile, RecordElementsDataTypesAndDegrees) {
    SReferenceReadResult nested = ReadText(
        L"<root><VEMONOTE><Other/><DATA><Title>One</Title><EKeyword>k</EKeyword><Degree>D</Degree>"
        L"<DataType>99</DataType></DATA><Any><title>Two</title><DataType>60</DataType></Any></VEMONOTE></root>",
        eRefFormatXml);
    // The empty Other element gives no record, while Any gives one although it is not named DATA;
    // its lower-case title is read too.
    ASSERT_EQ(nested.vecLiterature.size(), 2u);
    // With no Keyword element present, EKeyword supplies the keywords.
    EXPECT_EQ(nested.vecLiterature[0]->sKeyWord, L"k");
    EXPECT_EQ(nested.vecLiterature[0]->sDegree, L"博士");
    // DataType 99 has no matching code and is kept as it stands, whereas 60 below becomes 11.
    EXPECT_EQ(nested.vecLiterature[0]->sStyle, L"99");
    EXPECT_EQ(nested.vecLiterature[1]->sTitle, L"Two");
    EXPECT_EQ(nested.vecLiterature[1]->sStyle, L"11");

    // Both numberings use overlapping values, so the direction of a conversion matters: code 3
    // becomes DataType 2, but 2 taken as a code would give 13.
    struct {
        const wchar_t* code;
        const wchar_t* dataType;
    } pairs[] = {{L"1", L"5"},  {L"2", L"13"}, {L"3", L"2"},  {L"4", L"3"},   {L"5", L"1"},   {L"6", L"8"},
                 {L"7", L"7"},  {L"8", L"62"}, {L"9", L"4"},  {L"10", L"10"}, {L"11", L"60"}, {L"12", L"6"}};
    for (const auto& p : pairs) {
        std::wstring dataType, code;
        ASSERT_TRUE(VemoParser::DataTypeFromCode(p.code, dataType));
        EXPECT_EQ(dataType, p.dataType);
        ASSERT_TRUE(VemoParser::CodeFromDataType(dataType, code));
        EXPECT_EQ(code, p.code);
    }
    // A failed lookup must leave its output argument alone; the preset x would reveal a write.
    std::wstring untouched = L"x";
    EXPECT_FALSE(VemoParser::DataTypeFromCode(L"0", untouched));
    EXPECT_FALSE(VemoParser::CodeFromDataType(L"99", untouched));
    EXPECT_EQ(untouched, L"x");

    // Input without a single record counts as one failure, not as an empty success.
    EXPECT_EQ(ReadText(L"not xml at all", eRefFormatXml).nFailed, 1);
    EXPECT_EQ(ReadText(L"<VEMONOTE/>", eRefFormatXml).nFailed, 1);
}

TEST(XmlFile, WritesAppendsAndReadsBack) {
    auto rec = std::make_shared<SLiteratureInfo>();
    rec->sTitle = L"A & B <c>";
    rec->sAuthors = L"张三;李四;";
    rec->sStyle = L"10";
    rec->sKeyWord = L"k1;k2;";
    // Only the last path component may reach the exported text, which keeps the user's folders out
    // of a shared file.
    rec->sPath = L"C:\\Users\\someone\\Documents\\Vemo\\paper.pdf";
    auto other = std::make_shared<SLiteratureInfo>();
    other->sTitle = L"Second";
    // Code 0 has no DataType, so the element is left out rather than written with a 0.
    other->sStyle = L"0";

    const std::wstring first = VemoParser::ExportText({rec}, L"");
    // The whole text is compared, which fixes element order, tabs, CRLF line ends and escaping;
    // sKeyWord goes into both keyword elements.
    EXPECT_EQ(first,
              L"<?xml version='1.0' encoding='utf-8'?>\r\n<VEMONOTE>\r\n\t<DATA>\r\n\t\t<Title>A &amp; B &lt;c&gt;</Title>"
              L"\r\n\t\t<Author>张三;李四;</Author>\r\n\t\t<Keyword>k1;k2;</Keyword>\r\n\t\t<EKeyword>k1;k2;</EKeyword>"
              L"\r\n\t\t<DataType>10</DataType>\r\n\t\t<FilePath>paper.pdf</FilePath>\r\n\t</DATA>\r\n</VEMONOTE>\r\n");
    const std::wstring both = VemoParser::ExportText({other}, first);
    // Equal first and last positions mean that appending did not open a second root element.
    EXPECT_EQ(both.find(L"<VEMONOTE>"), both.rfind(L"<VEMONOTE>"));
    EXPECT_NE(both.find(L"</DATA>\r\n\t<DATA>\r\n\t\t<Title>Second</Title>\r\n\t</DATA>\r\n</VEMONOTE>"), std::wstring::npos);
    EXPECT_EQ(both.find(L"<DataType>0"), std::wstring::npos);

    SReferenceReadResult r = ReadText(both, DetectTextFormat(both));
    ASSERT_EQ(r.vecLiterature.size(), 2u);
    EXPECT_EQ(r.vecLiterature[0]->sTitle, L"A & B <c>");
    EXPECT_EQ(r.vecLiterature[0]->sStyle, L"10");  // a report stays a report
    // The exported FilePath is a bare name, and reading does not take it over as sPath.
    EXPECT_TRUE(r.vecLiterature[0]->sPath.empty());
    EXPECT_EQ(r.vecLiterature[1]->sTitle, L"Second");
    // Text that holds no document is replaced by a new one.
    EXPECT_EQ(VemoParser::ExportText({other}, L"garbage").find(L"garbage"), std::wstring::npos);
}
