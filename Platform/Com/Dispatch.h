#pragma once
// Automation: VARIANT values, IDispatch (calls by dispatch id with positional arguments),
// connection points for events (IConnectionPointContainer, IConnectionPoint, AtlAdvise,
// AtlUnadvise) and GUID texts ("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}").
//
// Arguments in DISPPARAMS come last first, as automation passes them: rgvarg[0] is the last
// argument. Out arguments are VT_BYREF variants pointing at the caller's storage. Type
// information is not offered (GetTypeInfoCount answers 0).

#include <map>
#include <string>
#include <vector>

#include "Platform/Com/Bstr.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Unknown.h"

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
#ifndef VARIANT_TRUE
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
#endif
typedef LONG DISPID;
typedef DWORD LCID;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_BSTR = 8, VT_DISPATCH = 9,
    VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18,
    VT_UI4 = 19, VT_INT = 22, VT_UINT = 23, VT_VOID = 24, VT_HRESULT = 25, VT_PTR = 26, VT_USERDEFINED = 29,
    VT_BYREF = 0x4000,
};

struct IDispatch;

typedef struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONG lVal;
        BYTE bVal;
        short iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        unsigned short uiVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        LONG* plVal;
        short* piVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        struct tagVARIANT* pvarVal;
        INT* pintVal;
        void* byref;
    };
} VARIANT, VARIANTARG;

typedef struct tagDISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    HRESULT scode;
} EXCEPINFO;

struct ITypeInfo;

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8
#define DISPID_UNKNOWN (-1)
#define DISPID_PROPERTYPUT (-3)

#ifndef DISP_E_MEMBERNOTFOUND
#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001L)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003L)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004L)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006L)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000EL)
#define DISP_E_BADINDEX ((HRESULT)0x8002000BL)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009L)
#endif
#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#endif
#ifndef CONNECT_E_NOCONNECTION
#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200L)
#define CONNECT_E_ADVISELIMIT ((HRESULT)0x80040201L)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202L)
#endif
#ifndef CO_E_CLASSSTRING
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
#endif

extern const IID IID_IDispatch;
extern const IID IID_IConnectionPointContainer;
extern const IID IID_IConnectionPoint;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
    // Enumeration of the points is not offered.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (its BSTR, its interface reference) and empties it.
HRESULT VariantClear(VARIANTARG* pvarg);
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (either case) to a GUID: CO_E_CLASSSTRING for
// anything else.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);
// The braced upper-case form; the characters written with the terminator (39), 0 when cchMax
// is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// A new random GUID (version 4) from the system's random source: S_OK, E_POINTER without a
// target, E_FAIL when the source cannot be read.
HRESULT CoCreateGuid(GUID* pguid);

// The connection point of `pUnkCP` for `iid`, advised with the sink: S_OK and the cookie.
HRESULT AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, DWORD* pdw);
HRESULT AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw);

namespace vemo::platform::com {

// A variant argument read as a type, following VT_BYREF and VT_VARIANT references; false
// when it holds no such value.
bool ArgInt(const VARIANT& v, LONG* out);
bool ArgDouble(const VARIANT& v, double* out);
bool ArgText(const VARIANT& v, std::wstring* out);
// Stores into an out argument (VT_BYREF of an integer, a float, a double or a variant).
bool SetOutInt(VARIANT& v, LONG value);
// The object of a VT_DISPATCH argument (not AddRef'd), or null.
IDispatch* ArgObject(const VARIANT& v);
// Stores the object into an out argument (VT_BYREF of VT_DISPATCH or of a variant), adding a
// reference that the caller then owns.
bool SetOutObject(VARIANT& v, IDispatch* object);
// Reads a property of an object by dispatch id; false when the object refuses.
bool GetProperty(IDispatch* object, DISPID id, VARIANT* value);

// Arguments made: VT_I4, VT_R4, VT_BSTR (a new string the variant owns: VariantClear frees it),
// VT_DISPATCH (the object lent, no reference added: never VariantClear it) and
// VT_BYREF | VT_I4 (an out argument into *target).
VARIANT IntVariant(LONG value);
VARIANT FloatVariant(float value);
VARIANT TextVariant(const std::wstring& text);
VARIANT LentObjectVariant(IDispatch* object);
VARIANT OutIntVariant(LONG* target);

// The connection point of one event interface inside an object: sinks are advised by their
// IDispatch and called by dispatch id. Its reference count is its owner's; the sinks are let
// go by DropAll and by the destructor.
class ConnectionPoint : public IConnectionPoint {
public:
    ConnectionPoint(IUnknown* owner, IConnectionPointContainer* container, const IID& iid)
        : m_owner(owner), m_container(container), m_iid(iid) {}
    ~ConnectionPoint() { DropAll(); }
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return m_owner->AddRef(); }
    ULONG Release() override { return m_owner->Release(); }
    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;

    // Calls every sink (a sink may unadvise meanwhile) with the arguments in call order; the
    // last sink's answer in *result. The arguments' own values are the caller's.
    void Fire(DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr);
    void DropAll();

private:
    IUnknown* m_owner;
    IConnectionPointContainer* m_container;
    IID m_iid;
    std::map<DWORD, IDispatch*> m_sinks;
    DWORD m_next = 0;
};

// The sink of one event interface, living as long as its owner (it counts no references): it
// answers IUnknown, IDispatch and that interface, and hands each call to OnEvent.
class EventSink : public IDispatch {
public:
    explicit EventSink(const IID& events) : m_events(events) {}
    virtual ~EventSink() = default;
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) final {
        return OnEvent(id, params, result);
    }

protected:
    virtual HRESULT OnEvent(DISPID id, DISPPARAMS* params, VARIANT* result) = 0;

private:
    IID m_events;
};

}  // namespace vemo::platform::com
