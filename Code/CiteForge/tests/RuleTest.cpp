// The rules for names, capitalisation, dates, editions and pages: tables of cases through the
// real citeforge-cite program and, where a setting of the style matters, the library.

#include <gtest/gtest.h>

#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/tests/StyleFixture.h"
#include "tests/support/TestSupport.h"

namespace citeforge {
namespace {

using test::Cite;

// Checks single formatting rules apart from whole reference entries. The first half runs the
// program's "rule" command through a table helper, which compares the exit status and the exact
// output line of each case. The second half builds small styles from text and calls the library
// directly, because name forms, cut-offs and page display depend on settings that the command line
// cases leave to the shipped style. Those tests follow one order: make the style, create the
// formatter on it, load the name settings where names are involved, choose a list, then format.
struct RuleCase {
    std::vector<std::string> args;
    std::string result;
};

// Starts the program once per case with "rule", the arguments of the case and then the shared
// extra options, so a whole table can be run under "--english" or a language. A case needs at
// least one argument, since the message reads args[0]; the second is optional.
void ExpectRules(const std::vector<RuleCase>& cases, const std::vector<std::string>& extra = {}) {
    for (const auto& c : cases) {
        std::vector<std::string> args = {"rule"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), extra.begin(), extra.end());
        const auto run = Cite(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // The newline is part of the comparison: a rule with an empty result must still print one
        // empty line.
        EXPECT_EQ(run.out, c.result + "\n") << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    }
}

TEST(Rules, Ordinals) {
    // The last two digits are looked at before the last one: 21 gives 21st and 101 gives 101st,
    // but 11 and 111 end in "th", as do 12, 13 and 113.
    ExpectRules({{{"ordinal", "1"}, "1st"},     {{"ordinal", "2"}, "2nd"},     {{"ordinal", "3"}, "3rd"},
                 {{"ordinal", "4"}, "4th"},     {{"ordinal", "10"}, "10th"},   {{"ordinal", "11"}, "11th"},
                 {{"ordinal", "12"}, "12th"},   {{"ordinal", "13"}, "13th"},   {{"ordinal", "21"}, "21st"},
                 {{"ordinal", "22"}, "22nd"},   {{"ordinal", "23"}, "23rd"},   {{"ordinal", "101"}, "101st"},
                 {{"ordinal", "111"}, "111th"}, {{"ordinal", "113"}, "113th"}, {{"ordinal", "0"}, "0th"}});
}

TEST(Rules, AbbreviatedPageRanges) {
    // The second number drops the leading digits it shares with the first: 123 and 145 share the
    // 1, leaving 45. Numbers of different length share nothing, so 98-102 stays whole, and two
    // equal pages become one.
    ExpectRules({{{"pages", "123", "128"}, "123-8"},
                 {{"pages", "123", "145"}, "123-45"},
                 {{"pages", "12", "13"}, "12-3"},
                 {{"pages", "98", "102"}, "98-102"},
                 {{"pages", "100", "100"}, "100"},
                 {{"pages", "1000", "1999"}, "1000-999"}});
}

TEST(Rules, CapitalisationWithStopWords) {
    // The form may be given by name or by number. Form 3 capitalises each word except stop words,
    // though the first word gets its capital even if it is one: "of mice" becomes "Of Mice". It
    // also joins runs of blanks and lowers the rest of a word, so mRNA becomes Mrna. Form 4 raises
    // the first word only. An unknown form gives an empty text, not an error.
    ExpectRules({{{"capitalize", "THE ANALYSIS OF DATA", "WSF_WORDS_FIRST_LETTER_CAP"}, "The Analysis of Data"},
                 {{"capitalize", "THE ANALYSIS OF DATA", "4"}, "The analysis of data"},
                 {{"capitalize", "of mice  and   men", "3"}, "Of Mice and Men"},
                 {{"capitalize", "mRNA in the cell", "3"}, "Mrna in the Cell"},
                 {{"capitalize", "Keep Me", "WSF_KEEPOLD"}, "Keep Me"},
                 {{"capitalize", "shout", "WSF_ALL_LETTER_CAP"}, "SHOUT"},
                 {{"capitalize", "QUIET", "WSF_ALL_LETTER_LOWCASE"}, "quiet"},
                 {{"capitalize", "élan vital", "3"}, "Élan Vital"},
                 {{"capitalize", "anything", "9"}, ""}});
}

TEST(Rules, DatesInTheThreeForms) {
    // Hyphens, slashes and the Chinese date marks are read alike, and a time of day is dropped.
    // The forms differ in padding: the day is 07 in "March 07 2012" but 7 in "2012, March 7". A
    // day the calendar does not have, such as 30 February, gives an empty text with status 0, just
    // like "abcd".
    ExpectRules({{{"date", "2012-3-7", "DFH_YEAR_MONTH_DAY"}, "2012-03-07"},
                 {{"date", "2012-03-07 10:20:30", "0"}, "2012-03-07"},
                 {{"date", "2012/3/7", "DFH_YEAR_SIGNMONTH_SIGNDAY"}, "2012-3-7"},
                 {{"date", "2012-3-7", "DFH_MONTH_DAY_YEAR"}, "March 07 2012"},
                 {{"date", "2012-3-7", "DFH_YEAR_COMMA_MONTH_DAY"}, "2012, March 7"},
                 // A year, or a year and a month, as reference files write them: no day made up.
                 {{"date", "2012", "0"}, "2012"},
                 {{"date", "2014//", "0"}, "2014"},
                 {{"date", "2014/03//", "DFH_YEAR_MONTH_DAY"}, "2014-03"},
                 {{"date", "2014-3", "DFH_YEAR_SIGNMONTH_SIGNDAY"}, "2014-3"},
                 {{"date", "2014/3/", "DFH_MONTH_DAY_YEAR"}, "March 2014"},
                 {{"date", "2012年3月7日", "1"}, "2012-3-7"},
                 {{"date", "2012-02-30", "0"}, ""},
                 {{"date", "abcd", "0"}, ""},
                 {{"date", "", "0"}, ""}});
}

TEST(Rules, EditionsInChineseAndEnglishForms) {
    // Only a positive number is put into a form. Zero comes back as "0" and a text such as 修订版 as
    // it was typed.
    ExpectRules({{{"edition", "2", "EF_CHINRESE_EDITION"}, "2版"},
                 {{"edition", "2", "EF_CHINESE_FULL_EDITION"}, "第2版"},
                 {{"edition", "2", "EF_ENGLISH_EDITION"}, "2nd ed."},
                 {{"edition", "5", "EF_ENGLISH_EDITION"}, "5th ed."},
                 {{"edition", "12", "EF_ENGLISH_EDITION"}, "12th ed."},
                 {{"edition", "3", "EF_FULL_ENGLISH_EDITION"}, "edition 3"},
                 {{"edition", "0", "0"}, "0"},
                 {{"edition", "修订版", "0"}, "修订版"}});
    // With "--english" the two Chinese forms are replaced by English ones: the short form gives
    // "edition 2" and the full form "5th ed.".
    ExpectRules({{{"edition", "2", "EF_CHINRESE_EDITION"}, "edition 2"},
                 {{"edition", "5", "EF_CHINESE_FULL_EDITION"}, "5th ed."}},
                {"--english"});
}

// The same kind of input takes different paths by language. Without "--language" a Latin name is
// read as pinyin and "san feng" is joined to "sanfeng"; with "en" it is cut to initials, so "john
// robert" becomes "J R". Blank pieces between semicolons are skipped and names are trimmed before
// they are counted against the limit of three.
TEST(Rules, AuthorListsOfTheShippedStyle) {
    // The shipped numeric style: three names, then ", 等" / ", et al".
    ExpectRules({{{"authors", "张三"}, "张三"},
                 {{"authors", "张三;李四"}, "张三, 李四"},
                 {{"authors", "张三;李四;王五"}, "张三, 李四, 王五"},
                 {{"authors", "张三;李四;王五;赵六"}, "张三, 李四, 王五, 等"},
                 {{"authors", " 张三 ;;李四;"}, "张三, 李四"},
                 // Pinyin: the family name in capitals, the given name whole.
                 {{"authors", "zhang, san feng;Li"}, "ZHANG sanfeng, LI"},
                 {{"authors", "Zhang, Sanfeng"}, "ZHANG Sanfeng"}});
    // Western names: the family name in capitals, initials without points.
    ExpectRules({{{"authors", "smith, john robert"}, "SMITH J R"},
                 {{"authors", "Wang"}, "WANG"},
                 {{"authors", "a, b;c, d;e, f;g, h"}, "A B, C D, E F, et al"}},
                {"--language", "en"});
}

TEST(Rules, RejectedArguments) {
    EXPECT_EQ(Cite({"rule", "ordinal", "x"}).status, 2);
    // The number of a date form is checked by the command: 7 is refused with status 2, whereas an
    // unknown capitalisation form above is accepted and gives an empty line.
    EXPECT_EQ(Cite({"rule", "date", "2012", "7"}).status, 2);
    EXPECT_EQ(Cite({"rule", "nosuch"}).status, 2);
    EXPECT_EQ(Cite({"rule", "ordinal", "1", "--style", "/nonexistent.els"}).status, 2);
}

// Name settings that only a hand-built style can set.
class NameRules : public ::testing::Test {
protected:
    // Formats a list of names under one name form, calling the list rule directly and not through
    // FormatReference. The fixture's m_legacy and m_pinyinSeparator are read here, so a test has
    // to set them before the call.
    std::wstring Authors(const std::string& nameFormat, const std::wstring& authors, const std::string& language,
                         const std::string& pinyin = "", int listChoice = 0) {
        // Everything but the name form is fixed: all names are shown, joined by ", " and by " and
        // " before the last. With show_all_authors set to true the limits of 0 cut nothing.
        const std::string name = "show_all_authors: true separator_author: \", \" separator_last_author: \" and \" "
                                 "author_all_limit: 0 author_party_limit: 0 author_replace: \"\" author_name { " +
                                 nameFormat + " }";
        std::string rule;
        if (!pinyin.empty()) {
            // The common rule has to be written out in full to change its pinyin parts. The same
            // name form goes into the citation rule and the reference list rule, but the separator
            // text is added to the reference list rule alone.
            rule = "bilingual: false page_num_show_format: PNSF_SHOW_FULL_PAGE page_num_separator: \"-\" "
                   "journal_short_name: JSN_FULL journal_spell_rule: WSF_KEEPOLD title_spell_rule: WSF_KEEPOLD "
                   "organ_spell_rule: WSF_KEEPOLD publisher_spell_rule: WSF_KEEPOLD city_spell_rule: WSF_KEEPOLD "
                   "Citation_pinyin_rule { rule_work: true full_name { " + pinyin + " } } "
                   "Reflist_pinyin_rule { rule_work: true full_name { " + pinyin + " } " + m_pinyinSeparator + " }";
        }
        style = test::StyleFromText(test::BaseStyleText("RS_NUMERIC_REFERENCES_METHOD", rule) +
                                    test::ListText(language, "", name));
        CLiteralDataHanding f(&style);
        f.SetLegacyAssembly(m_legacy);
        f.LoadNameSettings();
        // The list must be chosen before names can be formatted; a wrong language would otherwise
        // show up only as unchanged text, as the last test of the file demonstrates.
        EXPECT_TRUE(f.SelectReferenceList(language == "en" ? L"en" : L"zh-CHS"));
        std::wstring out;
        // The last argument follows the language of the list: 0 for "en" and 1 for the others.
        f.FormatAuthorList(authors, out, listChoice, language == "en" ? 0 : 1);
        return out;
    }
    // Writes one name form as style text. The four flags come in the order of the keys: Chinese
    // form, family name only, family name first, comma between family and given name. The two
    // formats are passed as the constant names the style text uses.
    static std::string Name(bool useChinese, bool only, bool familyFirst, bool comma, const char* first,
                            const char* last) {
        // Returns std::string and not a character pointer, so that the literals around it can be
        // joined with "+".
        auto b = [](bool v) { return v ? std::string("true") : std::string("false"); };
        return "use_chinese: " + b(useChinese) + " only_family_name: " + b(only) + " family_name_first: " +
               b(familyFirst) + " name_separtor_name: " + b(comma) + " firstname_format: " + first +
               " lastname_format: " + last;
    }
    literalstyle::Style style;
    // Extra settings for the reference list's pinyin rule, such as the text between given names.
    // Empty unless a test fills it.
    std::string m_pinyinSeparator;
    bool m_legacy = false;
};

TEST_F(NameRules, EnglishNameFormsAsStyledNow) {
    const struct {
        std::string form;
        const wchar_t* authors;
        const wchar_t* out;
    } cases[] = {
        // Spaced initials with points, a hyphenated given name keeps its hyphen; a comma with
        // a space; a list of spaced initials carries no trailing blank.
        {Name(false, false, true, true, "FNSF_CAP_POINT", "WSF_WORDS_FIRST_LETTER_CAP"), L"smith, john robert",
         L"Smith, J. R."},
        {Name(false, false, true, true, "FNSF_CAP_POINT", "WSF_WORDS_FIRST_LETTER_CAP"), L"Sartre, Jean-Paul;Doe, J.R.",
         L"Sartre, J.-P. and Doe, J. R."},
        {Name(false, false, true, false, "FNSF_CAP_SPACE", "WSF_ALL_LETTER_CAP"), L"Lefèvre, Anne Sophie;Einstein, A",
         L"LEFÈVRE A S and EINSTEIN A"},
        {Name(false, false, false, true, "FNSF_CAP_POINT", "WSF_WORDS_FIRST_LETTER_CAP"), L"smith, john",
         L"J. Smith."},
        // The capital after an apostrophe or hyphen, mixed case kept, each word its capital but
        // the particles typed in lower case before the rest of a name ("van der Berg").
        {Name(false, false, true, false, "FNSF_FIRST_CAP", "WSF_WORDS_FIRST_LETTER_CAP"),
         L"O'brien, Ian;D'ANGELO, m;jean-paul, x;McDonald, R;van der berg, P;o’neil, k",
         L"O'Brien I, D'Angelo M, Jean-Paul X, McDonald R, van der Berg P and O’Neil K"},
        // Several words without a comma name a body, written as typed; blank pieces are no names.
        {Name(false, false, true, false, "FNSF_FIRST_CAP", "WSF_ALL_LETTER_CAP"), L"World Health Organization; ;Wang",
         L"World Health Organization and WANG"},
    };
    // The form is printed on failure, but several cases share one form; the author text in the
    // compared values tells them apart.
    for (const auto& c : cases) EXPECT_EQ(Authors(c.form, c.authors, "en"), c.out) << c.form;
    // Pinyin names take the comma of the pinyin rule and spaced initials.
    EXPECT_EQ(Authors(Name(false, false, true, false, "FNSF_FIRST_CAP", "WSF_WORDS_FIRST_LETTER_CAP"),
                      L"zhang, xiao ming", "zh-CHS",
                      Name(false, false, true, true, "FNSF_CAP_POINT", "WSF_WORDS_FIRST_LETTER_CAP")),
              L"Zhang, X. M.");
}

TEST_F(NameRules, EnglishNameForms) {
    // The older forms of the legacy output.
    m_legacy = true;
    const std::string capPoint = Name(false, false, true, false, "FNSF_CAP_POINT", "WSF_WORDS_FIRST_LETTER_CAP");
    // The closing point of the list is not doubled after the last initial.
    EXPECT_EQ(Authors(capPoint, L"smith, john robert", "en"), L"Smith J.R.");
    // Initials run together here, "J.R.", where the present output writes "J. R.".
    EXPECT_EQ(Authors(capPoint, L"smith, john robert;doe, jane", "en"), L"Smith J.R. and Doe J.");
    // The closing point belongs to the list and not to an initial: a name without any given name
    // gets one as well.
    EXPECT_EQ(Authors(capPoint, L"Wang", "en"), L"Wang.");
    // FNSF_KEEPOLD leaves the given name as typed, in lower case, while the family name is still
    // raised by its own rule.
    EXPECT_EQ(Authors(Name(false, false, false, false, "FNSF_KEEPOLD", "WSF_ALL_LETTER_CAP"), L"smith, john", "en"),
              L"john SMITH");
    // The legacy comma has no blank after it, and FNSF_FIRST_CAP takes an initial from each given
    // name: John Paul gives JP.
    EXPECT_EQ(Authors(Name(false, false, true, true, "FNSF_FIRST_CAP", "WSF_KEEPOLD"), L"Smith, John Paul", "en"),
              L"Smith,JP");
    EXPECT_EQ(Authors(Name(false, true, true, false, "FNSF_FIRST_CAP", "WSF_KEEPOLD"), L"Smith, John", "en"),
              L"Smith");
    EXPECT_EQ(Authors(Name(false, false, true, false, "FNSF_CAP_ALL", "WSF_KEEPOLD"), L"Smith, Jean-Luc", "en"),
              L"Smith JEAN-LUC");
    // Given names are split at blanks, not at hyphens, so Jean-Luc gives one initial in the legacy
    // form.
    EXPECT_EQ(Authors(Name(false, false, true, false, "FNSF_FIRST_CAP", "WSF_KEEPOLD"), L"Smith, Jean-Luc", "en"),
              L"Smith J");
    // Empty parts before the family name are skipped, so the two leading commas do not produce an
    // empty name.
    EXPECT_EQ(Authors(Name(false, false, true, false, "FNSF_FIRST_CAP", "WSF_KEEPOLD"), L",,Smith, John", "en"),
              L"Smith J");
}

TEST_F(NameRules, ChineseNamesGainASpaceOnlyWhenIdeographic) {
    const std::string useChinese = Name(true, false, true, false, "FNSF_FIRST_CAP", "WSF_WORDS_FIRST_LETTER_CAP");
    // The two characters of 张三 are parted by a blank, the three of 欧阳修 are not, and the Latin name
    // "Li" is left alone.
    EXPECT_EQ(Authors(useChinese, L"张三;欧阳修;Li", "zh-CHS"), L"张 三, 欧阳修 and Li");
    // The blank depends on the name and the name form, not on the language of the list: an English
    // list gives it too.
    EXPECT_EQ(Authors(useChinese, L"张三;Li", "en"), L"张 三 and Li");
}

TEST_F(NameRules, PinyinGivenNames) {
    m_legacy = true;
    const std::string list = Name(false, false, true, false, "FNSF_FIRST_CAP", "WSF_WORDS_FIRST_LETTER_CAP");
    // The list and the pinyin rule are given different forms on purpose. The capitals and points
    // of "ZHANG X.M." can come only from the pinyin rule; the form of the list would keep "Zhang"
    // and write no points.
    EXPECT_EQ(Authors(list, L"zhang, xiao ming", "zh-CHS",
                      Name(false, false, true, false, "FNSF_CAP_POINT", "WSF_ALL_LETTER_CAP")),
              L"ZHANG X.M.");
    m_pinyinSeparator = "separator_exist_rule: true separate_string: \"-\"";
    // The separator stands between the parts of the given name. Two blanks in a row count as one
    // gap and the blank at the end adds nothing, so there is a single hyphen.
    EXPECT_EQ(Authors(list, L"zhang, xiao  ming ", "zh-CHS",
                      Name(false, false, false, false, "FNSF_KEEPOLD", "WSF_KEEPOLD")),
              L"xiao-ming zhang");
}

TEST_F(NameRules, CutOffAndLastSeparator) {
    const std::string name = Name(false, false, true, false, "FNSF_FIRST_CAP", "WSF_WORDS_FIRST_LETTER_CAP");
    // Makes a new style for each call with only the switch and the cut-off varying.
    // author_all_limit stays at 9, above the small lists used here, which shows that it does not
    // hold back the cut: four names are still shortened at a limit of 3.
    auto list = [&](const char* showAll, int limit, const std::wstring& authors) {
        style = test::StyleFromText(test::BaseStyleText() +
                                    test::ListText("en", "",
                                                   std::string("show_all_authors: ") + showAll +
                                                       " separator_author: \", \" separator_last_author: \" & \" "
                                                       "author_all_limit: 9 author_party_limit: " +
                                                       std::to_string(limit) +
                                                       " author_replace: \", et al.\" author_name { " + name + " }"));
        CLiteralDataHanding f(&style);
        f.LoadNameSettings();
        f.SelectReferenceList(L"en");
        std::wstring out;
        f.FormatAuthorList(authors, out, 0, 0);
        return out;
    };
    EXPECT_EQ(list("false", 3, L"A;B;C;D"), L"A, B, C, et al.");
    EXPECT_EQ(list("true", 3, L"A;B;C;D"), L"A, B, C & D");
    // The cut needs more names than the limit. Three names at a limit of 3 are written in full,
    // with the last separator.
    EXPECT_EQ(list("false", 3, L"A;B;C"), L"A, B & C");
    EXPECT_EQ(list("false", 3, L"A;B"), L"A & B");
    // A limit of zero or less leaves no name at all, just the replacement text with its leading
    // comma.
    EXPECT_EQ(list("false", 0, L"A;B"), L", et al.");
    EXPECT_EQ(list("false", -5, L"A"), L", et al.");
    std::wstring many;
    // The list ends in a semicolon, which must not count as one more, empty author.
    for (int i = 0; i < 1000; ++i) many += L"Author" + std::to_wstring(i) + L", First;";
    EXPECT_EQ(list("false", 3, many), L"Author0 F, Author1 F, Author2 F, et al.");
    const std::wstring all = list("true", 3, many);
    EXPECT_EQ(all.rfind(L"Author0 F, Author1 F, ", 0), 0u);
    // The tail is 25 characters long: 11 for each of the two names and 3 for " & ". It proves that
    // the last of 1000 names is present and joined by the last separator.
    EXPECT_EQ(all.substr(all.size() - 25), L"Author998 F & Author999 F");
}

TEST_F(NameRules, OmissionKeepsTheLastName) {
    // Varies both limits, the omission setting and the number of authors. A null omission leaves
    // the setting out of the style text altogether, which is not the same as writing a value for
    // it.
    auto list = [&](int all, int party, const char* omission, int count) {
        const std::string name = Name(false, false, true, true, "FNSF_CAP_POINT", "WSF_WORDS_FIRST_LETTER_CAP");
        style = test::StyleFromText(
            test::BaseStyleText() +
            test::ListText("en", "",
                           "show_all_authors: false separator_author: \", \" separator_last_author: \", & \" "
                           "author_all_limit: " + std::to_string(all) + " author_party_limit: " +
                               std::to_string(party) + " author_replace: \", . . . \" author_name { " + name + " }" +
                               (omission ? std::string(" author_omission: ") + omission : std::string())));
        std::wstring authors;
        for (int i = 1; i <= count; ++i) authors += L"N" + std::to_wstring(i) + L", A;";
        CLiteralDataHanding f(&style);
        f.LoadNameSettings();
        f.SelectReferenceList(L"en");
        std::wstring out;
        f.FormatAuthorList(authors, out, 0, 0);
        return out;
    };
    std::wstring twenty, nineteen;
    // Builds the expected texts with the same separators as the style: ", & " stands before the
    // twentieth name, while the list of nineteen has none, because more text follows it.
    for (int i = 1; i <= 20; ++i) twenty += (i > 1 ? (i == 20 ? L", & " : L", ") : L"") + (L"N" + std::to_wstring(i) + L", A.");
    for (int i = 1; i <= 19; ++i) nineteen += (i > 1 ? L", " : L"") + (L"N" + std::to_wstring(i) + L", A.");
    EXPECT_EQ(list(20, 19, "AO_KEEP_LAST", 20), twenty);
    // With AO_KEEP_LAST the list is shortened only above author_all_limit: 20 names are written in
    // full, 21 give the first 19, the replacement text and the last name. N20 is the one left out.
    EXPECT_EQ(list(20, 19, "AO_KEEP_LAST", 21), nineteen + L", . . . N21, A.");
    EXPECT_EQ(list(20, 19, "AO_KEEP_LAST", 40), nineteen + L", . . . N40, A.");
    // The last name is never written twice.
    EXPECT_EQ(list(3, 5, "AO_KEEP_LAST", 4), L"N1, A., N2, A., N3, A., . . . N4, A.");
    // Without the setting (a style stored before it) the cut is the older one.
    EXPECT_EQ(list(20, 2, nullptr, 4), L"N1, A., N2, A., . . . ");
    // Naming AO_REPLACE_REST gives the same text as leaving the setting out. author_party_limit
    // alone decides then: four names are cut to two although author_all_limit is 20.
    EXPECT_EQ(list(20, 2, "AO_REPLACE_REST", 4), L"N1, A., N2, A., . . . ");
}

// Page ranges depend on the common rule's display form and separator.
std::wstring Pages(const std::string& format, const std::string& separator, const std::wstring& pages) {
    // The page settings sit in the common rule, which is passed as one block, so the parts without
    // influence on pages are filled with neutral values and both pinyin rules are switched off.
    const std::string rule =
        "bilingual: false page_num_show_format: " + format + " page_num_separator: \"" + separator + "\" "
        "journal_short_name: JSN_FULL journal_spell_rule: WSF_KEEPOLD title_spell_rule: WSF_KEEPOLD "
        "organ_spell_rule: WSF_KEEPOLD publisher_spell_rule: WSF_KEEPOLD city_spell_rule: WSF_KEEPOLD "
        "Citation_pinyin_rule { rule_work: false full_name { use_chinese: false only_family_name: false "
        "family_name_first: true name_separtor_name: false firstname_format: FNSF_FIRST_CAP lastname_format: WSF_KEEPOLD } } "
        "Reflist_pinyin_rule { rule_work: false full_name { use_chinese: false only_family_name: false "
        "family_name_first: true name_separtor_name: false firstname_format: FNSF_FIRST_CAP lastname_format: WSF_KEEPOLD } }";
    const literalstyle::Style style =
        test::StyleFromText(test::BaseStyleText("RS_NUMERIC_REFERENCES_METHOD", rule) + test::ListText("zh-CHS", ""));
    CLiteralDataHanding f(&style);
    // The page rule needs a chosen list but no loaded name settings, so LoadNameSettings is left
    // out here.
    f.SelectReferenceList(L"zh-CHS");
    std::wstring out;
    f.FormatPageRange(pages, out);
    return out;
}

TEST(PageRanges, DisplayForms) {
    // Parts are joined by "+" in the input. A reversed range is turned, parts are put in ascending
    // order and a page inside a range is absorbed: "12-15+12" gives 12-15. FIRST_PAGE therefore
    // prints the lowest page, 3 for "45-50+3", not the first one typed. An empty separator becomes
    // a blank. A number too large for 32 bits is held at 2147483647 before the range is turned.
    const struct {
        const char* format;
        const char* separator;
        const wchar_t* pages;
        const wchar_t* result;
    } cases[] = {
        {"PNSF_SHOW_FULL_PAGE", "-", L"25-21", L"21-25"},
        {"PNSF_SHOW_FULL_PAGE", "-", L"5+1-3", L"1-3, 5"},
        {"PNSF_SHOW_FULL_PAGE", "-", L"12-15+12", L"12-15"},
        {"PNSF_SHOW_FULL_PAGE", "", L"12-15", L"12 15"},
        {"PNSF_SHOW_FULL_PAGE", "–", L"12-15", L"12–15"},
        {"PNSF_SHOW_FIRST_PAGE", "-", L"45-50+3", L"3"},
        {"PNSF_SHOW_PAGE_ABBREVIATE", "-", L"123-128+200", L"123-8, 200"},
        {"PNSF_SHOW_PAGE_ABBREVIATE", "~", L"123-145", L"123~45"},
        {"PNSF_SHOW_PAGE_ABBREVIATE", "-", L"100-100", L"100"},
        // Typographic dashes and doubled hyphens join ranges as the hyphen does.
        {"PNSF_SHOW_FULL_PAGE", "-", L"901–915", L"901-915"},
        {"PNSF_SHOW_FULL_PAGE", "-", L"12--19+3—4", L"3-4, 12-19"},
        {"PNSF_SHOW_FULL_PAGE", "-", L"12 - 19", L"12-19"},
        {"PNSF_SHOW_PAGE_ABBREVIATE", "-", L"123－128", L"123-8"},
        // Parts without a page number are left out, whatever surrounds them.
        {"PNSF_SHOW_FULL_PAGE", "-", L"x-y", L""},
        // Article numbers are the pages as they stand, in every form.
        {"PNSF_SHOW_FULL_PAGE", "-", L"e0815", L"e0815"},
        {"PNSF_SHOW_FIRST_PAGE", "-", L" e0815 ", L"e0815"},
        {"PNSF_SHOW_PAGE_ABBREVIATE", "–", L"S12-S15", L"S12–S15"},
        {"PNSF_SHOW_FULL_PAGE", "-", L"x-y+7", L"7"},
        {"PNSF_SHOW_FULL_PAGE", "-", L"12-x", L"12"},
        {"PNSF_SHOW_FULL_PAGE", "-", L"", L""},
        {"PNSF_SHOW_FULL_PAGE", "-", L"99999999999-1", L"1-2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(Pages(c.format, c.separator, c.pages), c.result) << c.format << " " << c.pages;
}

TEST(Rules, FreeRulesWithoutAStyle) {
    EXPECT_EQ(MakeInitials(L"  john   robert ", L"."), L"J.R.");
    EXPECT_EQ(MakeInitials(L"", L"."), L"");
    // The blanks at both ends are removed, and the first word gets its capital although "a" is a
    // stop word; "of" inside the title stays in lower case.
    EXPECT_EQ(CapitalizeWords(L"  a tale of two cities  ", false), L"A Tale of Two Cities");
    std::wstring month;
    // There is no thirteenth month: the text stays empty, and the call has no other way of
    // reporting it here.
    EnglishMonthName(13, month);
    EXPECT_EQ(month, L"");
    // Without a chosen reference list the list rules give the text unchanged or nothing.
    CLiteralDataHanding none(nullptr);
    std::wstring out;
    none.FormatAuthorList(L"smith, john", out, 0, 0);
    EXPECT_EQ(out, L"smith, john");
    // The text still holds the name from the call before, so the empty result shows that the date
    // rule clears it when no list is chosen. The author rule does the opposite and hands its input
    // through.
    none.FormatDate(L"2012-01-01", out);
    EXPECT_EQ(out, L"");
    none.FormatEdition(out, 2, 0);
    EXPECT_EQ(out, L"");
}

}  // namespace
}  // namespace citeforge
