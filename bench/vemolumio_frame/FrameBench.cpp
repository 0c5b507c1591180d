// The main window in this process over a data server of its own, headless.
// Targets: the window created with an empty library until its tree has loaded and it is
// painted, well under 1.5 s; choosing a unit of 10,000 records until its record list is painted,
// under 1 s; the frame's paint routine over its whole client area at 1920 x 1080, under 5 ms
// (and the whole window with its panes repainted, reported); the resident size with
// an empty library under 120 MB and with the 10,000-record unit shown under 180 MB (reported as
// counters, in MB). VEMO_FRAME_RECORDS=N seeds N records instead of 10,000.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"
#include "bench/BenchOverVault.h"

namespace {

using recordvault_test::VaultWithSwitchboard;

int kRecords = 10000;
const std::wstring kUser = L"locallumio";
std::wstring g_unit, g_empty;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

struct Window {
    CMessageLoop loop;
    std::unique_ptr<CSimpleFrame> frame;
    explicit Window(int width, int height) {
        _Module.AddMessageLoop(&loop);
        frame = std::make_unique<CSimpleFrame>();
        frame->Create(RECT{0, 0, width, height}, L"Vemo Lumio", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0);
        frame->SetStartMode(0, L"", L"", L"", L"");
    }
    ~Window() {
        if (frame && frame->m_hWnd) SendMessageW(frame->m_hWnd, WM_CLOSE, 0, 0);
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        frame.reset();
        _Module.RemoveMessageLoop();
    }
    CSimpleTabView& view() { return frame->Tabs().View(); }
    bool Idle() { return frame->WorkspaceReady() && view().TreePane().PendingRequests() == 0 && !view().RestorePending(); }
    bool Serve(const std::function<bool()>& done) { return demohost::ServeUntil(loop, done, 60000); }
    void Paint() { RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
};

void UseUser(const std::wstring& user) {
    ZySysUser::Instance().SetUser(user);
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(user).c_str());
}

void BM_CreateUntilLoadedAndPainted(benchmark::State& state) {
    UseUser(L"emptyuser");
    double rss = 0;
    for (auto _ : state) {
        Window w(1280, 800);
        if (!w.Serve([&] { return w.Idle(); })) state.SkipWithError("the tree did not load");
        w.Paint();
        state.PauseTiming();
        rss = ResidentMb();
        state.ResumeTiming();
    }
    state.counters["resident_mb"] = rss;
}

void BM_ChooseUnitUntilListPainted(benchmark::State& state) {
    UseUser(kUser);
    Window w(1280, 800);
    if (!w.Serve([&] { return w.Idle(); })) return state.SkipWithError("the tree did not load");
    OwerDrawControl::CCtrlNaviTree& tree = w.view().TreePane().Tree();
    const HTREEITEM unit = tree.FindVunItem(CWndNaviTreePan::NormGuid(g_unit), TVI_ROOT);
    const HTREEITEM other = tree.FindVunItem(CWndNaviTreePan::NormGuid(g_empty), TVI_ROOT);
    if (!unit || !other) return state.SkipWithError("the units are not in the tree");
    for (auto _ : state) {
        tree.SelectItemQuiet(unit);
        w.view().TreePane().OnSelChanged(unit);
        w.Serve([&] { return w.Idle(); });
        w.Paint();
        state.PauseTiming();
        tree.SelectItemQuiet(other);
        w.view().TreePane().OnSelChanged(other);
        w.Serve([&] { return w.Idle(); });
        state.ResumeTiming();
    }
    tree.SelectItemQuiet(unit);
    w.view().TreePane().OnSelChanged(unit);
    w.Serve([&] { return w.Idle(); });
    w.Paint();
    state.counters["resident_mb"] = ResidentMb();
}

void BM_PaintFullClient1920x1080(benchmark::State& state) {
    UseUser(L"emptyuser");
    Window w(1920, 1080);
    if (!w.Serve([&] { return w.Idle(); })) return state.SkipWithError("the tree did not load");
    // The frame's own paint routine into a 1920 x 1080 bitmap, as its double buffer does.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (auto _ : state) SendMessageW(w.frame->m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0x4 /* PRF_CLIENT */);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void BM_RedrawWholeWindow1920x1080(benchmark::State& state) {
    UseUser(kUser);
    Window w(1920, 1080);
    if (!w.Serve([&] { return w.Idle(); })) return state.SkipWithError("the tree did not load");
    for (auto _ : state) {
        w.Paint();
        vemo::platform::window::FlushDisplay();
    }
}

std::wstring AddUnit(ISwitchboard& sb, const std::wstring& name) {
    auto v = std::make_shared<SVunInfo>();
    v->sVunName = name;
    return sb.AddVun(v, kUser, 0, 1) == 0 ? v->sVunGuid : std::wstring();
}

bool Prepare(ISwitchboard& sb) {
    g_unit = AddUnit(sb, L"大单元");
    g_empty = AddUnit(sb, L"空单元");
    auto f = std::make_shared<SLiteratureFolder>();
    f->sCategoryName = L"文献夹";
    f->sParentGuid = g_unit;
    f->sVunGuid = g_unit;
    if (g_unit.empty() || g_empty.empty() || sb.AddCategory(f, g_unit, kUser, 1) != 0) return false;
    const std::wstring folder = f->sCategoryGuid;
    return ForEachInParallel(kRecords, [&](int i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"文献 " + std::to_wstring(i);
        r->sAuthors = L"作者";
        r->sYear = L"2020";
        r->sDOI = L"10.1000/bench." + std::to_wstring(i);
        return sb.AddLiterature(r, g_unit, kUser, folder, 0, 1) == 0;
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* records = getenv("VEMO_FRAME_RECORDS")) kRecords = std::max(0, atoi(records));
    return RunBenchmarksOverVault("host-vemolumio-frame", argc, argv, [](VaultWithSwitchboard& vault) {
        _Module.Init(nullptr, nullptr);
        INetCourier::Initialize();
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        CSimpleFrame::SetStartClosePrograms(false);
        if (!Prepare(vault.sb())) {
            std::fprintf(stderr, "the records could not be stored\n");
            return false;
        }
        benchmark::RegisterBenchmark("CreateUntilLoadedAndPainted", BM_CreateUntilLoadedAndPainted)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("ChooseUnitUntilListPainted/" + std::to_string(kRecords)).c_str(),
                                     BM_ChooseUnitUntilListPainted)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark("DoPaintFullClient1920x1080", BM_PaintFullClient1920x1080)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("RedrawWholeWindow1920x1080", BM_RedrawWholeWindow1920x1080)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        return true;
    }, [] { INetCourier::Uninitialize(); });
}
