#pragma once
// A stand-in for the office-to-PDF converter component (ConverterHelper.h) with the states of a
// made-up computer, for the test hosts and tests: the state bytes of kinds 0 to 5 (Word,
// Excel, PowerPoint versions, the Office 2007 PDF add-in, the print spooler, the NoteExpress
// add-in) and optionally a kind whose call fails. Register puts it under the component's
// class id in this process; Unregister makes the class unknown again.

#include <array>
#include <atomic>
#include <cstdio>
#include <string>

#include "Code/VemoLumio/Workspace/ConverterHelper.h"

namespace converter_standin {

struct SStates {
    std::array<BYTE, 6> state{};
    int failingKind = -1;  // the call of this kind answers E_FAIL
    bool noInterface = false;  // the object lacks IConverterHelper
};

inline SStates& Current() {
    static SStates states;
    return states;
}

class CStandIn : public IConverterHelper {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) ||
            (!Current().noInterface && (IsEqualIID(riid, IID_IConverterHelper) || IsEqualIID(riid, IID_IDispatch)))) {
            *out = static_cast<IConverterHelper*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    // Only the environment questions are answered; the rest of the interface refuses.
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT AsynAddFileReq(char*, char*, LONG, ULONG, char*) override { return E_NOTIMPL; }
    HRESULT GetApplicationInfo(LONG kind, BYTE* state) override {
        if (!state || kind < 0 || kind > 5) return E_INVALIDARG;
        if (kind == Current().failingKind) return E_FAIL;
        *state = Current().state[static_cast<size_t>(kind)];
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

inline void Register(const SStates& states) {
    Current() = states;
    vemo::platform::com::RegisterClassMaker(CLSID_ConverterHelper, []() -> IUnknown* { return new CStandIn; });
}

inline void Unregister() { vemo::platform::com::RegisterClassMaker(CLSID_ConverterHelper, nullptr); }

// "W,E,P,ADDIN,SPOOLER,NOTEEXPRESS" (six numbers 0-255); false when the text is not that.
inline bool Parse(const std::string& text, SStates& out) {
    unsigned v[6];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u,%u,%u,%u,%u,%u%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        if (v[i] > 255) return false;
        out.state[static_cast<size_t>(i)] = static_cast<BYTE>(v[i]);
    }
    return true;
}

}  // namespace converter_standin
