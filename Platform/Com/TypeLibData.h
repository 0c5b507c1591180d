#pragma once
// The description a type library holds, the module resource it is kept in, and the
// IDL-like text it is written in beside a module's sources.
//
// The resource ("TYPELIB" 1 of a module) is the description in a binary form of ours:
// "VTLB", a version word, then the fields of TypeLibrary as the one walk in TypeLibData.cpp
// writes and reads them (words little-endian, texts as a length and UTF-8 bytes, every length
// checked against what is left), then an FNV-1a checksum of all that. vemo-midl compiles the text into it at build time
// (vemo_add_typelib in Platform/Com/CMakeLists.txt).
//
// The text, a subset of MIDL's:
//   [uuid(LIBID), version(1.0), lcid(1033), helpstring("...")]
//   library NAME {
//       importlib("stdole2.tlb");                      (ignored)
//       [object, uuid(IID), dual, oleautomation, nonextensible, helpstring("...")]
//       interface NAME : IDispatch {
//           [id(51), helpstring("...")] HRESULT Method([in] BSTR a, [out, retval] VARIANT_BOOL* r);
//           [id(2), propget] HRESULT Name([out, retval] BSTR* value);
//       };
//       [uuid(DIID)] dispinterface NAME { properties: methods: [id(1)] void Ev([in] long n); };
//       [uuid(CLSID), control, helpstring("...")]
//       coclass NAME { [default] interface I; [default, source] dispinterface E; };
//   };
// Types: long, int, short, unsigned long, char and unsigned char (narrow texts and bytes behind
// pointers), VARIANT_BOOL, BSTR, VARIANT, double, float, HRESULT,
// void, IDispatch, IUnknown and interface names (pointers to interfaces), with "*" for
// pointers. Line comments ("//") are skipped. Methods are numbered in their vtable order.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Com/Dispatch.h"

namespace vemo::platform::com::tlb {

// A parameter's or a result's type: a VARTYPE (VT_I4, VT_BSTR, VT_DISPATCH ...) and how many
// pointers lead to it (BSTR* is VT_BSTR with 1).
struct Type {
    VARTYPE vt = VT_EMPTY;
    WORD pointers = 0;
    std::wstring name;  // an interface's name (VT_DISPATCH, VT_UNKNOWN)
};

enum ParamFlags : WORD { kIn = 0x1, kOut = 0x2, kRetval = 0x8, kOptional = 0x10 };

struct Param {
    std::wstring name;
    Type type;
    WORD flags = 0;
};

enum InvokeKind : WORD { kMethod = 1, kPropertyGet = 2, kPropertyPut = 4, kPropertyPutRef = 8 };

struct Function {
    std::wstring name;
    DISPID id = 0;
    WORD invokeKind = kMethod;
    std::wstring help;
    Type result;  // HRESULT (VT_ERROR with no pointer) for the methods of an interface
    std::vector<Param> params;
    WORD vtableIndex = 0;  // place after IDispatch's methods
};

enum Kind : WORD { kInterface = 3, kDispatch = 4, kCoclass = 5 };
enum TypeFlags : WORD {
    kCanCreate = 0x2, kControl = 0x20, kDual = 0x40, kNonExtensible = 0x80, kOleAutomation = 0x100,
    kDispatchable = 0x1000,
};
enum ImplFlags : WORD { kImplDefault = 0x1, kImplSource = 0x2 };

struct Implemented {
    std::wstring name;
    WORD flags = 0;
};

struct TypeInfoData {
    Kind kind = kInterface;
    std::wstring name;
    GUID guid{};
    std::wstring help;
    WORD flags = 0;
    std::wstring base;  // the interface it derives from ("IDispatch")
    std::vector<Function> functions;
    std::vector<Implemented> implemented;  // a coclass's interfaces
};

struct TypeLibrary {
    std::wstring name;
    GUID libid{};
    WORD major = 0, minor = 0;
    DWORD lcid = 0;
    std::wstring help;
    WORD flags = 0;
    std::vector<TypeInfoData> types;
};

// The resource form; Read is false for bytes that are not a whole, sound description.
std::vector<unsigned char> Write(const TypeLibrary& lib);
bool Read(const unsigned char* bytes, size_t size, TypeLibrary& lib);

// The IDL-like text; false with the line and the reason in *error ("line 4: ...").
bool ParseIdl(std::wstring_view text, TypeLibrary& lib, std::wstring* error);

}  // namespace vemo::platform::com::tlb
