// The word-processor add-in's formatter, vocabulary and style-field codec from outside, through
// the real citeforge-cite program ("addin" verbs) with hand-built styles and the shipped one.

#include <gtest/gtest.h>
#include <json/json.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Code/CiteForge/tests/StyleFixture.h"
#include "tests/support/TestSupport.h"

namespace citeforge {
namespace {

namespace fs = std::filesystem;
using test::Cite;
using test::GroupText;
using test::ListText;

// Every occurrence is replaced, and the search goes on behind the inserted text, so a replacement
// that contains the searched text does not loop. `from` must not be empty, since an empty text is
// found at every position. Without a match the text comes back unchanged and unreported: a change
// of wording in the fixture would leave the tests with the unmodified style.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// The author_name block in protobuf text form, whose field names must be spelled as in the schema.
// With the defaults "Smith, John Ronald" becomes "Smith JR"; `comma` puts a comma between family
// name and initials, `onlyFamily` leaves the initials out.
std::string NameFormat(const std::string& first = "FNSF_FIRST_CAP", const std::string& last = "WSF_WORDS_FIRST_LETTER_CAP",
                       bool onlyFamily = false, bool comma = false, bool useChinese = false) {
    return std::string("author_name { use_chinese: ") + (useChinese ? "true" : "false") +
           " only_family_name: " + (onlyFamily ? "true" : "false") + " family_name_first: true name_separtor_name: " +
           (comma ? "true" : "false") + " firstname_format: " + first + " lastname_format: " + last + " }";
}

// Up to three authors are listed in full. A longer list is cut to `party` names followed by
// `replace`: with the defaults four authors give three names and ", 等". `last` stands before the
// final name of a list that is not cut.
std::string ListName(const std::string& nameFormat, const std::string& replace = ", 等", int party = 3,
                     const std::string& last = ", ") {
    return "show_all_authors: false separator_author: \", \" separator_last_author: \"" + last +
           "\" author_all_limit: 3 author_party_limit: " + std::to_string(party) + " author_replace: \"" + replace +
           "\" " + nameFormat;
}

// The common rule with the given page form and pinyin rule of reference lists.
std::string CommonRule(const std::string& pages = "PNSF_SHOW_FULL_PAGE", const std::string& separator = "-",
                       const std::string& pinyin = "FNSF_FIRST_CAP", const std::string& pinyinSeparator = "") {
    // The same full-name format serves the pinyin rules of citations and of reference lists; only
    // the rule of reference lists can get a separator of its own, and only when one is given.
    const std::string full = "full_name { use_chinese: false only_family_name: false family_name_first: true "
                             "name_separtor_name: false firstname_format: " + pinyin +
                             " lastname_format: WSF_WORDS_FIRST_LETTER_CAP }";
    // The spelling rules differ between fields on purpose, so that a test can tell which one was
    // used: titles get capital first letters, publishers become all capitals, and journals,
    // organisations and cities stay as they are.
    return "bilingual: false page_num_show_format: " + pages + " page_num_separator: \"" + separator +
           "\" journal_short_name: JSN_FULL journal_spell_rule: WSF_KEEPOLD title_spell_rule: WSF_WORDS_FIRST_LETTER_CAP "
           "organ_spell_rule: WSF_KEEPOLD publisher_spell_rule: WSF_ALL_LETTER_CAP city_spell_rule: WSF_KEEPOLD "
           "Citation_pinyin_rule { rule_work: true " + full + " } Reflist_pinyin_rule { rule_work: true " + full +
           (pinyinSeparator.empty() ? std::string() : " separator_exist_rule: true separate_string: \"" + pinyinSeparator + "\"") +
           " }";
}

// An in-text entry of a language.
std::string InText(const std::string& language, const std::string& missing, const std::string& value = "",
                   const std::string& nameFormat = NameFormat("FNSF_FIRST_CAP", "WSF_KEEPOLD", true)) {
    // Two authors are both shown, joined by " & ", and three or more shrink to the first and " et
    // al.". `missing` chooses what stands in for an absent author; `value` is the text shown by
    // MIT_REPLACE_TEXT.
    return "author_year_in_text { language: \"" + language + "\" citation_author { type: " + missing + " value: \"" +
           value + "\" } citation_name { separator_author_year: \", \" citation_name { show_all_authors: false "
           "separator_author: \", \" separator_last_author: \" & \" author_all_limit: 2 author_party_limit: 1 "
           "author_replace: \" et al.\" " + nameFormat + " } } }\n";
}

// A fixture object is made for each test, so every test has its own folder and counter. The
// helpers are public because Assemble, a free function further down, calls them too.
class AddinCli : public ::testing::Test {
protected:
    // A style file made from text form by citeforge-cite style-make.
public:
    std::string Style(const std::string& text) {
        // The counter is shared with File(), so no two files of one test ever get the same name.
        const std::string name = "style" + std::to_string(++count);
        vemo::test::WriteFile(dir.path() / (name + ".txt"), text);
        const std::string path = (dir.path() / (name + ".els")).string();
        const auto made = Cite({"style-make", (dir.path() / (name + ".txt")).string(), path});
        // A failed conversion is recorded but does not end the test: the path is returned anyway,
        // and the calls using it then fail as well.
        EXPECT_EQ(made.status, 0) << made.err;
        return path;
    }
    // The program takes its input as file paths, so records, field sets and raw bytes all pass
    // through here.
    std::string File(const std::string& content) {
        const fs::path p = dir.path() / ("input" + std::to_string(++count));
        vemo::test::WriteFile(p, content);
        return p.string();
    }
    // The arguments are taken by value, because the verb "addin" is put in front of them.
    test::CiteRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), "addin");
        return Cite(args);
    }
    // The fields of one record line ("fields" verb), as JSON.
    Json::Value Fields(const std::string& style, const std::string& record) {
        // An empty style path is allowed and makes the program use the shipped style, which one of
        // the tests below relies on.
        const auto run = Run({"fields", "--style", style, "--records", File(record + "\n")});
        EXPECT_EQ(run.status, 0) << run.err;
        Json::Value v;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        // Should parsing fail, the value stays without members, and the callers' comparisons fail
        // next to this message.
        EXPECT_TRUE(reader->parse(run.out.data(), run.out.data() + run.out.size(), &v, &errors)) << run.out;
        return v;
    }
    vemo::test::TempDir dir{"addin"};
    int count = 0;
};

// ---- author-year citations --------------------------------------------------------------

TEST_F(AddinCli, AuthorYearCitations) {
    // Two settings of the base style are changed. "; " between entries can be told from the commas
    // inside them, and the default language "ja" has no in-text entry, so a record in an unlisted
    // language finds no rule at all.
    const std::string text =
        Replace(Replace(test::BaseStyleText("RS_AUTHORS_PUBLISHING_YEAR"), "format_separator: \",\"",
                        "format_separator: \"; \""),
                "default_language: \"zh-CHS\"", "default_language: \"ja\"") +
        ListText("zh-CHS", GroupText("general", {"Title"})) +
        InText("en", "MIT_FULL_TITLE_REPLACE") + InText("zh-CHS", "MIT_ABBR_TITLE_REPLACE") +
        InText("es", "MIT_ABBR_TITLE_REPLACE") + InText("fr", "MIT_OMIT") + InText("de", "MIT_REPLACE_TEXT", "Anon");
    const std::string style = Style(text);
    // Texts are pasted into the JSON without escaping, so they must hold neither quotes nor
    // backslashes.
    auto line = [](const std::string& id, const std::string& authors, const std::string& year,
                   const std::string& language, const std::string& title = "T") {
        return R"({"id":")" + id + R"(","Authors":")" + authors + R"(","Year":")" + year + R"(","Title":")" + title +
               R"(","Language":")" + language + "\"}\n";
    };
    std::string many;
    // The ids are padded, L00 to L27, because letters are given in the order of the id texts;
    // unpadded, L10 would come before L2 and the list would no longer follow the loop.
    for (int i = 0; i < 28; ++i) many += line("L" + std::string(i < 10 ? "0" : "") + std::to_string(i), "Ng, A", "2001", "en");
    // John and Jane Smith both print as "Smith", so their equal years need letters, and id 1 gets
    // the "a" although it is the second line. The capital Z sorts before the small d of "de
    // Vries", and 张 after both. The abbreviated title keeps four words, "the effect of light", or
    // four Chinese characters, 肾脏研究, after dropping leading blanks.
    const struct {
        std::string records;
        std::string citation;
    } cases[] = {
        // Entries by the code-unit order of the author texts, letters by literal id.
        {line("3", "Smith, John", "2001", "en") + line("1", "Smith, Jane", "2001", "en") + line("2", "Brown, Bob", "1999", "en"),
         "(Brown, 1999; Smith, 2001a, 2001b)"},
        {line("1", "Zhang, San", "2002", "en") + line("2", "de Vries, Anna", "2003", "en") + line("3", "张三", "2004", "zh-CHS") +
             line("4", "Smith, John", "2001", "en"),
         "(Smith, 2001; Zhang, 2002; de Vries, 2003; 张三, 2004)"},
        {line("a", "Smith, J", "2001", "en") + line("b", "Smith, J", "1999", "en"), "(Smith, 1999, 2001)"},
        // 27 and 28 literals of one author and year run on with two letters.
        {many, "(Ng, 2001a, 2001b, 2001c, 2001d, 2001e, 2001f, 2001g, 2001h, 2001i, 2001j, 2001k, 2001l, 2001m, "
               "2001n, 2001o, 2001p, 2001q, 2001r, 2001s, 2001t, 2001u, 2001v, 2001w, 2001x, 2001y, 2001z, 2001aa, 2001ab)"},
        // Author limits of the citation's list rule.
        {line("1", "Smith, J;Jones, K", "2001", "en"), "(Smith & Jones, 2001)"},
        {line("1", "Smith, J;Jones, K;Lee, M", "2001", "en"), "(Smith et al., 2001)"},
        // A missing author by the entry's rule; ";;" is an empty author part without it.
        {line("1", "", "2001", "en", "A Study of Kidneys"), "(A Study of Kidneys, 2001)"},
        {line("1", "", "2001", "zh-CHS", "肾脏研究进展综述"), "(肾脏研究, 2001)"},
        {line("1", "", "2001", "es", "  the effect of light on growth  "), "(the effect of light, 2001)"},
        {line("1", "", "2001", "fr"), "(, 2001)"},
        {line("1", "", "2001", "de"), "(Anon, 2001)"},
        {line("1", ";;", "2001", "de"), "(, 2001)"},
        // No in-text entry for the language (nor for the default): raw authors and ",".
        {line("1", "Ivanov, Ivan;Petrov", "2001", "ru"), "(Ivanov, Ivan;Petrov,2001)"},
        {"", "()"},
    };
    for (const auto& c : cases) {
        // All records of a case go into one call, since order, merging of years and letters depend
        // on the whole citation. A call without records still succeeds and prints the empty
        // brackets.
        const auto run = Run({"cite", "--style", style, "--records", File(c.records)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.citation + "\n") << c.records;
    }
}

TEST_F(AddinCli, CitationOfFiftyLiteralsAndBadLines) {
    const std::string style =
        Style(Replace(test::BaseStyleText("RS_AUTHORS_PUBLISHING_YEAR"), "format_separator: \",\"",
                      "format_separator: \"; \"") +
              ListText("zh-CHS", GroupText("general", {"Title"})) + InText("en", "MIT_OMIT"));
    std::string records = "not json\n";
    // i % 5 spreads the records over five authors, ten each, all of the year 2000. Every author
    // therefore runs from 2000a to 2000j, and A1 starts again at "a". Ids from 100 on are equally
    // long, so their text order is the order of the loop.
    for (int i = 0; i < 50; ++i)
        records += R"({"id":")" + std::to_string(100 + i) + R"(","Authors":"A)" + std::to_string(i % 5) +
                   R"(, B","Year":"2000","Language":"en"})" "\n";
    records += R"({"Authors":"No, Id","Year":"1"})" "\n";
    const auto run = Run({"cite", "--style", style, "--records", File(records)});
    // Status 2 reports the refused lines, but the citation of the good ones is printed all the
    // same.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 1: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 52: "), std::string::npos) << run.err;
    // rfind with position 0 can only match at the start, so this is a test for a prefix.
    EXPECT_EQ(run.out.rfind("(A0, 2000a, 2000b, ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("2000j; A1, 2000a"), std::string::npos) << run.out;
}

// ---- names --------------------------------------------------------------------------------

TEST_F(AddinCli, NamesInReferenceLists) {
    // Authors and AuthorEnglish stand in one group because they follow different rules: Authors
    // the name rule of a list, AuthorEnglish the pinyin rule.
    const std::string group = GroupText("general", {"Authors", "'.'", "AuthorEnglish"});
    // The English and the Chinese list print the same group and differ only in their name rule, so
    // a wrong choice of list shows in the form of the names.
    auto style = [&](const std::string& enNames, const std::string& zhNames, const std::string& pinyin = "FNSF_FIRST_CAP",
                     const std::string& pinyinSeparator = "") {
        return Style(test::BaseStyleText("RS_NUMERIC_REFERENCES_METHOD", CommonRule("PNSF_SHOW_FULL_PAGE", "-", pinyin,
                                                                                    pinyinSeparator)) +
                     ListText("zh-CHS", group, zhNames) + ListText("en", group, enNames));
    };
    // English names get " & " before the last one and ", et al." after a cut. The Chinese rule
    // sets use_chinese, which prints 张三 as "张 三".
    const std::string plain = style(ListName(NameFormat(), ", et al.", 3, " & "), ListName(NameFormat("FNSF_FIRST_CAP",
                                                                                   "WSF_WORDS_FIRST_LETTER_CAP", false, false, true)));
    const std::string points = style(ListName(NameFormat("FNSF_CAP_POINT", "WSF_WORDS_FIRST_LETTER_CAP", false, true)),
                                     ListName(NameFormat()));
    // English initials are set apart by blanks, "SMITH J R", while the pinyin rule joins them with
    // its separator: "Zhang, San Feng" becomes "Zhang S-F".
    const std::string spaced = style(ListName(NameFormat("FNSF_CAP_SPACE", "WSF_ALL_LETTER_CAP")), ListName(NameFormat()),
                                     "FNSF_CAP_SPACE", "-");
    // Two names are joined by " & ", but four are cut to three and the replacement, without the
    // ampersand. Blanks around names and empty names between semicolons vanish. 欧阳修 is not split,
    // unlike the names of two characters.
    const struct {
        const std::string& style;
        const char* language;
        const char* authors;
        const char* expected;
    } cases[] = {
        {plain, "en", "Smith, John Ronald", "Smith JR"},
        {plain, "en", "Aristotle", "Aristotle"},
        {plain, "en", "Smith, John;Doe, Alice", "Smith J & Doe A"},
        {plain, "en", "a, b;c, d;e, f;g, h", "A B, C D, E F, et al."},
        {plain, "en", " smith , john ;;", "Smith J"},
        {plain, "zh-CHS", "张三;欧阳修;王五;赵六", "张 三, 欧阳修, 王 五, 等"},
        {plain, "en", "张三", "张 三"},  // the "zh-CHS" entry's rule, whatever the language
        // Family and given name joined by a comma and a space, initials with points spaced.
        {points, "en", "smith,  john;doe, jane ann", "Smith, J., Doe, J. A"},
        {spaced, "en", "Smith, John Ronald;Doe, Jane", "SMITH J R, DOE J"},
        // Pinyin names of Chinese records: the pinyin rule with its separator.
        {spaced, "zh-CHS", "Zhang, San Feng", "Zhang S-F"},
        {plain, "zh-CHS", "Zhang, San Feng", "Zhang SF"},
    };
    for (const auto& c : cases) {
        // Language and authors are pasted in unescaped, so the table may hold neither quotes nor
        // backslashes.
        const Json::Value v = Fields(c.style, std::string(R"({"Language":")") + c.language + R"(","Authors":")" +
                                                  c.authors + "\"}");
        EXPECT_EQ(v["fields"]["Authors"].asString(), c.expected) << c.authors;
    }
    // AuthorEnglish: the pinyin cleanup rule (spaces after the initials go).
    const Json::Value v = Fields(spaced, R"({"Language":"zh-CHS","AuthorEnglish":"Zhang, San Feng;Li, Si"})");
    // The separator "-" applies to each name of the list; Li, Si has a single initial and shows
    // none.
    EXPECT_EQ(v["fields"]["AuthorEnglish"].asString(), "Zhang S-F, Li S");
}

// ---- fields -------------------------------------------------------------------------------

const char* const kKeys[] = {"DOI", "Title", "Authors", "Press", "Type", "PrintDate", "Url", "Year", "Issue",
                             "PageScope", "Volume", "City", "School", "Degree", "DutyPerson", "MediaEn",
                             "PublisherAddressEn", "PublisherEn", "ConferenceForeignTitle", "Media", "ISSN",
                             "Country", "Version", "Prints", "Place", "AuthorEnglish", "CountryEn", "VersionEn",
                             "MediaAddressEn", "DegreeType", "Department", "ApplicationNum", "PublicationDate",
                             "InternationalClassification", "DutyPersonEn", "ModifiedDate", "AccessedDate"};

// Every key required, in groups of the given types; "report" has no Url member.
std::string AllKeyGroups() {
    // Each type gets the same members, so a difference between two results comes from the type
    // alone.
    std::string groups;
    for (const char* type : {"journal", "conference", "patent", "degree", "software", "general", "book", "eBulletin"}) {
        std::vector<std::string> items;
        // The "!" makes a member required. A required field without a value prints its missing
        // text, such as 卷缺失 for the volume of a journal.
        for (const char* k : kKeys) items.push_back(std::string("!") + k);
        // "issn" differs from the key "ISSN" only in case. It must not be taken for that key, and
        // neither it nor "Unknown" has a missing text, so both stay empty.
        items.push_back("issn");
        items.push_back("Unknown");
        groups += GroupText(type, items);
    }
    std::vector<std::string> report;
    for (const char* k : kKeys) {
        // Without a Url member the type code of a report must stay "R", even when the record
        // itself has an address.
        if (std::string(k) != "Url") report.push_back(std::string("!") + k);
    }
    return groups + GroupText("report", report);
}

TEST_F(AddinCli, FieldRulesOverTheKeys) {
    const std::string base = test::BaseStyleText("RS_NUMERIC_REFERENCES_METHOD", CommonRule());
    // The edition form is changed so that "2" prints as 第2版; the English list below also gets the
    // date form with the month first, "January 05 2010".
    const std::string zh = Replace(ListText("zh-CHS", AllKeyGroups()), "EF_CHINRESE_EDITION", "EF_CHINESE_FULL_EDITION");
    const std::string en = Replace(Replace(ListText("en", AllKeyGroups()), "EF_CHINRESE_EDITION", "EF_CHINESE_FULL_EDITION"),
                                   "DFH_YEAR_MONTH_DAY", "DFH_MONTH_DAY_YEAR");
    const std::string style = Style(base + zh + en);
    // This date form drops leading zeros: 2010/01/05 prints as 2010-1-5, where the other style
    // gives 2010-01-05.
    const std::string signStyle = Style(base + Replace(zh, "DFH_YEAR_MONTH_DAY", "DFH_YEAR_SIGNMONTH_SIGNDAY"));
    // The Issue slot changes its meaning with the type: an issue for journals, a place for
    // conferences, a date for patents and nothing for theses. Pages are split at "+" and put in
    // order, with an absent number read as 0, so "5-" becomes "0-5". Ordinals look at the last two
    // digits: 21 gives "21st", but 113 gives "113th". One row uses R"x( because its text holds a
    // bracket followed by a quote, which would end a plain raw string.
    const struct {
        const std::string& style;
        const char* record;  // JSON members after "{"
        const char* key;
        const char* expected;
    } cases[] = {
        // Missing-field texts by type and slot.
        {style, R"("Type":"journal")", "Volume", "卷缺失"},
        {style, R"("Type":"journal")", "Issue", "期缺失"},
        {style, R"("Type":"conference")", "Issue", "会议地点缺失"},
        {style, R"("Type":"patent")", "Issue", "公告日期缺失"},
        {style, R"("Type":"degree")", "Issue", ""},
        {style, R"("Type":"software")", "Volume", ""},
        {style, R"("Type":"journal")", "Title", "标题缺失"},
        {style, R"("Type":"journal")", "AccessedDate", "引用日期缺失"},
        {style, R"("Type":"journal")", "issn", ""},
        {style, R"("Type":"journal")", "ISSN", "ISSN缺失"},
        {style, R"("Type":"journal","Unknown":"kept as is")", "Unknown", "kept as is"},
        {style, R"("Type":"journal")", "Unknown", ""},
        // Missing-item texts (the list replaces authors and places, omits publishers).
        {style, R"("Type":"journal")", "Authors", "佚名"},
        {style, R"("Type":"journal")", "Place", "出版地不详"},
        {style, R"("Type":"journal")", "Press", ""},
        // Type codes and "/OL".
        {style, R"("Type":"journal","Url":"http://a")", "Type", "J/OL"},
        {style, R"("Type":"journal")", "Type", "J"},
        {style, R"("Type":"report","Url":"http://a")", "Type", "R"},
        {style, R"("Type":"eBulletin","Url":"http://a")", "Type", "EB/OL"},
        {style, R"("Type":"thesis")", "Type", "Z"},
        // Issues: digits lose their zeros, other texts stay; patents take a date.
        {style, R"("Type":"journal","Issue":"05")", "Issue", "5"},
        {style, R"("Type":"journal","Issue":" 007 ")", "Issue", "7"},
        {style, R"("Type":"journal","Issue":"12-13")", "Issue", "12-13"},
        {style, R"x("Type":"journal","Issue":"3(Suppl)")x", "Issue", "3(Suppl)"},
        {style, R"("Type":"journal","Issue":"Suppl. 2")", "Issue", "Suppl. 2"},
        {style, R"("Type":"patent","Issue":"2012/3/7")", "Issue", "2012-03-07"},
        // Pages.
        {style, R"("Type":"journal","PageScope":"15-12+30")", "PageScope", "12-15, 30"},
        {style, R"("Type":"journal","PageScope":"12--15")", "PageScope", "-15-12"},
        {style, R"("Type":"journal","PageScope":"5-")", "PageScope", "0-5"},
        {style, R"("Type":"journal","PageScope":"+")", "PageScope", "0"},
        // Dates in the three forms; one the parser refuses is missing.
        {style, R"("Type":"journal","PrintDate":"2010-1-5")", "PrintDate", "2010-01-05"},
        {style, R"("Type":"journal","PrintDate":"1/5/2010")", "PrintDate", "2010-01-05"},
        {signStyle, R"("Type":"journal","PrintDate":"2010/01/05")", "PrintDate", "2010-1-5"},
        {style, R"("Type":"journal","Language":"en","PrintDate":"2010-01-05")", "PrintDate", "January 05 2010"},
        {style, R"("Type":"journal","PrintDate":"2010 spring")", "PrintDate", "发表时间缺失"},
        {style, R"("Type":"journal","PrintDate":"10000-01-01")", "PrintDate", "发表时间缺失"},
        {style, R"("Type":"patent","PublicationDate":"2011-02-03")", "PublicationDate", "2011-02-03"},
        // Editions and ordinals.
        {style, R"("Type":"book","Version":"2")", "Version", "第2版"},
        {style, R"("Type":"book","VersionEn":"2")", "VersionEn", "2nd ed."},
        {style, R"("Type":"book","VersionEn":"12")", "VersionEn", "12th ed."},
        {style, R"("Type":"book","VersionEn":"113")", "VersionEn", "113th ed."},
        {style, R"("Type":"book","VersionEn":"21")", "VersionEn", "21st ed."},
        {style, R"("Type":"book","Version":"second")", "Version", "second"},
        // Spelling rules: English titles and publishers, Media of six types, the *En keys always.
        {style, R"("Type":"book","Language":"en","Title":"a study OF the  KIDNEY")", "Title", "A Study of the Kidney"},
        {style, R"("Type":"book","Title":"a study OF the  KIDNEY")", "Title", "a study OF the  KIDNEY"},
        {style, R"("Type":"book","Language":"en","Press":"wiley")", "Press", "WILEY"},
        {style, R"("Type":"book","PublisherEn":"wiley")", "PublisherEn", "WILEY"},
        {style, R"("Type":"book","ConferenceForeignTitle":"of mice")", "ConferenceForeignTitle", "Of Mice"},
        {style, R"("Type":"book","Language":"en","Title":"   ")", "Title", "标题缺失"},
        // BibTeX titles: braces and TeX are not printed, braces keep their letters' case.
        {style, R"("Type":"book","Language":"en","Title":"the {VLSI} design of {F}rench {$O(n \\log n / \\! \\log\\log n)$} codes")",
         "Title", "The VLSI Design of French O(n log n / loglog n) Codes"},
        {style, R"("Type":"book","Title":"{DNA} in {\\em vivo}")", "Title", "DNA in vivo"},
        // Made-up keys are no DOIs; article numbers are pages; a year-only date has no day.
        {style, R"("Type":"journal","DOI":"25379018A44945CE288B6DBBC6A4FB0D")", "DOI", "DOI缺失"},
        {style, R"("Type":"journal","DOI":"https://doi.org/10.1000/x1")", "DOI", "10.1000/x1"},
        {style, R"("Type":"journal","PageScope":"e0815")", "PageScope", "e0815"},
        {style, R"("Type":"journal","PrintDate":"2014//")", "PrintDate", "2014"},
    };
    for (const auto& c : cases) {
        const Json::Value v = Fields(c.style, std::string("{") + c.record + "}");
        // An absent key also reads as empty text, so a row that expects "" does not prove that the
        // entry exists; the size check after the loop does.
        EXPECT_EQ(v["fields"][c.key].asString(), c.expected) << c.record << " " << c.key;
        // Missing or unreadable fields are no failure: the result stays 1, and the replacement
        // text stands in the entry.
        EXPECT_EQ(v["result"].asInt(), 1);
    }
    // Every "Field" member of the group has an entry; the record gets its type and language.
    const Json::Value v = Fields(style, R"({"Language":"1028"})");
    EXPECT_EQ(v["fields"].size(), 39u) << v;  // the "general" group: 37 keys, "issn", "Unknown"
    // The record has no type and the locale number 1028. Both are filled in by the formatter,
    // which gives back the type and language it used to choose list and group.
    EXPECT_EQ(v["record"]["Type"].asString(), "general");
    EXPECT_EQ(v["record"]["Language"].asString(), "zh-CHS");
}

TEST_F(AddinCli, PagesByForm) {
    // Only the page form and the separator vary; the other settings are the defaults of
    // CommonRule.
    auto style = [&](const std::string& form, const std::string& separator) {
        return Style(test::BaseStyleText("RS_NUMERIC_REFERENCES_METHOD", CommonRule(form, separator)) +
                     ListText("zh-CHS", GroupText("general", {"PageScope"})));
    };
    const std::string first = style("PNSF_SHOW_FIRST_PAGE", "-");
    // An empty separator does not run the numbers together: the ends of a range are then set apart
    // by a blank, as in "12 15".
    const std::string full = style("PNSF_SHOW_FULL_PAGE", "");
    const std::string abbr = style("PNSF_SHOW_PAGE_ABBREVIATE", "–");
    // Pages in falling order, 10000 down to 1 and without a "+" at the end, make the formatter
    // sort all of them.
    std::string tenThousand;
    for (int i = 10000; i > 0; --i) tenThousand += std::to_string(i) + (i > 1 ? "+" : "");
    // The first-page form picks the lowest page after sorting, 45 from "100-102+45". Of two ranges
    // with the same start only the first is printed. The short form drops the leading digits both
    // ends share, 123-133 to "123–33", but only when the ends are equally long, so 98-102 stays
    // whole. Equal ends leave nothing after the dash.
    const struct {
        const std::string& style;
        std::string pages;
        std::string expected;
    } cases[] = {
        {first, "100-102+45", "45"},
        {full, "15-12+30", "12 15, 30"},
        {full, "12-15+12-20", "12 15"},
        {full, "-5", "0 5"},
        {abbr, "123-125", "123–5"},
        {abbr, "123-133", "123–33"},
        {abbr, "98-102", "98–102"},
        {abbr, "45-45", "45–"},
        {abbr, "7+1-3", "1–3, 7"},
        {first, tenThousand, "1"},
    };
    for (const auto& c : cases) {
        const Json::Value v = Fields(c.style, R"({"PageScope":")" + c.pages + "\"}");
        // The page text of one case is tens of thousands of characters long, so a failure message
        // shows only its first 40.
        EXPECT_EQ(v["fields"]["PageScope"].asString(), c.expected) << c.pages.substr(0, 40);
    }
    const Json::Value v = Fields(full, R"({"PageScope":")" + tenThousand + "\"}");
    // "1, 2, 3" proves a sort by number; sorted as text, 10 would follow 1.
    EXPECT_EQ(v["fields"]["PageScope"].asString().rfind("1, 2, 3, ", 0), 0u);
}

// ---- languages ----------------------------------------------------------------------------

TEST_F(AddinCli, LanguagesSelectTheirList) {
    const std::string groups = GroupText("general", {"!Authors"});
    // The two lists name a missing author differently, 佚名 and Anon, so an empty Authors field
    // reveals which list was used.
    const std::string style = Style(
        test::BaseStyleText() + ListText("zh-CHS", groups) +
        Replace(ListText("en", groups, ListName(NameFormat("FNSF_CAP_POINT", "WSF_KEEPOLD"))), "佚名", "Anon"));
    // "EN" is chosen for English records, but its name rule is not taken (only "en" is).
    const std::string upper = Style(test::BaseStyleText() + ListText("zh-CHS", groups) +
                                    Replace(ListText("EN", groups, ListName(NameFormat("FNSF_CAP_POINT"))), "佚名", "Anon"));
    // A style with a Chinese list only, and no default language.
    const std::string noDefault = Style(Replace(test::BaseStyleText(), "default_language: \"zh-CHS\"",
                                                "default_language: \"ja\"") + ListText("zh-CHS", groups));
    // 2052 and 1028 are Chinese locales and lead to "zh-CHS". 1033 is English, and 1041, a
    // Japanese one, goes to "en" as well: what is not Chinese is treated as English here. An empty
    // language counts as Chinese.
    const struct {
        const std::string& style;
        const char* language;
        const char* authors;
        const char* missingOrName;
        const char* normalised;
    } cases[] = {
        {style, "2052", "", "佚名", "zh-CHS"}, {style, "1028", "", "佚名", "zh-CHS"},
        {style, "1033", "", "Anon", "en"},     {style, "1041", "", "Anon", "en"},
        {style, "en", "Smith, John", "Smith J", "en"},
        {style, "EN", "", "Anon", "en"},  // read as a locale number (0, the user's default)
        {style, "", "", "佚名", "zh-CHS"},
        {upper, "en", "", "Anon", "en"},
        {upper, "en", "Smith, John", "Smith J", "en"},
        {noDefault, "en", "", "", "en"},
    };
    for (const auto& c : cases) {
        const Json::Value v = Fields(c.style, std::string(R"({"Language":")") + c.language + R"(","Authors":")" +
                                                  c.authors + "\"}");
        // The normalised language is reported even when the style has no list for it, as in the
        // last row.
        EXPECT_EQ(v["record"]["Language"].asString(), c.normalised) << c.language;
        // get() supplies "" when the key is absent. That happens in the last row, where neither
        // the record's language nor the default has a list and no field is formatted.
        EXPECT_EQ(v["fields"].get("Authors", "").asString(), c.missingOrName) << c.language << " " << c.authors;
    }
}

// ---- member selection -----------------------------------------------------------------------

TEST_F(AddinCli, MemberSelection) {
    // `shown` has one digit for each member in order, 1 for printed and 0 for hidden. In the first
    // row City is empty: it goes together with the ":" before it, while the "," after it stays to
    // part Press from Year. In the second row Type is empty and takes both of its brackets along.
    const struct {
        std::vector<std::string> members;
        const char* fields;
        const char* shown;
    } cases[] = {
        {{"Authors", "'.'", "Title", "'['", "Type", "']'", "'.'", "Press", "':'", "City", "','", "Year", "'.'"},
         R"({"Authors":"A","Title":"T","Type":"J","Press":"P","Year":"2001"})", "1111111100111"},
        {{"Authors", "'.'", "Title", "'['", "Type", "']'", "'.'", "Press", "':'", "City", "','", "Year", "'.'"},
         R"({"Authors":"A","Title":"T","Press":"P","City":"C","Year":"2001"})", "1110001111111"},
        // The first field empty: the stop after it goes with it (no entry starts with ". ").
        {{"Authors", "'.'", "Title"}, R"({"Title":"T"})", "001"},
        // Two empty fields with "," between and "." after: one stop stays between the fields.
        {{"Title", "'.'", "Media", "','", "Year", "'.'", "Url"}, R"({"Title":"T","Url":"u"})", "1000011"},
        // An empty field between a field and its pages: the comma before the pages stays.
        {{"Media", "', '", "Volume", "', '", "PageScope"}, R"({"Media":"N","PageScope":"e0815"})", "10011"},
        // Brackets around empty and non-empty fields.
        {{"Title", "'('", "Issue", "')'"}, R"({"Title":"T"})", "1000"},
        {{"Title", "'('", "Issue", "')'"}, R"({"Title":"T","Issue":"3"})", "1111"},
        // Spaced marks are marks; full-width ones are never hidden; "field" is another member.
        {{"Title", "'. '", "Media", "': '", "Press"}, R"({"Title":"T"})", "11000"},
        {{"Title", "'，'", "Media", "'，'"}, R"({"Title":"T"})", "1101"},
        {{"Title", "':'", "?Media"}, R"({"Title":"T"})", "111"},
        // The comma before "(": hidden when nothing between them is shown.
        {{"Year", "','", "Volume", "'('", "Issue", "')'"}, R"({"Year":"1","Issue":"2"})", "100111"},
        {{"Year", "','", "Volume", "'('", "Issue", "')'"}, R"({"Year":"1","Volume":"5","Issue":"2"})", "111111"},
        {{"Year", "','", "'('", "Issue", "')'"}, R"({"Year":"1","Issue":"2"})", "10111"},
        {{"Year", "','", "~x", "'('", "Issue", "')'"}, R"({"Year":"1","Issue":"2"})", "111111"},
        // A prefix and a suffix follow their fields.
        {{"Title", "<. ", "Url", ">]"}, R"({"Title":"T"})", "1000"},
        {{"Title", "<. ", "Url", ">]"}, R"({"Title":"T","Url":"u"})", "1111"},
    };
    std::string groups;
    // Each case becomes a group of its own type, g0, g1 and so on, so one style file serves them
    // all.
    for (size_t i = 0; i < std::size(cases); ++i) groups += GroupText("g" + std::to_string(i), cases[i].members);
    const std::string style = Style(test::BaseStyleText() + ListText("zh-CHS", groups));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto run = Run({"members", "--style", style, "--type", "g" + std::to_string(i), "--fields",
                                File(cases[i].fields)});
        ASSERT_EQ(run.status, 0) << run.err;
        std::string shown;
        // The first character of each line is its flag. The step to the next line relies on a line
        // break at the end of every line, the last included: npos + 1 is 0 and would start the
        // walk again.
        for (size_t p = 0; p < run.out.size(); p = run.out.find('\n', p) + 1) shown += run.out[p];
        EXPECT_EQ(shown, cases[i].shown) << "case " << i << "\n" << run.out;
    }
    // The style has neither a group for this type nor a "general" one to fall back on, so the call
    // reports status 1.
    const auto run = Run({"members", "--style", style, "--type", "nothing", "--fields", File("{}")});
    EXPECT_EQ(run.status, 1);
}

// ---- numbered text and the shipped style ----------------------------------------------------

TEST_F(AddinCli, NumberedTextAndNoList) {
    const std::string style = Style(test::BaseStyleText() + ListText("zh-CHS", GroupText("general", {"Title", "'.'"})));
    const std::string record = File(R"({"Title":"题名"})" "\n");
    // Without a number the entry begins with "[1]" and a blank. A given number is printed without
    // the blank, and a negative one counts as not given.
    EXPECT_EQ(Run({"text", "--style", style, "--records", record}).out, "[1] 题名.\n");
    EXPECT_EQ(Run({"text", "--style", style, "--records", record, "--number", "12"}).out, "[12]题名.\n");
    EXPECT_EQ(Run({"text", "--style", style, "--records", record, "--number", "-3"}).out, "[1] 题名.\n");
    // The record is English, the style has a Chinese list only, and its default language has none
    // either. Status 1 comes with an empty line, so the output still has one line for the record.
    const std::string noDefault = Style(Replace(test::BaseStyleText(), "default_language: \"zh-CHS\"",
                                                "default_language: \"ja\"") + ListText("zh-CHS", GroupText("general", {"Title"})));
    const auto run = Run({"text", "--style", noDefault, "--records", File(R"({"Title":"T","Language":"1033"})" "\n")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "\n");
    // A style without any reference list: no entry, empty fields.
    const std::string bare = Style(test::BaseStyleText());
    EXPECT_EQ(Run({"text", "--style", bare, "--records", record}).status, 1);
    const Json::Value v = Fields(bare, R"({"Title":"T"})");
    // Without a list the field call yields no entries but still answers 1, unlike the text call
    // above, which fails with status 1.
    EXPECT_EQ(v["fields"].size(), 0u);
    EXPECT_EQ(v["result"].asInt(), 1);
    // Bad lines are reported by number; the others are formatted.
    const auto mixed = Run({"text", "--style", style, "--records",
                              File(R"({"Title":"一"})" "\n[1,2]\n{\"Title\":\n" R"({"Title":"二","Odd":{"x":1}})" "\n"
                                   R"({"Title":"三"})" "\n")});
    EXPECT_EQ(mixed.status, 2);
    // Each input line keeps its place in the output, a refused one as an empty line, so entries
    // can be matched to records by position. Every good record is numbered 1, since no number was
    // given.
    EXPECT_EQ(mixed.out, "[1] 一.\n\n\n\n[1] 三.\n");
    for (const char* n : {"line 2: ", "line 3: ", "line 4: "}) EXPECT_NE(mixed.err.find(n), std::string::npos) << mixed.err;
}

TEST_F(AddinCli, ShippedStyleEntriesOfEveryType) {
    // Some records are untidy on purpose: the issue "01" prints as 1, and the pages "471-437" are
    // turned round to 437-471. Without a volume the issue follows the year directly, "2000(1)".
    // After the third author the cut is marked "et al." or 等, according to the record's language.
    const struct {
        const char* record;
        const char* entry;
    } cases[] = {
        {R"({"Type":"journal","Language":"2052","Authors":"李炳穆","Title":"理想的图书馆员和信息专家的素质与形象","Media":"图书情报工作","Year":"2000","Issue":"01","PageScope":"5-8"})",
         "[1] 李炳穆. 理想的图书馆员和信息专家的素质与形象[J]. 图书情报工作, 2000(1): 5-8."},
        {R"({"Type":"journal","Language":"zh-CHS","Authors":"张三;李四;王五;赵六","Title":"蓝田生物群的发现","Media":"科学通报","Year":"2012","Volume":"55","Issue":"34","PageScope":"3219"})",
         "[1] 张三, 李四, 王五, 等. 蓝田生物群的发现[J]. 科学通报, 2012, 55(34): 3219."},
        {R"({"Type":"journal","Language":"en","Authors":"Kalnay, Eugenia;Kanamitsu, M.;Kistler, R.;Collins, W.","Title":"The NCEP/NCAR 40-year reanalysis project","Media":"Bulletin of the American Meteorological Society","Year":"1996","Volume":"77","Issue":"3","PageScope":"471-437","Url":"http://doi.org/10.1175/x"})",
         "[1] KALNAY E, KANAMITSU M, KISTLER R, et al. The NCEP/NCAR 40-year reanalysis project[J/OL]. Bulletin of the "
         "American Meteorological Society, 1996, 77(3): 437-471. http://doi.org/10.1175/x."},
        {R"({"Type":"book","Language":"zh-CHS","Authors":"王五","Title":"数据分析","Version":"2","Place":"北京","Press":"科学出版社","Year":"2010","PageScope":"12-15"})",
         "[1] 王五. 数据分析[M]. 2版. 北京: 科学出版社, 2010: 12-15."},
        {R"({"Type":"book","Language":"en","Authors":"Chen, Xiao;Šimić, Carla","Title":"Approach to networked systems","Version":"4","Place":"Hoboken, NJ","Press":"Wiley","Year":"1986","PageScope":"1145-1173"})",
         "[1] CHEN X, ŠIMIĆ C. Approach to networked systems[M]. 4th ed. Hoboken, NJ: Wiley, 1986: 1145-1173."},
        {R"({"Type":"book","Language":"zh-CHS","Authors":"王五","Title":"数据分析","Year":"2010"})",
         "[1] 王五. 数据分析[M]. [出版地不详]: [出版者不详], 2010."},
        {R"({"Type":"collection","Language":"zh-CHS","Authors":"钟文发","Title":"非线性规划在可燃毒物配置中的应用","DutyPerson":"赵玮","Media":"运筹学的理论与应用","Place":"西安","Press":"西安电子科技大学出版社","Year":"1996","PageScope":"468-471"})",
         "[1] 钟文发. 非线性规划在可燃毒物配置中的应用[C]//赵玮. 运筹学的理论与应用. 西安: 西安电子科技大学出版社, 1996: 468-471."},
        {R"({"Type":"degree","Language":"zh-CHS","Authors":"马欢","Title":"人类活动影响下海河流域典型区水循环变化分析","City":"北京","School":"清华大学","Year":"2011"})",
         "[1] 马欢. 人类活动影响下海河流域典型区水循环变化分析[D]. 北京: 清华大学, 2011."},
        {R"({"Type":"report","Language":"zh-CHS","Authors":"中国科学院","Title":"年度报告","Place":"北京","Press":"科学出版社","Year":"2013"})",
         "[1] 中国科学院. 年度报告[R]. 北京: 科学出版社, 2013."},
        {R"({"Type":"standard","Language":"zh-CHS","Authors":"全国信息与文献标准化技术委员会","Title":"信息与文献 参考文献著录规则","Media":"GB/T 7714-2005","Place":"北京","Press":"中国标准出版社","Year":"2005"})",
         "[1] 全国信息与文献标准化技术委员会. GB/T 7714-2005 信息与文献 参考文献著录规则[S]. 北京: 中国标准出版社, 2005."},
        // A first field left empty takes the stop after it along.
        {R"({"Type":"standard","Language":"zh-CHS","Title":"信息与文献 参考文献著录规则","Media":"GB/T 7714-2005","Place":"北京","Press":"中国标准出版社","Year":"2005"})",
         "[1] GB/T 7714-2005 信息与文献 参考文献著录规则[S]. 北京: 中国标准出版社, 2005."},
        {R"({"Type":"patent","Language":"zh-CHS","Authors":"姜锡洲","Title":"一种温热外敷药制备方案","Country":"中国","ISSN":"881056073","Issue":"1989-07-26"})",
         "[1] 姜锡洲. 一种温热外敷药制备方案: 中国, 881056073[P]. 1989-07-26."},
        {R"({"Type":"newspaper","Language":"zh-CHS","Authors":"谢希德","Title":"创造学习的新思路","Media":"人民日报","PrintDate":"1998-12-25","Issue":"10"})",
         "[1] 谢希德. 创造学习的新思路[N]. 人民日报, 1998-12-25(10)."},
        {R"({"Type":"eBulletin","Language":"zh-CHS","Authors":"萧钰","Title":"出版业信息化迈入快车道","ModifiedDate":"2001-12-19","AccessedDate":"2002-04-15","Url":"http://www.creader.com/news/20011219/200112190019.html"})",
         "[1] 萧钰. 出版业信息化迈入快车道[EB/OL]. (2001-12-19)[2002-04-15]. http://www.creader.com/news/20011219/200112190019.html."},
    };
    // The shipped style, and the same style switched to the author-year system: the numbered
    // text is the same (the author-year groups name the same fields), the fields come from the
    // author-year groups.
    const std::string shipped = Cite({"default-style"}).out.substr(0, Cite({"default-style"}).out.size() - 1);
    // The shipped style is turned into text form so that one setting can be changed by Replace and
    // a new style file be made from the result.
    const auto text = Cite({"style-text", shipped});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string authorYear =
        Style(Replace(text.out, "reference_type: RS_NUMERIC_REFERENCES_METHOD", "reference_type: RS_AUTHORS_PUBLISHING_YEAR"));
    for (const auto& c : cases) {
        const std::string records = File(std::string(c.record) + "\n");
        // No --style is given, so the program uses its shipped style.
        const auto run = Run({"text", "--records", records});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(c.entry) + "\n");
        // Comparing with the output of the run above, and not with the table again, ties the two
        // systems together directly.
        EXPECT_EQ(Run({"text", "--style", authorYear, "--records", records}).out, run.out);
    }
}

// The entry the add-in core assembles in the document: the shown members of the record's group
// of the style's system, each field member with its formatted text.
std::string Assemble(AddinCli& t, const std::string& style, const std::string& record, const Json::Value& fields) {
    // A copy is needed because `fields` is const, while looking up a key in a non-const value adds
    // it when absent. A member without an entry then reads as empty text.
    Json::Value object = fields["fields"];
    const std::string fieldsFile = t.File(Json::FastWriter().write(object));
    // Type and language are taken from the record as the formatter gave it back, not from the raw
    // input, because the group has to be found under the normalised names: "2052" has become
    // "zh-CHS" by then.
    const auto run = t.Run({"members", "--style", style, "--type", fields["record"]["Type"].asString(), "--language",
                            fields["record"]["Language"].asString(), "--fields", fieldsFile});
    EXPECT_EQ(run.status, 0) << run.err << record;
    std::string entry;
    // Only lines closed by a line break are read. The loop ends at the first search that finds
    // none.
    for (size_t p = 0, e; (e = run.out.find('\n', p)) != std::string::npos; p = e + 1) {
        const std::string line = run.out.substr(p, e - p);
        // A line is made of flag, member type and context, parted by tabs. The context is all that
        // follows the second tab, so blanks and marks in it stay as they are.
        const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        if (line[0] != '1') continue;
        const std::string type = line.substr(tab1 + 1, tab2 - tab1 - 1), context = line.substr(tab2 + 1);
        // For a "Field" member the context is a key into the formatted fields; for the others it
        // is the very text to print, such as ". ".
        entry += type == "Field" ? object[context].asString() : context;
    }
    return entry;
}

TEST_F(AddinCli, ShippedStyleInBothReferenceSystems) {
    // The program prints the path of the style and a line break; the last character is cut off so
    // that the rest can be used as a file name.
    const std::string shipped = Cite({"default-style"}).out.substr(0, Cite({"default-style"}).out.size() - 1);
    const auto text = Cite({"style-text", shipped});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string authorYear =
        Style(Replace(text.out, "reference_type: RS_NUMERIC_REFERENCES_METHOD", "reference_type: RS_AUTHORS_PUBLISHING_YEAR"));
    // The author-year system moves the year from the source to the place behind the authors, and
    // the rest of the entry closes up: "图书情报工作, 2000(1)" becomes "图书情报工作(1)". The patent record
    // needs a Year for that form only; its numeric entry takes the date from Issue and does not
    // print the year.
    const struct {
        const char* record;
        const char* numeric;
        const char* authorYear;
    } cases[] = {
        {R"({"Type":"journal","Language":"2052","Authors":"李炳穆","Title":"理想的图书馆员和信息专家的素质与形象","Media":"图书情报工作","Year":"2000","Issue":"01","PageScope":"5-8"})",
         "李炳穆. 理想的图书馆员和信息专家的素质与形象[J]. 图书情报工作, 2000(1): 5-8.",
         "李炳穆. 2000. 理想的图书馆员和信息专家的素质与形象[J]. 图书情报工作(1): 5-8."},
        {R"({"Type":"book","Language":"1033","Authors":"Chen, Xiao;Šimić, Carla","Title":"Approach to networked systems","Place":"Hoboken, NJ","Press":"Wiley","Year":"1986","PageScope":"1145-1173"})",
         "CHEN X, ŠIMIĆ C. Approach to networked systems[M]. Hoboken, NJ: Wiley, 1986: 1145-1173.",
         "CHEN X, ŠIMIĆ C. 1986. Approach to networked systems[M]. Hoboken, NJ: Wiley: 1145-1173."},
        {R"({"Type":"degree","Language":"zh-CHS","Authors":"马欢","Title":"人类活动影响下海河流域典型区水循环变化分析","City":"北京","School":"清华大学","Year":"2011"})",
         "马欢. 人类活动影响下海河流域典型区水循环变化分析[D]. 北京: 清华大学, 2011.",
         "马欢. 2011. 人类活动影响下海河流域典型区水循环变化分析[D]. 北京: 清华大学."},
        {R"({"Type":"patent","Language":"zh-CHS","Authors":"姜锡洲","Title":"一种温热外敷药制备方案","Country":"中国","ISSN":"881056073","Issue":"1989-07-26","Year":"1989"})",
         "姜锡洲. 一种温热外敷药制备方案: 中国, 881056073[P]. 1989-07-26.",
         "姜锡洲. 1989. 一种温热外敷药制备方案: 中国, 881056073[P]. 1989-07-26."},
    };
    for (const auto& c : cases) {
        // An empty style path makes the program format with its shipped numeric style, whose
        // members Assemble then reads from the path in `shipped`.
        const Json::Value numeric = Fields("", c.record);
        EXPECT_EQ(Assemble(*this, shipped, c.record, numeric), c.numeric);
        const Json::Value ay = Fields(authorYear, c.record);
        EXPECT_EQ(Assemble(*this, authorYear, c.record, ay), c.authorYear);
    }
    // Its in-text citations: family names, two joined by " &", more by " et al.".
    const std::string records =
        R"({"id":"2","Authors":"Smith, John;Doe, Alice;Lee, Kim","Year":"2001","Language":"en"})" "\n"
        R"({"id":"1","Authors":"Smith, J;Doe, A;Lee, K","Year":"2001","Language":"en"})" "\n"
        R"({"id":"3","Authors":"李炳穆","Year":"2000","Language":"zh-CHS"})" "\n"
        R"({"id":"4","Authors":"","Year":"1999","Language":"zh-CHS"})" "\n"
        R"({"id":"5","Authors":"Brown, Bob;Green, G","Year":"1999","Language":"en"})" "\n";
    const auto run = Run({"cite", "--style", authorYear, "--records", File(records)});
    EXPECT_EQ(run.status, 0) << run.err;
    // Ids 1 and 2 have different first names but both shorten to "Smith et al.", so their common
    // year gets letters. The shipped separator between entries is a comma without a blank. The
    // order is by character code: Brown, Smith, 佚名, 李炳穆. The record without authors sorts under
    // its replacement text.
    EXPECT_EQ(run.out, "(Brown & Green, 1999,Smith et al., 2001a, 2001b,佚名, 1999,李炳穆, 2000)\n");
}

// ---- vocabulary ----------------------------------------------------------------------------

TEST_F(AddinCli, Vocabulary) {
    // An unknown size or name falls back to "10" in both directions, while an index outside 0 to
    // 30 gives an empty line. None of these is an error: the status stays 0.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"name-of-size", "12"}, "小四"},  {{"name-of-size", "10"}, "10"},  {{"name-of-size", "10.5"}, "五号"},
        {{"name-of-size", "13"}, "10"},    {{"name-of-size", "5"}, "八号"}, {{"size-of", "五号"}, "10.5"},
        {{"size-of", "10"}, "10"},         {{"size-of", "七号"}, "5.5"},    {{"size-of", "unknown"}, "10"},
        {{"size-of", ""}, "10"},           {{"size-name", "31"}, ""},       {{"size-name", "-1"}, ""},
        {{"size-name", "0"}, "初号"},      {{"size-name", "30"}, "72"},
    };
    for (const auto& c : cases) {
        const auto run = Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out + "\n") << c.args[0] << " " << c.args[1];
    }
    // Splits the output at its line breaks, so the sizes checked below are numbers of printed
    // rows.
    auto lines = [&](std::vector<std::string> args) {
        std::vector<std::string> out;
        const auto run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        for (size_t p = 0, e; (e = run.out.find('\n', p)) != std::string::npos; p = e + 1) out.push_back(run.out.substr(p, e - p));
        return out;
    };
    const auto types = lines({"vocab", "types"});
    ASSERT_EQ(types.size(), 11u);
    EXPECT_EQ(types[0], "1\tbook\t103\t图书");
    EXPECT_EQ(types[10], "11\tpatent\t108\t专利");
    const auto slots = lines({"vocab", "slots"});
    // The slots are numbered from 0, and there are as many as entries in kKeys above; the first
    // and the last row also match its first and last key.
    ASSERT_EQ(slots.size(), 37u);
    EXPECT_EQ(slots[0], "0\tDOI\t130");
    EXPECT_EQ(slots[36], "36\tAccessedDate\t119");
    // 31 sizes agree with the indices 0 to 30 that size-name accepts.
    EXPECT_EQ(lines({"vocab", "sizes"}).size(), 31u);
    const auto minor = lines({"vocab", "minor"});
    ASSERT_EQ(minor.size(), 16u);
    EXPECT_EQ(minor[0], "a");
    EXPECT_EQ(minor[15], "if");
    // The type is given in capitals here and in small letters below, so case must not matter.
    const auto patent = lines({"vocab", "labels", "PATENT"});
    ASSERT_EQ(patent.size(), 37u);
    // Slot 8 is Issue in the order of kKeys. Its label is the stem of the missing text a patent
    // shows there, 公告日期缺失, and a degree has an empty label just as it has no missing text.
    EXPECT_EQ(patent[8], "8\t公告日期");
    EXPECT_EQ(patent[11], "11\t印次");
    EXPECT_EQ(lines({"vocab", "labels", "degree"})[8], "8\t");
    // A type without labels ends with status 1, whereas an argument that is no number, as in the
    // next line, ends with 2.
    EXPECT_EQ(Run({"vocab", "labels", "software"}).status, 1);
    EXPECT_EQ(Run({"size-name", "x"}).status, 2);
}

// ---- the style text codec --------------------------------------------------------------------

TEST_F(AddinCli, Base64EncodeIsStandard) {
    // Three bytes make four characters, and a rest of one or two bytes is filled up with "==" or
    // "=". The last row contains a zero byte, so its length is given explicitly; a plain literal
    // would end there.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},           {"f", "Zg=="},          {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases) {
        const auto run = Run({"base64", "encode", File(c.bytes)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.text + "\n") << c.text;
    }
}

TEST_F(AddinCli, Base64DecodeIsTolerant) {
    // The closing terminator counts as one more character, and only full groups of four are read.
    // "Zg" with it makes 3, hence no group; "Zg=" makes 4, hence three bytes less one for the "=",
    // which leaves "f" and a zero byte. An "=" takes bytes away only among the last two
    // characters: "Zm=v" loses two and keeps "f", while "Zm=vYg" keeps all three of its group.
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"Z", ""},
        {"Zg", ""},
        {"==", ""},
        {"Zg=", std::string("f\0", 2)},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg", "foo"},                          // 6 characters: one group
        {"Zm9v==", "f"},                            // ... less the padding
        {"Zm9vYmE", std::string("fooba\0", 6)},     // 7: the terminator completes the group
        {"Zm9vYmFyZ", "foobar"},                    // 9: the last character is ignored
        {"Zm=v", "f"},                              // "=" inside reads as 0 (and counts as padding)
        {"Zm=vYg", "f`/"},
        {"Zm 9v", std::string("f`\x3d", 3)},        // so does a blank
        {"Zé9v", std::string("d\x0f\x6f", 3)},      // and a character beyond ASCII
    };
    for (const auto& c : cases) {
        const std::string out = (dir.path() / "decoded").string();
        const auto run = Run({"base64", "decode", File(c.text), out});
        EXPECT_EQ(run.status, 0) << run.err;
        // The printed number is the count of decoded bytes. It is checked besides the file because
        // some results end in a zero byte.
        EXPECT_EQ(run.out, std::to_string(c.bytes.size()) + "\n") << c.text;
        EXPECT_EQ(vemo::test::ReadFile(out), c.bytes) << c.text;
    }
    // Whatever the bytes, the encoder's text decodes to them.
    std::mt19937 random(7);
    // The lengths leave every remainder of a division by three, so all forms of padding occur: 1
    // and 4 need "==", 2 and 5 need "=", 3 and 33 need none.
    for (size_t n : {1u, 2u, 3u, 4u, 5u, 31u, 32u, 33u, 1000u}) {
        std::string bytes(n, '\0');
        for (auto& b : bytes) b = static_cast<char>(random());
        const auto encoded = Run({"base64", "encode", File(bytes)});
        ASSERT_EQ(encoded.status, 0);
        // The division rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. The
        // one subtracted is the line break after the text.
        EXPECT_EQ(encoded.out.size() - 1, (n + 2) / 3 * 4);
        const std::string out = (dir.path() / "decoded").string();
        const auto decoded = Run({"base64", "decode", File(encoded.out), out});
        EXPECT_EQ(decoded.out, std::to_string(n) + "\n");
        EXPECT_EQ(vemo::test::ReadFile(out), bytes) << n;
    }
}

TEST_F(AddinCli, StyleFieldOfTheAddinAndOfTheToolAgree) {
    const std::string shipped = test::Cite({"default-style"}).out.substr(0, test::Cite({"default-style"}).out.size() - 1);
    // The program prints the path in UTF-8, and the name of the shipped style has Chinese
    // characters, so the path is built with u8path and not from the local code page.
    const std::string original = vemo::test::ReadFile(fs::u8path(shipped));
    // The add-in's steps: the serialised style compressed, then Base64Encode ...
    uLongf size = compressBound(static_cast<uLong>(original.size()));
    std::string compressed(size, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(compressed.data()), &size,
                       reinterpret_cast<const Bytef*>(original.data()), static_cast<uLong>(original.size())),
              Z_OK);
    compressed.resize(size);
    const auto encoded = Run({"base64", "encode", File(compressed)});
    ASSERT_EQ(encoded.status, 0);
    // ... read by the tool's field decoder.
    const std::string els = (dir.path() / "from-addin.els").string();
    const auto decoded = Cite({"field-decode", File(encoded.out), els});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // The decoder prints the name stored in the style, a first sign that the whole field arrived.
    EXPECT_EQ(decoded.out, "国标7714-2005\n");
    literalstyle::Style a, b;
    ASSERT_TRUE(a.ParseFromString(original));
    ASSERT_TRUE(b.ParseFromString(vemo::test::ReadFile(els)));
    // Both sides are parsed and serialised again, so styles are compared by content and not by the
    // way the shipped file happens to order its bytes.
    EXPECT_EQ(a.SerializeAsString(), b.SerializeAsString());
    // The tool's field data read by the add-in's Base64Decode and inflated.
    const auto field = Cite({"field-encode", shipped});
    ASSERT_EQ(field.status, 0);
    const std::string bytes = (dir.path() / "from-tool").string();
    const auto count = Run({"base64", "decode", File(field.out), bytes});
    ASSERT_EQ(count.status, 0);
    const std::string inflated = vemo::test::ReadFile(bytes);
    // The name is misleading: these bytes are still compressed, and the uncompress call below is
    // what inflates them. The count printed by the decoder must match the file it wrote.
    EXPECT_EQ(count.out, std::to_string(inflated.size()) + "\n");
    // The room is a generous guess, twice the shipped file and 64 bytes more. uncompress does not
    // enlarge it but returns an error when it is too small, so the assertion would fail instead of
    // a cut style being parsed.
    std::string serialised(original.size() * 2 + 64, '\0');
    uLongf length = static_cast<uLongf>(serialised.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(serialised.data()), &length,
                         reinterpret_cast<const Bytef*>(inflated.data()), static_cast<uLong>(inflated.size())),
              Z_OK);
    serialised.resize(length);
    literalstyle::Style c;
    ASSERT_TRUE(c.ParseFromString(serialised));
    // With this the round is closed: the tool's field, read with the add-in's steps, gives the
    // same style as the shipped file and as the opposite direction above.
    EXPECT_EQ(c.SerializeAsString(), a.SerializeAsString());
}

}  // namespace
}  // namespace citeforge
