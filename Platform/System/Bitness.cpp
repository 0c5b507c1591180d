#include "Platform/System/Bitness.h"

#include <sys/utsname.h>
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

// The machine's architecture: the tests' override when the root has one, else the kernel's.
WORD MachineArchitecture() {
    std::string word;
    for (char c : ReadRootFile("arch-for-tests")) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (word == "x86") return PROCESSOR_ARCHITECTURE_INTEL;
    if (word == "amd64") return PROCESSOR_ARCHITECTURE_AMD64;
    utsname u{};
    if (uname(&u) != 0) return PROCESSOR_ARCHITECTURE_UNKNOWN;
    const std::string m = u.machine;
    if (m == "x86_64") return PROCESSOR_ARCHITECTURE_AMD64;
    if (m == "i386" || m == "i486" || m == "i586" || m == "i686") return PROCESSOR_ARCHITECTURE_INTEL;
    if (m == "aarch64" || m == "arm64") return PROCESSOR_ARCHITECTURE_ARM64;
    if (m.rfind("arm", 0) == 0) return PROCESSOR_ARCHITECTURE_ARM;
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

bool Is64BitMachine(WORD arch) { return arch == PROCESSOR_ARCHITECTURE_AMD64 || arch == PROCESSOR_ARCHITECTURE_ARM64; }

// Whether a process's program is a 32-bit ELF file (its class byte); false when unreadable.
bool ProgramIs32Bit(DWORD pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
    char ident[5] = {};
    if (!f.read(ident, sizeof ident)) return false;
    return std::memcmp(ident, "\x7f" "ELF", 4) == 0 && ident[4] == 1;  // ELFCLASS32
}

void FillSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    std::memset(info, 0, sizeof(*info));
    const WORD arch = MachineArchitecture();
    const bool x86 = !Is64BitMachine(arch);
    info->wProcessorArchitecture = arch;
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x10000));
    info->lpMaximumApplicationAddress =
        reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(x86 ? 0x7FFEFFFFull : 0x7FFFFFFEFFFFull));
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = static_cast<DWORD>(cpus > 0 ? cpus : 1);
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->dwProcessorType = arch == PROCESSOR_ARCHITECTURE_INTEL   ? PROCESSOR_INTEL_PENTIUM
                            : arch == PROCESSOR_ARCHITECTURE_AMD64 ? PROCESSOR_AMD_X8664
                                                                   : 0;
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
    *wow64 = Is64BitMachine(MachineArchitecture()) && ProgramIs32Bit(pid) ? TRUE : FALSE;
    std::istringstream list(ReadRootFile("wow64-for-tests"));
    for (std::string line; std::getline(list, line);) {
        std::wstring key = ProgramKey(vemo::text::Utf8ToWide(line));
        if (!key.empty() && key == program) *wow64 = TRUE;
    }
    return TRUE;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) { FillSystemInfo(info); }
void GetSystemInfo(LPSYSTEM_INFO info) { FillSystemInfo(info); }
