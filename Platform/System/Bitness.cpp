#include "Platform/System/Bitness.h"

#include <unistd.h>

#include <cstring>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform {

namespace {

std::string ReadRootFile(const char* name) {
    std::ifstream f(RootDir() + "/system/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Lower case, without blanks around and without ".exe".
std::wstring ProgramKey(std::wstring s) {
    while (!s.empty() && std::iswspace(s.back())) s.pop_back();
    size_t start = 0;
    while (start < s.size() && std::iswspace(s[start])) ++start;
    s = s.substr(start);
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    if (s.size() > 4 && s.compare(s.size() - 4, 4, L".exe") == 0) s.resize(s.size() - 4);
    return s;
}

// The program file name of a process (without its folder), empty when it cannot be read.
std::wstring ProgramNameOf(DWORD pid) {
    char buf[4096];
    ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buf, sizeof(buf) - 1);
    std::string path;
    if (n > 0) {
        path.assign(buf, static_cast<size_t>(n));
        const char kDeleted[] = " (deleted)";
        if (path.size() > sizeof(kDeleted) - 1 && path.compare(path.size() - (sizeof(kDeleted) - 1), std::string::npos, kDeleted) == 0)
            path.resize(path.size() - (sizeof(kDeleted) - 1));
    } else {
        std::ifstream f("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::getline(f, path, '\0');
    }
    size_t slash = path.rfind('/');
    return vemo::text::Utf8ToWide(slash == std::string::npos ? path : path.substr(slash + 1));
}

bool MachineIsX86() {
    std::string a = ReadRootFile("arch");
    std::string word;
    for (char c : a) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return word == "x86";
}

void FillSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    std::memset(info, 0, sizeof(*info));
    const bool x86 = MachineIsX86();
    info->wProcessorArchitecture = x86 ? PROCESSOR_ARCHITECTURE_INTEL : PROCESSOR_ARCHITECTURE_AMD64;
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x10000));
    info->lpMaximumApplicationAddress =
        reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(x86 ? 0x7FFEFFFFull : 0x7FFFFFFEFFFFull));
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = static_cast<DWORD>(cpus > 0 ? cpus : 1);
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->dwProcessorType = x86 ? PROCESSOR_INTEL_PENTIUM : PROCESSOR_AMD_X8664;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

alignas(16) const char kSystemModule[16] = "kernel32";

}  // namespace

HMODULE SystemModuleHandle() { return reinterpret_cast<HMODULE>(const_cast<char*>(kSystemModule)); }

void* SystemModuleFunction(const char* name) {
    if (!name) return nullptr;
    struct Entry {
        const char* name;
        void* function;
    };
    static const Entry kFunctions[] = {
        {"IsWow64Process", reinterpret_cast<void*>(&::IsWow64Process)},
        {"GetNativeSystemInfo", reinterpret_cast<void*>(&::GetNativeSystemInfo)},
        {"GetSystemInfo", reinterpret_cast<void*>(&::GetSystemInfo)},
    };
    for (const auto& e : kFunctions) {
        if (std::strcmp(e.name, name) == 0) return e.function;
    }
    return nullptr;
}

}  // namespace vemo::platform

using namespace vemo::platform;

BOOL IsWow64Process(HANDLE process, PBOOL wow64) {
    if (!wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD pid = GetProcessId(process);
    if (!pid) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const std::wstring program = ProgramKey(ProgramNameOf(pid));
    *wow64 = FALSE;
    std::istringstream list(ReadRootFile("wow64"));
    for (std::string line; std::getline(list, line);) {
        std::wstring key = ProgramKey(vemo::text::Utf8ToWide(line));
        if (!key.empty() && key == program) *wow64 = TRUE;
    }
    return TRUE;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) { FillSystemInfo(info); }
void GetSystemInfo(LPSYSTEM_INFO info) { FillSystemInfo(info); }
