#pragma once
// Services: the service manager's functions over our own stand-in of the manager.
//
// Services are recorded in the registry under the key
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\<name> (ImagePath, Start, Type,
// ErrorControl, ObjectName, DisplayName, Description),
// as the real manager keeps them. CreateServiceW of a recorded name fails with
// ERROR_SERVICE_EXISTS, OpenServiceW of a missing one with ERROR_SERVICE_DOES_NOT_EXIST; the
// deletion of a service removes its key.
//
// Where a systemd user instance serves the account (`systemctl --user show-environment`
// succeeds), a service created to start automatically is also a user service:
// CreateServiceW (and ChangeServiceConfig2W, for its description) writes the unit
// $XDG_CONFIG_HOME/systemd/user/<name>.service, whose ExecStart runs `vemo-sc run NAME` beside
// the calling program with this VEMO_ROOT, reloads the user manager and enables the unit (it
// starts with the user's session); DeleteServiceW disables and removes it. Without one, the
// stand-in alone runs it (`vemo-sc boot`).
//
// Running: the manager is the program vemo-sc (`start NAME`, `stop NAME`, `query NAME`, `boot`,
// docs/tools.md). It starts the service's program as a process of the current user (there is
// no system account here) with VEMO_SC_SOCKET naming a Unix socket below VEMO_ROOT, over which
// StartServiceCtrlDispatcherW reports the statuses the service sets and receives its controls.
// Outside it, StartServiceCtrlDispatcherW fails at once with
// ERROR_FAILED_SERVICE_CONTROLLER_CONNECT. The dispatcher runs the service's main function on a
// thread of its own and calls the control handler on its own thread; it returns once the
// service has reported SERVICE_STOPPED and its main function has returned.

#include <string>

#include "Platform/Base/WinTypes.h"

typedef struct SC_HANDLE__* SC_HANDLE;
typedef struct SERVICE_STATUS_HANDLE__* SERVICE_STATUS_HANDLE;

#define SC_MANAGER_ALL_ACCESS 0xF003F
#define SERVICE_ALL_ACCESS 0xF01FF

#define SERVICE_WIN32_OWN_PROCESS 0x00000010
#define SERVICE_WIN32_SHARE_PROCESS 0x00000020
#define SERVICE_WIN32 (SERVICE_WIN32_OWN_PROCESS | SERVICE_WIN32_SHARE_PROCESS)
#define SERVICE_BOOT_START 0
#define SERVICE_SYSTEM_START 1
#define SERVICE_AUTO_START 2
#define SERVICE_DEMAND_START 3
#define SERVICE_DISABLED 4
#define SERVICE_ERROR_NORMAL 1
#define SERVICE_CONFIG_DESCRIPTION 1

#define SERVICE_STOPPED 1
#define SERVICE_START_PENDING 2
#define SERVICE_STOP_PENDING 3
#define SERVICE_RUNNING 4
#define SERVICE_CONTROL_STOP 1
#define SERVICE_CONTROL_INTERROGATE 4
#define SERVICE_ACCEPT_STOP 1

#define ERROR_FAILED_SERVICE_CONTROLLER_CONNECT 1063L
#define ERROR_SERVICE_DOES_NOT_EXIST 1060L
#define ERROR_SERVICE_EXISTS 1073L

typedef struct _SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
} SERVICE_STATUS, *LPSERVICE_STATUS;

typedef struct _SERVICE_DESCRIPTIONW {
    LPWSTR lpDescription;
} SERVICE_DESCRIPTIONW;

typedef void (*LPSERVICE_MAIN_FUNCTIONW)(DWORD argc, LPWSTR* argv);
typedef void (*LPHANDLER_FUNCTION)(DWORD control);

typedef struct _SERVICE_TABLE_ENTRYW {
    LPWSTR lpServiceName;
    LPSERVICE_MAIN_FUNCTIONW lpServiceProc;
} SERVICE_TABLE_ENTRYW;

SC_HANDLE OpenSCManagerW(LPCWSTR machine, LPCWSTR database, DWORD access);
SC_HANDLE CreateServiceW(SC_HANDLE manager, LPCWSTR name, LPCWSTR displayName, DWORD access, DWORD serviceType,
                         DWORD startType, DWORD errorControl, LPCWSTR binaryPath, LPCWSTR loadOrderGroup,
                         LPDWORD tagId, LPCWSTR dependencies, LPCWSTR account, LPCWSTR password);
BOOL ChangeServiceConfig2W(SC_HANDLE service, DWORD infoLevel, LPVOID info);
SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD access);
BOOL DeleteServiceW(SC_HANDLE service);
BOOL CloseServiceHandle(SC_HANDLE handle);
BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status);

BOOL StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* table);
SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerW(LPCWSTR name, LPHANDLER_FUNCTION handler);
BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, LPSERVICE_STATUS status);

namespace vemo::platform::services {

// The registry key of a service's record, below HKEY_LOCAL_MACHINE.
inline constexpr const wchar_t* kServicesKey = L"SYSTEM\\CurrentControlSet\\Services";
// The socket and the state file of a running service: VEMO_ROOT/services/<name>.sock|.state.
std::string SocketPath(const std::wstring& name);
// The user manager's unit of a service, and whether a user manager serves this account.
std::string UserUnitPath(const std::wstring& name);
bool UserManagerRuns();
std::string StatePath(const std::wstring& name);

}  // namespace vemo::platform::services
