// The record-field pieces: the attachment and remark store (reading a document of 1,000
// entries; a delete that lowers a LastID of 2147483647 over a few entries, one pass over the
// entries rather than one look-up per lower number) and the source database names.
#include <benchmark/benchmark.h>

#include <string>

#include "Code/GridView/SourceDatabases.h"
#include "Code/GridView/XmlItemStore.h"

namespace {

std::wstring Document(int entries) {
    std::wstring xml = L"<AdjunctInfo LastID=\"0\"></AdjunctInfo>";
    int id = 0;
    for (int i = 0; i < entries; ++i)
        xml = GridView::AppendXmlDataItem(L"Adjunct", xml, L"附件 " + std::to_wstring(i),
                                          L"C:\\data\\files\\" + std::to_wstring(i) + L".pdf", i % 4, id);
    return xml;
}

void BM_ParseXmlDataItems1000(benchmark::State& state) {
    const std::wstring xml = Document(1000);
    for (auto _ : state) {
        GridView::XmlDataItems items;
        int last = 0;
        benchmark::DoNotOptimize(GridView::ParseXmlDataItems(L"Adjunct", xml, items, last));
    }
}
BENCHMARK(BM_ParseXmlDataItems1000)->Unit(benchmark::kMillisecond);

void BM_DeleteWithHugeLastId(benchmark::State& state) {
    const std::wstring xml = L"<AdjunctInfo LastID=\"2147483647\"><AdjunctData ID=\"3\" Title=\"a\" Type=\"0\">x"
                             L"</AdjunctData><AdjunctData ID=\"2147483647\" Title=\"b\" Type=\"1\">y</AdjunctData>"
                             L"</AdjunctInfo>";
    for (auto _ : state) {
        int last = 0;
        benchmark::DoNotOptimize(GridView::DeleteXmlDataItem(L"Adjunct", xml, 2147483647, last));
    }
}
BENCHMARK(BM_DeleteWithHugeLastId)->Unit(benchmark::kMicrosecond);

// A record's database code shown as its name (a code with a year suffix, in lower case).
void BM_LookupSourceDatabase(benchmark::State& state) {
    const std::wstring code = L"cdfd2019";
    GridView::LookupSourceDatabase(code);  // the table is read on first use
    for (auto _ : state) benchmark::DoNotOptimize(GridView::LookupSourceDatabase(code));
}
BENCHMARK(BM_LookupSourceDatabase)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
