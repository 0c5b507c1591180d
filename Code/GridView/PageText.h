#pragma once
// Small helpers of the detail panel's pages: a window's text, a child's rectangle in its
// parent's client coordinates, literature keys compared without case, the current user.

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Windows.h"

namespace GridView {

inline std::wstring WindowText(HWND h) {
    if (!h) return {};
    const int n = ::GetWindowTextLengthW(h);
    if (n <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(h, buffer.data(), n + 1);
    return buffer.data();
}

inline RECT ChildRect(HWND parent, HWND child) {
    RECT r{};
    if (!child) return r;
    ::GetWindowRect(child, &r);
    ::ScreenToClient(parent, reinterpret_cast<POINT*>(&r));
    ::ScreenToClient(parent, reinterpret_cast<POINT*>(&r) + 1);
    return r;
}

inline bool SameKey(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

inline std::wstring CurrentUser() { return ZySysUser::Instance().GetUser(); }

}  // namespace GridView
