#pragma once
// Creating objects by class id: CoCreateInstance of the classes the layer's facilities
// register in the process (the shell's file dialogs, the drag-and-drop helper...).

#include "Platform/Com/Unknown.h"

typedef GUID CLSID;
typedef const CLSID& REFCLSID;

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)

#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#endif
#ifndef CO_E_CLASSSTRING
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
#endif
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#endif

// A new object of the class, asked for riid: REGDB_E_CLASSNOTREG for a class nobody
// registered, CLASS_E_NOAGGREGATION with an outer object, E_NOINTERFACE when it lacks riid.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);

// Puts an object into its running state. The classes here are in-process and run once made:
// S_OK for any object, E_INVALIDARG for null.
HRESULT OleRun(IUnknown* object);

// The class of a registered ProgID; CO_E_CLASSSTRING when none is registered.
HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid);

namespace vemo::platform::com {

// Makes a new object of a class (reference count 1), null when out of memory.
using ClassMaker = IUnknown* (*)();
// Registers the class in this process (a later registration of the same id replaces it).
void RegisterClassMaker(REFCLSID clsid, ClassMaker maker);
// Registers a ProgID ("Shell.Explorer") for a class, compared without case.
void RegisterProgId(const wchar_t* progId, REFCLSID clsid);

}  // namespace vemo::platform::com
