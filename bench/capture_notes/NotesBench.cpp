// The note capture's paths: HtmlToText of 1 MB of HTML (target 30 ms), the chooser tree filled
// from the real data server with 50 units and 2,000 folders (target 1 s) and the add-label
// popup laid out with 500 labels, shown and closed (target 20 ms). Headless; the data server
// runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>

#include <string>

#include "Code/CiteForge/Capture/HtmlText.h"
#include "Code/CiteForge/Dialogs/UnitFolderTree.h"
#include "Code/CiteForge/Dialogs/WndAddLabel.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"
#include "bench/BenchOverVault.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"bench";
constexpr int kUnits = 50, kFoldersPerUnit = 40;
std::wstring g_labelUnit;

// About 1 MB of captured page: paragraphs with markup and entities, scripts, styles, lines.
std::wstring PageHtml() {
    std::wstring html;
    for (int i = 0; html.size() < (1u << 20); ++i) {
        html += L"<p class=\"x\">第" + std::to_wstring(i) + L"段 text &amp; more &lt;b&gt; &nbsp;<b>bold</b> <a href='#'>link</a></p>\r\n";
        if (i % 50 == 0) html += L"<script type=\"text/javascript\">var a = 1 < 2;</script><style>p{color:red}</style>\n\n";
    }
    return html;
}

void BM_HtmlToText(benchmark::State& state) {
    const std::wstring html = PageHtml();
    for (auto _ : state) benchmark::DoNotOptimize(citeforge::HtmlToText(html));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size() * sizeof(wchar_t)));
}
BENCHMARK(BM_HtmlToText)->Unit(benchmark::kMillisecond);

void BM_ChooserTreeFill(benchmark::State& state) {
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_POPUP | WS_VISIBLE | TVS_HASLINES, 0, 0, 300, 400, nullptr,
                                nullptr, nullptr, nullptr);
    size_t nodes = 0;
    for (auto _ : state) {
        citeforge::CUnitFolderTree filled(ISwitchboard::Instance(), kUser);
        filled.Attach(tree, true);
        filled.SetPreset(L"", L"", citeforge::CUnitFolderTree::eUnitNever);
        filled.Fill();
        nodes = static_cast<size_t>(SendMessageW(tree, TVM_GETCOUNT, 0, 0));
        state.PauseTiming();
        SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    DestroyWindow(tree);
}
BENCHMARK(BM_ChooserTreeFill)->Unit(benchmark::kMillisecond);

citeforge::CWndAddLabel* g_popup = nullptr;
void CALLBACK ClosePopup(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (g_popup && g_popup->Window()) PostMessageW(g_popup->Window()->GetHWND(), WM_CLOSE, 0, 0);
}

void BM_AddLabelPopup500(benchmark::State& state) {
    std::set<std::wstring> pending;
    for (int i = 0; i < 500; ++i) pending.insert(L"标签" + std::to_wstring(i));
    citeforge::CWndAddLabel popup(ISwitchboard::Instance(), kUser);
    popup.SetCallbacks([](const std::wstring&) { return 1; }, [](const std::wstring&) {});
    g_popup = &popup;
    size_t buttons = 0;
    for (auto _ : state) {
        SetTimer(nullptr, 0, 0, ClosePopup);  // closes it once it is up
        popup.Show(nullptr, 100, 100, L"", g_labelUnit, pending);
        buttons = popup.Buttons().size();
    }
    state.counters["buttons"] = static_cast<double>(buttons);
    g_popup = nullptr;
}
BENCHMARK(BM_AddLabelPopup500)->Unit(benchmark::kMillisecond);

bool Prepare(ISwitchboard& sb) {
    ZySysUser::Instance().SetUser(kUser);
    std::vector<std::wstring> units(kUnits);
    for (int u = 0; u < kUnits; ++u) {
        auto unit = std::make_shared<SVunInfo>();
        unit->sVunName = L"单元" + std::to_wstring(u);
        if (sb.AddVun(unit, kUser, 0, 1) != 0) return false;
        units[u] = unit->sVunGuid;
    }
    g_labelUnit = units[0];
    // Per unit: 10 top-level folders with 3 sub-folders each.
    return ForEachInParallel(kUnits * 10, [&](int i) {
        const std::wstring& unit = units[i / 10];
        auto top = std::make_shared<SLiteratureFolder>();
        top->sCategoryName = L"文献夹" + std::to_wstring(i);
        top->sParentGuid = unit;
        top->sVunGuid = unit;
        if (sb.AddCategory(top, unit, kUser, 0) != 0) return false;
        for (int k = 0; k < kFoldersPerUnit / 10 - 1; ++k) {
            auto sub = std::make_shared<SLiteratureFolder>();
            sub->sCategoryName = L"子文献夹" + std::to_wstring(k);
            sub->sParentGuid = top->sCategoryGuid;
            sub->sVunGuid = unit;
            if (sb.AddCategory(sub, unit, kUser, 0) != 0) return false;
        }
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    INetCourier::Initialize();
    const int rc = RunBenchmarksOverVault("capture_notes", argc, argv, [](VaultWithSwitchboard& v) { return Prepare(*v.get()); },
                                          [] {
                                              // The skins go while the drawing layer is still there.
                                              if (auto f = Oru::IUIFactory::NewUIFactory(0)) f->UnloadSkins();
                                          });
    INetCourier::Uninitialize();
    return rc;
}
