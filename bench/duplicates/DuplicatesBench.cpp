// The duplicate search on 10,000 generated records in three learning units (half of them
// Chinese, 1 to 6 authors each, one record in eight a copy of another with its title in other
// letter case and its authors written the other way round), conditions title and authors.
//
// The set-up runs the pairwise scan once and stops the program when the bucketed search
// gives other groups. Target: the bucketed search <= 5 s for the 10,000 records (it takes
// milliseconds); the pairwise scan is timed too, on 2,000 records, for comparison.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Code/CiteForge/Duplicate/DuplicateFinder.h"

namespace {

using namespace citeforge;

std::wstring Word(std::mt19937& rng, bool chinese) {
    std::wstring w;
    const int n = 2 + static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i) {
        w += chinese ? static_cast<wchar_t>(0x4E00 + rng() % 2000) : static_cast<wchar_t>(L'a' + rng() % 26);
    }
    if (!chinese) w[0] = static_cast<wchar_t>(w[0] - 32);
    return w;
}

UnitRecords Generate(size_t count) {
    std::mt19937 rng(20261217);
    UnitRecords units;
    std::vector<std::shared_ptr<SLiteratureInfo>> made;
    const wchar_t* vuns[] = {L"3F2A", L"8C01", L"C7D9"};
    for (size_t i = 0; i < count; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sLiterGuid = L"G" + std::to_wstring(i);
        r->sVunGuid = vuns[rng() % 3];
        if (!made.empty() && rng() % 8 == 0) {
            // A copy: other letter case, authors as "First Last".
            const auto& src = *made[rng() % made.size()];
            r->sTitle = src.sTitle;
            for (auto& c : r->sTitle) {
                if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
            }
            r->sAuthors = src.sAuthors;
            const size_t comma = r->sAuthors.find(L", ");
            if (comma != std::wstring::npos) {
                const size_t end = r->sAuthors.find(L';');
                const std::wstring first = r->sAuthors.substr(comma + 2, end == std::wstring::npos ? end : end - comma - 2);
                r->sAuthors = first + L" " + r->sAuthors.substr(0, comma);
            }
        } else {
            const bool chinese = rng() % 2 == 0;
            for (int w = 0, n = 3 + static_cast<int>(rng() % 8); w < n; ++w) {
                r->sTitle += (w ? L" " : L"") + Word(rng, chinese);
            }
            for (int a = 0, n = 1 + static_cast<int>(rng() % 6); a < n; ++a) {
                r->sAuthors += chinese ? Word(rng, true) : Word(rng, false) + L", " + Word(rng, false);
                r->sAuthors += L";";
            }
        }
        made.push_back(r);
        units[r->sVunGuid].push_back(r);
    }
    return units;
}

std::string Describe(const DuplicateGroups& groups) {
    std::string s;
    for (const auto& g : groups) {
        for (const auto& r : g) s += std::string(r->sLiterGuid.begin(), r->sLiterGuid.end()) + " ";
        s += "\n";
    }
    return s;
}

SDuplicateQuery TitleAndAuthors() {
    SDuplicateQuery q;
    q.mask1 = kDupTitle | kDupAuthors;
    return q;
}

const UnitRecords& Records() {
    static const UnitRecords units = [] {
        UnitRecords u = Generate(10000);
        std::atomic<int32_t> stop{0};
        const DuplicateGroups plain = FindDuplicatesPlain(u, TitleAndAuthors(), stop);
        const DuplicateGroups fast = FindDuplicates(u, TitleAndAuthors(), stop);
        if (plain.empty() || Describe(plain) != Describe(fast)) {
            std::fprintf(stderr, "the bucketed search differs from the pairwise scan (%zu / %zu groups)\n",
                         fast.size(), plain.size());
            std::exit(1);
        }
        return u;
    }();
    return units;
}

void BM_FindDuplicates10000(benchmark::State& state) {
    const UnitRecords& units = Records();
    std::atomic<int32_t> stop{0};
    size_t groups = 0;
    for (auto _ : state) {
        DuplicateGroups g = FindDuplicates(units, TitleAndAuthors(), stop);
        groups = g.size();
        benchmark::DoNotOptimize(g);
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["records/s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindDuplicates10000)->Unit(benchmark::kMillisecond);

void BM_PairwiseScan2000(benchmark::State& state) {
    static const UnitRecords units = Generate(2000);
    std::atomic<int32_t> stop{0};
    for (auto _ : state) benchmark::DoNotOptimize(FindDuplicatesPlain(units, TitleAndAuthors(), stop));
    state.counters["records/s"] = benchmark::Counter(2000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PairwiseScan2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
