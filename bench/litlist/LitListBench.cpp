// The literature list view with a folder of 10,000 records read from the running data server,
// headless, in a 900 x 600 view host. Targets:
//   scrolling the list by one page and drawing it                        at most 16 ms;
//   a keystroke in the search bar (the list filtered again, RefreshList)  at most 30 ms;
//   showing the 10,000-row folder again with its stored state restored   at most 150 ms
//   (the records read anew from the server);
//   the frame's command states after Ctrl+A on the 10,000 rows           at most 100 ms,
//   asking the data server nothing per row (requests: those one Ctrl+A sends, a handful).
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;
using View::CViewLiteratureList;

namespace {

constexpr int kRows = 10000;
const std::wstring kUser = L"bench";
std::wstring g_unit, g_big, g_small;

bool Prepare(ISwitchboard& sb) {
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"列表";
    if (sb.AddVun(unit, kUser, 0, 1) != 0) return false;
    g_unit = unit->sVunGuid;
    for (std::wstring* folder : {&g_big, &g_small}) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = folder == &g_big ? L"万条" : L"两条";
        f->sParentGuid = g_unit;
        f->sVunGuid = g_unit;
        if (sb.AddCategory(f, g_unit, kUser, 1) != 0) return false;
        *folder = f->sCategoryGuid;
    }
    auto record = [](int i) {
        auto r = std::make_shared<SLiteratureInfo>();
        const std::wstring n = std::to_wstring(i);
        const bool chinese = i % 2 == 0;
        r->sTitle = (chinese ? L"文献列表的记录 " : L"A record of the literature list ") + n;
        r->sAuthors = chinese ? L"张三;李四;王五;" : L"Smith, John;Doe, Jane;";
        r->sSource = chinese ? L"计算机学报" : L"Journal of Informetrics";
        r->sYear = std::to_wstring(1980 + i % 40);
        r->sLink = i % 3 == 0 ? L"https://example.org/" + n : L"";
        r->sDOI = L"10.8000/" + n;
        return r;
    };
    RecordList<SLiteratureInfo> records;
    for (int i = 0; i < kRows; ++i) records.push_back(record(i));
    if (sb.AddMultiLiterature(records, g_unit, kUser, g_big, 0) != 0) return false;
    RecordList<SLiteratureInfo> two{record(0), record(1)};
    return sb.AddMultiLiterature(two, g_unit, kUser, g_small, 0) == 0;
}

// The view host over a top-level window, the frame a plain window.
struct Host {
    HWND frame = nullptr, top = nullptr;
    std::unique_ptr<CWndContainer> container;
    std::vector<std::shared_ptr<SItemData>> items;
    Host() {
        CGlobalRes::Instance().m_mapItemSort.clear();  // every benchmark starts from no stored state
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"LitListBenchTop";
        RegisterClassExW(&wc);
        frame = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        CGlobalRes::Instance().SetMainWnd(frame);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr,
                              nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        container = std::make_unique<CWndContainer>();
        container->Create(top, RECT{0, 0, 900, 600});
    }
    ~Host() {
        container.reset();
        DestroyWindow(top);
        CGlobalRes::Instance().SetMainWnd(nullptr);
        DestroyWindow(frame);
    }
    CViewLiteratureList* Show(const std::wstring& folder) {
        auto item = std::make_shared<SItemData>();
        item->nType = eItemFolder;
        item->sVunGuid = g_unit;
        item->sObjGuid = folder;
        items.push_back(item);
        container->ShowView(item.get(), nullptr);
        return dynamic_cast<CViewLiteratureList*>(container->CurrentView().get());
    }
    // The list control's own window (child 201 of the view).
    static HWND List(CViewLiteratureList* view) {
        HWND list = GetWindow(view->GetHwnd(), GW_CHILD);
        while (list && GetWindowLongPtrW(list, GWLP_ID) != 201) list = GetWindow(list, GW_HWNDNEXT);
        return list;
    }
};

bool Loaded(benchmark::State& state, CViewLiteratureList* view, int rows = kRows) {
    if (view && view->GridView() && view->GridView()->GetItemCount() == rows) return true;
    state.SkipWithError("the folder's rows are not in the list");
    return false;
}

void ScrollOnePage(benchmark::State& state) {
    Host host;
    CViewLiteratureList* view = host.Show(g_big);
    if (!Loaded(state, view)) return;
    IGridView* grid = view->GridView();
    HWND list = Host::List(view);
    RECT rc{};
    GetClientRect(list, &rc);
    const int page = std::max(1, static_cast<int>(rc.bottom - rc.top) / 26 - 2);
    UpdateWindow(list);
    for (auto _ : state) {
        if (grid->GetScrollPos(1) + 2 * page >= kRows) {
            state.PauseTiming();
            grid->ScrollRows(0, -kRows);
            UpdateWindow(list);
            state.ResumeTiming();
        }
        grid->ScrollRows(0, page);
        InvalidateRect(list, nullptr, FALSE);
        UpdateWindow(list);
    }
}

void FilterKeystroke(benchmark::State& state) {
    Host host;
    CViewLiteratureList* view = host.Show(g_big);
    if (!Loaded(state, view)) return;
    view->SetSearchText(L"1");
    // Typing one more character and taking it back ("1" is in most titles and years, "19" in fewer).
    bool longer = true;
    for (auto _ : state) {
        view->SetSearchText(longer ? L"19" : L"1");
        longer = !longer;
        benchmark::DoNotOptimize(view->GridView()->GetItemCount());
    }
    const int shown = view->GridView()->GetItemCount();
    if (shown == 0 || shown == kRows) state.SkipWithError("the search did not filter");
}

void ShowFolderWithStoredState(benchmark::State& state) {
    Host host;
    CViewLiteratureList* view = host.Show(g_big);
    if (!Loaded(state, view)) return;
    IGridView* grid = view->GridView();
    // Sorted by title with a click on its header, as the user sorts.
    SendMessageW(Host::List(view), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 10));
    SendMessageW(Host::List(view), WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    view->SetSearchText(L"1");
    const int filtered = grid->GetItemCount();
    grid->SelectRows({5, 6, 7, 500, filtered - 10});
    grid->ScrollRows(0, filtered / 2);
    for (auto _ : state) {
        state.PauseTiming();
        host.Show(g_small);
        state.ResumeTiming();
        host.Show(g_big);
        UpdateWindow(Host::List(view));
    }
    if (!Loaded(state, view, filtered)) return;
    GridKeyMap keys;
    grid->GetSelectedKeys(keys);
    if (keys[g_unit].size() != 5) state.SkipWithError("the selection was not restored");
}

// For comparison: the request alone that ShowItem makes for the rows (10047, the folder's list records).
void ListRequest(benchmark::State& state) {
    for (auto _ : state) {
        RecordList<SLiteratureListInfo> rows;
        ISwitchboard::Instance().GetLiteratureListInfo(rows, g_unit, kUser, g_big);
        if (rows.size() != kRows) return state.SkipWithError("the folder's records are missing");
    }
}

void CommandStatesAfterSelectAll(benchmark::State& state) {
    Host host;
    CViewLiteratureList* view = host.Show(g_big);
    if (!Loaded(state, view)) return;
    uint64_t requests = 0;
    for (auto _ : state) {
        // A search and its clearing (the whole folder read again) drop the answers cached for the rows.
        state.PauseTiming();
        view->SetSearchText(L"1");
        view->SetSearchText(L"");
        state.ResumeTiming();
        const uint64_t before = ISwitchboard::RequestsSent();
        view->OnCommand(View::kCmdSelectAll);  // Ctrl+A: select, then the frame's command states
        requests += ISwitchboard::RequestsSent() - before;
    }
    state.counters["requests"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
    GridKeyMap keys;
    view->GridView()->GetSelectedKeys(keys);
    if (keys[g_unit].size() != kRows) state.SkipWithError("not every row was selected");
}

BENCHMARK(ScrollOnePage)->Name("ScrollOnePage/10000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterKeystroke)->Name("FilterKeystroke/10000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShowFolderWithStoredState)->Name("ShowItemWithState/10000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListRequest)->Name("ListRequestAlone/10000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CommandStatesAfterSelectAll)->Name("CommandStatesAfterSelectAll/10000")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault(
        "litlist", argc, argv,
        [](VaultWithSwitchboard& vault) {
            ZySysUser::Instance().SetUser(kUser);
            RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
            if (!Prepare(vault.sb())) {
                std::fprintf(stderr, "the records could not be stored\n");
                return false;
            }
            INetCourier::Initialize();
            return true;
        },
        [] { INetCourier::Uninitialize(); });
}
