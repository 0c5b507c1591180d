#pragma once
// Automation across processes, the one remoting of the layer: objects of a running program that
// programs of the same user and VEMO_ROOT reach as IDispatch proxies.
//
// - Running objects: published under names (PublishRunningObject) or by class id
//   (RegisterActiveObject), reached by name or GetActiveObject. Every caller gets the one object.
// - Class objects of a local server (CoRegisterClassObject; REGCLS_SUSPENDED ones when
//   CoResumeClassObjects runs, withdrawn by CoRevokeClassObject): each caller (CoCreateInstance
//   with CLSCTX_LOCAL_SERVER, see ClassTable.h) gets a new object of the class, made on the
//   UI thread by the class object's CreateInstance(IID_IDispatch); a failure comes back as it is.
//   A server that ends suspends them first (CoSuspendClassObjects) on that same thread.
//
// - The publishing process serves each connection on a thread of its own, but runs every call
//   on its UI thread, one at a time: the thread waits on RemoteCallEvent() in its message loop
//   and calls ServeRemoteCalls(). A call that comes while the UI thread is elsewhere (inside a
//   modal loop, inside another call) waits until the loop runs again.
// - Proxies answer IUnknown and IDispatch, and ISupportErrorInfo and IConnectionPointContainer
//   when the object has them, and the dual interfaces the caller gave faces of
//   (RegisterDualFace) when the object answers them. Errors of DISP_E_EXCEPTION come back as
//   EXCEPINFO and as the calling thread's error object.
// - Calls cross both ways over the one connection. A connection point of a proxy is the
//   object's own: FindConnectionPoint asks it, Advise hands the sink over as a reference the
//   object calls back (until Unadvise or the object's end), so events reach the client's sinks.
//   Objects of the caller passed as arguments (and results of its sinks) go as references too:
//   the other side gets proxies, and proxies passed back are the owner's own objects again.
// - Where calls into an object run: the objects of a publication, and what its UI thread hands
//   out, on the publisher's UI thread (through RemoteCallEvent/ServeRemoteCalls, or its message
//   queue once SetRemoteCallNotifier posts a message per call, as the exe module does, so that
//   modal loops serve them too); any other object handed out on the thread that handed it out,
//   which serves them while it waits in a call, inside CoWaitForMultipleHandles and, through
//   the window layer's wake, from its message loop (ServeThreadCalls).
// - A thread waiting for an answer serves the calls into its own objects meanwhile (a call from
//   the other side into this thread during its own call is served: re-entrancy as the
//   platform has it), the UI thread also the calls that wait for it, and a thread with a
//   message queue its sent and posted messages through the window layer's hooks (so its
//   windows paint and its timers run; keyboard and mouse input stays queued until the answer).
//   GetIDsOfNames and Invoke carry BSTR, I2, I4, BOOL, R4, R8, EMPTY, NULL, ERROR and DISPATCH
//   values; by-reference arguments are copied there and their new values written back;
//   EXCEPINFO's source, description and scode come back.
// - References cross: an object handed out is held until the proxy's last Release or until
//   the other process's connection closes (it ended); the side that connected closes the
//   connection once it holds no proxy and the other side none of its objects. A call to a
//   process that ended answers RPC_E_DISCONNECTED, and so do the calls waiting for it.
// - Transport: a Unix socket VEMO_ROOT/com/active/<name>.sock (class objects:
//   VEMO_ROOT/com/classes/{CLSID}.sock) (an abstract name when the path
//   is too long; a path is taken under a lock on "<socket>.lock" beside it, so of publishers
//   that start at once exactly one gets the name), peers checked by their user id; frames of a version byte, a type and a
//   length checked against what follows (at most 64 MB), else the connection closes.

#include <functional>
#include <string>
#include <vector>

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Dispatch.h"

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1
#define REGCLS_MULTI_SEPARATE 2
#define REGCLS_SUSPENDED 4
#define ACTIVEOBJECT_STRONG 0
#define ACTIVEOBJECT_WEAK 1
#ifndef CO_E_OBJISREG
#define CO_E_OBJISREG ((HRESULT)0x800401FCL)
#endif
#ifndef CO_E_SERVER_EXEC_FAILURE
#define CO_E_SERVER_EXEC_FAILURE ((HRESULT)0x80080005L)
#endif

#ifndef CO_E_SERVER_STOPPING
#define CO_E_SERVER_STOPPING ((HRESULT)0x80080008L)
#endif

#ifndef MK_E_UNAVAILABLE
#define MK_E_UNAVAILABLE ((HRESULT)0x800401E3L)
#endif
#ifndef RPC_E_DISCONNECTED
#define RPC_E_DISCONNECTED ((HRESULT)0x80010108L)
#endif
#ifndef RPC_S_CALLPENDING
#define RPC_S_CALLPENDING ((HRESULT)0x80010115L)
#endif
#define COWAIT_WAITALL 0x1
#define COWAIT_ALERTABLE 0x2
#define COWAIT_INPUTAVAILABLE 0x4
#define COWAIT_DISPATCH_CALLS 0x8
#define COWAIT_DISPATCH_WINDOW_MESSAGES 0x10

// Waits until one of the handles is signalled (S_OK, its index) or the timeout passes
// (RPC_S_CALLPENDING), serving the calls into the thread's objects meanwhile and, with
// COWAIT_DISPATCH_WINDOW_MESSAGES, its sent and posted messages. COWAIT_WAITALL is refused
// (E_INVALIDARG).
HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeout, ULONG count, HANDLE* handles, DWORD* index);

// The running object of the class (published by PublishRunningObject under its CLSID text):
// a proxy, MK_E_UNAVAILABLE when none runs.
HRESULT GetActiveObject(REFCLSID rclsid, void* reserved, IUnknown** ppunk);
// Publishes the object's IDispatch under the class id until RevokeActiveObject or the end of
// the process (the flags are not looked at: the publication holds a reference).
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID rclsid, DWORD flags, DWORD* cookie);
HRESULT RevokeActiveObject(DWORD cookie, void* reserved);

// The class object (an IClassFactory) of a local server: context must hold
// CLSCTX_LOCAL_SERVER; every REGCLS_ use is served as REGCLS_MULTIPLEUSE. CO_E_OBJISREG when a
// running process of the same VEMO_ROOT serves the class already.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* unk, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoResumeClassObjects();
// Withdraws every class object of the process until CoResumeClassObjects: no new caller
// reaches them, and a caller already connected whose object is not made yet gets
// CO_E_SERVER_STOPPING (activation then starts another server, see ClassTable.h).
HRESULT CoSuspendClassObjects();
HRESULT CoRevokeClassObject(DWORD cookie);
// The server process's count of references (the exe module keeps its lock count with it).
ULONG CoAddRefServerProcess();
ULONG CoReleaseServerProcess();

namespace vemo::platform::com {

// Publishes the object under each name (for example "Word.Application" and the CLSID text)
// until RevokeRunningObject or the end of the process. Calls run on the thread that calls
// ServeRemoteCalls.
HRESULT PublishRunningObject(const std::vector<std::wstring>& names, IDispatch* object, DWORD* cookie);
void RevokeRunningObject(DWORD cookie);
// A proxy to the object published under that name; MK_E_UNAVAILABLE when none runs.
HRESULT GetRunningObject(const std::wstring& name, IDispatch** proxy);

// A new object of the class from the class object a running server published (no program
// started): MK_E_UNAVAILABLE when none runs, else what its CreateInstance answered.
HRESULT OpenClassObject(REFCLSID clsid, IDispatch** proxy);
// The id of the process serving a proxy, 0 for an object of this process.
DWORD RemoteProcessId(IUnknown* object);
// The face of a dual interface over a proxy: a proxy asked for that IID asks its object whether
// it answers it (a round to the server) and, when it does, hands out maker(proxy), which holds
// its own reference to the proxy and makes the interface's calls through its IDispatch (by the
// interface's DISPIDs). Registered once per process; a later maker for the IID replaces it.
void RegisterDualFace(REFIID iid, std::function<IUnknown*(IDispatch* proxy)> maker);
// How threads wait in calls and are woken for the calls into their objects: installed by the
// window layer as it loads (this layer knows no windows). Without them a waiting thread serves
// no messages and a thread is reached only while it waits.
struct CallWaitHooks {
    // Whether the calling thread has a message queue.
    bool (*hasQueue)() = nullptr;
    // Waits as WaitForMultipleObjects does for any of the handles, serving the thread's sent
    // and posted messages meanwhile (keyboard and mouse input stays queued).
    DWORD (*wait)(DWORD count, const HANDLE* handles, DWORD ms) = nullptr;
    // From any thread: has the thread call ServeThreadCalls from its message loop; false when
    // it has no message queue.
    bool (*wake)(DWORD threadId) = nullptr;
};
void SetCallWaitHooks(const CallWaitHooks& hooks);
// Runs the calls that wait for the calling thread's objects (and, on the UI thread, those
// waiting for it).
void ServeThreadCalls();

// Called (from any thread) each time a call starts waiting for the UI thread; empty: none.
void SetRemoteCallNotifier(std::function<void()> notify);

// Signalled while calls wait for the UI thread (an event handle of Platform/System).
void* RemoteCallEvent();
// Runs the calls that wait, on the calling (UI) thread.
void ServeRemoteCalls();
// Runs the first call that waits, if any; true when more wait. A modal loop that a call ends
// (a dialog closed by it) then sees its end before the next call is served inside it.
bool ServeOneRemoteCall();

}  // namespace vemo::platform::com
