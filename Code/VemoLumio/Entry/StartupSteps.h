#pragma once
// The steps of the program's start that other parts of the program carry out, as the entry
// (ProgramEntry.h) calls them. Each is a function the owning part installs into
// InstalledStartupSteps() before wWinMain runs; a step left empty does what is written beside
// it and logs that it was not there.
//
// What the entry decides itself from the steps' answers is here too, as plain functions:
// the sync-path step (SettleSyncPath), the login-check state made from the remembered login
// (MakeLoginCheckState) and the way on after the start-up dialog (ChooseLoginOutcome).

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Windows.h"

// The end of the login check as the start-up dialog waits for it. The check calls Start when
// it is launched and Finish when it has its outcome; the dialog's Abandon ends its Wait at
// once. Finish after Abandon answers false: the check then drops its outcome, so an abandoned
// check changes nothing afterwards. Any thread.
class CLoginCheckGate {
public:
    void Start();
    bool Started() const;
    bool Finish();
    // As Finish, running `publish` (the check's writes to its state) under the gate's lock
    // first, only when not abandoned: an abandoned check's outcome never reaches the reader.
    bool Finish(const std::function<void()>& publish);
    void Abandon();
    bool Abandoned() const;
    // Until the check has finished or was abandoned (at once when it never started); true
    // when it finished.
    bool Wait();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_started = false, m_finished = false, m_abandoned = false;
};

// The login check's state: filled by the entry (name, password, flags) and by the login
// check's thread (the outcome); read by the entry only after the start-up dialog has ended.
struct SLoginCheckState {
    std::wstring name;
    std::wstring password;
    bool localUse = false;   // the name is "vemolumio" or "locallumio" exactly
    bool autoLogin = false;  // not local use, and both name and password are there
    // The outcome.
    bool showLoginWindow = false;
    std::wstring tipText;
    int tipKind = 0;
    std::wstring failureText;
    bool networkOk = false;
    bool pending = false;   // set by the check while it runs; still set when the dialog let it go
    bool finished = false;
    bool signedIn = false;
    bool loginChecked = false;
    std::shared_ptr<CLoginCheckGate> gate = std::make_shared<CLoginCheckGate>();
};

// The start mode the frame runs at its first idle time.
enum StartMode { kStartModeNone = -1, kStartModeNormal = 0, kStartModeCreate = 1, kStartModeOpenFile = 2,
                 kStartModeOpenLiterature = 3 };

// The frame as Run drives it; the main frame implements it.
class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    virtual void SetLoginFlags(bool signedIn, bool loginChecked) = 0;
    // Creates the frame window (class "CSimpleFrame"); null when it cannot be made.
    virtual HWND Create(const RECT& rect, const wchar_t* title, DWORD style, DWORD exStyle) = 0;
    // The start mode with what goes with it (the "-o" file; unit, literature and user of an
    // <OpenLiterInfo> command line).
    virtual void SetStartMode(int mode, const std::wstring& file, const std::wstring& vunGuid,
                              const std::wstring& literGuid, const std::wstring& userName) = 0;
};

struct StartupSteps {
    // Step 6: files the updater left are put in place. Empty: nothing is applied.
    std::function<void()> restartUpdate;
    // Step 8 (see SettleSyncPath). Empty: the data folder is taken as settled.
    std::function<std::wstring()> readSyncPath;
    std::function<std::wstring()> getDataDbPath;
    std::function<void(const std::wstring&)> writeSyncPath;
    // The data server's option file "my.ini" in this program's form, for the sync path, where
    // there is none yet: written once the data folder exists, before any server is started, so
    // that a first start does not leave the server's own copy in its place.
    std::function<void(const std::wstring& syncPath)> writeServerOptions;
    // The sync-path dialog (owner the active window): 1 when a path was chosen.
    std::function<int(HWND owner)> syncPathDialog;
    // Steps 10, 11, 13. Empty: not started, no exception added.
    std::function<void()> startBulletin;
    std::function<void(const std::wstring& programPath, const std::wstring& name)> addFirewallException;
    std::function<void()> startVeerlift;
    // Step 14. Empty: nothing remembered.
    std::function<std::wstring()> readSavedLoginName;
    std::function<std::wstring()> readSavedLoginPassword;
    // Step 16: the login check, started on its own thread with the state, which it owns
    // together with the entry. Empty: no check runs (the state keeps its defaults).
    std::function<void(std::shared_ptr<SLoginCheckState>)> startLoginCheck;
    // Step 17: the start-up dialog (owner the active window); 2 ends the program. Empty: 1.
    std::function<int(HWND owner, std::shared_ptr<SLoginCheckState>)> startupDialog;
    // Step 19: the login window (no owner) with the tip; 1 when the user signed in or chose
    // local use. Empty: 0.
    std::function<int(const std::wstring& tipText, int tipKind)> loginWindow;
    // Run, step 3: the frame. Empty: no main window can be made (Run answers 0).
    std::function<std::unique_ptr<IMainFrame>()> makeFrame;
};

StartupSteps& InstalledStartupSteps();

// Step 8: S = readSyncPath, D = getDataDbPath; D is created with its parents. When D is
// there, S is written back (a default that was only computed is stored from now on) and the
// start goes on (true). Otherwise the sync-path dialog runs, then `endCompanions` (the
// companions may still work on the old path); the start goes on only when the dialog
// answered 1. Without the step's functions: true.
bool SettleSyncPath(const StartupSteps& steps, const std::function<void()>& endCompanions);

// Step 15.
SLoginCheckState MakeLoginCheckState(const std::wstring& name, const std::wstring& password);

// Step 19: the first rule that matches the state once the start-up dialog has ended.
enum class LoginOutcome { LoginWindow, RunWithFailure, RunSkipped, RunChecked, NoWindow };
LoginOutcome ChooseLoginOutcome(const SLoginCheckState& state);
