// The options dialog, headless: opening it with all its pages (about 60 store reads) until its
// first paint (target at most 100 ms), with an empty modal dialog's open as the floor; Apply
// with every page changed (at most 20 ms); one paint of the colour picker's pop-up (at most
// 2 ms). Runs under a fresh VEMO_ROOT of its own with the data server and CloudGate.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "Code/SystemOptions/Options/SetPage.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Dialogs.h"
#include "bench/BenchOverVault.h"
#include "bench/CloudGateBeside.h"
#include "bench/ModalDialog.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench_modal::WithModal;

// The time from the call to the dialog's first paint.
void BM_OpenOptionsDialog(benchmark::State& state) {
    for (auto _ : state) {
        Clock::time_point start = Clock::now(), painted{};
        std::shared_ptr<ISysOption> options = ISysOption::NewObj();
        WithModal([&] { options->ShowOptionDialog(L""); },
                  [&](HWND dialog) {
                      UpdateWindow(dialog);
                      painted = Clock::now();
                  });
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
}
BENCHMARK(BM_OpenOptionsDialog)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: a modal dialog of one button, from the call to its first paint.
void BM_OpenEmptyModalDialog(benchmark::State& state) {
    struct {
        DLGTEMPLATE t{WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 0, 200, 100};
        WORD menu = 0, cls = 0, title = 0, size = 8;
        char16_t face[13] = u"MS Shell Dlg";  // texts of templates are UTF-16
    } templ;
    for (auto _ : state) {
        Clock::time_point start = Clock::now(), painted{};
        WithModal([&] {
                      DialogBoxIndirectParamW(nullptr, &templ.t, nullptr,
                                              [](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                                                  if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) return TRUE;
                                                  return m == WM_INITDIALOG;
                                              },
                                              0);
                  },
                  [&](HWND dialog) {
                      UpdateWindow(dialog);
                      painted = Clock::now();
                      EndDialog(dialog, 2);
                  });
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
}
BENCHMARK(BM_OpenEmptyModalDialog)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every check box of every page clicked (each page changed), then Apply: the Apply alone timed.
BOOL CALLBACK ClickCheckBoxes(HWND h, LPARAM) {
    wchar_t cls[32] = {};
    GetClassNameW(h, cls, 32);
    if (std::wstring(cls) == L"Button" && (GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
        SendMessageW(h, BM_CLICK, 0, 0);
    return TRUE;
}

void BM_ApplyEveryPageChanged(benchmark::State& state) {
    std::shared_ptr<ISysOption> options = ISysOption::NewObj();
    WithModal([&] { options->ShowOptionDialog(L""); },
              [&](HWND dialog) {
                  for (auto _ : state) {
                      state.PauseTiming();
                      EnumChildWindows(dialog, ClickCheckBoxes, 0);
                      state.ResumeTiming();
                      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);
                  }
              });
}
BENCHMARK(BM_ApplyEveryPageChanged)->Unit(benchmark::kMillisecond);

// One paint of the open colour pop-up of the reading colour page.
void BM_ColourPopupPaint(benchmark::State& state) {
    HWND top = CreateWindowExW(0, L"Static", L"bench", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr, nullptr,
                               nullptr, nullptr);
    std::shared_ptr<ICommonSetPage> page = CreateSetPage(top, 40204);
    ShowWindow(page->GetHwnd(), SW_SHOW);
    static benchmark::State* current = nullptr;
    current = &state;
    SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND popup = FindWindowW(L"ColorPicker", nullptr);
        for (auto _ : *current) {
            InvalidateRect(popup, nullptr, TRUE);
            UpdateWindow(popup);
        }
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    SendMessageW(GetDlgItem(page->GetHwnd(), 1011), BM_CLICK, 0, 0);
    DestroyWindow(top);  // the page's window first: the page object outlives it
    page.reset();
}
BENCHMARK(BM_ColourPopupPaint)->Unit(benchmark::kMicrosecond);

// The dialog opens for a web account, whose account page asks the data server and CloudGate as
// it opens: both run, as beside the main program.
CloudGateBeside g_cloudGate;

}  // namespace

int main(int argc, char** argv) {
    setenv("VEMO_HEADLESS", "1", 1);
    return RunBenchmarksOverVault(
        "inspector_options", argc, argv,
        [](recordvault_test::VaultWithSwitchboard& vault) {
            SetSyncroName(L"alice");
            return g_cloudGate.Start(vault, std::getenv("VEMO_ROOT"));
        },
        [] { g_cloudGate.Stop(); });
}
