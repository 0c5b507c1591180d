#pragma once
// Creating objects by class id: the classes the layer's facilities register in the process
// (the shell's file dialogs, the drag-and-drop helper...) and, after them, the in-process
// servers registered under HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32, then (with
// CLSCTX_LOCAL_SERVER, when the context has no in-process server of the class) local servers:
// the class object of a running server of this VEMO_ROOT, else the program registered under
// LocalServer32 started with "-Embedding" (LocalServer.cpp, Remoting.h). Their objects are
// IDispatch proxies; CO_E_SERVER_EXEC_FAILURE when the program does not publish the class
// within 30 s or ends first.
//
// A registered server is a shared library exporting DllGetClassObject and DllCanUnloadNow;
// its path is loaded only when it names an existing file. Once loaded it stays loaded until
// CoFreeUnusedLibraries finds DllCanUnloadNow answering S_OK.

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
// registered, CLASS_E_NOAGGREGATION with an outer object (a registered server's factory
// decides), E_NOINTERFACE when it lacks riid.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// The class object (class factory) of a class of the process or of a registered in-process
// server: REGDB_E_CLASSNOTREG when neither has it (or the context has no CLSCTX_INPROC_SERVER),
// CO_E_DLLNOTFOUND when the registered library is not an existing file, CO_E_ERRORINDLL when
// it cannot be loaded or exports no DllGetClassObject; else what DllGetClassObject answers.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
// Unloads the in-process servers whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
#ifndef CO_E_DLLNOTFOUND
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8L)
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9L)
#endif

// Puts an object into its running state. The classes here are in-process and run once made:
// S_OK for any object, E_INVALIDARG for null.
HRESULT OleRun(IUnknown* object);

// The class of a ProgID registered in the process, else of HKCR\<ProgID>\CLSID (or of the
// ProgID its CurVer names); CO_E_CLASSSTRING when none is registered.
HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid);
// HKCR\CLSID\{...}\ProgID, in a block of CoTaskMemAlloc: REGDB_E_CLASSNOTREG without one.
HRESULT ProgIDFromCLSID(REFCLSID clsid, wchar_t** progId);

namespace vemo::platform::com {

// Makes a new object of a class (reference count 1), null when out of memory.
using ClassMaker = IUnknown* (*)();
// Registers the class in this process (a later registration of the same id replaces it).
void RegisterClassMaker(REFCLSID clsid, ClassMaker maker);
// Registers a ProgID ("Shell.Explorer") for a class, compared without case.
void RegisterProgId(const wchar_t* progId, REFCLSID clsid);

}  // namespace vemo::platform::com
