// The frame's system-message pop-up and shadow window, headless.
// Targets: one step of the pop-up's timer (a slide step moving the top-most window, or a fade
// step setting the layered alpha) under 100 us; the shadow around a 1280 x 800 frame painted
// (the nine-piece skin image into a 32-bit bitmap, then the layered update with per-pixel
// alpha) under 20 ms; the drag data object's formats (8) cloned and enumerated one by one
// under 1 us per format; the toolbar's layout pass over a layout of 40 tools and 8
// separators, the width changing at every resize so that tools fold and come back, under
// 50 us per resize.
#include <benchmark/benchmark.h>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Frame/MsgPopWnd.h"
#include "Code/VemoLumio/Frame/WndFade.h"
#include "Code/VemoLumio/Frame/WndToolbar.h"
#include "Code/VemoLumio/Panes/DragDropHelper.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "bench/BenchInRoot.h"

namespace {

// Steps from `from` to `to` (a slide or a fade stretch), showing the text again when it ends.
void PopupSteps(benchmark::State& state, int from, int to) {
    CMsgPopWnd pop;
    auto show = [&] {
        pop.ShowMsg(L"当前处于离线状态");
        KillTimer(pop.Window(), CMsgPopWnd::kTimer);  // the steps come from here
        while (pop.Ticks() < from) SendMessageW(pop.Window(), WM_TIMER, CMsgPopWnd::kTimer, 0);
    };
    show();
    if (!pop.Window()) {
        state.SkipWithError("no pop-up");
        return;
    }
    for (auto _ : state) {
        SendMessageW(pop.Window(), WM_TIMER, CMsgPopWnd::kTimer, 0);
        if (!pop.Showing() || pop.Ticks() >= to) {
            state.PauseTiming();
            if (pop.Showing()) ShowWindow(pop.Window(), SW_HIDE);
            show();
            state.ResumeTiming();
        }
    }
}

void BM_PopupSlideStep(benchmark::State& state) { PopupSteps(state, 0, CMsgPopWnd::kSlideTicks); }
BENCHMARK(BM_PopupSlideStep)->Unit(benchmark::kMicrosecond);

void BM_PopupFadeStep(benchmark::State& state) {
    PopupSteps(state, CMsgPopWnd::kSlideTicks + CMsgPopWnd::kWaitTicks, 250);
}
BENCHMARK(BM_PopupFadeStep)->Unit(benchmark::kMicrosecond);

// A shown popup of that size for the windows a benchmark makes.
HWND OwnerWindow(const wchar_t* className, int x, int y, int width, int height) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, className, L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

void BM_ShadowPaint(benchmark::State& state) {
    if (!CGlobalRes::Instance().GetUIFactory()) {
        state.SkipWithError("no skin");
        return;
    }
    HWND owner = OwnerWindow(L"VemoBenchShadowOwner", 40, 40, 1280, 800);
    {
        CWndFade shadow;
        shadow.Create(owner);
        shadow.Reposition();
        for (auto _ : state) shadow.Paint();
    }
    DestroyWindow(owner);
}
BENCHMARK(BM_ShadowPaint)->Unit(benchmark::kMillisecond);

void BM_EnumerateFormats(benchmark::State& state) {
    auto* data = new DragDropHelper::CIDataObject(nullptr);
    for (CLIPFORMAT cf = 1; cf <= 8; ++cf) {
        FORMATETC f{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        m.tymed = TYMED_HGLOBAL;
        m.hGlobal = GlobalAlloc(GMEM_FIXED, 16);
        data->SetData(&f, &m, TRUE);
    }
    IEnumFORMATETC* e = nullptr;
    data->EnumFormatEtc(DATADIR_GET, &e);
    for (auto _ : state) {
        IEnumFORMATETC* clone = nullptr;
        e->Clone(&clone);
        FORMATETC f{};
        while (clone->Next(1, &f, nullptr) == S_OK) benchmark::DoNotOptimize(f);
        clone->Release();
    }
    state.SetItemsProcessed(state.iterations() * 8);
    e->Release();
    data->Release();
}
BENCHMARK(BM_EnumerateFormats);

void BM_ToolbarResize(benchmark::State& state) {
    if (!CGlobalRes::Instance().GetUIFactory()) {
        state.SkipWithError("no skin");
        return;
    }
    HWND owner = OwnerWindow(L"VemoBenchToolbarOwner", 0, 0, 1280, 100);
    // A reading layout of 40 tools (separators after every fifth), 36 pixels each.
    std::wstring skin = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><Windows><Window id=\"90001\" pos=\"w=1600,h=53\"><CtrlContainer id=\"900003\" "
                        L"pos=\"l=pl,t=pt,r=pr,b=pb\">";
    for (int i = 0, x = 6; i < 40; ++i) {
        skin += L"<CtrlButton id=\"" + std::to_wstring(33000 + i) + L"\" pos=\"l=pl+" + std::to_wstring(x) +
                L",t=pt+12,w=34,h=30\" text=\"工具\"/>";
        x += 36;
        if (i % 5 == 4) {
            skin += L"<CtrlUnit pos=\"l=pl+" + std::to_wstring(x) + L",t=pt+12,w=9,h=30\"/>";
            x += 9;
        }
    }
    skin += L"</CtrlContainer></Window><Window id=\"900143\" pos=\"w=18,h=53\"><CtrlButton id=\"900100\" "
            L"pos=\"l=pl,t=pt,w=18,h=30\"/></Window></Windows></Root>";
    CGlobalRes::Instance().GetUIFactory()->SetSkinText(L"bench-toolbar", skin.c_str());
    {
        CWndToolbar bar;
        CGlobalRes::Instance().GetUIFactory()->SetSkinText(nullptr, nullptr);
        bar.Create(owner, RECT{0, 0, 1600, 53}, 0, 0);
        bar.SwitchLayoutForKind(eItemLiterature);
        if (bar.Tools().size() != 48) {
            state.SkipWithError("no tools");
            DestroyWindow(owner);
            return;
        }
        int width = 300;
        for (auto _ : state) {
            width = width >= 1600 ? 300 : width + 37;
            bar.Move(0, 0, width, 53);
        }
    }
    DestroyWindow(owner);
}
BENCHMARK(BM_ToolbarResize)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    _Module.Init(nullptr, nullptr);
    return RunBenchmarksInRoot(argc, argv);
}
