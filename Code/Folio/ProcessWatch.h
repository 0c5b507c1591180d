#pragma once
// CProcessWatch: which processes started since a moment. The before set is the processes
// running when TakeSnapshot ran; a query rebuilds the new set (running now, not in the before
// set) from a fresh snapshot and walks it in ascending process id.

#include <map>
#include <string>

#include "Platform/Base/WinTypes.h"

class CProcessWatch {
public:
    // Takes the before snapshot; false when no snapshot could be taken (the set is empty then).
    bool TakeSnapshot();
    // The id of the first process started since the snapshot whose executable file name
    // contains text (case-sensitive), else -1.
    long FindNew(const std::wstring& text);
    // True when that process started since the snapshot and its executable file name
    // contains text (case-sensitive).
    bool IsNew(DWORD pid, const std::wstring& text);

private:
    static bool Snapshot(std::map<DWORD, std::wstring>* out);
    std::map<DWORD, std::wstring> m_before;
    std::map<DWORD, std::wstring> m_new;
};

