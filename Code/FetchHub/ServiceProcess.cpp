#include "Code/FetchHub/ServiceProcess.h"

#include <cwctype>
#include <thread>

#include "Code/FetchHub/DownloadConfig.h"
#include "Code/FetchHub/EpubServerTime.h"
#include "Code/FetchHub/GlobalRes.h"
#include "Code/FetchHub/ServiceTrace.h"
#include "Code/FetchHub/SimpleFrame.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Firewall/Firewall.h"
#include "Platform/System/EndPrograms.h"
#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Window/WindowImpl.h"

CAppModule _Module;

namespace fetchhub {

namespace {

bool EndsWithExe(const std::wstring& s) { return s.size() > 4 && vemo::text::EqualsNoCaseInLocale(s.substr(s.size() - 4), L".exe"); }

constexpr wchar_t kProgramFile[] = L"FetchHub.exe";
constexpr wchar_t kProductFolder[] = L"Vemo Lumio";
constexpr DWORD kCompanionEndWaitMs = 5000;

std::wstring ProgramFolder() {
    std::wstring folder = vemo::platform::ExecutableDir();
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    return folder;
}

void WriteProcessRecord(const std::wstring& fileName, const std::wstring& userName) {
    const std::wstring folder = CommonProductFolder();
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring path = vemo::text::FormatW(L"%s\\%s.ini", folder.c_str(), fileName.c_str());
    const wchar_t* section = fileName.c_str();
    WritePrivateProfileStringW(section, L"ProcessName", fileName.c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"ProcessId", std::to_wstring(GetCurrentProcessId()).c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"UserName", userName.c_str(), path.c_str());
    SYSTEMTIME t;
    GetLocalTime(&t);
    WritePrivateProfileStringW(section, L"Time",
                               vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                                                   t.wHour, t.wMinute, t.wSecond)
                                   .c_str(),
                               path.c_str());
}

// Creates the single-instance mutex; false when another instance holds it. The handle stays
// open as long as the process.
bool CreateInstanceMutex() {
    const std::wstring name = vemo::text::FormatW(L"Global\\%s", kProgramFile);
    if (HANDLE existing = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str())) {
        CloseHandle(existing);
        return false;
    }
    SECURITY_ATTRIBUTES everyone = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE created = CreateMutexW(&everyone, FALSE, name.c_str());
    if (created && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(created);
        return false;
    }
    return true;
}

void EndCompanionsIfAsked() {
    const std::wstring setting = RegReadAppString(L"MainSetting", L"ExitProgramSet", L"0");
    if (setting != L"2") return;
    const std::wstring mainMutex = vemo::text::FormatW(L"Global\\MutexToProtect %s", kProductFolder);
    if (HANDLE m = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, mainMutex.c_str())) {
        CloseHandle(m);
        return;
    }
    for (const wchar_t* name : {L"Bulletin.exe", L"CloudGate.exe", L"RecordVault.exe"}) TerminateProcessByName(name);
}

}  // namespace

void ReadProcessRecord(const std::wstring& fileName, std::wstring& processName, DWORD& processId,
                       std::wstring& userName) {
    const std::wstring path = vemo::text::FormatW(L"%s\\%s.ini", CommonProductFolder().c_str(), fileName.c_str());
    wchar_t buffer[2048] = {};
    GetPrivateProfileStringW(fileName.c_str(), L"ProcessName", L"", buffer, 2048, path.c_str());
    processName = buffer;
    processId = GetPrivateProfileIntW(fileName.c_str(), L"ProcessId", 0, path.c_str());
    buffer[0] = 0;
    GetPrivateProfileStringW(fileName.c_str(), L"UserName", L"", buffer, 2048, path.c_str());
    userName = buffer;
}

int TerminateProcessByName(const std::wstring& fileName) {
    std::wstring base = fileName;
    if (EndsWithExe(base)) base.resize(base.size() - 4);
    const std::wstring program = ProgramFolder() + base;
    vemo::platform::EndProgramOfThisAccount(program, kCompanionEndWaitMs, [&](DWORD pid, bool terminated) {
        if (terminated)
            CXLOG_MSG(L"ending %s %u", fileName.c_str(), static_cast<unsigned>(pid));
        else
            Trace({L"end", fileName, std::to_wstring(pid)});
    });
    return 1;
}

bool CreateFrameWindow(CSimpleFrame& frame, int nShowCmd) {
    RECT rect{100, 100, 690, 585};
    if (!frame.Create(nullptr, rect, L"下载管理", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX,
                      WS_EX_APPWINDOW | WS_EX_WINDOWEDGE))
        return false;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    SetWindowPos(frame.m_hWnd, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frame.ShowWindow(nShowCmd);
    SetForegroundWindow(frame.m_hWnd);
    return true;
}

int Run(bool* notOrdered, const std::wstring& commandLine, int nShowCmd) {
    CXLOG_MSG(L"运行");
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    auto frame = std::make_unique<CSimpleFrame>();
    if (!CreateFrameWindow(*frame, nShowCmd)) {
        CXLOG_MSG(L"创建下载管理窗口失败");
        frame.reset();
        _Module.RemoveMessageLoop();
        return 0;
    }

    DownloadWnd::SDownloadTask task;
    if (CGlobalRes::ParseDownloadTask(commandLine, task.vunGuid, task.user, task.guids)) {
        CXLOG_MSG(L"解析下载任务成功");
        frame->SetPendingTask(std::move(task));
    } else {
        CXLOG_MSG(L"解析下载任务失败");
    }
    const int result = loop.Run();
    _Module.RemoveMessageLoop();
    if (notOrdered) *notOrdered = !frame->ExitOrdered();
    frame.reset();
    return result;
}

}  // namespace fetchhub

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShowCmd) {
    using namespace fetchhub;
    CXLOG_MSG(L"下载服务启动");
    wchar_t user[MAX_PATH + 1] = {};
    DWORD userSize = MAX_PATH + 1;
    GetUserNameW(user, &userSize);
    wchar_t modulePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
    std::wstring fileName = PathFindFileNameW(modulePath);
    if (!EndsWithExe(fileName)) fileName += L".exe";

    if (!CreateInstanceMutex()) {
        std::wstring name, recordUser;
        DWORD pid = 0;
        ReadProcessRecord(fileName, name, pid, recordUser);
        Trace({L"already-running", std::to_wstring(pid)});
        if (!recordUser.empty() && !vemo::text::EqualsNoCaseInLocale(recordUser, user)) {
            MessageBoxW(nullptr,
                        L"Vemo下载进程已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。",
                        L"提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST | MB_TASKMODAL);
        }
        CXLOG_MSG(L"下载服务已经运行");
        return 0;
    }
    Trace({L"start", std::to_wstring(GetCurrentProcessId())});
    WriteProcessRecord(fileName, user);
    {
        namespace fw = vemo::platform::firewall;
        if (!fw::IsApplicationAuthorized(modulePath)) fw::AddAuthorizedApplication(modulePath, kProgramFile);
    }
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    _Module.Init(nullptr, hInstance);

    INetCourier::Initialize();
    // The middle layer belongs to this thread (its notices arrive here); the registration,
    // which waits while the data server starts, runs beside the frame so that the window and
    // the port are there at once.
    ISwitchboard::Initialize(-1);
    std::thread(RegisterWithDataServer).detach();
    // The configuration document and the server clock come from the web, each on a thread of
    // its own: a host that does not answer keeps neither the frame nor the port waiting.
    std::thread(GetXmlIniFromWeb).detach();
    std::thread(FetchServerClock).detach();

    bool notOrdered = false;
    const int result = Run(&notOrdered, lpCmdLine ? lpCmdLine : L"", nShowCmd);
    _Module.Term();
    if (notOrdered) EndCompanionsIfAsked();
    return result;
}
