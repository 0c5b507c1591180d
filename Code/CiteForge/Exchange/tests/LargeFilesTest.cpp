// Reference files of every format read a piece at a time give what they give read whole, and
// files above the size that is loaded whole are read in every format.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/CiteForge/Exchange/RecordJson.h"
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"
#include "Platform/Text/CodePage.h"

using namespace exchange_test;

namespace {

// Everything read: each record's fields as JSON, then each rejection as the user sees it.
std::vector<std::string> Outcome(const SReferenceReadResult& r) {
    std::vector<std::string> lines;
    for (const auto& rec : r.vecLiterature) lines.push_back(RecordToJson(*rec));
    for (const auto& rej : r.vecRejected) lines.push_back(U8(DescribeRejection(rej, false)));
    lines.push_back("failed " + std::to_string(r.nFailed));
    return lines;
}

struct SPieces {
    SReferenceReadResult joined;
    size_t pieces = 0;
    int64_t lastDone = 0, size = 0;
    bool monotone = true;
};

SPieces ReadInPieces(const std::filesystem::path& path, unsigned codePage, int format, size_t pieceBytes) {
    SPieces p;
    const bool opened = ReadReferenceFileInPieces(
        path.wstring(), codePage, format,
        [&](SReferenceReadResult& piece) {
            ++p.pieces;
            for (auto& r : piece.vecLiterature) p.joined.vecLiterature.push_back(r);
            for (auto& r : piece.vecRejected) p.joined.vecRejected.push_back(r);
            p.joined.nFailed += piece.nFailed;
            return true;
        },
        [&](int64_t done, int64_t total) {
            if (done < p.lastDone) p.monotone = false;
            p.lastDone = done;
            p.size = total;
        },
        pieceBytes);
    EXPECT_TRUE(opened);
    return p;
}

std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string b;
    for (char16_t u : vemo::text::WideToUtf16(text)) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        b += bigEndian ? hi : lo;
        b += bigEndian ? lo : hi;
    }
    return b;
}

std::wstring Numbered(const wchar_t* pattern, int i) {
    std::wstring s = pattern;
    for (size_t at; (at = s.find(L"#")) != std::wstring::npos;) s.replace(at, 1, std::to_wstring(i));
    return s;
}

// Texts of each format with what makes reading in pieces hard: records longer than a piece,
// values continued on further lines, blank-line separated blocks, text between records,
// rejected records, macros defined after their use, entries that name their parent before and
// after it, markup around and between the records.
std::wstring EndNoteText() {
    std::wstring t = L"\xFEFFnotes before the records\r\n";
    for (int i = 0; i < 50; ++i) {
        if (i % 9 == 4) {
            // The older layout: a block without a type line first.
            t += Numbered(L"%T Block # title\n%A Block, #\n%0 Book\n%D 19#\n\n", i);
            continue;
        }
        t += Numbered(L"%0 Journal Article\r\n%A Zhang, #\r\n%A Li, #\r\n", i);
        if (i % 7 != 3) t += Numbered(L"%T 标题 # of a long\r\nvalue that goes on\r\n", i);
        t += Numbered(L"%J Journal #\r\n%D 20#\r\n%U http://x.test/a%0Ab#\r\n%X ", i) +
             std::wstring(static_cast<size_t>(i * 13 % 200), L'x') + L"\r\n";
        if (i % 4 == 0) t += L"\r\n\r\n";
    }
    return t;
}

std::wstring NoteExpressText() {
    std::wstring t;
    for (int i = 0; i < 50; ++i) {
        t += Numbered(L"{Reference Type}: Journal Article\r\n{Author}: 王#\r\n", i);
        if (i % 6 != 2) t += Numbered(L"{Title}: 题名 #\r\n", i);
        t += Numbered(L"{Year}: 20#\r\n{Journal}: 期刊#\r\n{Abstract}: ", i) +
             std::wstring(static_cast<size_t>(i * 17 % 300), L'摘') + L"\r\n\r\n";
    }
    return t;
}

std::wstring BibTexText() {
    // A macro used before it is defined, one defined from another, and "crossref" parents both
    // after and before their children.
    std::wstring t = L"% a comment line\n@comment{nothing here}\n";
    t += L"@inproceedings{child0,\n  title = {A {DNA} paper},\n  author = {Smith, John and Doe, Jane},\n"
         L"  crossref = {proc},\n  pages = {12--15}\n}\n";
    for (int i = 0; i < 50; ++i) {
        if (i == 20) t += L"@string{jnl = \"J. of \" # base}\n@STRING{ base = {Things}}\n";
        if (i == 30) {
            t += L"@proceedings{proc,\n  title = {Proc. of the Meeting},\n  year = 1999,\n  publisher = pub\n}\n";
            t += L"@string{pub = {Univ. Press}}\n";
        }
        if (i % 8 == 5) {
            t += Numbered(L"@misc{untitled#,\n  note = {no title here}\n}\n", i);
            continue;
        }
        t += Numbered(L"@article{key#,\n  title = {Title # of\n    a long {RNA} value},\n  journal = jnl,\n", i) +
             Numbered(L"  date = {20#-03},\n  keywords = {a, b; c},\n  abstract = {", i) +
             std::wstring(static_cast<size_t>(i * 19 % 250), L'y') + L"}\n}\n";
        if (i == 40) t += L"@incollection{late,\n  title = {Late child},\n  crossref = {coll}\n}\n";
    }
    t += L"@book{coll,\n  title = {The Collection},\n  year = {2001},\n  address = {Berlin}\n}\n";
    return t;
}

std::wstring XmlText(bool inChild) {
    std::wstring t = L"<?xml version='1.0' encoding='utf-8'?>\r\n<!-- exported <DATA> -->\r\n";
    if (inChild) t += L"<Export kind=\"a > b\">\r\n<Other><DATA><Title>not a record</Title></DATA></Other>\r\n";
    t += L"<VEMONOTE>\r\n";
    if (inChild) t += L"\t<Head><Title>passed over</Title></Head>\r\n";
    for (int i = 0; i < 50; ++i) {
        t += L"\t<DATA>";
        if (i % 10 != 7) t += Numbered(L"\r\n\t\t<Title>Title # &amp; more</Title>", i);
        t += Numbered(L"<Author>Wang, #</Author><Year>19#</Year><DataType>1</DataType>", i) +
             L"<Summary><![CDATA[a <b> summary]]> " + std::wstring(static_cast<size_t>(i * 23 % 300), L'z') +
             L"</Summary>\r\n\t</DATA>";
        if (i % 9 == 1) t += L"<!-- between -->";
        if (i % 13 == 2) t += L"<Note/>";
    }
    t += L"\r\n</VEMONOTE>\r\n";
    if (inChild) t += L"<VEMONOTE><DATA><Title>in a second one</Title></DATA></VEMONOTE></Export>\r\n";
    return t;
}

}  // namespace

// Every format, in UTF-8 and UTF-16, in pieces of a few sizes: the same records with the same
// fields, the same rejections with their places and lines, progress that only goes forward
// to the file's size.
TEST(LargeReferenceFiles, EveryFormatReadInPiecesGivesWhatItGivesWhole) {
    struct {
        const char* name;
        int format;
        std::wstring text;
    } const cases[] = {
        {"endnote", eRefFormatEndNote, EndNoteText()},
        {"noteexpress", eRefFormatNoteExpress, NoteExpressText()},
        {"bibtex", eRefFormatBibTex, BibTexText()},
        {"xml", eRefFormatXml, XmlText(false)},
        {"xml-in-child", eRefFormatXml, XmlText(true)},
        {"xml-one-line", eRefFormatXml, [] {
             std::wstring t = XmlText(false);
             for (size_t at; (at = t.find_first_of(L"\r\n")) != std::wstring::npos;) t.erase(at, 1);
             return t;
         }()},
        {"xml-broken", eRefFormatXml, XmlText(false).substr(0, XmlText(false).size() - 14)},
        {"xml-empty", eRefFormatXml, L"<VEMONOTE>\n</VEMONOTE>\n"},
    };
    vemo::test::TempDir dir;
    for (const auto& c : cases) {
        for (unsigned codePage : {65001u, 1200u}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(codePage));
            const auto path = dir.path() / (std::string(c.name) + "-" + std::to_string(codePage));
            const std::string bytes = codePage == 1200 ? Utf16(c.text, false) : U8(c.text);
            vemo::test::WriteFile(path, bytes);
            const SReferenceReadResult whole = ReadFile(path, codePage, c.format);
            const auto expected = Outcome(whole);
            if (std::string(c.name) != "xml-broken" && std::string(c.name) != "xml-empty") {
                ASSERT_GT(whole.vecLiterature.size(), 30u);
                ASSERT_GT(whole.nFailed, 2);
            } else {
                ASSERT_EQ(whole.vecLiterature.size(), 0u);
                ASSERT_EQ(whole.nFailed, 1);
            }
            for (size_t pieceBytes : {size_t{64}, size_t{333}, size_t{4096}, size_t{1} << 20}) {
                SCOPED_TRACE(pieceBytes);
                const SPieces p = ReadInPieces(path, codePage, c.format, pieceBytes);
                if (pieceBytes < 1000 && std::string(c.name) != "xml-broken" && std::string(c.name) != "xml-empty")
                    EXPECT_GT(p.pieces, 3u);
                EXPECT_TRUE(p.monotone);
                EXPECT_EQ(p.lastDone, static_cast<int64_t>(bytes.size()));
                EXPECT_EQ(p.size, static_cast<int64_t>(bytes.size()));
                EXPECT_EQ(Outcome(p.joined), expected);
            }
        }
    }
}

// The fixtures of other programs' files, in their own code pages, read in small pieces.
TEST(LargeReferenceFiles, FixturesReadInPiecesGiveWhatTheyGiveWhole) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(EXCHANGE_TEST_DATA)) {
        if (entry.path().filename() == "README.md") continue;
        const std::wstring path = entry.path().wstring();
        const int format = DetectReferenceFormat(path);
        const unsigned codePage = DetectFileCodePage(path);
        SCOPED_TRACE(entry.path().filename().string());
        ASSERT_GE(format, 0);
        const auto expected = Outcome(ReadFile(entry.path(), codePage, format));
        for (size_t pieceBytes : {size_t{64}, size_t{1000}}) {
            SCOPED_TRACE(pieceBytes);
            EXPECT_EQ(Outcome(ReadInPieces(entry.path(), codePage, format, pieceBytes).joined), expected);
        }
        ++files;
    }
    EXPECT_GE(files, 15);
}

// A file above the size loaded whole is read in every format, by ReadReferenceFile too (the
// preview and the tools), with what its records say; detection looks at its first lines.
TEST(LargeReferenceFiles, FilesAboveTheWholeSizeAreReadInEveryFormat) {
    struct {
        const char* name;
        int format;
        std::wstring record;   // one record, "#" its number
        std::wstring head, tail;
    } const cases[] = {
        {"big.ris", eRefFormatRis, L"TY  - JOUR\r\nTI  - Title #\r\nPY  - 2001\r\nER  - \r\n", L"", L""},
        {"big.enw", eRefFormatEndNote, L"%0 Journal Article\r\n%T Title #\r\n%D 2001\r\n\r\n", L"", L""},
        {"big.net", eRefFormatNoteExpress, L"{Reference Type}: Journal\r\n{Title}: Title #\r\n{Year}: 2001\r\n\r\n", L"",
         L""},
        {"big.bib", eRefFormatBibTex, L"@article{k#,\n  title = {Title #},\n  journal = jnl,\n  year = 2001\n}\n",
         L"@string{jnl = {The Journal}}\n", L""},
        // A summary holding what would be a RIS line.
        {"big.xml", eRefFormatXml, L"<DATA><Title>Title #</Title><Year>2001</Year><Summary>a\r\nTY  - JOUR\r\n</Summary></DATA>\r\n",
         L"<?xml version='1.0' encoding='utf-8'?>\r\n<VEMONOTE>\r\n", L"</VEMONOTE>\r\n"},
    };
    vemo::test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = U8(c.head);
        int records = 0;
        while (static_cast<int64_t>(bytes.size()) <= kMaxReferenceFileBytes) bytes += U8(Numbered(c.record.c_str(), records++));
        bytes += U8(c.tail);
        const auto path = dir.path() / c.name;
        vemo::test::WriteFile(path, bytes);
        ASSERT_EQ(CheckReferenceFile(path.wstring()), EReferenceFileState::TooLarge);
        EXPECT_EQ(DetectReferenceFormat(path.wstring()), c.format);
        const SReferenceReadResult r = ReadFile(path, 65001, c.format);
        ASSERT_EQ(r.vecLiterature.size(), static_cast<size_t>(records));
        EXPECT_EQ(r.nFailed, 0);
        EXPECT_EQ(r.vecLiterature.front()->sTitle, L"Title 0");
        EXPECT_EQ(r.vecLiterature.back()->sTitle, L"Title " + std::to_wstring(records - 1));
        EXPECT_EQ(r.vecLiterature.back()->sYear, L"2001");
        if (c.format == eRefFormatBibTex) EXPECT_EQ(r.vecLiterature.back()->sSource, L"The Journal");
    }
}

// A record longer than a record may be (a value of 1.2 million characters, or one never
// ended), and one with a field longer than a field may be, are refused with their reason in
// their place, and the records around them read; read a piece at a time the file gives the
// same, the long record passed over without being held.
TEST(LargeReferenceFiles, RecordsAndFieldsLongerThanAllowedAreRefusedInTheirPlace) {
    const std::wstring huge(kMaxReferenceRecordChars + 200000, L'x');
    const std::wstring longField(kMaxReferenceFieldChars + 1000, L'y');
    struct {
        const char* name;
        int format;
        std::wstring text;
        std::vector<EReferenceRejection> refused;
    } const cases[] = {
        {"ris", eRefFormatRis,
         L"TY  - JOUR\nTI  - Before\nER  - \nTY  - JOUR\nTI  - Huge\nAB  - " + huge + L"\nER  - \nTY  - JOUR\nTI  - Long\nAB  - " +
             longField + L"\nER  - \nTY  - JOUR\nTI  - After\nER  - \n",
         {EReferenceRejection::RecordTooLong, EReferenceRejection::FieldTooLong}},
        // A title that never ends, without a line end: the rest of the file.
        {"ris-unended", eRefFormatRis, L"TY  - JOUR\r\nTI  - Before\r\nER  - \r\nTY  - JOUR\r\nTI  - " + huge,
         {EReferenceRejection::RecordTooLong}},
        {"endnote", eRefFormatEndNote,
         L"%0 Journal Article\n%T Before\n\n%0 Journal Article\n%T Huge\n%X " + huge + L"\n\n%0 Journal Article\n%T Long\n%X " +
             longField + L"\n\n%0 Journal Article\n%T After\n",
         {EReferenceRejection::RecordTooLong, EReferenceRejection::FieldTooLong}},
        {"noteexpress", eRefFormatNoteExpress,
         L"{Reference Type}: Journal Article\n{Title}: Before\n\n{Reference Type}: Journal Article\n{Title}: Huge\n{Abstract}: " +
             huge + L"\n\n{Reference Type}: Journal Article\n{Title}: Long\n{Abstract}: " + longField +
             L"\n\n{Reference Type}: Journal Article\n{Title}: After\n",
         {EReferenceRejection::RecordTooLong, EReferenceRejection::FieldTooLong}},
        {"bibtex", eRefFormatBibTex,
         L"@article{a,\n  title = {Before}\n}\n@article{b,\n  title = {Huge},\n  abstract = {" + huge +
             L"}\n}\n@article{c,\n  title = {Long},\n  abstract = {" + longField + L"}\n}\n@article{d,\n  title = {After}\n}\n",
         {EReferenceRejection::RecordTooLong, EReferenceRejection::FieldTooLong}},
        {"xml", eRefFormatXml,
         L"<?xml version='1.0' encoding='utf-8'?>\n<VEMONOTE>\n<DATA><Title>Before</Title></DATA>\n<DATA><Title>Huge</Title>"
         L"<Summary>" + huge + L"</Summary></DATA>\n<DATA><Title>Long</Title><Summary>" + longField +
             L"</Summary></DATA>\n<!-- " + huge + L" -->\n<DATA note=\"" + huge + L"\"><Title>Huge</Title></DATA>\n"
             L"<DATA><Title>After</Title></DATA>\n</VEMONOTE>\n",
         {EReferenceRejection::RecordTooLong, EReferenceRejection::FieldTooLong, EReferenceRejection::RecordTooLong}},
    };
    vemo::test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path() / c.name;
        vemo::test::WriteFile(path, U8(c.text));
        const SReferenceReadResult whole = ReadFile(path, 65001, c.format);
        ASSERT_GE(whole.vecLiterature.size(), 1u);
        EXPECT_EQ(whole.vecLiterature.front()->sTitle, L"Before");
        if (std::string(c.name) != "ris-unended") {
            ASSERT_EQ(whole.vecLiterature.size(), 2u);
            EXPECT_EQ(whole.vecLiterature.back()->sTitle, L"After");
        }
        std::vector<EReferenceRejection> refused;
        for (const auto& r : whole.vecRejected) refused.push_back(r.eReason);
        EXPECT_EQ(refused, c.refused);
        ASSERT_EQ(whole.nFailed, static_cast<int32_t>(c.refused.size()));
        EXPECT_EQ(whole.vecRejected[0].nRecord, 2);
        if (c.format != eRefFormatXml) EXPECT_EQ(whole.vecRejected[0].nLine, 4);
        const auto expected = Outcome(whole);
        for (size_t pieceBytes : {size_t{4096}, size_t{1} << 20}) {
            SCOPED_TRACE(pieceBytes);
            EXPECT_EQ(Outcome(ReadInPieces(path, 65001, c.format, pieceBytes).joined), expected);
        }
    }
}
