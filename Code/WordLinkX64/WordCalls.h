#pragma once
// Calls into the word processor's object model by member name, for the add-in's commands.
// A Value holds one VARIANT result and clears it; Get serves properties and methods alike;
// Put takes its value and clears it.

#include <string>
#include <vector>

#include "Platform/Com/ComPtr.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/System/Error.h"
#include "Platform/Word/Word.h"

namespace wordlink {

struct Value {
    CComVariant v;
    Value() = default;
    Value(const Value&) = delete;
    IDispatch* object() const { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }
    std::wstring text() const { return v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L""; }
    long number() const {
        return v.vt == VT_I4 ? v.lVal : v.vt == VT_I2 ? v.iVal : v.vt == VT_BOOL ? (v.boolVal ? -1 : 0) : 0;
    }
    // Takes the object out (the caller owns the reference).
    IDispatch* release() {
        CComPtr<IDispatch> d = object();
        v.Clear();
        return d.Detach();
    }
};

// A property or method; the arguments are the caller's (they are not cleared).
[[nodiscard]] inline HRESULT Get(IDispatch* object, const wchar_t* name, Value& out, const std::vector<VARIANT>& args = {}) {
    out.v.Clear();
    return object ? vemo::platform::word::InvokeByName(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args.data(),
                                                       args.size(), &out.v)
                  : E_POINTER;
}

[[nodiscard]] inline HRESULT Put(IDispatch* object, const wchar_t* name, VARIANT value) {
    const HRESULT hr =
        object ? vemo::platform::word::InvokeByName(object, name, DISPATCH_PROPERTYPUT, &value, 1, nullptr) : E_POINTER;
    VariantClear(&value);
    return hr;
}

// A variant holding a reference of its own on the object (a Put's value, which Put clears).
inline VARIANT ObjectVariant(IDispatch* object) {
    CComVariant held(object);
    VARIANT v;
    VariantInit(&v);
    held.Detach(&v);
    return v;
}

// Holds one object reference.
struct Object {
    CComPtr<IDispatch> m_sp;
    Object() = default;
    // Takes over the reference it is given.
    explicit Object(IDispatch* owned) { m_sp.Attach(owned); }
    explicit operator bool() const { return m_sp.p != nullptr; }
    IDispatch* get() const { return m_sp; }
};

inline Object Member(IDispatch* object, const wchar_t* name, const std::vector<VARIANT>& args = {}) {
    Value v;
    if (FAILED(Get(object, name, v, args))) return Object();
    return Object(v.release());
}

// A duplicate of the selection's range, selected again after a command so that the cursor
// returns to where the user was (empty without a selection).
inline Object SelectionRangeCopy(IDispatch* application) {
    Object selection = Member(application, L"Selection");
    Object range = Member(selection.get(), L"Range");
    return Member(range.get(), L"Duplicate");
}

// Each field of the document's main text in document order (items 1 to Count): `visit`
// (field, index) returns true to stop.
template <class Visit>
void ForEachField(IDispatch* document, Visit visit) {
    Object fields = Member(document, L"Fields");
    Value count;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(fields.get(), L"Count", count);
    for (long i = 1; i <= count.number(); ++i) {
        Object field = Member(fields.get(), L"Item", {vemo::platform::com::IntVariant(i)});
        if (field && visit(field, i)) return;
    }
}

// The system's text of an error code.
inline std::wstring SystemText(HRESULT hr) {
    wchar_t message[1024] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr), 0, message,
                   1024, nullptr);
    return message;
}

}  // namespace wordlink
