#pragma once
// CDispatchDriver: one word-processor object driven by fixed DISPIDs through IDispatch::Invoke
// (the worker never looks a name up). Arguments go by reference (VT_BYREF | VT_VARIANT), an
// omitted one as VT_ERROR DISP_E_PARAMNOTFOUND. The driver holds one reference and releases it
// when it goes; a failing call answers its HRESULT and keeps the failure's text (the EXCEPINFO
// description, else the HRESULT's message) for the caller's message.

#include <initializer_list>
#include <string>

#include "Platform/Com/Dispatch.h"

namespace proposalsmith {

// An omitted optional argument.
VARIANT Omitted();

class CDispatchDriver {
public:
    CDispatchDriver() = default;
    explicit CDispatchDriver(IDispatch* object, bool addRef = true);
    ~CDispatchDriver();
    CDispatchDriver(CDispatchDriver&& other) noexcept;
    CDispatchDriver& operator=(CDispatchDriver&& other) noexcept;
    CDispatchDriver(const CDispatchDriver&) = delete;
    CDispatchDriver& operator=(const CDispatchDriver&) = delete;

    // Takes the object's IDispatch (any interface of it), releasing what was held.
    bool Attach(IUnknown* object);
    void Release();
    IDispatch* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // One call: flags DISPATCH_METHOD or DISPATCH_PROPERTYGET; arguments first to last.
    [[nodiscard]] HRESULT Invoke(DISPID id, WORD flags, std::initializer_list<VARIANT*> args, VARIANT* result);
    // A property put (the value as the one named argument DISPID_PROPERTYPUT).
    [[nodiscard]] HRESULT Put(DISPID id, const VARIANT& value);
    // A property that is an object (empty driver and a failing HRESULT when it is none).
    [[nodiscard]] HRESULT GetChild(DISPID id, CDispatchDriver* out, std::initializer_list<VARIANT*> args = {});
    const std::wstring& FailureText() const { return m_failure; }

private:
    // A call's HRESULT (the exception's own code) with its failure text kept; frees excep's texts.
    HRESULT Outcome(HRESULT hr, EXCEPINFO& excep);

    IDispatch* m_object = nullptr;
    std::wstring m_failure;
};

}  // namespace proposalsmith
