// Request operations of Switchboard against the in-process data-server stand-in with canned
// replies: decoding a folder of 5,000 full literature records (target: 30 ms), sending 1,000
// records to AddMultiLiterature, sorting 1,000 units by Chinese collation, and the client
// side of copying a folder of 1,000 literature records (target: 1 s).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "bench/StartupToStderr.h"

namespace {

switchboardtest::FakeVault* g_vault = nullptr;

// The same index gives the same record. Only the id, the title and the path vary with it; the
// 400-character summary makes up most of the text.
SLiteratureInfo FullRecord(int i) {
    SLiteratureInfo l;
    l.sLiterGuid = L"L" + std::to_wstring(i);
    l.sVunGuid = L"V";
    l.sTitle = L"一篇相当长的文献标题，用来衡量解码的代价 " + std::to_wstring(i);
    l.sAuthors = L"作者甲; 作者乙; 作者丙";
    l.sSource = L"Journal of Benchmarks";
    l.sSummary = std::wstring(400, L'摘');
    l.sPath = L"C:\\Users\\u\\Literature\\a_" + std::to_wstring(i) + L".pdf";
    return l;
}

// The body is the count followed by that many records, in index order from 0.
std::vector<BYTE> ListReply(int n) {
    return switchboardtest::Payload([n](CMsgBuffer& b) {
        b.WriteInt32(n);
        for (int i = 0; i < n; ++i) WriteLiteratureInfo(b, FullRecord(i));
    });
}

void BM_DecodeFolderOf5000(benchmark::State& state) {
    // Encoded once, ahead of the loop, so the time measured is the request and its decoding, not
    // the building of 5,000 records.
    g_vault->SetCannedReply(10029, 0, ListReply(5000));
    ISwitchboard& sb = ISwitchboard::Instance();
    for (auto _ : state) {
        RecordList<SLiteratureInfo> v;
        // The size is checked as well as the code, so that a list cut short can't pass as a fast
        // decode.
        if (sb.GetLiteratureOfCategory(v, L"V", L"u", L"F", -1, -1) != 0 || v.size() != 5000)
            state.SkipWithError("GetLiteratureOfCategory failed");
    }
    g_vault->ClearCannedReplies();
}
BENCHMARK(BM_DecodeFolderOf5000)->Unit(benchmark::kMillisecond);

void BM_AddMultiLiterature1000(benchmark::State& state) {
    g_vault->SetCannedReply(10042, 0, switchboardtest::Payload([](CMsgBuffer& b) { b.WriteInt32(0); }));
    ISwitchboard& sb = ISwitchboard::Instance();
    RecordList<SLiteratureInfo> records;
    for (int i = 0; i < 1000; ++i) records.push_back(std::make_shared<SLiteratureInfo>(FullRecord(i)));
    for (auto _ : state) {
        // Each call gets its own list, so nothing it does to the list carries over to the next
        // iteration. Making the copy is part of the time.
        auto v = records;
        if (sb.AddMultiLiterature(v, L"V", L"u", L"F", 0) != 0) state.SkipWithError("AddMultiLiterature failed");
    }
    g_vault->ClearCannedReplies();
}
BENCHMARK(BM_AddMultiLiterature1000)->Unit(benchmark::kMillisecond);

void BM_SortVun1000(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    RecordList<SVunInfo> units;
    const wchar_t* words[] = {L"中", L"北", L"阿", L"学", L"文", L"献", L"笔", L"记"};
    for (int i = 0; i < 1000; ++i) {
        auto v = std::make_shared<SVunInfo>();
        // Two words and the index: i = 10 gives words[2], words[1] and "10", so 阿北10. There are
        // only 64 word pairs for 1,000 units, so many comparisons run on into the digits, which
        // keep every key distinct.
        v->sCreateTime = std::wstring(words[i % 8]) + words[(i / 8) % 8] + std::to_wstring(i);
        units.push_back(v);
    }
    for (auto _ : state) {
        // Sorts a fresh copy in the unsorted order each time; otherwise later iterations would be
        // handed a list already sorted.
        auto v = units;
        sb.SortVun(v, 5);
    }
}
BENCHMARK(BM_SortVun1000)->Unit(benchmark::kMillisecond);

void BM_CopyFolderOf1000(benchmark::State& state) {
    SLiteratureFolder f;
    f.nMask = -1;
    f.sCategoryGuid = L"F";
    f.sCategoryName = L"A";
    g_vault->SetCannedReply(10018, 0, switchboardtest::Payload([&](CMsgBuffer& b) { WriteLiteratureFolder(b, f); }));
    g_vault->SetCannedReply(10017, 0, switchboardtest::Payload([](CMsgBuffer& b) { b.WriteInt32(0); }));
    SLiteratureFolder made = f;
    made.sCategoryGuid = L"NEW";
    g_vault->SetCannedReply(10022, 0, switchboardtest::Payload([&](CMsgBuffer& b) { WriteLiteratureFolder(b, made); }));
    g_vault->SetCannedReply(10029, 0, ListReply(1000));
    // Requests 10030 and 10041 get one fixed record each, whichever literature is being copied.
    g_vault->SetCannedReply(10030, 0,
                            switchboardtest::Payload([](CMsgBuffer& b) { WriteLiteratureInfo(b, FullRecord(1)); }));
    g_vault->SetCannedReply(10041, 0,
                            switchboardtest::Payload([](CMsgBuffer& b) { WriteLiteratureInfo(b, FullRecord(2)); }));
    ISwitchboard& sb = ISwitchboard::Instance();
    for (auto _ : state) {
        size_t before = g_vault->Requests().size();
        if (sb.CopyCategory(L"u", 0, 0, L"F", L"P", L"Q", L"V", L"V", 0) != 0)
            state.SkipWithError("CopyCategory failed");
        // The folder lists 1,000 records, so 2,000 means two requests for each. The request log
        // keeps growing across iterations, hence the difference from the size before.
        if (g_vault->Requests().size() - before < 2000) state.SkipWithError("not every literature was copied");
    }
    g_vault->ClearCannedReplies();
}
// A fixed count of three, in place of the library's own choice by running time.
BENCHMARK(BM_CopyFolderOf1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/vemo-bench-switchboard-ops-XXXXXX";
    std::string root = mkdtemp(tmpl);
    setenv("VEMO_ROOT", root.c_str(), 1);
    // An offset already in the environment wins. Otherwise the process id picks one in steps of
    // 20: 4321 gives 21000 + 321 * 20 = 27420, and the highest is 40980.
    if (!getenv("VEMO_PORT_OFFSET"))
        setenv("VEMO_PORT_OFFSET", std::to_string(21000 + getpid() % 1000 * 20).c_str(), 1);
    auto vault = std::make_unique<switchboardtest::FakeVault>();
    if (!vault->Start()) {
        std::fprintf(stderr, "the stand-in could not listen\n");
        return 1;
    }
    g_vault = vault.get();
    {
        // Scoped to the library's start, so it has ended before the benchmarks print their
        // results.
        StartupToStderr startup;
        ISwitchboard::Initialize(-1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ISwitchboard::Uninitialize();
    vault->Stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
