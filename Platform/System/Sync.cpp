#include "Platform/System/Sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/SyncDetail.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform {

namespace {

// ---------------------------------------------------------------------------------------------
// Shared state of events and mutexes; several handles may reach one state (named objects).

struct NamedState {
    virtual ~NamedState() = default;
    std::wstring key;       // "Global\name" or "Local\name"; empty when unnamed
    int handles = 0;        // open handles in this process (RegistryLock)
    int holderFd = -1;      // lock file held while handles > 0 (named mutexes)
    std::string holderPath;
};

struct EventState : NamedState {  // fields below under WaitLock()
    bool manual = false;
    bool signaled = false;
};

struct MutexState : NamedState {  // fields below under WaitLock()
    DWORD owner = 0;
    DWORD count = 0;
    bool abandoned = false;
};

std::mutex& RegistryLock() {
    static auto* m = new std::mutex();
    return *m;
}

std::map<std::wstring, std::weak_ptr<NamedState>>& Registry() {
    static auto* r = new std::map<std::wstring, std::weak_ptr<NamedState>>();
    return *r;
}

std::shared_ptr<NamedState> Lookup(const std::wstring& key) {
    auto it = Registry().find(key);
    if (it == Registry().end()) return nullptr;
    auto s = it->second.lock();
    if (!s || s->handles <= 0) return nullptr;
    return s;
}

// Mutexes a thread owns, so that its end can abandon them.
struct OwnedMutexes {
    DWORD tid = 0;
    std::vector<std::shared_ptr<MutexState>> list;

    void Abandon() {
        std::vector<std::shared_ptr<MutexState>> drop;
        {
            std::lock_guard<std::mutex> g(WaitLock());
            for (auto& m : list) {
                if (m->owner == tid) {
                    m->owner = 0;
                    m->count = 0;
                    m->abandoned = true;
                }
            }
            drop.swap(list);
        }
        if (!drop.empty()) NotifyWaiters();
    }
    ~OwnedMutexes() { Abandon(); }
};
thread_local OwnedMutexes t_owned;
// Set once t_owned is in use. A thread that never took a mutex does not touch t_owned at its
// end: its first use registers its destructor, which takes the dynamic loader's lock, and a
// thread ending while a library is being unloaded (a logger's writer stopped by the library's
// destructors) would wait for that lock until its joiner gave up on it.
thread_local bool t_ownedInUse = false;

// Called with WaitLock() held by the thread that takes the mutex.
void TakeOwnershipLocked(const std::shared_ptr<MutexState>& st) {
    DWORD me = GetCurrentThreadId();
    if (st->owner == me) {
        ++st->count;
        return;
    }
    st->owner = me;
    st->count = 1;
    t_ownedInUse = true;
    t_owned.tid = me;
    t_owned.list.push_back(st);
}

// ---------------------------------------------------------------------------------------------
// Cross-process existence of named mutexes: one lock file per name below VEMO_ROOT/mutex,
// held with a shared flock by every process that has a handle. A probe takes an exclusive
// non-blocking lock on its own open file description: it fails exactly while a holder lives.
// Probes, first holds and removals run under an exclusive lock of the folder's guard file, so
// two processes cannot both create a name.

class NamespaceGuard {
public:
    explicit NamespaceGuard(const std::string& dir) {
        m_fd = open((dir + "/.guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            while (flock(m_fd, LOCK_EX) < 0 && errno == EINTR) {
            }
        }
    }
    ~NamespaceGuard() {
        if (m_fd >= 0) close(m_fd);
    }
    NamespaceGuard(const NamespaceGuard&) = delete;
    NamespaceGuard& operator=(const NamespaceGuard&) = delete;

private:
    int m_fd = -1;
};

bool HeldByAProcess(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int r;
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) < 0 && errno == EINTR) {
    }
    bool held = r < 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

int TakeHolderLock(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    fchmod(fd, 0666);  // open to every user of this root, as the names are meant to be
    while (flock(fd, LOCK_SH) < 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

struct NamespacePath {
    std::string root;  // VEMO_ROOT/mutex
    std::string file;  // VEMO_ROOT/mutex/<Global|Local>/<escaped name>
};

NamespacePath PathOf(const std::wstring& ns, const std::wstring& bare) {
    NamespacePath p;
    p.root = RootSubdir("mutex");
    std::string dir = p.root + "/" + vemo::text::WideToUtf8(ns);
    mkdir(dir.c_str(), 0777);
    p.file = dir + "/" + detail::EscapeObjectName(bare);
    return p;
}

enum class Presence { Held, Free };

// Makes this process a holder of the name; tells whether another process held it already.
// With onlyIfHeld, a name nobody holds is left alone.
Presence AttachHolder(NamedState& st, const std::wstring& ns, const std::wstring& bare, bool onlyIfHeld) {
    NamespacePath p = PathOf(ns, bare);
    NamespaceGuard guard(p.root);
    bool held = HeldByAProcess(p.file);
    if (onlyIfHeld && !held) return Presence::Free;
    st.holderFd = TakeHolderLock(p.file);
    st.holderPath = p.file;
    return held ? Presence::Held : Presence::Free;
}

void DetachHolder(int fd, const std::string& path) {
    std::string root = path.substr(0, path.rfind('/'));
    root = root.substr(0, root.rfind('/'));
    NamespaceGuard guard(root);
    close(fd);
    if (!HeldByAProcess(path)) unlink(path.c_str());
}

void DropHandle(const std::shared_ptr<NamedState>& st) {
    std::lock_guard<std::mutex> g(RegistryLock());
    if (--st->handles > 0) return;
    if (!st->key.empty()) {
        auto it = Registry().find(st->key);
        if (it != Registry().end() && it->second.lock() == st) Registry().erase(it);
    }
    if (st->holderFd >= 0) {
        DetachHolder(st->holderFd, st->holderPath);
        st->holderFd = -1;
    }
}

bool StartsWithNoCase(const std::wstring& s, const wchar_t* prefix) {
    size_t n = std::wcslen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::towlower(s[i]) != std::towlower(prefix[i])) return false;
    }
    return true;
}

// Splits "Global\x" / "Local\x" / "x"; false (with the last error) for a name too long.
bool SplitName(LPCWSTR name, std::wstring& ns, std::wstring& bare, std::wstring& key) {
    std::wstring n = name;
    if (n.size() > MAX_PATH) {
        SetLastErrorValue(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (StartsWithNoCase(n, L"Global\\")) {
        ns = L"Global";
        bare = n.substr(7);
    } else if (StartsWithNoCase(n, L"Local\\")) {
        ns = L"Local";
        bare = n.substr(6);
    } else {
        ns = L"Local";
        bare = n;
    }
    key = ns + L"\\" + bare;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Handles.

class EventHandle : public KernelObject {
public:
    explicit EventHandle(std::shared_ptr<EventState> st) : m_state(std::move(st)) {}
    bool IsWaitable() const override { return true; }
    bool IsSignaledLocked() const override { return m_state->signaled; }
    void ConsumeLocked() override {
        if (!m_state->manual) m_state->signaled = false;
    }
    void OnClose() override { DropHandle(m_state); }
    EventState& State() { return *m_state; }

private:
    std::shared_ptr<EventState> m_state;
};

class MutexHandle : public KernelObject {
public:
    explicit MutexHandle(std::shared_ptr<MutexState> st) : m_state(std::move(st)) {}
    bool IsWaitable() const override { return true; }
    bool IsSignaledLocked() const override {
        return m_state->owner == 0 || m_state->owner == GetCurrentThreadId();
    }
    void ConsumeLocked() override { TakeOwnershipLocked(m_state); }
    bool TakeAbandonedLocked() override {
        bool a = m_state->abandoned;
        m_state->abandoned = false;
        return a;
    }
    void OnClose() override { DropHandle(m_state); }
    const std::shared_ptr<MutexState>& State() { return m_state; }

private:
    std::shared_ptr<MutexState> m_state;
};

}  // namespace

namespace detail {
uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string EscapeObjectName(const std::wstring& bare) {
    std::string utf8 = vemo::text::WideToUtf8(bare);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || (c == '.' && i > 0);
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    if (out.empty()) out = "%";
    if (out.size() > 200) {
        char hash[24];
        std::snprintf(hash, sizeof(hash), "~%016llX", static_cast<unsigned long long>(Fnv1a(utf8)));
        out = out.substr(0, 120) + hash;
    }
    return out;
}

void AbandonMutexesOfCurrentThread() {
    if (t_ownedInUse) t_owned.Abandon();
}
}  // namespace detail

}  // namespace vemo::platform

using namespace vemo::platform;

// -------------------------------------------------------------------------------------------------
// Events

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    std::shared_ptr<EventState> st;
    bool existed = false;
    if (name && *name) {
        std::wstring ns, bare, key;
        if (!SplitName(name, ns, bare, key)) return nullptr;
        std::lock_guard<std::mutex> g(RegistryLock());
        if (auto found = Lookup(key)) {
            st = std::dynamic_pointer_cast<EventState>(found);
            if (!st) {
                SetLastErrorValue(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            ++st->handles;
            existed = true;
        } else {
            st = std::make_shared<EventState>();
            st->key = key;
            st->handles = 1;
            st->manual = manualReset != FALSE;
            st->signaled = initialState != FALSE;
            Registry()[key] = st;
        }
    } else {
        st = std::make_shared<EventState>();
        st->handles = 1;
        st->manual = manualReset != FALSE;
        st->signaled = initialState != FALSE;
    }
    HANDLE h = MakeHandle(new EventHandle(st));
    SetLastErrorValue(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
    if (!name) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::wstring ns, bare, key;
    if (!SplitName(name, ns, bare, key)) return nullptr;
    std::shared_ptr<EventState> st;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        auto found = Lookup(key);
        if (!found) {
            SetLastErrorValue(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        st = std::dynamic_pointer_cast<EventState>(found);
        if (!st) {
            SetLastErrorValue(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        ++st->handles;
    }
    return MakeHandle(new EventHandle(st));
}

static BOOL SetEventState(HANDLE event, bool signaled) {
    auto* e = AcquireAs<EventHandle>(event);
    if (!e) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> g(WaitLock());
        e->State().signaled = signaled;
    }
    if (signaled) NotifyWaiters();
    e->Release();
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

// -------------------------------------------------------------------------------------------------
// Mutexes

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    std::shared_ptr<MutexState> st;
    bool existed = false;
    if (name && *name) {
        std::wstring ns, bare, key;
        if (!SplitName(name, ns, bare, key)) return nullptr;
        std::lock_guard<std::mutex> g(RegistryLock());
        if (auto found = Lookup(key)) {
            st = std::dynamic_pointer_cast<MutexState>(found);
            if (!st) {
                SetLastErrorValue(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            ++st->handles;
            existed = true;
        } else {
            st = std::make_shared<MutexState>();
            st->key = key;
            st->handles = 1;
            existed = AttachHolder(*st, ns, bare, false) == Presence::Held;
            Registry()[key] = st;
        }
    } else {
        st = std::make_shared<MutexState>();
        st->handles = 1;
    }
    if (initialOwner && !existed) {
        std::lock_guard<std::mutex> g(WaitLock());
        TakeOwnershipLocked(st);
    }
    HANDLE h = MakeHandle(new MutexHandle(st));
    SetLastErrorValue(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    if (!name) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!*name) {
        SetLastErrorValue(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::wstring ns, bare, key;
    if (!SplitName(name, ns, bare, key)) return nullptr;
    std::shared_ptr<MutexState> st;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        if (auto found = Lookup(key)) {
            st = std::dynamic_pointer_cast<MutexState>(found);
            if (!st) {
                SetLastErrorValue(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            ++st->handles;
        } else {
            // A name somebody holds has its lock file; opening creates no folder (a removed
            // root stays removed).
            struct stat lockFile;
            const std::string path = vemo::platform::RootDir() + "/mutex/" + vemo::text::WideToUtf8(ns) + "/" +
                                     detail::EscapeObjectName(bare);
            if (stat(path.c_str(), &lockFile) != 0) {
                SetLastErrorValue(ERROR_FILE_NOT_FOUND);
                return nullptr;
            }
            st = std::make_shared<MutexState>();
            st->key = key;
            if (AttachHolder(*st, ns, bare, true) != Presence::Held) {
                if (st->holderFd >= 0) close(st->holderFd);
                SetLastErrorValue(ERROR_FILE_NOT_FOUND);
                return nullptr;
            }
            st->handles = 1;
            Registry()[key] = st;
        }
    }
    return MakeHandle(new MutexHandle(st));
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto* m = AcquireAs<MutexHandle>(mutex);
    if (!m) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool ok = false, freed = false;
    std::shared_ptr<MutexState> drop;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        const auto& st = m->State();
        if (st->owner == GetCurrentThreadId()) {
            ok = true;
            if (--st->count == 0) {
                st->owner = 0;
                freed = true;
                auto& list = t_owned.list;
                auto it = std::find(list.begin(), list.end(), st);
                if (it != list.end()) {
                    drop = std::move(*it);
                    list.erase(it);
                }
            }
        }
    }
    if (freed) NotifyWaiters();
    m->Release();
    if (!ok) {
        SetLastErrorValue(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

// -------------------------------------------------------------------------------------------------
// Waits

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    KernelObject* objects[MAXIMUM_WAIT_OBJECTS];
    auto releaseAll = [&](DWORD n) {
        for (DWORD i = 0; i < n; ++i) objects[i]->Release();
    };
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = AcquireObject(handles[i]);
        if (!objects[i] || !objects[i]->IsWaitable()) {
            if (objects[i]) objects[i]->Release();
            releaseAll(i);
            SetLastErrorValue(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    if (waitAll) {
        for (DWORD i = 0; i < count; ++i) {
            for (DWORD j = i + 1; j < count; ++j) {
                if (objects[i] == objects[j]) {
                    releaseAll(count);
                    SetLastErrorValue(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    DWORD result = WAIT_TIMEOUT;
    {
        std::unique_lock<std::mutex> lk(WaitLock());
        for (;;) {
            bool done = false;
            if (waitAll) {
                bool all = true;
                for (DWORD i = 0; i < count && all; ++i) all = objects[i]->IsSignaledLocked();
                if (all) {
                    result = WAIT_OBJECT_0;
                    bool abandoned = false;
                    DWORD abandonedIndex = 0;
                    for (DWORD i = 0; i < count; ++i) {
                        objects[i]->ConsumeLocked();
                        if (objects[i]->TakeAbandonedLocked() && !abandoned) {
                            abandoned = true;
                            abandonedIndex = i;
                        }
                    }
                    if (abandoned) result = WAIT_ABANDONED_0 + abandonedIndex;
                    done = true;
                }
            } else {
                for (DWORD i = 0; i < count; ++i) {
                    if (objects[i]->IsSignaledLocked()) {
                        objects[i]->ConsumeLocked();
                        result = objects[i]->TakeAbandonedLocked() ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
                        done = true;
                        break;
                    }
                }
            }
            if (done) break;
            if (milliseconds == 0) break;
            if (milliseconds == INFINITE) {
                WaitCondition().wait(lk);
            } else if (std::chrono::steady_clock::now() >= deadline) {
                break;
            } else {
                WaitCondition().wait_until(lk, deadline);
            }
        }
    }
    releaseAll(count);
    return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// -------------------------------------------------------------------------------------------------
// Critical sections

static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::Storage), "critical section storage");
static_assert(alignof(std::recursive_mutex) <= 16, "critical section alignment");

static std::recursive_mutex* LockOf(LPCRITICAL_SECTION cs) {
    return std::launder(reinterpret_cast<std::recursive_mutex*>(cs->Storage));
}

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    new (cs->Storage) std::recursive_mutex();
    cs->RecursionCount = 0;
    cs->OwningThread = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
    InitializeCriticalSection(cs);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { LockOf(cs)->~recursive_mutex(); }

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    LockOf(cs)->lock();
    if (++cs->RecursionCount == 1) __atomic_store_n(&cs->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (!LockOf(cs)->try_lock()) return FALSE;
    if (++cs->RecursionCount == 1) __atomic_store_n(&cs->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    // Leaving a section the thread does not own is ignored rather than corrupting the lock.
    if (__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) != GetCurrentThreadId()) return;
    if (--cs->RecursionCount == 0) __atomic_store_n(&cs->OwningThread, 0u, __ATOMIC_RELAXED);
    LockOf(cs)->unlock();
}
