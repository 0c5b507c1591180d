// Global memory blocks and the streams over them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Com/Storage.h"
#include "Platform/Com/Stream.h"
#include "Platform/System/Error.h"

namespace {

// The size is asked first because an empty block locks to null, from which no string may be built.
// The length is passed explicitly, so zero bytes inside the block survive. The lock is given back
// before returning: one left behind would pin the block and make later growing writes through a
// stream fail.
std::string Contents(HGLOBAL h) {
    const SIZE_T n = GlobalSize(h);
    if (n == 0) return {};
    const auto* p = static_cast<const char*>(GlobalLock(h));
    std::string s(p, n);
    GlobalUnlock(h);
    return s;
}

LARGE_INTEGER Offset(LONGLONG v) {
    LARGE_INTEGER li;
    li.QuadPart = v;
    return li;
}

}  // namespace

TEST(GlobalMemoryTest, BlocksLocksAndFree) {
    // GPTR means fixed and zero-filled, which the comparison with sixteen zero bytes relies on.
    HGLOBAL fixed = GlobalAlloc(GPTR, 16);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(GlobalLock(fixed), fixed);  // a fixed block's handle is its address
    EXPECT_EQ(std::string(static_cast<char*>(fixed), 16), std::string(16, '\0'));
    // A fixed block keeps no lock count, so FALSE here is no failure; NO_ERROR tells it apart from
    // a real one.
    EXPECT_FALSE(GlobalUnlock(fixed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));

    HGLOBAL moveable = GlobalAlloc(GHND, 8);
    ASSERT_NE(moveable, nullptr);
    void* p = GlobalLock(moveable);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, moveable);
    EXPECT_EQ(GlobalLock(moveable), p);
    EXPECT_TRUE(GlobalUnlock(moveable));   // one lock left
    EXPECT_FALSE(GlobalUnlock(moveable));  // none left
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    // One unlock too many also returns FALSE, just like the one that dropped the last lock. Only
    // the error code separates the two.
    EXPECT_FALSE(GlobalUnlock(moveable));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalSize(moveable), 8u);

    // A moveable block of size zero has a valid handle but no memory, so its lock gives null
    // although the handle can still be freed.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalLock(empty), nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);

    for (HGLOBAL h : {fixed, moveable, empty}) {
        EXPECT_EQ(GlobalFree(h), nullptr);
        // GlobalFree reports failure by returning the handle it was given and success by returning
        // null, so the second call must hand back h.
        EXPECT_EQ(GlobalFree(h), h);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_EQ(GlobalSize(h), 0u);
    }
}

TEST(GlobalStreamTest, ReadSeekWriteAndOwnership) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 10);
    // The lock taken inside this call is undone on the next line. The count has to be back at zero
    // before the stream can grow the block.
    std::memcpy(GlobalLock(h), "0123456789", 10);
    GlobalUnlock(h);

    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(h, FALSE, &s), S_OK);
    char buf[16] = {};
    ULONG n = 0;
    EXPECT_EQ(s->Read(buf, 4, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "0123");
    EXPECT_EQ(s->Read(buf, 16, &n), S_OK);  // short read at the end
    EXPECT_EQ(std::string(buf, n), "456789");
    // Reading at the end still succeeds, so a caller has to stop on a count of 0 and not on the
    // HRESULT.
    EXPECT_EQ(s->Read(buf, 16, &n), S_OK);
    EXPECT_EQ(n, 0u);

    ULARGE_INTEGER pos{};
    // Ten bytes less three puts the position at 7.
    EXPECT_EQ(s->Seek(Offset(-3), STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 7u);
    // 7 - 8 would land before the start. The refused seek leaves the position at 7, which is why
    // the step of 1 further down arrives at 8.
    EXPECT_EQ(s->Seek(Offset(-8), STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->Seek(Offset(0), 7, &pos), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->Seek(Offset(1), STREAM_SEEK_CUR, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 8u);

    // Writing past the end grows the moveable block, a gap reads as zeros.
    EXPECT_EQ(s->Write("ab", 2, &n), S_OK);
    // Two bytes written at position 8 replace "89" and end exactly at the old size of 10, so this
    // write needs no growth yet.
    EXPECT_EQ(Contents(h), "01234567ab");
    EXPECT_EQ(s->Seek(Offset(12), STREAM_SEEK_SET, nullptr), S_OK);
    // One byte at position 12 makes the block 13 bytes long, and the skipped bytes 10 and 11 are
    // zeros. The expected string needs its explicit length because of them.
    EXPECT_EQ(s->Write("Z", 1, &n), S_OK);
    EXPECT_EQ(Contents(h), std::string("01234567ab\0\0Z", 13));
    // A locked block does not move under its holder.
    void* held = GlobalLock(h);
    // Four bytes at position 13 need a size of 17, which means resizing. The outstanding lock
    // forbids that, and nothing is written, not even in part.
    EXPECT_EQ(s->Write("more", 4, &n), STG_E_MEDIUMFULL);
    EXPECT_EQ(n, 0u);
    // This check takes a second lock, hence the two unlocks after it.
    EXPECT_EQ(GlobalLock(h), held);
    GlobalUnlock(h);
    GlobalUnlock(h);

    HGLOBAL under = nullptr;
    EXPECT_EQ(GetHGlobalFromStream(s, &under), S_OK);
    EXPECT_EQ(under, h);
    void* same = nullptr;
    EXPECT_EQ(s->QueryInterface(IID_IStream, &same), S_OK);
    EXPECT_EQ(same, s);
    EXPECT_EQ(s->QueryInterface(IID_ISequentialStream, &same), S_OK);
    // Creation gave one reference and the two successful QueryInterface calls one each, so the
    // first of three releases leaves 2.
    EXPECT_EQ(s->Release(), 2u);
    // A refused interface clears the out pointer and adds no reference, so the next release goes
    // on to 1.
    EXPECT_EQ(s->QueryInterface(GUID{1, 2, 3, {4}}, &same), E_NOINTERFACE);
    EXPECT_EQ(same, nullptr);
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_EQ(GlobalSize(h), 13u);  // not owned: still there

    // An owning stream frees its block with its last release.
    ASSERT_EQ(CreateStreamOnHGlobal(h, TRUE, &s), S_OK);
    s->AddRef();
    s->Release();
    EXPECT_EQ(GlobalSize(h), 13u);
    s->Release();
    // The failing free is the proof that the stream had already freed the block.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // A fixed block cannot grow; a stream without a block makes its own.
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 2);
    ASSERT_EQ(CreateStreamOnHGlobal(fixed, TRUE, &s), S_OK);
    // Two bytes fill the fixed block exactly; the third has nowhere to go.
    EXPECT_EQ(s->Write("xy", 2, &n), S_OK);
    EXPECT_EQ(s->Write("z", 1, &n), STG_E_MEDIUMFULL);
    s->Release();
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    EXPECT_EQ(s->Write("grown", 5, &n), S_OK);
    ASSERT_EQ(GetHGlobalFromStream(s, &under), S_OK);
    // The block must be read before the release below, because the stream owns it and frees it
    // then.
    EXPECT_EQ(Contents(under), "grown");
    s->Release();

    EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(0x1234), TRUE, &s), E_INVALIDARG);
    // s still held the address of the released stream, so null here shows that a failed creation
    // clears it.
    EXPECT_EQ(s, nullptr);
}

// The storage in memory: streams made, replaced only when asked, opened at their start with
// what was written, renamed and destroyed; sub-storages beside them; bad names refused.
TEST(MemoryStorageTest, StreamsAndStoragesByName) {
    IStorage* storage = nullptr;
    ASSERT_EQ(vemo::platform::com::CreateMemoryStorage(&storage), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(storage->CreateStream(L"Contents", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
    ULONG n = 0;
    ASSERT_EQ(s->Write("abc", 3, &n), S_OK);
    s->Release();
    // Without STGM_CREATE an existing name is refused, and the stale pointer from the released
    // stream is cleared.
    EXPECT_EQ(storage->CreateStream(L"Contents", STGM_READWRITE, 0, 0, &s), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ, 0, &s), S_OK);
    char buf[8] = {};
    EXPECT_EQ(s->Read(buf, 8, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "abc");
    s->Release();
    ASSERT_EQ(storage->CreateStream(L"Contents", STGM_CREATE | STGM_READWRITE, 0, 0, &s), S_OK);  // replaced, empty
    EXPECT_EQ(s->Read(buf, 8, &n), S_OK);
    EXPECT_EQ(n, 0u);
    s->Release();

    IStorage* inner = nullptr;
    ASSERT_EQ(storage->CreateStorage(L"Inner", STGM_READWRITE, 0, 0, &inner), S_OK);
    // STGM_CREATE replaces a stream of the same name but not a sub-storage.
    EXPECT_EQ(storage->CreateStream(L"Inner", STGM_CREATE, 0, 0, &s), STG_E_ACCESSDENIED);
    // Releasing the sub-storage drops only this reference; the element stays in its parent and can
    // be opened again.
    inner->Release();
    ASSERT_EQ(storage->OpenStorage(L"Inner", nullptr, STGM_READ, nullptr, 0, &inner), S_OK);
    inner->Release();
    // Renaming does not overwrite: the target name is taken, so "Inner" keeps its name for the
    // rename that follows.
    EXPECT_EQ(storage->RenameElement(L"Inner", L"Contents"), STG_E_ACCESSDENIED);
    EXPECT_EQ(storage->RenameElement(L"Inner", L"Other"), S_OK);
    EXPECT_EQ(storage->OpenStorage(L"Inner", nullptr, STGM_READ, nullptr, 0, &inner), STG_E_FILENOTFOUND);
    EXPECT_EQ(storage->DestroyElement(L"Other"), S_OK);
    EXPECT_EQ(storage->DestroyElement(L"Other"), STG_E_FILENOTFOUND);
    EXPECT_EQ(storage->OpenStream(L"Missing", nullptr, STGM_READ, 0, &s), STG_E_FILENOTFOUND);
    // The last name is 32 characters long, one more than the 31 an element name may have.
    for (const wchar_t* bad : {L"", L"a/b", L"a\\b", L"a:b", L"a!b", L"an element name of thirty-two ch"})
        EXPECT_EQ(storage->CreateStream(bad, STGM_CREATE, 0, 0, &s), STG_E_INVALIDNAME) << bad;
    EXPECT_EQ(storage->CreateStream(L"x", STGM_CREATE | STGM_TRANSACTED, 0, 0, &s), STG_E_INVALIDFLAG);
    const CLSID some = {0x70883968, 0x8AF2, 0x4483, {0x9F, 0xDD, 0xFE, 0xF8, 0x20, 0x17, 0x97, 0x22}};
    EXPECT_TRUE(IsEqualGUID(vemo::platform::com::StorageClass(storage), GUID_NULL));
    EXPECT_EQ(storage->SetClass(some), S_OK);
    EXPECT_TRUE(IsEqualGUID(vemo::platform::com::StorageClass(storage), some));
    storage->Release();
}
