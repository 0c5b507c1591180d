// The frame's search and report-list work at its largest expected sizes. Targets: the nine
// link-search addresses of a 1,000-character text (Chinese, letters, blanks and signs) built
// in under 1 ms; a report list of 1,000 entries read and decoded, and encoded and written, in
// under 5 ms each. The configuration is a fixed table (the built-in addresses' form), so the
// figure is the builder's own.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Code/VemoLumio/Workspace/SearchLinks.h"
#include "bench/BenchInRoot.h"

namespace {

std::wstring SearchText() {
    const std::wstring unit = L"蛋白质 folding+α/β 结构 ";
    std::wstring text;
    while (text.size() < 1000) text += unit;
    text.resize(1000);
    return text;
}

void LinkAddresses(benchmark::State& state) {
    std::map<std::wstring, std::wstring> config;
    for (const auto& s : search_links::kLinkSearches) {
        config[s.searchKey] = std::wstring(L"http://search.example/") + s.searchKey + L"?q=";
        config[s.homeKey] = std::wstring(L"http://search.example/") + s.homeKey;
    }
    const search_links::ConfigLookup lookup = [&](const std::wstring& key) { return config[key]; };
    const std::wstring text = SearchText();
    size_t length = 0;
    for (auto _ : state) {
        for (const auto& s : search_links::kLinkSearches) length += search_links::LinkSearchAddress(s, text, lookup).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(LinkAddresses)->Unit(benchmark::kMicrosecond);

std::vector<SReportEntry> Entries() {
    std::vector<SReportEntry> entries;
    for (int i = 0; i < 1000; ++i)
        entries.push_back({L"/home/用户/文档/开题报告/第" + std::to_wstring(i) + L"稿 report draft.docx", 0});
    return entries;
}

std::wstring ListFile() { return (std::filesystem::path(getenv("VEMO_ROOT")) / "ReportList.dat").wstring(); }

void WriteReportList(benchmark::State& state) {
    const auto entries = Entries();
    const std::wstring file = ListFile();
    for (auto _ : state) {
        const std::vector<BYTE> bytes = ReportList::Encode(entries);
        if (!ReportList::WriteFileBytes(file, bytes.data(), bytes.size())) state.SkipWithError("cannot write the list");
    }
}
BENCHMARK(WriteReportList)->Unit(benchmark::kMicrosecond);

void ReadReportList(benchmark::State& state) {
    const std::vector<BYTE> bytes = ReportList::Encode(Entries());
    const std::wstring file = ListFile();
    if (!ReportList::WriteFileBytes(file, bytes.data(), bytes.size())) state.SkipWithError("cannot write the list");
    std::vector<BYTE> read;
    for (auto _ : state) {
        if (!ReportList::ReadFileBytes(file, read)) state.SkipWithError("cannot read the list");
        const SReportList list = ReportList::Decode(read.data(), read.size());
        if (list.entries.size() != 1000 || list.damaged) state.SkipWithError("the list came back wrong");
        benchmark::DoNotOptimize(list.entries.data());
    }
}
BENCHMARK(ReadReportList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv); }
