// The reader framework: lines, dates, page counts, the acceptance step, type names, MD5,
// loading files in code pages, code-page and format detection.

#include <gtest/gtest.h>

#include "Code/CiteForge/Exchange/Md5Helper.h"
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"
#include "Platform/Text/CodePage.h"

using namespace exchange_test;

// NextLine returns the offset where a line starts, not where it ends, so a caller adds the line's
// length to go on. The line end left at that offset is skipped by the next call, which is also why
// blank lines never show up.
TEST(ReaderFramework, NextLineSkipsLineEndsAndKeepsOtherWhiteSpace) {
    const std::wstring text = L"\r\n\r\n  first \r\nsecond\n\nthird";
    std::wstring line;
    std::vector<std::wstring> lines;
    // The first line starts at 4, behind two line ends, and is 8 characters long with its blanks.
    // The next call starts at 12, on "\r\n", and finds "second" at 14.
    for (long at = NextLine(text, 0, line); at >= 0; at = NextLine(text, at + static_cast<long>(line.size()), line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"  first ", L"second", L"third"}));
    EXPECT_EQ(NextLine(L"", 0, line), -1);
    EXPECT_EQ(NextLine(L"\r\n\n", 0, line), -1);
    // A start at the very end of the text gives -1. The loop above ends this way after "third".
    EXPECT_EQ(NextLine(L"abc", 3, line), -1);
}

// A date is kept as precise as it is written: a year alone is no first of January, a month no
// first of the month.
TEST(ReaderFramework, NormalizeDateKeepsTheDateAsPreciseAsItIsWritten) {
    // Each row holds the two inputs, then what both must be afterwards. With an empty date the
    // year text is split: "May 2010" leaves the year 2010 and makes the date 2010-05. Where
    // neither text holds a usable date with a year, as with 2012 and "OCT 15", both stay as they
    // were.
    struct {
        const wchar_t* year;
        const wchar_t* date;
        const wchar_t* yearAfter;
        const wchar_t* dateAfter;
    } cases[] = {
        {L"2010", L"", L"2010", L"2010"},
        {L"1998", L"", L"1998", L"1998"},
        {L"May 2010", L"", L"2010", L"2010-05"},
        {L"2010/3/5", L"", L"2010", L"2010-03-05"},
        {L"", L"2010/05/03", L"2010", L"2010-05-03"},
        {L"2010", L"2010/03/15/", L"2010", L"2010-03-15"},
        {L"2010", L"2010/03//", L"2010", L"2010-03"},
        {L"2010///", L"", L"2010", L"2010"},
        {L"2014//", L"", L"2014", L"2014"},
        {L"2010-05-03", L"", L"2010", L"2010-05-03"},
        {L"", L"2010-05-03T08:09:10Z", L"2010", L"2010-05-03"},
        {L"2010", L"2010年5月", L"2010", L"2010-05"},
        {L"", L"May 3, 2020", L"2020", L"2020-05-03"},
        {L"", L"15 Oct 2019", L"2019", L"2019-10-15"},
        {L"2019", L"Spring 2019", L"2019", L"2019"},
        // A month above 12 or a day above 31 is none: a range of years is its first year.
        {L"2010-2011", L"", L"2010", L"2010"},
        {L"", L"2010/13/40", L"2010", L"2010"},
        {L"", L"2010/05/40", L"2010", L"2010-05"},
        {L"", L"", L"", L""},
        // No year in the text: left as it stands, no date of the year 0.
        {L"in press", L"", L"in press", L""},
        {L"2012", L"Spring", L"2012", L"Spring"},
        {L"2012", L"OCT 15", L"2012", L"OCT 15"},
    };
    for (const auto& c : cases) {
        // NormalizeDate rewrites both arguments in place, so each row is copied first. The
        // untouched row then still serves for the failure message.
        std::wstring y = c.year, d = c.date;
        NormalizeDate(y, d);
        EXPECT_EQ(y, c.yearAfter) << U8(c.year) << " / " << U8(c.date);
        EXPECT_EQ(d, c.dateAfter) << U8(c.year) << " / " << U8(c.date);
    }
}

// A part that the text does not give is 0, and one part is enough for success: "March" reads as 0,
// 3, 0. DateText builds on this and stops at the first part that is 0.
TEST(ReaderFramework, DatePartsDateTextAndAccessDates) {
    struct {
        const wchar_t* text;
        bool read;
        int y, m, d;
    } parts[] = {
        {L"2019/01/14/10:47:23", true, 2019, 1, 14}, {L"OCT 15", true, 0, 10, 15},
        {L"Sept. 2001", true, 2001, 9, 0},           {L"March", true, 0, 3, 0},
        {L"n.d.", false, 0, 0, 0},                   {L"", false, 0, 0, 0},
        {L"Mayfield 2001", true, 2001, 0, 0},  // no month inside a longer word
    };
    for (const auto& p : parts) {
        // Starting from -1 shows that the three parts are written even when nothing is read:
        // "n.d." returns false and still sets them to 0.
        int y = -1, m = -1, d = -1;
        EXPECT_EQ(ReadDateParts(p.text, y, m, d), p.read) << U8(p.text);
        EXPECT_EQ(y, p.y) << U8(p.text);
        EXPECT_EQ(m, p.m) << U8(p.text);
        EXPECT_EQ(d, p.d) << U8(p.text);
    }
    EXPECT_EQ(DateText(1998, 0, 0), L"1998");
    EXPECT_EQ(DateText(1998, 5, 0), L"1998-05");
    // A day without a month is dropped, since "1998-07" would read as July.
    EXPECT_EQ(DateText(1998, 0, 7), L"1998");
    EXPECT_EQ(DateText(1998, 5, 7), L"1998-05-07");
    EXPECT_EQ(DateText(0, 5, 7), L"");
    // The time after the day is ignored here, while a text without any date, as in the last check,
    // comes back as it is with the outer blanks removed.
    EXPECT_EQ(AccessDateText(L"2019/01/14/10:47:23"), L"2019-01-14");
    EXPECT_EQ(AccessDateText(L" May 3, 2020 "), L"2020-05-03");
    EXPECT_EQ(AccessDateText(L"2020-05"), L"2020-05");
    EXPECT_EQ(AccessDateText(L"  last week "), L"last week");
}

// A month name gives the month, the day is set to 1, and a year is taken if the text has one.
// "march" sorts before "may", so it wins in "may or march" although it stands second.
TEST(ReaderFramework, ParseMonthNameTakesTheFirstNameInAlphabeticalOrder) {
    int y = -1, m = -1, d = -1;
    ASSERT_TRUE(ParseMonthName(L"MARCH 2011", y, m, d));
    EXPECT_EQ(y, 2011);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 1);
    ASSERT_TRUE(ParseMonthName(L"may or march", y, m, d));
    EXPECT_EQ(m, 3);
    // The text has no year, so the 2011 left by the first call is overwritten with 0.
    EXPECT_EQ(y, 0);
    // The reset makes the failing call visible: without a month name the outputs are not written
    // at all, even though "2011/03" holds a year. ReadDateParts differs here, as it sets its parts
    // to 0 on failure.
    y = m = d = -1;
    EXPECT_FALSE(ParseMonthName(L"2011/03", y, m, d));
    EXPECT_EQ(y, -1);
}

// Both ends count, so 100-105 is 105 - 100 + 1 = 6 pages, and a single page is 1. A range that
// starts at 0 or runs backwards, or a page that is no plain number such as "e1234", gives an empty
// text and not a 0.
TEST(ReaderFramework, PageCountFromRange) {
    struct {
        const wchar_t* page;
        const wchar_t* count;
    } cases[] = {
        {L"100-105", L"6"}, {L"100 - 105", L"6"}, {L"12", L"1"},    {L"0-5", L""},
        {L"12–19", L"8"},   {L"12--19", L"8"},    {L"15-12", L""},  {L"e1234", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(PageCountFromRange(c.page), c.count) << U8(c.page);
}

TEST(ReaderFramework, FinishRecordRejectsUntitledAndFillsDerivedFields) {
    SLiteratureInfo untitled;
    untitled.sLCID.clear();
    untitled.sYear = L"2010";
    // The copy proves that a rejected record is left exactly as it came, with no derived field
    // filled in before the title is looked at.
    SLiteratureInfo before = untitled;
    EXPECT_FALSE(FinishRecord(untitled));
    EXPECT_EQ(untitled, before);

    SLiteratureInfo book;
    // The language is emptied first so that the value checked below can only come from
    // FinishRecord, which derives it from the title: 2052 for the Chinese one here, 1033 for the
    // plain ASCII one further down.
    book.sLCID.clear();
    book.sTitle = L"信息检索导论";
    book.sStyle = L"1";
    book.sYear = L"May 2010";
    book.sPage = L"100-105";
    ASSERT_TRUE(FinishRecord(book));
    // The year keeps its wording, and the date read from it goes to sPubTime only.
    EXPECT_EQ(book.sYear, L"May 2010");
    EXPECT_EQ(book.sPubTime, L"2010-05");
    EXPECT_EQ(book.sLCID, L"2052");
    // A record of style 1 without source or media takes its own title for both.
    EXPECT_EQ(book.sSource, L"信息检索导论");
    EXPECT_EQ(book.sMedia, L"信息检索导论");
    EXPECT_EQ(book.sPageCount, L"6");

    SLiteratureInfo article;
    article.sLCID.clear();
    article.sTitle = L"Plain ASCII title";
    article.sPubTime = L"2010-05-03";
    // The year disagrees with the date on purpose: a date that is already there is not replaced by
    // one made from the year.
    article.sYear = L"2012";
    article.sEAuthor = L"Smith, J.;";
    article.sMediaEn = L"Nature";
    ASSERT_TRUE(FinishRecord(article));
    EXPECT_EQ(article.sPubTime, L"2010-05-03");
    EXPECT_EQ(article.sLCID, L"1033");
    // The English fields stand in where the main ones are empty: sEAuthor for the authors,
    // sMediaEn for both source and media.
    EXPECT_EQ(article.sAuthors, L"Smith, J.;");
    EXPECT_EQ(article.sSource, L"Nature");
    EXPECT_EQ(article.sMedia, L"Nature");

    SLiteratureInfo thesis;
    thesis.sTitle = L"T";
    thesis.sStyle = L"3";
    thesis.sSchool = L"Tsinghua University";
    ASSERT_TRUE(FinishRecord(thesis));
    // For style 3 the school fills the empty media and source. The title does not, unlike for the
    // book above.
    EXPECT_EQ(thesis.sMedia, L"Tsinghua University");
    EXPECT_EQ(thesis.sSource, L"Tsinghua University");
    EXPECT_TRUE(thesis.sPubTime.empty());
}

// The second argument picks the vocabulary, so one style can have two names: 3 is "Thesis" in the
// first and "Degree" in the second. Style 0 and the number 12 fall back to "General", which is not
// the "Generic" of style 7.
TEST(ReaderFramework, TypeNamesOfBothVocabularies) {
    EXPECT_EQ(GetTypeName(3, 1), L"Thesis");
    EXPECT_EQ(GetTypeName(3, 2), L"Degree");
    EXPECT_EQ(GetTypeName(0, 1), L"General");
    EXPECT_EQ(GetTypeName(0, 2), L"General");
    EXPECT_EQ(GetTypeName(12, 1), L"General");
    EXPECT_EQ(GetTypeName(7, 1), L"Generic");
    EXPECT_EQ(GetTypeName(4, 2), L"Conference");
}

TEST(ReaderFramework, Md5OfUtf8BytesInUpperCaseHex) {
    CMd5Helper md5;
    std::wstring out = L"untouched";
    // TextMd5 takes an empty text as nothing to hash: it returns 0 and leaves the output alone.
    // Md5Hex, at the end of this test, does hash zero bytes and gives a digest.
    EXPECT_EQ(md5.TextMd5(L"", out), 0);
    EXPECT_EQ(out, L"untouched");
    // RFC 1321 test suite.
    ASSERT_EQ(md5.TextMd5(L"abc", out), 1);
    EXPECT_EQ(out, L"900150983CD24FB0D6963F7D28E17F72");
    ASSERT_EQ(md5.TextMd5(L"message digest", out), 1);
    EXPECT_EQ(out, L"F96B697D7CB7938D525A2F31AAF161D0");
    // The UTF-8 bytes of "中" are E4 B8 AD.
    ASSERT_EQ(md5.TextMd5(L"中", out), 1);
    // Comparing with the digest of the raw bytes shows that the text is converted to UTF-8 first.
    // Hashing the wide characters in memory would give another result.
    EXPECT_EQ(out, md5.Md5Hex("\xE4\xB8\xAD", 3));
    EXPECT_EQ(md5.Md5Hex("", 0), L"D41D8CD98F00B204E9800998ECF8427E");
}

TEST(ReaderFramework, IsUtf8Text) {
    struct {
        // Some literals are split after an escape because a hex escape takes in every hex digit
        // that follows: "\xAD" directly before "eight" would swallow the "e".
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", false},
        {"plain ascii", false},
        {"\xE4\xB8\xAD\xE6\x96\x87", true},
        {"caf\xC3\xA9", true},
        {"\xD6\xD0\xCE\xC4", false},      // 中文 in GBK
        {"\xE4\xB8", false},              // cut short
        {"\x80 lone continuation", false},
        {"\xF0\x9F\x98\x80 emoji", true},
        // Long plain runs (read eight bytes at a time) around the sequences.
        {"sixteen plain by" "caf\xC3\xA9 and more plain text after it", true},
        {"sixteen plain by" "\xC3", false},
        {"sixteen plain bytes, then \xE4\xB8\xAD split over eight", true},
        {"seven b\xE4\xB8\xAD" "eight by\x80" "tail text here", false},
        {"twenty-four plain bytes!\xFF\x80\x80\x80\x80\x80\x80\x80", true},
        {"\xC3\xA9" "then only plain bytes to the very end of it", true},
        {"\xE4\xB8\xADplain" "\xD6\xD0 GBK after eight plain bytes", false},
    };
    // Empty and plain ASCII text count as false, so a caller needs its own choice for them. In the
    // row starting "seven b" the lead byte sits at index 7 and the rest at 8 and 9, across the
    // first eight-byte border. The lone 80 at index 18 then makes the whole text fail.
    for (const auto& c : cases) EXPECT_EQ(IsUtf8Text(c.bytes.data(), c.bytes.size()), c.utf8) << c.bytes;
}

TEST(ReaderFramework, LoadTextFileInEachCodePageKeepsTheMark) {
    vemo::test::TempDir dir;
    const std::wstring text = L"TY  - JOUR\r\nTI  - 中文标题\r\nER  - \r\n";
    // A wchar_t can be wider than 16 bits, so the text is turned into UTF-16 units before it is
    // cut into bytes.
    std::u16string u16 = vemo::text::WideToUtf16(text);
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char16_t u : u16) {
        // The character 中 is U+4E2D: the little-endian file gets 2D 4E, the big-endian one 4E 2D.
        le += static_cast<char>(u & 0xFF);
        le += static_cast<char>(u >> 8);
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    vemo::test::WriteFile(dir.path() / "le.ris", le);
    vemo::test::WriteFile(dir.path() / "be.ris", be);
    vemo::test::WriteFile(dir.path() / "gbk.ris", vemo::text::ConvertToCodePage(text, 936));
    vemo::test::WriteFile(dir.path() / "utf8.ris", "\xEF\xBB\xBF" + U8(text));
    vemo::test::WriteFile(dir.path() / "empty.ris", "");

    // The mark stays in the loaded text as its first character U+FEFF, so code that looks for a
    // tag at the start must step over it. The GBK file has no mark and comes back as the bare
    // text.
    EXPECT_EQ(LoadTextFile((dir.path() / "le.ris").wstring(), 1200), L"\xFEFF" + text);
    EXPECT_EQ(LoadTextFile((dir.path() / "be.ris").wstring(), 1201), L"\xFEFF" + text);
    EXPECT_EQ(LoadTextFile((dir.path() / "gbk.ris").wstring(), 936), text);
    EXPECT_EQ(LoadTextFile((dir.path() / "utf8.ris").wstring(), 65001), L"\xFEFF" + text);
    EXPECT_EQ(LoadTextFile((dir.path() / "missing.ris").wstring(), 65001), L"");

    EXPECT_EQ(DetectFileCodePage((dir.path() / "le.ris").wstring()), 1200u);
    EXPECT_EQ(DetectFileCodePage((dir.path() / "be.ris").wstring()), 1201u);
    EXPECT_EQ(DetectFileCodePage((dir.path() / "utf8.ris").wstring()), 65001u);
    // Without a mark: UTF-8 when the bytes are UTF-8, else the ANSI code page.
    vemo::test::WriteFile(dir.path() / "utf8-nomark.ris", U8(text));
    EXPECT_EQ(DetectFileCodePage((dir.path() / "utf8-nomark.ris").wstring()), 65001u);
    // The variable sets the ANSI code page that detection falls back to. Besides the GBK bytes, an
    // empty and a missing file end up there too, so the result does not tell whether the file
    // exists.
    setenv("VEMO_ANSI_CODEPAGE", "936", 1);
    EXPECT_EQ(DetectFileCodePage((dir.path() / "gbk.ris").wstring()), 936u);
    EXPECT_EQ(DetectFileCodePage((dir.path() / "empty.ris").wstring()), 936u);
    EXPECT_EQ(DetectFileCodePage((dir.path() / "missing.ris").wstring()), 936u);
    // The environment belongs to the whole process, so a value left behind would change detection
    // in later tests. The checks before this are EXPECT, which carry on after a failure, so this
    // line is reached.
    unsetenv("VEMO_ANSI_CODEPAGE");

    // Detection sees the format through the mark in every encoding.
    for (const char* name : {"le.ris", "be.ris", "utf8.ris", "utf8-nomark.ris"}) {
        EXPECT_EQ(DetectReferenceFormat((dir.path() / name).wstring()), eRefFormatRis) << name;
    }
    EXPECT_EQ(DetectReferenceFormat((dir.path() / "missing.ris").wstring()), -1);
    SReferenceReadResult r = ReadFile(dir.path() / "be.ris", 1201, eRefFormatRis);
    ASSERT_EQ(r.vecLiterature.size(), 1u);
    EXPECT_EQ(r.vecLiterature[0]->sTitle, L"中文标题");
}

TEST(ReaderFramework, FilesAboveTheLimitAreRefusedBeforeReading) {
    vemo::test::TempDir dir;
    std::string body = "TY  - JOUR\r\nTI  - Big\r\nER  - \r\n";
    // Blanks after the last record bring the file to exactly the limit, which is still accepted.
    // One more byte makes it too large.
    std::string fits = body + std::string(kMaxReferenceFileBytes - body.size(), ' ');
    vemo::test::WriteFile(dir.path() / "fits.ris", fits);
    vemo::test::WriteFile(dir.path() / "over.ris", fits + " ");
    int64_t size = 0;
    EXPECT_EQ(CheckReferenceFile((dir.path() / "fits.ris").wstring(), &size), EReferenceFileState::Readable);
    EXPECT_EQ(size, kMaxReferenceFileBytes);
    EXPECT_EQ(CheckReferenceFile((dir.path() / "over.ris").wstring(), &size), EReferenceFileState::TooLarge);
    EXPECT_EQ(CheckReferenceFile((dir.path() / "none.ris").wstring()), EReferenceFileState::Missing);
    // A directory counts as missing, since it is no file that can be read.
    EXPECT_EQ(CheckReferenceFile(dir.path().wstring()), EReferenceFileState::Missing);
    EXPECT_EQ(ReadFile(dir.path() / "fits.ris", 65001, eRefFormatRis).vecLiterature.size(), 1u);
    // An oversized file loads as an empty text, just as a missing one does. Only
    // CheckReferenceFile tells the two apart.
    EXPECT_TRUE(LoadTextFile((dir.path() / "over.ris").wstring(), 65001).empty());
}

// A RIS file read in pieces gives what it gives read whole, whatever the piece size: records
// that run over a piece, records without an end mark, text between records, rejected records
// numbered by place and line in the file, every line end and the code pages the files come in.
TEST(ReaderFramework, RisFilesReadInPiecesGiveWhatTheyGiveWhole) {
    std::wstring text = L"\xFEFFjunk before the first record\r\n";
    // The remainders mix the special cases independently. Records 5, 16, 27, 38 and 49 have no
    // title, which leaves 55 with one, so both lower bounds checked below hold. Every fifth
    // record, from 3 on, lacks its end mark.
    for (int i = 0; i < 60; ++i) {
        const wchar_t* ends[] = {L"\r\n", L"\n", L"\r"};
        const std::wstring e = ends[i % 3];
        text += (i % 7 == 0 ? L"  TY  - BOOK" : L"TY  - JOUR") + e;
        if (i % 11 != 5) text += L"TI  - 标题 Schröder " + std::to_wstring(i) + e + L"  continued line" + e;
        text += L"AU  - Author, " + std::to_wstring(i) + e + L"PY  - " + std::to_wstring(1990 + i) + e;
        if (i % 5 != 3) text += L"ER  - " + e;
        if (i % 4 == 0) text += L"text between records" + e + e;
    }
    // The text begins with U+FEFF, so the UTF-8 and both UTF-16 versions get their mark from the
    // conversion itself. The GBK version drops that first character.
    struct {
        unsigned codePage;
        std::string bytes;
    } const files[] = {
        {65001, vemo::text::WideToUtf8(text)},
        {936, vemo::text::ConvertToCodePage(text.substr(1), 936)},
        {1200, [&] {
             std::string b;
             for (char16_t u : vemo::text::WideToUtf16(text)) b += static_cast<char>(u & 0xFF), b += static_cast<char>(u >> 8);
             return b;
         }()},
        {1201, [&] {
             std::string b;
             for (char16_t u : vemo::text::WideToUtf16(text)) b += static_cast<char>(u >> 8), b += static_cast<char>(u & 0xFF);
             return b;
         }()},
    };
    vemo::test::TempDir dir;
    for (const auto& f : files) {
        SCOPED_TRACE(f.codePage);
        const auto path = dir.path() / ("pieces-" + std::to_string(f.codePage) + ".ris");
        vemo::test::WriteFile(path, f.bytes);
        // The whole read is the yardstick: both results come from the same bytes, and neither is
        // compared with the text built above.
        const SReferenceReadResult whole = ReadFile(path, f.codePage, eRefFormatRis);
        ASSERT_GT(whole.vecLiterature.size(), 40u);
        ASSERT_GT(whole.nFailed, 3);
        // At 64 bytes a typical record does not fit into one piece. 333 is odd, so it is no whole
        // number of two-byte UTF-16 units. 4096 holds many records at once.
        for (size_t pieceBytes : {64, 333, 4096}) {
            SCOPED_TRACE(pieceBytes);
            SReferenceReadResult joined;
            int64_t lastDone = 0, size = 0;
            size_t pieces = 0;
            ASSERT_TRUE(ReadReferenceFileInPieces(
                path.wstring(), f.codePage, eRefFormatRis,
                [&](SReferenceReadResult& piece) {
                    ++pieces;
                    for (auto& r : piece.vecLiterature) joined.vecLiterature.push_back(r);
                    for (auto& r : piece.vecRejected) joined.vecRejected.push_back(r);
                    // Each piece reports only its own failures, so they are added up.
                    joined.nFailed += piece.nFailed;
                    return true;
                },
                [&](int64_t done, int64_t total) {
                    // Progress may repeat a value but must not go back. It counts bytes of the
                    // file, not characters, and has to end at the file's size.
                    EXPECT_GE(done, lastDone);
                    lastDone = done;
                    size = total;
                },
                pieceBytes));
            EXPECT_GT(pieces, 1u);
            EXPECT_EQ(lastDone, static_cast<int64_t>(f.bytes.size()));
            EXPECT_EQ(size, static_cast<int64_t>(f.bytes.size()));
            // The sizes must match before the loop, which indexes both lists by the length of one.
            ASSERT_EQ(joined.vecLiterature.size(), whole.vecLiterature.size());
            for (size_t i = 0; i < whole.vecLiterature.size(); ++i) {
                EXPECT_EQ(joined.vecLiterature[i]->sTitle, whole.vecLiterature[i]->sTitle) << i;
                EXPECT_EQ(joined.vecLiterature[i]->sAuthors, whole.vecLiterature[i]->sAuthors) << i;
                EXPECT_EQ(joined.vecLiterature[i]->sYear, whole.vecLiterature[i]->sYear) << i;
                EXPECT_EQ(joined.vecLiterature[i]->sStyle, whole.vecLiterature[i]->sStyle) << i;
            }
            EXPECT_EQ(joined.nFailed, whole.nFailed);
            ASSERT_EQ(joined.vecRejected.size(), whole.vecRejected.size());
            // The description holds the record's place and line, so equal texts prove that both
            // are counted through the whole file and do not start again with each piece.
            for (size_t i = 0; i < whole.vecRejected.size(); ++i)
                EXPECT_EQ(DescribeRejection(joined.vecRejected[i], false), DescribeRejection(whole.vecRejected[i], false));
        }
    }
    // The formats that are read are read in pieces (citation text is only written); a file
    // that is not there cannot be.
    auto none = [](SReferenceReadResult&) { return true; };
    EXPECT_FALSE(ReadReferenceFileInPieces((dir.path() / "pieces-65001.ris").wstring(), 65001, eRefFormatCitationText, none));
    EXPECT_FALSE(ReadReferenceFileInPieces((dir.path() / "missing.ris").wstring(), 65001, eRefFormatRis, none));
}

TEST(ReaderFramework, DetectionOrder) {
    struct {
        const char* name;
        std::string text;
        // Format 0 is the answer both for XML and for text that matches nothing, so it does not
        // prove that a file is XML. The rows with two candidates fix the order: XML wins over RIS
        // text inside it, RIS over a quoted EndNote tag, and BibTeX over a "%0A" at the start of a
        // line.
        int format;
    } cases[] = {
        {"xml document", "<?xml version='1.0'?><VEMONOTE><DATA><Title>T</Title></DATA></VEMONOTE>", 0},
        {"xml with nested VEMONOTE", "<root><VEMONOTE/></root>", 0},
        {"xml holding RIS text", "<VEMONOTE><DATA><Summary>TY  - JOUR</Summary></DATA></VEMONOTE>", 0},
        {"ris", "TY  - JOUR\nTI  - x\nER  - \n", 3},
        {"ris quoting an EndNote tag", "TY  - JOUR\nAB  - %0 Journal\nER  - \n", 3},
        {"endnote", "%0 Journal Article\n%T x\n", 1},
        {"endnote after a mark", "\xEF\xBB\xBF%0 Book\n%T x\n", 1},
        {"noteexpress url with %0A", "{Reference Type}: Journal\n{URL}: http://x/?a=%0Ab\n", 2},
        {"bibtex url with %0A", "@misc{k,\n url = {http://x/?a=%0Ab},\n title={T}\n}\n", 4},
        {"bibtex value with %0A at a line start", "@misc{k,\n note = {x\n%0A},\n title={T}\n}\n", 4},
        {"numbered noteexpress", "  [12]\n{Title}: x\n", 2},
        {"bracket that is no label", "[see]\n{Title}: x\n", 0},
        {"bibtex", "% comment\n  @Article{key,\n title = {T}}\n", 4},
        {"not xml with VEMONOTE text", "VEMONOTE is a word", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectTextFormat(W(c.text)), c.format) << c.name;
    }
    // A text in no format reads as one failed record.
    SReferenceReadResult r = ReadText(L"nothing to see", DetectTextFormat(L"nothing to see"));
    EXPECT_TRUE(r.vecLiterature.empty());
    EXPECT_EQ(r.nFailed, 1);
    // An empty text holds no record at all, so nothing is counted as failed.
    EXPECT_EQ(ReadText(L"", 0).nFailed, 0);
}
