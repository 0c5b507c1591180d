// Event arguments into the call words of a sink's handler.
#include "Platform/Com/DispEvent.h"

namespace vemo::platform::com::detail {

// Fills one word per described parameter, in the handler's order. Pointers are lent: no reference
// is added and no string copied, so the words are good only while the caller's arguments live.
bool EventWords(const _ATL_FUNC_INFO& info, DISPPARAMS* params, intptr_t* words, UINT* place) {
    if (info.nParams < 0 || info.nParams > _ATL_MAX_VARTYPES || params->cArgs != static_cast<UINT>(info.nParams) ||
        (params->cArgs && !params->rgvarg)) {
        *place = 0;
        return false;
    }
    for (SHORT i = 0; i < info.nParams; ++i) {
        // With three arguments, parameter 0 is read from rgvarg[2]. This index is also what is
        // reported when the argument does not fit.
        const UINT at = params->cArgs - 1 - static_cast<UINT>(i);  // arguments come last first
        VARIANT* arg = &params->rgvarg[at];
        const VARTYPE want = info.pVarTypes[i];
        *place = at;
        if (want & VT_BYREF) {
            // The caller's storage: a reference of that type, or one inside a VARIANT reference.
            while (arg->vt == (VT_BYREF | VT_VARIANT) && want != (VT_BYREF | VT_VARIANT)) arg = arg->pvarVal;
            // The types must match exactly, since the handler writes through this pointer. A
            // handler wanting a VARIANT reference gets the argument's own VARIANT when the
            // argument is not already such a reference.
            if (arg->vt == want) words[i] = reinterpret_cast<intptr_t>(arg->byref);
            else if (want == (VT_BYREF | VT_VARIANT)) words[i] = reinterpret_cast<intptr_t>(arg);
            else return false;
            continue;
        }
        while (arg->vt == (VT_BYREF | VT_VARIANT)) arg = arg->pvarVal;
        LONG n = 0;
        switch (want) {
            case VT_DISPATCH:
            case VT_UNKNOWN:
                // An empty or null argument passes as a null interface pointer.
                if (arg->vt == VT_DISPATCH || arg->vt == VT_UNKNOWN) words[i] = reinterpret_cast<intptr_t>(arg->punkVal);
                else if (arg->vt == VT_EMPTY || arg->vt == VT_NULL) words[i] = 0;
                else return false;
                break;
            case VT_BSTR:
                if (arg->vt == VT_BSTR) words[i] = reinterpret_cast<intptr_t>(arg->bstrVal);
                else if (arg->vt == (VT_BYREF | VT_BSTR)) words[i] = reinterpret_cast<intptr_t>(*arg->pbstrVal);
                else return false;
                break;
            case VT_BOOL:
                if (!ArgInt(*arg, &n)) return false;
                // ArgInt reports true as 1, but a handler expects VARIANT_TRUE, which is -1.
                words[i] = n ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case VT_I2: case VT_I4: case VT_INT: case VT_UI4: case VT_UINT: case VT_ERROR:
                if (!ArgInt(*arg, &n)) return false;
                words[i] = n;
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace vemo::platform::com::detail
