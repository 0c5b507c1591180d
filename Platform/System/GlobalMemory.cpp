// Global memory blocks: a table of live blocks under one lock.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Error.h"

namespace {

// A live block. GlobalLock and GlobalUnlock count in locks, and ResizeGlobalBlock moves the bytes
// only while that count is 0.
struct Block {
    unsigned char* bytes = nullptr;  // never null (a block of no bytes still has an address)
    SIZE_T size = 0;
    bool moveable = false;
    ULONG locks = 0;
};

struct Table {
    std::mutex lock;
    // The key is the handle as the caller holds it: the address of the Block for a moveable block,
    // the address of the bytes for a fixed one.
    std::unordered_map<HGLOBAL, Block*> blocks;
};

Table& T() {
    // Allocated once and never deleted, so blocks can still be looked up while static objects are
    // destroyed at exit.
    static Table* t = new Table;
    return *t;
}

// The caller holds T().lock and keeps it as long as it uses the returned block, since GlobalFree
// may otherwise delete it.
Block* FindLocked(HGLOBAL h) {
    auto it = T().blocks.find(h);
    return it == T().blocks.end() ? nullptr : it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    auto* block = new (std::nothrow) Block;
    // A request for 0 bytes allocates 1, because malloc(0) may return null and that would look
    // like a failure. The recorded size stays 0.
    void* bytes = block ? ((uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1)
                                                    : std::malloc(dwBytes ? dwBytes : 1))
                        : nullptr;
    if (!bytes) {
        delete block;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->bytes = static_cast<unsigned char*>(bytes);
    block->size = dwBytes;
    block->moveable = (uFlags & GMEM_MOVEABLE) != 0;
    HGLOBAL h = block->moveable ? static_cast<HGLOBAL>(block) : static_cast<HGLOBAL>(block->bytes);
    std::lock_guard<std::mutex> g(T().lock);
    T().blocks.emplace(h, block);
    return h;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> g(T().lock);
    Block* b = FindLocked(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Returns before the count goes up, so no GlobalUnlock is due for this NULL.
    if (b->moveable && b->size == 0) return nullptr;
    ++b->locks;
    return b->bytes;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> g(T().lock);
    Block* b = FindLocked(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // After two locks the first unlock returns TRUE, the second FALSE with NO_ERROR.
    if (--b->locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    Block* b = nullptr;
    {
        std::lock_guard<std::mutex> g(T().lock);
        b = FindLocked(hMem);
        if (!b) {
            SetLastError(ERROR_INVALID_HANDLE);
            return hMem;
        }
        // Once the entry is gone no other call can find the block, so it can be freed outside the
        // lock.
        T().blocks.erase(hMem);
    }
    std::free(b->bytes);
    delete b;
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    std::lock_guard<std::mutex> g(T().lock);
    Block* b = FindLocked(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

namespace vemo::platform {

bool IsGlobalBlock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> g(T().lock);
    return FindLocked(hMem) != nullptr;
}

HGLOBAL GlobalBlockOf(const void* bytes, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block || !size) return block;
    // GlobalLock and GlobalUnlock take the table lock themselves, and std::mutex is not recursive,
    // so it must not be held here.
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

bool ResizeGlobalBlock(HGLOBAL hMem, SIZE_T bytes) {
    std::lock_guard<std::mutex> g(T().lock);
    Block* b = FindLocked(hMem);
    if (!b) return false;
    // Shrinking changes just the recorded size. The bytes stay where they are, which is why fixed
    // and locked blocks are allowed too.
    if (bytes <= b->size) {
        b->size = bytes;
        return true;
    }
    // realloc may move the bytes, which would invalidate a fixed block's handle or a pointer given
    // out by GlobalLock.
    if (!b->moveable || b->locks) return false;
    void* grown = std::realloc(b->bytes, bytes);
    if (!grown) return false;
    b->bytes = static_cast<unsigned char*>(grown);
    // Zeroes from the recorded size on: a block cut from 8 to 4 bytes and then grown to 6 has
    // bytes 4 and 5 cleared, not their old content.
    std::memset(b->bytes + b->size, 0, bytes - b->size);
    b->size = bytes;
    return true;
}

}  // namespace vemo::platform
