// Streams over global memory blocks.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include "Platform/Com/Stream.h"

// Reads and writes the bytes of a global memory block through the IStream interface.
// CreateStreamOnHGlobal takes the caller's block or allocates an empty one and wraps it in a
// GlobalStream, whose one position is shared by Read, Write and Seek. The block's own size serves
// as the stream's size, so no separate length is kept that could drift from it.
// GetHGlobalFromStream goes the other way, from the stream back to its block.
const IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
const IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

class GlobalStream final : public IStream {
public:
    GlobalStream(HGLOBAL block, bool deleteOnRelease) : m_block(block), m_deleteOnRelease(deleteOnRelease) {}

    HGLOBAL Block() const { return m_block; }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream) ||
            IsEqualIID(riid, IID_IStream)) {
            AddRef();
            *ppvObject = static_cast<IStream*>(this);
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }

    ULONG AddRef() override { return ++m_refs; }

    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        const ULONGLONG size = GlobalSize(m_block);
        ULONG n = 0;
        // With 10 bytes in the block and the position at 8, a request for 5 gives n = 2. A
        // position at or past the end gives 0, and the test keeps size - m_pos from wrapping.
        if (m_pos < size) n = static_cast<ULONG>(std::min<ULONGLONG>(cb, size - m_pos));
        if (n) {
            auto* bytes = static_cast<const unsigned char*>(GlobalLock(m_block));
            if (!bytes) return E_FAIL;
            std::memcpy(pv, bytes + m_pos, n);
            GlobalUnlock(m_block);
            m_pos += n;
        }
        if (pcbRead) *pcbRead = n;
        return S_OK;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        if (!cb) return S_OK;
        // Seek keeps the position within a signed 64-bit range, so adding a 32-bit count cannot
        // wrap.
        const ULONGLONG end = m_pos + cb;
        if (end > std::numeric_limits<SIZE_T>::max()) return STG_E_MEDIUMFULL;
        // The resize comes before the lock, as a locked block does not grow and a resize may move
        // the bytes.
        if (end > GlobalSize(m_block) && !vemo::platform::ResizeGlobalBlock(m_block, end)) {
            return STG_E_MEDIUMFULL;
        }
        auto* bytes = static_cast<unsigned char*>(GlobalLock(m_block));
        if (!bytes) return E_FAIL;
        std::memcpy(bytes + m_pos, pv, cb);
        GlobalUnlock(m_block);
        m_pos = end;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
        LONGLONG base = 0;
        switch (dwOrigin) {
            case STREAM_SEEK_SET: base = 0; break;
            case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_pos); break;
            case STREAM_SEEK_END: base = static_cast<LONGLONG>(GlobalSize(m_block)); break;
            default: return STG_E_INVALIDFUNCTION;
        }
        LONGLONG target = 0;
        // The overflow check covers a move such as INT64_MAX from a position above 0; m_pos
        // changes only once the target is known to be valid.
        if (__builtin_add_overflow(base, dlibMove.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
        m_pos = static_cast<ULONGLONG>(target);
        if (plibNewPosition) plibNewPosition->QuadPart = m_pos;
        return S_OK;
    }

    // The position stays where it was, even when the stream shrinks below it; Read then returns 0
    // bytes.
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override {
        if (libNewSize.QuadPart > std::numeric_limits<SIZE_T>::max() ||
            !vemo::platform::ResizeGlobalBlock(m_block, static_cast<SIZE_T>(libNewSize.QuadPart))) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

private:
    // Private, so that Release is the way to destroy a stream.
    ~GlobalStream() override {
        if (m_deleteOnRelease) GlobalFree(m_block);
    }

    std::atomic<ULONG> m_refs{1};
    HGLOBAL m_block;
    bool m_deleteOnRelease;
    ULONGLONG m_pos = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    if (!hGlobal) {
        hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!hGlobal) return E_OUTOFMEMORY;
    } else if (!vemo::platform::IsGlobalBlock(hGlobal)) {
        return E_INVALIDARG;
    }
    auto* stream = new (std::nothrow) GlobalStream(hGlobal, fDeleteOnRelease != FALSE);
    if (!stream) return E_OUTOFMEMORY;
    *ppstm = stream;
    return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal) {
    if (!phglobal) return E_INVALIDARG;
    // Null or another implementation of IStream gives a null cast and so E_INVALIDARG.
    auto* stream = dynamic_cast<GlobalStream*>(pstm);
    if (!stream) return E_INVALIDARG;
    *phglobal = stream->Block();
    return S_OK;
}
