// The author-name splitter, the two Western name forms and the reference-type names, as
// tables of inputs and their expected results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/CiteForge/Duplicate/AuthorNames.h"
#include "Code/CiteForge/Duplicate/ReferenceTypes.h"
#include "Platform/Text/Unicode.h"

using namespace citeforge;

namespace {

// Runs the name and type functions over literal inputs and compares whole results, so the order
// and number of names count as much as their spelling. Several of these functions both return a
// value and change an argument, and the tests check the two effects separately. Inputs are
// converted to UTF-8 for the failure messages, because those go to a narrow stream.
std::string U8(const std::wstring& w) { return vemo::text::WideToUtf8(w); }

TEST(SplitAuthorNames, SplitsEveryKindOfAuthorField) {
    struct SCase {
        const wchar_t* authors;
        std::vector<std::wstring> names;
    };
    // A comma has two readings. Between Western words it parts surname from given name; next to a
    // Chinese name it parts people. So "张三,Smith,John" gives two names, but "Smith,张三,John" gives
    // three, since the Chinese name stands between the Western halves. A blank parts names only
    // where the script changes: "张三 李四" stays one name, with runs of blanks reduced to one.
    const SCase cases[] = {
        {L"Smith, John", {L"Smith, John"}},
        {L"John Smith", {L"Smith, John"}},
        {L"John A. Smith", {L"Smith, John A."}},
        {L"Smith,John", {L"Smith, John"}},
        {L"Smith, John, Jr.", {L"Smith, John Jr."}},
        {L"Smith, John; Doe, Jane", {L"Smith, John", L"Doe, Jane"}},
        {L"Doe, Jane; John Smith; Plato", {L"Doe, Jane", L"Smith, John", L"Plato"}},
        {L"Smith，John；Doe，Jane", {L"Smith, John", L"Doe, Jane"}},
        {L"John    Smith", {L"Smith, John"}},
        {L"Smith, John\r\n", {L"Smith, John"}},
        {L"张三;李四", {L"张三", L"李四"}},
        {L"张三；李四\r\n", {L"张三", L"李四"}},
        {L"张三 李四", {L"张三 李四"}},
        {L"张三  李四 \n", {L"张三 李四"}},
        {L"张三，李四", {L"张三", L"李四"}},
        {L"张三, ,李四", {L"张三", L"李四"}},
        {L"张三,Smith,John", {L"张三", L"Smith, John"}},
        {L"Smith,张三,John", {L"Smith", L"张三", L"John"}},
        {L"张三 John Smith", {L"张三", L"Smith, John"}},
        {L"John Smith 张三 李四", {L"Smith, John", L"张三 李四"}},
        {L"", {}},
        {L";; ;\r\n", {}},
    };
    for (const auto& c : cases) {
        // Fresh for each case, because the splitter appends to what the vector already holds.
        std::vector<std::wstring> names;
        SplitAuthorNames(c.authors, L";", names);
        EXPECT_EQ(names, c.names) << U8(c.authors);
    }
}

TEST(SplitAuthorNames, AppendsAndJoinsWithTheSeparator) {
    std::vector<std::wstring> names{L"earlier"};
    // The separator shapes only the returned text; the input is still cut at its own ";".
    // "earlier" stays in the vector but is absent from the returned text.
    EXPECT_EQ(SplitAuthorNames(L"John Smith;张三", L"; ", names), L"Smith, John; 张三");
    EXPECT_EQ(names, (std::vector<std::wstring>{L"earlier", L"Smith, John", L"张三"}));
    // The vector holds three names by now, so an empty result shows that the text is built from
    // this call's names alone.
    EXPECT_EQ(SplitAuthorNames(L"", L";", names), L"");
}

TEST(WesternNames, NormalizeAndInvertPairs) {
    const std::pair<const wchar_t*, const wchar_t*> inverted[] = {
        {L"John Smith", L"Smith, John"}, {L"John A. Smith", L"Smith, John A."},
        {L"Plato", L"Plato"},            {L"", L""},
    };
    for (const auto& [in, out] : inverted) EXPECT_EQ(InvertWesternName(in), out) << U8(in);
    // Blanks are trimmed at the ends but kept before the comma, hence "Smith , John A."; a comma
    // with nothing after it is dropped.
    const std::pair<const wchar_t*, const wchar_t*> normalized[] = {
        {L"Smith, John", L"Smith, John"}, {L"Smith,John", L"Smith, John"},
        {L"Smith, John,", L"Smith, John"}, {L" Smith , John A.", L"Smith , John A."},
        {L"John Smith", L"Smith, John"},  {L"Smith,", L"Smith"},
    };
    for (const auto& [in, out] : normalized) EXPECT_EQ(NormalizeWesternName(in), out) << U8(in);
    // Both forms of one name meet.
    EXPECT_EQ(NormalizeWesternName(L"John Smith"), NormalizeWesternName(L"Smith, John"));
}

TEST(ReferenceTypes, NamesAndTheJournalFallback) {
    EXPECT_EQ(GetReferenceTypeName(1), L"图书");
    EXPECT_EQ(GetReferenceTypeName(5), L"期刊");
    EXPECT_EQ(GetReferenceTypeName(11), L"专利");
    EXPECT_EQ(GetReferenceTypeName(15), L"图片");
    // 0 and 16 lie just outside the table's range of 1 to 15.
    for (int unknown : {0, 16, -1, 1000}) EXPECT_EQ(GetReferenceTypeName(unknown), L"期刊") << unknown;

    struct SCase {
        const wchar_t* style;
        const wchar_t* name;
        const wchar_t* after;
    };
    // The name alone cannot tell a known 5 from the fallback, so the text afterwards is compared
    // too: "05" reads as 5 and stays "05", while "16" becomes "5".
    const SCase cases[] = {
        {L"3", L"学位论文", L"3"},  {L" 11abc", L"专利", L" 11abc"}, {L"05", L"期刊", L"05"},
        {L"+2", L"论文集", L"+2"}, {L"", L"期刊", L"5"},            {L"16", L"期刊", L"5"},
        {L"x1", L"期刊", L"5"},    {L"-3", L"期刊", L"5"},
    };
    for (const auto& c : cases) {
        std::wstring style = c.style;
        EXPECT_EQ(NormalizeReferenceType(style), c.name) << U8(c.style);
        EXPECT_EQ(style, c.after) << U8(c.style);
    }
}

}  // namespace
