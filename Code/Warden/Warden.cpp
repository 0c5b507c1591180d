// Warden: the service "VemoDataServer" that opens the sync folder to every local account.
// "-i" installs it (automatic start, own process, the local system account), "-d" removes it;
// run by the service manager without arguments, it gives every account read and write access
// to the sync folder once and stops. Always ends with 0.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/Security.h"
#include "Platform/System/Services.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace {

const wchar_t kServiceName[] = L"VemoDataServer";
const wchar_t kDescription[] = L"Vemo Lumio后台数据服务";

SERVICE_STATUS_HANDLE g_statusHandle = nullptr;

void Log(const wchar_t* function, const std::wstring& text) {
    VEMO_LOG_AS(L"Warden", function, 0, L"%s", text.c_str());
}

void Print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool ReportStatus(DWORD state) {
    // Once the service says it has stopped, the service manager may end the process at any
    // moment: what it logged is on disk first.
    if (state == SERVICE_STOPPED) CxLog::Instance().Flush();
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32;
    status.dwCurrentState = state;
    status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    return g_statusHandle && SetServiceStatus(g_statusHandle, &status);
}

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

int InstallService() {
    const std::wstring program = L"\"" + ProgramPath() + L"\"";
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) {
        const int error = static_cast<int>(GetLastError());  // before the logger touches it
        VEMO_LOG_AS(L"Warden", L"InstallService", 0, L"OpenSCManager false: %d", error);
        return 0;
    }
    SC_HANDLE service = CreateServiceW(manager, kServiceName, kServiceName, SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                       program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!service) {
        const int error = static_cast<int>(GetLastError());
        VEMO_LOG_AS(L"Warden", L"InstallService", 0, L"CreateService false: %d", error);
        CloseServiceHandle(manager);
        return 0;
    }
    std::wstring description = kDescription;
    SERVICE_DESCRIPTIONW info{description.data()};
    ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &info);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return 1;
}

int UninstallService() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return 0;
    SC_HANDLE service = OpenServiceW(manager, kServiceName, SERVICE_ALL_ACCESS);
    const bool deleted = service && DeleteServiceW(service);
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return deleted ? 1 : 0;
}

bool IsLinkOrUnderLink(const std::string& native) {
    std::string prefix;
    for (size_t at = 0; at < native.size();) {
        size_t next = native.find('/', at + 1);
        if (next == std::string::npos) next = native.size();
        prefix = native.substr(0, next);
        struct stat st;
        if (!prefix.empty() && lstat(prefix.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
        at = next;
    }
    return false;
}

// Why the folder may not be opened to everybody (empty: it may). The path comes from a file
// every local user can edit, and the service runs as the system account.
std::wstring Refusal(const std::wstring& path) {
    if (path.empty()) return L"no sync path";
    if (path.size() > MAX_PATH) return L"the path is longer than 260 characters";
    for (size_t at = 0; (at = path.find(L"..", at)) != std::wstring::npos; at += 2) {
        const bool start = at == 0 || path[at - 1] == L'\\' || path[at - 1] == L'/';
        const bool end = at + 2 == path.size() || path[at + 2] == L'\\' || path[at + 2] == L'/';
        if (start && end) return L"the path climbs with \"..\"";
    }
    const std::string native = vemo::platform::NativePath(path);
    if (native.empty() || native[0] != '/') return L"the path is not absolute";
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return L"the path is no folder";
    if (IsLinkOrUnderLink(native)) return L"the path is a link or lies under one";
    std::string normal = native;
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    std::vector<std::string> forbidden = {"/"};
    for (const char* system : {"/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib64", "/opt", "/proc", "/root",
                               "/run", "/sbin", "/srv", "/sys", "/tmp", "/usr", "/var"})
        forbidden.push_back(system);
    for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES, CSIDL_COMMON_APPDATA, CSIDL_PROFILE}) {
        std::string known = vemo::platform::NativePath(vemo::platform::KnownFolder(csidl));
        while (known.size() > 1 && known.back() == '/') known.pop_back();
        if (!known.empty()) forbidden.push_back(known);
    }
    for (char drive = 'a'; drive <= 'z'; ++drive)
        forbidden.push_back(vemo::platform::NativePath(std::wstring(1, static_cast<wchar_t>(drive)) + L":\\"));
    for (std::string f : forbidden) {
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        if (normal == f) return L"the path is a drive, system, program or profile folder";
    }
    struct stat library;
    if (stat((normal + "/vunlibrary").c_str(), &library) != 0 || !S_ISDIR(library.st_mode))
        return L"the folder holds no sync tree (vunlibrary)";
    return {};
}

HRESULT AsHresult(DWORD code) { return code == 0 ? 0 : static_cast<HRESULT>(0x80070000u | (code & 0xFFFF)); }

}  // namespace

HRESULT GrantEveryoneFullAccess(const std::wstring& folder) {
    std::wstring path = folder.substr(0, std::min<size_t>(folder.size(), MAX_PATH + 1));
    const std::wstring refusal = Refusal(folder);
    if (!refusal.empty()) {
        Log(L"GrantEveryoneFullAccess", L"the folder is not opened: " + refusal + L": " + folder);
        return AsHresult(ERROR_ACCESS_DENIED);
    }
    PACL oldAcl = nullptr, newAcl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD rc = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                     &oldAcl, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) {
        VEMO_LOG_AS(L"Warden", L"GrantEveryoneFullAccess", 0,
                                      L"GetNamedSecurityInfo() failed %d.", static_cast<int>(rc));
        return AsHresult(rc);
    }
    EXPLICIT_ACCESS_W access{};
    // Read and write, inherited below; not the deletion of children, which would let anybody
    // remove what another account stored.
    access.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    std::wstring everyone = L"EVERYONE";
    access.Trustee.ptstrName = everyone.data();
    rc = SetEntriesInAclW(1, &access, oldAcl, &newAcl);
    if (rc != ERROR_SUCCESS) {
        VEMO_LOG_AS(L"Warden", L"GrantEveryoneFullAccess", 0,
                                      L"SetEntriesInAclW() failed %d.", static_cast<int>(rc));
        if (descriptor) LocalFree(descriptor);
        return AsHresult(rc);
    }
    rc = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               newAcl, nullptr);
    if (descriptor) LocalFree(descriptor);
    LocalFree(newAcl);
    if (rc != ERROR_SUCCESS) {
        VEMO_LOG_AS(L"Warden", L"GrantEveryoneFullAccess", 0,
                                      L"SetNamedSecurityInfoW() failed %d.", static_cast<int>(rc));
        return AsHresult(rc);
    }
    Log(L"GrantEveryoneFullAccess", L"SetNamedSecurityInfoW() success.");
    return 0;
}

void ServiceCtrlHandler(DWORD control) {
    if (control == SERVICE_CONTROL_STOP) ReportStatus(SERVICE_STOPPED);
}

void ServiceMain(DWORD, LPWSTR*) {
    g_statusHandle = RegisterServiceCtrlHandlerW(kServiceName, ServiceCtrlHandler);
    if (!g_statusHandle) {
        Log(L"ServiceMain", L"RegisterServiceCtrlHandler false");
        return;
    }
    if (!ReportStatus(SERVICE_RUNNING)) Log(L"ServiceMain", L"SetServiceStatus false");
    std::wstring path = GetSyncPath();
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    Log(L"ServiceMain", path);
    GrantEveryoneFullAccess(path);
    ReportStatus(SERVICE_STOPPED);
}

int main(int argc, char** argv) {
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    if (argc < 2) {
        std::wstring name = kServiceName;
        SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
        StartServiceCtrlDispatcherW(table);  // outside the service manager it fails at once
        CxLog::Instance().Flush();
        return 0;
    }
    const std::string argument = argv[1];
    if (argument == "-i") {
        const bool ok = InstallService() != 0;
        Print(ok ? "\n Service Installed Sucessfully\n" : "\n Service has been installed\n");
        Log(L"wmain", ok ? L"Service Installed Sucessfully" : L"Service has been installed");
    } else if (argument == "-d") {
        const bool ok = UninstallService() != 0;
        Print(ok ? "\n Service UnInstalled Sucessfully\n" : "\n The installed service was not found\n");
        Log(L"wmain", ok ? L"Service UnInstalled Sucessfully" : L"The installed service was not found");
    } else {
        const std::string program = argv[0];
        const std::string lines = "Unknown Switch Usage\nFor Install use " + program + " -i\nFor UnInstall use " +
                                  program + " -d\n";
        Print(lines.c_str());
        Log(L"wmain", vemo::text::Utf8ToWide(lines));
    }
    CxLog::Instance().Flush();
    return 0;
}
