// The discovery paths that grow with their input: the merge of a folder's push analysis, the
// reading of a push answer and the writing of a comment-list body.
#include <benchmark/benchmark.h>

#include <string>

#include "Code/CloudGate/Services/AnalyPushClient.h"
#include "Code/CloudGate/Services/ServiceRequest.h"
#include "Code/CloudGate/Services/Url_TrelOdata.h"

namespace {

// Records of 20 results each; every other result is shared with the other records.
std::vector<PushList> FolderResults(int records) {
    std::vector<PushList> out(records);
    for (int r = 0; r < records; ++r) {
        for (int i = 0; i < 20; ++i) {
            auto p = std::make_shared<SPushLiterature>();
            const bool shared = i % 2 == 0;
            p->sTitle = (shared ? L"Shared Title " : L"Own Title ") + std::to_wstring(shared ? i : r * 20 + i);
            p->sAuthor = L"作者甲;作者乙";
            p->sMedia = L"期刊名称";
            p->sPubYear = L"2015";
            out[r].push_back(p);
        }
    }
    return out;
}

void BM_MergeFolder(benchmark::State& state) {
    const auto results = FolderResults(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::shared_ptr<SAnalyPushData>> items;
        CPushMerge merge(items);
        for (const auto& r : results) merge.Add(r);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(BM_MergeFolder)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

std::string PushAnswer(int rows) {
    std::string s = "{\"Count\":" + std::to_string(rows) + ",\"Rows\":[";
    for (int i = 0; i < rows; ++i) {
        if (i) s += ",";
        s += "{\"Id\":\"FILE" + std::to_string(i) + "\",\"Type\":\"CJFD\",\"Cells\":[";
        s += "{\"Name\":\"Title\",\"Value\":\"题名 " + std::to_string(i) + "\"},";
        s += "{\"Name\":\"Creator\",\"Value\":\"甲;;乙,丙\"},{\"Name\":\"Source\",\"Value\":\"期刊\"},";
        s += "{\"Name\":\"Year\",\"Value\":\"2015\"},{\"Name\":\"CitedTimes\",\"Value\":\"12\"}]}";
    }
    return s + "]}";
}

void BM_ReadPushAnswer(benchmark::State& state) {
    const std::string answer = PushAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PushList items;
        int count = 20;
        benchmark::DoNotOptimize(Url_TrelOdata::ParseJsonText(answer, items, count));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_ReadPushAnswer)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_CommentListBody(benchmark::State& state) {
    std::set<std::wstring> ids;
    for (int i = 0; i < state.range(0); ++i) ids.insert(L"LITERATURE-" + std::to_wstring(i) + L"-文献");
    for (auto _ : state) {
        benchmark::DoNotOptimize(CJsonBody().AddArray("ArrRelationId", ids).Add("Page", 1).Add("Count", 10).Text());
    }
}
BENCHMARK(BM_CommentListBody)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
