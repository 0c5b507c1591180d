/*
 * Holds the table of installed steps and the decisions the entry takes from their answers. The
 * gate joins the login check's thread to the dialog waiting for it: one lock guards its three
 * flags, and whichever of Finish and Abandon comes first wins, the other then changing nothing.
 */
#include "Code/VemoLumio/Entry/StartupSteps.h"

#include "Common/Log/CxLog.h"

void CLoginCheckGate::Start() {
    std::lock_guard<std::mutex> g(m_lock);
    m_started = true;
}

bool CLoginCheckGate::Started() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_started;
}

bool CLoginCheckGate::Finish() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_abandoned) return false;
    m_finished = true;
    m_changed.notify_all();
    return true;
}

bool CLoginCheckGate::Finish(const std::function<void()>& publish) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_abandoned) return false;
    // Runs with m_lock held, so publish must not call the gate's methods: the mutex isn't
    // recursive. A reader whose Wait gave true sees all that was written here.
    if (publish) publish();
    m_finished = true;
    m_changed.notify_all();
    return true;
}

void CLoginCheckGate::Abandon() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_finished) return;
    m_abandoned = true;
    m_changed.notify_all();
}

bool CLoginCheckGate::Abandoned() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_abandoned;
}

bool CLoginCheckGate::Wait() {
    std::unique_lock<std::mutex> g(m_lock);
    // Start wakes nobody and needn't: a Wait made before it returns false at once.
    m_changed.wait(g, [&] { return !m_started || m_finished || m_abandoned; });
    return m_finished;
}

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
    // The folder itself is tested, not the result of creating it, so one that was there before
    // counts too, while a plain file of that name doesn't.
    DWORD attributes = data.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(data.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (steps.writeSyncPath) steps.writeSyncPath(sync);
        if (steps.writeServerOptions) steps.writeServerOptions(sync);
        return true;
    }
    int chosen = steps.syncPathDialog ? steps.syncPathDialog(GetActiveWindow()) : 0;
    // Runs after a cancelled dialog as well, before the answer is looked at.
    if (endCompanions) endCompanions();
    return chosen == 1;
}

SLoginCheckState MakeLoginCheckState(const std::wstring& name, const std::wstring& password) {
    SLoginCheckState state;
    state.name = name;
    state.password = password;
    state.localUse = name == L"vemolumio" || name == L"locallumio";
    // "anna" with a password gives autoLogin; "anna" without one, or "vemolumio" with one,
    // doesn't.
    state.autoLogin = !state.localUse && !name.empty() && !password.empty();
    return state;
}

// The order decides when several fields are set: a failure text wins over pending, and pending
// over finished.
LoginOutcome ChooseLoginOutcome(const SLoginCheckState& state) {
    if (state.showLoginWindow) return LoginOutcome::LoginWindow;
    if (!state.failureText.empty()) return LoginOutcome::RunWithFailure;
    if (state.pending) return LoginOutcome::RunSkipped;
    if (state.finished) return LoginOutcome::RunChecked;
    return LoginOutcome::NoWindow;
}
