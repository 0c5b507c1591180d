// The navigation pane following the data notices, over the real data server: 20 learning
// units of 200 folders (in chains of two levels), loaded once.
//   CountNotices/1000: 1,000 count-change notices (records added to and deleted from folders
//   in turn, spread over every unit) handed to the pane as the notice window does, until the
//   counts the added records asked for are in. Target: at most 100 ms of user-interface time
//   (counter ui_ms: the handlers and every message the pane handles meanwhile).
//   UnitRenameRoundTrip: a unit renamed by label edit: the stored name, the unit's folder moved
//   to the new name, the data server's notice and the new caption in the tree. Target: at
//   most 100 ms.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/NaviTree/VunFolder.h"
#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Window/WindowFunctions.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"bench";
constexpr int kUnits = 20, kFolders = 200, kNotices = 1000;

struct SUnit {
    std::wstring guid;
    std::vector<std::wstring> folders;
};
std::vector<SUnit> g_units(kUnits);

bool PrepareUnit(ISwitchboard& sb, int u) {
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"单元" + std::to_wstring(u + 1);
    if (sb.AddVun(unit, kUser, 0, 0) != 0) return false;
    g_units[u].guid = unit->sVunGuid;
    std::wstring previous;
    for (int f = 0; f < kFolders; ++f) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"文献夹" + std::to_wstring(f + 1);
        folder->sVunGuid = unit->sVunGuid;
        folder->sParentGuid = f % 2 == 0 ? unit->sVunGuid : previous;
        if (sb.AddCategory(folder, unit->sVunGuid, kUser, 0) != 0) return false;
        previous = folder->sCategoryGuid;
        g_units[u].folders.push_back(folder->sCategoryGuid);
    }
    return EnsureVunFolder(sb, unit->sVunGuid, kUser);
}

bool Prepare(ISwitchboard& sb) {
    return ForEachInParallel(kUnits, [&](int u) { return PrepareUnit(sb, u); });
}

// Time the pane's window procedure spends on its messages.
WNDPROC g_paneProc = nullptr;
double g_paneMs = 0;
LRESULT CALLBACK TimedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    const auto start = std::chrono::steady_clock::now();
    const LRESULT r = CallWindowProcW(g_paneProc, h, m, w, l);
    g_paneMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return r;
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER_SHOW_ITEM) return 0;
    return DefWindowProcW(h, m, w, l);
}

// One frame with a loaded pane for all the benchmarks.
struct SLoaded {
    HWND top = nullptr;
    std::unique_ptr<CWndNaviTreePan> pane;
    int boxes = 0;

    SLoaded() {
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = L"NaviNoticesBenchFrame";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 260, 700, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        CGlobalRes::Instance().SetMainWnd(top);
        vemo::platform::window::SetMessageBoxResponder([this](HWND, const std::wstring&, const std::wstring&, UINT type) {
            ++boxes;
            return vemo::platform::window::DefaultMessageBoxAnswer(type);
        });
        pane = std::make_unique<CWndNaviTreePan>(&ISwitchboard::Instance());
        pane->SetUser(kUser);
        pane->Create(top, RECT{0, 0, 260, 700});
        std::vector<std::wstring> guids;
        for (const auto& u : g_units) guids.push_back(u.guid);
        pane->SetVunList(guids);
        pane->InitTree(false);
        Drain();
        g_paneProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(pane->GetHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimedProc)));
    }
    ~SLoaded() {
        SetWindowLongPtrW(pane->GetHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_paneProc));
        vemo::platform::window::SetMessageBoxResponder({});
        pane.reset();
        DestroyWindow(top);
    }
    void Drain() {
        MSG m;
        while (pane->PendingRequests() > 0 && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    std::wstring Caption(const std::wstring& vunGuid) {
        OwerDrawControl::CCtrlNaviTree& tree = pane->Tree();
        std::wstring text;
        if (HTREEITEM node = tree.FindVunItem(vunGuid, TVI_ROOT)) tree.GetItemText(node, text);
        return text;
    }
};
SLoaded* g_loaded = nullptr;

void CountNotices(benchmark::State& state) {
    SLoaded& l = *g_loaded;
    IZyDataNotice& notices = *l.pane;
    double ui = 0, handlersMax = 0;
    for (auto _ : state) {
        g_paneMs = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kNotices; ++n) {
            const SUnit& unit = g_units[n % kUnits];
            const std::wstring& folder = unit.folders[(n / kUnits * 7) % kFolders];
            if (n % 2 == 0) {
                auto record = std::make_shared<SLiteratureInfo>();
                record->sLiterGuid = L"bench";
                notices.OnAddLiteratureNotice(record, folder, unit.guid);
            } else {
                notices.OnDeleteLiteratureNotice(L"bench", unit.guid, kUser, folder);
            }
        }
        const double handlers =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        l.Drain();
        ui = std::max(ui, handlers + g_paneMs);
        handlersMax = std::max(handlersMax, handlers);
    }
    state.counters["ui_ms"] = ui;
    state.counters["handlers_ms"] = handlersMax;
}

void UnitRenameRoundTrip(benchmark::State& state) {
    SLoaded& l = *g_loaded;
    const std::wstring& unit = g_units[0].guid;
    OwerDrawControl::INaviTreeEvent& edits = *l.pane;
    int round = 0;
    for (auto _ : state) {
        const std::wstring name = L"改名" + std::to_wstring(++round);
        HTREEITEM node = l.pane->Tree().FindVunItem(unit, TVI_ROOT);
        edits.OnEndLabelEdit(node, name);
        MSG m;
        while (l.Caption(unit) != name && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    }
    if (l.boxes != 0) state.SkipWithError("a rename was refused");
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<SLoaded> loaded;
    return RunBenchmarksOverVault(
        "navitree-notices", argc, argv,
        [&](VaultWithSwitchboard& vault) {
            if (!Prepare(vault.sb())) {
                std::fprintf(stderr, "the units could not be stored\n");
                return false;
            }
            loaded = std::make_unique<SLoaded>();
            g_loaded = loaded.get();
            benchmark::RegisterBenchmark("CountNotices/1000", CountNotices)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(5);
            benchmark::RegisterBenchmark("UnitRenameRoundTrip", UnitRenameRoundTrip)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(20);
            return true;
        },
        [&] {
            loaded.reset();
            g_loaded = nullptr;
        });
}
