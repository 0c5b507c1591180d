// docbridge-testaddin: the word-processor add-in of the worker's tests. One library, two
// classes: "VemoReferenceAddin.Connect" (the 32-bit add-in's ProgID, its Connect object
// answering {ABDC7385-B654-4916-BC79-7F2EE534DDCF}) and "VemoReferenceAddinX64.Connect" (the
// 64-bit one's, answering {5977E388-042F-4CC1-A8CE-073CBF03AE45}). When the word processor
// connects it, it sets its COMAddIns entry's Object to itself. UpdateStyle (DISPID 56) and
// InsertReferences (DISPID 54) append "PROGID METHOD TEXT" to VEMO_ROOT/docbridge-addin.log and
// answer true; when VEMO_ROOT/docbridge-addin.fail holds "HEX [DESCRIPTION]" they fail with
// that HRESULT (and description, as EXCEPINFO) instead.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"

#ifndef CLASS_E_CLASSNOTAVAILABLE
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#endif

namespace {

// Counts live Connect objects plus the outstanding references to the two static factories.
// DllCanUnloadNow reads it, so a path that adds without taking away would keep the library loaded.
std::atomic<long> g_objects{0};

// The environment is read on each call, and without VEMO_ROOT the files lie in /tmp. The log and
// the failure file both get their paths here, so they share one root.
std::string RootFile(const char* name) {
    const char* root = std::getenv("VEMO_ROOT");
    return std::string(root ? root : "/tmp") + "/" + name;
}

// Opens, appends and closes for each line, so a test in another process can read the line as soon
// as the call has returned. If the file can't be opened, the line is dropped and the call goes on.
void Log(const std::string& line) {
    if (FILE* f = std::fopen(RootFile("docbridge-addin.log").c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// The failure the tests asked for: false when the calls succeed.
bool AskedFailure(HRESULT* hr, std::wstring* description) {
    // Read afresh on each call, so a test can change the failure between two calls on the same
    // object.
    FILE* f = std::fopen(RootFile("docbridge-addin.fail").c_str(), "r");
    if (!f) return false;
    char buffer[512] = {};
    // At most 511 bytes are taken; a longer description is cut there.
    std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    std::string text(buffer, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // For "80004005 text" the space is at 8: the first 8 characters are parsed as hex and the
    // description starts at 9. Without a space, find gives npos, so the whole text is the code and
    // the description is empty. The parse is unsigned because failure codes have the top bit set;
    // the cast then makes them negative HRESULTs.
    const std::size_t space = text.find(' ');
    *hr = static_cast<HRESULT>(std::strtoul(text.substr(0, space).c_str(), nullptr, 16));
    *description = space == std::string::npos ? L"" : vemo::text::Utf8ToWide(text.substr(space + 1));
    return true;
}

// What sets the two add-ins apart; the rest of their behaviour is shared. Connect and Factory keep
// references to entries of kKinds, so the table has to outlive them, which its static storage
// ensures.
struct AddInKind {
    CLSID clsid;
    const wchar_t* progId;
    IID callbackIid;
};
// {7B3A9E10-5C2D-4F61-9A0B-1D2E3F405161} and ...62
const AddInKind kKinds[] = {
    {{0x7B3A9E10, 0x5C2D, 0x4F61, {0x9A, 0x0B, 0x1D, 0x2E, 0x3F, 0x40, 0x51, 0x61}}, L"VemoReferenceAddin.Connect",
     {0xABDC7385, 0xB654, 0x4916, {0xBC, 0x79, 0x7F, 0x2E, 0xE5, 0x34, 0xDD, 0xCF}}},
    {{0x7B3A9E10, 0x5C2D, 0x4F61, {0x9A, 0x0B, 0x1D, 0x2E, 0x3F, 0x40, 0x51, 0x62}}, L"VemoReferenceAddinX64.Connect",
     {0x5977E388, 0x042F, 0x4CC1, {0xA8, 0xCE, 0x07, 0x3C, 0xBF, 0x03, 0xAE, 0x45}}},
};

// The add-in object itself. It is made by Factory, handed to the word processor through
// OnConnection, and then reached by the worker through Invoke. It deletes itself on the last
// Release.
class Connect final : public _IDTExtensibility2 {
public:
    explicit Connect(const AddInKind& kind) : m_kind(kind) { ++g_objects; }
    ~Connect() { --g_objects; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The callback interface has no vtable of its own here: its id yields the same pointer,
        // and its methods are reached through IDispatch::Invoke. The other add-in's id is refused,
        // which the lookup tests rely on.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID__IDTExtensibility2) ||
            IsEqualIID(riid, m_kind.callbackIid)) {
            *ppv = static_cast<_IDTExtensibility2*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because m_refs is gone once the object has deleted itself.
        ULONG n = --m_refs;
        if (!n) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are not resolved, so callers have to use the numbers 54 and 56 directly.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO* excep, UINT*) override {
        if (id != 54 && id != 56) return DISP_E_MEMBERNOTFOUND;
        std::wstring text;
        // With no argument, or more than one, the text stays empty, but the call is still logged
        // and answered.
        if (p && p->cArgs == 1) vemo::platform::com::ArgText(p->rgvarg[0], &text);
        // Logged before the failure is looked up, so a call that is told to fail leaves its line
        // too.
        Log(vemo::text::WideToUtf8(m_kind.progId) + (id == 54 ? " InsertReferences " : " UpdateStyle ") +
            vemo::text::WideToUtf8(text));
        HRESULT failure = S_OK;
        std::wstring description;
        if (AskedFailure(&failure, &description)) {
            // A caller that passes an EXCEPINFO gets the code in scode and DISP_E_EXCEPTION as the
            // result; it then owns the description string. Without one, the code itself is the
            // result and the description is lost.
            if (excep) {
                *excep = EXCEPINFO{};
                excep->scode = failure;
                if (!description.empty()) excep->bstrDescription = SysAllocString(description.c_str());
                return DISP_E_EXCEPTION;
            }
            return failure;
        }
        if (result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
        }
        return S_OK;
    }

    HRESULT OnConnection(IDispatch*, int mode, IDispatch* addIn, tagSAFEARRAY**) override {
        Log(vemo::text::WideToUtf8(m_kind.progId) + " OnConnection " + std::to_string(mode));
        if (!addIn) return S_OK;
        // COM marks the new value of a property put as a named argument with this id, hence one
        // argument and one name in the params below.
        DISPID putId = DISPID_PROPERTYPUT;
        VARIANT self = vemo::platform::com::LentObjectVariant(static_cast<_IDTExtensibility2*>(this));
        DISPPARAMS params{&self, &putId, 1, 1};
        // The result of the put becomes that of OnConnection, so the word processor learns when
        // the entry refused the object.
        return addIn->Invoke(7, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    }
    HRESULT OnDisconnection(int, tagSAFEARRAY**) override { return S_OK; }
    HRESULT OnAddInsUpdate(tagSAFEARRAY**) override { return S_OK; }
    HRESULT OnStartupComplete(tagSAFEARRAY**) override { return S_OK; }
    HRESULT OnBeginShutdown(tagSAFEARRAY**) override { return S_OK; }

private:
    const AddInKind& m_kind;
    std::atomic<ULONG> m_refs{1};
};

// Class factory for one AddInKind. Its two instances are static and never deleted, so references
// are counted only in g_objects, and AddRef and Release return fixed numbers that say nothing
// about the real count.
class Factory final : public IClassFactory {
public:
    explicit Factory(const AddInKind& kind) : m_kind(kind) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override {
        ++g_objects;
        return 2;
    }
    ULONG Release() override {
        --g_objects;
        return 1;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* c = new Connect(m_kind);
        HRESULT hr = c->QueryInterface(riid, ppv);
        // Connect starts with one reference and QueryInterface adds the caller's, so this drops 2
        // to 1. If the interface was refused, it drops 1 to 0 and the object is deleted.
        c->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    const AddInKind& m_kind;
};

// Same order as kKinds: DllGetClassObject uses the index of the matching class id for both arrays.
Factory g_factories[] = {Factory(kKinds[0]), Factory(kKinds[1])};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    for (std::size_t i = 0; i < 2; ++i)
        if (IsEqualGUID(clsid, kKinds[i].clsid)) return g_factories[i].QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
