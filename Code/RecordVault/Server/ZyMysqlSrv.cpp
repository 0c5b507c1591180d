#include "Code/RecordVault/Server/ZyMysqlSrv.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Common/Log/DetailLog.h"
#include "Code/RecordVault/Server/MysqlDbStart.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/ProcessServices.h"
#include "Code/RecordVault/Server/ServiceHooks.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Console.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowImpl.h"

const UINT WMU_DATASRV_START = RegisterWindowMessageW(L"WMU_DATASRV_START");

namespace {

// How long an ending data server waits for the operations in flight before it shuts the
// database down (the platform ends a closing console process after 5 s).
constexpr unsigned kDatabaseEndWaitMs = 2000;

// Module paths: the platform's limit of 260 characters is too short for some Linux folders.
constexpr DWORD kModulePathChars = 4096;

std::wstring ModulePath() {
    std::wstring path(kModulePathChars, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), kModulePathChars);
    path.resize(n < kModulePathChars ? n : 0);
    return path;
}

// Ends the process after a failed start. The embedded database server's threads may be
// running: the process ends without destroying static objects under them.
[[noreturn]] void EndAfterFailure(int code) {
    UninitializeNetCourier();
    CxLog::Instance().Flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

// The program file's name as other programs know it: "RecordVault.exe" for the executable
// "RecordVault".
std::wstring RecordFileName(const std::wstring& path) {
    size_t cut = LastSeparator(path);
    std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, L".exe") != 0) name += L".exe";
    return name;
}

}  // namespace

HWND__* FindMainWindow(LPCWSTR propertyName) {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (GetPropW(w, propertyName)) return w;
    }
    return nullptr;
}

BOOL WINAPI ConsoleCtrlHandler(DWORD event) {
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        std::wstring dir = ModulePath();
        size_t cut = LastSeparator(dir);
        if (cut != std::wstring::npos && cut > 0) {
            dir.resize(cut);
            HINSTANCE r = ShellExecuteW(nullptr, L"open", L"SafeKeep.exe", L"forcebackup", dir.c_str(), SW_HIDE);
            if (reinterpret_cast<INT_PTR>(r) <= 32) {
                CXLOG_WARN(L"SafeKeep.exe could not be started from %s (%d)", dir.c_str(),
                           static_cast<int>(reinterpret_cast<INT_PTR>(r)));
            }
        }
        // The process ends as the platform ends one: no other thread runs on. The sync picks no
        // new batch; tasks in flight stay picked and go back to pending at the next sign-in.
        // Its workers may be waiting for the web service: were the static objects destroyed
        // under them, a worker coming back would use what is gone.
        if (CMysqlLocalSrv* server = CMysqlLocalSrv::Instance()) server->SyncHelper().StopHelper();
        // The database ends cleanly once nothing uses it (requests in flight are let finish, new
        // ones find no connection): its folder then opens again without recovery, also where
        // it has been moved or copied to, or restored from the backup made after this process.
        // Still in use after the wait, it ends with the process and recovers at the next start.
        DBClient::Instance()->EndEmbeddedServer(kDatabaseEndWaitMs);
        CxLog::Instance().Flush();
        std::fflush(nullptr);
        std::_Exit(128 + (event == CTRL_CLOSE_EVENT ? SIGHUP : SIGTERM));
    }
    return TRUE;
}

int wmain() {
    wchar_t user[261] = {};
    DWORD userChars = 261;
    if (!GetUserNameW(user, &userChars)) user[0] = 0;
    const std::wstring path = ModulePath();
    const std::wstring fileName = RecordFileName(path);

    CNamedMutex single(vemo::text::FormatW(L"Global\\%s", L"RecordVault.exe"), true);
    if (single.Create() == 0) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"数据服务已经在运行，退出\r\n");
        return kRecordVaultExitOk;
    }
    WriteProcessRecord(fileName, GetCurrentProcessId(), user);
    AddFirewallException(path, L"RecordVault.exe");
    ReadDbSettings("ZyClient.ini");
    InitializeNetCourier();

    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"启动本地数据库\r\n");
    if (!CMysqlDbStart::Start()) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"数据库启动失败，程序退出\r\n");
        EndAfterFailure(kRecordVaultExitDatabaseFailed);
    }
    SetConsoleCtrlHandler(&ConsoleCtrlHandler, TRUE);

    {
        CMysqlLocalSrv server;
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"服务监听启动...\r\n");
        const std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(7995));
        // The address is reused at once after an earlier run (Linux keeps it reserved for a
        // minute after a server ends with open connections); two listeners still cannot share it.
        if (server.Start(L"localhost", port.c_str(), AF_INET, SOCK_STREAM, SOCKWRAP_REUSEADDR) != 0) {
            // Nobody may take the data server for running without its listener.
            CXLOG_ERR(L"port %s could not be opened: the data server ends\r\n", port.c_str());
            EndAfterFailure(kRecordVaultExitListenerFailed);
        }
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"启动完成\r\n");

        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"浏览器插件监听启动...\r\n");
        StartPluginHttpService(vemo::platform::LoopbackPort(7998));
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"浏览器插件启动完成\r\n");

        // Created last: from now on clients take the data server for running.
        CNamedMutex ready(vemo::text::FormatW(L"Global\\%s", L"DataSrvDBStart"), true);
        if (ready.Create() < 0) {
            CXLOG_ERR(L"the readiness mutex could not be made: the data server ends\r\n");
            StopPluginHttpService();
            EndAfterFailure(kRecordVaultExitReadinessFailed);
        }
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"CreateMutex完成\r\n");

        if (HWND mainWindow = FindMainWindow(L"Vemo Lumio")) PostMessageW(mainWindow, WMU_DATASRV_START, 0, 0);

        // Nothing posts WM_QUIT: the loop runs until the process is ended.
        CMessageLoop loop;
        loop.Run();
        UninitializeNetCourier();
        StopPluginHttpService();
    }
    return kRecordVaultExitOk;
}
