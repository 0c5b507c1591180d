#pragma once
// The text argument of the XML classes: a wide C string (null means empty), a std::wstring,
// or anything that converts to a wide C string (string classes with such an operator).

#include <string>
#include <string_view>
#include <type_traits>

namespace vemo::xml {

class TextArg {
public:
    TextArg() : m_p(nullptr) {}
    TextArg(const wchar_t* p) : m_p(p) {}
    TextArg(const std::wstring& s) : m_p(s.c_str()) {}
    template <class T,
              class = std::enable_if_t<!std::is_pointer_v<T> && !std::is_array_v<T> &&
                                       !std::is_same_v<T, std::wstring> &&
                                       std::is_convertible_v<const T&, const wchar_t*>>>
    TextArg(const T& s) : m_p(static_cast<const wchar_t*>(s)) {}
    const wchar_t* ptr() const { return m_p; }
    bool empty() const { return !m_p || !*m_p; }
    std::wstring str() const { return m_p ? std::wstring(m_p) : std::wstring(); }
    std::wstring_view view() const { return m_p ? std::wstring_view(m_p) : std::wstring_view(); }

private:
    const wchar_t* m_p;
};

}  // namespace vemo::xml
