/*
 * Keeps the set of live handles and the reference counts of the objects behind them. MakeHandle
 * enters an object; AcquireObject adds a reference only if the handle is still in the set;
 * CloseHandle takes it out, runs OnClose and drops the handle's own reference. The table lock
 * guards the set, while the wait lock and condition serve waitable objects.
 */
#include "Platform/System/Handle.h"

#include <unordered_set>

#include "Platform/Text/LastError.h"

namespace vemo::platform {

namespace {
std::mutex& TableLock() {
    static std::mutex m;
    return m;
}
std::unordered_set<KernelObject*>& Table() {
    static auto* t = new std::unordered_set<KernelObject*>();
    return *t;
}
}  // namespace

KernelObject::KernelObject() = default;
KernelObject::~KernelObject() = default;

void KernelObject::AddRef() {
    std::lock_guard<std::mutex> g(m_refLock);
    ++m_refs;
}

void KernelObject::Release() {
    bool last;
    {
        std::lock_guard<std::mutex> g(m_refLock);
        last = --m_refs == 0;
    }
    // Deleted after the guard's scope ends, because the mutex is a member of the object.
    if (last) delete this;
}

HANDLE MakeHandle(KernelObject* object) {
    std::lock_guard<std::mutex> g(TableLock());
    Table().insert(object);
    return static_cast<HANDLE>(object);
}

KernelObject* AcquireObject(HANDLE h) {
    auto* o = static_cast<KernelObject*>(h);
    std::lock_guard<std::mutex> g(TableLock());
    if (!o || h == INVALID_HANDLE_VALUE || !Table().count(o)) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Counted while the table is locked, so a concurrent CloseHandle cannot drop the last
    // reference in between.
    o->AddRef();
    return o;
}

std::mutex& WaitLock() {
    static auto* m = new std::mutex();
    return *m;
}

std::condition_variable& WaitCondition() {
    static auto* c = new std::condition_variable();
    return *c;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

}  // namespace vemo::platform

using namespace vemo::platform;

BOOL CloseHandle(HANDLE h) {
    auto* o = static_cast<KernelObject*>(h);
    {
        std::lock_guard<std::mutex> g(TableLock());
        // erase tests and removes in one step, so of two threads closing the same handle just one
        // releases it.
        if (!o || h == INVALID_HANDLE_VALUE || !Table().erase(o)) {
            SetLastErrorValue(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    o->OnClose();
    o->Release();
    return TRUE;
}
