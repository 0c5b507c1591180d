// A bibliography of 1,000 entries (mixed types, Chinese and English records) formatted with
// each shipped style, one formatter per record as the citation export does (the author-date
// list sorted as its style says). Target: the national standard's 1,000 entries in 8 ms or less;
// each shipped style prints its figure ("list_ms", the milliseconds of one list of 1,000 entries,
// processor time of the benchmark's thread) beside the target ("target_ms"), and apart from it
// what making the records' field maps anew for each list takes ("records_ms": the formatter
// writes into the maps it is given, so each list is formatted from a fresh copy).

#include <benchmark/benchmark.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "Code/CiteForge/Style/EntryList.h"
#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"

namespace {

using citeforge::LiteralFieldMap;

std::vector<LiteralFieldMap> Records() {
    const LiteralFieldMap kinds[] = {
        {{L"Type", L"journal"}, {L"Language", L"2052"}, {L"Authors", L"张三;李四;王五;赵六"}, {L"Title", L"蓝田生物群"},
         {L"Media", L"科学通报"}, {L"Year", L"2012"}, {L"Volume", L"55"}, {L"Issue", L"034"},
         {L"PageScope", L"3219-3227"}},
        {{L"Type", L"journal"}, {L"Language", L"1033"}, {L"Authors", L"smith, john robert;doe, alice;roe, b;poe, c"},
         {L"Title", L"A study of things"}, {L"Media", L"Nature"}, {L"Year", L"2010"}, {L"Volume", L"12"},
         {L"Issue", L"3"}, {L"PageScope", L"45-50"}, {L"Url", L"http://x.org/a"}, {L"AccessedDate", L"2013-01-02"}},
        {{L"Type", L"book"}, {L"Language", L"zh-CHS"}, {L"Authors", L"王五"}, {L"Title", L"数据分析"}, {L"Version", L"2"},
         {L"Place", L"北京"}, {L"Press", L"科学出版社"}, {L"Year", L"2010"}, {L"PageScope", L"12-15"}},
        {{L"Type", L"degree"}, {L"Authors", L"赵六"}, {L"Title", L"论文题目"}, {L"City", L"武汉"}, {L"School", L"武汉大学"},
         {L"Year", L"2011"}},
        {{L"Type", L"conference"}, {L"Language", L"en"}, {L"Authors", L"Lee, Kim"}, {L"Title", L"Fast things"},
         {L"Media", L"Proc. of X"}, {L"Place", L"New York"}, {L"Press", L"ACM"}, {L"Year", L"2015"},
         {L"PageScope", L"1-10"}},
        {{L"Type", L"patent"}, {L"Authors", L"某公司"}, {L"Title", L"一种装置"}, {L"Country", L"中国"},
         {L"ISSN", L"CN1234567A"}, {L"Issue", L"2012-3-7"}},
        {{L"Type", L"eBulletin"}, {L"Authors", L"某网站"}, {L"Title", L"网页"}, {L"Url", L"http://e.com/p"},
         {L"ModifiedDate", L"2012-05-06"}, {L"AccessedDate", L"2013-01-02"}},
        {{L"Type", L"collection"}, {L"Language", L"en"}, {L"Authors", L"O'brien, ian;lefèvre, anne sophie"},
         {L"Title", L"Metadata in practice"}, {L"DutyPerson", L"Smith, John Robert;Doe, Alice"},
         {L"Media", L"Handbook of records"}, {L"Version", L"2"}, {L"Press", L"Academic Press"}, {L"Year", L"2019"},
         {L"PageScope", L"45-67"}, {L"DOI", L"10.1000/182"}},
    };
    std::vector<LiteralFieldMap> records;
    for (int i = 0; i < 1000; ++i) {
        LiteralFieldMap r = kinds[i % 8];
        // Distinct first authors and years, so that the author-date list has sorting to do.
        auto& authors = r[L"Authors"];
        authors = (i % 2 ? L"作者" : L"Author, ") + std::to_wstring((i * 7919) % 1000) + L";" + authors;
        r[L"Year"] = std::to_wstring(1950 + (i * 31) % 70);
        records.push_back(std::move(r));
    }
    return records;
}

void Bibliography1000(benchmark::State& state, const wchar_t* styleName) {
    literalstyle::Style style;
    if (!citeforge::ReadStyleFile(citeforge::DefaultStylePath(styleName), style)) {
        state.SkipWithError("the shipped style is not built");
        return;
    }
    const std::vector<LiteralFieldMap> records = Records();
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    double ms = 0, recordsMs = 0;
    for (auto _ : state) {
        const double t0 = now();
        std::vector<std::optional<LiteralFieldMap>> list(records.begin(), records.end());
        const double t1 = now();
        std::wstring text;
        for (const auto& entry : citeforge::FormatEntryList(&style, list)) {
            text += entry.text;
            text += L"\r\n";
        }
        benchmark::DoNotOptimize(text);
        const double t2 = now();
        ms += t2 - t1;
        recordsMs += t1 - t0;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["list_ms"] = ms / static_cast<double>(state.iterations());
    state.counters["records_ms"] = recordsMs / static_cast<double>(state.iterations());
    state.counters["target_ms"] = 8;
}
BENCHMARK_CAPTURE(Bibliography1000, gb7714_2005, L"国标7714-2005.els")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bibliography1000, vemo_standard, L"Vemo标准样式.els")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bibliography1000, apa, L"APA.els")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
