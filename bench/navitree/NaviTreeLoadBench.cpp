// Loading the navigation pane from the real data server: 20 learning units of 200 folders
// (in chains of two levels) with 50 records each, seeded through the data middle layer; one
// iteration makes the pane, builds its fixed nodes and waits until the refresh worker's load
// has ended and everything it posted is handled.
// Targets: the whole load in at most 3 s; no message the pane handles on the user-interface
// thread during the load takes more than 50 ms (counter max_message_ms).
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own, its database with
// the product's buffer pool and redo log (the test roots' small ones make the 200,000 records
// of the seed wait on page flushes). Each unit's folders and their counts come in one request
// (10230); VEMO_NAVITREE_LOAD_RECORDS=N seeds N records a folder instead of 50.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Reflection.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"bench";
constexpr int kUnits = 20, kFolders = 200;
int kRecords = 50;

bool PrepareUnit(ISwitchboard& sb, int u) {
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"单元" + std::to_wstring(u + 1);
    if (sb.AddVun(unit, kUser, 0, 0) != 0) return false;
    std::wstring previous;
    for (int f = 0; f < kFolders; ++f) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"文献夹" + std::to_wstring(f + 1);
        folder->sVunGuid = unit->sVunGuid;
        folder->sParentGuid = f % 2 == 0 ? unit->sVunGuid : previous;
        if (sb.AddCategory(folder, unit->sVunGuid, kUser, 0) != 0) return false;
        previous = folder->sCategoryGuid;
        RecordList<SLiteratureInfo> records;
        for (int r = 0; r < kRecords; ++r) {
            auto rec = std::make_shared<SLiteratureInfo>();
            rec->sTitle = L"记录" + std::to_wstring(u) + L"-" + std::to_wstring(f) + L"-" + std::to_wstring(r);
            records.push_back(rec);
        }
        if (!records.empty() && sb.AddMultiLiterature(records, unit->sVunGuid, kUser, folder->sCategoryGuid, 0) != 0)
            return false;
    }
    return true;
}

// The units are written in parallel (the middle layer serves its callers from a pool).
bool Prepare(ISwitchboard& sb) {
    return ForEachInParallel(kUnits, [&](int u) { return PrepareUnit(sb, u); });
}

// The longest time the pane's window procedure took for one message.
WNDPROC g_paneProc = nullptr;
double g_longestMs = 0;
LRESULT CALLBACK TimedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    const auto start = std::chrono::steady_clock::now();
    const LRESULT r = CallWindowProcW(g_paneProc, h, m, w, l);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    g_longestMs = std::max(g_longestMs, ms);
    return r;
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER_SHOW_ITEM) return 0;
    return DefWindowProcW(h, m, w, l);
}

void FullTreeLoad(benchmark::State& state) {
    vemo::platform::controls::RegisterStandardControls();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = L"NaviLoadBenchFrame";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 260, 700, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    CGlobalRes::Instance().SetMainWnd(top);
    double longest = 0;
    int units = 0;
    for (auto _ : state) {
        auto pane = std::make_unique<CWndNaviTreePan>(&ISwitchboard::Instance());
        pane->SetUser(kUser);
        pane->Create(top, RECT{0, 0, 260, 700});
        g_paneProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(pane->GetHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimedProc)));
        g_longestMs = 0;
        pane->InitTree(false);
        MSG m;
        while (pane->PendingRequests() > 0 && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        longest = std::max(longest, g_longestMs);
        state.PauseTiming();
        units = 0;
        OwerDrawControl::CCtrlNaviTree& tree = pane->Tree();
        for (HTREEITEM i = tree.GetChildItem(tree.GetRootItem()); i; i = tree.GetNextSiblingItem(i)) ++units;
        SetWindowLongPtrW(pane->GetHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_paneProc));
        pane.reset();
        state.ResumeTiming();
    }
    DestroyWindow(top);
    if (units != kUnits) state.SkipWithError("units are missing");
    state.counters["max_message_ms"] = longest;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* records = getenv("VEMO_NAVITREE_LOAD_RECORDS")) kRecords = std::max(0, atoi(records));
    return RunBenchmarksOverVault("navitree-load", argc, argv, [](VaultWithSwitchboard& vault) {
        if (!Prepare(vault.sb())) {
            std::fprintf(stderr, "the units could not be stored\n");
            return false;
        }
        benchmark::RegisterBenchmark(("FullTreeLoad/20x200x" + std::to_string(kRecords)).c_str(), FullTreeLoad)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        return true;
    }, {}, VaultDbOptions::kLargeData);
}
