#pragma once
// Kernel objects behind HANDLE values.
//
// Every HANDLE the layer hands out points to a KernelObject (events, mutexes, threads,
// processes, files, find handles, completion ports...). CloseHandle drops one reference; the
// object is destroyed with the last one. Waitable objects keep their state under one
// process-wide wait lock and call NotifyWaiters() after every change, which wakes
// WaitForSingleObject / WaitForMultipleObjects.

#include <condition_variable>
#include <mutex>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform {

class KernelObject {
public:
    KernelObject();
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    void AddRef();
    void Release();

    // Waitable objects override these; both are called with WaitLock() held.
    virtual bool IsWaitable() const { return false; }
    virtual bool IsSignaledLocked() const { return false; }
    // Called once when a wait is satisfied by this object (auto-reset, mutex ownership...).
    virtual void ConsumeLocked() {}
    // True when the satisfied wait should report WAIT_ABANDONED (a mutex whose owner died).
    virtual bool TakeAbandonedLocked() { return false; }

    // Called by CloseHandle once the handle is gone from the table (a file closes its
    // descriptor here); other holders of a reference may still use the object.
    virtual void OnClose() {}

private:
    std::mutex m_refLock;
    int m_refs = 1;
};

// Registers a new object and returns its handle (one reference, owned by the caller).
HANDLE MakeHandle(KernelObject* object);

// The object of a live handle, with one added reference (release it with Release()), or null
// with ERROR_INVALID_HANDLE when the handle is not a live one.
KernelObject* AcquireObject(HANDLE h);

template <class T>
T* AcquireAs(HANDLE h) {
    KernelObject* o = AcquireObject(h);
    if (!o) return nullptr;
    if (T* t = dynamic_cast<T*>(o)) return t;
    o->Release();
    return nullptr;
}

std::mutex& WaitLock();
std::condition_variable& WaitCondition();
// Call after changing waitable state (with or without WaitLock() held).
void NotifyWaiters();

// Thread-local last-error value (Error.h offers GetLastError/SetLastError on top).
void SetLastErrorValue(DWORD e);
DWORD LastErrorValue();

}  // namespace vemo::platform

BOOL CloseHandle(HANDLE h);
