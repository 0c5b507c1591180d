// The record field tables (labels, types, languages) and the splitting of multi-value fields.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Code/GridView/FieldTables.h"

using namespace GridView;

TEST(FieldTables, LabelsNameTheirFieldKeysAndNumbers) {
    const auto& table = GetFieldKeyTable();
    struct Case {
        const wchar_t* label;
        const wchar_t* key;
        int number;
    };
    const Case cases[] = {
        {L"获取和访问路径", L"Link", 0}, {L"报纸名称英译", L"MediaEn", 2}, {L"文献类型", L"DataType", 5},
        {L"专利名称", L"Title", 6},      {L"会议/论文集", L"Media", 8},     {L"ISSN/ISBN", L"ISSN", 9},
        {L"会议地点", L"Period", 12},    {L"制定机构", L"Author", 13},      {L"申请者", L"Teacher", 14},
        {L"时间", L"PubTime", 17},       {L"大学", L"Organ", 28},           {L"主题", L"Keyword", 36},
        {L"语言", L"LCID", 39},          {L"页数", L"PageCount", 40},
    };
    for (const Case& c : cases) {
        const auto it = table.find(c.label);
        ASSERT_NE(it, table.end()) << c.label;
        EXPECT_EQ(it->second.key, c.key);
        EXPECT_EQ(it->second.number, c.number);
    }
    // 41 keys, numbered 0 to 40, each with at least one label; an unknown label has none.
    std::vector<int> labels(41, 0);
    for (const auto& [label, field] : table) {
        ASSERT_GE(field.number, 0);
        ASSERT_LT(field.number, 41);
        ++labels[field.number];
    }
    for (int n = 0; n < 41; ++n) EXPECT_GT(labels[n], 0) << n;
    EXPECT_EQ(table.count(L"页码"), 0u);
    EXPECT_EQ(&GetFieldKeyTable(), &table);
}

TEST(FieldTables, RecordTypesAndTheirNormalForm) {
    const std::pair<int, const wchar_t*> names[] = {
        {1, L"图书"}, {2, L"论文集"}, {3, L"学位论文"}, {4, L"会议论文"}, {5, L"期刊"},
        {6, L"电子文献"}, {7, L"通用"}, {8, L"标准"}, {9, L"报纸"}, {10, L"研究报告"},
        {11, L"专利"}, {12, L"年鉴"}, {13, L"引文库"}, {14, L"专注"}, {15, L"图片"}};
    for (const auto& [code, name] : names) {
        int c = code;
        EXPECT_EQ(GetRecordTypeName(c), name);
        EXPECT_EQ(c, code);
        EXPECT_EQ(GetRecordTypeCode(name), code);
    }
    EXPECT_EQ(GetRecordTypeTable().size(), 15u);
    for (int unknown : {0, 16, 99, -3}) {
        int c = unknown;
        EXPECT_EQ(GetRecordTypeName(c), L"期刊");
        EXPECT_EQ(c, 5);
    }
    EXPECT_EQ(GetRecordTypeCode(L"杂志"), 0);
    // The type field: its leading digits; an unknown type is written back as 5.
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> fields[] = {
        {L"3", L"3", L"学位论文"}, {L"99", L"5", L"期刊"}, {L"", L"5", L"期刊"},
        {L"11abc", L"11abc", L"专利"}, {L"x", L"5", L"期刊"}, {L"15", L"15", L"图片"}};
    for (const auto& [in, out, name] : fields) {
        std::wstring field = in;
        EXPECT_EQ(NormalizeRecordType(field), name) << in;
        EXPECT_EQ(field, out) << in;
    }
}

TEST(FieldTables, TheLanguageListStartsWithChineseAndEnglishThenTheOthersInOrder) {
    const auto& ids = GetLanguageIds();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], 2052);
    EXPECT_EQ(ids[1], 1033);
    for (size_t i = 3; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
    EXPECT_EQ(GetLanguageNameAt(0), L"中文(中华人民共和国)");
    EXPECT_EQ(GetLanguageNameAt(1), L"英语(美国)");
    EXPECT_FALSE(GetLanguageNameAt(2).empty());
    EXPECT_TRUE(GetLanguageNameAt(-1).empty());
    EXPECT_TRUE(GetLanguageNameAt(static_cast<int>(ids.size())).empty());
    // Skipped identifiers and the first name of one already there.
    const size_t before = GetLanguageNames().size();
    for (const wchar_t* skipped : {L"00000C00", L"00001400", L"00001000", L"0000007F", L"00000800", L"00000000",
                                   L"00000400", L"00000100", L"zz"})
        EXPECT_TRUE(CollectSystemLanguage(const_cast<LPWSTR>(skipped)));
    EXPECT_TRUE(CollectSystemLanguage(const_cast<LPWSTR>(L"00000804")));
    EXPECT_TRUE(CollectSystemLanguage(const_cast<LPWSTR>(L"0000ffff")));  // no name: not added
    EXPECT_EQ(GetLanguageNames().size(), before);
    EXPECT_EQ(GetLanguageNames().at(2052), L"中文(中华人民共和国)");
}

TEST(FieldTables, SplitMultiValueKeepsChineseRunsAndWritesWesternNamesLastFirst) {
    struct Case {
        std::wstring in;
        std::vector<std::wstring> values;
        std::wstring text;
    };
    const Case cases[] = {
        {L"张三;李四", {L"张三", L"李四"}, L"张三;李四"},
        {L"张三;李四;", {L"张三", L"李四"}, L"张三;李四"},
        {L"Smith, John; Doe, Jane", {L"Smith, John", L"Doe, Jane"}, L"Smith, John;Doe, Jane"},
        {L"Li Si；Wang Wu", {L"Si, Li", L"Wu, Wang"}, L"Si, Li;Wu, Wang"},
        {L"Smith, John, Doe, Jane", {L"Smith, John Doe Jane"}, L"Smith, John Doe Jane"},
        {L"张三, Smith, John, Doe, Jane", {L"张三", L"Smith, John", L"Doe, Jane"}, L"张三;Smith, John;Doe, Jane"},
        {L"张三，Smith，John", {L"张三", L"Smith, John"}, L"张三;Smith, John"},
        {L"张三 Zhang San", {L"张三", L"San, Zhang"}, L"张三;San, Zhang"},
        {L"张三 李四", {L"张三 李四"}, L"张三 李四"},
        {L"Smith,John", {L"Smith, John"}, L"Smith, John"},
        {L"John   Paul  Smith", {L"Smith, John Paul"}, L"Smith, John Paul"},
        {L";;", {}, L""},
        {L"", {}, L""},
        {L"Madonna \r\n", {L"Madonna"}, L"Madonna"},
        // U+9FA5 is the last character of the Chinese range, U+9FA6 is taken as Western.
        {L"\u9FA5 Ann Lee", {L"\u9FA5", L"Lee, Ann"}, L"\u9FA5;Lee, Ann"},
        {L"\u9FA6 Ann Lee", {L"Lee, \u9FA6 Ann"}, L"Lee, \u9FA6 Ann"},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> values;
        EXPECT_EQ(SplitMultiValue(c.in, L";", values), c.text) << std::string(c.in.begin(), c.in.end());
        EXPECT_EQ(values, c.values);
    }
    EXPECT_EQ(TrimLineEnds(L"abc \r\n"), L"abc");
    EXPECT_EQ(TrimLineEnds(L" a b"), L" a b");
}
