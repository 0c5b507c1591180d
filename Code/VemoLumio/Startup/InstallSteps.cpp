#include "Code/VemoLumio/Startup/InstallSteps.h"

#include "Code/VemoLumio/Entry/StartupSteps.h"
#include "Code/VemoLumio/Startup/Companions.h"
#include "Code/VemoLumio/Startup/InitDlg.h"
#include "Code/VemoLumio/Startup/RestartUpdate.h"
#include "Code/VemoLumio/Startup/SyncPath.h"
#include "Code/VemoLumio/Startup/SyncSetDlg.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"

void InstallProgramStartupSteps() {
    StartupSteps& steps = InstalledStartupSteps();
    steps.restartUpdate = [] { RestartUpdate(); };
    steps.startBulletin = [] { StartBulletin(); };
    steps.addFirewallException = [](const std::wstring& path, const std::wstring& name) {
        AddFirewallException(path, name);
    };
    steps.startVeerlift = [] { StartVeerlift(); };
    steps.readSyncPath = ReadSyncPath;
    steps.getDataDbPath = GetDBPath;
    steps.writeSyncPath = WriteSyncPath;
    steps.writeServerOptions = [](const std::wstring& syncPath) {
        const std::wstring options = GetMyIniPath();
        if (GetFileAttributesW(options.c_str()) != INVALID_FILE_ATTRIBUTES) return;  // a file found is kept
        if (!WriteMyIni(syncPath)) CXLOG_ERR(L"%s cannot be written", options.c_str());
    };
    steps.syncPathDialog = [](HWND owner) {
        CSyncSetDlg dialog;
        return static_cast<int>(dialog.DoModal(owner));
    };
    steps.startupDialog = [](HWND owner, std::shared_ptr<SLoginCheckState> login) {
        CInitDlg dialog(std::move(login));
        return static_cast<int>(dialog.DoModal(owner));
    };
}
