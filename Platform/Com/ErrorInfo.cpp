// Error objects and the thread's slot for one.
#include "Platform/Com/ErrorInfo.h"

#include <atomic>
#include <string>

#include "Platform/Com/Counted.h"

// {1CF2B120-547D-101B-8E65-08002B2BD119}
const IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// {22F03340-547D-101B-8E65-08002B2BD119}
const IID IID_ICreateErrorInfo = {0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// {DF0B3D60-548F-101B-8E65-08002B2BD119}
const IID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

namespace {

// Returns a new BSTR that the receiver must free; an empty string gives an empty BSTR.
BSTR Copy(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

class ErrorObject final : public vemo::platform::com::detail::Counted<IErrorInfo, ICreateErrorInfo> {
public:
    const IID& FirstIid() const override { return IID_IErrorInfo; }
    // The cast must happen before the result becomes a void*: ICreateErrorInfo is the second base,
    // so its pointer can differ from the object's own address.
    void* Other(REFIID riid) override {
        return IsEqualIID(riid, IID_ICreateErrorInfo) ? static_cast<ICreateErrorInfo*>(this) : nullptr;
    }

    // The comma expression stores the value first and then yields S_OK; a null target is refused
    // before anything is written.
    HRESULT GetGUID(GUID* g) override { return g ? (*g = m_guid, S_OK) : E_INVALIDARG; }
    HRESULT GetSource(BSTR* s) override { return s ? (*s = Copy(m_source), S_OK) : E_INVALIDARG; }
    HRESULT GetDescription(BSTR* s) override { return s ? (*s = Copy(m_description), S_OK) : E_INVALIDARG; }
    HRESULT GetHelpFile(BSTR* s) override { return s ? (*s = Copy(m_helpFile), S_OK) : E_INVALIDARG; }
    HRESULT GetHelpContext(DWORD* c) override { return c ? (*c = m_helpContext, S_OK) : E_INVALIDARG; }

    HRESULT SetGUID(REFGUID g) override { return m_guid = g, S_OK; }
    // A null text is stored as empty, because a std::wstring cannot be assigned from a null
    // pointer.
    HRESULT SetSource(LPOLESTR s) override { return m_source = s ? s : L"", S_OK; }
    HRESULT SetDescription(LPOLESTR s) override { return m_description = s ? s : L"", S_OK; }
    HRESULT SetHelpFile(LPOLESTR s) override { return m_helpFile = s ? s : L"", S_OK; }
    HRESULT SetHelpContext(DWORD c) override { return m_helpContext = c, S_OK; }

private:
    ~ErrorObject() override = default;
    GUID m_guid = GUID_NULL;
    std::wstring m_source, m_description, m_helpFile;
    DWORD m_helpContext = 0;
};

// The thread's object; released when the thread ends.
struct Slot {
    // Owns one reference while it is not null.
    IErrorInfo* info = nullptr;
    ~Slot() {
        if (info) info->Release();
    }
};
thread_local Slot t_slot;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_POINTER;
    *pperrinfo = new (std::nothrow) ErrorObject;
    return *pperrinfo ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved) return E_INVALIDARG;
    // The new reference is taken before the old one is released, so setting the object already in
    // the slot is harmless: its count goes 1, 2, 1 and never reaches 0.
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* old = t_slot.info;
    // The slot is updated before the old object is released, so code run by that release never
    // finds the outgoing pointer here.
    t_slot.info = perrinfo;
    if (old) old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = nullptr;
    if (dwReserved) return E_INVALIDARG;
    *pperrinfo = t_slot.info;
    // The slot's reference moves to the caller without an AddRef; clearing the slot keeps the
    // thread's end from releasing it a second time.
    t_slot.info = nullptr;
    // S_FALSE passes a FAILED test, so callers must compare with S_OK or check the pointer.
    return *pperrinfo ? S_OK : S_FALSE;
}

namespace vemo::platform::com {

// When making the object fails, the thread keeps the error object it had.
HRESULT SetThreadError(const wchar_t* description, const wchar_t* source, REFGUID iid) {
    ICreateErrorInfo* create = nullptr;
    HRESULT hr = CreateErrorInfo(&create);
    if (FAILED(hr)) return hr;
    create->SetGUID(iid);
    create->SetDescription(const_cast<LPOLESTR>(description ? description : L""));
    create->SetSource(const_cast<LPOLESTR>(source ? source : L""));
    IErrorInfo* info = nullptr;
    // The count goes to 2 here, 1 after create is released, 2 once the slot holds it, and 1 after
    // the final release, which leaves the thread as sole owner.
    hr = create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    create->Release();
    if (FAILED(hr)) return hr;
    SetErrorInfo(0, info);
    info->Release();
    return S_OK;
}

}  // namespace vemo::platform::com

