// The reference-list formatter: golden entries through the real citeforge-cite program with a
// hand-built numeric style, and the steps of the formatter through the library.

#include <gtest/gtest.h>

#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/tests/StyleFixture.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace citeforge {
namespace {

using test::Cite;
using test::GroupText;
using test::ListText;

// A compact numeric style: one group per reference type, in Chinese and English lists.
std::string NumericGroups() {
    // Quoted items are literal punctuation and bare names are fields that may vanish. A leading
    // "!" marks a field that must show something: a journal without Media prints 刊名缺失 in its
    // place. Field order and punctuation here fix the golden texts below, so a change to a group
    // changes the expected entries of the tests that use it.
    return GroupText("journal", {"!Authors", "'.'", "!Title", "'['", "Type", "']'", "'.'", "!Media", "','", "!Year",
                                 "','", "Volume", "'('", "Issue", "')'", "':'", "PageScope", "'.'", "Url"}) +
           GroupText("book", {"!Authors", "'.'", "!Title", "'['", "Type", "']'", "'.'", "Version", "'.'", "Place",
                              "':'", "Press", "','", "!Year", "':'", "PageScope", "'.'"}) +
           GroupText("degree", {"!Authors", "'.'", "!Title", "'['", "Type", "']'", "'.'", "City", "':'", "!School",
                                "','", "!Year", "'.'"}) +
           GroupText("conference", {"!Authors", "'.'", "!Title", "'['", "Type", "']'", "'//'", "!Media", "'.'", "Place",
                                    "':'", "Press", "','", "!Year", "':'", "PageScope", "'.'"}) +
           GroupText("newspaper", {"!Authors", "'.'", "!Title", "'['", "Type", "']'", "'.'", "!Media", "','",
                                   "!PrintDate", "'('", "Issue", "')'", "'.'"}) +
           GroupText("patent", {"!Authors", "'.'", "!Title", "':'", "Country", "','", "ISSN", "'['", "Type", "']'",
                                "'.'", "Issue", "'.'"}) +
           GroupText("standard", {"!Title", "':'", "!Media", "'['", "Type", "']'", "'.'", "Place", "':'", "Press",
                                  "','", "Year", "'.'"}) +
           GroupText("report", {"!Authors", "'.'", "!Title", "'['", "Type", "']'", "'.'", "Place", "':'", "Press",
                                "','", "!Year", "'.'"}) +
           GroupText("eBulletin", {"!Authors", "'.'", "!Title", "'['", "Type", "']'", "'.'", "'('", "ModifiedDate",
                                   "')'", "'['", "AccessedDate", "']'", "'.'", "Url"}) +
           GroupText("general", {"!Title", "'['", "Type", "']'", "'.'"});
}

// Only the English list of the numeric style gets these settings. With FNSF_FIRST_CAP and no comma
// after the family name "smith, john robert" becomes "Smith JR". Both separators are ", ", so the
// last author is joined like the others, and a fourth name would be replaced by ", et al".
const char kEnglishNames[] =
    "show_all_authors: false separator_author: \", \" separator_last_author: \", \" author_all_limit: 3 "
    "author_party_limit: 3 author_replace: \", et al\" author_name { use_chinese: false only_family_name: false "
    "family_name_first: true name_separtor_name: false firstname_format: FNSF_FIRST_CAP "
    "lastname_format: WSF_WORDS_FIRST_LETTER_CAP }";

// Both languages share the same groups, so entries that differ between the two lists do so through
// the name settings and not through the layout. The Chinese list is built without a names argument
// and takes whatever ListText supplies by default.
std::string NumericStyleText() {
    return test::BaseStyleText() + ListText("zh-CHS", NumericGroups()) + ListText("en", NumericGroups(), kEnglishNames);
}

class CiteFormat : public ::testing::Test {
protected:
    // ASSERT_EQ matters here: after a fatal failure in SetUp googletest skips the test body, so a
    // style that could not be made is reported once with its error text instead of as a row of
    // wrong entries.
    void SetUp() override {
        stylePath = (dir.path() / "numeric.els").string();
        vemo::test::WriteFile(dir.path() / "numeric.txt", NumericStyleText());
        const auto made = Cite({"style-make", (dir.path() / "numeric.txt").string(), stylePath});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    // Writes the records to one fixed file, overwritten by each call, so a test can format several
    // times in turn. The exit status is left to the caller, because some tests expect 1. Extra
    // options go after the fixed ones.
    test::CiteRun Format(const std::string& jsonl, std::vector<std::string> extra = {}) {
        const std::string fields = (dir.path() / "fields.jsonl").string();
        vemo::test::WriteFile(fields, jsonl);
        std::vector<std::string> args = {"format", "--style", stylePath, "--fields", fields};
        args.insert(args.end(), extra.begin(), extra.end());
        return Cite(args);
    }
    vemo::test::TempDir dir{"cite-format"};
    // Set by SetUp before the conversion runs, and used by Format. Tests that make a style of
    // their own leave it alone and call Cite directly.
    std::string stylePath;
};

TEST_F(CiteFormat, GoldenEntriesOfEveryTypeInChineseAndEnglish) {
    // One JSON object to a line; the adjacent literals join into a single string. The records also
    // vary the language: a number (2052, 1033), a name, an empty text and none at all. The empty
    // and the absent ones must end in the Chinese list, as entries 4, 6 and 12 show.
    const char* records =
        R"({"Type":"journal","Language":"2052","Authors":"张三;李四;王五;赵六","Title":"蓝田生物群","Media":"科学通报","Year":"2012","Volume":"55","Issue":"034","PageScope":"3219-3227"})" "\n"
        R"({"Type":"Journal","Language":"1033","Authors":"smith, john robert;doe, alice","Title":"A study of things","Media":"Nature","Year":"2010","Volume":"12","Issue":"3","PageScope":"50-45","Url":"http://x.org/a"})" "\n"
        R"({"Type":"book","Language":"zh-CHS","Authors":"王五","Title":"数据分析","Version":"2","Place":"北京","Press":"科学出版社","Year":"2010","PageScope":"12-15"})" "\n"
        R"({"Type":"degree","Language":"","Authors":"赵六","Title":"论文题目","City":"武汉","School":"武汉大学","Year":"2011"})" "\n"
        R"({"Type":"conference","Language":"en","Authors":"Lee, Kim","Title":"Fast things","Media":"Proc. of X","Place":"New York","Press":"ACM","Year":"2015","PageScope":"1-10"})" "\n"
        R"({"Type":"newspaper","Authors":"记者","Title":"新闻","Media":"人民日报","PrintDate":"2012-03-07","Issue":"02"})" "\n"
        R"({"Type":"patent","Authors":"某公司","Title":"一种装置","Country":"中国","ISSN":"CN1234567A","Issue":"2012-3-7"})" "\n"
        R"({"Type":"standard","Title":"信息与文献 参考文献著录规则","Media":"GB/T 7714-2005","Place":"北京","Press":"中国标准出版社","Year":"2005"})" "\n"
        R"({"Type":"report","Language":"en","Authors":"World bank","Title":"Annual report","Place":"Washington","Press":"WB","Year":"2013"})" "\n"
        R"({"Type":"eBulletin","Authors":"某网站","Title":"网页","Url":"http://e.com/p","ModifiedDate":"2012-05-06","AccessedDate":"2013-01-02"})" "\n"
        R"({"Type":"eBulletin","Language":"en","Authors":"Doe, Jane","Title":"Home","Url":"http://d.org"})" "\n"
        R"({"Title":"无类型"})" "\n";
    const auto run = Format(records);
    ASSERT_EQ(run.status, 0) << run.err;
    // Several values are rewritten on the way. In entry 2 the pages "50-45" are turned to 45-50
    // and the Url adds "/OL" to the type code. The journal issue "034" becomes 34 and the
    // newspaper issue "02" becomes 2, but a patent's Issue is treated as a date: "2012-3-7"
    // becomes 2012-03-07. "World bank" has no comma and is kept as typed.
    EXPECT_EQ(run.out,
              "[1]张三, 李四, 王五, 等.蓝田生物群[J].科学通报,2012,55(34):3219-3227.\n"
              "[2]Smith JR, Doe A.A study of things[J/OL].Nature,2010,12(3):45-50.http://x.org/a\n"
              "[3]王五.数据分析[M].2版.北京:科学出版社,2010:12-15.\n"
              "[4]赵六.论文题目[D].武汉:武汉大学,2011.\n"
              "[5]Lee K.Fast things[C]//Proc. of X.New York:ACM,2015:1-10.\n"
              "[6]记者.新闻[N].人民日报,2012-03-07(2).\n"
              "[7]某公司.一种装置:中国,CN1234567A[P].2012-03-07.\n"
              "[8]信息与文献 参考文献著录规则:GB/T 7714-2005[S].北京:中国标准出版社,2005.\n"
              "[9]World bank.Annual report[R].Washington:WB,2013.\n"
              "[10]某网站.网页[EB/OL].(2012-05-06)[2013-01-02].http://e.com/p\n"
              "[11]Doe J.Home[EB/OL].http://d.org\n"
              "[12]无类型[Z].\n");
    // The same input gives the same bytes again.
    EXPECT_EQ(Format(records).out, run.out);
}

TEST_F(CiteFormat, MissingFieldsAndReplacements) {
    // The book carries Press and Place as empty strings, while the other records simply lack their
    // fields; both must be treated alike. Authors, School, Media and Year are marked necessary in
    // the groups, so their absence gives a text, whereas Volume, Place or City just disappear.
    const std::string records = R"({"Type":"journal","Title":"无作者","Media":"刊","Year":"2001"})" "\n"
                                R"({"Type":"book","Title":"书","Year":"1999","Press":"","Place":""})" "\n"
                                R"({"Type":"degree","Authors":"某","Title":"题","Year":"2000"})" "\n";
    // "--start" sets the number of the first record and the rest count on from it, here 7, 8 and
    // 9.
    auto run = Format(records, {"--start", "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The point after the empty volume, issue and pages stays; the comma before them goes.
    EXPECT_EQ(run.out,
              "[7]佚名.无作者[J].刊,2001.\n"
              "[8]佚名.书[M].1999.\n"
              "[9]某.题[D].大学缺失,2000.\n");
    // The same records in the legacy assembly differ only in the journal entry, which loses its
    // closing point. The book and the degree come out the same in both, so this pair of runs pins
    // down exactly where the two assemblies part for these fields.
    run = Format(records, {"--start", "7", "--legacy-assembly"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "[7]佚名.无作者[J].刊,2001\n"
              "[8]佚名.书[M].1999.\n"
              "[9]某.题[D].大学缺失,2000.\n");
}

TEST_F(CiteFormat, RecordsWithoutAnEntryAndBadLines) {
    std::string authors;
    for (int i = 0; i < 1000; ++i) authors += "作者" + std::to_string(i) + ";";
    // The first record is odd but readable, so it gets an entry: a year "abcd", a volume too long
    // for a 32-bit number and an issue "-0" are written as they stand, while pages "x-y" hold no
    // number and vanish with their colon. The last record gives Year and Language as JSON numbers,
    // which count like strings.
    const auto run = Format(
        R"({"Type":"journal","Language":"zh-CHS","Title":"t","Media":"m","Year":"abcd","PageScope":"x-y","Volume":"99999999999999","Issue":"-0","Authors":")" +
        authors + R"("})" "\n"
        "not json\n"
        R"(["an","array"])" "\n"
        R"({"Title":{"nested":1}})" "\n"
        R"({"Type":"book","Title":"书","Year":1999,"Language":2052})" "\n");
    // Lines that give no entry turn the status to 1, but the run goes on and the good entries are
    // still printed.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "[1]作者0, 作者1, 作者2, 等.t[J].m,abcd,99999999999999(-0).\n"
              "\n\n\n"
              "[5]佚名.书[M].1999.\n");
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
}

// Lines nested deeper than any record (as a damaged or hostile file has them) are reported by
// number and skipped, whatever the depth; a line break in a field stays inside its entry.
TEST_F(CiteFormat, DeepNestingIsALineThatCannotBeReadAndEveryEntryKeepsToOneLine) {
    // Gives depth openings followed by depth closings: open "[", close "]" and depth 3 would give
    // "[[[]]]". The pieces may hold several characters, which lets one helper nest arrays, objects
    // and a mixture of both.
    auto nested = [](const std::string& open, const std::string& close, int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    const std::string good = R"({"Type":"book","Title":"书","Year":"1999"})";
    const std::string jsonl = good + "\n" +
                              nested("[", "]", 1000) + "\n" +
                              R"({"Title":)" + nested("{\"a\":", "}", 1000) + "}\n" +
                              nested("[", "]", 100000) + "\n" +
                              nested("{\"a\":[", "]}", 50000) + "\n" +
                              R"({"Type":"book","Title":"上\n下\r\n左\r右","Year":"2001"})" "\n" +
                              good + "\n";
    const auto run = Format(jsonl);
    EXPECT_EQ(run.status, 1) << run.err;  // (an exit, not a signal)
    // Four empty lines stand for inputs 2 to 5. In entry 6 each break became one blank, and the
    // pair \r\n also became one, not two.
    EXPECT_EQ(run.out,
              "[1]佚名.书[M].1999.\n"
              "\n\n\n\n"
              "[6]佚名.上 下 左 右[M].2001.\n"
              "[7]佚名.书[M].1999.\n");
    for (int line = 2; line <= 5; ++line)
        EXPECT_NE(run.err.find("line " + std::to_string(line) + ":"), std::string::npos) << run.err;
}

TEST_F(CiteFormat, StyleWithoutAListForTheLanguageGivesNoEntry) {
    // This style has an "en" list only, and it uses the default name settings of ListText, which
    // is enough because neither record has an author.
    vemo::test::WriteFile(dir.path() / "en-only.txt", test::BaseStyleText() + ListText("en", NumericGroups()));
    const std::string style = (dir.path() / "en-only.els").string();
    ASSERT_EQ(Cite({"style-make", (dir.path() / "en-only.txt").string(), style}).status, 0);
    // The second record names no language. It is treated as Chinese, not as a record for whatever
    // list the style happens to have, and so finds no list.
    vemo::test::WriteFile(dir.path() / "r.jsonl", R"({"Type":"journal","Title":"x","Language":"en"})" "\n"
                                                   R"({"Type":"journal","Title":"y"})" "\n");
    const auto run = Cite({"format", "--style", style, "--fields", (dir.path() / "r.jsonl").string()});
    EXPECT_EQ(run.status, 1);
    // The first entry shows that the placeholder texts are Chinese in the English list too. The
    // second record leaves its empty line, and that alone makes the status 1.
    EXPECT_EQ(run.out, "[1]佚名.x[J].刊名缺失,出版年缺失.\n\n");
}

TEST_F(CiteFormat, ShippedNumericStyleIsTheDefault) {
    const auto path = Cite({"default-style"});
    ASSERT_EQ(path.status, 0);
    // Only the file name is compared, since the directory in front of it depends on where the
    // program is installed or built.
    EXPECT_NE(path.out.find("国标7714-2005.els"), std::string::npos);
    vemo::test::WriteFile(dir.path() / "r.jsonl",
                          R"({"Type":"journal","Language":"2052","Authors":"张三;李四;王五;赵六","Title":"题名","Media":"刊名","Year":"2012","Volume":"5","Issue":"3","PageScope":"1-9"})" "\n"
                          R"({"Type":"journal","Language":"1033","Authors":"smith, john;doe, a;roe, b;poe, c","Title":"Title","Media":"Journal","Year":"2012","Volume":"5","PageScope":"1-9","Url":"http://j.org/1"})" "\n");
    // No "--style" is given, so this run must pick up the default style by itself. Its marks carry
    // blanks (". ", ", ", ": "), unlike the numeric style above.
    const auto run = Cite({"format", "--fields", (dir.path() / "r.jsonl").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Both records have four authors and are cut after three, with 等 or "et al" by language. The
    // second has no issue, so the brackets go and the volume is followed directly by the colon:
    // "5: 1-9".
    EXPECT_EQ(run.out,
              "[1]张三, 李四, 王五, 等. 题名[J]. 刊名, 2012, 5(3): 1-9.\n"
              "[2]SMITH J, DOE A, ROE B, et al. Title[J/OL]. Journal, 2012, 5: 1-9. http://j.org/1.\n");
}

// ---- steps of the formatter through the library ----------------------------------------

class Formatter : public ::testing::Test {
protected:
    // Replaces the fixture's style. Call it before Entry; a test may call it again to go on with
    // another style.
    void Use(const std::string& text) { style = test::StyleFromText(text); }
    // The map is taken by value because FormatReference changes the one it is given: it writes the
    // normalised language and type back. A new formatter is made for each call, so nothing carries
    // over between entries. The legacy switch is set and the name settings are loaded before
    // formatting. The return code is handed out only when the caller passes a place for it.
    std::wstring Entry(LiteralFieldMap fields, int index = 1, bool legacy = false, int* result = nullptr) {
        CLiteralDataHanding f(&style);
        f.SetLegacyAssembly(legacy);
        f.LoadNameSettings();
        std::wstring entry;
        const int r = f.FormatReference(fields, entry, index);
        if (result) *result = r;
        return entry;
    }
    // A member and not a local of Use, because the formatter is given a pointer to it and the
    // style has to be alive while entries are made.
    literalstyle::Style style;
};

TEST_F(Formatter, PunctuationAroundEmptyFieldsDisappears) {
    Use(test::BaseStyleText() +
        ListText("zh-CHS", GroupText("journal", {"Year", "','", "Volume", "'('", "Issue", "')'"}) +
                               GroupText("book", {"Year", "'. '", "Volume", "'. '"})));
    const struct {
        const wchar_t* volume;
        const wchar_t* issue;
        const wchar_t* entry;
    } cases[] = {
        {L"5", L"3", L"[1]2012,5(3)"},
        {L"5", L"", L"[1]2012,5"},
        {L"", L"3", L"[1]2012(3)"},
        {L"", L"", L"[1]2012"},
    };
    // The four cases cover both fields, one of them and neither. A bracket pair belongs to the
    // field inside it and the comma to the field after it: without the volume "2012,5(3)" becomes
    // "2012(3)", so the comma goes and the brackets stay.
    for (const auto& c : cases) {
        EXPECT_EQ(Entry({{L"Type", L"journal"}, {L"Year", L"2012"}, {L"Volume", c.volume}, {L"Issue", c.issue}}), c.entry)
            << c.volume << "/" << c.issue;
    }
    // ". " with its space is a separator: two with nothing between them are one, and a
    // trailing blank goes. In the legacy output it is plain text and never hidden.
    EXPECT_EQ(Entry({{L"Type", L"book"}, {L"Year", L"2012"}}), L"[1]2012.");
    // Both ". " items are written although Volume is empty between them, and the trailing blank is
    // kept.
    EXPECT_EQ(Entry({{L"Type", L"book"}, {L"Year", L"2012"}}, 1, true), L"[1]2012. . ");
}

TEST_F(Formatter, NormalisedLanguageAndTypeSelectListAndGroup) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } languages[] = {
        {L"2052", L"zh-CHS"}, {L"4100", L"zh-CHS"}, {L"1028", L"zh-CHS"}, {L"3076", L"zh-CHS"}, {L"5124", L"zh-CHS"},
        {L"1033", L"en"},     {L"1041", L"en"},     {L"zh-CHS", L"zh-CHS"}, {L"en", L"en"},      {L"", L""},
        {L"99999", L"en"},
    };
    // Names pass through unchanged, and so does the empty text; it is FormatReference that later
    // turns a missing language into "zh-CHS". A number the table does not know, such as 99999,
    // gives "en".
    for (const auto& l : languages) EXPECT_EQ(CLiteralDataHanding::NormalizeLanguage(l.in), l.out) << l.in;

    // The two lists are made unlike on purpose. "general" prints title and type in Chinese but the
    // title alone in English, so the text of an entry tells which list and group were used. The
    // English group is named in capitals to show that group names are matched ignoring case.
    Use(test::BaseStyleText() + ListText("zh-CHS", GroupText("general", {"Title", "'['", "Type", "']'"})) +
        ListText("en", GroupText("journal", {"Type", "~:", "Title"}) + GroupText("GENERAL", {"Title"})));
    LiteralFieldMap fields = {{L"Title", L"T"}, {L"Language", L"1033"}, {L"Type", L"Journal"}};
    CLiteralDataHanding f(&style);
    f.LoadNameSettings();
    std::wstring entry;
    ASSERT_EQ(f.FormatReference(fields, entry, 3), 1);
    // Number 3, the type code J found through "Journal" in mixed case, the literal colon and the
    // title. Only the English list has this group, so 1033 must have been normalised before the
    // list was chosen.
    EXPECT_EQ(entry, L"[3]J:T");
    EXPECT_EQ(fields[L"Language"], L"en");

    // A record with nothing but a title: the type falls back to "general" and the language to
    // "zh-CHS", and both are written into the caller's map, where the checks below read them.
    fields = {{L"Title", L"T"}};
    CLiteralDataHanding g(&style);
    entry.clear();
    ASSERT_EQ(g.FormatReference(fields, entry, 1), 1);
    EXPECT_EQ(entry, L"[1]T[Z]");
    EXPECT_EQ(fields[L"Type"], L"general");
    EXPECT_EQ(fields[L"Language"], L"zh-CHS");
    // The "general" group serves an English record of a type without a group of its own.
    EXPECT_EQ(Entry({{L"Title", L"T"}, {L"Language", L"en"}, {L"Type", L"book"}}), L"[1]T");
}

TEST_F(Formatter, OnlineMarkNeedsATypeAndALinkMember) {
    // The two groups differ in the Url member, which only the journal group has. "/OL" needs both
    // that member and a link in the record: the book below has a link but no member to print it,
    // and keeps a plain [M].
    Use(test::BaseStyleText() + ListText("zh-CHS", GroupText("journal", {"Title", "'['", "Type", "']'", "Url"}) +
                                                       GroupText("book", {"Title", "'['", "Type", "']'"})));
    EXPECT_EQ(Entry({{L"Type", L"journal"}, {L"Title", L"T"}, {L"Url", L"u"}}), L"[1]T[J/OL]u");
    EXPECT_EQ(Entry({{L"Type", L"journal"}, {L"Title", L"T"}}), L"[1]T[J]");
    EXPECT_EQ(Entry({{L"Type", L"book"}, {L"Title", L"T"}, {L"Url", L"u"}}), L"[1]T[M]");
}

TEST_F(Formatter, FieldRulesOfTheTable) {
    // The mark "|" is written even next to an empty field, so the entry shows the result of each
    // member in its own slot, the empty ones included.
    Use(test::BaseStyleText() +
        ListText("zh-CHS", GroupText("journal", {"!Volume", "'|'", "!Degree", "'|'", "Issue", "'|'", "field", "'|'",
                                                 "!issn", "'|'", "!ISSN", "'|'", "!Unknown", "'|'", "!Version"})));
    // Read slot by slot: the label for the volume, nothing for Degree (a journal has no label
    // there), 7 from "007", nothing for "field", nothing for "issn", the label for ISSN, nothing
    // for the unknown name, and 3版. Member names are thus case sensitive: "issn" gets no label,
    // "ISSN" does.
    EXPECT_EQ(Entry({{L"Type", L"journal"}, {L"Issue", L"007"}, {L"field", L""}, {L"issn", L""}, {L"Version", L"3"}}),
              L"[1]卷缺失||7|||ISSN缺失||3版");
    // Values that are not plain numbers stay as typed: "a3" is not reduced to 3, and the edition
    // 修订 gets no 版 added. Here "field" and "issn" are absent instead of empty, with the same
    // result.
    EXPECT_EQ(Entry({{L"Type", L"journal"}, {L"Issue", L"a3"}, {L"Version", L"修订"}}),
              L"[1]卷缺失||a3|||ISSN缺失||修订");
    // A member typed "field" in lower case is formatted and written, but is never hidden and
    // keeps the punctuation after it.
    Use(test::BaseStyleText() + ListText("zh-CHS", GroupText("book", {"?Year", "','", "Volume"})));
    // The year is missing and the comma still stands at the start of the entry. After an ordinary
    // member that leading separator would have gone.
    EXPECT_EQ(Entry({{L"Type", L"book"}, {L"Volume", L"5"}}), L"[1],5");
    EXPECT_EQ(Entry({{L"Type", L"book"}, {L"Year", L"2012"}, {L"Volume", L"5"}}), L"[1]2012,5");
}

TEST_F(Formatter, AuthorYearStylesAndTheLegacyAssembly) {
    // The list holds two layouts of the same type. The author-year group prints Authors, Year and
    // Title; the numbered order prints Title, Media and Year. The two assemblies below read
    // different ones, which is why the entries share so little.
    const std::string list =
        ListText("en", GroupText("journal", {"Authors", "'('", "Year", "')'", "'.'", "Title"}), kEnglishNames,
                 "template_order { " + GroupText("journal", {"Title", "'.'", "Media", "'.'", "Year"}) + " }",
                 "template_author_year");
    Use(test::BaseStyleText("RS_AUTHORS_PUBLISHING_YEAR") + list);
    const LiteralFieldMap record = {{L"Type", L"journal"}, {L"Language", L"en"}, {L"Authors", L"smith, john"},
                                    {L"Year", L"2010"},   {L"Title", L"Things"}, {L"Media", L"Nature"}};
    // Default: assembled by the group the fields were formatted by, without a number.
    EXPECT_EQ(Entry(record), L"Smith J(2010).Things");
    // Legacy: assembled by the numbered template; "Media" was never formatted and is hidden.
    EXPECT_EQ(Entry(record, 1, true), L"[1]Things.2010");
    // Without a number in the entry the index has no effect: 1, 0 and -7 give the same text.
    EXPECT_EQ(Entry(record, 0), L"Smith J(2010).Things");
    // In the legacy output index 0 still prints [1], but with a blank after the bracket that index
    // 1 does not have.
    EXPECT_EQ(Entry(record, 0, true), L"[1] Things.2010");
    EXPECT_EQ(Entry(record, -7), L"Smith J(2010).Things");
}

TEST_F(Formatter, PunctuationAroundEmptyFieldsAndBrackets) {
    // Each group sets up one situation: marks with blanks, a bracket pair with two fields inside,
    // texts tied to a field, points after a closing mark, a separator before a bracket, and blanks
    // at the start. In GroupText "<" ties a text to the field after it and ">" to the field before
    // it: "<pp. " appears only when PageScope has a value.
    Use(test::BaseStyleText() +
        ListText("zh-CHS",
                 GroupText("journal", {"Media", "', '", "Year", "', '", "Volume", "'('", "Issue", "')'", "': '",
                                       "PageScope", "'.'"}) +
                     GroupText("book", {"Title", "' ('", "Version", "', '", "<pp. ", "PageScope", "')'", "'.'"}) +
                     GroupText("report", {"'. '", "Title", "~//", "DutyPerson", ">. ", "Media", "<. ", "Url", "~."}) +
                     GroupText("general", {"Title", "'. '", "Media", "'.'"}) +
                     GroupText("patent", {"Title", "', '", "ISSN", "'['", "Type", "']'", "'. '", "Issue", "~."}) +
                     GroupText("eBulletin", {"Title", "'. '", "'['", "AccessedDate", "']'", "<. ", "Url", "~."}) +
                     GroupText("newspaper", {"Authors", "'.'", "' ('", "Year", "')'"})));
    const struct {
        LiteralFieldMap record;
        const wchar_t* entry;
    } cases[] = {
        // Marks with their blanks are classed as the bare marks.
        {{{L"Type", L"journal"}, {L"Media", L"M"}, {L"Year", L"2012"}, {L"Volume", L"5"}, {L"Issue", L"3"},
          {L"PageScope", L"1-9"}},
         L"[1]M, 2012, 5(3): 1-9."},
        {{{L"Type", L"journal"}, {L"Media", L"M"}, {L"Year", L"2012"}, {L"Issue", L"3"}, {L"PageScope", L"1-9"}},
         L"[1]M, 2012(3): 1-9."},
        {{{L"Type", L"journal"}, {L"Media", L"M"}, {L"Year", L"2012"}, {L"Volume", L"5"}, {L"Issue", L"3"}},
         L"[1]M, 2012, 5(3)."},
        // Of two separators with nothing between them the stronger stays.
        {{{L"Type", L"journal"}, {L"Media", L"M"}, {L"Year", L"2012"}}, L"[1]M, 2012."},
        {{{L"Type", L"journal"}, {L"Year", L"2012"}, {L"Volume", L"5"}}, L"[1]2012, 5."},
        // A bracket pair goes with its fields, and the separators inside with the field they part.
        {{{L"Type", L"book"}, {L"Title", L"T"}, {L"Version", L"2"}, {L"PageScope", L"1-9"}}, L"[1]T (2版, pp. 1-9)."},
        {{{L"Type", L"book"}, {L"Title", L"T"}, {L"Version", L"2"}}, L"[1]T (2版)."},
        {{{L"Type", L"book"}, {L"Title", L"T"}, {L"PageScope", L"1-9"}}, L"[1]T (pp. 1-9)."},
        {{{L"Type", L"book"}, {L"Title", L"T"}, {L"Version", L"1"}}, L"[1]T."},  // no first edition
        // Prefixes and suffixes follow their fields; a leading separator goes.
        {{{L"Type", L"report"}, {L"Title", L"T"}, {L"DutyPerson", L"D"}, {L"Media", L"M"}, {L"Url", L"u"}},
         L"[1]T//D. M. u."},
        {{{L"Type", L"report"}, {L"Title", L"T"}, {L"Media", L"M"}}, L"[1]T//M."},
        // Nothing written before a blank: the entry starts with what comes after it.
        {{{L"Type", L"newspaper"}, {L"Year", L"2001"}}, L"[1](2001)"},
        // A prefix that is a separator mark takes the place of the separator before it.
        {{{L"Type", L"eBulletin"}, {L"Title", L"T"}, {L"Url", L"u"}}, L"[1]T. u."},
        {{{L"Type", L"eBulletin"}, {L"Title", L"T"}, {L"AccessedDate", L"2020-1-2"}, {L"Url", L"u"}},
         L"[1]T. [2020-01-02]. u."},
        // No second point after a text ending in a point, question or exclamation mark.
        {{{L"Type", L"general"}, {L"Title", L"Why?"}, {L"Media", L"2nd ed."}}, L"[1]Why? 2nd ed."},
        {{{L"Type", L"general"}, {L"Title", L"A.B."}, {L"Media", L"Wow!"}}, L"[1]A.B. Wow!"},
        // A comma with nothing after it before "[" goes, and the closing point is not doubled.
        {{{L"Type", L"patent"}, {L"Title", L"T"}}, L"[1]T[P]."},
        {{{L"Type", L"patent"}, {L"Title", L"T"}, {L"ISSN", L"CN1"}, {L"Issue", L"2012-03-07"}},
         L"[1]T, CN1[P]. 2012-03-07."},
    };
    // The expected text is converted to UTF-8 for the message, so that a failing case can be told
    // from its neighbours in the table.
    for (const auto& c : cases) EXPECT_EQ(Entry(c.record), c.entry) << vemo::text::WideToUtf8(c.entry);
    // The legacy output keeps the older rules: ", " and ": " are plain text, prefixes and
    // suffixes are always written, points are doubled.
    EXPECT_EQ(Entry({{L"Type", L"journal"}, {L"Media", L"M"}, {L"Year", L"2012"}}, 1, true), L"[1]M, 2012, : .");
    // The leading ". ", the ". " tied to the missing DutyPerson and the one tied to the missing
    // Url are all written. The newer rules give "T//M." for the same record.
    EXPECT_EQ(Entry({{L"Type", L"report"}, {L"Title", L"T"}, {L"Media", L"M"}}, 1, true), L"[1]. T//. M. .");
    EXPECT_EQ(Entry({{L"Type", L"general"}, {L"Title", L"Why?"}, {L"Media", L"2nd ed."}}, 1, true),
              L"[1]Why?. 2nd ed..");
}

TEST_F(Formatter, LinksDatesAndEditors) {
    // Authors and editors have separate name forms. Editors put the given name first, so "smith,
    // john robert" becomes "J. R. Smith", and the suffix depends on their number: " (Ed.)" for
    // one, " (Eds.)" for more.
    const std::string names =
        "show_all_authors: true separator_author: \", \" separator_last_author: \", & \" author_all_limit: 0 "
        "author_party_limit: 0 author_replace: \"\" author_name { use_chinese: false only_family_name: false "
        "family_name_first: true name_separtor_name: true firstname_format: FNSF_CAP_POINT "
        "lastname_format: WSF_WORDS_FIRST_LETTER_CAP } editor_name { use_chinese: false only_family_name: false "
        "family_name_first: false name_separtor_name: false firstname_format: FNSF_CAP_POINT "
        "lastname_format: WSF_WORDS_FIRST_LETTER_CAP } editor_suffix: \" (Ed.)\" editors_suffix: \" (Eds.)\"";
    // Link, Dated, Editors and Thesis are not fields of the records but are worked out from them:
    // Link from DOI or Url, Dated from PrintDate or Year, Editors from DutyPerson, Thesis from
    // Degree. The list texts at the end supply the two thesis names and "n.d.".
    Use(test::BaseStyleText() +
        ListText("en",
                 GroupText("general", {"Link"}) + GroupText("eBulletin", {"Dated"}) +
                     GroupText("collection", {"'In '", "Editors", ">, ", "Media"}) + GroupText("degree", {"Thesis"}) +
                     GroupText("book", {"!Year", "'|'", "!Volume"}),
                 names,
                 "doctoral_thesis: \"Doctoral dissertation\" master_thesis: \"Master's thesis\" "
                 "ref_List_year { type: MIT_REPLACE_TEXT value: \"n.d.\" }"));
    // A DOI wins over a Url, and a "doi:" or resolver prefix, in either case of letters, is
    // removed first so that it is not doubled. A full PrintDate wins over Year, but one holding
    // just a year is used only when Year is absent: 2012 with Year 2011 gives 2011. Two editors
    // are joined by " & ", three take a comma before the last "&". A degree that is neither
    // doctoral nor master is printed as written.
    const struct {
        LiteralFieldMap record;
        const wchar_t* entry;
    } cases[] = {
        {{{L"DOI", L"10.1037/a1"}, {L"Url", L"http://u"}}, L"[1]https://doi.org/10.1037/a1"},
        {{{L"DOI", L" doi:10.1037/a1"}}, L"[1]https://doi.org/10.1037/a1"},
        {{{L"DOI", L"https://dx.doi.org/10.1037/a1"}}, L"[1]https://doi.org/10.1037/a1"},
        {{{L"DOI", L"HTTPS://DOI.ORG/10.1037/a1"}}, L"[1]https://doi.org/10.1037/a1"},
        {{{L"Url", L"http://u"}}, L"[1]http://u"},
        {{{L"Title", L"no link"}}, L"[1]"},
        {{{L"Type", L"eBulletin"}, {L"PrintDate", L"2012-3-7"}, {L"Year", L"2011"}}, L"[1]2012-03-07"},
        {{{L"Type", L"eBulletin"}, {L"PrintDate", L"2012"}, {L"Year", L"2011"}}, L"[1]2011"},
        {{{L"Type", L"eBulletin"}, {L"PrintDate", L"no date"}, {L"Year", L"2011"}}, L"[1]2011"},
        {{{L"Type", L"eBulletin"}, {L"PrintDate", L"1999"}}, L"[1]1999"},
        {{{L"Type", L"eBulletin"}}, L"[1]n.d."},
        // Only the year takes the list's text; other necessary fields their labels.
        {{{L"Type", L"book"}}, L"[1]n.d.|卷缺失"},
        {{{L"Type", L"collection"}, {L"DutyPerson", L"smith, john robert"}, {L"Media", L"B"}},
         L"[1]In J. R. Smith (Ed.), B"},
        {{{L"Type", L"collection"}, {L"DutyPerson", L"Smith, J.;Doe, Alice"}, {L"Media", L"B"}},
         L"[1]In J. Smith & A. Doe (Eds.), B"},
        {{{L"Type", L"collection"}, {L"DutyPerson", L"Smith, J.;Doe, Alice;Roe, R"}, {L"Media", L"B"}},
         L"[1]In J. Smith, A. Doe, & R. Roe (Eds.), B"},
        {{{L"Type", L"collection"}, {L"Media", L"B"}}, L"[1]In B"},
        {{{L"Type", L"degree"}, {L"Degree", L"PhD"}}, L"[1]Doctoral dissertation"},
        {{{L"Type", L"degree"}, {L"Degree", L"D"}}, L"[1]Doctoral dissertation"},
        {{{L"Type", L"degree"}, {L"Degree", L"硕士"}}, L"[1]Master's thesis"},
        {{{L"Type", L"degree"}, {L"Degree", L"Master of Arts"}}, L"[1]Master's thesis"},
        {{{L"Type", L"degree"}, {L"Degree", L"Habilitation"}}, L"[1]Habilitation"},
        {{{L"Type", L"degree"}}, L"[1]"},
    };
    for (const auto& c : cases) {
        // The table entry is const, so it is copied before the language is added. Each record
        // needs "en" because this style has no Chinese list.
        LiteralFieldMap record = c.record;
        record[L"Language"] = L"en";
        EXPECT_EQ(Entry(record), c.entry) << vemo::text::WideToUtf8(c.entry);
    }
}

TEST_F(Formatter, NoStyleOrNoGroupGivesNoEntry) {
    // Starts at -1, a value neither outcome is expected to return, so the checks for 0 prove that
    // Entry really stored the code.
    int result = -1;
    // Built directly because Entry passes the fixture's style, never a null pointer. Loading the
    // names and formatting must both cope without a style and report 0 with an empty entry.
    CLiteralDataHanding none(nullptr);
    none.LoadNameSettings();
    LiteralFieldMap fields;
    std::wstring entry;
    EXPECT_EQ(none.FormatReference(fields, entry, 1), 0);
    EXPECT_EQ(entry, L"");
    Use(test::BaseStyleText() + ListText("zh-CHS", GroupText("book", {"Title"})));
    // The list exists but has neither a "journal" nor a "general" group, so there is nothing to
    // fall back on.
    EXPECT_EQ(Entry({{L"Type", L"journal"}, {L"Title", L"T"}}, 1, false, &result), L"");
    EXPECT_EQ(result, 0);
    // A style with no reference lists at all is complete and gives no entry either.
    Use(test::BaseStyleText());
    EXPECT_EQ(Entry({{L"Title", L"T"}}, 1, false, &result), L"");
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace citeforge
