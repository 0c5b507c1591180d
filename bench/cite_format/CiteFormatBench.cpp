// A bibliography of 1,000 entries (mixed types, Chinese and English records) formatted with
// the shipped numeric style, one formatter per record as the citation export does.
// Target: the whole bibliography in at most 100 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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
    };
    std::vector<LiteralFieldMap> records;
    for (int i = 0; i < 1000; ++i) records.push_back(kinds[i % 7]);
    return records;
}

void BM_Bibliography1000(benchmark::State& state) {
    literalstyle::Style style;
    if (!citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), style)) {
        state.SkipWithError("the shipped style is not built");
        return;
    }
    const std::vector<LiteralFieldMap> records = Records();
    for (auto _ : state) {
        std::wstring text;
        int index = 1;
        for (LiteralFieldMap fields : records) {
            citeforge::CLiteralDataHanding formatter(&style);
            formatter.LoadNameSettings();
            std::wstring entry;
            formatter.FormatReference(fields, entry, index++);
            text += entry;
            text += L"\r\n";
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Bibliography1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
