// The record pages in a window of 640 x 420 over the real data server: a record with 200
// remarks and one with 200 attachments shown in their pages (BM_ShowRecord*: the whole
// SetLiterature; BM_ReadRecordOnly*: the data server's requests that SetLiterature makes, so
// that the page's own share is the difference), and 1,000 change notices of other records
// reaching the attachments page (no request may follow: the "reads" counter stays 0).
#include <benchmark/benchmark.h>

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "Code/GridView/AdjunctDlg.h"
#include "Code/GridView/RemarkEditDlg.h"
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

const std::wstring kUser = L"benchpages";
std::wstring g_unit, g_remarked, g_attached, g_other;

HWND Host() {
    static HWND host = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"GridViewPagesBench";
        RegisterClassExW(&wc);
        HWND h = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 640, 420, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(h, SW_SHOW);
        return h;
    }();
    return host;
}

bool Prepare(VaultWithSwitchboard& vault) {
    SetSyncroName(kUser);
    ZySysUser::Instance().SetUser(kUser);
    int status = -1;
    const std::string out = CommandOutput(
        (vemo::bench::TestHostBin() / "host-vemolumio-seed").string() + " --user benchpages --folders 1 --records 3", &status);
    Json::Value seed;
    std::istringstream in(out);
    if (status != 0 || !Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) {
        std::fprintf(stderr, "seeding failed: %s\n", out.c_str());
        return false;
    }
    g_unit = vemo::text::Utf8ToWide(seed["units"][0]["guid"].asString());
    const Json::Value& records = seed["units"][0]["folders"][0]["records"];
    g_remarked = vemo::text::Utf8ToWide(records[0]["guid"].asString());
    g_attached = vemo::text::Utf8ToWide(records[1]["guid"].asString());
    g_other = vemo::text::Utf8ToWide(records[2]["guid"].asString());
    std::wstring remarks = L"<RemarkInfo LastID=\"200\">", adjuncts = L"<AdjunctInfo LastID=\"200\">";
    for (int i = 1; i <= 200; ++i) {
        const std::wstring n = std::to_wstring(i);
        remarks += L"<RemarkData ID=\"" + n + L"\" Title=\"备注 " + n + L"\" Type=\"1\">第 " + n + L" 条备注的内容</RemarkData>";
        adjuncts += L"<AdjunctData ID=\"" + n + L"\" Title=\"附件" + n + L".txt\" Type=\"" + std::to_wstring(i % 4 == 1 ? 0 : i % 4) +
                    L"\">/data/files/附件" + n + L".txt</AdjunctData>";
    }
    remarks += L"</RemarkInfo>";
    adjuncts += L"</AdjunctInfo>";
    for (const auto& [key, field] : {std::pair{g_remarked, 0}, std::pair{g_attached, 1}}) {
        auto r = std::make_shared<SLiteratureRelate>();
        r->sLiterGuid = key;
        if (field == 0) r->sRemark = remarks, r->nMask = 0x10;
        else r->sAdjunct = adjuncts, r->nMask = 0x8;
        if (vault.sb().UpdateLiteratureAppendix(r, g_unit, kUser, L"", 1) != 0) {
            std::fprintf(stderr, "storing the texts failed\n");
            return false;
        }
    }
    RegWriteAppString(L"MainSetting", L"UIDetailShowSet", L"0");
    return true;
}

void BM_ShowRecordWith200Remarks(benchmark::State& state) {
    GridView::CRemarkEditDlg page;
    page.CreatePage(Host());
    MoveWindow(page.m_hWnd, 0, 0, 640, 420, TRUE);
    for (auto _ : state) {
        page.SetLiterature(g_unit, g_remarked);
        benchmark::DoNotOptimize(page.List().GetItemCount());
    }
    state.counters["rows"] = page.List().GetItemCount();
}
BENCHMARK(BM_ShowRecordWith200Remarks)->Unit(benchmark::kMillisecond);

void BM_ReadRecordOnlyRemarks(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    for (auto _ : state) {
        std::shared_ptr<SLiteratureRelate> relate;
        std::shared_ptr<SLiteratureInfo> record;
        sb.GetLiteratureAppendix(relate, g_unit, kUser, g_remarked, -1);
        sb.GetLiteratureInfo(record, g_unit, kUser, g_remarked, 2, 0);
        benchmark::DoNotOptimize(relate);
    }
}
BENCHMARK(BM_ReadRecordOnlyRemarks)->Unit(benchmark::kMillisecond);

void BM_ShowRecordWith200Attachments(benchmark::State& state) {
    GridView::CAdjunctDlg page;
    page.CreatePage(Host());
    MoveWindow(page.m_hWnd, 0, 0, 640, 420, TRUE);
    for (auto _ : state) {
        page.SetLiterature(g_attached, g_unit);
        benchmark::DoNotOptimize(page.Items().size());
    }
    state.counters["rows"] = static_cast<double>(page.Items().size());
}
BENCHMARK(BM_ShowRecordWith200Attachments)->Unit(benchmark::kMillisecond);

void BM_ReadRecordOnlyAttachments(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    for (auto _ : state) {
        std::shared_ptr<SLiteratureRelate> relate;
        std::shared_ptr<SLiteratureInfo> record;
        sb.GetLiteratureInfo(record, g_unit, kUser, g_attached, -1, -1);
        sb.GetLiteratureAppendix(relate, g_unit, kUser, g_attached, -1);
        benchmark::DoNotOptimize(relate);
    }
}
BENCHMARK(BM_ReadRecordOnlyAttachments)->Unit(benchmark::kMillisecond);

void BM_1000NoticesOfOtherRecords(benchmark::State& state) {
    GridView::CAdjunctDlg page;
    page.CreatePage(Host());
    page.SetLiterature(g_attached, g_unit);
    auto other = std::make_shared<SLiteratureInfo>();
    other->sLiterGuid = g_other;
    other->sVunGuid = g_unit;
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) page.OnUpdateLiteratureInfoNotice(other);
    state.counters["reads"] = page.NoticeReads();
}
BENCHMARK(BM_1000NoticesOfOtherRecords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("gridview_pages", argc, argv, [](VaultWithSwitchboard& v) { return Prepare(v); });
}
