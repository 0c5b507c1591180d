#pragma once
// Process bitness and the machine's processor architecture, and the system module's functions
// reached by name.
//
// This layer only runs 64-bit programs; a test or an installation says otherwise through the
// root: VEMO_ROOT/system/wow64 lists program names (one a line, compared without case, with or
// without ".exe") whose processes IsWow64Process calls 32-bit ones, and VEMO_ROOT/system/arch
// holding "x86" makes the machine a 32-bit one (architecture 0 instead of 9).
// GetModuleHandleW(L"kernel32") gives the system module, whose GetProcAddress finds
// "IsWow64Process", "GetNativeSystemInfo" and "GetSystemInfo".

#include "Platform/Base/WinTypes.h"

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_AMD64 9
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

// *wow64: TRUE for a process whose program is listed in VEMO_ROOT/system/wow64. FALSE with
// ERROR_INVALID_HANDLE for a handle that is no process.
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
