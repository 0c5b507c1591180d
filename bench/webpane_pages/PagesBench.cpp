// The retrieval pages' native side (targets): the dispatcher alone <= 20 us; the literature
// array of 1,000 records <= 10 ms; 100 resources from a 500-member archive <= 150 ms in all;
// decryption and inflation >= 50 MB/s; "unitSearch" of 50 rows against the real data
// server <= 30 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <rapidjson/document.h>

#include "Code/WebPane/PageArchive.h"
#include "Code/WebPane/PageBridge.h"
#include "Code/WebPane/RetrieveImpl.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "bench/BuildFolders.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPage[] = "lumio://pages/lumio_html/localsearch/index.html";
std::string g_archive, g_big, g_unit;
size_t g_bigSize = 0;

void BM_Dispatcher(benchmark::State& state) {
    for (auto _ : state) {
        auto a = webpane::HandlePageQuery(kPage, true, R"(Wq_WebSearch:{"cmd":"other","x":[1,2,3]})");
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_Dispatcher)->Unit(benchmark::kMicrosecond);

void BM_LiteratureArray1000(benchmark::State& state) {
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    for (int i = 0; i < 1000; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"深度学习在文献检索中的应用 " + std::to_wstring(i);
        r->sAuthors = L"张三; 李四; O'Brien";
        r->sSummary = std::wstring(400, L'摘');
        r->sLiterGuid = L"0123456789ABCDEF0123456789ABCDEF";
        records.push_back(r);
    }
    for (auto _ : state) benchmark::DoNotOptimize(webpane::BuildLiteratureJson(records));
}
BENCHMARK(BM_LiteratureArray1000)->Unit(benchmark::kMillisecond);

void BM_HundredResourcesOf500(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            std::string bytes, mime;
            const std::string url = "lumio://pages/lumio_html/p/" + std::to_string(i * 5 % 500) + ".js";
            if (!webpane::ProvideFromArchive(g_archive, url, bytes, mime) || bytes.empty()) state.SkipWithError("missing");
        }
    }
}
BENCHMARK(BM_HundredResourcesOf500)->Unit(benchmark::kMillisecond);

void BM_DecryptInflate(benchmark::State& state) {
    for (auto _ : state) {
        std::string bytes, mime;
        if (!webpane::ProvideFromArchive(g_big, "lumio://pages/lumio_html/big.txt", bytes, mime) ||
            bytes.size() != g_bigSize)
            state.SkipWithError("not read whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_bigSize));
}
BENCHMARK(BM_DecryptInflate)->Unit(benchmark::kMillisecond);

void BM_UnitSearch50(benchmark::State& state) {
    const std::string q = R"(Wq_LocalDbSearch:{"cmd":"unitSearch","vunGuid":")" + g_unit +
                          R"(","conditionArr":[],"bRecycle":0,"start":"0","count":"50"})";
    for (auto _ : state) {
        auto a = webpane::HandlePageQuery(kPage, true, q);
        if (a.reply.size() < 100) state.SkipWithError("no rows");
    }
}
BENCHMARK(BM_UnitSearch50)->Unit(benchmark::kMillisecond);

// The programs beside this one (build/bin).
fs::path Bin() { return vemo::bench::ProductBin(); }
// The test hosts' folder beside it (build/test-bin).
fs::path Hosts() { return Bin().parent_path() / "test-bin"; }

bool Pack(const fs::path& dir, const fs::path& out) {
    const std::string command = "'" + (Bin() / "webpane-archive").string() + "' pack '" + dir.string() + "' '" +
                                out.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

std::string Output(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    *status = pclose(p);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("webpane_pages", argc, argv, [](recordvault_test::VaultWithSwitchboard&) {
        const fs::path root = std::getenv("VEMO_ROOT");
        // 500 small scripts, and one large text member.
        const fs::path many = root / "many", big = root / "big";
        fs::create_directories(many / "p");
        std::mt19937 rng(7);
        for (int i = 0; i < 500; ++i) {
            std::string text = "function f" + std::to_string(i) + "() {";
            for (int j = 0; j < 60; ++j) text += " return " + std::to_string(rng()) + ";";
            std::ofstream(many / "p" / (std::to_string(i) + ".js")) << text << "}\n";
        }
        fs::create_directories(big);
        std::string text;
        while (text.size() < (16u << 20)) text += "row " + std::to_string(rng() % 100000) + " 深度学习 literature\n";
        g_bigSize = text.size();
        std::ofstream(big / "big.txt", std::ios::binary) << text;
        g_archive = (root / "many.zip").string();
        g_big = (root / "big.zip").string();
        if (!Pack(many, g_archive) || !Pack(big, g_big)) {
            std::fprintf(stderr, "packing failed\n");
            return false;
        }
        SetSyncroName(L"bencher");
        ZySysUser::Instance().SetUser(L"bencher");
        int status = -1;
        const std::string out = Output(
            "'" + (Hosts() / "host-vemolumio-seed").string() + "' --user bencher --units 1 --folders 1 --records 50 2>/dev/null",
            &status);
        rapidjson::Document seed;
        seed.Parse(out.c_str());
        if (status != 0 || seed.HasParseError() || !seed.IsObject() || !seed.HasMember("units") ||
            !seed["units"].IsArray() || seed["units"].Empty()) {
            std::fprintf(stderr, "seeding failed\n");
            return false;
        }
        g_unit = seed["units"][0]["guid"].GetString();
        return true;
    });
}
