// The skin engine's hot paths, on one core.
// Targets: pool create and release at least 10 M/s; an anchor-form CalcRect at least 10 M/s;
// a CPosExp evaluation (tokenised once) at least 3 M/s; a generated skin of 5,000 elements
// loads in at most 150 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "Code/PaneWorks/ObjPool.h"
#include "Code/PaneWorks/Position.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/ResValues.h"

using namespace Oru;

static void BM_PoolCreateRelease(benchmark::State& state) {
    for (auto _ : state) {
        auto s = CUIObjPool<CResColor>::Create();
        benchmark::DoNotOptimize(s.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolCreateRelease);

static void BM_AnchorCalcRect(benchmark::State& state) {
    CUIPositionEx pos;
    pos.InitFromStr(L"L:%100-17,t:?,W:%50+3,h:?>20<200");
    const RECT p = {10, 20, 310, 220}, b = {10, 20, 110, 50}, c = {0, 0, 40, 16}, u = {10, 20, 110, 50};
    for (auto _ : state) benchmark::DoNotOptimize(pos.CalcRect(p, b, c, u));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnchorCalcRect);

static void BM_ExpressionEvaluate(benchmark::State& state) {
    CPosExp e("pl+(pw-cw)/2+min(ph,bh*2)");
    const RECT p = {10, 20, 310, 220}, b = {10, 20, 110, 50}, c = {0, 0, 40, 16};
    for (auto _ : state) benchmark::DoNotOptimize(e.Evaluate(&p, &b, &c));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionEvaluate);

// 5,000 elements: resources of every kind in two packs.
static std::wstring GeneratedSkin() {
    std::wstring s = L"<Root><ResourcePack><Pack id=\"1\" respath=\"skin\">";
    for (int i = 0; i < 4996; ++i) {
        const std::wstring id = std::to_wstring(i);
        switch (i % 5) {
        case 0: s += L"<Color id=\"" + id + L"\" val=\"255," + std::to_wstring(i % 256) + L",0,0\"/>"; break;
        case 1: s += L"<String id=\"" + id + L"\" val=\"文献 " + id + L"\\r\\nline\"/>"; break;
        case 2: s += L"<Font id=\"" + id + L"\" val=\"f:Arial,h:" + std::to_wstring(10 + i % 9) + L",b:1\"/>"; break;
        case 3: s += L"<Image id=\"" + id + L"\" val=\"img/" + id + L".png#4\"/>"; break;
        default: s += L"<GifImage id=\"" + id + L"\" val=\"gif/" + id + L".gif\"/>"; break;
        }
    }
    s += L"</Pack><Pack id=\"2\" respath=\"other.zip\" restype=\"1\"/></ResourcePack><DrawObjects/></Root>";
    return s;
}

static void BM_LoadGeneratedSkin(benchmark::State& state) {
    const std::wstring text = GeneratedSkin();
    for (auto _ : state) {
        CUIResMgr mgr;
        mgr.InitFromDOC(text, nullptr);
        benchmark::DoNotOptimize(mgr.Packs().size());
    }
}
BENCHMARK(BM_LoadGeneratedSkin)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
