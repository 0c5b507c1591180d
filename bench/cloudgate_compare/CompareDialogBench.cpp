// The compare dialog brought up for an update task of 50 candidates: the title line, the
// candidate list's rows and both record views filled (the stored record from a store in
// memory).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/Services/LiteratureServer.h"
#include "Code/CloudGate/UpdateCitationDlg.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Windows.h"

namespace {

std::shared_ptr<SLiteratureInfo> Record(int i) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"图论基础与应用 " + std::to_wstring(i);
    r->sAuthors = L"张三;李四;王五";
    r->sSource = r->sMedia = L"数学学报";
    r->sPubTime = L"2001-03-01";
    r->sYear = L"2001";
    r->sSummary = std::wstring(600, L'摘');
    r->sStyle = L"5";
    return r;
}

class CMemoryStore : public ILiteratureRecordStore {
public:
    int GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring&, const std::wstring&,
                          const std::wstring&) override {
        record = Record(0);
        return 0;
    }
    int UpdateLiteratureInfo(std::shared_ptr<SLiteratureInfo>, const std::wstring&, const std::wstring&) override {
        return 0;
    }
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void BM_CompareDialogFilledWith50Candidates(benchmark::State& state) {
    ISwitchboard::Initialize(-1);
    WriteShowCompareDlgSetting(0);
    {
        CWebServiceMgrSrv server;
        CWebServiceMgrSrv* s = &server;
        server.Services().literature = std::make_unique<LiteratureServer>(
            std::make_shared<CMemoryStore>(), [s] { return s->Services().login.get(); },
            [s](const std::shared_ptr<LiteratureSearchTask>& t) { s->NotifyTaskFinished(t); });
        auto* literatures = static_cast<LiteratureServer*>(server.Services().literature.get());
        auto task = std::make_shared<LiteratureSearchTask>();
        task->sVunGuid = L"U";
        task->sUser = L"bench";
        task->sLiterGuid = L"L";
        task->mapUpdateClients[0] = L"bench";
        for (int i = 0; i < 50; ++i) task->vecResults.push_back(Record(i));
        CUpdateCitationDlg dialog(server);
        dialog.Create(nullptr);
        for (auto _ : state) {
            literatures->HoldFinishedTask(task);
            SendMessageW(dialog.m_hWnd, CUpdateCitationDlg::WM_USER_SELECTCITATIN, 0, 0);
            state.PauseTiming();
            benchmark::DoNotOptimize(dialog.Candidates().size());
            SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            Pump();
            state.ResumeTiming();
        }
        DestroyWindow(dialog.m_hWnd);
    }
    ISwitchboard::Uninitialize();
}
BENCHMARK(BM_CompareDialogFilledWith50Candidates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
