// host-vemolumio-account: the new-version dialog, the file transfer window and the frame's
// system-message pop-up on their own.
//
//   host-vemolumio-account version [--version V] [--link URL] [--line TEXT]...
//   host-vemolumio-account transfer [--user NAME]
//   host-vemolumio-account popup [--line TEXT]
//
// `version` runs the new-version dialog (dialog 220) with the given version (default
// "4.0.10"), link and description lines, and prints "skip <VersionSkip>" once it has closed.
// `transfer` runs the file transfer window (dialog 217) over the running data server for the
// user (default "locallumio"); when a UI script has ended it prints each row as
// "row <number>\t<status>" and closes the window.
// `popup` shows the text (default "您已处于离线状态") in the system-message pop-up and runs
// until the pop-up has gone.
// All print "result <id>" last; VEMO_UI_SCRIPT drives them. Exit 1 on bad arguments.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Frame/FileTransferDlg.h"
#include "Code/VemoLumio/Frame/MsgPopWnd.h"
#include "Code/VemoLumio/Frame/UpdateCheck.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Common/Console/ResultOutput.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-account version [--version V] [--link URL] [--line TEXT]...\n"
    "       host-vemolumio-account transfer [--user NAME]\n"
    "       host-vemolumio-account popup [--line TEXT]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    std::wstring version = L"4.0.10", link = L"https://www.vemolumio.example/download", user = L"locallumio";
    std::vector<std::wstring> lines;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::wstring value = vemo::text::Utf8ToWide(argv[++i]);
        if (a == "--version") version = value;
        else if (a == "--link") link = value;
        else if (a == "--line") lines.push_back(value);
        else if (a == "--user") user = value;
        else return Usage();
    }
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    INT_PTR result = 0;
    if (command == "version") {
        if (lines.empty()) lines = {L"修复了若干问题。", L"新增文件同步失败记录。"};
        CCheckVersionDlg dlg;
        dlg.SetVersionInfo(version, link, lines);
        result = dlg.DoModal(nullptr);
        std::fprintf(vemo::console::ResultOutput(), "skip %s\n", U(RegReadAppString(L"MainSetting", L"VersionSkip", L"0.0")).c_str());
    } else if (command == "transfer") {
        ISwitchboard::Initialize(-1);
        INetCourier::Initialize();
        demohost::SignIn(user);
        {
            CFileTransferDlg dlg;
            vemo::platform::window::SetUiScriptEndHandler([&](bool) {
                for (int i = 0; i < dlg.RowCount(); ++i)
                    std::fprintf(vemo::console::ResultOutput(), "row %s\t%s\n", U(dlg.CellText(i, 0)).c_str(), U(dlg.CellText(i, 2)).c_str());
                std::fflush(vemo::console::ResultOutput());
                if (dlg.Window()) PostMessageW(dlg.Window(), WM_COMMAND, IDCANCEL, 0);
            });
            result = dlg.DoModal(nullptr);
        }
        INetCourier::Uninitialize();
        ISwitchboard::Uninitialize();
    } else if (command == "popup") {
        CMsgPopWnd pop;
        if (!pop.ShowMsg(lines.empty() ? L"您已处于离线状态" : lines.front())) return 1;
        MSG msg;
        while (pop.Showing() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    } else {
        return Usage();
    }
    std::fprintf(vemo::console::ResultOutput(), "result %d\n", static_cast<int>(result));
    return 0;
}
