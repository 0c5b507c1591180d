/*
 * Compares two texts character by character through one shared template; the three public
 * functions differ only in the folding they pass to it.
 */
#include "Platform/Text/NoCase.h"

#include <cwctype>

#include "Platform/Text/Locale.h"

namespace vemo::text {

namespace {

template <class Fold>
bool EqualsFolded(std::wstring_view a, std::wstring_view b, Fold fold) {
    // Folding maps one character to one, so texts of different lengths cannot match, and one index
    // serves both.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && fold(a[i]) != fold(b[i])) return false;
    return true;
}

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

}  // namespace

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) { return EqualsFolded(a, b, ToLowerChar); }

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) { return EqualsFolded(a, b, AsciiLower); }

bool EqualsNoCaseInLocale(std::wstring_view a, std::wstring_view b) {
    return EqualsFolded(a, b, [](wchar_t c) { return static_cast<wint_t>(std::towlower(static_cast<wint_t>(c))); });
}

}  // namespace vemo::text
