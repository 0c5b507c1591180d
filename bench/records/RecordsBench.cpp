// Encoding and decoding of a 10,000-record list frame of full literature records (about
// 1.5 KB of mixed ASCII and Chinese text each).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/Stream/RecordCodec.h"

namespace {

constexpr int kRecords = 10000;

// Appends random words, each with a space, until the length reaches n, then cuts to exactly n
// wchar_t units, so the last word may be chopped: for n = 16, "learning citation " has 18 units
// and ends as "learning citatio". The fixed length keeps record sizes steady whichever words are
// drawn.
std::wstring Text(std::mt19937& rng, size_t n) {
    static const wchar_t kWords[][12] = {L"neural", L"网络", L"learning", L"文献", L"graph", L"研究",
                                        L"citation", L"分析", L"model", L"数据"};
    std::wstring s;
    while (s.size() < n) {
        s += kWords[rng() % 10];
        s += L' ';
    }
    s.resize(n);
    return s;
}

// The generator is seeded with a constant, so each call builds identical records and the three
// benchmarks work on the same data. Adding, removing or reordering a Text call shifts every later
// draw and changes the texts that follow.
std::vector<std::shared_ptr<SLiteratureInfo>> MakeRecords() {
    std::mt19937 rng(42);
    std::vector<std::shared_ptr<SLiteratureInfo>> v;
    v.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sVunGuid = L"8F2C1D3E4B5A69788796A5B4C3D2E1F0";
        // 31 fixed characters plus one digit give the 32 of sVunGuid. The id repeats every ten
        // records, so it can't serve as a unique key here.
        r->sLiterGuid = L"0F1E2D3C4B5A69788796A5B4C3D2E1F" + std::to_wstring(i % 10);
        r->sUserId = L"user" + std::to_wstring(i % 7);
        r->sTitle = Text(rng, 60);
        r->sETitle = Text(rng, 60);
        r->sAuthors = Text(rng, 40);
        r->sEAuthor = Text(rng, 40);
        r->sSummary = Text(rng, 300);
        r->sKeyWord = Text(rng, 30);
        r->sSource = Text(rng, 20);
        r->sPath = L"C:\\Users\\me\\Documents\\文献\\" + Text(rng, 20) + L".pdf";
        r->sLink = L"https://example.org/record/" + std::to_wstring(i);
        r->sDOI = L"10.1000/xyz" + std::to_wstring(i);
        r->sYear = L"2024";
        r->sPubTime = L"2024-05-06";
        r->sPage = L"101-118";
        r->sVolume = L"12";
        r->sPeriod = L"3";
        r->sISSN = L"1234-5678";
        r->sPublisher = Text(rng, 16);
        r->sMedia = Text(rng, 16);
        r->sFileName = L"ABCD2024" + std::to_wstring(i);
        r->sTableName = L"CJFDLAST2024";
        r->sLocalModifyTime = L"2024-05-06 07:08:09";
        r->sServerModifyTime = L"2024-05-06 07:08:10";
        r->nDownloadNum = i;
        v.push_back(std::move(r));
    }
    return v;
}

void BM_EncodeLiteratureList(benchmark::State& state) {
    auto records = MakeRecords();
    size_t bytes = 0;
    for (auto _ : state) {
        // Built anew in each pass, so its construction, any growth beyond the initial size and its
        // release are timed along with the encoding.
        CMsgBuffer frame(2048);
        WriteLiteratureList(frame, records);
        bytes = frame.GetLength();
        benchmark::DoNotOptimize(frame.GetData());
    }
    // kIsRate divides the total by the elapsed time: 50 passes in one second would show 500,000
    // records/s.
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
    state.counters["bytes/record"] = static_cast<double>(bytes) / kRecords;
}

// Decoding alone: the records of the previous pass are dropped outside the timed region.
void BM_DecodeLiteratureList(benchmark::State& state) {
    auto records = MakeRecords();
    CMsgBuffer frame(2048);
    WriteLiteratureList(frame, records);
    std::vector<std::shared_ptr<SLiteratureInfo>> back;
    // The one frame is read again and again, so the cursor goes back to the start before each
    // read.
    frame.SetCursor(0);
    ReadRecordVector(frame, back);  // grow the heap once
    for (auto _ : state) {
        state.PauseTiming();
        back = {};
        state.ResumeTiming();
        frame.SetCursor(0);
        ReadRecordVector(frame, back);
        benchmark::DoNotOptimize(back.data());
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

// Decoding into a fresh vector that is dropped again, as a frame handler does.
void BM_DecodeAndDropLiteratureList(benchmark::State& state) {
    auto records = MakeRecords();
    CMsgBuffer frame(2048);
    WriteLiteratureList(frame, records);
    {
        // The inner scope drops these records before the loop starts, so the first timed pass
        // finds their heap memory free for reuse.
        std::vector<std::shared_ptr<SLiteratureInfo>> warm;
        frame.SetCursor(0);
        ReadRecordVector(frame, warm);  // grow the heap once
    }
    for (auto _ : state) {
        frame.SetCursor(0);
        // Declared inside the loop, so its destructor runs within the timed region; the gap to
        // BM_DecodeLiteratureList is mainly the cost of releasing the records.
        std::vector<std::shared_ptr<SLiteratureInfo>> back;
        ReadRecordVector(frame, back);
        benchmark::DoNotOptimize(back.data());
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EncodeLiteratureList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLiteratureList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndDropLiteratureList)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    // Keep freed heap in the process between iterations: otherwise every iteration measures
    // the kernel handing the same 40 MB back as fresh pages, not the codec.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Blocks below 32 MiB come from the heap, which the trim threshold governs; larger ones may be
    // mapped separately and go back to the kernel when freed. A frame of about 15 MB (10,000
    // records of 1.5 KB) stays below the limit.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv; anything left over, such as a mistyped
    // flag, ends the run before a measurement is taken.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
