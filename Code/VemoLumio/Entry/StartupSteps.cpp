#include "Code/VemoLumio/Entry/StartupSteps.h"

#include "Common/Log/CxLog.h"

StartupSteps& InstalledStartupSteps() {
    static StartupSteps steps;
    return steps;
}

bool SettleSyncPath(const StartupSteps& steps, const std::function<void()>& endCompanions) {
    if (!steps.readSyncPath || !steps.getDataDbPath) {
        CXLOG_MSG(L"no sync-path step: the data folder is taken as settled");
        return true;
    }
    const std::wstring sync = steps.readSyncPath();
    const std::wstring data = steps.getDataDbPath();
    if (!data.empty()) SHCreateDirectoryExW(nullptr, data.c_str(), nullptr);
    DWORD attributes = data.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(data.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (steps.writeSyncPath) steps.writeSyncPath(sync);
        return true;
    }
    int chosen = steps.syncPathDialog ? steps.syncPathDialog(GetActiveWindow()) : 0;
    if (endCompanions) endCompanions();
    return chosen == 1;
}

SLoginCheckState MakeLoginCheckState(const std::wstring& name, const std::wstring& password) {
    SLoginCheckState state;
    state.name = name;
    state.password = password;
    state.localUse = name == L"vemolumio" || name == L"locallumio";
    state.autoLogin = !state.localUse && !name.empty() && !password.empty();
    return state;
}

LoginOutcome ChooseLoginOutcome(const SLoginCheckState& state) {
    if (state.showLoginWindow) return LoginOutcome::LoginWindow;
    if (!state.failureText.empty()) return LoginOutcome::RunWithFailure;
    if (state.pending) return LoginOutcome::RunSkipped;
    if (state.finished) return LoginOutcome::RunChecked;
    return LoginOutcome::NoWindow;
}
