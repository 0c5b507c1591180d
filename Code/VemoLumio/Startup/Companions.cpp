#include "Code/VemoLumio/Startup/Companions.h"

#include "Platform/Windows.h"

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring folder = path;
    const size_t cut = folder.find_last_of(L"\\/");
    folder = cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut);
    return folder + L"\\";
}

void StartCompanionProcess(int show, const wchar_t* programFile) {
    const std::wstring program = ProgramFolder() + programFile;
    ShellExecuteW(nullptr, L"Open", program.c_str(), nullptr, nullptr, show ? SW_SHOW : SW_HIDE);
}

bool NamedMutexExists(const wchar_t* name) {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name);
    if (!h) return false;
    CloseHandle(h);
    return true;
}
