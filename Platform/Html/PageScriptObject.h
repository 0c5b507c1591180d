#pragma once
// Inside the HTML facility: the document's script object of a page view (PageView::ScriptObject)
// over the page's functions. Not a public header.

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Html/PageView.h"

namespace vemo::platform::html::detail {

// The page's script object over its functions.
class PageScriptObject final : public IDispatch {
public:
    explicit PageScriptObject(PageView& view) : m_view(view) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        PageScript* script = m_view.Script();
        const std::wstring name = names[0] ? names[0] : L"";
        if (!script || !script->Has(name)) {
            ids[0] = -1;
            return DISP_E_UNKNOWNNAME;
        }
        auto it = std::find(m_names.begin(), m_names.end(), name);
        if (it == m_names.end()) it = m_names.insert(m_names.end(), name);
        ids[0] = static_cast<DISPID>(it - m_names.begin()) + 1;
        for (UINT i = 1; i < count; ++i) ids[i] = -1;
        return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argError) override {
        PageScript* script = m_view.Script();
        if (!script || id < 1 || static_cast<size_t>(id) > m_names.size()) return DISP_E_MEMBERNOTFOUND;
        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        std::vector<ScriptValue> args;
        const UINT n = params ? params->cArgs : 0;
        for (UINT i = 0; i < n; ++i) {
            const VARIANT& v = params->rgvarg[n - 1 - i];  // the first argument comes last
            std::wstring text;
            LONG number = 0;
            if (v.vt == VT_BSTR || v.vt == (VT_BYREF | VT_BSTR)) {
                vemo::platform::com::ArgText(v, &text);
                args.emplace_back(text);
            } else if (vemo::platform::com::ArgInt(v, &number)) {
                args.emplace_back(static_cast<int>(number));
            } else if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
                args.emplace_back(std::monostate{});
            } else {
                if (argError) *argError = n - 1 - i;
                return DISP_E_TYPEMISMATCH;
            }
        }
        const ScriptValue r = script->Call(m_names[static_cast<size_t>(id - 1)], args);
        if (result) {
            VariantClear(result);
            if (const auto* t = std::get_if<std::wstring>(&r)) *result = vemo::platform::com::TextVariant(*t);
            else if (const auto* i = std::get_if<int>(&r)) *result = vemo::platform::com::IntVariant(*i);
        }
        return S_OK;
    }

private:
    PageView& m_view;
    std::vector<std::wstring> m_names;
};

}  // namespace vemo::platform::html::detail
