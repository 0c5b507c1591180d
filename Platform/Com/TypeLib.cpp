// Type libraries and type information over the description of TypeLibData.h.
#include "Platform/Com/TypeLib.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cwctype>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Com/Counted.h"
#include "Platform/Com/TypeLibData.h"
#include "Platform/System/Path.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Resource.h"

// {00020401-0000-0000-C000-000000000046}
const IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00020402-0000-0000-C000-000000000046}
const IID IID_ITypeLib = {0x00020402, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace tlb = vemo::platform::com::tlb;

namespace vemo::platform::com {

// The first word of a COM object is the address of its table of function pointers, and `slot`
// counts entries from the start of that table, inherited ones included. The object goes along as
// the hidden first argument. Neither the object nor the slot is checked here.
intptr_t CallVtableSlot(void* object, int slot, const intptr_t* args, int count) {
    void** table = *static_cast<void***>(object);
    return CallFunction(table[slot], object, args, count);
}

intptr_t CallFunction(void* function, void* self, const intptr_t* args, int count) {
    // Every argument is one integer register or stack word; the caller clears the stack, so
    // the words a function does not take do no harm.
    using Fn = intptr_t (*)(void*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                            intptr_t, intptr_t, intptr_t, intptr_t);
    // Words beyond `count` are zero. More than kMaxCallArgs words would be cut off, which is why
    // Info::Invoke turns such functions down before the call. The call below spells out a[0] to
    // a[11], so kMaxCallArgs and the Fn signature have to change together.
    intptr_t a[kMaxCallArgs] = {};
    for (int i = 0; i < count && i < kMaxCallArgs; ++i) a[i] = args[i];
    return reinterpret_cast<Fn>(function)(self, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                                          a[11]);
}

}  // namespace vemo::platform::com

namespace {

// The length goes along, so an empty text becomes an empty BSTR and not null. The receiver frees
// it with SysFreeString.
BSTR Copy(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

// Names are matched without regard to case: the keys of the index and the names looked up both
// pass through here, so they meet in the same form.
std::wstring Lower(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

class Library;

// One type of a library, with its members indexed for the dispatch calls.
struct TypeIndex {
    // Positions in the type's function list, in its order. Functions that share a DISPID, such as
    // the get and the put of one property, sit in one entry; FirstOf takes the front one, Invoke
    // chooses by the kind of call.
    std::unordered_map<DISPID, std::vector<size_t>> byId;
    std::unordered_map<std::wstring, DISPID> byName;  // lower case
};

// Holds the description read from a file and one TypeIndex per type, at the same position in both
// vectors. Neither changes after the constructor, so an Info can keep a type's number and pointers
// into the data for as long as it holds a reference to the library. The library keeps no list of
// its Info objects: GetTypeInfo makes a new one per call, and no reference cycle arises.
class Library final : public vemo::platform::com::detail::Counted<ITypeLib> {
public:
    explicit Library(tlb::TypeLibrary data) : m_data(std::move(data)) {
        for (const auto& t : m_data.types) {
            TypeIndex index;
            for (size_t i = 0; i < t.functions.size(); ++i) {
                index.byId[t.functions[i].id].push_back(i);
                // emplace keeps the first entry of a name, so when a get and a put carry the same
                // name the second insert changes nothing.
                index.byName.emplace(Lower(t.functions[i].name), t.functions[i].id);
            }
            m_index.push_back(std::move(index));
        }
    }

    const IID& FirstIid() const override { return IID_ITypeLib; }

    UINT GetTypeInfoCount() override { return static_cast<UINT>(m_data.types.size()); }
    HRESULT GetTypeInfo(UINT index, ITypeInfo** pp) override;
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        if (!kind) return E_INVALIDARG;
        if (index >= m_data.types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *kind = static_cast<TYPEKIND>(m_data.types[index].kind);
        return S_OK;
    }
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** pp) override {
        if (!pp) return E_INVALIDARG;
        *pp = nullptr;
        // The first type with the GUID wins; its number is what GetTypeInfo needs to make the
        // Info.
        for (size_t i = 0; i < m_data.types.size(); ++i)
            if (IsEqualGUID(m_data.types[i].guid, guid)) return GetTypeInfo(static_cast<UINT>(i), pp);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // Allocates a new block per call, which the caller gives back through ReleaseTLibAttr; that
    // also accepts null.
    HRESULT GetLibAttr(TLIBATTR** pp) override {
        if (!pp) return E_INVALIDARG;
        *pp = new TLIBATTR{m_data.libid, m_data.lcid, SYS_WIN64, m_data.major, m_data.minor, m_data.flags};
        return S_OK;
    }
    HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* context, BSTR* file) override {
        // -1 stands for the library itself, 0 and up for its types. With 3 types the accepted
        // range is -1 to 2.
        if (index >= static_cast<INT>(m_data.types.size()) || index < -1) return TYPE_E_ELEMENTNOTFOUND;
        const std::wstring& n = index < 0 ? m_data.name : m_data.types[static_cast<size_t>(index)].name;
        const std::wstring& h = index < 0 ? m_data.help : m_data.types[static_cast<size_t>(index)].help;
        if (name) *name = Copy(n);
        if (doc) *doc = Copy(h);
        if (context) *context = 0;
        if (file) *file = nullptr;
        return S_OK;
    }
    void ReleaseTLibAttr(TLIBATTR* p) override { delete p; }

    const tlb::TypeLibrary& Data() const { return m_data; }
    const TypeIndex& Index(size_t type) const { return m_index[type]; }
    // The index of the type named `name`, or -1.
    int Find(const std::wstring& name) const {
        for (size_t i = 0; i < m_data.types.size(); ++i)
            if (m_data.types[i].name == name) return static_cast<int>(i);
        return -1;
    }

private:
    ~Library() override = default;
    tlb::TypeLibrary m_data;
    std::vector<TypeIndex> m_index;
};

// A FUNCDESC with the storage it points into.
struct FuncDescBlock {
    // Has to stay the first member: GetFuncDesc hands out its address, and ReleaseFuncDesc casts
    // that address back to the whole block.
    FUNCDESC desc{};
    std::vector<ELEMDESC> params;
    // A deque, because Describe keeps pointers to earlier elements while it appends more; a vector
    // would move them as it grows.
    std::deque<TYPEDESC> types;
};

// The view of one type: a counted library pointer and the type's number in that library. An
// HREFTYPE is the same kind of number, given out by GetRefTypeOfImplType and Describe and passed
// by GetRefTypeInfo to the library as an index. A caller usually turns a name into an id with
// GetIDsOfNames and then hands the id to Invoke.
class Info final : public vemo::platform::com::detail::Counted<ITypeInfo> {
public:
    Info(Library* lib, size_t type) : m_lib(lib), m_type(type) { m_lib->AddRef(); }

    const IID& FirstIid() const override { return IID_ITypeInfo; }

    HRESULT GetTypeAttr(TYPEATTR** pp) override {
        if (!pp) return E_INVALIDARG;
        const auto& t = Type();
        auto* a = new TYPEATTR{};
        a->guid = t.guid;
        a->lcid = m_lib->Data().lcid;
        a->memidConstructor = a->memidDestructor = MEMBERID_NIL;
        a->typekind = static_cast<TYPEKIND>(t.kind);
        a->cFuncs = static_cast<WORD>(t.functions.size());
        // The count matches the indexes GetRefTypeOfImplType accepts: the implemented interfaces
        // of a coclass, otherwise the single base or nothing.
        a->cImplTypes = static_cast<WORD>(t.kind == tlb::kCoclass ? t.implemented.size() : t.base.empty() ? 0 : 1);
        a->cbSizeVft = static_cast<WORD>((Base() + t.functions.size()) * sizeof(void*));
        a->cbAlignment = sizeof(void*);
        a->wTypeFlags = t.flags;
        a->wMajorVerNum = m_lib->Data().major;
        a->wMinorVerNum = m_lib->Data().minor;
        *pp = a;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* p) override { delete p; }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** pp) override {
        if (!pp) return E_INVALIDARG;
        const auto& t = Type();
        if (index >= t.functions.size()) return TYPE_E_ELEMENTNOTFOUND;
        const tlb::Function& f = t.functions[index];
        auto* b = new FuncDescBlock;
        b->desc.memid = f.id;
        b->desc.funckind = t.kind == tlb::kDispatch ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
        b->desc.invkind = static_cast<INVOKEKIND>(f.invokeKind);
        b->desc.callconv = CC_STDCALL;
        b->desc.cParams = static_cast<SHORT>(f.params.size());
        // vtableIndex leaves the base's entries out, so they are added before entries become
        // bytes. With 8-byte pointers, vtableIndex 2 lies at (Base() + 2) * 8. A pure
        // dispinterface has no table and gets 0.
        b->desc.oVft = static_cast<SHORT>(t.kind == tlb::kDispatch ? 0 : (Base() + f.vtableIndex) * sizeof(void*));
        Describe(f.result, b->desc.elemdescFunc.tdesc, *b);
        b->params.resize(f.params.size());
        for (size_t i = 0; i < f.params.size(); ++i) {
            Describe(f.params[i].type, b->params[i].tdesc, *b);
            b->params[i].paramdesc.wParamFlags = f.params[i].flags;
            if (f.params[i].flags & tlb::kOptional) ++b->desc.cParamsOpt;
        }
        // Taken after the resize, which may move the array. The array lives in the block and goes
        // with it in ReleaseFuncDesc.
        b->desc.lprgelemdescParam = b->params.data();
        *pp = &b->desc;
        return S_OK;
    }
    void ReleaseFuncDesc(FUNCDESC* p) override { delete reinterpret_cast<FuncDescBlock*>(p); }

    // names[0] becomes the member, followed by its parameters in declared order until `max` is
    // reached; being cut short is no error. With two parameters and max = 2 the caller gets the
    // member and its first parameter. Where functions share the id, the first one supplies the
    // names. The caller frees the strings.
    HRESULT GetNames(MEMBERID memid, BSTR* names, UINT max, UINT* count) override {
        if (!names || !count) return E_INVALIDARG;
        *count = 0;
        const tlb::Function* f = FirstOf(memid);
        if (!f) return TYPE_E_ELEMENTNOTFOUND;
        if (max > 0) names[(*count)++] = Copy(f->name);
        for (const auto& p : f->params)
            if (*count < max) names[(*count)++] = Copy(p.name);
        return S_OK;
    }

    // For a coclass the index runs over the implemented interfaces; for other types index 0 is the
    // base and nothing follows. The lookup is by name within this library, so a base that the
    // library does not describe itself gives TYPE_E_ELEMENTNOTFOUND.
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override {
        if (!ref) return E_INVALIDARG;
        const auto& t = Type();
        const std::wstring* name = t.kind == tlb::kCoclass ? (index < t.implemented.size() ? &t.implemented[index].name : nullptr)
                                                          : (index == 0 && !t.base.empty() ? &t.base : nullptr);
        const int found = name ? m_lib->Find(*name) : -1;
        if (found < 0) return TYPE_E_ELEMENTNOTFOUND;
        *ref = static_cast<HREFTYPE>(found);
        return S_OK;
    }
    HRESULT GetImplTypeFlags(UINT index, INT* flags) override {
        if (!flags) return E_INVALIDARG;
        const auto& t = Type();
        if (t.kind != tlb::kCoclass || index >= t.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
        *flags = t.implemented[index].flags;
        return S_OK;
    }
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** pp) override { return m_lib->GetTypeInfo(ref, pp); }
    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
        if (lib) {
            m_lib->AddRef();
            *lib = m_lib;
        }
        if (index) *index = static_cast<UINT>(m_type);
        return S_OK;
    }

    HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* context, BSTR* file) override {
        const auto& t = Type();
        // MEMBERID_NIL asks for the type's own name and help; other ids have to belong to a
        // function.
        const tlb::Function* f = memid == MEMBERID_NIL ? nullptr : FirstOf(memid);
        if (memid != MEMBERID_NIL && !f) return TYPE_E_ELEMENTNOTFOUND;
        if (name) *name = Copy(f ? f->name : t.name);
        if (doc) *doc = Copy(f ? f->help : t.help);
        if (context) *context = 0;
        if (file) *file = nullptr;
        return S_OK;
    }

    // names[0] is the member, the rest are names of its parameters. A parameter's id is its
    // position in the declared list: for Move(x, y), asking for Move and y gives Move's DISPID and
    // 1. A parameter that is not found gets DISPID_UNKNOWN and makes the result
    // DISP_E_UNKNOWNNAME, while the other ids are still filled in.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        if (!names || !ids) return E_INVALIDARG;
        if (!count) return S_OK;
        const TypeIndex& index = m_lib->Index(m_type);
        auto it = names[0] ? index.byName.find(Lower(names[0])) : index.byName.end();
        if (it == index.byName.end()) {
            // Without the member there is no parameter list to search, so the remaining names are
            // unknown as well.
            for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = it->second;
        const tlb::Function* f = FirstOf(it->second);
        HRESULT hr = S_OK;
        for (UINT i = 1; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (size_t p = 0; f && names[i] && p < f->params.size(); ++p)
                if (Lower(f->params[p].name) == Lower(names[i])) ids[i] = static_cast<DISPID>(p);
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    HRESULT Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override;

private:
    ~Info() override { m_lib->Release(); }

    const tlb::TypeInfoData& Type() const { return m_lib->Data().types[m_type]; }
    // The number of table entries before the type's own functions. A base other than IUnknown, an
    // empty one included, counts as IDispatch.
    size_t Base() const {
        return Type().base == L"IUnknown" ? vemo::platform::com::kUnknownSlots : vemo::platform::com::kDispatchSlots;
    }
    // Null for an unknown id. An entry of byId is made together with its first position, so
    // front() has something to return. The pointer stays valid while this Info holds the library.
    const tlb::Function* FirstOf(MEMBERID memid) const {
        const TypeIndex& index = m_lib->Index(m_type);
        auto it = index.byId.find(memid);
        return it == index.byId.end() ? nullptr : &Type().functions[it->second.front()];
    }

    // Builds a chain: one VT_PTR node per pointer level, then the type itself. A BSTR with one
    // pointer becomes VT_PTR to VT_BSTR. A library interface with one pointer becomes VT_PTR to
    // VT_PTR to VT_USERDEFINED, because an interface value is a pointer already. Nodes after `out`
    // live in `b` and are freed with it.
    void Describe(const tlb::Type& type, TYPEDESC& out, FuncDescBlock& b) const {
        TYPEDESC* at = &out;
        for (WORD i = 0; i < type.pointers; ++i) {
            at->vt = VT_PTR;
            b.types.emplace_back();
            at->lptdesc = &b.types.back();
            at = at->lptdesc;
        }
        // IDispatch and IUnknown keep their plain VARTYPE even if the library has types of those
        // names. A name the library lacks falls back to type.vt too.
        const int named = type.name.empty() || type.name == L"IDispatch" || type.name == L"IUnknown" ? -1 : m_lib->Find(type.name);
        if (named >= 0) {
            // An interface of the library: a pointer to the user-defined type.
            at->vt = VT_PTR;
            b.types.emplace_back();
            at->lptdesc = &b.types.back();
            at->lptdesc->vt = VT_USERDEFINED;
            at->lptdesc->hreftype = static_cast<HREFTYPE>(named);
        } else {
            at->vt = type.vt;
        }
    }

    Library* m_lib;
    size_t m_type;
};

// The Info takes its own reference to this library, so the caller may release the library first
// and go on using the type.
HRESULT Library::GetTypeInfo(UINT index, ITypeInfo** pp) {
    if (!pp) return E_INVALIDARG;
    *pp = nullptr;
    if (index >= m_data.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pp = new Info(this, index);
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Invoke: arguments coerced into call words, and what comes back.

// The value an argument holds, through VT_BYREF and VT_VARIANT references.
const VARIANT* ValueOf(const VARIANT* v, VARIANT& scratch) {
    // At most four steps, so VARIANTs that refer to each other in a ring end in null and not in an
    // endless loop. The result points at a VARIANT of the caller or at `scratch`, which borrows
    // the string or object it names and so must not be cleared.
    for (int depth = 0; v && depth < 4; ++depth) {
        if (v->vt == (VT_BYREF | VT_VARIANT)) {
            v = v->pvarVal;
            continue;
        }
        if (!(v->vt & VT_BYREF)) return v;
        scratch.vt = static_cast<VARTYPE>(v->vt & ~VT_BYREF);
        switch (scratch.vt) {
            // The types in one case have the same size, so copying through one union member
            // carries the bits of the others. ToInteger later reads them by the type in
            // scratch.vt.
            case VT_I4: case VT_INT: case VT_UI4: case VT_UINT: case VT_ERROR: scratch.lVal = *v->plVal; break;
            case VT_I2: case VT_UI2: case VT_BOOL: scratch.iVal = *v->piVal; break;
            case VT_I1: case VT_UI1: scratch.bVal = *static_cast<BYTE*>(v->byref); break;
            case VT_R8: scratch.dblVal = *v->pdblVal; break;
            case VT_R4: scratch.fltVal = *v->pfltVal; break;
            case VT_BSTR: scratch.bstrVal = *v->pbstrVal; break;
            case VT_DISPATCH: scratch.pdispVal = *v->ppdispVal; break;
            case VT_UNKNOWN: scratch.punkVal = *v->ppunkVal; break;
            default: return nullptr;
        }
        return &scratch;
    }
    return nullptr;
}

// Widens to 64 bits, so that Coerce can test the range of the target type afterwards. VT_BOOL
// gives -1 or 0. VT_EMPTY counts as 0, but VT_NULL and objects are refused.
bool ToInteger(const VARIANT& v, long long* out) {
    switch (v.vt) {
        case VT_EMPTY: *out = 0; return true;
        case VT_I1: *out = static_cast<signed char>(v.cVal); return true;
        case VT_UI1: *out = v.bVal; return true;
        case VT_I2: case VT_BOOL: *out = v.iVal; return true;
        case VT_UI2: *out = v.uiVal; return true;
        case VT_I4: case VT_INT: case VT_ERROR: *out = v.lVal; return true;
        case VT_UI4: case VT_UINT: *out = v.ulVal; return true;
        case VT_R8: case VT_R4: {
            const double d = v.vt == VT_R8 ? v.dblVal : v.fltVal;
            // A fraction is refused and not rounded: 3.0 gives 3, while 3.5 fails.
            if (d != static_cast<double>(static_cast<long long>(d))) return false;
            *out = static_cast<long long>(d);
            return true;
        }
        case VT_BSTR: {
            if (!v.bstrVal || !*v.bstrVal) return false;
            wchar_t* end = nullptr;
            *out = std::wcstoll(v.bstrVal, &end, 10);
            // The text has to be a number up to its end: "42" passes, "42x" stops at the x and
            // fails.
            return end && !*end;
        }
        default: return false;
    }
}

// What one call needs beside its words: texts and references made for it, stores for the
// retval and for out arguments held in VARIANTs.
struct CallState {
    // Strings converted for the call. The callee gets the bare pointers, so they have to last
    // until it has returned.
    std::vector<BSTR> texts;
    std::vector<IUnknown*> references;
    // Out arguments held in VARIANTs: the VARIANT, the type of its store, the store.
    struct WriteBack {
        VARIANT* target;
        VARTYPE vt;
    };
    WriteBack writeBack[vemo::platform::com::kMaxCallArgs];
    // A fixed array, because the callee is given the addresses of its slots and they must not
    // move. Invoke admits at most kMaxCallArgs parameters and one takes at most one store. Zeroed,
    // so a store the callee leaves alone reads as 0 or null.
    intptr_t stores[vemo::platform::com::kMaxCallArgs] = {};
    size_t count = 0;
    // Runs on the way out of Invoke after a call as well as when a later argument does not fit, so
    // converted strings and queried interfaces are released in both cases.
    ~CallState() {
        for (BSTR b : texts) SysFreeString(b);
        for (IUnknown* u : references) u->Release();
    }
};

// Turns a by-value argument into one call word. A string or object already of the right kind is
// borrowed from the caller without a copy or AddRef; what has to be made is put into `state`,
// which outlives the call. False becomes DISP_E_TYPEMISMATCH in Invoke.
bool Coerce(const VARIANT& arg, const tlb::Type& type, intptr_t* word, CallState& state) {
    VARIANT scratch{};
    const VARIANT* v = ValueOf(&arg, scratch);
    if (!v) return false;
    long long n = 0;
    switch (type.vt) {
        case VT_I4: case VT_INT: case VT_I2: case VT_UI4: case VT_UINT:
            if (!ToInteger(*v, &n)) return false;
            // Numbers out of range are refused and not cut off: 40000 fails for VT_I2, -1 fails
            // for VT_UI4.
            if (type.vt == VT_I2 && (n < -32768 || n > 32767)) return false;
            if ((type.vt == VT_I4 || type.vt == VT_INT) && (n < INT32_MIN || n > INT32_MAX)) return false;
            if ((type.vt == VT_UI4 || type.vt == VT_UINT) && (n < 0 || n > UINT32_MAX)) return false;
            *word = type.vt == VT_UI4 || type.vt == VT_UINT ? static_cast<intptr_t>(static_cast<uint32_t>(n))
                                                              : static_cast<intptr_t>(n);
            return true;
        case VT_BOOL:
            // A number other than 0 becomes VARIANT_TRUE, which is -1, so 5 and -1 give the same
            // word.
            if (!ToInteger(*v, &n)) return false;
            *word = n ? VARIANT_TRUE : VARIANT_FALSE;
            return true;
        case VT_BSTR:
            if (v->vt == VT_BSTR) {
                *word = reinterpret_cast<intptr_t>(v->bstrVal);
                return true;
            }
            if (v->vt == VT_EMPTY || v->vt == VT_NULL) {
                *word = 0;
                return true;
            }
            // Numbers become decimal text and booleans the words True or False. Floating-point
            // values pass through ToInteger as well, so 2.0 gives "2" and 2.5 is refused.
            if (!ToInteger(*v, &n)) return false;
            if (v->vt == VT_BOOL) n = n ? -1 : 0;
            state.texts.push_back(SysAllocString((v->vt == VT_BOOL ? (n ? L"True" : L"False") : std::to_wstring(n)).c_str()));
            *word = reinterpret_cast<intptr_t>(state.texts.back());
            return true;
        case VT_DISPATCH: case VT_UNKNOWN: {
            if (v->vt == VT_EMPTY || v->vt == VT_NULL) {
                *word = 0;
                return true;
            }
            if (v->vt != VT_DISPATCH && v->vt != VT_UNKNOWN) return false;
            if (!v->punkVal) {
                *word = 0;
                return true;
            }
            // The VARIANT's object pointers share storage, so punkVal serves for both types.
            // IDispatch derives from IUnknown and can pass where that is wanted; a bare IUnknown
            // for a dispatch parameter needs the query below.
            if (type.vt == VT_UNKNOWN || (v->vt == VT_DISPATCH && (type.name.empty() || type.name == L"IDispatch"))) {
                *word = reinterpret_cast<intptr_t>(v->punkVal);
                return true;
            }
            // Another interface of the object: what it answers for IDispatch (named interfaces
            // are dispatch interfaces of the library).
            IDispatch* d = nullptr;
            if (FAILED(v->punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) return false;
            // QueryInterface returned a counted reference, which ~CallState gives back after the
            // call.
            state.references.push_back(d);
            *word = reinterpret_cast<intptr_t>(d);
            return true;
        }
        default:
            return false;  // VARIANT and floating-point values are not passed by value
    }
}

// The VARTYPE a store of `type` holds (what a pointer to it points at).
VARTYPE StoreType(const tlb::Type& type) { return type.vt == VT_INT ? static_cast<VARTYPE>(VT_I4) : type.vt; }

// An out argument: a pointer of the caller's (VT_BYREF of the same type) or a store of ours
// written back into the caller's VARIANT.
bool OutArgument(VARIANT& arg, const tlb::Type& type, WORD flags, intptr_t* word, CallState& state) {
    // Invoke sends pointer parameters here even when they are not marked as out. More than one
    // level of pointer fits neither a caller's variable nor a store.
    if (type.pointers != 1) return false;
    const VARTYPE want = StoreType(type);
    if (want == VT_VARIANT) {
        if (arg.vt != (VT_BYREF | VT_VARIANT)) return false;
        *word = reinterpret_cast<intptr_t>(arg.pvarVal);
        return true;
    }
    // The caller's variable has exactly the wanted type, so the callee works on it directly and
    // nothing is written back later.
    if ((arg.vt & VT_BYREF) && static_cast<VARTYPE>(arg.vt & ~VT_BYREF) == want) {
        *word = reinterpret_cast<intptr_t>(arg.byref);
        return true;
    }
    if (arg.vt != (VT_BYREF | VT_VARIANT) || !arg.pvarVal) return false;
    VARIANT* target = arg.pvarVal;
    // Taken by reference but claimed only by count++ below, so a conversion that fails leaves no
    // entry for the write-back.
    intptr_t& store = state.stores[state.count];
    // An [in, out] parameter starts with the caller's value, converted where needed; a pure out
    // parameter starts at zero.
    if (flags & tlb::kIn) {
        intptr_t in = 0;
        if (target->vt != VT_EMPTY && !Coerce(*target, tlb::Type{want, 0, type.name}, &in, state)) return false;
        if (want == VT_BSTR && in) {
            state.texts.push_back(SysAllocString(reinterpret_cast<BSTR>(in)));  // the callee may free it
            in = reinterpret_cast<intptr_t>(state.texts.back());
            // Taken off the list again, so that ~CallState does not free a string the callee may
            // already have freed or replaced.
            state.texts.pop_back();
        }
        // Written at the width at which the callee reads through its pointer; StoreInto reads the
        // store back at the same width.
        if (want == VT_BOOL || want == VT_I2) *reinterpret_cast<short*>(&store) = static_cast<short>(in);
        else if (want == VT_I4 || want == VT_UI4) *reinterpret_cast<LONG*>(&store) = static_cast<LONG>(in);
        else store = in;
        // The callee may release an [in, out] object and put another in its place, so the store
        // needs a count of its own beside the caller's.
        if ((want == VT_DISPATCH || want == VT_UNKNOWN) && in) reinterpret_cast<IUnknown*>(in)->AddRef();
    }
    state.writeBack[state.count++] = {target, want};
    *word = reinterpret_cast<intptr_t>(&store);
    return true;
}

// A store's value into a VARIANT the caller owns (what was there is cleared).
void StoreInto(VARIANT* target, VARTYPE vt, intptr_t& store) {
    // The old value can go first, because what an [in, out] store took from it is a copy or has
    // its own count. Strings and objects then pass from the store to the target without a copy or
    // AddRef, so the store must not be released afterwards. The target has to be a valid VARIANT
    // on entry.
    VariantClear(target);
    target->vt = vt;
    switch (vt) {
        case VT_BOOL: case VT_I2: target->iVal = *reinterpret_cast<short*>(&store); break;
        case VT_I4: case VT_UI4: target->lVal = *reinterpret_cast<LONG*>(&store); break;
        case VT_BSTR: target->bstrVal = reinterpret_cast<BSTR>(store); break;
        case VT_DISPATCH: case VT_UNKNOWN: target->punkVal = reinterpret_cast<IUnknown*>(store); break;
        default: target->vt = VT_EMPTY; break;
    }
}

// The caller's flags may carry several bits: DISPATCH_METHOD | DISPATCH_PROPERTYGET accepts a
// method as well as a property get. A kind that is none of the three tested is taken as a put by
// reference.
bool Matches(WORD flags, WORD kind) {
    if (kind == tlb::kMethod) return flags & DISPATCH_METHOD;
    if (kind == tlb::kPropertyGet) return flags & DISPATCH_PROPERTYGET;
    if (kind == tlb::kPropertyPut) return flags & DISPATCH_PROPERTYPUT;
    return flags & DISPATCH_PROPERTYPUTREF;
}

// Calls through the object's vtable: picks the function by id and kind, turns each argument into
// one word, makes the call, then moves out values and the retval into the caller's VARIANTs.
// `instance` has to point at the very interface this Info describes, since the slot number is
// applied to it unchecked. Argument counts and types are tested before the call, so a mismatch
// means the function has not run.
HRESULT Info::Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                     UINT* argErr) {
    if (!instance || !params) return E_INVALIDARG;
    const auto& t = Type();
    if (t.kind != tlb::kInterface) return E_NOTIMPL;  // a pure dispinterface has no vtable to call
    const TypeIndex& index = m_lib->Index(m_type);
    auto it = index.byId.find(memid);
    const tlb::Function* f = nullptr;
    // Functions with one id are told apart by the call flags. The loop does not stop at a match,
    // so the last one that fits is taken.
    if (it != index.byId.end())
        for (size_t i : it->second)
            if (Matches(flags, t.functions[i].invokeKind)) f = &t.functions[i];
    if (!f) return DISP_E_MEMBERNOTFOUND;
    // Named arguments are refused, except the single DISPID_PROPERTYPUT that marks the new value
    // of a property put. That value is rgvarg[0], which the reversed order below gives to the last
    // parameter.
    if (params->cNamedArgs &&
        !(params->cNamedArgs == 1 && params->rgdispidNamedArgs && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT &&
          (f->invokeKind & (tlb::kPropertyPut | tlb::kPropertyPutRef))))
        return DISP_E_NONAMEDARGS;
    size_t expected = 0;
    // The retval comes back through `result` and is not counted among the arguments: two inputs
    // and a retval need cArgs = 2. Optional parameters are counted, so callers have to supply
    // them.
    for (const auto& p : f->params) expected += !(p.flags & tlb::kRetval);
    if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;
    if (f->params.size() > static_cast<size_t>(vemo::platform::com::kMaxCallArgs)) return DISP_E_BADPARAMCOUNT;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;

    CallState state;
    intptr_t words[vemo::platform::com::kMaxCallArgs] = {};
    intptr_t retval = 0;
    const tlb::Param* retParam = nullptr;
    UINT next = params->cArgs;  // arguments come last first
    for (size_t i = 0; i < f->params.size(); ++i) {
        const tlb::Param& p = f->params[i];
        if (p.flags & tlb::kRetval) {
            retParam = &p;
            // The callee writes its result through this address; the word takes no argument from
            // rgvarg.
            words[i] = reinterpret_cast<intptr_t>(&retval);
            continue;
        }
        // With three arguments the first parameter takes rgvarg[2] and the last rgvarg[0]. The
        // count check above keeps `next` from passing below 0.
        const UINT place = --next;
        VARIANT& arg = params->rgvarg[place];
        const bool ok = (p.flags & tlb::kOut) || p.type.pointers ? OutArgument(arg, p.type, p.flags, &words[i], state)
                                                                 : Coerce(arg, p.type, &words[i], state);
        if (!ok) {
            // The position in rgvarg, which runs opposite to the parameter list.
            if (argErr) *argErr = place;
            return DISP_E_TYPEMISMATCH;
        }
    }
    if (retParam && retParam->type.pointers != 1) return DISP_E_TYPEMISMATCH;
    VARIANT retVariant{};
    // A VARIANT is larger than one word, so it gets space of its own and replaces the address set
    // in the loop. The pointer difference is the parameter's index.
    if (retParam && StoreType(retParam->type) == VT_VARIANT) words[&*retParam - f->params.data()] = reinterpret_cast<intptr_t>(&retVariant);

    // vtableIndex counts from the type's own first function, so the entries of the base are added
    // to reach the slot.
    const HRESULT hr = static_cast<HRESULT>(vemo::platform::com::CallVtableSlot(
        instance, static_cast<int>(Base() + f->vtableIndex), words, static_cast<int>(f->params.size())));

    // Out arguments held in the caller's VARIANTs get their stores' values.
    for (size_t k = 0; k < state.count; ++k) {
        auto& [target, vt] = state.writeBack[k];
        // After a failed call the VARIANTs behind the stores keep the values they had.
        if (SUCCEEDED(hr)) StoreInto(target, vt, state.stores[k]);
        else if (vt == VT_BSTR) SysFreeString(reinterpret_cast<BSTR>(state.stores[k]));
    }
    if (FAILED(hr)) {
        IErrorInfo* info = nullptr;
        // GetErrorInfo takes the error object off the thread, and SetErrorInfo below puts it back
        // for callers that look there themselves. With `excep` the texts and the code are copied
        // into it and the result becomes DISP_E_EXCEPTION; without it the function's own code is
        // returned.
        if (GetErrorInfo(0, &info) == S_OK && info) {
            if (excep) {
                *excep = EXCEPINFO{};
                info->GetSource(&excep->bstrSource);
                info->GetDescription(&excep->bstrDescription);
                info->GetHelpFile(&excep->bstrHelpFile);
                info->GetHelpContext(&excep->dwHelpContext);
                excep->scode = hr;
            }
            SetErrorInfo(0, info);
            info->Release();
            return excep ? DISP_E_EXCEPTION : hr;
        }
        return hr;
    }
    if (retParam) {
        const VARTYPE vt = StoreType(retParam->type);
        if (vt == VT_VARIANT) {
            // The plain copy hands over what the VARIANT owns, so retVariant is not cleared in
            // this case. Without a `result` it has to be, or its string or object would leak.
            if (result) *result = retVariant;
            else VariantClear(&retVariant);
        } else if (result) {
            // `result` may arrive uninitialised, and StoreInto starts by clearing its target,
            // which would take stray bytes for a pointer to free.
            VariantInit(result);
            StoreInto(result, vt, retval);
        } else if (vt == VT_BSTR) {
            // Nobody asked for the result, so the string, or below the object, that the callee
            // handed over is given up here.
            SysFreeString(reinterpret_cast<BSTR>(retval));
        } else if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && retval) {
            reinterpret_cast<IUnknown*>(retval)->Release();
        }
    } else if (result) {
        VariantInit(result);
    }
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Loading and registration

bool IsFile(const std::wstring& path) {
    // A directory does not count, and stat follows symbolic links, so a link to a regular file
    // does.
    struct stat st;
    return !path.empty() && stat(vemo::platform::NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::wstring GuidText(REFGUID g) {
    // A GUID in braces takes 38 characters, 39 with its terminator.
    wchar_t buf[40];
    StringFromGUID2(g, buf, 40);
    return buf;
}

LSTATUS SetText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    LSTATUS s = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (s != ERROR_SUCCESS) return s;
    // The size is in bytes and includes the terminator, as REG_SZ data does: "abc" gives 4 *
    // sizeof(wchar_t).
    s = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return s;
}

std::wstring GetText(HKEY root, const std::wstring& path) {
    // A missing value, one of another type, one too long for the buffer and an empty one all come
    // back as an empty string; callers treat them alike.
    wchar_t buf[4096];
    DWORD size = sizeof buf;
    if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return L"";
    return buf;
}

std::vector<std::wstring> Subkeys(HKEY root, const std::wstring& path) {
    std::vector<std::wstring> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Set anew for each key, because RegEnumKeyExW overwrites it with the length of the name
        // it found.
        DWORD n = 256;
        if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.emplace_back(name);
    }
    RegCloseKey(key);
    return out;
}

// Keys spell versions and locales in lower-case hex without padding: 1033 becomes 409 and version
// 10 becomes a.
std::wstring Hex(unsigned v) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%x", v);
    return buf;
}

// The path a registration names for a version key: its locale's, else its primary language's,
// locale 0's, English's (9), else any registered locale's (a library registered for 1033 is
// found by callers asking for the user's default locale).
std::wstring RegisteredPath(HKEY classes, const std::wstring& versionKey, LCID lcid) {
    // For 0x409 the list starts with 409, 9, 0, 9; a repeat costs one more lookup and changes
    // nothing. The low ten bits of a locale id are its primary language.
    std::vector<std::wstring> locales = {Hex(lcid), Hex(lcid & 0x3FF), L"0", L"9"};
    // FLAGS and HELPDIR lie beside the locale keys. Both contain letters that are not hex digits,
    // so this test leaves them out.
    for (const std::wstring& sub : Subkeys(classes, versionKey))
        if (sub.find_first_not_of(L"0123456789abcdefABCDEF") == std::wstring::npos) locales.push_back(sub);
    for (const std::wstring& l : locales) {
        // Within one locale the win64 entry, the one RegisterIn writes, goes before win32. A
        // better locale with only win32 still beats a later one with win64.
        for (const wchar_t* platform : {L"win64", L"win32"}) {
            std::wstring path = GetText(classes, versionKey + L"\\" + l + L"\\" + platform);
            if (!path.empty()) return path;
        }
    }
    return L"";
}

HRESULT FromStatus(LSTATUS s) { return s == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS; }

}  // namespace

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
    if (!pptlib) return E_POINTER;
    *pptlib = nullptr;
    if (!szFile || !*szFile) return E_INVALIDARG;
    std::wstring path = szFile;
    WORD id = 1;
    // The path is first tried as it stands; when there is no such file, a trailing number is read
    // as a resource id. lib.dll\2 gives lib.dll and id 2, and without a number the id is 1.
    if (!IsFile(path)) {
        const size_t sep = path.find_last_of(L"\\/");
        if (sep != std::wstring::npos && sep + 1 < path.size() &&
            path.find_first_not_of(L"0123456789", sep + 1) == std::wstring::npos) {
            id = static_cast<WORD>(std::wcstoul(path.c_str() + sep + 1, nullptr, 10));
            path.resize(sep);
        }
        if (!IsFile(path)) return TYPE_E_CANTLOADLIBRARY;
    }
    // Loaded as a data file, the library serves for its resources and its initialisation code does
    // not run.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return TYPE_E_CANTLOADLIBRARY;
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), L"TYPELIB");
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const auto* bytes = data ? static_cast<const unsigned char*>(LockResource(data)) : nullptr;
    tlb::TypeLibrary lib;
    // Read while the module is loaded, because `bytes` points into it. Afterwards `bytes` is
    // compared with null but not followed, to tell a missing resource from one that cannot be
    // parsed.
    const bool read = bytes && tlb::Read(bytes, SizeofResource(module, res), lib);
    FreeLibrary(module);
    if (!bytes) return TYPE_E_CANTLOADLIBRARY;
    if (!read) return TYPE_E_INVDATAREAD;
    *pptlib = new Library(std::move(lib));
    return S_OK;
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib) {
    if (!pptlib) return E_POINTER;
    *pptlib = nullptr;
    const std::wstring base = L"TypeLib\\" + GuidText(rguid);
    // The same major version, the highest minor version from the one asked.
    int best = -1;
    std::wstring bestKey;
    for (const std::wstring& version : Subkeys(HKEY_CLASSES_ROOT, base)) {
        wchar_t* end = nullptr;
        // Both parts are hex, so 1.a has minor version 10 and beats 1.9. A request for 1.2 passes
        // over 1.0 and 1.1, and over 2.x.
        const unsigned long major = std::wcstoul(version.c_str(), &end, 16);
        if (!end || *end != L'.') continue;
        const unsigned long minor = std::wcstoul(end + 1, &end, 16);
        if (*end || major != wVerMajor || minor < wVerMinor || static_cast<int>(minor) <= best) continue;
        // A version without a path must not win over a lower one that has one.
        if (RegisteredPath(HKEY_CLASSES_ROOT, base + L"\\" + version, lcid).empty()) continue;
        best = static_cast<int>(minor);
        bestKey = base + L"\\" + version;
    }
    if (best < 0) return TYPE_E_LIBNOTREGISTERED;
    const std::wstring path = RegisteredPath(HKEY_CLASSES_ROOT, bestKey, lcid);
    if (!IsFile(path)) return TYPE_E_LIBNOTREGISTERED;
    ITypeLib* lib = nullptr;
    const HRESULT hr = LoadTypeLib(path.c_str(), &lib);
    if (FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    lib->GetLibAttr(&attr);
    // The file may have been replaced since its registration, so its own LIBID is compared with
    // the one asked for.
    const bool same = attr && IsEqualGUID(attr->guid, rguid);
    lib->ReleaseTLibAttr(attr);
    if (!same) {
        lib->Release();
        return TYPE_E_LIBNOTREGISTERED;
    }
    *pptlib = lib;
    return S_OK;
}

namespace {

// What RegisterTypeLib writes, below `classes` (HKEY_CLASSES_ROOT or the user's classes).
HRESULT RegisterIn(HKEY classes, ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (!ptlib || !szFullPath || !*szFullPath) return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    // Copied, so that the block goes back to the library at once and the later returns have
    // nothing to release.
    const TLIBATTR a = *attr;
    ptlib->ReleaseTLibAttr(attr);
    BSTR name = nullptr, help = nullptr;
    ptlib->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    const std::wstring libName = name ? name : L"", libHelp = help ? help : L"";
    SysFreeString(name);
    SysFreeString(help);
    const std::wstring libid = GuidText(a.guid);
    const std::wstring version = Hex(a.wMajorVerNum) + L"." + Hex(a.wMinorVerNum);
    const std::wstring key = L"TypeLib\\" + libid + L"\\" + version;
    std::wstring dir = szHelpDir ? szHelpDir : szFullPath;
    // Without a help directory the folder of the library is used: /opt/x/lib.so gives /opt/x. A
    // bare file name gives an empty text.
    if (!szHelpDir) {
        const size_t sep = dir.find_last_of(L"\\/");
        dir = sep == std::wstring::npos ? L"" : dir.substr(0, sep);
    }
    // The default value of the version key is the help text, or the name when there is none. The
    // writes that follow run only while `s` is still ERROR_SUCCESS, so the first error is the one
    // returned.
    LSTATUS s = SetText(classes, key, nullptr, libHelp.empty() ? libName : libHelp);
    if (s == ERROR_SUCCESS) s = SetText(classes, key + L"\\FLAGS", nullptr, std::to_wstring(a.wLibFlags));
    if (s == ERROR_SUCCESS) s = SetText(classes, key + L"\\" + Hex(a.lcid) + L"\\win64", nullptr, szFullPath);
    if (s == ERROR_SUCCESS) s = SetText(classes, key + L"\\HELPDIR", nullptr, dir);
    if (s != ERROR_SUCCESS) return FromStatus(s);
    // The automation interfaces, marshalled through the library.
    for (UINT i = 0; i < ptlib->GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        if (FAILED(ptlib->GetTypeInfo(i, &info))) continue;
        TYPEATTR* ta = nullptr;
        info->GetTypeAttr(&ta);
        BSTR typeName = nullptr;
        info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
        // Dispinterfaces qualify, and so do interfaces flagged dual or OLE automation. Coclasses
        // and other interfaces get no Interface key.
        const bool automation = ta && (ta->typekind == TKIND_DISPATCH ||
                                       (ta->typekind == TKIND_INTERFACE &&
                                        (ta->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION))));
        // The texts are taken before the releases below, which end the life of `ta` and the name.
        const std::wstring iid = ta ? GuidText(ta->guid) : L"";
        const std::wstring text = typeName ? typeName : L"";
        if (ta) info->ReleaseTypeAttr(ta);
        SysFreeString(typeName);
        info->Release();
        if (!automation) continue;
        const std::wstring ikey = L"Interface\\" + iid;
        s = SetText(classes, ikey, nullptr, text);
        if (s == ERROR_SUCCESS)
            s = SetText(classes, ikey + L"\\ProxyStubClsid32", nullptr, L"{00020424-0000-0000-C000-000000000046}");
        if (s == ERROR_SUCCESS) s = SetText(classes, ikey + L"\\TypeLib", nullptr, libid);
        if (s == ERROR_SUCCESS)
            s = SetText(classes, ikey + L"\\TypeLib", L"Version",
                        std::to_wstring(a.wMajorVerNum) + L"." + std::to_wstring(a.wMinorVerNum));
        if (s != ERROR_SUCCESS) return FromStatus(s);
    }
    return S_OK;
}

// Removes what RegisterIn wrote for that version and locale.
HRESULT UnregisterIn(HKEY classes, REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid) {
    const std::wstring libid = GuidText(libID);
    const std::wstring base = L"TypeLib\\" + libid;
    const std::wstring key = base + L"\\" + Hex(wVerMajor) + L"." + Hex(wVerMinor);
    // Looked up before a key is deleted, since the path leads to the file that lists the
    // interfaces. A version with no path under it is an error, and nothing is removed.
    const std::wstring path = RegisteredPath(classes, key, lcid);
    if (path.empty()) return TYPE_E_REGISTRYACCESS;
    // The interfaces of the registered file that name this library.
    ITypeLib* lib = nullptr;
    // The file is needed for the list of interfaces. If it cannot be loaded, this step is passed
    // over and the library's own keys are still removed.
    if (SUCCEEDED(LoadTypeLib(path.c_str(), &lib))) {
        for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
            ITypeInfo* info = nullptr;
            if (FAILED(lib->GetTypeInfo(i, &info))) continue;
            TYPEATTR* ta = nullptr;
            info->GetTypeAttr(&ta);
            if (ta && (ta->typekind == TKIND_INTERFACE || ta->typekind == TKIND_DISPATCH)) {
                const std::wstring ikey = L"Interface\\" + GuidText(ta->guid);
                // Another library may have registered the same interface since, so its key goes
                // only while the TypeLib value names this one.
                if (GetText(classes, ikey + L"\\TypeLib") == libid) RegDeleteTreeW(classes, ikey.c_str());
            }
            if (ta) info->ReleaseTypeAttr(ta);
            info->Release();
        }
        lib->Release();
    }
    RegDeleteTreeW(classes, (key + L"\\" + Hex(lcid)).c_str());
    bool otherLocale = false;
    // FLAGS and HELPDIR belong to the version and not to one locale, so the version key stays as
    // long as a locale key is left under it.
    for (const std::wstring& sub : Subkeys(classes, key))
        otherLocale |= sub.find_first_not_of(L"0123456789abcdefABCDEF") == std::wstring::npos;
    if (!otherLocale) RegDeleteTreeW(classes, key.c_str());
    // The key of the LIBID goes once its last version has gone.
    if (Subkeys(classes, base).empty()) RegDeleteKeyW(classes, base.c_str());
    return S_OK;
}

// The user's classes key, made for a registration; null with the error otherwise.
HKEY UserClasses(bool make, LSTATUS* status) {
    // Registering may create the key; unregistering just opens it, so that removing a library does
    // not leave a new key behind. The caller closes what it gets.
    HKEY key = nullptr;
    *status = make ? RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                     nullptr)
                   : RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_ALL_ACCESS, &key);
    return *status == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    return RegisterIn(HKEY_CLASSES_ROOT, ptlib, szFullPath, szHelpDir);
}

// The SYSKIND is ignored: the locale's key is deleted with its win32 and win64 entries alike.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND) {
    return UnregisterIn(HKEY_CLASSES_ROOT, libID, wVerMajor, wVerMinor, lcid);
}

HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, LPOLESTR szFullPath, LPOLESTR szHelpDir) {
    LSTATUS status = ERROR_SUCCESS;
    HKEY user = UserClasses(true, &status);
    if (!user) return TYPE_E_REGISTRYACCESS;
    const HRESULT hr = RegisterIn(user, ptlib, szFullPath, szHelpDir);
    RegCloseKey(user);
    return hr;
}

HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND) {
    LSTATUS status = ERROR_SUCCESS;
    HKEY user = UserClasses(false, &status);
    if (!user) return TYPE_E_REGISTRYACCESS;
    const HRESULT hr = UnregisterIn(user, libID, wVerMajor, wVerMinor, lcid);
    RegCloseKey(user);
    return hr;
}

// ---------------------------------------------------------------------------------------------

HRESULT CComTypeInfoHolder::Load(LCID lcid) {
    // GetTI calls this with m_lock held. m_pInfo is set only after both steps succeeded, so a
    // failed load is tried again at the next call.
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, lcid, &lib);
    if (FAILED(hr)) return hr;
    ITypeInfo* info = nullptr;
    hr = lib->GetTypeInfoOfGuid(*m_pguid, &info);
    // The Info has its own reference to the library, so this one can go whether or not the type
    // was found.
    lib->Release();
    if (FAILED(hr)) return hr;
    m_pInfo = info;
    return S_OK;
}

HRESULT CComTypeInfoHolder::GetTI(LCID lcid, ITypeInfo** ppInfo) {
    if (!ppInfo) return E_POINTER;
    *ppInfo = nullptr;
    // Held over the test and the load, so two threads cannot both load. The lcid of the first
    // successful call decides the library; later ones have no effect while m_pInfo is set.
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_pInfo) {
        const HRESULT hr = Load(lcid);
        if (FAILED(hr)) return hr;
    }
    // One reference stays with the holder, this one goes to the caller, who releases it.
    m_pInfo->AddRef();
    *ppInfo = m_pInfo;
    return S_OK;
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = GetTI(lcid, &info);
    if (FAILED(hr)) return hr;
    hr = info->GetIDsOfNames(rgszNames, cNames, rgdispid);
    info->Release();
    return hr;
}

HRESULT CComTypeInfoHolder::Invoke(IDispatch* p, DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags,
                                   DISPPARAMS* pdispparams, VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = GetTI(lcid, &info);
    if (FAILED(hr)) return hr;
    // GetTI has let go of m_lock by now, so the called method may come back into this holder
    // without a deadlock, and the reference it gave keeps the type alive meanwhile. `p` becomes
    // the instance whose vtable is used, so it has to be the interface that m_pguid names.
    hr = info->Invoke(p, dispidMember, wFlags, pdispparams, pvarResult, pexcepinfo, puArgErr);
    info->Release();
    return hr;
}
