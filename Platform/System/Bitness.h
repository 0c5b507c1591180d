#pragma once
// Process bitness and the machine's processor architecture, and the system module's functions
// reached by name.
//
// A process is 32-bit on a 64-bit machine (IsWow64Process) when its program file is a 32-bit ELF
// file and the machine is a 64-bit one; the machine's architecture is the kernel's (uname:
// x86_64 9, i386/i686 0, aarch64 12, arm 5). Tests override both through the root:
// VEMO_ROOT/system/wow64-for-tests lists program names (one a line, compared without case, with
// or without ".exe") whose processes count as 32-bit ones, and VEMO_ROOT/system/arch-for-tests
// holding "x86" (or "amd64") makes the machine a 32-bit (or 64-bit) one.
// GetModuleHandleW(L"kernel32") gives the system module, whose GetProcAddress finds
// "IsWow64Process", "GetNativeSystemInfo" and "GetSystemInfo".

#include "Platform/Base/WinTypes.h"

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_AMD_X8664 8664

typedef BOOL* PBOOL;

typedef struct _SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

// *wow64: TRUE for a 32-bit process on a 64-bit machine (or one the tests' list names). FALSE
// with ERROR_INVALID_HANDLE for a handle that is no process.
BOOL IsWow64Process(HANDLE process, PBOOL wow64);
// The same for both: this layer's programs see the machine as it is.
void GetNativeSystemInfo(LPSYSTEM_INFO info);
void GetSystemInfo(LPSYSTEM_INFO info);

namespace vemo::platform {

// The handle of the system module ("kernel32", "kernel32.dll" in any case).
HMODULE SystemModuleHandle();
// One of the system module's functions by name, or null.
void* SystemModuleFunction(const char* name);

}  // namespace vemo::platform
