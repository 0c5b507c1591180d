// UnitRefresh: the unit updater the main program starts when the user opens or imports a
// learning-unit file. Its whole command line is the encoded ImportVun element
// (Common/UnitLayout/UnitCommand.h); it shows one dialog and ends when the dialog closes.
#include <optional>
#include <string>

#include "Code/UnitRefresh/LumioDataUpdateDlg.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/UnitLayout/UnitCommand.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

class CLumioDataUpdateApp {
public:
    // Runs the dialog; false: no message loop follows, the program ends.
    bool InitInstance(int argc, char** argv) {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        std::optional<std::wstring> path = vemo::unitrefresh::ReadStartLine(argc, argv);
        if (!path) {
            if (GetSyncroName().empty()) return false;
            path = std::wstring();
        }
        vemo::unitrefresh::CLumioDataUpdateDlg dialog(*path);
        dialog.DoModal();
        return false;
    }
};

}  // namespace

namespace vemo::unitrefresh {

// The element as the main program starts the program (the whole command line), else as one
// argument from a shell.
std::optional<std::wstring> ReadStartLine(int argc, char** argv) {
    if (auto path = ReadUnitImportCommand(GetCommandLineW())) return path;
    if (argc == 2) return ReadUnitImportCommand(vemo::text::Utf8ToWide(argv[1]));
    return std::nullopt;
}

}  // namespace vemo::unitrefresh

int main(int argc, char** argv) {
    CLumioDataUpdateApp app;
    app.InitInstance(argc, argv);
    CxLog::Instance().Flush();
    return 0;
}
