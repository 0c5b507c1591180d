/*
 * Takes the program from its first instruction to its exit code. wWinMain claims the account's
 * mutex, compares the process records with the current user, sets up the libraries, lets the login
 * state choose how Run is called, and then undoes the set-up. The mutexes tell what is running and
 * the record files tell for whom; neither is enough alone. A second start leaves through
 * FindPrevInstance or a message, before any library is set up. Every return of wWinMain goes
 * through its stop helper.
 */
#include "Code/VemoLumio/Entry/ProgramEntry.h"

#include <cwctype>
#include <thread>

#include "Code/VemoLumio/Entry/ExitProc.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Entry/StartupSteps.h"
#include "Code/VemoLumio/Startup/Companions.h"
#include "Header/WebPane/IWebPane.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Settings/CmdLineOptions.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Text/NoCase.h"
#include "Common/Log/DetailLog.h"

namespace {

// The common documents folder is the same for all accounts, which lets one account read who
// started a program under another. An empty answer means that the folder is not to be had; the
// reader then reports no user and the writer writes nothing.
std::wstring RecordPath(const std::wstring& programFile) {
    wchar_t docs[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, docs) != S_OK) return L"";
    return vemo::text::FormatW(L"%s\\Ostar\\Vemo Lumio\\%s.ini", docs, programFile.c_str());
}

bool MutexExists(const std::wstring& name) { return NamedMutexExists(name.c_str()); }

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring ProgramFileName(const std::wstring& programPath) {
    size_t cut = programPath.find_last_of(L"\\/");
    std::wstring name = cut == std::wstring::npos ? programPath : programPath.substr(cut + 1);
    // The length test comes first because size() - 4 would wrap around for a shorter name. "app"
    // becomes "app.exe", while "VemoLumio.EXE" stays as it is.
    if (name.size() < 4 || !vemo::text::EqualsNoCaseInLocale(name.substr(name.size() - 4), L".exe")) name += L".exe";
    return name;
}

std::wstring SingleInstanceMutexName(const std::wstring& user) {
    return vemo::text::FormatW(L"Global\\MutexToProtect %s@%s", L"Vemo Lumio", user.c_str());
}

// A missing file, section or key gives the empty default, so callers can't tell these apart and
// take each as "owner unknown".
std::wstring ReadProcessRecordUser(const std::wstring& programFile) {
    std::wstring path = RecordPath(programFile);
    if (path.empty()) return L"";
    wchar_t user[2048] = {};
    GetPrivateProfileStringW(programFile.c_str(), L"UserName", L"", user, 2048, path.c_str());
    return user;
}

void WriteProcessRecord(const std::wstring& programFile, DWORD processId, const std::wstring& user) {
    std::wstring path = RecordPath(programFile);
    if (path.empty()) return;
    // WritePrivateProfileStringW creates a missing file but no folders, so the folder has to be
    // there first.
    SHCreateDirectoryExW(nullptr, path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    SYSTEMTIME t;
    GetLocalTime(&t);
    std::wstring time = vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                                            t.wMinute, t.wSecond);
    const wchar_t* section = programFile.c_str();
    WritePrivateProfileStringW(section, L"ProcessName", programFile.c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"ProcessId", std::to_wstring(processId).c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"UserName", user.c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"Time", time.c_str(), path.c_str());
}

std::wstring OtherAccountMessage(const std::wstring& user, const std::wstring& programFile) {
    std::wstring own = ReadProcessRecordUser(programFile);
    // The record alone proves nothing, since it stays on disk after its program has ended; the
    // mutex of the recorded user shows that the instance still runs. With user "B" and a record
    // naming "A", the message appears only while A's mutex exists.
    if (!own.empty() && !vemo::text::EqualsNoCaseInLocale(own, user) && MutexExists(SingleInstanceMutexName(own)))
        return L"Vemo Lumio已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。";
    static const struct {
        const wchar_t* file;
        const wchar_t* message;
    } kCompanions[] = {
        {L"FetchHub.exe", L"Vemo下载进程已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。"},
        {L"RecordVault.exe", L"Vemo后台数据服务进程已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。"},
        {L"CloudGate.exe", L"Vemo后台网络通讯服务进程已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。"},
    };
    for (const auto& c : kCompanions) {
        if (!MutexExists(vemo::text::FormatW(L"Global\\%s", c.file))) continue;
        // A companion's mutex name carries no account, so its owner comes from the record. An
        // unknown owner doesn't stop the start.
        std::wstring owner = ReadProcessRecordUser(c.file);
        if (!owner.empty() && !vemo::text::EqualsNoCaseInLocale(owner, user)) return c.message;
    }
    return L"";
}

int FindPrevInstance(const wchar_t* commandLine) {
    HWND found = nullptr;
    // The other instance may hold its mutex already but have no window yet. Ten passes with nine
    // pauses give it about 900 ms.
    for (int pass = 0; pass < 10 && !found; ++pass) {
        if (pass) Sleep(100);
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (GetPropW(w, L"Vemo Lumio")) {
                found = w;
                break;
            }
        }
    }
    if (!found) {
        VEMO_DETAIL_AT(L"Sorvan", L"FindPrevInstance", 0, L"没有找到Vemo Lumio窗口");
        return 0;
    }
    CmdLineOptions options;
    options.ParseCommandLine(commandLine);
    std::wstring file = options.Get(L"-o", 0);
    // A file that doesn't exist is dropped without a message, and a failed hand-over is only
    // logged; the window comes to the front in both cases.
    if (!file.empty() && FileExists(file)) {
        CNotifyClient client;
        if (!client.SendText(file, L"localhost", L"localhost", L"9526"))
            CXLOG_WARN(L"the file could not be handed to the running instance (%u)", GetLastError());
    }
    // With a dialog open over the main window, the dialog has to get the focus; without one,
    // GetLastActivePopup gives the window itself.
    HWND popup = GetLastActivePopup(found);
    if (IsIconic(found)) ShowWindow(found, SW_RESTORE);
    SetForegroundWindow(popup ? popup : found);
    VEMO_DETAIL_AT(L"Sorvan", L"FindPrevInstance", 0, L"找到Vemo Lumio窗口");
    return 1;
}

namespace {

// The timing lines of the start: the step's label and the milliseconds since the last line.
void Elapse(const wchar_t* label) {
    // Set by the first call, so the first line shows about 0 and the later ones the time since the
    // line before.
    static ULONGLONG last = GetTickCount64();
    ULONGLONG now = GetTickCount64();
    VEMO_DETAIL_AT(L"Sorvan", L"wWinMain", 0, L"%s \tELAPSE: %d", label, static_cast<int>(now - last));
    last = now;
}

void InfoBox(const std::wstring& text) {
    CGlobalRes::Instance().MessageBox(nullptr, text.c_str(), L"提示", MB_TASKMODAL | MB_ICONINFORMATION);
}

// Routes the usage records to the web-service client while it is up.
void UseWebServiceForUsageRecords(bool on) {
    if (on)
        SetUsageRecorder([](int code, const std::wstring& text) { INetCourier::Instance().OperationCollect(code, text); });
    else
        SetUsageRecorder(nullptr);
}

// The text engine (the font configuration read from disk, the font map) made on a thread of its
// own, so that the start goes on meanwhile: the start-up dialog's first text used to wait for
// it on the main thread. A font measured once is what makes it.
std::thread PrepareText() {
    return std::thread([] {
        // A memory device context needs no window, so this can run before there is one.
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) return;
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        DeleteDC(dc);
    });
}

// Fits only a start that got as far as OleInitialize, as both callers did. ExitProc runs while the
// libraries are still up.
void ShutDownLibraries() {
    ExitProc();
    UseWebServiceForUsageRecords(false);
    ISwitchboard::Uninitialize();
    INetCourier::Uninitialize();
    OleUninitialize();
}

}  // namespace

int wWinMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int show) {
    wchar_t user[261] = {};
    DWORD userChars = 261;
    if (!GetUserNameW(user, &userChars)) user[0] = 0;
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    const std::wstring programFile = ProgramFileName(path);

    // The mutex is never owned; its existence is the mark. The handle stays open for the whole
    // run, because the name disappears with its last handle.
    HANDLE single = CreateMutexW(nullptr, FALSE, SingleInstanceMutexName(user).c_str());
    bool browser = false;
    std::thread text;
    auto stop = [&](int code) {
        // Destroying a std::thread that is still joinable ends the process through std::terminate,
        // so even the early ways out must join it.
        if (text.joinable()) text.join();
        if (single) CloseHandle(single);
        if (browser) webpane_dll::IWebPane::Free();
        return code;
    };
    // GetLastError must still hold the answer of CreateMutexW, so no system call may be put
    // between the two.
    if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
        VEMO_DETAIL_AT(L"Sorvan", L"wWinMain", 0, L"Lumio 已经运行");
        // No file goes to the running instance before the accounts are checked.
        std::wstring refusal = OtherAccountMessage(user, programFile);
        if (!refusal.empty()) {
            InfoBox(refusal);
        } else {
            FindPrevInstance(commandLine);
            VEMO_DETAIL_AT(L"Sorvan", L"wWinMain", 0, L"sCofUserName = %s; SysName = %s",
                           ReadProcessRecordUser(programFile).c_str(), user);
        }
        return stop(0);
    }
    text = PrepareText();
    Elapse(L"Lumio Init1");

    webpane_dll::IWebPane::Instance()->CefInit(instance, show, nullptr);
    browser = true;

    // The first instance of this account needs the check too: its own mutex was free, but another
    // account may hold the program or a companion.
    std::wstring refusal = OtherAccountMessage(user, programFile);
    if (!refusal.empty()) {
        InfoBox(refusal);
        return stop(0);
    }
    // Must follow the check above: it replaces the user name in the shared record, after which
    // another account's instance could no longer be recognised.
    WriteProcessRecord(programFile, GetCurrentProcessId(), user);
    Elapse(L"Lumio Init2");

    const StartupSteps& steps = InstalledStartupSteps();
    if (steps.restartUpdate) steps.restartUpdate();
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    bool settled = SettleSyncPath(steps, [] {
        CGlobalRes::Instance().ExitDowndProcess();
        CGlobalRes::Instance().TerminateProcessByName(L"CloudGate.exe");
        CGlobalRes::Instance().TerminateProcessByName(L"RecordVault.exe");
    });
    // Nothing that ShutDownLibraries takes down is set up yet, so stop alone is enough.
    if (!settled) return stop(0);
    Elapse(L"Lumio Init3");

    INetCourier::Initialize();
    ISwitchboard::Initialize(-1);
    OleInitialize(nullptr);
    UseWebServiceForUsageRecords(true);
    Elapse(L"Lumio Init4");

    if (steps.startBulletin) steps.startBulletin();
    if (steps.addFirewallException) steps.addFirewallException(path, L"Vemo Lumio");
    _Module.Init(nullptr, instance);
    if (steps.startVeerlift) steps.startVeerlift();
    Elapse(L"Lumio Init5");

    auto state = std::make_shared<SLoginCheckState>(
        MakeLoginCheckState(steps.readSavedLoginName ? steps.readSavedLoginName() : L"",
                            steps.readSavedLoginPassword ? steps.readSavedLoginPassword() : L""));
    if (steps.startLoginCheck) steps.startLoginCheck(state);
    int dialog = steps.startupDialog ? steps.startupDialog(GetActiveWindow(), state) : 1;
    Elapse(L"Lumio Init6");
    // This way out sends neither notice 200 nor 201, but the exit procedure still runs and deals
    // with the companions.
    if (dialog == 2) {
        _Module.Term();
        ShutDownLibraries();
        return stop(0);
    }

    CollectOperation(200, L"");
    int code = 0;
    // The login window leads to Run only when it answers 1; otherwise the exit code stays 0, as
    // for NoWindow. After a failure the user counts as not signed in, and networkOk is passed as
    // the login-checked flag.
    switch (ChooseLoginOutcome(*state)) {
        case LoginOutcome::LoginWindow:
            if (steps.loginWindow && steps.loginWindow(state->tipText, state->tipKind) == 1)
                code = Run(commandLine, show, true, true);
            break;
        case LoginOutcome::RunWithFailure:
            code = Run(commandLine, show, false, state->networkOk);
            break;
        case LoginOutcome::RunSkipped:
            code = Run(commandLine, show, true, true);
            break;
        case LoginOutcome::RunChecked:
            code = Run(commandLine, show, state->signedIn, state->loginChecked);
            break;
        case LoginOutcome::NoWindow:
            break;
    }
    VEMO_DETAIL_AT(L"Sorvan", L"wWinMain", 0, L"MSG Loop run over");
    _Module.Term();
    // Has to come before ShutDownLibraries, which removes the usage recorder.
    CollectOperation(201, L"");
    VEMO_DETAIL_AT(L"Sorvan", L"wWinMain", 0, L"ExitProc");
    ShutDownLibraries();
    VEMO_DETAIL_AT(L"Sorvan", L"wWinMain", 0, L"WinMain Over");
    // A new process started before stop closes the mutex handle would get ERROR_ALREADY_EXISTS and
    // leave as a second start.
    const int result = stop(code);
    StartRequestedRestart(path);
    return result;
}
