#pragma once
// Named pipes between processes of one user and one root: "\\.\pipe\NAME".
//
// Contract:
// - A pipe name is "\\.\pipe\" (either slash, any case) and a name of 1 to 247 characters,
//   compared without case; anything else is ERROR_INVALID_NAME. VEMO_ROOT is the machine: a
//   process under another root never sees the name.
// - The server makes instances with CreateNamedPipeA/W. Every instance of a name lives in the
//   process that made the first one (another process gets ERROR_ACCESS_DENIED while it
//   serves); their number is capped by the first instance's count (1-255 or
//   PIPE_UNLIMITED_INSTANCES = 255; beyond it ERROR_PIPE_BUSY). Byte mode and blocking only:
//   PIPE_TYPE_MESSAGE, PIPE_READMODE_MESSAGE, PIPE_NOWAIT and FILE_FLAG_OVERLAPPED give
//   ERROR_INVALID_PARAMETER. The name is gone with the last server handle, and with the
//   process when it is killed.
// - A client opens the name with CreateFileA/W (OPEN_EXISTING). It is joined at once to an
//   instance that waits for a client (made and not yet connected, in ConnectNamedPipe, or
//   listening again after DisconnectNamedPipe); ERROR_FILE_NOT_FOUND at once when no instance
//   of the name exists, ERROR_PIPE_BUSY when every instance is taken, ERROR_ACCESS_DENIED for
//   a process of another user and for an access the pipe does not offer (reading an inbound
//   pipe, writing an outbound one).
// - ConnectNamedPipe blocks until a client is joined; FALSE with ERROR_PIPE_CONNECTED when one
//   was joined before the call. ReadFile returns what has arrived (at least one byte, at most
//   the count) and FALSE with ERROR_BROKEN_PIPE once the other end is closed and nothing is
//   left; WriteFile writes every byte or fails with ERROR_NO_DATA when the other end is gone
//   (never a SIGPIPE). Reading a server instance without a client: ERROR_PIPE_LISTENING, or
//   ERROR_PIPE_NOT_CONNECTED after DisconnectNamedPipe.
// - No call waits forever on a peer that died. A blocked ConnectNamedPipe, ReadFile or
//   WriteFile on a pipe ends with ERROR_OPERATION_ABORTED when another thread closes that
//   handle or calls CancelSynchronousIo on the blocked thread.
//
// On Linux every name is one Unix stream socket, VEMO_ROOT/pipe/<name escaped as the mutex
// files are> (the folder of mode 0700), or an abstract socket named after that path when the
// path is too long for a socket address. Both sides check the peer's user id.

#include "Platform/Base/WinTypes.h"
#include "Platform/System/Handle.h"

#define PIPE_ACCESS_INBOUND 0x00000001u
#define PIPE_ACCESS_OUTBOUND 0x00000002u
#define PIPE_ACCESS_DUPLEX 0x00000003u
#define FILE_FLAG_FIRST_PIPE_INSTANCE 0x00080000u

#define PIPE_TYPE_BYTE 0x00000000u
#define PIPE_TYPE_MESSAGE 0x00000004u
#define PIPE_READMODE_BYTE 0x00000000u
#define PIPE_READMODE_MESSAGE 0x00000002u
#define PIPE_WAIT 0x00000000u
#define PIPE_NOWAIT 0x00000001u
#define PIPE_ACCEPT_REMOTE_CLIENTS 0x00000000u
#define PIPE_REJECT_REMOTE_CLIENTS 0x00000008u
#define PIPE_UNLIMITED_INSTANCES 255u

#define NMPWAIT_USE_DEFAULT_WAIT 0x00000000u
#define NMPWAIT_NOWAIT 0x00000001u
#define NMPWAIT_WAIT_FOREVER 0xFFFFFFFFu

#ifndef ERROR_BAD_PIPE
#define ERROR_BAD_PIPE 230L
#endif
#ifndef ERROR_PIPE_BUSY
#define ERROR_PIPE_BUSY 231L
#endif
#ifndef ERROR_NO_DATA
#define ERROR_NO_DATA 232L
#endif
#ifndef ERROR_PIPE_NOT_CONNECTED
#define ERROR_PIPE_NOT_CONNECTED 233L
#endif
#ifndef ERROR_PIPE_CONNECTED
#define ERROR_PIPE_CONNECTED 535L
#endif
#ifndef ERROR_PIPE_LISTENING
#define ERROR_PIPE_LISTENING 536L
#endif

// INVALID_HANDLE_VALUE with the last error on failure. Buffer sizes are advice (the socket's
// own buffers are used); a time-out of 0 means 50 ms, the default WaitNamedPipe waits.
HANDLE CreateNamedPipeW(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD outBufferSize,
                        DWORD inBufferSize, DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES securityAttributes);
HANDLE CreateNamedPipeA(LPCSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD outBufferSize,
                        DWORD inBufferSize, DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES securityAttributes);
// `overlapped` must be null (the call is synchronous).
BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped);
// Drops the instance's client (which then reads ERROR_BROKEN_PIPE); the instance takes a new
// one after the next ConnectNamedPipe.
BOOL DisconnectNamedPipe(HANDLE pipe);
// Waits until an instance of the name takes a client: TRUE, or FALSE with ERROR_FILE_NOT_FOUND
// (no instance) or ERROR_SEM_TIMEOUT. NMPWAIT_USE_DEFAULT_WAIT waits the server's time-out.
BOOL WaitNamedPipeW(LPCWSTR name, DWORD timeOut);
BOOL WaitNamedPipeA(LPCSTR name, DWORD timeOut);
// Copies what has arrived, up to `size`, without taking it; `totalAvailable` gets all that
// has arrived. FALSE with ERROR_BROKEN_PIPE when the other end is closed and nothing is left.
// `bytesLeftThisMessage` (byte mode) gets 0.
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD bytesRead, LPDWORD totalAvailable,
                   LPDWORD bytesLeftThisMessage);
// Ends the blocking pipe call the thread is in (ERROR_OPERATION_ABORTED there); FALSE with
// ERROR_NOT_FOUND when it is in none.
BOOL CancelSynchronousIo(HANDLE thread);

namespace vemo::platform::detail {

// For the file functions: whether a path names a pipe, and the pipe side of CreateFileW,
// ReadFile and WriteFile. The Try* calls answer -1 when the handle is not a pipe, else the
// call's result (its last error set).
bool IsPipePath(LPCWSTR path);
HANDLE OpenPipeClient(LPCWSTR path, DWORD desiredAccess);
int TryPipeRead(HANDLE h, void* buffer, DWORD count, DWORD* done);
int TryPipeWrite(HANDLE h, const void* buffer, DWORD count, DWORD* done);

}  // namespace vemo::platform::detail
