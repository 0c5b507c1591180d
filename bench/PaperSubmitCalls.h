#pragma once
// Calls of the submission service's object through its dispatch interface, as the programs
// that ask it for windows make them.
#include <string>
#include <vector>

#include "Platform/Com/Dispatch.h"

namespace bench {

// IPaperSubmitObj::ShowWindow (dispid 3) of the entries, modeless; its result.
inline HRESULT ShowWindowModeless(IDispatch* service, const std::wstring& entries) {
    VARIANT_BOOL exists = VARIANT_FALSE;
    std::vector<VARIANT> args(3);
    args[2] = vemo::platform::com::TextVariant(entries);
    args[1].vt = VT_BOOL;
    args[1].boolVal = VARIANT_FALSE;
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &exists;
    DISPPARAMS params{args.data(), nullptr, 3, 0};
    const HRESULT hr = service->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    VariantClear(&args[2]);
    return hr;
}

}  // namespace bench
