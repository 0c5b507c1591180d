// The web record panes over a data server of their own: the pushed-literature pane shown for a
// record with four fresh lists of 100 items (four update times and four lists read, the
// lists built), ParseDetailLink over 10,000 links, and 1,000 change notices and push
// notifications of another record (no request at all).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/PaperKit/LiterPushProp.h"
#include "Code/PaperKit/PushFormat.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "bench/BenchOverVault.h"
#include "bench/BuildFolders.h"

namespace fs = std::filesystem;

namespace {

const wchar_t kUser[] = L"bencher";
std::wstring g_unit, g_liter, g_other;
HWND g_host = nullptr;

fs::path Bin() { return vemo::bench::ProductBin(); }
// The test hosts' folder beside it (build/test-bin).
fs::path Hosts() { return Bin().parent_path() / "test-bin"; }

std::vector<std::string> Guids(const std::string& json) {
    std::vector<std::string> out;
    const std::string marker = "\"guid\":\"";
    for (size_t at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1))
        out.push_back(json.substr(at + marker.size(), 32));
    return out;
}

void BM_FourListsOf100Items(benchmark::State& state) {
    auto pane = std::make_shared<paperkit::CWndLiterPushProp>();
    pane->Create(g_host);
    const RECT all{0, 0, 600, 400};
    pane->MoveTo(&all);
    for (auto _ : state) {
        pane->SetLiterature(g_unit, g_liter);
        if (pane->Face() != paperkit::CWndLiterPushProp::EFace::kLists || pane->ListCounts()[3] != 100) {
            state.SkipWithError("the lists were not shown");
            break;
        }
    }
}
BENCHMARK(BM_FourListsOf100Items)->Unit(benchmark::kMillisecond);

void BM_ParseDetailLink10000(benchmark::State& state) {
    std::vector<std::wstring> links;
    for (int i = 0; i < 10000; ++i) {
        switch (i % 4) {
            case 0: links.push_back(L"http://search.vemolumio.example/vexta/detail/detail.aspx?dbname=CJFD2021&filename=QBXB2021" + std::to_wstring(i)); break;
            case 1: links.push_back(L"http://x/d.aspx?FileName=F" + std::to_wstring(i) + L"&DbName=CMFDLAST2010&v=1"); break;
            case 2: links.push_back(L"http://detail.scholar.vemolumio.example/detail/SJES/ABC" + std::to_wstring(i)); break;
            default: links.push_back(L"http://elsewhere.example/paper?id=" + std::to_wstring(i)); break;
        }
    }
    const std::wstring scholar = L"detail.scholar.vemolumio.example/detail";
    size_t identified = 0;
    for (auto _ : state) {
        identified = 0;
        for (const auto& l : links) identified += paperkit::ParseDetailLink(l, true, false, scholar).Identified();
        benchmark::DoNotOptimize(identified);
    }
    if (identified != 7500) state.SkipWithError("links not identified as expected");
}
BENCHMARK(BM_ParseDetailLink10000)->Unit(benchmark::kMillisecond);

void BM_ThousandNoticesOfAnotherRecord(benchmark::State& state) {
    auto pane = std::make_shared<paperkit::CWndLiterPushProp>();
    pane->Create(g_host);
    pane->SetLiterature(g_unit, g_liter);
    auto other = std::make_shared<SLiteratureInfo>();
    other->sVunGuid = g_unit;
    other->sLiterGuid = g_other;
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            pane->OnUpdateLiteratureInfoNotice(other);
            pane->OnLoadPushDataNotify(g_unit, g_other, 15);
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}
BENCHMARK(BM_ThousandNoticesOfAnotherRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault(
        "paperkit_push", argc, argv,
        [](recordvault_test::VaultWithSwitchboard& vault) {
            SetSyncroName(kUser);
            ZySysUser::Instance().SetUser(kUser);
            int status = -1;
            const std::string seed = CommandOutput(
                "'" + (Hosts() / "host-vemolumio-seed").string() + "' --user bencher --units 1 --folders 1 --records 2 2>/dev/null",
                &status);
            const auto guids = Guids(seed);
            if (status != 0 || guids.size() < 4) {
                std::fprintf(stderr, "seeding failed\n");
                return false;
            }
            // unit, folder, record, record
            g_unit = vemo::text::Utf8ToWide(guids[0]);
            g_liter = vemo::text::Utf8ToWide(guids[2]);
            g_other = vemo::text::Utf8ToWide(guids[3]);
            ISwitchboard& sb = vault.sb();
            std::shared_ptr<SLiteratureInfo> record;
            if (sb.GetLiteratureInfo(record, g_unit, kUser, g_liter, -1, -1) != 0 || !record) {
                std::fprintf(stderr, "the seeded record cannot be read\n");
                return false;
            }
            record->nMask = 1 << 10;
            record->nMask2 = 0;
            record->sLink = L"http://search.vemolumio.example/vexta/detail/detail.aspx?dbname=CJFD2021&filename=BENCH1";
            sb.UpdateLiteratureInfo(record, g_unit, kUser, L"");
            for (int type : paperkit::kPushTypes) {
                RecordList<SPushLiterature> items;
                for (int i = 0; i < 100; ++i) {
                    auto p = std::make_shared<SPushLiterature>();
                    p->sTitle = L"推送文献题名 " + std::to_wstring(type) + L"-" + std::to_wstring(i);
                    p->sAuthor = L"作者甲;作者乙;作者丙";
                    p->sMedia = L"情报学报";
                    p->sPubYear = L"2021";
                    p->sPeriod = L"4";
                    p->sSrcDatabase = L"CJFD";
                    p->sFileName = L"B" + std::to_wstring(type) + L"X" + std::to_wstring(i);
                    p->nPosition = i;
                    items.push_back(p);
                }
                if (sb.SavePushInfo(g_unit, kUser, type, g_liter, items) != 0) {
                    std::fprintf(stderr, "storing the pushes failed\n");
                    return false;
                }
            }
            g_host = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
            return true;
        },
        [] {
            if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
            DestroyWindow(g_host);
        });
}
