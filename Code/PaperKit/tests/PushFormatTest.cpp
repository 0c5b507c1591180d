// The push panes' texts: the keys of detail links and the citation lines of pushed records.
#include <gtest/gtest.h>

#include <string>

#include "Code/PaperKit/PushFormat.h"
#include "Platform/Text/Unicode.h"

using vemo::text::WideToUtf8;

namespace {

// Every call to ParseDetailLink here passes this host and path, which decides how a link is read:
// one containing it gives its keys from the two path segments that follow, any other from its
// dbname and filename parameters. It carries no scheme, though the links in the table do.
const wchar_t kScholar[] = L"detail.scholar.vemolumio.example/detail";

// The fixed values make each expected line traceable: "A;B" prints as "A,B", the period 3 as "(3)"
// or ":3", and the counts 5 and 7 close the line. Type and database are left to the caller, as
// they choose the line's shape.
SPushLiterature Record(const wchar_t* type, const wchar_t* db, const wchar_t* title = L"T",
                       const wchar_t* author = L"A;B") {
    SPushLiterature r;
    r.sTitle = title;
    r.sAuthor = author;
    r.sMedia = L"M";
    r.sPubYear = L"2020";
    r.sPeriod = L"3";
    r.sDataType = type;
    r.sSrcDatabase = db;
    r.nCiteTimes = 5;
    r.nDownTimes = 7;
    return r;
}

}  // namespace

// Both keys come back or neither does: a dbname without a filename parameter gives two empty
// strings, while an empty "filename=" still counts as present and keeps the code. Percent-encoded
// separators are not decoded, so that link has no parameters to find.
TEST(PushFormat, DetailLinksGiveTheirKeysAndOthersNone) {
    const struct {
        const wchar_t* link;
        bool truncate, keepCode;
        const char *db, *file;
    } cases[] = {
        // a long code cut to 4 and mapped to its family, the file name lower-cased
        {L"http://s/vexta/detail/detail.aspx?dbname=CJFD2021&filename=ABC2021001", true, false, "cjfq", "abc2021001"},
        {L"http://s/x.aspx?filename=F1&dbname=CMFDLAST2010&y=1", true, false, "cmfd", "f1"},
        {L"http://s/x.aspx?filename=F1&dbname=CCNDTEMP", true, false, "ccnd", "f1"},
        {L"http://s/x.aspx?filename=F1&dbname=CJFD2021", false, false, "cjfq", "f1"},  // a code of its own
        {L"http://s/x.aspx?filename=F1&dbname=CJFD2021", false, true, "cjfd2021", "f1"},
        {L"http://s/x.aspx?filename=F1&dbname=ZZZZQQ", true, false, "zzzz", "f1"},  // no family: lower case
        {L"http://s/x.aspx?dbname=CJFD&filename=", true, false, "cjfq", ""},
        // scholar-site links: two path segments as they stand, neither cut nor mapped
        {L"http://detail.scholar.vemolumio.example/detail/SJESLONG/ABC123", true, false, "sjeslong", "abc123"},
        {L"http://detail.scholar.vemolumio.example/detail/SJES/ABC123/extra", true, false, "sjes", "abc123"},
        {L"http://detail.scholar.vemolumio.example/detail/SJES", true, false, "sjes", ""},
        // not identified
        {L"http://elsewhere.example/paper?id=7", true, false, "", ""},
        {L"http://s/x.aspx", true, false, "", ""},
        {L"http://s/x.aspx?dbname=CJFD", true, false, "", ""},
        {L"http://s/x.aspx?dbname%3DCJFD%26filename%3DF1", true, false, "", ""},
        {L"", true, false, "", ""},
    };
    for (const auto& c : cases) {
        const paperkit::SDetailKeys k = paperkit::ParseDetailLink(c.link, c.truncate, c.keepCode, kScholar);
        EXPECT_EQ(WideToUtf8(k.dbCode), c.db) << WideToUtf8(c.link);
        EXPECT_EQ(WideToUtf8(k.fileName), c.file) << WideToUtf8(c.link);
    }
}

// The database is consulted only when the type is empty. "x9" with CJFD therefore gives Z rather
// than J, while an empty type with "cjfd2020" gives J, matched without regard to case or the
// trailing year.
TEST(PushFormat, CitationLinesByTypeWithTheTypeFromTheDatabaseWhenMissing) {
    const struct {
        const wchar_t *type, *db;
        const char* line;
    } cases[] = {
        {L"1", L"", "A,B,  T&lsb;M&rsb;.M 2020  被引：5  下载：7  "},
        {L"3", L"", "A,B,  T&lsb;D&rsb;.M 2020  被引：5  下载：7  "},
        {L"4", L"", "A,B.  T&lsb;A&rsb;.M&lsb;C&rsb;.2020  被引：5  下载：7  "},
        {L"5", L"", "A,B.  T&lsb;J&rsb;.M,2020(3)  被引：5  下载：7  "},
        {L"8", L"", "T&lsb;S&rsb;.  被引：5  下载：7  "},
        {L"11", L"", "A,B.  T&lsb;P&rsb;.M:3,2020  被引：5  下载：7  "},
        {L"7", L"", "A,B.  T&lsb;Z&rsb;.M.2020  被引：5  下载：7  "},
        {L"x9", L"CJFD", "A,B.  T&lsb;Z&rsb;.M.2020  被引：5  下载：7  "},  // not a number
        {L"", L"cjfd2020", "A,B.  T&lsb;J&rsb;.M,2020(3)  被引：5  下载：7  "},
        {L"", L"CJFQ", "A,B.  T&lsb;J&rsb;.M,2020(3)  被引：5  下载：7  "},
        {L"", L"CCND", "A,B.  T&lsb;N&rsb;.M,2020(3)  被引：5  下载：7  "},
        {L"", L"CMFD", "A,B,  T&lsb;D&rsb;.M 2020  被引：5  下载：7  "},
        {L"", L"XYZ", "A,B.  T&lsb;Z&rsb;.M.2020  被引：5  下载：7  "},
        {L"", L"", "A,B.  T&lsb;Z&rsb;.M.2020  被引：5  下载：7  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideToUtf8(paperkit::FormatPushCitation(Record(c.type, c.db))), c.line)
            << WideToUtf8(c.type) << " " << WideToUtf8(c.db);
}

// The index counts from zero and prints one higher, so kind 4 with index 2 starts with 3 in
// brackets; kind 1 ignores it. An unknown database gives no citation here, where
// FormatPushCitation falls back to Z, but the number is still written.
TEST(PushFormat, SearchPlatformLinesNumberedExceptReferences) {
    const struct {
        const wchar_t* db;
        int kind, index;
        const char* line;
    } cases[] = {
        {L"CJFD2021", 1, 4, "A,B.  T&lsb;J&rsb;.M,2020(3)  被引：5  下载：7  "},
        {L"CJFD2021", 2, 0, "&lsb;1&rsb;A,B.  T&lsb;J&rsb;.M,2020(3)  被引：5  下载：7  "},
        {L"cpfd", 4, 2, "&lsb;3&rsb;A,B.  T&lsb;A&rsb;.M&lsb;C&rsb;.2020  被引：5  下载：7  "},
        {L"CDFD", 1, 0, "A,B,  T&lsb;D&rsb;.M 2020  被引：5  下载：7  "},
        {L"CCND", 1, 0, "A,B.  T&lsb;N&rsb;.M,2020(3)  被引：5  下载：7  "},
        {L"CYFD", 1, 0, "A,B.  T&lsb;Z&rsb;.M.2020  被引：5  下载：7  "},
        {L"SCPD", 1, 0, "A,B.  T&lsb;P&rsb;.M:3,2020  被引：5  下载：7  "},
        {L"XYZ", 1, 0, ""},
        {L"XYZ", 8, 1, "&lsb;2&rsb;"},
    };
    // The empty type leaves the database alone to select the citation form.
    for (const auto& c : cases)
        EXPECT_EQ(WideToUtf8(paperkit::FormatPushLine(Record(L"", c.db), c.kind, c.index)), c.line)
            << WideToUtf8(c.db) << " " << c.kind;
}

// An escape such as "&lsb;" itself ends in a semicolon, so turning the author separators into
// commas must not touch the escapes, or they would no longer resolve.
TEST(PushFormat, WebTextIsEscapedSoMarkupShowsAsTyped) {
    const SPushLiterature r = Record(L"5", L"", L"On [b]bold[/b] & [1]", L"X[a href=cmd:1];Y");
    const std::wstring line = paperkit::FormatPushCitation(r);
    // This covers the type mark as well: even the formatter's own brackets around J are written as
    // escapes.
    EXPECT_EQ(line.find(L'['), std::wstring::npos);
    EXPECT_EQ(WideToUtf8(paperkit::ResolveSkinEscapes(line)),
              "X[a href=cmd:1],Y.  On [b]bold[/b] & [1][J].M,2020(3)  被引：5  下载：7  ");
    // a field is bounded before it is escaped
    SPushLiterature big = r;
    big.sTitle.assign(100000, L'x');
    // The allowance of 200 leaves room for the short fields and fixed text around the cut title. A
    // title of plain x grows by nothing when escaped, so the bound measures the cut alone.
    EXPECT_LT(paperkit::FormatPushCitation(big).size(), paperkit::kMaxPushField + 200);
}

TEST(PushFormat, AnImportedPushRecordLinksToItsDetailPage) {
    SPushLiterature r = Record(L"5", L"CJFD2021");
    r.sFileName = L"ABC2021001";
    r.sDoi = L"10.1/x";
    const auto info = paperkit::PushToLiteratureInfo(r);
    // -1 has all bits set, so the mask leaves no field out.
    EXPECT_EQ(info->nMask, -1);
    EXPECT_EQ(info->sTitle, L"T");
    EXPECT_EQ(info->sAuthors, L"A;B");
    EXPECT_EQ(info->sStyle, L"5");
    // This 5 is the citation count turned into text, whereas the download count below stays a
    // number.
    EXPECT_EQ(info->sReferenceNum, L"5");
    EXPECT_EQ(info->nDownloadNum, 7);
    // Reading the built link back checks the two functions against each other: CJFD2021 is cut to
    // CJFD and mapped to cjfq, and the file name returns in lower case.
    const paperkit::SDetailKeys back = paperkit::ParseDetailLink(info->sLink, true, false, kScholar);
    EXPECT_EQ(back.dbCode, L"cjfq");
    EXPECT_EQ(back.fileName, L"abc2021001");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(info->sLink.rfind(L"http://", 0), 0u);
}
