#pragma once
// Automation across processes: a running object published under a name (and its CLSID, for
// GetActiveObject) that programs of the same user and VEMO_ROOT reach as an IDispatch proxy.
//
// - The publishing process serves each connection on a thread of its own, but runs every call
//   on its UI thread, one at a time: the thread waits on RemoteCallEvent() in its message loop
//   and calls ServeRemoteCalls(). A call that comes while the UI thread is elsewhere (inside a
//   modal loop, inside another call) waits until the loop runs again.
// - Proxies answer IUnknown and IDispatch. GetIDsOfNames and Invoke carry BSTR, I2, I4, BOOL,
//   R4, R8, EMPTY, NULL, ERROR and DISPATCH values (objects as references to the publisher's
//   objects: results are proxies again, and proxies passed back are the publisher's own
//   objects); by-reference arguments are copied there and their new values written back;
//   EXCEPINFO's source, description and scode come back. Objects of the caller passed as
//   arguments are not offered (they arrive as null).
// - References cross: an object handed out is held until the proxy's last Release or until
//   the caller's connection closes (the caller ended).
// - Transport: a Unix socket VEMO_ROOT/com/active/<name>.sock (an abstract name when the path
//   is too long), peers checked by their user id; frames of a version byte, a type and a
//   length checked against what follows (at most 64 MB), else the connection closes. A call
//   to a publisher that ended answers RPC_E_DISCONNECTED.

#include <string>

#include "Platform/Com/Dispatch.h"

#ifndef MK_E_UNAVAILABLE
#define MK_E_UNAVAILABLE ((HRESULT)0x800401E3L)
#endif
#ifndef RPC_E_DISCONNECTED
#define RPC_E_DISCONNECTED ((HRESULT)0x80010108L)
#endif

// The running object of the class (published by PublishRunningObject under its CLSID text):
// a proxy, MK_E_UNAVAILABLE when none runs.
HRESULT GetActiveObject(REFCLSID rclsid, void* reserved, IUnknown** ppunk);

namespace vemo::platform::com {

// Publishes the object under each name (for example "Word.Application" and the CLSID text)
// until RevokeRunningObject or the end of the process. Calls run on the thread that calls
// ServeRemoteCalls.
HRESULT PublishRunningObject(const std::vector<std::wstring>& names, IDispatch* object, DWORD* cookie);
void RevokeRunningObject(DWORD cookie);
// A proxy to the object published under that name; MK_E_UNAVAILABLE when none runs.
HRESULT GetRunningObject(const std::wstring& name, IDispatch** proxy);

// Signalled while calls wait for the UI thread (an event handle of Platform/System).
void* RemoteCallEvent();
// Runs the calls that wait, on the calling (UI) thread.
void ServeRemoteCalls();

}  // namespace vemo::platform::com
