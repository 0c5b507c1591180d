// The literature chooser over the real data server: 20 learning units of 25 folders (in chains
// of five levels) with 20 records each, 500 folders and 10,000 records in all, seeded through
// the data middle layer.
// Targets: loading everything into the chooser (from the dialog's start until its tree shows)
// in at most 3 s and at most 1,020 requests (counter requests: the dialog's own, the units'
// list, each unit's top folders, each folder's records and its children, 1 + 20 + 2 x 500); one search keystroke over the
// 10,000 records at most 30 ms; sorting a tree list of 10,000 items at every depth at most
// 100 ms; painting a page of 40 rows at most 5 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Code/LinkAide/SelectDlg.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/LinkAide/ILinkAide.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "bench/BenchOverVault.h"

using namespace recordvault_test;
using linkaide::CSelectDlg;

namespace {

const std::wstring kUser = L"bench";
constexpr int kUnits = 20, kFolders = 25, kRecords = 20;

bool PrepareUnit(ISwitchboard& sb, int u) {
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"单元" + std::to_wstring(u + 1);
    if (sb.AddVun(unit, kUser, 0, 0) != 0) return false;
    std::wstring previous;
    for (int f = 0; f < kFolders; ++f) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"文献夹" + std::to_wstring(f + 1);
        folder->sVunGuid = unit->sVunGuid;
        folder->sParentGuid = f % 5 == 0 ? unit->sVunGuid : previous;
        if (sb.AddCategory(folder, unit->sVunGuid, kUser, 0) != 0) return false;
        previous = folder->sCategoryGuid;
        RecordList<SLiteratureInfo> records;
        for (int r = 0; r < kRecords; ++r) {
            auto rec = std::make_shared<SLiteratureInfo>();
            rec->sTitle = L"Record " + std::to_wstring(u) + L"-" + std::to_wstring(f) + L"-" + std::to_wstring(r) +
                          (r % 7 == 0 ? L" about citation styles" : L" on reading");
            rec->sAuthors = L"作者" + std::to_wstring(r);
            rec->sType = std::to_wstring(1 + r % 11);
            records.push_back(rec);
        }
        if (sb.AddMultiLiterature(records, unit->sVunGuid, kUser, folder->sCategoryGuid, 0) != 0) return false;
    }
    return true;
}

// Runs the chooser until it has loaded, then `work` on it, then cancels it.
uint64_t g_requestsAtStart = 0;
void WithLoadedChooser(const std::function<void(CSelectDlg&)>& work) {
    CSelectDlg::Hooks hooks;
    hooks.started = [](CSelectDlg&) { g_requestsAtStart = ISwitchboard::RequestsSent(); };
    hooks.loaded = [&](CSelectDlg& dlg) {
        work(dlg);
        dlg.EndDialog(IDCANCEL);
    };
    CSelectDlg::SetHooks(hooks);
    LiteratureStructList out;
    ILinkAide::NewObj()->SelectLiterature(out, nullptr, L"", 0);
    CSelectDlg::SetHooks({});
}

void BM_LoadAllUnits(benchmark::State& state) {
    uint64_t requests = 0;
    size_t records = 0;
    for (auto _ : state) {
        WithLoadedChooser([&](CSelectDlg& dlg) {
            requests = ISwitchboard::RequestsSent() - g_requestsAtStart;
            records = dlg.Records().size();
        });
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_LoadAllUnits)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SearchKeystroke(benchmark::State& state) {
    WithLoadedChooser([&](CSelectDlg& dlg) {
        int hits = 0;
        bool flip = false;
        for (auto _ : state) {
            // Two texts in turn, as typing one more letter and taking it back.
            dlg.OnEnChangeSearch(flip ? L"citation" : L"citation s");
            flip = !flip;
            hits = dlg.HitCount();
        }
        state.counters["hits"] = hits;
    });
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tree list of 10,000 records under 20 units of 25 folders, in a window of its own.
struct TreeListWindow {
    HWND parent = nullptr;
    CWnd frame;
    linkaide::CTreeListView view;
    explicit TreeListWindow(int height) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"LinkAideBenchParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 760, height + 40, nullptr, nullptr, nullptr,
                                 nullptr);
        frame.Attach(parent);
        view.Create(&frame, RECT{0, 0, 750, height}, 237);
        int i = 0;
        for (const auto& [text, width] : {std::pair<const wchar_t*, int>{L"分类/题名", 240}, {L"作者", 100}, {L"来源", 170},
                                          {L"类型", 60}, {L"出版年", 80}})
            view.AddColumn(i++, text, width);
        linkaide::CTreeList& tree = view.Tree();
        for (int u = 0; u < kUnits; ++u) {
            HTREEITEM unit = tree.InsertItem((L"单元" + std::to_wstring(u)).c_str(), 0, TVI_ROOT);
            HTREEITEM parentItem = unit;
            for (int f = 0; f < kFolders; ++f) {
                HTREEITEM folder = tree.InsertItem((L"文献夹" + std::to_wstring(f)).c_str(), 0, f % 5 == 0 ? unit : parentItem);
                parentItem = folder;
                for (int r = 0; r < kRecords; ++r) {
                    const int n = (u * 7919 + f * 104729 + r * 31) % 10007;
                    tree.InsertItem((L"题名 " + std::to_wstring(n)).c_str(), 1, folder,
                                    {L"作者" + std::to_wstring(n % 97), L"来源", L"期刊", std::to_wstring(1990 + n % 30)},
                                    nullptr);
                }
            }
            tree.Expand(unit, TVE_EXPAND);
        }
        ShowWindow(parent, SW_SHOW);
    }
    ~TreeListWindow() {
        frame.Detach();
        DestroyWindow(parent);
    }
};

void BM_SortTenThousandItems(benchmark::State& state) {
    TreeListWindow w(400);
    int column = 0;
    for (auto _ : state) {
        w.view.ClickColumn(column);
        column = (column + 1) % 5;
    }
}
BENCHMARK(BM_SortTenThousandItems)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintPageOfFortyRows(benchmark::State& state) {
    const int row = GetSystemMetrics(SM_CYMENU);
    TreeListWindow w(42 * row + 2);
    linkaide::CTreeList& tree = w.view.Tree();
    for (HTREEITEM u = tree.GetRoot(); u; u = tree.GetNextSibling(u))
        for (HTREEITEM f = tree.GetChild(u); f; f = tree.GetNextSibling(f)) tree.Expand(f, TVE_EXPAND);
    RECT client{};
    GetClientRect(tree.m_hWnd, &client);
    HDC dc = GetDC(tree.m_hWnd);
    for (auto _ : state) tree.Paint(dc, client);
    ReleaseDC(tree.m_hWnd, dc);
    state.counters["rows"] = client.bottom / row;
}
BENCHMARK(BM_PaintPageOfFortyRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("linkaide", argc, argv, [](VaultWithSwitchboard& vault) {
        SetSyncroName(kUser);
        ZySysUser::Instance().SetUser(kUser);
        if (!ForEachInParallel(kUnits, [&](int u) { return PrepareUnit(vault.sb(), u); })) {
            std::fprintf(stderr, "the seed failed\n");
            return false;
        }
        return true;
    }, {}, VaultDbOptions::kLargeData);
}
