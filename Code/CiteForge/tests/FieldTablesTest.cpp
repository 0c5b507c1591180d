// The constant tables: type codes, missing-field texts, stop words, HTML entities.

#include <gtest/gtest.h>

#include "Code/CiteForge/Style/FieldTables.h"

namespace citeforge {
namespace {

// Checks the constant lookup functions against literal tables, with no style, file or child
// process involved. Type codes, field labels and stop words are plain lookups that ignore case,
// and a key without an entry gives a fallback instead of an error: code Z for an unlisted type, an
// empty text for an unlisted label. The entity replacement is the one function whose result
// depends on the order of its table.
TEST(FieldTables, TypeCodesByKeyIgnoringCase) {
    const struct {
        const wchar_t* key;
        const wchar_t* code;
    } cases[] = {
        {L"journal", L"J"}, {L"Journal", L"J"}, {L"JOURNAL", L"J"}, {L"book", L"M"},       {L"degree", L"D"},
        {L"conference", L"C"}, {L"collection", L"C"}, {L"newspaper", L"N"}, {L"ebulletin", L"EB"},
        {L"report", L"R"},  {L"software", L"CP"}, {L"reference", L"K"}, {L"database", L"DB"},
        {L"ancients", L"O"}, {L"archive", L"B"},  {L"patent", L"P"},    {L"standard", L"S"},
        {L"general", L"Z"}, {L"thesis", L"Z"},    {L"", L"Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReferenceTypeCode(c.key), c.code) << c.key;
}

TEST(FieldTables, MissingFieldTextsFromTheLabelOfTheType) {
    const struct {
        const wchar_t* type;
        // The position has a meaning only together with the type: 20 gives one text for a patent,
        // another for a journal and a third for "general". Positions outside the table, here -1
        // and 37, give an empty text.
        int position;
        const wchar_t* text;
    } cases[] = {
        {L"journal", 8, L"期缺失"},       {L"book", 8, L"审校缺失"},        {L"degree", 8, L""},
        {L"journal", 10, L"卷缺失"},      {L"book", 10, L"卷缺失"},         {L"degree", 10, L""},
        {L"journal", 13, L""},            {L"degree", 13, L"学位缺失"},     {L"collection", 1, L"文章标题缺失"},
        {L"standard", 2, L"制定机构缺失"}, {L"patent", 20, L"专利号缺失"},   {L"journal", 20, L"ISSN缺失"},
        {L"general", 20, L"ISSN/ISBN缺失"}, {L"report", 14, L"组织/研究所缺失"}, {L"eBulletin", 35, L"更新/修订日期缺失"},
        {L"EBULLETIN", 7, L"发布年度缺失"}, {L"newspaper", 3, L""},          {L"journal", 36, L"引用日期缺失"},
        {L"journal", 37, L""},            {L"journal", -1, L""},            {L"software", 1, L""},
        {L"", 1, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(MissingFieldLabel(c.type, c.position), c.text) << c.type << " " << c.position;
}

TEST(FieldTables, StopWordsIgnoringCase) {
    for (const wchar_t* w : {L"a", L"An", L"THE", L"of", L"while", L"if", L"but"}) EXPECT_TRUE(IsStopWord(w)) << w;
    // Whole words are compared, without trimming: "off" is not matched by "of", nor "the " with
    // its blank by "the".
    for (const wchar_t* w : {L"", L"data", L"off", L"the "}) EXPECT_FALSE(IsStopWord(w)) << w;
}

TEST(FieldTables, HtmlEntitiesReplacedInTableOrder) {
    EXPECT_EQ(ReplaceHtmlEntities(L"a&nbsp;b&#160;&quot;x&#34;"), L"a b \"x\"");
    // "&amp;" comes before "&lt;": an escaped entity ends as its character.
    EXPECT_EQ(ReplaceHtmlEntities(L"&amp;lt;tag&gt;&#12288;"), L"<tag>  ");
}

}  // namespace
}  // namespace citeforge
