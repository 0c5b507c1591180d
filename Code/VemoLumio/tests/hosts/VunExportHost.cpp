// host-vemolumio-vunexport: the program's unit export command ("导出学习单元") over a stand-in main
// window, against the running data server: the save dialog, the export in the progress
// window, the message box with the outcome.
//
//   host-vemolumio-vunexport --user NAME --unit GUID [--hold-at PERCENT]
//
// NAME becomes the remembered login, as after a login. --hold-at holds the export after the
// progress window has drawn that percentage until its stop button is pressed or the window is
// closed (a VEMO_UI_SCRIPT goes on meanwhile, so it can take a snapshot or press stop). Prints
// "result 1" or "result 0" (the command's answer: 0 when the export failed); exit 0 for 1, 1
// for 0, 2 on usage errors or when the data server cannot be reached.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Panes/VunExportCommand.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Console/ResultOutput.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

constexpr UINT kRunCommand = WM_APP + 10;
std::wstring g_unit;
int g_result = 0;
FILE* g_out = stdout;

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-vunexport --user NAME --unit GUID [--hold-at PERCENT]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT rc;
            GetClientRect(h, &rc);
            FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            EndPaint(h, &ps);
            return 0;
        }
        case kRunCommand:
            g_result = ExportVunFile(h, g_unit);
            std::fprintf(g_out, "result %d\n", g_result);
            std::fflush(g_out);
            DestroyWindow(h);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string user, unit;
    int holdAt = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--unit" && more) unit = argv[++i];
        else if (a == "--hold-at" && more) holdAt = std::atoi(argv[++i]);
        else return Usage();
    }
    if (user.empty() || unit.empty()) return Usage();
    g_unit = vemo::text::Utf8ToWide(unit);

    // What the middle layer prints goes to standard error: standard output is the result alone.
    g_out = vemo::console::ResultOutput();
    ISwitchboard::Initialize(-1);
    demohost::SignIn(vemo::text::Utf8ToWide(user));
    int status = 2;
    if (const int r = ISwitchboard::Instance().TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-vunexport: the data server cannot be reached (%s)\n",
                     vemo::text::WideToUtf8(ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(r))).c_str());
    } else {
        if (holdAt >= 0)
            CProgressDlg::SetProgressObserver(
                [holdAt](HWND, int code, int percent) { return code == eProgressExportVun && percent == holdAt; });
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = L"VemoLumioVunExportHost";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassExW(&wc);
        HWND frame = CreateWindowExW(0, wc.lpszClassName, L"Vemo Lumio", WS_OVERLAPPEDWINDOW, 100, 100, 640, 400,
                                     nullptr, nullptr, nullptr, nullptr);
        CGlobalRes::Instance().SetMainWnd(frame);
        ShowWindow(frame, SW_SHOW);
        UpdateWindow(frame);
        PostMessageW(frame, kRunCommand, 0, 0);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        CProgressDlg::SetProgressObserver({});
        status = g_result ? 0 : 1;
    }
    ISwitchboard::Uninitialize();
    return status;
}
