#pragma once
// Threads: creation with a handle that is signalled when the thread ends, exit codes, thread
// ids (the kernel's thread ids, unique on the machine).
//
// TerminateThread cannot stop a thread here (Linux threads stop cooperatively): it records the
// exit code, signals the handle and leaves the thread to run to its end on its own, detached.

#include <cstdint>

#include "Platform/Base/WinTypes.h"
#include "Platform/System/Handle.h"

#ifndef __stdcall
#define __stdcall
#endif
#ifndef __cdecl
#define __cdecl
#endif

#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
typedef LPTHREAD_START_ROUTINE PTHREAD_START_ROUTINE;

// flags: 0 or CREATE_SUSPENDED (then ResumeThread starts it).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// The C runtime's form; returns the handle as an integer (0 on failure).
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* start)(void*), void* arg,
                         unsigned flags, unsigned* threadId);
void _endthreadex(unsigned exitCode);

[[noreturn]] void ExitThread(DWORD exitCode);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD ResumeThread(HANDLE thread);

DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE thread);
// The pseudo-handle (HANDLE)-2 of the calling thread.
HANDLE GetCurrentThread();
