#pragma once
// I/O completion ports used as thread-safe packet queues.
//
// Only ports that are not associated with a file are supported: CreateIoCompletionPort with
// INVALID_HANDLE_VALUE and no existing port makes a new port; packets come from
// PostQueuedCompletionStatus and are handed out in posting order. The concurrency value is
// accepted and not enforced. CloseHandle on the port wakes every thread waiting on it:
// those waits fail with ERROR_ABANDONED_WAIT_0 and the packets still queued are dropped.

#include "Platform/Base/WinTypes.h"

#ifndef ERROR_ABANDONED_WAIT_0
#define ERROR_ABANDONED_WAIT_0 735L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif


typedef ULONG_PTR* PULONG_PTR;

// FileHandle must be INVALID_HANDLE_VALUE and ExistingCompletionPort NULL (a new port);
// anything else fails with ERROR_INVALID_PARAMETER (file association is not supported).
HANDLE CreateIoCompletionPort(HANDLE FileHandle, HANDLE ExistingCompletionPort,
                              ULONG_PTR CompletionKey, DWORD NumberOfConcurrentThreads);

BOOL PostQueuedCompletionStatus(HANDLE CompletionPort, DWORD dwNumberOfBytesTransferred,
                                ULONG_PTR dwCompletionKey, LPOVERLAPPED lpOverlapped);

// Takes the oldest packet. Without one before dwMilliseconds pass: FALSE, *lpOverlapped NULL,
// last error WAIT_TIMEOUT. Port closed meanwhile: FALSE, ERROR_ABANDONED_WAIT_0. Not a port:
// FALSE, ERROR_INVALID_HANDLE.
BOOL GetQueuedCompletionStatus(HANDLE CompletionPort, LPDWORD lpNumberOfBytesTransferred,
                               PULONG_PTR lpCompletionKey, LPOVERLAPPED* lpOverlapped,
                               DWORD dwMilliseconds);
