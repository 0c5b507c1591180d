#pragma once
// Inside the page-note library: what the note pages' functions and their host windows share.

#include <cwchar>
#include <string>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Html/PageView.h"
#include "Platform/Text/Locale.h"
#include "Platform/Window/Window.h"

namespace marginalia::detail {

using vemo::platform::html::PageNode;
using vemo::platform::html::ScriptValue;

// A script argument as text (a number written in decimal; "" when missing).
inline std::wstring ScriptText(const std::vector<ScriptValue>& args, size_t i) {
    if (i >= args.size()) return {};
    if (const auto* s = std::get_if<std::wstring>(&args[i])) return *s;
    if (const auto* n = std::get_if<int>(&args[i])) return std::to_wstring(*n);
    return {};
}

// A script argument as a number (a text read as decimal; 0 when missing).
inline int ScriptInt(const std::vector<ScriptValue>& args, size_t i) {
    if (i >= args.size()) return 0;
    if (const auto* n = std::get_if<int>(&args[i])) return *n;
    if (const auto* s = std::get_if<std::wstring>(&args[i])) return static_cast<int>(std::wcstol(s->c_str(), nullptr, 10));
    return 0;
}

// The text without its first carriage return and its first line feed (a title's one line).
inline std::wstring WithoutFirstBreak(std::wstring s) {
    if (size_t cr = s.find(L'\r'); cr != std::wstring::npos) s.erase(cr, 1);
    if (size_t lf = s.find(L'\n'); lf != std::wstring::npos) s.erase(lf, 1);
    return s;
}

// The first element below `root` (depth first, document order) with the id.
inline PageNode* ChildById(PageNode* root, const std::wstring& id) {
    if (!root) return nullptr;
    for (PageNode* n : root->All())
        if (n->Id() == id) return n;
    return nullptr;
}

// Whether the page has the function: its name looked up on the document's script object.
inline bool PageHasFunction(vemo::platform::html::PageView* view, const std::wstring& name, DISPID* id = nullptr) {
    IDispatch* script = view ? view->ScriptObject() : nullptr;
    if (!script) return false;
    LPOLESTR text = const_cast<LPOLESTR>(name.c_str());
    DISPID found = 0;
    if (script->GetIDsOfNames(IID_NULL, &text, 1, LOCALE_SYSTEM_DEFAULT, &found) != S_OK) return false;
    if (id) *id = found;
    return true;
}

// Calls the page function as a method of the document's script object, texts as BSTRs and
// numbers as integers; a name the page does not have leaves the call without effect. The
// function's result is not looked at.
inline void CallPageFunction(vemo::platform::html::PageView* view, const std::wstring& name,
                             const std::vector<ScriptValue>& args) {
    DISPID id = 0;
    if (!PageHasFunction(view, name, &id)) return;
    std::vector<VARIANT> values;
    for (auto it = args.rbegin(); it != args.rend(); ++it) {  // the first argument goes last
        VARIANT v;
        VariantInit(&v);
        if (const auto* t = std::get_if<std::wstring>(&*it)) v = vemo::platform::com::TextVariant(*t);
        else if (const auto* n = std::get_if<int>(&*it)) v = vemo::platform::com::IntVariant(*n);
        values.push_back(v);
    }
    DISPPARAMS params{values.data(), nullptr, static_cast<UINT>(values.size()), 0};
    VARIANT result;
    VariantInit(&result);
    view->ScriptObject()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
    for (VARIANT& v : values) VariantClear(&v);
}

// The window's top-level ancestor (following GetParent; the window itself without a parent).
inline HWND TopLevelOf(HWND hwnd) {
    HWND top = hwnd;
    for (HWND p = GetParent(top); p; p = GetParent(top)) top = p;
    return top;
}

}  // namespace marginalia::detail
