#pragma once
// Inside the page-note library: what the note pages' functions and their host windows share.

#include <cwchar>
#include <string>
#include <vector>

#include "Platform/Html/PageView.h"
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

// The window's top-level ancestor (following GetParent; the window itself without a parent).
inline HWND TopLevelOf(HWND hwnd) {
    HWND top = hwnd;
    for (HWND p = GetParent(top); p; p = GetParent(top)) top = p;
    return top;
}

}  // namespace marginalia::detail
