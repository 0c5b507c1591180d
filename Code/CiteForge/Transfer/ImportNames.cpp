// Name rules of units and folders.

#include "Code/CiteForge/Transfer/ImportNames.h"

#include <cwctype>

namespace citeforge {
namespace {

const wchar_t kBadCharacters[] = L"名称不能包含: / ? * \"\" : \\ | # < > 等字符也不能为空。\r请输入合乎要求的名称。";

// The opening quote “ is always refused, the closing one only on request, which is where the
// folder and unit rules differ.
bool HasRefused(const std::wstring& name, bool closingQuote) {
    for (wchar_t c : name) {
        if (std::wstring_view(L"/?*:\"\\&|#<>\u201C").find(c) != std::wstring_view::npos) return true;
        if (closingQuote && c == L'\u201D') return true;
    }
    return false;
}

// Not blank, at most 50 characters, none of the refused characters.
std::wstring ValidateShortName(const std::wstring& name, const wchar_t* empty, const wchar_t* tooLong) {
    // Only U+0020 counts as blank here, so a lone tab passes. The first rule broken picks the
    // message: 60 characters including "/" are reported as too long.
    if (name.find_first_not_of(L' ') == std::wstring::npos) return empty;
    if (name.size() > 50) return tooLong;
    if (HasRefused(name, true)) return kBadCharacters;
    return L"";
}

}  // namespace

std::wstring ValidateFolderName(const std::wstring& name) {
    return ValidateShortName(name, L"文献夹名称不能为空", L"文献夹名称不能超过50个字符");
}

std::wstring ValidateChooserUnitName(const std::wstring& name) {
    return ValidateShortName(name, L"学习单元名称不能为空", L"学习单元名称不能超过50个字符");
}

// The trimmed range serves only to detect a blank name. The character check runs over the name as
// given, and the caller gets no trimmed copy.
std::wstring ValidateVunName(const std::wstring& name) {
    size_t first = 0, last = name.size();
    while (first < last && std::iswspace(name[first])) ++first;
    while (last > first && std::iswspace(name[last - 1])) --last;
    if (first == last) return L"学习单元名称不能为空。";
    if (HasRefused(name, false)) return kBadCharacters;
    return L"";
}

}  // namespace citeforge
