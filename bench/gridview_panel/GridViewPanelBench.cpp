// The detail panel in a window of 450 x 600 over the real data server: switching through the
// seven page types with a record shown (BM_SwitchSevenTypes, per switch; BM_RequestsOfOneRound:
// the data server's requests a round of switches makes, timed apart), the citation page given
// a selection of 500 records (BM_Select500WithCitation, requests included) and a Move of the
// panel (BM_MovePanel: only the page shown is laid out again).
#include <benchmark/benchmark.h>

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "Code/GridView/LiteraturePropertyManage.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "bench/BenchOverVault.h"
#include "bench/BuildFolders.h"

using recordvault_test::VaultWithSwitchboard;

namespace {

const std::wstring kUser = L"benchpanel";
std::wstring g_unit;
std::set<std::wstring> g_keys;
std::wstring g_first;

HWND Host() {
    static HWND host = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"GridViewPanelBench";
        RegisterClassExW(&wc);
        HWND h = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 450, 600, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(h, SW_SHOW);
        return h;
    }();
    return host;
}

bool Prepare(VaultWithSwitchboard&) {
    SetSyncroName(kUser);
    ZySysUser::Instance().SetUser(kUser);
    int status = -1;
    const std::string out = CommandOutput((vemo::bench::TestHostBin() / "host-vemolumio-seed").string() +
                                              " --user benchpanel --folders 1 --records 500",
                                          &status);
    Json::Value seed;
    std::istringstream in(out);
    if (status != 0 || !Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) {
        std::fprintf(stderr, "seeding failed: %s\n", out.c_str());
        return false;
    }
    g_unit = vemo::text::Utf8ToWide(seed["units"][0]["guid"].asString());
    for (const Json::Value& r : seed["units"][0]["folders"][0]["records"])
        g_keys.insert(vemo::text::Utf8ToWide(r["guid"].asString()));
    g_first = *g_keys.begin();
    RegWriteAppString(L"MainSetting", L"UIDetailShowSet", L"0");
    return true;
}

struct SPanel {
    std::shared_ptr<ILiteraturePropertyManage> manager = ILiteraturePropertyManage::NewObj();
    SPanel() {
        manager->Create(Host());
        const RECT r{0, 0, 450, 600};
        manager->Move(&r);
    }
};

void BM_SwitchSevenTypes(benchmark::State& state) {
    SPanel panel;
    panel.manager->SetLiterature(g_unit, 1, g_first, {});
    for (auto _ : state)
        for (int type = 0; type <= 6; ++type) panel.manager->RefreshType(type);
    state.SetItemsProcessed(7 * state.iterations());  // switches: the time per switch is 1 / items_per_second
}
BENCHMARK(BM_SwitchSevenTypes)->Unit(benchmark::kMillisecond);

// What the pages ask of the data server in one round: the record (pushes, fields, citation,
// summary, file, attachments, remarks) and its reading state (fields, file, attachments, remarks).
void BM_RequestsOfOneRound(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) {
            std::shared_ptr<SLiteratureInfo> record;
            sb.GetLiteratureInfo(record, g_unit, kUser, g_first, -1, -1);
            benchmark::DoNotOptimize(record);
        }
        for (int i = 0; i < 4; ++i) {
            std::shared_ptr<SLiteratureRelate> relate;
            sb.GetLiteratureAppendix(relate, g_unit, kUser, g_first, -1);
            benchmark::DoNotOptimize(relate);
        }
    }
}
BENCHMARK(BM_RequestsOfOneRound)->Unit(benchmark::kMillisecond);

void BM_Select500WithCitation(benchmark::State& state) {
    SPanel panel;
    for (auto _ : state) panel.manager->SetLiterature(g_unit, 2, g_first, g_keys);
    state.counters["records"] = static_cast<double>(g_keys.size());
}
BENCHMARK(BM_Select500WithCitation)->Unit(benchmark::kMillisecond);

void BM_MovePanel(benchmark::State& state) {
    SPanel panel;
    panel.manager->SetLiterature(g_unit, 1, g_first, {});
    bool wide = false;
    for (auto _ : state) {
        const RECT r{0, 0, wide ? 450 : 430, wide ? 600 : 580};
        panel.manager->Move(&r);
        wide = !wide;
    }
}
BENCHMARK(BM_MovePanel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("gridview_panel", argc, argv, [](VaultWithSwitchboard& v) { return Prepare(v); });
}
