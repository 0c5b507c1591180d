// Structured storage in memory.
#include "Platform/Com/Storage.h"

#include <atomic>
#include <map>
#include <string>

#include "Platform/Com/Dispatch.h"

// Keeps a tree of named streams and nested storages in process memory, behind IStorage. Each
// storage holds one map of streams and one of child storages, and a name is in at most one of
// them, because creating and renaming look in both. A map entry owns one reference and each
// pointer handed out adds another, so an element that is destroyed or replaced lives on while a
// caller still holds it. Only the reference count is atomic; the maps have no lock.
const IID IID_IStorage = {0x0000000b, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersist = {0x0000010c, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IPersistStorage = {0x0000010A, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// Element names are at most 31 characters and hold none of the characters a name may not.
bool ValidName(LPCOLESTR name) {
    // The methods below turn the name into a std::wstring key for the map lookup, which a null
    // pointer would break, so they call this first.
    if (!name || !*name) return false;
    std::size_t n = 0;
    for (const wchar_t* p = name; *p; ++p, ++n)
        if (*p == L'\\' || *p == L'/' || *p == L':' || *p == L'!') return false;
    // A name of 31 characters passes, one of 32 fails.
    return n <= 31;
}

class MemoryStorage final : public IStorage {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStorage)) {
            AddRef();
            *ppv = static_cast<IStorage*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because the object may be gone by the return.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!ValidName(name)) return STG_E_INVALIDNAME;
        if (mode & STGM_TRANSACTED) return STG_E_INVALIDFLAG;
        // A name held by a storage is refused even with STGM_CREATE, which replaces only an
        // element of the same kind.
        if (m_storages.count(name)) return STG_E_ACCESSDENIED;
        auto it = m_streams.find(name);
        if (it != m_streams.end() && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        IStream* stream = nullptr;
        // With a null handle and TRUE the stream allocates its own memory and frees it on its last
        // Release.
        const HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        if (FAILED(hr)) return hr;
        // The reference from creation passes to the map, and the AddRef below makes the caller's:
        // a new stream leaves here with a count of 2.
        if (it != m_streams.end()) it->second->Release(), it->second = stream;
        else m_streams[name] = stream;
        stream->AddRef();
        *out = stream;
        return S_OK;
    }
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!ValidName(name)) return STG_E_INVALIDNAME;
        auto it = m_streams.find(name);
        if (it == m_streams.end()) return STG_E_FILENOTFOUND;
        LARGE_INTEGER start{};
        // Every open hands out the one stored stream, whose position stays where its last user
        // left it; the rewind makes reading start at byte 0.
        it->second->Seek(start, STREAM_SEEK_SET, nullptr);
        it->second->AddRef();
        *out = it->second;
        return S_OK;
    }
    HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStorage** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!ValidName(name)) return STG_E_INVALIDNAME;
        if (m_streams.count(name)) return STG_E_ACCESSDENIED;
        auto it = m_storages.find(name);
        if (it != m_storages.end() && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        auto* storage = new MemoryStorage;
        // The replacement starts empty; the old storage keeps its contents for whoever still holds
        // it.
        if (it != m_storages.end()) it->second->Release(), it->second = storage;
        else m_storages[name] = storage;
        storage->AddRef();
        *out = storage;
        return S_OK;
    }
    HRESULT OpenStorage(LPCOLESTR name, IStorage*, DWORD, void*, DWORD, IStorage** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!ValidName(name)) return STG_E_INVALIDNAME;
        auto it = m_storages.find(name);
        if (it == m_storages.end()) return STG_E_FILENOTFOUND;
        // The caller gets the live child, not a copy, so changes made through it show in every
        // other pointer to it.
        it->second->AddRef();
        *out = it->second;
        return S_OK;
    }
    // Changes reach the maps as they are made, so nothing is left to write.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT DestroyElement(LPCOLESTR name) override {
        if (!ValidName(name)) return STG_E_INVALIDNAME;
        if (auto it = m_streams.find(name); it != m_streams.end()) {
            it->second->Release();
            m_streams.erase(it);
            return S_OK;
        }
        if (auto it = m_storages.find(name); it != m_storages.end()) {
            it->second->Release();
            m_storages.erase(it);
            return S_OK;
        }
        return STG_E_FILENOTFOUND;
    }
    HRESULT RenameElement(LPCOLESTR from, LPCOLESTR to) override {
        if (!ValidName(from) || !ValidName(to)) return STG_E_INVALIDNAME;
        // Checked before the source is looked up: renaming an element to its own name, or a
        // missing one to a taken name, gives STG_E_ACCESSDENIED.
        if (m_streams.count(to) || m_storages.count(to)) return STG_E_ACCESSDENIED;
        if (auto it = m_streams.find(from); it != m_streams.end()) {
            // The map's reference moves with the pointer, so the count stays as it is. Inserting
            // into a std::map leaves the iterator valid for the erase.
            m_streams[to] = it->second;
            m_streams.erase(it);
            return S_OK;
        }
        if (auto it = m_storages.find(from); it != m_storages.end()) {
            m_storages[to] = it->second;
            m_storages.erase(it);
            return S_OK;
        }
        return STG_E_FILENOTFOUND;
    }
    HRESULT SetClass(REFCLSID clsid) override {
        m_class = clsid;
        return S_OK;
    }
    CLSID Class() const { return m_class; }

private:
    // Private, so that an object ends only through Release.
    ~MemoryStorage() {
        for (auto& [name, s] : m_streams) s->Release();
        for (auto& [name, s] : m_storages) s->Release();
    }
    std::atomic<ULONG> m_refs{1};
    std::map<std::wstring, IStream*> m_streams;
    std::map<std::wstring, MemoryStorage*> m_storages;
    CLSID m_class = GUID_NULL;
};


}  // namespace

namespace vemo::platform::com {

HRESULT CreateMemoryStorage(IStorage** ppstg) {
    if (!ppstg) return STG_E_INVALIDPOINTER;
    *ppstg = new MemoryStorage;
    // The caller owns the count of 1 the object starts with.
    return S_OK;
}

// GUID_NULL stands for a null pointer, a storage of another implementation, and one whose class
// was never set.
CLSID StorageClass(IStorage* storage) {
    auto* memory = dynamic_cast<MemoryStorage*>(storage);
    return memory ? memory->Class() : GUID_NULL;
}

}  // namespace vemo::platform::com
