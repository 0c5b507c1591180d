#pragma once
// Reference-counted streams over global memory blocks (the image source of GDI+ images, the
// medium of data handed between modules).

#include "Platform/Base/WinTypes.h"
#include "Platform/Com/Unknown.h"
#include "Platform/System/GlobalMemory.h"

#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

extern const IID IID_ISequentialStream;
extern const IID IID_IStream;

struct ISequentialStream : IUnknown {
    // S_OK also when fewer bytes than asked for remain (*pcbRead tells how many were read).
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

struct IStream : ISequentialStream {
    // STG_E_INVALIDFUNCTION for a position before the start or an unknown origin; a position
    // past the end is allowed (a write there fills the gap with zeros).
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    // Sets the size of the stream (and of its block).
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
};
typedef IStream* LPSTREAM;

// A stream over the whole block (its GlobalSize bytes), positioned at 0. hGlobal NULL makes a
// new moveable block of no bytes. With fDeleteOnRelease the stream owns the block and frees
// it with its last Release. Writing past the end grows a moveable block that is not locked;
// a fixed block cannot grow (STG_E_MEDIUMFULL).
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
// The block under a stream made by CreateStreamOnHGlobal.
HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal);
