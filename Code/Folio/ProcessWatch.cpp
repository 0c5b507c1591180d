// Process snapshots of the converter (ProcessWatch.h).

#include "Code/Folio/ProcessWatch.h"

#include "Platform/System/Handle.h"
#include "Platform/System/Process.h"

// Empties the map before anything can fail, so a false return leaves no older processes in it.
bool CProcessWatch::Snapshot(std::map<DWORD, std::wstring>* out) {
    out->clear();
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE || !snap) return false;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize already holds the structure's size.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry))
        (*out)[entry.th32ProcessID] = entry.szExeFile;
    CloseHandle(snap);
    return true;
}

bool CProcessWatch::TakeSnapshot() { return Snapshot(&m_before); }

// With 100 and 200 in the before set and 100, 200 and 340 running now, only 340 is matched against
// text; a failed snapshot leaves nothing to match and gives -1.
long CProcessWatch::FindNew(const std::wstring& text) {
    std::map<DWORD, std::wstring> now;
    Snapshot(&now);
    m_new.clear();
    for (const auto& [pid, exe] : now)
        if (!m_before.count(pid)) m_new[pid] = exe;
    for (const auto& [pid, exe] : m_new)
        if (exe.find(text) != std::wstring::npos) return static_cast<long>(pid);
    return -1;
}

bool CProcessWatch::IsNew(DWORD pid, const std::wstring& text) {
    std::map<DWORD, std::wstring> now;
    Snapshot(&now);
    // The id alone decides: one from the before set counts as old whatever runs under it now.
    if (m_before.count(pid)) return false;
    const auto it = now.find(pid);
    return it != now.end() && it->second.find(text) != std::wstring::npos;
}
