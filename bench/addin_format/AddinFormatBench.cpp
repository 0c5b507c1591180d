// The word-processor add-in's formatter on the shipped national-standard style: the fields and
// member selection of 1,000 generated records (all eleven types, half of them Chinese, three
// to eight authors each, one formatter per record as the add-in makes them), one author-year
// citation of 50 literals, and the style-field codec on 2 MB.
// Targets: 1,000 records <= 30 ms, one citation <= 0.5 ms, encode + decode of 2 MB <= 10 ms.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Code/CiteForge/Style/FieldTables.h"
#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/StyleCodec.h"
#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"

namespace {

using citeforge::LiteralFieldMap;

bool LoadShipped(literalstyle::Style& style, benchmark::State& state) {
    const std::wstring path = citeforge::DefaultStylePath(L"国标7714-2005.els");
    std::string error;
    if (path.empty() || !citeforge::ReadStyleFile(path, style, &error)) {
        state.SkipWithError(("the shipped style cannot be read: " + error).c_str());
        return false;
    }
    return true;
}

std::vector<LiteralFieldMap> Records() {
    static const wchar_t* const kChinese[] = {L"张三", L"李四", L"王五", L"赵六", L"欧阳修", L"钱七", L"孙八", L"周九"};
    static const wchar_t* const kWestern[] = {L"Smith, John Robert", L"Doe, Alice", L"O'Brien, Ian", L"Lee, Kim",
                                              L"de Vries, Anna", L"Müller, Hans", L"Zhang, San Feng", L"Roe, B"};
    std::vector<LiteralFieldMap> records;
    for (int i = 0; i < 1000; ++i) {
        const bool chinese = i % 2 == 0;
        LiteralFieldMap r;
        r[L"Type"] = citeforge::g_ReferenceTypes[i % citeforge::kReferenceTypeCount].key;
        r[L"Language"] = chinese ? L"2052" : L"1033";
        std::wstring authors;
        for (int a = 0; a < 3 + i % 6; ++a) {
            if (a) authors += L";";
            authors += chinese ? kChinese[(i + a) % 8] : kWestern[(i + a) % 8];
        }
        r[L"Authors"] = authors;
        r[L"Title"] = chinese ? L"蓝田生物群的发现与意义" : L"a study of the kidney in mice";
        r[L"Media"] = chinese ? L"科学通报" : L"Nature";
        r[L"Year"] = std::to_wstring(1950 + i % 70);
        r[L"Volume"] = std::to_wstring(i % 90);
        r[L"Issue"] = L"0" + std::to_wstring(i % 12);
        r[L"PageScope"] = std::to_wstring(100 + i) + L"-" + std::to_wstring(90 + i) + L"+3";
        r[L"Place"] = chinese ? L"北京" : L"New York";
        r[L"Press"] = chinese ? L"科学出版社" : L"Academic Press";
        r[L"PrintDate"] = L"2012-03-07";
        r[L"Version"] = L"2";
        if (i % 3 == 0) r[L"Url"] = L"http://example.org/" + std::to_wstring(i);
        r[L"AccessedDate"] = L"2013-01-02";
        records.push_back(std::move(r));
    }
    return records;
}

void FieldsAndMembers1000(benchmark::State& state) {
    literalstyle::Style style;
    if (!LoadShipped(style, state)) return;
    const std::vector<LiteralFieldMap> records = Records();
    for (auto _ : state) {
        size_t shown = 0;
        for (const LiteralFieldMap& source : records) {
            LiteralFieldMap record = source, fields;
            citeforge::CLiteralDataHanding formatter;
            formatter.SetStyle(&style);
            formatter.InitRefListNameRules();
            formatter.FormatReferenceFields(record, fields);
            const auto* group = formatter.FindTemplateGroup(formatter.GetReferenceSystem(), record[L"Type"]);
            for (int s : formatter.SelectTemplateMembers(group, fields)) shown += s;
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(FieldsAndMembers1000)->Unit(benchmark::kMillisecond);

void CitationOf50(benchmark::State& state) {
    literalstyle::Style style;
    if (!LoadShipped(style, state)) return;
    // An author-year copy with in-text entries for both languages.
    style.mutable_common_info()->set_reference_type(literalstyle::RS_AUTHORS_PUBLISHING_YEAR);
    for (const char* language : {"zh-CHS", "en"}) {
        auto* entry = style.add_author_year_in_text();
        entry->set_language(language);
        entry->mutable_citation_author()->set_type(literalstyle::MIT_ABBR_TITLE_REPLACE);
        entry->mutable_citation_author()->set_value("");
        auto* name = entry->mutable_citation_name();
        name->set_separator_author_year(", ");
        auto* list = name->mutable_citation_name();
        list->CopyFrom(style.reference_list(0).ref_list_name());
        list->set_author_all_limit(2);
        list->set_author_party_limit(1);
        list->set_author_replace(" et al.");
    }
    LiteralFieldMap authors, years, titles, languages;
    for (int i = 0; i < 50; ++i) {
        const std::wstring id = L"{" + std::to_wstring(1000 + i) + L"}";
        authors[id] = i % 2 ? L"Smith, John;Doe, Alice;Lee, Kim" : L"张三;李四";
        if (i % 7 == 0) authors[id] = L"";
        years[id] = std::to_wstring(2000 + i % 5);
        titles[id] = L"A study of the kidney in mice";
        languages[id] = i % 2 ? L"en" : L"zh-CHS";
    }
    for (auto _ : state) {
        citeforge::CLiteralDataHanding formatter;
        formatter.SetStyle(&style);
        formatter.InitCitationNameRules();
        std::wstring text;
        formatter.FormatAuthorYearCitation(authors, years, titles, languages, text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(CitationOf50)->Unit(benchmark::kMicrosecond);

void Base64TwoMegabytes(benchmark::State& state) {
    std::mt19937 random(1);
    std::vector<unsigned char> bytes(2 * 1024 * 1024);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    std::vector<unsigned char> decoded(bytes.size() * 4 / 3 + 4);
    for (auto _ : state) {
        _bstr_t text;
        citeforge::Base64Encode(bytes.data(), static_cast<int>(bytes.size()), text);
        const int count = citeforge::Base64Decode(text, decoded.data());
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(Base64TwoMegabytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
