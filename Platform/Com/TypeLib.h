#pragma once
// Type libraries: the description of a server's interfaces and classes, kept in its module
// as resource "TYPELIB" 1 (TypeLibData.h), loaded by path or through its registration, and
// the type information that answers IDispatch from it: names to dispatch ids without case,
// and Invoke, which calls the method in its vtable slot with the arguments coerced to the
// described types.
//
// Invoke takes the arguments last first (DISPPARAMS). It coerces integers (VT_I2, VT_I4,
// VT_UI4, VT_BOOL, VT_UI1, VT_R8 of a whole value, a BSTR of digits) to each other, anything to
// a BSTR text, VT_DISPATCH/VT_UNKNOWN (or VT_EMPTY/VT_NULL, as null) to interface pointers,
// and passes out parameters as the VT_BYREF arguments of their type (or a VT_BYREF VARIANT
// holding one); a retval parameter comes back in *pVarResult. Errors: DISP_E_MEMBERNOTFOUND
// (no such id for that kind of call), DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH with the
// argument's place in rgvarg in *puArgErr, DISP_E_NONAMEDARGS, and DISP_E_EXCEPTION with
// EXCEPINFO filled from the thread's error object when the method failed having set one
// (the object is set on the thread again for callers that read it there).
//
// A method is called as the vtable of this build lays it out: IUnknown's three methods and its
// virtual destructor's two entries, IDispatch's four, then the interface's methods in the order
// of the description (kDispatchSlots). Parameters are passed as the integer registers and
// stack words of the ABI; floating-point parameters are not called (DISP_E_TYPEMISMATCH).

#include <mutex>

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/ErrorInfo.h"

typedef LONG MEMBERID;
typedef short SHORT;
typedef unsigned short USHORT;
typedef DWORD HREFTYPE;
typedef LONG SCODE;

#ifndef TYPE_E_ELEMENTNOTFOUND
#define TYPE_E_ELEMENTNOTFOUND ((HRESULT)0x8002802BL)
#define TYPE_E_LIBNOTREGISTERED ((HRESULT)0x8002801DL)
#define TYPE_E_CANTLOADLIBRARY ((HRESULT)0x80029C4AL)
#define TYPE_E_INVDATAREAD ((HRESULT)0x80028018L)
#define TYPE_E_REGISTRYACCESS ((HRESULT)0x8002801CL)
#endif
#ifndef DISP_E_NONAMEDARGS
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007L)
#endif
#define MEMBERID_NIL DISPID_UNKNOWN

typedef enum tagTYPEKIND {
    TKIND_ENUM, TKIND_RECORD, TKIND_MODULE, TKIND_INTERFACE, TKIND_DISPATCH, TKIND_COCLASS, TKIND_ALIAS, TKIND_UNION,
    TKIND_MAX
} TYPEKIND;
typedef enum tagSYSKIND { SYS_WIN16, SYS_WIN32, SYS_MAC, SYS_WIN64 } SYSKIND;
typedef enum tagFUNCKIND { FUNC_VIRTUAL, FUNC_PUREVIRTUAL, FUNC_NONVIRTUAL, FUNC_STATIC, FUNC_DISPATCH } FUNCKIND;
typedef enum tagINVOKEKIND {
    INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8
} INVOKEKIND;
typedef enum tagCALLCONV { CC_FASTCALL, CC_CDECL, CC_MSCPASCAL, CC_PASCAL = CC_MSCPASCAL, CC_MACPASCAL, CC_STDCALL } CALLCONV;

#define TYPEFLAG_FAPPOBJECT 0x1
#define TYPEFLAG_FCANCREATE 0x2
#define TYPEFLAG_FCONTROL 0x20
#define TYPEFLAG_FDUAL 0x40
#define TYPEFLAG_FNONEXTENSIBLE 0x80
#define TYPEFLAG_FOLEAUTOMATION 0x100
#define TYPEFLAG_FDISPATCHABLE 0x1000
#define IMPLTYPEFLAG_FDEFAULT 0x1
#define IMPLTYPEFLAG_FSOURCE 0x2
#define PARAMFLAG_NONE 0x0
#define PARAMFLAG_FIN 0x1
#define PARAMFLAG_FOUT 0x2
#define PARAMFLAG_FLCID 0x4
#define PARAMFLAG_FRETVAL 0x8
#define PARAMFLAG_FOPT 0x10

// VT_PTR: lptdesc is the pointed-to type; VT_USERDEFINED: hreftype names a type of the library.
typedef struct tagTYPEDESC {
    union {
        struct tagTYPEDESC* lptdesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
} TYPEDESC;
typedef struct tagPARAMDESC {
    void* pparamdescex;
    USHORT wParamFlags;
} PARAMDESC;
typedef struct tagELEMDESC {
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
} ELEMDESC;

typedef struct tagFUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;  // the method's byte offset in the vtable
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
} FUNCDESC;

typedef struct tagTYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
} TYPEATTR;

typedef struct tagTLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
} TLIBATTR;

extern const IID IID_ITypeInfo;
extern const IID IID_ITypeLib;

struct ITypeLib;

struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
    // The member's name, then its parameters' names.
    virtual HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) = 0;
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
    virtual HRESULT Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                           EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    // MEMBERID_NIL: the type's own name and help string. Any pointer may be null.
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
};

struct ITypeLib : IUnknown {
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    // index -1: the library's own name and help string.
    virtual HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;
};

// The type library of a module file ("path", or "path\N" for resource TYPELIB N):
// TYPE_E_CANTLOADLIBRARY when the file or its resource is missing, TYPE_E_INVDATAREAD when the
// resource is damaged.
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
// Through HKCR\TypeLib\{LIBID}\<major>.<minor>\<lcid>\win64 (the same major version and the
// highest minor one from the one asked; the locale, else 0): TYPE_E_LIBNOTREGISTERED when no
// registration names an existing file.
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
// HKCR\TypeLib\{LIBID}\<major>.<minor> (the library's help string) with FLAGS, HELPDIR and
// <lcid>\win64 = szFullPath; HKCR\Interface\{IID} (its name) with ProxyStubClsid32 and TypeLib
// (LIBID, Version) for each dual, automation or dispatch interface.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// Removes what RegisterTypeLib wrote for that version and locale (the interfaces those of the
// registered file; keys that still hold other versions stay).
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);
// The same below HKEY_CURRENT_USER\Software\Classes (per-user registration).
HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, LPOLESTR szFullPath, LPOLESTR szHelpDir);
HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);

namespace vemo::platform::com {

// The vtable entries before an IDispatch-derived interface's own methods.
inline constexpr int kUnknownSlots = 5;
inline constexpr int kDispatchSlots = 9;

// Calls entry `slot` of the object's vtable with up to kMaxCallArgs integer-sized arguments;
// the value the function leaves in the integer result register.
inline constexpr int kMaxCallArgs = 12;
intptr_t CallVtableSlot(void* object, int slot, const intptr_t* args, int count);
// Calls a function whose first parameter is `self` (a member function of a sink).
intptr_t CallFunction(void* function, void* self, const intptr_t* args, int count);

}  // namespace vemo::platform::com

// The type information of one interface of a registered library, loaded on its first use and
// kept (the class library's holder behind IDispatchImpl).
class CComTypeInfoHolder {
public:
    CComTypeInfoHolder(const GUID* pguid, const GUID* plibid, WORD wMajor, WORD wMinor)
        : m_pguid(pguid), m_plibid(plibid), m_wMajor(wMajor), m_wMinor(wMinor) {}
    ~CComTypeInfoHolder() {
        if (m_pInfo) m_pInfo->Release();
    }
    CComTypeInfoHolder(const CComTypeInfoHolder&) = delete;
    CComTypeInfoHolder& operator=(const CComTypeInfoHolder&) = delete;

    HRESULT GetTI(LCID lcid, ITypeInfo** ppInfo);
    HRESULT GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) {
        if (!pptinfo) return E_POINTER;
        *pptinfo = nullptr;
        if (itinfo != 0) return DISP_E_BADINDEX;
        return GetTI(lcid, pptinfo);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid);
    HRESULT Invoke(IDispatch* p, DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr);

private:
    HRESULT Load(LCID lcid);
    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor, m_wMinor;
    std::mutex m_lock;
    ITypeInfo* m_pInfo = nullptr;
};

// IDispatch of a dual interface T answered from the registered type library's description
// of *piid (library *plibid, version wMajor.wMinor).
template <class T, const IID* piid, const GUID* plibid, WORD wMajor = 1, WORD wMinor = 0,
          class tihclass = CComTypeInfoHolder>
class IDispatchImpl : public T {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override {
        return _tih.GetTypeInfo(itinfo, lcid, pptinfo);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override {
        return _tih.GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
    }
    HRESULT Invoke(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
        return _tih.Invoke(static_cast<IDispatch*>(static_cast<T*>(this)), dispidMember, riid, lcid, wFlags,
                           pdispparams, pvarResult, pexcepinfo, puArgErr);
    }

protected:
    inline static tihclass _tih{piid, plibid, wMajor, wMinor};
};
