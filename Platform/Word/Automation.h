#pragma once
// The automation base of the object model's objects: a reference count, names answered by
// GetIDsOfNames without regard to case, and Invoke with its arguments read in call order. A
// failing member answers a failing HRESULT and a description (EXCEPINFO when the caller gives
// one, DISP_E_EXCEPTION then; LastFailure() for callers in the process).

#include <atomic>
#include <string>
#include <vector>

#include "Platform/Com/ComPtr.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/DispatchWithoutTypeInfo.h"

namespace vemo::platform::word {

// The arguments of one call, first argument first. An omitted optional argument is missing:
// absent, VT_EMPTY, or VT_ERROR with DISP_E_PARAMNOTFOUND.
class Args {
public:
    Args(DISPPARAMS* params, WORD flags);
    std::size_t Count() const { return m_args.size(); }
    bool Missing(std::size_t i) const;
    VARIANT* At(std::size_t i) const { return i < m_args.size() ? m_args[i] : nullptr; }
    // Each answers false when the argument is missing or of another kind.
    bool Int(std::size_t i, long* out) const;
    bool Double(std::size_t i, double* out) const;
    bool Bool(std::size_t i, bool* out) const;
    bool Text(std::size_t i, std::u16string* out) const;
    IDispatch* Object(std::size_t i) const;
    // The value of a property put (null otherwise).
    VARIANT* Put() const { return m_put; }
    bool PutInt(long* out) const;
    bool PutDouble(double* out) const;
    bool PutText(std::u16string* out) const;
    bool IsPut() const { return m_put != nullptr; }

private:
    std::vector<VARIANT*> m_args;
    VARIANT* m_put = nullptr;
};

struct MemberName {
    const char* name;
    DISPID id;
};

class DispatchObject : public com::DispatchWithoutTypeInfo<> {
public:
    DispatchObject() = default;
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return com::IdsOfNamesIgnoringCase(Names(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override;

protected:
    virtual ~DispatchObject() = default;
    virtual const std::vector<MemberName>& Names() const = 0;
    virtual HRESULT Call(DISPID id, WORD flags, const Args& args, VARIANT* result) = 0;
    virtual HRESULT QueryMore(REFIID, void**) { return E_NOINTERFACE; }

private:
    std::atomic<ULONG> m_refs{1};
};

// Records a failure's description for the current call and answers hr.
HRESULT Fail(HRESULT hr, const std::u16string& description);
HRESULT Fail(HRESULT hr, const char* description);
std::u16string LastFailureText();

// Results.
void SetInt(VARIANT* v, long value);
void SetBool(VARIANT* v, bool value);
void SetFloat(VARIANT* v, double value);
void SetText(VARIANT* v, const std::u16string& text);
// Hands out a reference to the object (AddRef'd); null gives an empty VT_DISPATCH.
void SetObject(VARIANT* v, IDispatch* object);
// Takes a new object's only reference into the result.
void TakeObject(VARIANT* v, DispatchObject* object);
// Holds a new object's only reference (the objects are made with one).
template <class T>
CComPtr<T> Adopt(T* fresh) {
    CComPtr<T> held;
    held.Attach(fresh);
    return held;
}

BSTR MakeBstr(const std::u16string& text);
std::u16string FromBstr(BSTR b);

// Common HRESULTs of the word processor.
constexpr HRESULT kNoDocument = static_cast<HRESULT>(0x800A1098);   // no document is open
constexpr HRESULT kBadValue = static_cast<HRESULT>(0x800A1066);     // value out of range
constexpr HRESULT kNotAvailable = static_cast<HRESULT>(0x800A11FD);  // command not available
constexpr HRESULT kObjectDeleted = static_cast<HRESULT>(0x800A16D2); // the object was deleted

}  // namespace vemo::platform::word
