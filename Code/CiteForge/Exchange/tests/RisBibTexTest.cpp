// RIS and BibTeX: tags, types, pages, dates, languages, authors, the tokenizer, and damaged
// input.

#include <gtest/gtest.h>

#include "Code/CiteForge/Exchange/BibTexParser.h"
#include "Code/CiteForge/Exchange/RisParser.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"

using namespace exchange_test;

namespace {

// Reads text that must hold exactly one record and returns a copy of it. EXPECT_EQ does not stop
// the test, so an empty result still has to give something back: a default record, whose fields
// then differ from the expected ones, instead of an access past the end of the vector. With two or
// more records the check fails and the first is returned. Rejections are not looked at here; tests
// that count them call ReadText themselves.
SLiteratureInfo OnlyRecord(const std::wstring& text, int format) {
    SReferenceReadResult r = ReadText(text, format);
    EXPECT_EQ(r.vecLiterature.size(), 1u) << U8(text);
    return r.vecLiterature.empty() ? SLiteratureInfo() : *r.vecLiterature[0];
}

}  // namespace

// One record carries competing tags (T1 and TI, JF and JO, DA and PY, five author tags), so the
// checks below settle precedence as well as mapping. The tags are deliberately out of order: a
// reader that simply appended authors as met, or let each later date win, would fail.
TEST(Ris, MapsEveryTagAndCollectsAuthorGroups) {
    const SLiteratureInfo r = OnlyRecord(
        L"TY  - jour\r\nA2  - Wang, Wu\r\nAU  - Zhang, San\r\nA1  - Li, Si\r\nA4  - Last, A\r\nA3  - Third, C\r\n"
        L"T1  - Old title\r\nTI  -   A title  \r\nDO  - 10.1/x\r\nJF  - Full Journal\r\nJO  - J. Abbr.\r\nDB  - PubMed\r\n"
        L"DA  - 2010/03/15/\r\nKW  - one\r\nkw  - two\r\nAB  - Abstract\r\nUR  - http://x\r\nPY  - 2010///\r\n"
        L"IS  - 4\r\nSP  - 100\r\nEP  - 105\r\nVL  - 12\r\nSN  - 1234-5678\r\nPB  - Publisher\r\nLA  - English\r\n"
        L"TA  - dropped\r\nN1  - not mapped\r\nER  - \r\n",
        eRefFormatRis);
    // The type is written "jour" in small letters and still gives the journal code; the "kw" line
    // below is likewise taken as a keyword tag.
    EXPECT_EQ(r.sStyle, L"5");
    // Authors are grouped by tag, not by place in the file. AU and A1 form one group in file order
    // (Zhang, Li), then come A2 (Wang), A3 (Third) and A4 (Last), although A2 was the first line
    // and A4 stood before A3. Each name ends with ";", the last one too.
    EXPECT_EQ(r.sAuthors, L"Zhang, San;Li, Si;Wang, Wu;Third, C;Last, A;");
    // TI stands over T1, and the blanks around its value are trimmed.
    EXPECT_EQ(r.sTitle, L"A title");
    EXPECT_EQ(r.sDOI, L"10.1/x");
    // JO is kept over JF and fills both sSource and sMedia; the TA line that comes later does not
    // replace it.
    EXPECT_EQ(r.sSource, L"J. Abbr.");
    EXPECT_EQ(r.sMedia, L"J. Abbr.");
    EXPECT_EQ(r.sType, L"PubMed");
    // The full day from DA survives the PY line that follows it with a year alone, and the slashes
    // become hyphens.
    EXPECT_EQ(r.sPubTime, L"2010-03-15");
    EXPECT_EQ(r.sYear, L"2010");
    EXPECT_EQ(r.sKeyWord, L"one;two;");
    EXPECT_EQ(r.sSummary, L"Abstract");
    EXPECT_EQ(r.sLink, L"http://x");
    EXPECT_EQ(r.sPeriod, L"4");
    EXPECT_EQ(r.sPage, L"100-105");
    // Both end pages count: 105 - 100 + 1 = 6.
    EXPECT_EQ(r.sPageCount, L"6");
    EXPECT_EQ(r.sVolume, L"12");
    EXPECT_EQ(r.sISSN, L"1234-5678");
    EXPECT_EQ(r.sPublisher, L"Publisher");
    EXPECT_EQ(r.sLCID, L"1033");
}

// Each case checks one field, so the same lines appear twice where two fields matter. "SP  -
// 12–19" keeps its en dash in sPage, while sPageCount is 19 - 12 + 1 = 8. A start page alone
// counts as one page, an end page alone gives no page, and a reversed range gives no count. A DA
// without a year takes it from PY: 2019 with "OCT 15" gives 2019-10-15, while "Spring" adds
// nothing.
TEST(Ris, TypesLanguagesPagesAndDates) {
    struct {
        const wchar_t* lines;
        // A pointer to member lets one loop compare a different field in each row.
        std::wstring SLiteratureInfo::*field;
        const wchar_t* expected;
    } cases[] = {
        {L"TY  - BLOG\r\n", &SLiteratureInfo::sStyle, L"9"},
        {L"TY  - CPAPER\r\n", &SLiteratureInfo::sStyle, L"4"},
        {L"TY  - THES\r\n", &SLiteratureInfo::sStyle, L"3"},
        {L"TY  - PAT\r\n", &SLiteratureInfo::sStyle, L"11"},
        {L"TY  - STAND\r\n", &SLiteratureInfo::sStyle, L"8"},
        {L"TY  - ENCYC\r\n", &SLiteratureInfo::sStyle, L"1"},
        {L"TY  - RPRT\r\n", &SLiteratureInfo::sStyle, L"10"},
        {L"TY  - GEN\r\n", &SLiteratureInfo::sStyle, L"7"},
        {L"TY  - JOUR\r\nLA  - Chinese\r\n", &SLiteratureInfo::sLCID, L"2052"},
        {L"TY  - JOUR\r\nLA  - en\r\n", &SLiteratureInfo::sLCID, L"1033"},
        {L"TY  - JOUR\r\nLA  - 1033\r\n", &SLiteratureInfo::sLCID, L"1033"},
        {L"TY  - JOUR\r\n", &SLiteratureInfo::sLCID, L"1033"},
        {L"TY  - JOUR\r\nSP  - 100\r\n", &SLiteratureInfo::sPage, L"100"},
        {L"TY  - JOUR\r\nSP  - 100\r\n", &SLiteratureInfo::sPageCount, L"1"},
        {L"TY  - JOUR\r\nEP  - 105\r\n", &SLiteratureInfo::sPage, L""},
        {L"TY  - JOUR\r\nSP  - 12-19\r\n", &SLiteratureInfo::sPageCount, L"8"},
        {L"TY  - JOUR\r\nSP  - 12–19\r\n", &SLiteratureInfo::sPageCount, L"8"},
        {L"TY  - JOUR\r\nSP  - 12–19\r\n", &SLiteratureInfo::sPage, L"12–19"},
        {L"TY  - JOUR\r\nSP  - 19\r\nEP  - 12\r\n", &SLiteratureInfo::sPageCount, L""},
        {L"TY  - JOUR\r\nPY  - 2010\r\n", &SLiteratureInfo::sPubTime, L"2010"},  // no day made up
        {L"TY  - JOUR\r\nPY  - 1998///\r\n", &SLiteratureInfo::sPubTime, L"1998"},
        {L"TY  - JOUR\r\nPY  - 2010\r\nDA  - 2010/05//\r\n", &SLiteratureInfo::sPubTime, L"2010-05"},
        {L"TY  - JOUR\r\nDA  - 2010-05-03\r\n", &SLiteratureInfo::sPubTime, L"2010-05-03"},
        {L"TY  - ELEC\r\nY2  - 2019/01/14/10:47:23\r\n", &SLiteratureInfo::sAccessedTime, L"2019-01-14"},
        {L"TY  - ELEC\r\nY2  - May 3, 2020\r\n", &SLiteratureInfo::sAccessedTime, L"2020-05-03"},
        {L"TY  - ELEC\r\nY2  - 2020-05-03\r\n", &SLiteratureInfo::sAccessedTime, L"2020-05-03"},
        {L"TY  - ELEC\r\nY2  - yesterday\r\n", &SLiteratureInfo::sAccessedTime, L"yesterday"},
        {L"TY  - ELEC\r\nPY  - 2020\r\n", &SLiteratureInfo::sAccessedTime, L""},
        {L"TY  - JOUR\r\nPY  - 2010///\r\n", &SLiteratureInfo::sYear, L"2010"},
        {L"TY  - JOUR\r\nDA  - 2010/05/03\r\n", &SLiteratureInfo::sYear, L"2010"},
        {L"TY  - JOUR\r\nY1  - 2010/03/15/Spring\r\n", &SLiteratureInfo::sPubTime, L"2010-03-15"},
        {L"TY  - JOUR\r\nPY  - in press\r\n", &SLiteratureInfo::sYear, L"in press"},
        {L"TY  - JOUR\r\nPY  - 2019\r\nDA  - OCT 15\r\n", &SLiteratureInfo::sPubTime, L"2019-10-15"},
        {L"TY  - JOUR\r\nPY  - 2019\r\nDA  - Spring\r\n", &SLiteratureInfo::sPubTime, L"2019"},
        {L"TY  - JOUR\r\nPY  - 2019\r\nDA  - OCT\r\n", &SLiteratureInfo::sPubTime, L"2019-10"},
        {L"TY - JOUR\r\nLA - Deutsch\r\n", &SLiteratureInfo::sLCID, L"1031"},
        {L"TY  - JOUR\r\nLA  - Klingon\r\n", &SLiteratureInfo::sLCID, L""},
    };
    for (const auto& c : cases) {
        // The title and end mark are added here so that the rows hold only what they test. The
        // title is required, since a record without one is rejected and OnlyRecord would find
        // nothing.
        const std::wstring text = std::wstring(c.lines) + L"TI  - Title\r\nER  - \r\n";
        const SLiteratureInfo r = OnlyRecord(text, eRefFormatRis);
        EXPECT_EQ(r.*c.field, c.expected) << U8(c.lines);
    }
    // Without an LA line the language follows the title's script: Chinese characters give 2052,
    // where the Latin "Title" in the table gave 1033. An LA value that is not recognised, such as
    // "Klingon", leaves the field empty and does not fall back to the title.
    EXPECT_EQ(OnlyRecord(L"TY  - JOUR\r\nTI  - 中文\r\nER  - \r\n", eRefFormatRis).sLCID, L"2052");
}

// Lines without a tag continue the value above them, in a way that depends on the tag: title and
// abstract lines are joined with one blank, but each further line after KW becomes a keyword of
// its own. A record without ER ends at the next TY or at the end of the text and is still
// accepted.
TEST(Ris, RecordsContinuationLinesAndMissingEnds) {
    // The text starts with a byte order mark, which must not hide the first TY tag. The hex escape
    // ends at the "T" because that is no hex digit; a first letter from A to F would be taken into
    // the escape.
    const std::wstring text =
        L"\xFEFFTY  - JOUR\nTI  - A long title that the exporter\n  wrapped onto a second line\nKW  - first\nsecond\n"
        L"third keyword\nAB  - Abstract part one\npart two\nER  - \n\n"
        L"TY  - JOUR\nJO  - Journal without title\nER  - \n\n"
        L"TY  - JOUR\nTI  - Cut short, no end mark\nAU  - Lost, Not\n\n"   // ends at the next record
        L"TY  - BOOK\nTI  - Last one without end mark\nPY  - 1999";
    SReferenceReadResult r = ReadText(text, eRefFormatRis);
    ASSERT_EQ(r.vecLiterature.size(), 3u);
    // The one failure is the record that has a journal but no title; the two records without an
    // end mark do not count as failed.
    EXPECT_EQ(r.nFailed, 1);
    EXPECT_EQ(r.vecLiterature[0]->sTitle, L"A long title that the exporter wrapped onto a second line");
    EXPECT_EQ(r.vecLiterature[0]->sKeyWord, L"first;second;third keyword;");
    EXPECT_EQ(r.vecLiterature[0]->sSummary, L"Abstract part one part two");
    EXPECT_EQ(r.vecLiterature[1]->sTitle, L"Cut short, no end mark");
    EXPECT_EQ(r.vecLiterature[1]->sAuthors, L"Lost, Not;");
    EXPECT_EQ(r.vecLiterature[2]->sTitle, L"Last one without end mark");
    EXPECT_EQ(r.vecLiterature[2]->sYear, L"1999");
    // The inherited record loop finds nothing in RIS text.
    SReferenceReadResult none;
    RIS_Parser().ReadRecords(text, none);
    EXPECT_TRUE(none.vecLiterature.empty());
    EXPECT_EQ(none.nFailed, 0);
}

// An entry line may be indented and may open with a brace or a parenthesis, but needs a type name
// and nothing before the "@". A field line needs both a name before the "=" and something after
// it.
TEST(BibTex, EntryAndFieldLines) {
    EXPECT_TRUE(IsBibEntryLine(L"  @Article{key,"));
    EXPECT_TRUE(IsBibEntryLine(L"@Article(key,"));
    EXPECT_FALSE(IsBibEntryLine(L"@ (key,"));
    EXPECT_FALSE(IsBibEntryLine(L"x @Article{key,"));
    EXPECT_TRUE(IsBibFieldLine(L"  title = {x},"));
    EXPECT_FALSE(IsBibFieldLine(L"=x"));
    EXPECT_FALSE(IsBibFieldLine(L"title ="));
    EXPECT_FALSE(RefBibTexParser().IsMyFormat(L""));
}

// Covers how a value is delimited and which field it reaches. Pieces joined with "#" keep their
// inner blanks, so "A" # { and } # "B" gives "A and B", whereas a line break with its indentation
// shrinks to one blank. A booktitle fills sSource for @inproceedings but not for @article, and
// "%0A" inside a url stays text.
TEST(BibTex, ValuesInBracesQuotesAndBare) {
    struct {
        const wchar_t* entry;
        std::wstring SLiteratureInfo::*field;
        const wchar_t* expected;
    } cases[] = {
        {L"@Article{k,\n title = {A {DNA} study},\n year = {2010}\n}", &SLiteratureInfo::sTitle, L"A DNA study"},
        {L"@article{k, title = {{Title}}}", &SLiteratureInfo::sTitle, L"Title"},
        {L"@article{k, title = {{DNA} repair in cells}}", &SLiteratureInfo::sTitle, L"DNA repair in cells"},
        {L"@article{k,\n title = \"Quoted {\"} title\",\n}", &SLiteratureInfo::sTitle, L"Quoted \" title"},
        {L"@article{k,\n title = \"A\" # { and } # \"B\"\n}", &SLiteratureInfo::sTitle, L"A and B"},
        {L"@article{k,\n title = {Spread over\n     two lines},\n}", &SLiteratureInfo::sTitle, L"Spread over two lines"},
        {L"@article{k,\n title = {T},\n year = 2010\n}", &SLiteratureInfo::sYear, L"2010"},
        {L"@article{k,\n title = {T},\n year = 2010,\n}", &SLiteratureInfo::sYear, L"2010"},
        {L"@article{k, title = {T}, year = 2010}", &SLiteratureInfo::sYear, L"2010"},
        {L"@article{k,\n title={T}, journal={J}, volume={3}, number={4}, pages={1--2}}", &SLiteratureInfo::sPeriod, L"4"},
        {L"@article{title = {No key}, year = 1999}", &SLiteratureInfo::sTitle, L"No key"},
        {L"@article{k,\n Title = {Case of keys},\n}", &SLiteratureInfo::sTitle, L"Case of keys"},
        {L"@article{k,\n title = {T},\n ISSN = {1234-5678},\n}", &SLiteratureInfo::sISSN, L"1234-5678"},
        {L"@book{k,\n title = {T},\n isbn = {978-7},\n publisher = {P}\n}", &SLiteratureInfo::sISSN, L"978-7"},
        {L"@article{k,\n title = {T},\n keywords = {a, b; c},\n}", &SLiteratureInfo::sKeyWord, L"a;b;c;"},
        {L"@article{k,\n title = {T},\n doi = {10.1/x},\n url = {http://x/?a=%0Ab}\n}", &SLiteratureInfo::sLink, L"http://x/?a=%0Ab"},
        {L"@phdthesis{k,\n title = {T},\n school = {MIT}\n}", &SLiteratureInfo::sMedia, L"MIT"},
        {L"@inproceedings{k,\n booktitle = {Proc. X},\n title = {T}\n}", &SLiteratureInfo::sSource, L"Proc. X"},
        {L"@article{k,\n booktitle = {Proc. X},\n title = {T}\n}", &SLiteratureInfo::sSource, L""},
        {L"@article{k,\n title = {T},\n abstract = {An abstract}\n}", &SLiteratureInfo::sSummary, L"An abstract"},
        // BibTeX's other delimiters: parentheses around the entry
        {L"@article(k,\n title = {In (round) parentheses},\n year = 2010)", &SLiteratureInfo::sTitle,
         L"In (round) parentheses"},
        {L"@article(k, title = \"T (x)\", year = 2011)", &SLiteratureInfo::sYear, L"2011"},
    };
    for (const auto& c : cases) {
        const SLiteratureInfo r = OnlyRecord(c.entry, eRefFormatBibTex);
        EXPECT_EQ(r.*c.field, c.expected) << U8(c.entry);
    }
}

TEST(BibTex, TypesMonthsPagesAndAuthors) {
    struct {
        const wchar_t* type;
        const wchar_t* code;
    } types[] = {{L"Article", L"5"},         {L"book", L"1"},       {L"BOOKLET", L"1"}, {L"inproceedings", L"4"},
                 {L"conference", L"4"},      {L"proceedings", L"1"}, {L"collection", L"4"}, {L"mastersthesis", L"3"},
                 {L"phdthesis", L"3"},       {L"patent", L"11"},    {L"techreport", L"10"}, {L"misc", L"7"},
                 {L"incollection", L"1"}, {L"inbook", L"1"}, {L"thesis", L"3"}, {L"report", L"10"}};
    // The type name is matched without regard to case, as "Article" and "BOOKLET" show.
    for (const auto& t : types) EXPECT_EQ(RefBibTexParser::TypeCodeFromEntryType(t.type), t.code) << U8(t.type);

    struct {
        const wchar_t* month;
        int number;
    } months[] = {{L"", 1}, {L"Mar.", 3}, {L"mar", 3}, {L"March", 3}, {L"3", 3}, {L"12", 12},
                  {L"13", 1}, {L"sept", 9}, {L"Dec", 12}, {L"spring", 1}};
    // MonthNumber answers 1 for January but also for an empty, unknown or out-of-range month ("",
    // "spring", "13"). Its result alone therefore cannot tell whether a month was given; the date
    // checks below show that "Spring" leaves 2010 while "jan" gives 2010-01.
    for (const auto& m : months) EXPECT_EQ(RefBibTexParser::MonthNumber(m.month), m.number) << U8(m.month);
    // The 4 is passed where other cases pass eRefFormatBibTex, so these lines depend on that value
    // of the format.
    EXPECT_EQ(OnlyRecord(L"@article{k,\n title={T},\n year={2010},\n month={Mar.}\n}", 4).sPubTime, L"2010-03");
    EXPECT_EQ(OnlyRecord(L"@article{k,\n title={T},\n year={2010},\n month=3\n}", 4).sPubTime, L"2010-03");
    // A year alone is no first of January; a month the entry does not name is none.
    EXPECT_EQ(OnlyRecord(L"@article{k,\n title={T},\n year = 1998\n}", 4).sPubTime, L"1998");
    EXPECT_EQ(OnlyRecord(L"@article{k,\n title={T},\n year={2010},\n month={Spring}\n}", 4).sPubTime, L"2010");
    EXPECT_EQ(OnlyRecord(L"@article{k,\n title={T},\n year={2010},\n month=jan\n}", 4).sPubTime, L"2010-01");
    // A year that is no number gives no publication time, and neither does a month without a year.
    EXPECT_EQ(OnlyRecord(L"@article{k,\n title={T},\n year={in press}\n}", 4).sPubTime, L"");
    EXPECT_EQ(OnlyRecord(L"@online{k,\n title={T},\n date={2021-05}\n}", 4).sPubTime, L"2021-05");
    EXPECT_EQ(OnlyRecord(L"@online{k,\n title={T},\n urldate={2020-05-03}\n}", 4).sAccessedTime, L"2020-05-03");
    // An access date keeps the precision it was written with; no day is added.
    EXPECT_EQ(OnlyRecord(L"@online{k,\n title={T},\n urldate={2020-05}\n}", 4).sAccessedTime, L"2020-05");
    EXPECT_EQ(OnlyRecord(L"@article{k,\n title={T},\n month=3\n}", 4).sPubTime, L"");

    // A lone number is a page count here, not a page: "200" gives an empty sPage and a count of
    // 200, unlike SP in RIS. Dashes of every listed form become one hyphen, "12-pp" closes on its
    // own start as 12-12, and a range that is reversed or starts at 0 gives neither field. "e0815"
    // is kept as a page without a count.
    struct {
        const wchar_t* pages;
        const wchar_t* page;
        const wchar_t* count;
    } pages[] = {{L"12--15", L"12-15", L"4"}, {L"12-15", L"12-15", L"4"}, {L"12–15", L"12-15", L"4"},
                 {L"200", L"", L"200"},      {L"e0815", L"e0815", L""}, {L"15-12", L"", L""},       {L"12-pp", L"12-12", L"1"},
                 {L"0-5", L"", L""}};
    for (const auto& p : pages) {
        const SLiteratureInfo r =
            OnlyRecord(std::wstring(L"@article{k,\n title={T},\n pages={") + p.pages + L"}\n}", eRefFormatBibTex);
        EXPECT_EQ(r.sPage, p.page) << U8(p.pages);
        EXPECT_EQ(r.sPageCount, p.count) << U8(p.pages);
    }

    // Only a lower-case "and" standing as a word outside braces separates names. "AND" stays
    // inside the name, "andrew" is not cut, and "{Barnes and Noble}" remains one author without
    // its braces. An empty name before a leading "and" is dropped.
    struct {
        const wchar_t* authors;
        const wchar_t* split;
    } authors[] = {
        {L"Smith, John and Doe, Jane", L"Smith, John;Doe, Jane;"},
        {L"Smith, John AND Doe, Jane", L"Smith, John AND Doe, Jane;"},
        {L"{Barnes and Noble} and Doe, Jane", L"Barnes and Noble;Doe, Jane;"},
        {L"Smith, J. andrew and  Anderson, K.", L"Smith, J. andrew;Anderson, K.;"},
        {L"张三 and 李四", L"张三;李四;"},
        {L" and Doe", L"Doe;"},
    };
    for (const auto& a : authors) EXPECT_EQ(RefBibTexParser::SplitAuthors(a.authors), a.split) << U8(a.authors);
}

// Damage must stay within its own entry. The line without "=" is passed over and the year after it
// still read; the title that never closes ends where the next entry line starts, since otherwise
// it would swallow the two entries behind it and the count would fall below three. The @string,
// @comment and @preamble blocks are neither records nor failures.
TEST(BibTex, NonReferencesDamageAndRecovery) {
    const std::wstring text =
        L"Text before the first entry is skipped.\n"
        L"@string{jgr = \"J. Geophys. Res.\"}\n"
        L"@comment{a note}\n"
        L"@preamble{\"\\newcommand\"}\n"
        L"@article{good1,\n title = {First},\n broken line without equals sign\n year = {2001},\n}\n"
        L"@article{unclosed,\n title = {Title {never closed,\n year = {2002},\n}\n"
        L"@article{notitle,\n journal = {Only a journal}\n}\n"
        L"@article{quote,\n year = 2003,\n title = \"ends inside the quote\n";
    SReferenceReadResult r = ReadText(text, eRefFormatBibTex);
    ASSERT_EQ(r.vecLiterature.size(), 1u);
    EXPECT_EQ(r.nFailed, 3);  // the unclosed title, the record without title, the open quote
    EXPECT_EQ(r.vecLiterature[0]->sTitle, L"First");
    EXPECT_EQ(r.vecLiterature[0]->sYear, L"2001");
    EXPECT_EQ(r.vecLiterature[0]->sLCID, L"1033");
}

// Inputs on which a reader that searches the rest of the text again for every record or
// value would run for hours; linear readers take milliseconds.
TEST(DamagedText, RepeatedOpenEndsAreReadInLinearTime) {
    std::wstring risWithoutEnds, bibOpenValues, bibOpenQuotes, bibNested;
    for (int i = 0; i < 100000; ++i) risWithoutEnds += L"TY  - JOUR\n";
    // Only the last of the 100000 records gets a title, so it is the one accepted and the other
    // 99999 are rejected.
    risWithoutEnds += L"TI  - the last one\n";
    bibOpenValues = L"@article{k,\n";
    bibOpenQuotes = L"@article{k,\n";
    for (int i = 0; i < 100000; ++i) {
        bibOpenValues += L" a = {\n";
        bibOpenQuotes += L" a = \"\n";
    }
    // The braces balance, so this is a valid title, only nested 300000 deep. A reader that called
    // itself once for each brace could run out of stack here.
    bibNested = L"@article{k, title = " + std::wstring(300000, L'{') + L"x" + std::wstring(300000, L'}') + L"}\n";

    // Macros that double each other sixty times, and ten thousand entries borrowing one long
    // field: the values stop growing at a bound of a few times the text.
    std::wstring macroBomb = L"@string{m0 = \"xxxxxxxxxxxxxxxx\"}\n";
    // Each macro is the previous one twice, so m60 written out in full would be 2^60 times as long
    // as m0, from a text of a few thousand characters.
    for (int i = 1; i <= 60; ++i)
        macroBomb += L"@string{m" + std::to_wstring(i) + L" = m" + std::to_wstring(i - 1) + L" # m" +
                     std::to_wstring(i - 1) + L"}\n";
    macroBomb += L"@article{k, title = m60}\n";
    std::wstring borrowing = L"@book{p, title = {" + std::wstring(100000, L'y') + L"}, year = 2001}\n";
    // Each child asks for the parent's title of 100000 characters; 10000 full copies would be a
    // thousand million characters from a text of about 600000.
    for (int i = 0; i < 10000; ++i) borrowing += L"@incollection{c" + std::to_wstring(i) + L", title = {T}, crossref = {p}}\n";
    SReferenceReadResult bomb = ReadText(macroBomb, eRefFormatBibTex);
    ASSERT_EQ(bomb.vecLiterature.size(), 1u);
    // The bound is eight times the text plus 1048576 characters. For this short text the second
    // part makes up nearly all of it.
    EXPECT_LE(bomb.vecLiterature[0]->sTitle.size(), 8 * macroBomb.size() + (1u << 20));
    SReferenceReadResult borrowed = ReadText(borrowing, eRefFormatBibTex);
    // The parent and its 10000 children: reaching the bound on borrowed text must not cost a
    // record.
    ASSERT_EQ(borrowed.vecLiterature.size(), 10001u);
    size_t lent = 0;
    for (const auto& r : borrowed.vecLiterature) lent += r->sSource.size();
    // The last term equals the length of the parent's title, which leaves room for one more whole
    // copy above the bound.
    EXPECT_LE(lent, 8 * borrowing.size() + (1u << 20) + 100000);
    // Index 0 is the parent, so this is the first child, which has no year of its own and takes it
    // from the parent. The check after it looks at the last child, whose own title must still be
    // there.
    EXPECT_EQ(borrowed.vecLiterature[1]->sYear, L"2001");
    EXPECT_EQ(borrowed.vecLiterature[10000]->sTitle, L"T");

    SReferenceReadResult ris = ReadText(risWithoutEnds, eRefFormatRis);
    EXPECT_EQ(ris.vecLiterature.size(), 1u);
    EXPECT_EQ(ris.nFailed, 99999);
    // No line after the first starts with "@", so there is no later entry to resume at and the
    // whole text counts as one failed entry, not one for each open value.
    EXPECT_EQ(ReadText(bibOpenValues, eRefFormatBibTex).nFailed, 1);
    EXPECT_EQ(ReadText(bibOpenQuotes, eRefFormatBibTex).nFailed, 1);
    SReferenceReadResult nested = ReadText(bibNested, eRefFormatBibTex);
    ASSERT_EQ(nested.vecLiterature.size(), 1u);
    EXPECT_EQ(nested.vecLiterature[0]->sTitle, L"x");
    // The same texts also go through the readers they were not written for. The results are not
    // used; what matters is that every call returns.
    for (int format = 0; format <= 4; ++format) {
        ReadText(risWithoutEnds, format);
        ReadText(bibOpenValues, format);
    }
}
