#pragma once
// Object pools: every engine type T is made by one process-wide CUIObjPool<T>, which builds
// objects in blocks (4, then twice all earlier blocks together: 4, 8, 24, 72, ..., but never
// more than kMaxPoolBlock objects at once, so a pool holds at most one block more than it
// ever handed out), hands
// them out wrapped in a std::shared_ptr whose deleter gives the object back, resets a
// returned object (T::PoolReset, when T has one) and hands it out again, first in first out,
// before any object never handed out. A pooled object never moves and is never destroyed
// while its pool lives.
//
// T derives from CUIObjPoolSupport<T>, whose constructor counts the object in T's pool holder
// and whose destructor uncounts it. The holder creates the pool on first need and destroys it
// when its count falls to 0, which happens only for a pool that never made a block (objects
// built directly with their constructor and owned by an ordinary std::shared_ptr).
//
// Locks: one per pool (its free list and blocks) and one per holder (its count and pool
// pointer), nested only as pool lock, then holder lock (the constructors of a new block); a
// returned object is reset before the pool lock is taken. The
// holder and its lock live until the process ends, so objects given back during exit still
// find them. There is one holder per type in the process (PoolHolderSlot), also when a host
// program's own code instantiates these templates next to the library's.

#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <typeinfo>
#include <vector>

#include "Header/PaneWorks/PaneWorksExport.h"

namespace Oru {

// The process-wide holder of a pooled type, by its type name: made by `make` on first use,
// never destroyed.
PANEWORKS_API void* PoolHolderSlot(const char* typeName, void* (*make)());

template <class T>
class CUIObjPool;

// The largest block a pool makes: beyond it a pool grows by blocks of this size.
constexpr int kMaxPoolBlock = 4096;

template <class T>
void PoolDeleter(T* p);

template <class T>
class CUIObjPoolSupport {
public:
    CUIObjPoolSupport() { CUIObjPool<T>::AddPoolRef(); }
    CUIObjPoolSupport(const CUIObjPoolSupport&) { CUIObjPool<T>::AddPoolRef(); }
    CUIObjPoolSupport& operator=(const CUIObjPoolSupport&) { return *this; }
    virtual ~CUIObjPoolSupport() { CUIObjPool<T>::ReleasePoolRef(); }

    // Another object of T from the pool (this object's life keeps the pool in being).
    virtual std::shared_ptr<T> NewObj() {
        return std::shared_ptr<T>(CUIObjPool<T>::HolderPool()->Alloc(), &PoolDeleter<T>);
    }
    // Gives this object back to its pool.
    virtual void FreeObj() { CUIObjPool<T>::HolderPool()->Recycle(static_cast<T*>(this)); }
};

template <class T>
void PoolDeleter(T* p) {
    if (p) static_cast<CUIObjPoolSupport<T>*>(p)->FreeObj();
}

template <class T>
class CUIObjPool final {
public:
    // The usual way to make an object of T.
    static std::shared_ptr<T> Create() {
        AddPoolRef();
        struct Unref {
            ~Unref() { ReleasePoolRef(); }
        } unref;
        return HolderPool()->AllocShared();
    }

    static void AddPoolRef() {
        Holder& h = HolderOf();
        std::lock_guard<std::recursive_mutex> g(h.lock);
        if (!h.pool) {
            h.pool = new CUIObjPool<T>;
            h.count = 0;
        }
        ++h.count;
    }

    static void ReleasePoolRef() {
        Holder& h = HolderOf();
        std::lock_guard<std::recursive_mutex> g(h.lock);
        if (--h.count == 0 && h.pool) {
            delete h.pool;
            h.pool = nullptr;
        }
    }

    T* Alloc() {
        std::lock_guard<std::mutex> g(m_lock);
        return TakeLocked();
    }

    std::shared_ptr<T> AllocShared() {
        std::lock_guard<std::mutex> g(m_lock);
        return std::shared_ptr<T>(TakeLocked(), &PoolDeleter<T>);
    }

    void Grow(int n) {
        std::lock_guard<std::mutex> g(m_lock);
        GrowLocked(n);
    }

    // The reset runs outside the pool lock: resetting a container gives its children back,
    // which may be objects of this same pool.
    virtual void Recycle(T* p) {
        if (!p) return;
        if constexpr (requires { p->PoolReset(); }) p->PoolReset();
        std::lock_guard<std::mutex> g(m_lock);
        m_free.push_back(p);
    }

    // Figures for tests: objects made in all blocks, number of blocks, objects waiting.
    static int TotalMade() {
        CUIObjPool* p = HolderPool();
        if (!p) return 0;
        std::lock_guard<std::mutex> g(p->m_lock);
        return p->m_total;
    }
    static int BlockCount() {
        CUIObjPool* p = HolderPool();
        if (!p) return 0;
        std::lock_guard<std::mutex> g(p->m_lock);
        return static_cast<int>(p->m_blocks.size());
    }
    static int HolderCount() {
        Holder& h = HolderOf();
        std::lock_guard<std::recursive_mutex> g(h.lock);
        return h.count;
    }
    static bool HasPool() { return HolderPool() != nullptr; }

    static CUIObjPool* HolderPool() { return HolderOf().pool; }

    CUIObjPool(const CUIObjPool&) = delete;
    CUIObjPool& operator=(const CUIObjPool&) = delete;

private:
    struct Holder {
        std::recursive_mutex lock;
        CUIObjPool* pool = nullptr;
        int count = 0;
    };

    // Never destroyed: objects may come back while the process exits.
    static Holder& HolderOf() {
        static Holder* h = static_cast<Holder*>(PoolHolderSlot(typeid(T).name(), [] { return static_cast<void*>(new Holder); }));
        return *h;
    }

    CUIObjPool() = default;
    // Only a pool without blocks is ever destroyed (objects of a block keep the count up).
    ~CUIObjPool() {
        for (T* block : m_blocks) delete[] block;
    }

    T* TakeLocked() {
        if (!m_free.empty()) {
            T* p = m_free.front();
            m_free.pop_front();
            return p;
        }
        if (m_next == m_blockSize) GrowLocked(m_total == 0 ? 4 : m_total < kMaxPoolBlock / 2 ? 2 * m_total : kMaxPoolBlock);
        return &m_current[m_next++];
    }

    void GrowLocked(int n) {
        T* block = new T[static_cast<size_t>(n)];  // std::bad_alloc leaves the pool as it was
        m_blocks.reserve(m_blocks.size() + 1);
        for (int i = m_next; i < m_blockSize; ++i) m_free.push_back(&m_current[i]);
        m_blocks.push_back(block);
        m_total += n;
        m_current = block;
        m_next = 0;
        m_blockSize = n;
    }

    std::deque<T*> m_free;
    std::vector<T*> m_blocks;
    int m_next = 0;
    int m_blockSize = 0;
    int m_total = 0;
    T* m_current = nullptr;
    std::mutex m_lock;

    friend struct Holder;
};

}  // namespace Oru
