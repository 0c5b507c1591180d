#pragma once
// Services of the data server's start: the process record that tells other programs which
// account runs it, the firewall exception, and named mutexes that other processes can see.

#include <string>

#include "Platform/Base/WinTypes.h"

// Writes "ProcessName", "ProcessId", "UserName" and "Time" into the section `fileName` of
// "<common documents>\Ostar\Vemo Lumio\<fileName>.ini". Failures are not reported.
void WriteProcessRecord(const std::wstring& fileName, DWORD processId, const std::wstring& userName);

// Adds the program to the firewall's authorised applications unless it is one already, and
// prints each step on standard output. Always 0.
int AddFirewallException(const std::wstring& programPath, const std::wstring& displayName);

// A named mutex that lives as long as the process.
class CNamedMutex {
public:
    CNamedMutex(std::wstring name, bool openToEveryone) : m_name(std::move(name)), m_everyone(openToEveryone) {}

    // 1 when this call made the mutex; 0 when one of that name exists already (also when
    // another process made it between the probe and the creation); -1 when it could not be
    // made.
    int Create();
    const std::wstring& Name() const { return m_name; }

private:
    std::wstring m_name;
    bool m_everyone;
    HANDLE m_handle = nullptr;  // never closed
};
