// The navigation pane following the data notices, over the real data server: 20 learning
// units of 200 folders (in chains of two levels), loaded once.
//   CountNotices/1000: 1,000 count-change notices (records added to and deleted from folders
//   in turn, spread over every unit) handed to the pane as the notice window does, until the
//   counts the added records asked for are in. Target: at most 100 ms of user-interface time
//   (counter ui_ms: the handlers and every message the pane handles meanwhile).
//   CountNoticesShown/1000: the same on the folders shown on screen (the first unit expanded, its
//   top-level folders filling the pane), each count repainted as it comes in.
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

// Time the pane's window procedure spends on its messages, and counts that do not depend on how
// busy the machine is: the messages it handles, the paints of the tree and the rows drawn in
// them (the tree's custom-draw notices pass through its parent).
WNDPROC g_paneProc = nullptr;
double g_paneMs = 0;
long g_paneMessages = 0, g_paints = 0, g_rows = 0;
LRESULT CALLBACK TimedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    ++g_paneMessages;
    if (m == WM_NOTIFY && l && reinterpret_cast<NMHDR*>(l)->code == NM_CUSTOMDRAW) {
        const DWORD stage = reinterpret_cast<NMCUSTOMDRAW*>(l)->dwDrawStage;
        if (stage == CDDS_PREPAINT) ++g_paints;
        else if (stage == CDDS_ITEMPOSTPAINT) ++g_rows;
    }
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

// The folder and unit of notice n.
using NoticeTarget = std::pair<const std::wstring*, const std::wstring*>;
NoticeTarget Spread(int n) {
    const SUnit& unit = g_units[n % kUnits];
    return {&unit.folders[(n / kUnits * 7) % kFolders], &unit.guid};
}
// The folders that the pane shows with its first unit expanded (the unit's first top-level ones).
constexpr int kShownFolders = 24;
std::wstring g_shownUnit;
std::vector<std::wstring> g_shown;
NoticeTarget Shown(int n) { return {&g_shown[n * 5 % g_shown.size()], &g_shownUnit}; }

void RunCountNotices(benchmark::State& state, NoticeTarget (*target)(int)) {
    SLoaded& l = *g_loaded;
    IZyDataNotice& notices = *l.pane;
    double ui = 0, handlersMax = 0;
    long messages = 0, paints = 0, rows = 0;
    for (auto _ : state) {
        g_paneMs = 0;
        g_paneMessages = g_paints = g_rows = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kNotices; ++n) {
            const auto [folder, unit] = target(n);
            if (n % 2 == 0) {
                auto record = std::make_shared<SLiteratureInfo>();
                record->sLiterGuid = L"bench";
                notices.OnAddLiteratureNotice(record, *folder, *unit);
            } else {
                notices.OnDeleteLiteratureNotice(L"bench", *unit, kUser, *folder);
            }
        }
        const double handlers =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        l.Drain();
        ui = std::max(ui, handlers + g_paneMs);
        handlersMax = std::max(handlersMax, handlers);
        messages = std::max(messages, g_paneMessages);
        paints = std::max(paints, g_paints);
        rows = std::max(rows, g_rows);
    }
    state.counters["ui_ms"] = ui;
    state.counters["handlers_ms"] = handlersMax;
    state.counters["pane_messages"] = static_cast<double>(messages);
    state.counters["paints"] = static_cast<double>(paints);
    state.counters["rows_drawn"] = static_cast<double>(rows);
}

void CountNotices(benchmark::State& state) { RunCountNotices(state, Spread); }

void CountNoticesShown(benchmark::State& state) {
    SLoaded& l = *g_loaded;
    OwerDrawControl::CCtrlNaviTree& tree = l.pane->Tree();
    HTREEITEM unit = tree.GetChildItem(tree.GetRootItem());
    const SItemData* unitData = tree.GetItemData(unit);
    g_shownUnit = unitData ? unitData->sVunGuid : L"";
    tree.Expand(unit);
    l.Drain();
    g_shown.clear();
    RECT row{};
    for (HTREEITEM c = tree.GetChildItem(unit); c && g_shown.size() < kShownFolders; c = tree.GetNextSiblingItem(c))
        if (const SItemData* d = tree.GetItemData(c); d && d->nType == eItemFolder && tree.GetItemRect(c, &row, false) &&
                                                      row.bottom <= 700)
            g_shown.push_back(d->sObjGuid);
    if (g_shown.size() < kShownFolders) {
        state.SkipWithError("the folders are not shown");
    } else {
        RunCountNotices(state, Shown);
    }
    tree.Expand(unit, TVE_COLLAPSE);
    l.Drain();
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
            benchmark::RegisterBenchmark("CountNoticesShown/1000", CountNoticesShown)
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
