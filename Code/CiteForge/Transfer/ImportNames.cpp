// Name rules of units and folders.

#include "Code/CiteForge/Transfer/ImportNames.h"

#include <cwctype>

namespace citeforge {
namespace {

const wchar_t kBadCharacters[] = L"名称不能包含: / ? * \"\" : \\ | # < > 等字符也不能为空。\r请输入合乎要求的名称。";

bool HasRefused(const std::wstring& name, bool closingQuote) {
    for (wchar_t c : name) {
        if (std::wstring_view(L"/?*:\"\\&|#<>\u201C").find(c) != std::wstring_view::npos) return true;
        if (closingQuote && c == L'\u201D') return true;
    }
    return false;
}

}  // namespace

std::wstring ValidateFolderName(const std::wstring& name) {
    if (name.find_first_not_of(L' ') == std::wstring::npos) return L"文献夹名称不能为空";
    if (name.size() > 50) return L"文献夹名称不能超过50个字符";
    if (HasRefused(name, true)) return kBadCharacters;
    return L"";
}

std::wstring ValidateVunName(const std::wstring& name) {
    size_t first = 0, last = name.size();
    while (first < last && std::iswspace(name[first])) ++first;
    while (last > first && std::iswspace(name[last - 1])) --last;
    if (first == last) return L"学习单元名称不能为空。";
    if (HasRefused(name, false)) return kBadCharacters;
    return L"";
}

}  // namespace citeforge
