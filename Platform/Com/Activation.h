#pragma once
// Inside the layer: what the class table and the activation of registered servers share.
// Not a public header.

#include "Platform/Com/ClassTable.h"

namespace vemo::platform::com::detail {

// The maker of a class registered in the process, or null.
ClassMaker ProcessClass(REFCLSID clsid);
// HKCR\<progId>\CLSID, or that of the ProgID its CurVer names: S_OK or CO_E_CLASSSTRING.
HRESULT RegisteredProgId(const wchar_t* progId, CLSID* clsid);

}  // namespace vemo::platform::com::detail
