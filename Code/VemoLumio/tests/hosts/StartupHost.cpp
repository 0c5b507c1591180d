// host-vemolumio-startup: the start-up dialogs on their own, for tests and for looking at them.
//
//   host-vemolumio-startup init [--login-wait [MS]] [--dump] [--png FILE]
//   host-vemolumio-startup syncset [--dump] [--png FILE]
//
// `init` runs the start-up dialog as the program does (the companions are started from this
// program's folder); --login-wait gives it a login check that does not finish by itself, or
// that finishes MS milliseconds of the tick count after the start (VEMO_FAKE_CLOCK's ticks).
// `syncset` runs the sync-path dialog. With --dump the dialog's controls are printed one a line
// ("control ID CLASS X Y WIDTH HEIGHT VISIBLE TEXT", client coordinates of the dialog) at the
// moment the start-up dialog ends, or when the UI script has ended for the sync-path dialog
// (which is then closed); --png FILE writes the dialog's client area at that moment. Then
// "result N" with the dialog's answer. Exit status 0, 1 for a usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Startup/InitDlg.h"
#include "Code/VemoLumio/Startup/SyncSetDlg.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

struct SArgs {
    std::string command;
    bool loginWait = false, dump = false;
    long loginEndsAfter = -1;  // ms; -1: never
    std::wstring png;
};

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-startup init [--login-wait [MS]] [--dump] [--png FILE]\n"
    "       host-vemolumio-startup syncset [--dump] [--png FILE]\n";

[[noreturn]] void Usage() {
    std::fputs(kUsage, stderr);
    std::exit(1);
}

BOOL CALLBACK DumpControl(HWND h, LPARAM l) {
    HWND dialog = reinterpret_cast<HWND>(l);
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    wchar_t text[1024] = {};
    GetWindowTextW(h, text, 1024);
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    std::fprintf(vemo::console::ResultOutput(), "control %d %s %d %d %d %d %d %s\n", GetDlgCtrlID(h), vemo::text::WideToUtf8(cls).c_str(),
                static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                static_cast<int>(r.bottom - r.top), IsWindowVisible(h) ? 1 : 0, demohost::OneLine(text).c_str());
    return TRUE;
}

void Show(HWND dialog, const SArgs& args) {
    demohost::PumpAndPaint(dialog);
    if (args.dump) {
        wchar_t title[256] = {};
        GetWindowTextW(dialog, title, 256);
        std::fprintf(vemo::console::ResultOutput(), "dialog %s\n", vemo::text::WideToUtf8(title).c_str());
        EnumChildWindows(dialog, DumpControl, reinterpret_cast<LPARAM>(dialog));
    }
    if (!args.png.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(dialog, args.png))
        std::fprintf(stderr, "cannot write %s\n", vemo::text::WideToUtf8(args.png).c_str());
    std::fflush(vemo::console::ResultOutput());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    if (argc < 2) Usage();
    SArgs args;
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--login-wait") {
            args.loginWait = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') args.loginEndsAfter = std::atol(argv[++i]);
        }
        else if (a == "--dump") args.dump = true;
        else if (a == "--png" && i + 1 < argc) args.png = vemo::text::Utf8ToWide(argv[++i]);
        else Usage();
    }
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    int result = 0;
    if (args.command == "init") {
        auto login = std::make_shared<SLoginCheckState>();
        if (args.loginWait) login->gate->Start();
        std::thread check;
        if (args.loginEndsAfter >= 0) {
            const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(args.loginEndsAfter);
            check = std::thread([login, end] {
                while (GetTickCount64() < end && !login->gate->Abandoned()) Sleep(5);
                login->gate->Finish();
            });
        }
        CInitDlg dialog(login);
        dialog.SetEndObserver([&](HWND h, int) { Show(h, args); });
        result = static_cast<int>(dialog.DoModal(nullptr));
        if (check.joinable()) check.join();
        std::fprintf(vemo::console::ResultOutput(), "login %s\n", login->gate->Abandoned() ? "abandoned" : "kept");
    } else if (args.command == "syncset") {
        vemo::platform::window::SetUiScriptEndHandler([&](bool) {
            HWND dialog = GetActiveWindow();
            if (!dialog) return;
            Show(dialog, args);
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
        CSyncSetDlg dialog;
        result = static_cast<int>(dialog.DoModal(nullptr));
    } else {
        Usage();
    }
    std::fprintf(vemo::console::ResultOutput(), "result %d\n", result);
    return 0;
}
