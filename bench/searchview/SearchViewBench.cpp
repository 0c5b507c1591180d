// The content views of the search and start pages, drawn headless: 50 result rows of the scholar
// search page with the keyword highlighted (target 16 ms for the result, its rows, layout and
// paint), and the units' start page showing 10 units and the records read last (50 are read; the
// data server keeps the latest 10), read from the real data server (target 20 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewCitationSearch.h"
#include "Code/VemoLumio/Views/ViewVunPages.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Windows.h"
#include "bench/BenchOverVault.h"

namespace {

const std::wstring kUser = L"bench";
HWND g_parent = nullptr;
size_t g_lastRead = 0;

// Lets the window handle what is queued (the layout the views post), then paints it.
void Settle(HWND window) {
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

std::shared_ptr<View::IViewCommon> Make(int type) {
    std::shared_ptr<View::IViewCommon> view;
    CreateView(view, g_parent, type);
    if (view && view->GetHwnd()) {
        MoveWindow(view->GetHwnd(), 0, 0, 900, 600, TRUE);
        ShowWindow(view->GetHwnd(), SW_SHOW);
    }
    return view;
}

void BM_FiftyResultRowsWithHighlighting(benchmark::State& state) {
    auto view = Make(View::eViewCitationSearch);
    auto* page = dynamic_cast<View::CViewCitationSearch*>(view.get());
    if (!page) {
        state.SkipWithError("no scholar search page");
        return;
    }
    // The keyword of a search (the web-access program is not there: the search ends at once).
    auto item = std::make_shared<SItemData>();
    item->nType = eItemScholarSearch;
    item->nCount = 3;
    item->sSearchText = L"图谱";
    page->ShowItem(item, 0);
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    for (int i = 0; i < 50; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"关于图谱与知识网络的研究" + std::to_wstring(i);
        r->sAuthors = L"张三;李四;王五";
        r->sSource = L"计算机学报";
        r->sYear = L"2020";
        r->sKeyWord = L"图谱;网络;知识";
        r->sSummary = L"本文讨论图谱的构建方法，提出一种新的知识图谱表示，并在多个数据集上验证了其效果。";
        if (i % 2) r->sLink = L"http://paper.example/" + std::to_wstring(i);
        records.push_back(r);
    }
    Settle(g_parent);
    for (auto _ : state) {
        page->OnScholarSearchNotify(L"图谱", 500, 3, records);
        Settle(g_parent);
        if (page->RowCount() != 50) {
            state.SkipWithError("the rows were not made");
            return;
        }
    }
}
BENCHMARK(BM_FiftyResultRowsWithHighlighting)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnitRootTenUnitsFiftyRecords(benchmark::State& state) {
    auto view = Make(View::eViewVunRoot);
    auto* root = dynamic_cast<View::CViewVunRoot*>(view.get());
    if (!root) {
        state.SkipWithError("no start page");
        return;
    }
    for (auto _ : state) {
        root->ShowItem(std::make_shared<SItemData>(), 0);
        Settle(g_parent);
        if (root->Units().size() != 10 || root->Literature().size() != g_lastRead) {
            state.SkipWithError("the start page did not show 10 units and the records read last");
            return;
        }
    }
    state.counters["records_read_last"] = static_cast<double>(g_lastRead);
}
BENCHMARK(BM_UnitRootTenUnitsFiftyRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

bool Prepare(recordvault_test::VaultWithSwitchboard& vault) {
    ISwitchboard& sb = vault.sb();
    ZySysUser::Instance().SetUser(kUser);
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
    INetCourier::Initialize();
    auto unit = std::make_shared<SVunInfo>();
    for (int i = 0; i < 12; ++i) {
        unit = std::make_shared<SVunInfo>();
        unit->sVunName = L"单元" + std::to_wstring(i);
        if (sb.AddVun(unit, kUser, 0, 1) != 0) {
            std::fprintf(stderr, "the units could not be made\n");
            return false;
        }
    }
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"读过";
    folder->sParentGuid = folder->sVunGuid = unit->sVunGuid;
    if (sb.AddCategory(folder, unit->sVunGuid, kUser, 1) != 0) {
        std::fprintf(stderr, "the folder could not be made\n");
        return false;
    }
    for (int i = 0; i < 50; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"读过的文献" + std::to_wstring(i);
        r->sDOI = L"10.5555/read." + std::to_wstring(i);
        auto read = std::make_shared<SLiteratureInfo>();
        if (sb.AddLiterature(r, unit->sVunGuid, kUser, folder->sCategoryGuid, 0, 1) != 0) {
            std::fprintf(stderr, "the records could not be stored\n");
            return false;
        }
        read->sLiterGuid = r->sLiterGuid;
        read->sVunGuid = unit->sVunGuid;
        if (sb.AddLastReadInfo(read, unit->sVunGuid, kUser) != 0) {
            std::fprintf(stderr, "the last-read records could not be stored\n");
            return false;
        }
    }
    // The data server keeps the latest of them only (10): the page shows what it keeps.
    RecordList<SLiteratureInfo> last;
    if (sb.GetLastReadInfo(last, kUser) != 0 || last.empty()) {
        std::fprintf(stderr, "the data server keeps no last-read record\n");
        return false;
    }
    g_lastRead = last.size();
    g_parent = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr, nullptr, nullptr);
    return g_parent != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = RunBenchmarksOverVault("searchview", argc, argv, Prepare, [] {
        if (g_parent) DestroyWindow(g_parent);
        INetCourier::Uninitialize();
    });
    return rc;
}
