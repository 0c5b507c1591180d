// EndNote and NoteExpress tagged text: reading, the type names, writing and round trips.

#include <gtest/gtest.h>

#include "Code/CiteForge/Exchange/EndNoteParser.h"
#include "Code/CiteForge/Exchange/NoteExpressParser.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"

using namespace exchange_test;

namespace {

// Builds a record from pairs of member pointer and text, so a test names just the fields it cares
// about. Fields left out keep what the default constructor gives them, and a member listed twice
// would end with its later value.
std::shared_ptr<SLiteratureInfo> Record(std::initializer_list<std::pair<std::wstring SLiteratureInfo::*, const wchar_t*>> fields) {
    auto r = std::make_shared<SLiteratureInfo>();
    // The pointer is dereferenced before the member pointer is applied, because std::shared_ptr
    // has no `->*` operator.
    for (const auto& [f, v] : fields) (*r).*f = v;
    return r;
}

}  // namespace

TEST(EndNote, ReadsRecordsAuthorsJournalsAndTypes) {
    // The sentence before the first "%0" must yield neither a record nor a failure: four typed
    // blocks follow, and the counts below are three read and one failed.
    const std::wstring text =
        L"Exported by a reference manager\r\n"
        L"%0 JOURNAL ARTICLE\r\n%A Zhang, San\r\n%A Li, Si\r\n%T First\r\n%J Nature\r\n%D 2010\r\n"
        L"%U http://x.org/?q=a%0Ab\r\n%P 100-105\r\n%V 3\r\n%N 2\r\n%@ 1234-5678\r\n%[ May 3, 2020\r\n\r\n"
        L"%0 Collection\r\n%T Second\r\n%J 计算机学报\r\n%H Chen, M.\r\n%Q English title\r\n\r\n"
        L"%0 Newspaper\r\n%T Third\r\n%J Times\r\n%B ignored media\r\n%9 硕士\r\n%Y Prof. Wang\r\n\r\n"
        L"%0 Book\r\n%A Nobody\r\n";
    SReferenceReadResult r = ReadText(text, eRefFormatEndNote);
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // vector.
    ASSERT_EQ(r.vecLiterature.size(), 3u);
    EXPECT_EQ(r.nFailed, 1);  // the book without title
    const auto& a = *r.vecLiterature[0];
    // The type line is in capitals here, so matching the type name must not depend on case.
    EXPECT_EQ(a.sStyle, L"5");
    // Repeated "%A" lines add up in file order, with a semicolon after every name, the last one
    // included.
    EXPECT_EQ(a.sAuthors, L"Zhang, San;Li, Si;");
    EXPECT_EQ(a.sTitle, L"First");
    EXPECT_EQ(a.sMediaEn, L"Nature");
    // One "%J" line fills two fields when the journal name is in Latin letters. The Chinese name
    // of the second record goes to sSource alone and leaves sMediaEn empty.
    EXPECT_EQ(a.sSource, L"Nature");
    EXPECT_EQ(a.sLink, L"http://x.org/?q=a%0Ab");  // "%0" inside a value neither cuts nor starts a record
    EXPECT_EQ(a.sPage, L"100-105");
    // Derived from the page range with both ends counted: 105 - 100 + 1 = 6.
    EXPECT_EQ(a.sPageCount, L"6");
    EXPECT_EQ(a.sVolume, L"3");
    EXPECT_EQ(a.sPeriod, L"2");
    EXPECT_EQ(a.sISSN, L"1234-5678");
    EXPECT_EQ(a.sPubTime, L"2010");  // %D alone: the year, no day of it
    EXPECT_EQ(a.sAccessedTime, L"2020-05-03");  // "%[", the access date
    // The block has no language tag, so the reader has to work this code out for itself.
    EXPECT_EQ(a.sLCID, L"1033");
    const auto& b = *r.vecLiterature[1];
    EXPECT_EQ(b.sStyle, L"2");
    EXPECT_EQ(b.sSource, L"计算机学报");
    EXPECT_TRUE(b.sMediaEn.empty());
    EXPECT_EQ(b.sEAuthor, L"Chen, M.;");
    EXPECT_EQ(b.sAuthors, L"Chen, M.;");  // FinishRecord takes the English authors
    EXPECT_EQ(b.sETitle, L"English title");
    const auto& c = *r.vecLiterature[2];
    EXPECT_EQ(c.sStyle, L"9");
    // The value is kept despite its wording: "%B" has a field of its own beside the "%J" journal.
    EXPECT_EQ(c.sMedia, L"ignored media");
    EXPECT_EQ(c.sDegree, L"硕士");
    EXPECT_EQ(c.sTeacher, L"Prof. Wang");
}

// Records of the older tagged layout: blank lines between them, a type line missing, first or
// after other tags of its block (then it is the block's own), or "%0" right after a record.
TEST(EndNote, BlocksWithAndWithoutTypeLines) {
    // Five records come out of this text. The first has no type line and gets code 7; in the
    // second, "%0" follows "%O" and still belongs to the same block; "%0 Book" after "Third"
    // starts a new record without a blank line. The run of empty lines near the end adds no empty
    // record.
    SReferenceReadResult r = ReadText(L"%O Artn testO\n%A testA0\n%A testA1\n%E testE0\n%T testT\n\n"
                                      L"%O Artn testO\n%0 Journal Article\n%B testB\n%T Second\n\n"
                                      L"%0 Patent\n%T Third\n%0 Book\n%T Fourth\n\n\n%A Alone, A\n",
                                      eRefFormatEndNote);
    ASSERT_EQ(r.vecLiterature.size(), 4u);
    EXPECT_EQ(r.vecLiterature[0]->sTitle, L"testT");
    EXPECT_EQ(r.vecLiterature[0]->sAuthors, L"testA0;testA1;");
    EXPECT_EQ(r.vecLiterature[0]->sStyle, L"7");
    EXPECT_EQ(r.vecLiterature[1]->sTitle, L"Second");
    EXPECT_EQ(r.vecLiterature[1]->sStyle, L"5");
    EXPECT_EQ(r.vecLiterature[2]->sStyle, L"11");
    EXPECT_EQ(r.vecLiterature[3]->sTitle, L"Fourth");
    ASSERT_EQ(r.vecRejected.size(), 1u);
    // The record number counts the four accepted ones before it, and the line number counts blank
    // lines too: "%A Alone, A" is the 18th line of the text.
    EXPECT_EQ(U8(DescribeRejection(r.vecRejected[0], false)), "record 5 (line 18): no title: Generic; Alone, A");
    // Detection has to work without a "%0" line, as such blocks may have none.
    EXPECT_EQ(DetectTextFormat(L"%T A title\n%A Some, One\n"), eRefFormatEndNote);
}

TEST(EndNote, TypeNamesReadBackToTheirCodes) {
    // Goes from code to name and back for codes 1 to 11. The second argument of GetTypeName picks
    // the naming: 1 for the names EndNoteParser reads, 2 for those of NoteExpressParser.
    for (int code = 1; code <= 11; ++code) {
        EXPECT_EQ(EndNoteParser::TypeCodeFromName(GetTypeName(code, 1)), std::to_wstring(code)) << code;
        EXPECT_EQ(NoteExpressParser::TypeCodeFromName(GetTypeName(code, 2)), std::to_wstring(code)) << code;
    }
    // Reading is many to one, which the loop above cannot show: "Generic" and "Web Page" both give
    // 7, for instance, so a name read from a file may be written back as another.
    EXPECT_EQ(EndNoteParser::TypeCodeFromName(L"Book Section"), L"1");
    EXPECT_EQ(EndNoteParser::TypeCodeFromName(L"Legal Rule or Regulation"), L"8");
    EXPECT_EQ(EndNoteParser::TypeCodeFromName(L"Generic"), L"7");
    EXPECT_EQ(EndNoteParser::TypeCodeFromName(L"Web Page"), L"7");
    EXPECT_EQ(NoteExpressParser::TypeCodeFromName(L"magazine article"), L"9");
    EXPECT_EQ(NoteExpressParser::TypeCodeFromName(L"Electronic Article"), L"7");
}

TEST(EndNote, WriterLayoutAndRoundTrip) {
    std::vector<std::shared_ptr<SLiteratureInfo>> records{
        Record({{&SLiteratureInfo::sStyle, L"4"},
                {&SLiteratureInfo::sAuthors, L"a;b;"},
                {&SLiteratureInfo::sTitle, L"Paper"},
                {&SLiteratureInfo::sMedia, L"Proc. X"},
                {&SLiteratureInfo::sSummary, L"line one\r\nline two"}}),
        // A record without a DOI holds the system's own key there: no "%R" line.
        Record({{&SLiteratureInfo::sStyle, L"2"},
                {&SLiteratureInfo::sTitle, L"Collected"},
                {&SLiteratureInfo::sDOI, L"59E9B19A24EEA1477333949F72C09782"}}),
    };
    const std::wstring text = EndNoteParser::ExportText(records, L"");
    // Tags come in the writer's order, not that of the fields above: "%X" precedes "%B". Every
    // author gets a line, and the line break in the summary becomes one space, which keeps the
    // value on its tag's line. With an empty starting text the first block opens with one line
    // break, later blocks with two.
    EXPECT_EQ(text,
              L"\r\n%0 Conference Paper\r\n%A a\r\n%A b\r\n%T Paper\r\n%X line one line two\r\n%B Proc. X\r\n"
              L"\r\n\r\n%0 Collection\r\n%T Collected\r\n");
    // The format is detected from the written text rather than given, so the output must also be
    // recognisable despite its leading empty line.
    SReferenceReadResult r = ReadText(text, DetectTextFormat(text));
    ASSERT_EQ(r.vecLiterature.size(), 2u);
    EXPECT_EQ(r.vecLiterature[0]->sAuthors, L"a;b;");
    EXPECT_EQ(r.vecLiterature[0]->sStyle, L"4");
    EXPECT_EQ(r.vecLiterature[0]->sMedia, L"Proc. X");
    // The one value here that does not return as it went out: the original line break is lost in
    // writing.
    EXPECT_EQ(r.vecLiterature[0]->sSummary, L"line one line two");
    EXPECT_EQ(r.vecLiterature[1]->sStyle, L"2");
    // Appending to a starting text separates the blocks with an empty line.
    EXPECT_EQ(EndNoteParser::ExportText({records[1]}, L"X").substr(0, 5), L"X\r\n\r\n");
}

TEST(EndNote, RealExportsGiveTheirRecords) {
    // The second argument is the Windows code page of the file: 65001 is UTF-8, and 936 below is
    // GBK.
    SReferenceReadResult refer = ReadFile(Data("endnote-refer.enw"), 65001, eRefFormatEndNote);
    ASSERT_EQ(refer.vecLiterature.size(), 3u);
    EXPECT_EQ(refer.nFailed, 0);
    EXPECT_EQ(refer.vecLiterature[0]->sTitle, L"Long-term monitoring of urban air quality with low-cost sensors");
    EXPECT_EQ(refer.vecLiterature[0]->sAuthors, L"Zhang, San;Li, Si;Wang, Wu;");
    EXPECT_EQ(refer.vecLiterature[0]->sDOI, L"10.1016/j.atmosenv.2016.06.001");
    EXPECT_EQ(refer.vecLiterature[1]->sStyle, L"1");
    EXPECT_EQ(refer.vecLiterature[1]->sPublisher, L"Academic Press");
    EXPECT_EQ(refer.vecLiterature[1]->sMedia, L"Handbook of Scholarly Communication");
    EXPECT_EQ(refer.vecLiterature[2]->sStyle, L"3");
    EXPECT_EQ(refer.vecLiterature[2]->sDegree, L"PhD thesis");

    SReferenceReadResult cnki = ReadFile(Data("cnki-endnote-gbk.txt"), 936, eRefFormatEndNote);
    ASSERT_EQ(cnki.vecLiterature.size(), 2u);
    const auto& a = *cnki.vecLiterature[0];
    EXPECT_EQ(a.sTitle, L"基于深度学习的中文文献引文推荐研究");
    EXPECT_EQ(a.sAuthors, L"张三;李四;");
    EXPECT_EQ(a.sSource, L"计算机学报");
    EXPECT_EQ(a.sKeyWord, L"引文推荐;深度学习;");
    EXPECT_EQ(a.sType, L"CNKI");
    EXPECT_EQ(a.sLCID, L"2052");
    EXPECT_EQ(a.sPageCount, L"15");
    EXPECT_EQ(cnki.vecLiterature[1]->sTeacher, L"王教授");
    EXPECT_EQ(cnki.vecLiterature[1]->sDegree, L"硕士");
}

TEST(NoteExpress, ReadsTagsWithSpacesBooksAndLanguages) {
    // Five "{Reference Type}" lines make five records. The first also mixes in spaces around a tag
    // name and its value, an unknown tag, a tag without a value and a line without a tag; none of
    // these may stop the record from being read.
    const std::wstring text =
        L"{Reference Type}: Journal Article\r\n{ Title } :  Some title  \r\n{Author}: first;\r\n{Author}: last;\r\n"
        L"{Language}: Chinese\r\n{Roll}: 7\r\n{Unknown}: x\r\n{Year}:\r\nno tag here\r\n"
        L"{Reference Type}: Journal\r\n{Bookname}: A book\r\n{Year}: 2001\r\n"
        L"{Reference Type}: Book\r\n{Bookname}: Another\r\n{Reference Type}: Report\r\n"
        L"{Reference Type}: Conference\r\n{Author}: nobody\r\n";
    SReferenceReadResult r = ReadText(text, eRefFormatNoteExpress);
    ASSERT_EQ(r.vecLiterature.size(), 3u);
    EXPECT_EQ(r.nFailed, 2);  // the report and the conference paper have no title
    const auto& a = *r.vecLiterature[0];
    EXPECT_EQ(a.sStyle, L"5");
    EXPECT_EQ(a.sTitle, L"Some title");
    // A repeated "{Author}" replaces the earlier value, unlike "%A" in EndNote text, because one
    // line here can hold the whole list.
    EXPECT_EQ(a.sAuthors, L"last;");
    EXPECT_EQ(a.sLCID, L"Chinese");  // stored as it stands
    EXPECT_EQ(a.sVolume, L"7");
    EXPECT_TRUE(a.sYear.empty());
    // The type line says "Journal", yet the code is 1, the same as for the "Book" record after it.
    // "{Bookname}" supplies both the title and the source.
    EXPECT_EQ(r.vecLiterature[1]->sStyle, L"1");
    EXPECT_EQ(r.vecLiterature[1]->sTitle, L"A book");
    EXPECT_EQ(r.vecLiterature[1]->sSource, L"A book");
    // Each "{Reference Type}" begins a record of its own.
    EXPECT_EQ(r.vecLiterature[2]->sStyle, L"1");
    EXPECT_EQ(r.vecLiterature[2]->sTitle, L"Another");
}

TEST(NoteExpress, NumberedFormSplitsAtLabelsOnly) {
    // There are no type lines here, so the bracketed numbers divide the records. "[Ca2+]" inside a
    // title must not split it, a tag may follow the label on the same line, and the jump from 2 to
    // 27 does not matter.
    const std::wstring text =
        L"[1]\r\n{Title}: Calcium [Ca2+] signalling\r\n{Year}: 2001\r\n"
        L"[2] {Title}: Second\r\n"
        L"[27]\r\n{Author}: untitled;\r\n";
    EXPECT_EQ(DetectTextFormat(text), eRefFormatNoteExpress);
    SReferenceReadResult r = ReadText(text, eRefFormatNoteExpress);
    ASSERT_EQ(r.vecLiterature.size(), 2u);
    EXPECT_EQ(r.nFailed, 1);
    EXPECT_EQ(r.vecLiterature[0]->sTitle, L"Calcium [Ca2+] signalling");
    EXPECT_EQ(r.vecLiterature[0]->sYear, L"2001");
    EXPECT_EQ(r.vecLiterature[1]->sTitle, L"Second");
}

TEST(NoteExpress, CnkiExportInGbk) {
    // The format comes from the file itself through DetectReferenceFormat, while the code page is
    // still given by the caller.
    SReferenceReadResult r = ReadFile(Data("cnki-noteexpress-gbk.net"), 936, DetectReferenceFormat(Data("cnki-noteexpress-gbk.net").wstring()));
    ASSERT_EQ(r.vecLiterature.size(), 2u);
    EXPECT_EQ(r.nFailed, 0);
    const auto& a = *r.vecLiterature[0];
    EXPECT_EQ(a.sStyle, L"5");
    EXPECT_EQ(a.sTitle, L"基于深度学习的中文文献引文推荐研究");
    EXPECT_EQ(a.sAuthors, L"张三;李四;");
    EXPECT_EQ(a.sSource, L"计算机学报");
    EXPECT_EQ(a.sYear, L"2020");
    // The issue stays text, so its leading zero survives.
    EXPECT_EQ(a.sPeriod, L"05");
    EXPECT_EQ(a.sPage, L"901-915");
    EXPECT_EQ(a.sLCID, L"2052");
    const auto& b = *r.vecLiterature[1];
    EXPECT_EQ(b.sStyle, L"3");
    EXPECT_EQ(b.sPublisher, L"中国海洋大学");
    // "%0A" is neither decoded nor taken for an EndNote tag.
    EXPECT_EQ(b.sLink, L"https://kns.cnki.net/kcms/detail?v=a%0Ab");
}

TEST(NoteExpress, WriterLayout) {
    std::vector<std::shared_ptr<SLiteratureInfo>> records{
        Record({{&SLiteratureInfo::sStyle, L"3"},
                {&SLiteratureInfo::sAuthors, L"刘洋;"},
                {&SLiteratureInfo::sTitle, L"海平面"},
                {&SLiteratureInfo::sDOI, L"doi:10.1000/182"},
                {&SLiteratureInfo::sVolume, L"12"},
                {&SLiteratureInfo::sPubLocate, L"青岛"},
                {&SLiteratureInfo::sLCID, L"2052"}}),
        // The system's own key of a record without a DOI: no "{DOI}" line.
        Record({{&SLiteratureInfo::sTitle, L"No type"}, {&SLiteratureInfo::sDOI, L"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}}),
    };
    // Authors stay on one line with their semicolons, where the EndNote writer splits them. The
    // "doi:" prefix is dropped, sVolume goes out as "{Roll}", and a record without a style is
    // written as "General". Fields that were not set produce no line.
    EXPECT_EQ(NoteExpressParser::ExportText(records, L""),
              L"\r\n{Reference Type}: Degree\r\n{Author}: 刘洋;\r\n{Title}: 海平面\r\n{DOI}: 10.1000/182\r\n"
              L"{Roll}: 12\r\n{Place Published}: 青岛\r\n{Language}: 2052\r\n"
              L"\r\n\r\n{Reference Type}: General\r\n{Title}: No type\r\n");
}
