#pragma once
// Inside the layer: what the class table and the activation of registered servers share.
// Not a public header.

#include "Platform/Com/ClassTable.h"

namespace vemo::platform::com::detail {

// The maker of a class registered in the process, or null.
ClassMaker ProcessClass(REFCLSID clsid);
// HKCR\<progId>\CLSID, or that of the ProgID its CurVer names: S_OK or CO_E_CLASSSTRING.
HRESULT RegisteredProgId(const wchar_t* progId, CLSID* clsid);
// True when HKCR\CLSID\{...} has an InprocServer32 / a LocalServer32 value.
bool HasInprocServer(REFCLSID clsid);
bool HasLocalServer(REFCLSID clsid);
// A new object of a local server's class as a proxy asked for riid (LocalServer.cpp):
// REGDB_E_CLASSNOTREG without a running server or a LocalServer32, CO_E_SERVER_EXEC_FAILURE
// when the program does not start or does not publish the class in time.
HRESULT CreateLocalInstance(REFCLSID clsid, REFIID riid, void** ppv);

}  // namespace vemo::platform::com::detail
