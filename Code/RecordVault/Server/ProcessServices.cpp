#include "Code/RecordVault/Server/ProcessServices.h"

#include <cstdio>

#include "Common/Log/CxLog.h"
#include "Platform/Firewall/Firewall.h"
#include "Platform/System/Error.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

void WriteProcessRecord(const std::wstring& fileName, DWORD processId, const std::wstring& userName) {
    wchar_t docs[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, docs) != S_OK) return;
    std::wstring folder = vemo::text::FormatW(L"%s\\Ostar\\Vemo Lumio", docs);
    // On a machine where nothing has made the product folder yet.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    std::wstring ini = folder + L"\\" + fileName + L".ini";
    SYSTEMTIME t;
    GetLocalTime(&t);
    std::wstring time = vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                                            t.wMinute, t.wSecond);
    std::wstring pid = vemo::text::FormatW(L"%u", static_cast<unsigned>(processId));
    const wchar_t* section = fileName.c_str();
    WritePrivateProfileStringW(section, L"ProcessName", fileName.c_str(), ini.c_str());
    WritePrivateProfileStringW(section, L"ProcessId", pid.c_str(), ini.c_str());
    WritePrivateProfileStringW(section, L"UserName", userName.c_str(), ini.c_str());
    WritePrivateProfileStringW(section, L"Time", time.c_str(), ini.c_str());
}

int AddFirewallException(const std::wstring& programPath, const std::wstring& displayName) {
    namespace fw = vemo::platform::firewall;
    if (fw::IsApplicationAuthorized(programPath)) {
        CXLOG_MSG(L"Authorized application %s is already enabled in the firewall.", programPath.c_str());
    } else {
        HRESULT hr = fw::AddAuthorizedApplication(programPath, displayName);
        if (FAILED(hr)) {
            CXLOG_WARN(L"WindowsFirewallAddApp failed: 0x%08lx", static_cast<unsigned long>(hr));
        } else {
            CXLOG_MSG(L"Authorized application %s is now enabled in the firewall.", programPath.c_str());
        }
    }
    return 0;
}

int CNamedMutex::Create() {
    if (HANDLE probe = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, m_name.c_str())) {
        CloseHandle(probe);
        return 0;
    }
    // Open to the processes of every account, with an inheritable handle; the layer takes the
    // attributes as given.
    SECURITY_ATTRIBUTES everyone{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE h = CreateMutexW(m_everyone ? &everyone : nullptr, FALSE, m_name.c_str());
    if (!h) return -1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another process made it after the probe.
        CloseHandle(h);
        return 0;
    }
    m_handle = h;
    return 1;
}
