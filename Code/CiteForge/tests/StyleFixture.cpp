/*
 * Builds citation styles as protobuf text and runs command-line programs, so that tests can
 * compare results against small hand-made styles. The text is assembled bottom-up: groups of
 * members go into a reference list, lists are appended to the base text, and the whole is parsed
 * into a style message at the end. Until then everything is plain string concatenation, so a
 * mistake in a fragment shows up only when the parser reads it. The running half turns an argument
 * list into one quoted shell line and returns its exit status and both output streams.
 */
#include "Code/CiteForge/tests/StyleFixture.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/support/TestSupport.h"

namespace citeforge::test {

namespace {

const char kFont[] = "font { name: \"宋体\" size: 10.5 bold: false italic: false underline: false }";

// Gives a measure with a type and no amount: Unit("left_indent") yields "left_indent { type:
// UT_POUND }".
std::string Unit(const char* name) { return std::string(name) + " { type: UT_POUND }"; }

std::string Paragraph() {
    return "paragraph { alignment: PA_LEFT " + Unit("left_indent") + " " + Unit("right_indent") + " " +
           Unit("first_line_indent") + " " + Unit("hanging_indent") + " " + Unit("space_before") + " " +
           Unit("space_after") + " line_spacing { type: LS_SINGLE } hanging_indent_type: 0 }";
}

// Field names here and in the builders below must match the schema letter for letter, odd
// spellings included, because the text parser rejects unknown names.
const char kDefaultCommonRule[] =
    "bilingual: false page_num_show_format: PNSF_SHOW_FULL_PAGE page_num_separator: \"-\" "
    "journal_short_name: JSN_FULL journal_spell_rule: WSF_KEEPOLD title_spell_rule: WSF_KEEPOLD "
    "organ_spell_rule: WSF_KEEPOLD publisher_spell_rule: WSF_KEEPOLD city_spell_rule: WSF_KEEPOLD "
    "Citation_pinyin_rule { rule_work: true full_name { use_chinese: false only_family_name: false "
    "family_name_first: true name_separtor_name: false firstname_format: FNSF_FIRST_CAP "
    "lastname_format: WSF_WORDS_FIRST_LETTER_CAP } } "
    "Reflist_pinyin_rule { rule_work: true full_name { use_chinese: false only_family_name: false "
    "family_name_first: true name_separtor_name: false firstname_format: FNSF_FIRST_CAP "
    "lastname_format: WSF_WORDS_FIRST_LETTER_CAP } }";

}  // namespace

// A non-empty `commonRule` replaces the default settings whole; nothing is merged, so it must
// carry every setting the test needs.
std::string BaseStyleText(const std::string& system, const std::string& commonRule) {
    return "common_info { name: \"手工样式\" description: \"test\" create_time: \"\" update_time: \"\" "
           "style_type: ST_CHINESEJOURNALS reference_type: " + system + " default_language: \"zh-CHS\" }\n"
           "ref_title_layout { name: \"参考文献\" " + std::string(kFont) + " " + Paragraph() + " }\n"
           "ref_list_layout { " + Paragraph() + " chinese_font { name: \"宋体\" size: 10 bold: false italic: false "
           "underline: false } english_font { name: \"Arial\" size: 10 bold: false italic: false underline: false } "
           "reference_index_prefix: \"[\" reference_index_suffix: \"]\" align_left: true }\n"
           "common_rule { " + (commonRule.empty() ? std::string(kDefaultCommonRule) : commonRule) + " }\n"
           "citation_format { format_bracket: true foramt_super_script: true format_num_limit: 3 "
           "format_separator: \",\" format_separator_cap: false }\n";
}

// Only the first character of an item selects its kind, so markers do not combine: "!'x'" becomes
// a necessary field whose context is 'x' with its quotes. Contexts are inserted unescaped; a
// double quote or backslash must arrive already escaped for text format.
std::string GroupText(const std::string& groupType, const std::vector<std::string>& items) {
    std::string text = "edit_group_member { group_type: \"" + groupType + "\"\n";
    for (const std::string& item : items) {
        std::string type = "Field", context = item, necessary = "false";
        if (item[0] == '\'') {
            type = "Punctuation";
            // Drops the first and last characters: "', '" has size 4, so substr(1, 2) leaves a
            // comma and a space.
            context = item.substr(1, item.size() - 2);
        } else if (item[0] == '~') {
            type = "Text";
            context = item.substr(1);
        } else if (item[0] == '<' || item[0] == '>') {
            type = item[0] == '<' ? "Prefix" : "Suffix";
            context = item.substr(1);
        } else if (item[0] == '?') {
            // Differs from the default "Field" only in case; the value is a quoted string, so the
            // parser accepts either spelling.
            type = "field";
            context = item.substr(1);
        } else if (item[0] == '!') {
            context = item.substr(1);
            necessary = "true";
        }
        text += "  member { context: \"" + context + "\" type: \"" + type + "\" " + kFont +
                " is_necessary: " + necessary + " }\n";
    }
    return text + "}\n";
}

std::string ListText(const std::string& language, const std::string& groups, const std::string& nameFormat,
                     const std::string& extra, const std::string& templateName) {
    const std::string name = nameFormat.empty()
                                 ? "show_all_authors: false separator_author: \", \" separator_last_author: \", \" "
                                   "author_all_limit: 3 author_party_limit: 3 author_replace: \", 等\" "
                                   "author_name { use_chinese: false only_family_name: false family_name_first: true "
                                   "name_separtor_name: false firstname_format: FNSF_FIRST_CAP "
                                   "lastname_format: WSF_WORDS_FIRST_LETTER_CAP }"
                                 : nameFormat;
    // `extra` lands directly in the reference list, after the name block, while `groups` goes
    // inside the block named by `templateName`. The two closing braces end that block and then the
    // list.
    return "reference_list { language: \"" + language + "\" data_foramt: DFH_YEAR_MONTH_DAY "
           "ref_List_author { type: MIT_REPLACE_TEXT value: \"佚名\" } "
           "ref_List_place_publish { type: MIT_REPLACE_TEXT value: \"出版地不详\" } "
           "ref_List_publisher { type: MIT_OMIT value: \"\" } edition_publish: EF_CHINRESE_EDITION "
           "ref_list_name { " + name + " } " + extra + "\n" + templateName + " {\n" + groups + "}\n}\n";
}

literalstyle::Style StyleFromText(const std::string& text) {
    literalstyle::Style style;
    // A failed expectation does not stop the test, so the caller still receives the message,
    // possibly only partly filled. The input text is printed to help find the bad fragment.
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &style)) << text;
    return style;
}

// Nothing is special inside single quotes except the quote itself, which is written by closing,
// adding an escaped quote and reopening: it's becomes 'it'\''s'. An empty argument becomes '' and
// so still counts as one.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

CiteRun Shell(const std::string& commandLine) {
    CiteRun run;
    vemo::test::TempDir dir("cite-err");
    const std::string errFile = (dir.path() / "stderr").string();
    // popen offers a single pipe, so stderr goes to a file. The redirection is appended to the
    // text and binds to the last command of a pipeline or list only.
    FILE* p = popen((commandLine + " 2>" + Quote(errFile)).c_str(), "r");
    if (!p) return run;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) run.out.append(buf, n);
    // pclose waits for the shell to end, so it must come before the status is decoded and the
    // stderr file is read.
    const int rc = pclose(p);
    // Status stays -1 when popen fails, and is also -1 when the shell did not exit normally.
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.err = vemo::test::ReadFile(errFile);
    return run;
}

CiteRun Cite(const std::vector<std::string>& args) {
    // The program path is quoted like the arguments, so spaces and wildcards in either reach the
    // program unchanged.
    std::string line = Quote((vemo::test::BinDir() / "citeforge-cite").string());
    for (const std::string& a : args) line += " " + Quote(a);
    return Shell(line);
}

}  // namespace citeforge::test
