// The main frame's header without a data server, headless.
// Targets: the command-state update for a node kind (the table of 63 commands and the toolbar's
// buttons, about 90 updates) under 1 ms; the header painted at 1920 pixels (the band, the
// drawn caption's buttons and logo from the skin, then the menu bar with its nine buttons)
// under 2 ms.
#include <benchmark/benchmark.h>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Frame/CommandState.h"
#include "Code/VemoLumio/Frame/FrameLayout.h"
#include "Code/VemoLumio/Frame/WndMenuBar.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Controls/Menus.h"
#include "bench/BenchInRoot.h"

namespace {

// The menu bar's parent routes its notices to the bar, as the frame does.
class CHeaderHost : public CWindowImpl<CHeaderHost> {
public:
    DECLARE_WND_CLASS(L"VemoBenchHeaderHost")
    BEGIN_MSG_MAP(CHeaderHost)
        CHAIN_MSG_MAP_ALT_MEMBER(bar, 1)
    END_MSG_MAP()
    CWndMenuBar bar;
};

void BM_UpdateUIState(benchmark::State& state) {
    frame_commands::CCommandStateTable table;
    frame_commands::SToolbarButtons toolbar;
    const int kinds[] = {1, 3, 4, 5, 20, 21, 22, 24, 33};
    size_t i = 0;
    for (auto _ : state) {
        const int kind = kinds[i++ % std::size(kinds)];
        benchmark::DoNotOptimize(frame_commands::ApplyNodeKind(table, toolbar, kind, kind == 4 ? 23 : -1, L"reader01"));
        frame_commands::UpdateHistoryStates(table, toolbar, 3, 1);
    }
}
BENCHMARK(BM_UpdateUIState)->Unit(benchmark::kMicrosecond);

void BM_PaintHeader(benchmark::State& state) {
    static bool init = (_Module.Init(nullptr, nullptr), true);
    (void)init;
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (!factory) {
        state.SkipWithError("no skin");
        return;
    }
    constexpr int W = 1920, H = 116;
    CHeaderHost host;
    RECT frame{0, 0, W, 800};
    host.Create(nullptr, frame, L"", WS_POPUP | WS_CLIPCHILDREN, 0);
    CWndMenuBar& bar = host.bar;
    bar.Create(host.m_hWnd, RECT{37, 8, 552, 28});
    HMENU menu = LoadMenuW(_Module.GetResourceInstance(), MAKEINTRESOURCEW(128));
    bar.AttachMenu(menu);
    frame_layout::SCaptionButtons buttons;
    for (SIZE& s : buttons.size) s = SIZE{28, 22};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, W, H);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HDC barDc = CreateCompatibleDC(screen);
    HBITMAP barBitmap = CreateCompatibleBitmap(screen, 515, 20);
    HGDIOBJ barOld = SelectObject(barDc, barBitmap);
    auto rect = [&](int code) { return frame_layout::GetLayoutRect(code, W, 800, 0, 1, buttons); };
    for (auto _ : state) {
        factory->DrawSkinItem(L"@50000", dc, rect(frame_layout::kBand), -1, nullptr, 0, 0);
        factory->DrawSkinItem(L"@50005", dc, rect(frame_layout::kMinimizeButton), 256, nullptr, 0, 0);
        factory->DrawSkinItem(L"@50006", dc, rect(frame_layout::kMaximizeButton), 8, nullptr, 0, 0);
        factory->DrawSkinItem(L"@50004", dc, rect(frame_layout::kCloseButton), 256, nullptr, 0, 0);
        factory->DrawSkinItem(L"@50008", dc, rect(frame_layout::kLogo), -1, nullptr, 0, 0);
        SendMessageW(bar.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(barDc), 0);
    }
    SelectObject(barDc, barOld);
    DeleteObject(barBitmap);
    DeleteDC(barDc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    host.DestroyWindow();
    DestroyMenu(menu);
}
BENCHMARK(BM_PaintHeader)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv); }
